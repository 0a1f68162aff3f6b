// The desktop program: the application object, the C number locale, start-up and the event loop.
#include <clocale>
#include <string>
#include <vector>

#include "ui/main_window.h"

int main(int argc, char** argv) {
  oreval::TFitApplication app(argc, argv);
  // Qt takes the locale from the environment; numbers in files and texts always use '.'.
  std::setlocale(LC_NUMERIC, "C");
  // QApplication has removed its own options from argv by now.
  std::vector<std::string> words(argv + 1, argv + argc);
  return app.Run(words);
}
