// The fit graphics window ("Fit result", menu "MENU_1") and the page outputs of both windows on Qt.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <optional>
#include <string>

#include "core/platform.h"
#include "core/workspace.h"
#include "display/page_output.h"

class QAction;

class QPrinter;

namespace oreval {

class TFitWindow;
class TPageView;

// Commands of the fit graphics window's own menu.
namespace fitwin {
inline constexpr int kMaximize = 202;
inline constexpr int kNormal = 203;
inline constexpr int kMinimize = 204;
}  // namespace fitwin

class TFitGraphWindow : public QMainWindow {
  Q_OBJECT

 public:
  TFitGraphWindow(Workspace& ws, Platform& platform, QWidget* owner);

  // A command of the window's menu: 101, 1002, 1003, 202, 203, 204.
  void RunCommand(int id);
  QAction* Action(int id) const { return Actions_.value(id, nullptr); }
  TPageView* View() const { return View_; }

  // Parked: tucked out of the way (hidden) until a fit or the Window menu shows it again.
  void Park();
  // Clears FitShown, parks the window and hands the focus to the main window (a key, Escape).
  void ReturnToScan();
  bool Parked() const { return isHidden(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildMenu();

  Workspace& Ws_;
  Platform& Platform_;
  TPageView* View_;
  QHash<int, QAction*> Actions_;
  bool ShownFromParked_ = true;
};

// The scan plot's derivative coefficients, from the Savitzky–Golay filter.
TFilterCoefficients DerivativeCoefficients();

// Printing through Qt's print dialog (page numbers and selection not offered). The printer is kept for the
// run, so the choices of the printer setup apply to later prints. False when cancelled.
bool PrintWithDialog(const PagePainter& page, const std::string& title, QWidget* parent,
                     const std::string& pdfPath = {});
// A printer that prints to a PDF file (no printer installed, or PDF chosen before) proposes this file.
void ProposePdfName(QPrinter& printer, const std::string& pdfPath);
// Command 102: the printer setup form.
void PrinterSetupDialog(QWidget* parent);
// The save dialog for vector files: SVG by default, PDF or PNG by the extension typed.
std::optional<std::string> ChooseVectorFile(QWidget* parent, const std::string& caption, const std::string& directory);

// Gives the main window its fit graphics window (its commands are rows of ui/command_registry.cpp).
void InstallFitGraphics(TFitWindow& main);

}  // namespace oreval
