// The scan plot in the main window: its painter, the mouse on the plot, the zoom overlay, the toolbar,
// and the dialogs of the plot's commands (201, 619).
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "display/derivative_options.h"
#include "display/mouse.h"
#include "display/scan_plot.h"

class QMouseEvent;

namespace oreval {

class TFitWindow;
class TToolbarWindow;

// The rubber band of a zoom drag, drawn over a snapshot of the plot so the plot is not redrawn per movement.
class TZoomOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit TZoomOverlay(QWidget* page);
  void Begin(const QPoint& at);
  void MoveTo(const QPoint& corner);
  void End();
  QRect Band() const { return QRect(Start_, Corner_).normalized(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap Snapshot_;
  QPoint Start_, Corner_;
};

// Savitzky–Golay coefficients from the treatment layer, as the plot asks for them.
std::vector<double> SavgolCoefficients(int np, int nl, int nr, int ld, int m);

class TScanPlotController : public QObject {
  Q_OBJECT

 public:
  explicit TScanPlotController(TFitWindow& window);

  TToolbarWindow* Toolbar() const { return Toolbar_; }
  TZoomOverlay* Overlay() const { return Overlay_; }

  // Page units to page-view pixels for the view's current size: the same fit the painter uses.
  QTransform PageTransform() const;
  QPointF ToPage(const QPointF& viewPos) const { return PageTransform().inverted().map(viewPos); }

  // The toolbar message: buttons 1 to 8 perform their commands, other numbers nothing.
  void ToolbarMessage(int button);

  // The modal dialogs; tests replace them.
  std::function<std::optional<TRangeFields>(const TRangeFields&)> RangeDialog;
  std::function<void(const TDerivativeFields&, const TDerivativeAccept&)> DerivativeDialog;
  // True while mouse input to the plot must be ignored: the main window's one input rule (a fit is running).
  bool InputBlocked() const;

 private:
  void MousePress(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);

  TFitWindow& Window_;
  TToolbarWindow* Toolbar_ = nullptr;
  TZoomOverlay* Overlay_ = nullptr;
  bool Zooming_ = false;
  QPointF ZoomStart_;  // view pixels
};

}  // namespace oreval
