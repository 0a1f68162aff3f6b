// A platform that shows nothing and asks nobody: the base of the headless platforms.
#pragma once

#include "core/platform.h"

namespace oreval {

// Every dialog is cancelled, every window request ignored; derived platforms override what they answer.
class NullPlatform : public Platform {
 public:
  TMsgResult MessageBox(const std::string&, const std::string&, TMsgIcon, TMsgButtons, bool) override {
    return TMsgResult::Cancel;
  }
  std::optional<std::string> OpenFileDialog(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> InputDialog(const std::string&, const std::string&, const std::string&, int) override {
    return std::nullopt;
  }
  void SetCursor(TCursor) override {}
  void Beep() override {}
  void Repaint() override {}
  void ShowWindow(TChildWindow, TWindowShow) override {}
  void EnableMenus(bool) override {}
  void SetMenuEnabled(int, bool) override {}
  void SetCaption(const std::string&) override {}
  void UpdateStatus() override {}
  bool CopyText(const std::string&) override { return false; }
  bool CopyPage(const PagePainter&) override { return false; }
  bool PrintPage(const PagePainter&, const std::string&) override { return false; }
  bool WritePageFile(const PagePainter&, const std::string&) override { return false; }
  void OpenHelp(THelpRequest, int) override {}
  bool StartProgram(const std::string&) override { return false; }
};

}  // namespace oreval
