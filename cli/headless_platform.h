// The batch tool's platform: never blocks; files come from the command line, questions from options.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

#include "core/null_platform.h"

namespace oreval::batch {

class HeadlessPlatform : public NullPlatform {
 public:
  explicit HeadlessPlatform(std::ostream& err) : Err_(err) {}

  // Answers of file dialogs, in order; when they run out the last one is given again.
  std::deque<std::string> Files;
  // Yes/no questions are answered Yes while this is positive (it counts down), else No.
  int YesAnswers = 0;

  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons,
                        bool systemModal) override;
  std::optional<std::string> OpenFileDialog(const std::string& caption, const std::string& directory,
                                            const std::string& pattern) override;
  bool WritePageFile(const PagePainter& page, const std::string& path) override;

 private:
  std::ostream& Err_;
  std::string LastFile_;
};

}  // namespace oreval::batch
