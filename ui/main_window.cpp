// TFitWindow: builds its menu from the command table, routes menu, keys and drops to the command map.
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "core/arith_fault.h"
#include "core/main_commands.h"
#include "display/page.h"
#include "display/surface.h"
#include "ui/about_dialog.h"
#include "ui/command_registry.h"
#include "ui/cursors.h"
#include "ui/file_options_dialog.h"
#include "ui/fit_graph_window.h"
#include "ui/fit_run.h"
#include "ui/help_window.h"
#include "ui/line_analysis.h"
#include "ui/page_view.h"
#include "ui/qt_text.h"
#include "ui/results_window.h"
#include "ui/scan_plot_controller.h"
#include "ui/status_line.h"
#include "ui/wavelength_dialog.h"

namespace oreval {
namespace {

// A modern desktop needs no millisecond timer for a clock showing seconds.
constexpr int kClockIntervalMs = 1000;

struct TChildWindowEntry {
  TChildWindow Window;
  const char* Title;
};
// CreateChildWindows makes one empty window per row. A kind with neither a row here nor a
// ReplaceChild call has no entry in Children_, and ShowChild then does nothing for it.
constexpr TChildWindowEntry kChildWindows[] = {
    {TChildWindow::SingleLinePlot, "Single Line Analysis"},
    {TChildWindow::MultipleLinePlot, "Multiple Line Analysis"},
    {TChildWindow::FitGraphics, "Fit result"},
    {TChildWindow::Results, "Results"},
};

}  // namespace

void DrawEmptyPage(Surface& surface) {
  surface.SetPageMapping(kPageWidth, kPageHeight, true);
  surface.FillRectangle(0, 0, kPageWidth, kPageHeight, {192, 192, 192});
}

TFitWindow::TFitWindow(Workspace& ws, Platform& platform, QWidget* parent)
    : QMainWindow(parent), Ws_(ws), Platform_(platform), PagePainter_(&DrawEmptyPage) {
  // Must precede the window icon below, which is read from the resources.
  InitUiResources();
  setWindowTitle(FromUtf8(MainCaption(ws)));
  setWindowIcon(QIcon(QStringLiteral(":/icons/oreval.svg")));
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  StatusLine_ = new TStatusLine(ws);
  Page_ = new TPageView;
  Page_->setCursor(MakeCursor(TCursor::Cursor1));
  // PagePainter_ is looked up at each paint, so SetPagePainter can change the drawing without
  // touching Page_. While PaintHold is set, nothing is drawn.
  Page_->SetPagePainter([this](Surface& surface) {
    if (Ws_.State.PaintHold) return;
    if (PagePainter_) PagePainter_(surface);
  });
  layout->addWidget(StatusLine_);
  layout->addWidget(Page_, 1);
  setCentralWidget(central);

  // From here the order counts: the status line and page exist already, BuildMenu fills Actions_,
  // and CreateChildWindows supplies the empty windows that set-up calls such as
  // InstallLineAnalysis then swap through ReplaceChild.
  BuildMenu();
  CreateChildWindows();
  InstallFitGraphics(*this);
  PlotController_ = new TScanPlotController(*this);
  InstallFitRun(*this);
  InstallResultsWindow(*this);
  InstallLineAnalysis(*this);
  InstallCommands(*this);

  ShowAboutBox = [this] { CMAbout(); };
  auto* clock = new QTimer(this);
  connect(clock, &QTimer::timeout, this, &TFitWindow::UpdateClock);
  clock->start(kClockIntervalMs);
  // The timer first fires after a full interval, so the clock is filled once by hand.
  UpdateClock();
}

TFitWindow::~TFitWindow() = default;

// Turns the flat list of MainMenu into nested menus with a stack: Popup pushes, EndPopup pops, and
// items go to the innermost open popup. The sequence Popup, Item, Popup, Item, EndPopup, EndPopup
// gives one menu holding an item and a submenu with its own item. Items and separators outside a
// popup are dropped.
void TFitWindow::BuildMenu() {
  std::vector<QMenu*> open;  // the popups being filled, innermost last
  for (const TMenuEntry& entry : MainMenu()) {
    switch (entry.Kind) {
      case TMenuKind::Popup: {
        const QString title = QString::fromUtf8(entry.Text);
        open.push_back(open.empty() ? menuBar()->addMenu(title) : open.back()->addMenu(title));
        // The rules run just before a popup opens, so gray states and marks need not follow each
        // change of the workspace.
        connect(open.back(), &QMenu::aboutToShow, this, &TFitWindow::ApplyMenuRules);
        break;
      }
      case TMenuKind::EndPopup:
        if (!open.empty()) open.pop_back();
        break;
      case TMenuKind::Separator:
        if (!open.empty()) open.back()->addSeparator();
        break;
      case TMenuKind::Item: {
        if (open.empty()) break;
        // Qt shows the text after a tab right-aligned, as the shortcut hint.
        QAction* action = open.back()->addAction(QString::fromUtf8(entry.Text));
        const int id = entry.Id;
        action->setData(id);
        action->setEnabled(!(entry.Flags & kMenuGrayed));
        if (entry.Flags & kMenuChecked) {
          action->setCheckable(true);
          action->setChecked(true);
          Checks_[id] = true;
        }
        // Qt has already flipped a checkable action when this signal arrives. The recorded mark is
        // put back first, so that only the command, through SetMenuCheck, changes it.
        connect(action, &QAction::triggered, this, [this, action, id] {
          if (action->isCheckable()) action->setChecked(Checks_[id]);
          RunCommand(id);
        });
        // If an id occurs more than once, the first action is kept; Action and the SetMenu methods
        // reach that one.
        if (!Actions_.contains(id)) Actions_.insert(id, action);
        break;
      }
    }
  }
}

// Goes through all commands, not just those of the popup about to open; a command without a rule
// keeps its present state.
void TFitWindow::ApplyMenuRules() {
  for (const auto& [id, command] : Commands_.All()) {
    if (command.Enabled) SetMenuEnabled(id, command.Enabled());
    // An item never marked stays a plain item while its rule says no mark.
    if (command.Checked) {
      const bool checked = command.Checked();
      if (checked || Checks_.count(id)) SetMenuCheck(id, checked);
    }
  }
}

// Every child window exists from the start, hidden and titled with an empty page, so the platform's show and
// hide requests always find one; each feature's set-up then puts its own window in its place (ReplaceChild).
void TFitWindow::CreateChildWindows() {
  for (const TChildWindowEntry& child : kChildWindows) {
    auto* window = new TPageWindow(QString::fromUtf8(child.Title), this);
    window->View()->SetPagePainter(&DrawEmptyPage);
    window->installEventFilter(this);
    Children_[child.Window] = window;
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->availableGeometry().size();
    // Multiplying before dividing keeps the integer results close: 1920 by 960 available gives a
    // window of 1536 by 800.
    Children_[TChildWindow::FitGraphics]->setGeometry(10, 30, size.width() * 8 / 10, size.height() * 400 / 480);
  }
}

bool TFitWindow::RunCommand(int id) {
  TDispatchResult result = TDispatchResult::Blocked;
  RunRecoverable(Platform_, [&] { result = Commands_.Dispatch(id); });
  if (result == TDispatchResult::Blocked) return false;  // a fit is running: menus, keys and toolbar wait for it
  if (!Busy()) RefreshStatusPrompt(Ws_);
  ApplyMenuRules();
  RepaintPage();
  UpdateStatusLine();
  return result == TDispatchResult::Ran;
}

int TFitWindow::CommandForKey(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) return 0;
    // Key codes of the function keys are consecutive, so F3 gives 3.
    return CommandForFunctionKey(key - Qt::Key_F1 + 1);
  }
  // Shift is let through here, unlike for the function keys, because it decides the letter's case
  // in the event text.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  const QString text = event.text();
  // Exactly one ASCII character is accepted, which also lets the cast to char below keep its
  // value.
  if (text.size() != 1 || text[0].unicode() > 0x7f) return 0;
  return CommandForLetter(static_cast<char>(text[0].unicode()));
}

