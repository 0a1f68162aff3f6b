// The application object and the main window: menu, shortcuts, command dispatch, status line, child windows.
#pragma once

#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/platform.h"
#include "core/workspace.h"
#include "scanio/load_driver.h"
#include "ui/qt_platform.h"

class QAction;
class QKeyEvent;

namespace oreval {

class TPageView;
class TPageWindow;
class TStatusLine;
class TScanPlotController;

class TFitWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The window works on the given workspace and asks everything of the given platform,
  // so tests can drive it with a scripted platform.
  TFitWindow(Workspace& ws, Platform& platform, QWidget* parent = nullptr);
  ~TFitWindow() override;

  Workspace& Ws() { return Ws_; }
  Platform& Desktop() { return Platform_; }

  // The command map built from the command table (ui/command_registry.cpp).
  TCommandMap& Commands() { return Commands_; }
  // Runs a command as the menu, a key or the toolbar would; a floating-point fault abandons it with
  // the error box. Returns false when no handler is registered or input is blocked.
  bool RunCommand(int id);
  // The command map's input rule: while a fit runs, commands, drops and the mouse on the plot do nothing.
  bool Busy() const { return Commands_.InputBlocked(); }
  // The command of a key press by the shortcut table (function keys, letters as typed), or 0.
  static int CommandForKey(const QKeyEvent& event);

  // Start-up from the working directory and the command-line words (after the program name):
  // first-paint load, settings, version check, About box, arrays.
  void StartUp(const std::string& workingDir, const std::vector<std::string>& words);
  // The exit steps, once: settings, then the fit files.
  void ShutDown();

  // Hooks of the scan plot and the fit files; empty hooks are skipped.
  void SetPagePainter(PagePainter painter);  // draws the scan plot
  void SetDisplayAdjust(TDisplayAdjust adjust) { DisplayAdjust_ = std::move(adjust); }
  void SetFitFileHooks(std::function<void()> loadLastFit, std::function<void()> saveFitFiles);
  const TDisplayAdjust& DisplayAdjust() const { return DisplayAdjust_; }
  // The modal About box of start-up; tests replace it.
  std::function<void()> ShowAboutBox;
  // The window's own dialogs, run by their commands.
  void CMFileOptions();
  void CMWavelength();
  void CMAbout();

  // Window-level requests of the platform.
  void RepaintPage();
  void ShowChild(TChildWindow window, TWindowShow how);
  void EnableMenus(bool enabled);
  void SetMenuEnabled(int commandId, bool enabled);
  // Sets the gray state and check marks of the items whose command has a rule for them: the one way marks are
  // set, after every command, every fit-file load and whenever a menu opens.
  void ApplyMenuRules();
  bool MenuChecked(int commandId) const {
    const auto it = Checks_.find(commandId);
    return it != Checks_.end() && it->second;
  }
  void UpdateStatusLine();
  void SetPageCursor(const QCursor& cursor);

  // The child windows; a feature's set-up replaces the empty one with its own window (ownership passes here).
  QWidget* Child(TChildWindow window) const;
  void ReplaceChild(TChildWindow window, QWidget* replacement);
  TPageWindow* PageWindow(TChildWindow window) const;

  QAction* Action(int commandId) const { return Actions_.value(commandId, nullptr); }
  TStatusLine* StatusLine() const { return StatusLine_; }
  TPageView* Page() const { return Page_; }
  // The scan plot: painter, mouse, toolbar and the plot's commands.
  TScanPlotController* PlotController() const { return PlotController_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void SetMenuCheck(int commandId, bool checked);
  void CreateChildWindows();
  void FirstPaint();
  void UpdateClock();

  Workspace& Ws_;
  Platform& Platform_;
  TCommandMap Commands_;
  QHash<int, QAction*> Actions_;
  std::map<int, bool> Checks_;  // the check marks the program set; a click does not toggle them itself
  TStatusLine* StatusLine_ = nullptr;
  TPageView* Page_ = nullptr;
  std::map<TChildWindow, QPointer<QWidget>> Children_;
  PagePainter PagePainter_;
  TDisplayAdjust DisplayAdjust_;
  std::function<void()> LoadLastFit_;
  std::function<void()> SaveFitFiles_;
  bool ShutDownDone_ = false;
  TScanPlotController* PlotController_ = nullptr;
};

// The application: one workspace, the Qt platform and the main window for the whole run.
class TFitApplication : public QApplication {
  Q_OBJECT

 public:
  TFitApplication(int& argc, char** argv);
  ~TFitApplication() override;

  // Start-up with the command-line words (after the program name), then the event loop.
  int Run(const std::vector<std::string>& words);

  Workspace& Ws() { return Ws_; }
  TFitWindow* Window() const { return Window_.get(); }

 private:
  Workspace Ws_;
  QtPlatform Platform_;
  std::unique_ptr<TFitWindow> Window_;
};

// The page the main window shows until the scan plot draws: the empty light grey page.
void DrawEmptyPage(Surface& surface);

}  // namespace oreval
