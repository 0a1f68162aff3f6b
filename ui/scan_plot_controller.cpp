// The scan plot's wiring into the main window.
#include "ui/scan_plot_controller.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/commands.h"
#include "display/page.h"
#include "display/scales.h"
#include "treatment/savitzky_golay.h"
#include "ui/derivative_dialog.h"
#include "ui/main_window.h"
#include "ui/page_view.h"
#include "ui/qpainter_surface.h"
#include "ui/qt_text.h"
#include "ui/range_dialog.h"
#include "ui/status_line.h"
#include "ui/toolbar_window.h"

namespace oreval {
namespace {

// A drag no wider than this many pixels is a click, not a zoom.
constexpr double kZoomMinPixels = 15;
// The top of the toolbar's place in page units: below the "File:" line (1200 + its 36-unit font).
constexpr double kToolbarPageTop = 1262;

}  // namespace

// Mouse events pass through to the page below, which keeps receiving the moves and the release of
// a drag. The opaque attribute tells Qt it need not paint what lies beneath, which holds because
// paintEvent covers the area with the snapshot.
TZoomOverlay::TZoomOverlay(QWidget* page) : QWidget(page) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void TZoomOverlay::Begin(const QPoint& at) {
  QWidget* page = parentWidget();
  // Grabbed while the overlay is still hidden, since grab() also renders visible child widgets and
  // would catch the old band.
  Snapshot_ = page->grab();
  setGeometry(page->rect());
  Start_ = Corner_ = at;
  show();
  raise();
}

void TZoomOverlay::MoveTo(const QPoint& corner) {
  // The old outline must be taken before Corner_ changes, or its strips would not be repainted and
  // the old line would stay on screen.
  const QRect before = Band();
  Corner_ = corner;
  // Only the strips under the old and the new outline are repainted, from the snapshot.
  update(QRegion(before.adjusted(-2, -2, 2, 2)) - QRegion(before.adjusted(2, 2, -2, -2)));
  // Each strip is the band grown by 2 pixels less the band shrunk by 2. For a band 4 pixels wide
  // or less the shrunk part is empty, so the whole grown rectangle is repainted.
  const QRect after = Band();
  update(QRegion(after.adjusted(-2, -2, 2, 2)) - QRegion(after.adjusted(2, 2, -2, -2)));
}

void TZoomOverlay::End() {
  hide();
  Snapshot_ = QPixmap();
}

void TZoomOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, Snapshot_);
  QPen pen(QColor(50, 50, 50), 1, Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(Band());
}

// Gives savgol a zeroed array of np + 1 elements, six for np = 5, and returns an empty vector when
// it reports failure. The max() keeps a negative np from turning into a huge size.
std::vector<double> SavgolCoefficients(int np, int nl, int nr, int ld, int m) {
  std::vector<double> c(static_cast<std::size_t>(std::max(np, 0)) + 1, 0.0);
  if (!savgol(c, np, nl, nr, ld, m)) return {};
  return c;
}