// A click on the title bar or frame, where the window system reports it (many leave it to the window manager).
bool TFitWindow::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonPress) ReturnToScanView(Ws_, Platform_);
  return QMainWindow::event(event);
}

void TFitWindow::keyPressEvent(QKeyEvent* event) {
  if (const int id = CommandForKey(*event)) {
    event->accept();
    RunCommand(id);
    return;
  }
  // A key without a command takes the user back to the scan view and the main window, then gets
  // Qt's normal handling.
  ReturnToScanView(Ws_, Platform_);
  activateWindow();
  QMainWindow::keyPressEvent(event);
}

// The shortcut keys work while one of the main window's own windows is active, too.
bool TFitWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (const int id = CommandForKey(*static_cast<QKeyEvent*>(event))) {
      // Only keys with a command are swallowed; others travel on to the watched window, so its own
      // key handling still works.
      RunCommand(id);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFitWindow::closeEvent(QCloseEvent* event) {
  // The exit steps run before the child windows are closed. A second close event repeats only the
  // closing, since ShutDown does its work once.
  ShutDown();
  for (auto& [which, window] : Children_)
    if (window) window->close();
  QMainWindow::closeEvent(event);
}

void TFitWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Returning without accepting refuses the drag, so Qt delivers no drop for it.
  if (Busy()) return;
  const QMimeData* dropped = event->mimeData();
  if (dropped && dropped->hasUrls() && !dropped->urls().isEmpty() && dropped->urls().first().isLocalFile())
    event->acceptProposedAction();
}

