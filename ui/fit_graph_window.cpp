// TFitGraphWindow, printing with a kept printer, and the vector-file dialog.
#include "ui/fit_graph_window.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <vector>

#include "core/commands.h"
#include "display/fit_graphics.h"
#include "fit/peak_results.h"
#include "treatment/savitzky_golay.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/qpainter_surface.h"
#include "ui/qt_text.h"
#include "ui/window_fit.h"

namespace oreval {
namespace {

QRect ScreenArea() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return QRect(0, 0, 1280, 960);
}

// The printer lives for the whole run so the setup's choices stay; it is never destroyed, because a print
// engine torn down after the application object can crash at exit.
QPrinter& KeptPrinter() {
  static QPrinter* printer = [] {
    auto* p = new QPrinter(QPrinter::HighResolution);
    p->setPageOrientation(QPageLayout::Landscape);
    return p;
  }();
  return *printer;
}

struct TMenuItem {
  int Id;
  const char* Text;
};

}  // namespace

TFilterCoefficients DerivativeCoefficients() {
  return [](int np, int nl, int nr, int ld, int m) {
    std::vector<double> c(static_cast<std::size_t>(np) + 1, 0.0);
    if (!savgol(c, np, nl, nr, ld, m)) return std::vector<double>{};
    return c;
  };
}

void ProposePdfName(QPrinter& printer, const std::string& pdfPath) {
  // Setting a file name on a real printer would turn it into a PDF printer, so only PDF output gets one.
  if (!pdfPath.empty() && printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(FromUtf8(pdfPath));
}

bool PrintWithDialog(const PagePainter& page, const std::string& title, QWidget* parent, const std::string& pdfPath) {
  QPrinter& printer = KeptPrinter();
  printer.setDocName(FromUtf8(title));
  ProposePdfName(printer, pdfPath);
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  if (dialog.exec() != QDialog::Accepted) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QPainterSurface surface(painter, QRectF(0, 0, printer.width(), printer.height()));
  page(surface);
  return painter.end();
}

void PrinterSetupDialog(QWidget* parent) {
  QPageSetupDialog dialog(&KeptPrinter(), parent);
  dialog.exec();
}

std::optional<std::string> ChooseVectorFile(QWidget* parent, const std::string& caption, const std::string& directory) {
  const QString path =
      QFileDialog::getSaveFileName(parent, FromUtf8(caption), FromUtf8(directory),
                                   QStringLiteral("SVG (*.svg);;PDF (*.pdf);;PNG (*.png);;All files (*)"));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

TFitGraphWindow::TFitGraphWindow(Workspace& ws, Platform& platform, QWidget* owner)
    : QMainWindow(owner, Qt::Window), Ws_(ws), Platform_(platform), View_(new TPageView) {
  setObjectName(QStringLiteral("FitGraphWindow"));
  setWindowTitle(QStringLiteral("Fit result"));
  View_->SetPagePainter([this](Surface& surface) {
    if (FitGraphicsVisible(Ws_)) DrawFitGraphics(surface, Ws_);
  });
  setCentralWidget(View_);
  BuildMenu();
  const QRect screen = ScreenArea();
  setMinimumSize(150, 0);
  setGeometry(10, 30, screen.width() * 8 / 10, screen.height() * 400 / 480);
}

void TFitGraphWindow::ReturnToScan() {
  Ws_.State.FitShown = false;
  Park();
  if (QWidget* owner = parentWidget()) owner->activateWindow();
}

void TFitGraphWindow::BuildMenu() {
  menuBar()->setObjectName(QStringLiteral("MENU_1"));
  const TMenuItem file[] = {{cmd::kPrint, "Print..."},
                            {cmd::kFitPageMetafile, "Write Metafile..."},
                            {cmd::kFitPageCopy, "Copy to Clipboard"}};
  const TMenuItem window[] = {
      {fitwin::kMaximize, "Maximize"}, {fitwin::kNormal, "Normal"}, {fitwin::kMinimize, "Minimize"}};
  auto fill = [this](QMenu* menu, const auto& items) {
    for (const TMenuItem& item : items) {
      QAction* action = menu->addAction(QString::fromUtf8(item.Text));
      action->setData(item.Id);
      const int id = item.Id;
      connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
      Actions_.insert(id, action);
    }
  };
  fill(menuBar()->addMenu(QStringLiteral("File")), file);
  fill(menuBar()->addMenu(QStringLiteral("  Window")), window);
}

void TFitGraphWindow::RunCommand(int id) {
  const QRect screen = ScreenArea();
  switch (id) {
    case cmd::kPrint:
      PrintWithDialog(PrintPainter(TOutputPage::FitPage, Ws_), kPrintDocumentName, this,
                      ProposedOutputPath(Ws_, "_fit.pdf"));
      break;
    case cmd::kFitPageMetafile:
      CMWritePageFile(TOutputPage::FitPage, Ws_, Platform_,
                      [this](const std::string& caption, const std::string& dir, const std::string&) {
                        return ChooseVectorFile(this, caption, dir);
                      });
      break;
    case cmd::kFitPageCopy:
      CMCopyPage(TOutputPage::FitPage, Ws_, Platform_);
      break;
    case fitwin::kMaximize:
      // Fills the screen without entering the desktop's maximized state.
      Ws_.State.FitShown = true;
      ShownFromParked_ = false;
      showNormal();
      setGeometry(screen);
      raise();
      break;
    case fitwin::kNormal: {
      Ws_.State.FitShown = true;
      ShownFromParked_ = false;
      showNormal();
      const QRect area = OwnerAreaOf(this);
      setGeometry(area.x() + 10, area.y() + 20, area.width() * 6 / 10, area.height() * 6 / 10);
      raise();
      break;
    }
    case fitwin::kMinimize:
      Ws_.State.FitShown = true;
      Park();
      break;
    default:
      return;
  }
  View_->update();
}

void TFitGraphWindow::Park() { hide(); }

// However the window was tucked away (its menu, a key, the main window), it returns at the fit's placement.
void TFitGraphWindow::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) ShownFromParked_ = true;
  QMainWindow::hideEvent(event);
}

// Shown again after being parked (after a fit, or from the main window's menu): the fit's own placement.
void TFitGraphWindow::showEvent(QShowEvent* event) {
  if (ShownFromParked_) {
    // Over the main window, so a small main window on a large screen is not buried under the fit.
    const QRect area = OwnerAreaOf(this);
    setGeometry(area.x() + 10, area.y() + 20, area.width() * 8 / 10, area.height() * 8 / 10);
    ShownFromParked_ = false;
  }
  QMainWindow::showEvent(event);
}

// The desktop's own minimize, maximize and restore show the fit.
void TFitGraphWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    Ws_.State.FitShown = true;
    View_->update();
  }
  QMainWindow::changeEvent(event);
}

// A key that is no shortcut returns to the scan (the main window's filter runs the shortcut keys first).
void TFitGraphWindow::keyPressEvent(QKeyEvent* event) {
  ReturnToScan();
  QMainWindow::keyPressEvent(event);
}

void InstallFitGraphics(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();
  auto* window = new TFitGraphWindow(ws, platform, &main);
  main.ReplaceChild(TChildWindow::FitGraphics, window);
}

}  // namespace oreval
