// Message boxes become stderr lines "caption: text"; dialogs are answered without asking anyone.
#include "cli/headless_platform.h"

#include <ostream>

#include "cli/svg_surface.h"

namespace oreval::batch {

TMsgResult HeadlessPlatform::MessageBox(const std::string& text, const std::string& caption, TMsgIcon,
                                        TMsgButtons buttons, bool) {
  std::string oneLine = text;
  for (char& c : oneLine)
    if (c == '\n') c = ' ';
  Err_ << caption << ": " << oneLine << '\n';
  switch (buttons) {
    case TMsgButtons::Ok:
      return TMsgResult::Ok;
    case TMsgButtons::OkCancel:
      return TMsgResult::Cancel;
    case TMsgButtons::YesNo:
    case TMsgButtons::YesNoCancel:
    case TMsgButtons::YesNoDefaultNo:
      if (YesAnswers > 0) {
        --YesAnswers;
        return TMsgResult::Yes;
      }
      return TMsgResult::No;
  }
  return TMsgResult::Cancel;
}

std::optional<std::string> HeadlessPlatform::OpenFileDialog(const std::string&, const std::string&,
                                                            const std::string&) {
  // Files a, b answer a, b, b and so on. With no name given so far the result is nullopt, as if
  // the dialog had been cancelled.
  if (!Files.empty()) {
    LastFile_ = Files.front();
    Files.pop_front();
  }
  if (LastFile_.empty()) return std::nullopt;
  return LastFile_;
}

bool HeadlessPlatform::WritePageFile(const PagePainter& page, const std::string& path) {
  return WriteSvgPage(page, path);
}

}  // namespace oreval::batch
