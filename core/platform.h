// Everything the logic asks of the desktop: dialogs, cursors, window requests, clipboard, printing, help.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace oreval {

class Surface;  // display/surface.h
// Draws one page onto a surface; the same routine serves window, printer, files and clipboard.
using PagePainter = std::function<void(Surface&)>;
// Recomputes the axis scales and adjusts the display after the scan changed (the display layer provides it).
using TDisplayAdjust = std::function<void()>;

enum class TMsgIcon { None, Information, Exclamation, Question, Stop };
// YesNoDefaultNo: a question about replacing a file, where Enter must not replace it.
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
enum class TMsgResult { Ok, Cancel, Yes, No };

enum class TCursor { Arrow, Wait, Cursor1, Cursor2, Cursor3, Cursor4 };

// Child windows the main window owns for the whole run.
enum class TChildWindow { Toolbar, StatusLine, SingleLinePlot, MultipleLinePlot, FitGraphics, Results };
enum class TWindowShow { Hide, Show, Parked, Maximized };

enum class THelpRequest { Contents, Keyword, Context };

class Platform {
 public:
  virtual ~Platform() = default;

  virtual TMsgResult MessageBox(const std::string& text, const std::string& caption, TMsgIcon icon, TMsgButtons buttons,
                                bool systemModal) = 0;
  // The chosen full path, or nothing when cancelled.
  virtual std::optional<std::string> OpenFileDialog(const std::string& caption, const std::string& directory,
                                                    const std::string& pattern) = 0;
  // The typed text (at most maxLength characters), or nothing when cancelled.
  virtual std::optional<std::string> InputDialog(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial, int maxLength) = 0;

  virtual void SetCursor(TCursor cursor) = 0;
  virtual void Beep() = 0;

  virtual void Repaint() = 0;  // the main window's page
  virtual void ShowWindow(TChildWindow window, TWindowShow how) = 0;
  virtual void EnableMenus(bool enabled) = 0;
  virtual void SetMenuEnabled(int commandId, bool enabled) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void UpdateStatus() = 0;  // shows the workspace's StatusText
  // A short notice in the status line for a few seconds (the file a save wrote), then the prompt again.
  virtual void ShowNotice(const std::string& /*text*/) {}

  virtual bool CopyText(const std::string& text) = 0;
  virtual bool CopyPage(const PagePainter& page) = 0;
  virtual bool PrintPage(const PagePainter& page, const std::string& title) = 0;
  // Writes a page as SVG, PDF or PNG chosen by the path's extension.
  virtual bool WritePageFile(const PagePainter& page, const std::string& path) = 0;

  virtual void OpenHelp(THelpRequest request, int context) = 0;
  virtual bool StartProgram(const std::string& program) = 0;

  // Convenience for the commonest box: OK only.
  void Message(const std::string& text, const std::string& caption, TMsgIcon icon, bool systemModal = false) {
    MessageBox(text, caption, icon, TMsgButtons::Ok, systemModal);
  }
};

// The standard "no scan" refusal of every command that needs data; true when the command may run.
bool RequireData(const struct Workspace& ws, Platform& platform);

}  // namespace oreval
