// The batch tool's platform: never blocks; files come from the command line, questions from options.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

#include "core/platform.h"

namespace oreval::batch {

class HeadlessPlatform : public Platform {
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
  std::optional<std::string> InputDialog(const std::string&, const std::string&, const std::string&, int) override {
    return std::nullopt;
  }
  void SetCursor(TCursor) override {}
  void Beep() override {}
  void Repaint() override {}
  void ShowWindow(TChildWindow, TWindowShow) override {}
  void EnableMenus(bool) override {}
  void SetMenuCheck(int, bool) override {}
  void SetMenuEnabled(int, bool) override {}
  void SetCaption(const std::string&) override {}
  void UpdateStatus() override {}
  bool CopyText(const std::string&) override { return false; }
  bool CopyPage(const PagePainter&) override { return false; }
  bool PrintPage(const PagePainter&, const std::string&) override { return false; }
  bool WritePageFile(const PagePainter& page, const std::string& path) override;
  void OpenHelp(THelpRequest, int) override {}
  bool StartProgram(const std::string&) override { return false; }

 private:
  std::ostream& Err_;
  std::string LastFile_;
};

}  // namespace oreval::batch
