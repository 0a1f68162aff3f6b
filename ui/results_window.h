// The numerical results window ("Results", menu "MENU_2") and its printout at the page's physical size.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

#include "core/platform.h"
#include "core/workspace.h"

class QAction;
class QPrinter;
class QScrollArea;

namespace oreval {

class TFitWindow;
class TPageView;

// Commands of the window's own menu.
namespace resultwin {
inline constexpr int kHide = 101;
inline constexpr int kPrint = 102;
inline constexpr int kCopy = 103;
inline constexpr int kScrollUnit = 15;  // pixels per scroll step
}  // namespace resultwin

class TResultWindow : public QMainWindow {
  Q_OBJECT

 public:
  TResultWindow(Workspace& ws, Platform& platform, QWidget* owner);

  // A command of the menu: 101, 102, 103.
  void RunCommand(int id);
  QAction* Action(int id) const { return Actions_.value(id, nullptr); }
  TPageView* View() const { return View_; }
  QScrollArea* Scroller() const { return Scroller_; }

  // The print dialog over a printer; true when confirmed. Tests replace it.
  std::function<bool(QPrinter&)> PrintDialog;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMenu();
  void FitSheet();

  Workspace& Ws_;
  Platform& Platform_;
  TPageView* View_;
  QScrollArea* Scroller_;
  QHash<int, QAction*> Actions_;
  QSize Sheet_;  // the page at its printed size on this screen
};

// Draws the results page onto the printer with one page unit a tenth of a millimetre from the paper's corner,
// whatever its resolution or paper size. The document is named "TEST".
bool PrintResultsPage(QPrinter& printer, const Workspace& ws);

// Gives the main window its results window (commands 621 and 110 are rows of ui/command_registry.cpp).
void InstallResultsWindow(TFitWindow& main);

}  // namespace oreval
