// The analysis plot windows ("Single Line Analysis", "Multiple Line Analysis", menu "MENU_3"): the page of the last
// result, recomputed only when the analysis' inputs changed, with print, clipboard, drawing file and close = hide.
// Painting and the watch timer only recompute for display; the analysis files are written only when the user asks
// for the analysis (the dialog's OK, print, clipboard, drawing file), so a flag toggled while the window is shown
// never overwrites another order's files.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "core/platform.h"

class QAction;
class QTimer;

namespace oreval {

class TPageView;

namespace plotwin {
inline constexpr int kPrint = 101;
inline constexpr int kCopy = 102;
inline constexpr int kMetafile = 103;
inline constexpr int kClose = 104;
}  // namespace plotwin

// What one window shows: the key of its inputs, the run that recomputes the held result (writing nothing), the
// writing of the held result's files, the page of it, and the folder the files go to.
struct TPlotSource {
  std::function<std::string()> Key;
  std::function<void()> Run;
  std::function<void(Surface&)> Draw;
  std::function<void()> Write;
  std::function<std::string()> Folder;
};

class TPlotWindow : public QMainWindow {
  Q_OBJECT

 public:
  TPlotWindow(const QString& title, TPlotSource source, Platform& platform, QWidget* owner);

  // A command of the menu: 101 print, 102 clipboard, 103 drawing file, 104 close (hide).
  void RunCommand(int id);
  QAction* Action(int id) const { return Actions_.value(id, nullptr); }
  TPageView* View() const { return View_; }

  // Brings the result up to date: runs the analysis when its inputs' key changed since the last run.
  void Refresh();
  // An analysis the user asked for: brings the result up to date and writes its files.
  void Commit();
  int Writes() const { return Writes_; }  // file writes so far
  // True when the inputs changed since the last run.
  bool Stale() const;
  int Runs() const { return Runs_; }  // analysis runs so far

  // The page of the current result; on screen and clipboard fitted to the window, on print and file through an
  // isotropic mapping of the device.
  PagePainter Page(bool onScreen);

  // Output dialogs; tests replace them.
  std::function<bool(const PagePainter& page, const std::string& title)> PrintPage;
  std::function<std::optional<std::string>(const std::string& caption, const std::string& directory)> ChooseFile;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildMenu();

  TPlotSource Source_;
  Platform& Platform_;
  TPageView* View_;
  QHash<int, QAction*> Actions_;
  std::optional<std::string> Key_;
  int Runs_ = 0;
  int Writes_ = 0;
  QTimer* Watch_;
};

}  // namespace oreval