// The first dropped file is loaded after the drop has completed, so the drag source is not kept
// waiting while the load shows its dialogs.
void TFitWindow::dropEvent(QDropEvent* event) {
  const QMimeData* dropped = event->mimeData();
  if (!dropped || !dropped->hasUrls() || dropped->urls().isEmpty() || !dropped->urls().first().isLocalFile()) return;
  // The path is copied out now because the mime data does not outlive the drop event, while the
  // load runs later.
  const std::string path = dropped->urls().first().toLocalFile().toStdString();
  event->acceptProposedAction();
  // With this as the timer's context, the load is cancelled if the window is destroyed first.
  QTimer::singleShot(0, this, [this, path] {
    RunRecoverable(Platform_, [&] { LoadDroppedFile(Ws_, Platform_, path, DisplayAdjust_); });
    RepaintPage();
    UpdateStatusLine();
  });
}

void TFitWindow::StartUp(const std::string& workingDir, const std::vector<std::string>& words) {
  TStartupHooks hooks;
  hooks.FirstPaint = [this] { FirstPaint(); };
  hooks.ShowAbout = [this] {
    // Calling an empty std::function would throw, so a cleared hook is skipped.
    if (ShowAboutBox) ShowAboutBox();
  };
  RunStartup(Ws_, Platform_, workingDir, words, hooks);
  RepaintPage();
  UpdateStatusLine();
}

// The start-up load runs here rather than inside the paint handler, so its dialogs never open mid-paint.
void TFitWindow::FirstPaint() {
  // LoadLastFit_ must be set through SetFitFileHooks before StartUp to have effect here. Loading a
  // new file goes through RunCommand and so gets the same fault handling and refresh as the menu
  // item.
  FirstPaintLoad(Ws_, LoadLastFit_, [this] { RunCommand(cmd::kLoadNew); });
  RefreshStatusPrompt(Ws_);  // a restored last fit offers its next step, not "Load a File"
  UpdateStatusLine();
  // Draws at once, where RepaintPage would only queue a paint.
  Page_->repaint();
}

void TFitWindow::ShutDown() {
  if (ShutDownDone_) return;
  // Set before RunExit, so a call arriving during the exit steps returns at once.
  ShutDownDone_ = true;
  RunExit(Ws_, SaveFitFiles_);
}

void TFitWindow::SetPagePainter(PagePainter painter) {
  PagePainter_ = std::move(painter);
  RepaintPage();
}

void TFitWindow::SetFitFileHooks(std::function<void()> loadLastFit, std::function<void()> saveFitFiles) {
  LoadLastFit_ = std::move(loadLastFit);
  SaveFitFiles_ = std::move(saveFitFiles);
}