TScanPlotController::TScanPlotController(TFitWindow& window) : QObject(&window), Window_(window) {
  Workspace& ws = window.Ws();
  Platform& platform = window.Desktop();

  window.SetPagePainter([&ws](Surface& surface) { DrawScanPlot(surface, ws, &SavgolCoefficients); });
  window.SetDisplayAdjust([&ws, &platform] {
    ComputeAxisScales(ws);
    CMAdjustDisplay(ws, platform);
  });

  TPageView* page = window.Page();
  Overlay_ = new TZoomOverlay(page);
  page->OnMousePress = [this](QMouseEvent* e) { MousePress(e); };
  page->OnMouseMove = [this](QMouseEvent* e) { MouseMove(e); };
  page->OnMouseRelease = [this](QMouseEvent* e) { MouseRelease(e); };

  Toolbar_ = new TToolbarWindow;
  window.ReplaceChild(TChildWindow::Toolbar, Toolbar_);
  // A child of the client area, not a window of its own. It sits in the empty band under the "File:" line, at
  // the plot frame's right end, where it covers neither the plot nor its labels at any window size; once the
  // user drags it, it stays where it was put.
  Toolbar_->setParent(window.centralWidget(), Qt::Widget);
  Toolbar_->move(0, 28);
  page->OnResize = [this, page, &window] {
    if (!Toolbar_ || Toolbar_->MovedByUser()) return;
    const QPointF corner = PageTransform().map(QPointF(kFrameRight, kToolbarPageTop));
    const QPoint at = page->mapTo(window.centralWidget(), corner.toPoint()) - QPoint(Toolbar_->width(), 0);
    const QRect area = window.centralWidget()->rect();
    Toolbar_->move(std::clamp(at.x(), 0, std::max(0, area.width() - Toolbar_->width())),
                   std::clamp(at.y(), 0, std::max(0, area.height() - Toolbar_->height())));
  };
  Toolbar_->OnButton = [this](int button) { ToolbarMessage(button); };
  Toolbar_->show();
  Toolbar_->raise();

  RangeDialog = [&window](const TRangeFields& shown) { return RunRangeDialog(&window, shown); };
  DerivativeDialog = [&window, &platform](const TDerivativeFields& shown, const TDerivativeAccept& accept) {
    RunDerivativeDialog(&window, platform, shown, accept);
  };
}

bool TScanPlotController::InputBlocked() const { return Window_.Busy(); }

// Worked out afresh from the page's current rectangle at each call, so positions stay right after
// a resize. The painter is there because the surface needs one; nothing is drawn.
QTransform TScanPlotController::PageTransform() const {
  // The same mapping the painter sets, computed on a scratch device of no size.
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  QPainterSurface surface(painter, QRectF(Window_.Page()->rect()));
  surface.SetPageMapping(kPageWidth, kPageHeight, true);
  return surface.PageTransform();
}

void TScanPlotController::ToolbarMessage(int button) {
  // A button for which ToolbarCommand gives 0 runs nothing.
  if (const int command = ToolbarCommand(button)) Window_.RunCommand(command);
}

void TScanPlotController::MousePress(QMouseEvent* event) {
  if (InputBlocked()) return;
  Workspace& ws = Window_.Ws();
  Platform& platform = Window_.Desktop();
  const QPointF at = ToPage(event->position());
  if (event->button() == Qt::LeftButton) {
    RestoreMainView(ws, platform);
    Window_.activateWindow();
    if (LeftButtonDown(ws, platform, {at.x(), at.y()}) == TLeftAction::BeginZoom) {
      Zooming_ = true;
      // Kept in widget pixels and converted at release, like the end point, so both corners go
      // through the same mapping.
      ZoomStart_ = event->position();
      Overlay_->Begin(event->position().toPoint());
    }
  } else if (event->button() == Qt::RightButton) {
    RightButtonDown(ws, platform);
  }
}

void TScanPlotController::MouseMove(QMouseEvent* event) {
  if (Zooming_) Overlay_->MoveTo(event->position().toPoint());
  // The status line shows the recommendation (StatusText) itself; the readout is ours.
  const TStatusReadout readout = MouseReadout(Window_.Ws(), ToPage(event->position()).x());
  Window_.StatusLine()->SetReadout(FromUtf8(readout.Position));
}

void TScanPlotController::MouseRelease(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (!Zooming_ || event->button() != Qt::LeftButton) return;
  Zooming_ = false;
  // The overlay is taken away before FinishZoom runs, so the old snapshot does not cover the page
  // while the zoom is applied.
  Overlay_->End();
  const QTransform toPage = PageTransform().inverted();
  const QPointF p0 = toPage.map(ZoomStart_);
  const QPointF p1 = toPage.map(event->position());
  const double pixelsPerUnit = PageTransform().m11();
  // Turns the pixel threshold into page units: at 0.5 pixels per unit, 15 pixels are 30 units. A
  // scale that is not positive cannot be divided by, so the fixed width is used.
  const double minWidth = pixelsPerUnit > 0 ? kZoomMinPixels / pixelsPerUnit : kZoomMinWidth;
  FinishZoom(Window_.Ws(), Window_.Desktop(), {p0.x(), p0.y()}, {p1.x(), p1.y()}, minWidth);
}

}  // namespace oreval
