// TResultWindow: the results page in a scrolled view, its Options menu and printing.
#include "ui/results_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "core/commands.h"
#include "display/page_output.h"
#include "display/results_page.h"
#include "fit/peak_results.h"
#include "ui/fit_graph_window.h"
#include "ui/fit_run.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/qpainter_surface.h"
#include "ui/window_fit.h"

namespace oreval {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr TColor kSheet{255, 255, 255};

// Kept for the run so the dialog's choices stay; never destroyed, as a print engine torn down after the
// application object can crash at exit.
QPrinter& ResultsPrinter() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setPageSize(QPageSize(QPageSize::A4));
    p->setPageOrientation(QPageLayout::Portrait);
    return p;
  }();
  return *printer;
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  return dialog.exec() == QDialog::Accepted;
}

// The sheet in device units for a device of the given resolution.
QRectF SheetRect(double dpiX, double dpiY) {
  return QRectF(0, 0, kResultsPageWidth / 10 / kMillimetresPerInch * dpiX,
                kResultsPageHeight / 10 / kMillimetresPerInch * dpiY);
}

void DrawSheet(Surface& surface, const Workspace& ws) {
  surface.SetPageMapping(kResultsPageWidth, kResultsPageHeight, true);
  surface.FillRectangle(0, 0, kResultsPageWidth, kResultsPageHeight, kSheet);
  DrawResultsPage(surface, ws);
}

struct TMenuItem {
  int Id;
  const char* Text;
};

}  // namespace

bool PrintResultsPage(QPrinter& printer, const Workspace& ws) {
  printer.setDocName(QString::fromUtf8(kPrintDocumentName));
  printer.setFullPage(true);  // the painter's origin is the paper's corner
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QPainterSurface surface(painter, SheetRect(printer.logicalDpiX(), printer.logicalDpiY()));
  DrawResultsPage(surface, ws);
  return painter.end();
}

TResultWindow::TResultWindow(Workspace& ws, Platform& platform, QWidget* owner)
    : QMainWindow(owner, Qt::Window), Ws_(ws), Platform_(platform), View_(new TPageView), Scroller_(new QScrollArea) {
  setObjectName(QStringLiteral("ResultWindow"));
  setWindowTitle(QStringLiteral("Results"));
  // The page at its printed size on this screen, scrolled in the window.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpiX = screen ? screen->logicalDotsPerInchX() : 96;
  const double dpiY = screen ? screen->logicalDotsPerInchY() : 96;
  Sheet_ = SheetRect(dpiX, dpiY).size().toSize();
  View_->setFixedSize(Sheet_);
  View_->SetPagePainter([this](Surface& surface) { DrawSheet(surface, Ws_); });
  Scroller_->setWidget(View_);
  Scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Scroller_->horizontalScrollBar()->setSingleStep(resultwin::kScrollUnit);
  Scroller_->verticalScrollBar()->setSingleStep(resultwin::kScrollUnit);
  setCentralWidget(Scroller_);
  BuildMenu();
  // Wide enough for the whole sheet and as tall as the screen allows.
  PlaceOverOwner(
      this, Sheet_ + QSize(Scroller_->verticalScrollBar()->sizeHint().width() + 8, menuBar()->sizeHint().height()));
  PrintDialog = [this](QPrinter& printer) { return RunPrintDialog(printer, this); };
}

// A window wider than the sheet widens the page with it, keeping the page's proportions.
void TResultWindow::FitSheet() {
  const int width = std::max(Sheet_.width(), Scroller_->maximumViewportSize().width());
  View_->setFixedSize(width, width * Sheet_.height() / std::max(1, Sheet_.width()));
}

void TResultWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FitSheet();
}

void TResultWindow::BuildMenu() {
  menuBar()->setObjectName(QStringLiteral("MENU_2"));
  const TMenuItem items[] = {
      {resultwin::kHide, "&Hide"}, {resultwin::kPrint, "&Print..."}, {resultwin::kCopy, "&Copy data to ClipBoard"}};
  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  for (const TMenuItem& item : items) {
    QAction* action = options->addAction(QString::fromUtf8(item.Text));
    action->setData(item.Id);
    const int id = item.Id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    Actions_.insert(id, action);
  }
}

void TResultWindow::RunCommand(int id) {
  switch (id) {
    case resultwin::kHide:
      hide();
      break;
    case resultwin::kPrint: {
      QPrinter& printer = ResultsPrinter();
      ProposePdfName(printer, ProposedOutputPath(Ws_, "_results.pdf"));
      if (PrintDialog && PrintDialog(printer)) PrintResultsPage(printer, Ws_);
      break;
    }
    case resultwin::kCopy:
      CopyResultsTable(Ws_, Platform_);
      break;
    default:
      break;
  }
}

void InstallResultsWindow(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();
  auto* window = new TResultWindow(ws, platform, &main);
  main.ReplaceChild(TChildWindow::Results, window);
  // A fit writes new results: an open results window shows them at once.
  if (TFitRunner* runner = FitRunnerOf(main))
    QObject::connect(runner, &TFitRunner::Finished, window, [window] { window->View()->update(); });
}

}  // namespace oreval
