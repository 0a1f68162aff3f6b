// A silent platform for fuzz targets: every dialog is cancelled, every request ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "core/platform.h"
#include "core/workspace.h"
#include "scanio/format_table.h"

namespace oreval::fuzz {

class SilentPlatform : public Platform {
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
  void SetMenuCheck(int, bool) override {}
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

// Runs one reader on the bytes with a fresh workspace and checks what it left for sanity.
void RunReader(TScanReader reader, const uint8_t* data, std::size_t size);

}  // namespace oreval::fuzz