// Only queues a paint; several requests in a row are merged into one by Qt.
void TFitWindow::RepaintPage() { Page_->update(); }

// Parked: tucked out of the way until the fit graphics window has a parked strip of its own.
void TFitWindow::ShowChild(TChildWindow window, TWindowShow how) {
  QWidget* child = Child(window);
  if (!child) return;
  switch (how) {
    case TWindowShow::Hide:
    case TWindowShow::Parked:
      child->hide();
      break;
    case TWindowShow::Show:
      // Also restores a window that was minimized or maximized.
      child->showNormal();
      child->raise();
      break;
    case TWindowShow::Maximized:
      child->showMaximized();
      child->raise();
      break;
  }
}

void TFitWindow::EnableMenus(bool enabled) {
  // Touches only the top-level menus, so the gray states of single items survive a disable and
  // enable.
  for (QAction* action : menuBar()->actions()) action->setEnabled(enabled);
}

void TFitWindow::SetMenuCheck(int commandId, bool checked) {
  // Recorded even when no menu item has the id. From then on ApplyMenuRules also applies a rule's
  // false, and the click handler restores this value.
  Checks_[commandId] = checked;
  if (QAction* action = Action(commandId)) {
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void TFitWindow::SetMenuEnabled(int commandId, bool enabled) {
  if (QAction* action = Action(commandId)) action->setEnabled(enabled);
}

void TFitWindow::UpdateStatusLine() { StatusLine_->update(); }

void TFitWindow::SetPageCursor(const QCursor& cursor) { Page_->setCursor(cursor); }

// Gives null for an unknown kind and also for a window deleted elsewhere, because the QPointer
// clears itself.
QWidget* TFitWindow::Child(TChildWindow window) const {
  const auto it = Children_.find(window);
  return it == Children_.end() ? nullptr : it->second.data();
}

// The replacement must not be the window already installed, since the old one is marked for
// deletion. That deletion waits for the event loop, so the old window may still be finishing an
// event.
void TFitWindow::ReplaceChild(TChildWindow window, QWidget* replacement) {
  if (QWidget* old = Child(window)) old->deleteLater();
  Children_[window] = replacement;
  if (replacement) {
    // Without the Qt::Window flag the replacement would be embedded in the main window. Changing
    // the parent also hides it, so it stays hidden until shown.
    replacement->setParent(this, replacement->windowFlags() | Qt::Window);
    replacement->installEventFilter(this);
  }
}

TPageWindow* TFitWindow::PageWindow(TChildWindow window) const { return qobject_cast<TPageWindow*>(Child(window)); }

void TFitWindow::UpdateClock() {
  const QTime now = QTime::currentTime();
  StatusLine_->SetClock(QString::fromStdString(ClockText(now.hour(), now.minute(), now.second())));
}

void TFitWindow::CMFileOptions() {
  TFileOptionsDialog dialog(Ws_, this);
  dialog.exec();
  // Runs however the dialog was closed, as its result is not looked at.
  Platform_.Repaint();
}

void TFitWindow::CMWavelength() {
  TWavelengthDialog dialog(Ws_, this);
  dialog.exec();
}

void TFitWindow::CMAbout() {
  // The box is deleted on return rather than with its parent; its destructor takes it off the
  // parent's child list, so it is not deleted twice.
  std::unique_ptr<QDialog> about(CreateAboutBox(this));
  about->exec();
}

TFitApplication::TFitApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Oreval!"));
}

// Members are destroyed in reverse order: Window_ goes first, while the Platform_ and Ws_ it
// refers to still exist.
TFitApplication::~TFitApplication() = default;

int TFitApplication::Run(const std::vector<std::string>& words) {
  Window_ = std::make_unique<TFitWindow>(Ws_, Platform_);
  // Attached before StartUp, whose steps make their requests through the platform.
  Platform_.AttachWindow(Window_.get());
  Window_->showMaximized();
  std::error_code error;
  // The error_code form does not throw; if the directory cannot be read, start-up goes on with
  // ".".
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  Window_->StartUp(error ? std::string(".") : cwd.string(), words);
  return exec();
}

}  // namespace oreval
