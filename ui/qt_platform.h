// The platform interface on Qt: message boxes, file and input dialogs, cursors, clipboard, printing, help.
#pragma once

#include <QPointer>

#include "core/platform.h"

class QWidget;

namespace oreval {

class TFitWindow;
class THelpWindow;

class QtPlatform : public Platform {
 public:
  QtPlatform();
  ~QtPlatform() override;

  // Window-level requests go to this window; before it is attached they do nothing.
  void AttachWindow(TFitWindow* window);

  TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons,
                        bool systemModal) override;
  std::optional<std::string> OpenFileDialog(const std::string& caption, const std::string& directory,
                                            const std::string& pattern) override;
  std::optional<std::string> InputDialog(const std::string& caption, const std::string& prompt,
                                         const std::string& initial, int maxLength) override;

  void SetCursor(TCursor cursor) override;
  void Beep() override;

  void Repaint() override;
  void ShowWindow(TChildWindow window, TWindowShow how) override;
  void EnableMenus(bool enabled) override;
  void SetMenuEnabled(int commandId, bool enabled) override;
  void SetCaption(const std::string& caption) override;
  void UpdateStatus() override;
  void ShowNotice(const std::string& text) override;

  bool CopyText(const std::string& text) override;
  bool CopyPage(const PagePainter& page) override;
  bool PrintPage(const PagePainter& page, const std::string& title) override;
  bool WritePageFile(const PagePainter& page, const std::string& path) override;

  void OpenHelp(THelpRequest request, int context) override;
  bool StartProgram(const std::string& program) override;

  THelpWindow* HelpWindow() const;

 private:
  QWidget* Owner() const;

  TFitWindow* Window() const;

  QPointer<QWidget> Window_;  // a TFitWindow
  QPointer<QWidget> Help_;    // a THelpWindow
  bool WaitCursor_ = false;
};

// The file dialog's name filter for a pattern like "*.raw" (both letter cases) or "*".
QString FileDialogFilter(const std::string& pattern);

}  // namespace oreval
