// Page widgets: light grey background, then the page painter through a QPainter surface.
#include "ui/page_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "ui/qpainter_surface.h"

namespace oreval {

TPageView::TPageView(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the widget before a paint, so paintEvent must cover the whole rect itself,
  // as its fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events would arrive only while a button is held, and OnMouseMove could
  // not follow a hovering pointer.
  setMouseTracking(true);
  setMinimumSize(320, 240);
}

void TPageView::SetPagePainter(PagePainter painter) {
  Painter_ = std::move(painter);
  update();
}

void TPageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kLightGrey);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QPainterSurface surface(painter, QRectF(rect()));
  if (Painter_) Painter_(surface);
  // Read after the page painter has run, because the painter may set the page mapping while it
  // draws; ToPage inverts this value.
  PageTransform_ = surface.PageTransform();
}

void TPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (OnResize) OnResize();
}

// A set hook replaces QWidget's handling; without one, the base class ignores the event, so it can
// pass on to the parent.
void TPageView::mousePressEvent(QMouseEvent* event) {
  if (OnMousePress)
    OnMousePress(event);
  else
    QWidget::mousePressEvent(event);
}

void TPageView::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove)
    OnMouseMove(event);
  else
    QWidget::mouseMoveEvent(event);
}

void TPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseRelease)
    OnMouseRelease(event);
  else
    QWidget::mouseReleaseEvent(event);
}

TPageWindow::TPageWindow(const QString& title, QWidget* owner) : QWidget(owner, Qt::Window), View_(new TPageView) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(View_);
}

}  // namespace oreval
