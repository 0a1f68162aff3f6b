// A widget that shows one page drawn through the surface, and the top-level windows built on it.
#pragma once

#include <QTransform>
#include <QWidget>
#include <functional>

#include "core/platform.h"

class QMouseEvent;

namespace oreval {

inline const QColor kLightGrey(192, 192, 192);  // the main window's background

class TPageView : public QWidget {
  Q_OBJECT

 public:
  explicit TPageView(QWidget* parent = nullptr);

  void SetPagePainter(PagePainter painter);
  const PagePainter& Painter() const { return Painter_; }
  // Page units to widget pixels as mapped by the last paint, and back.
  QTransform PageTransform() const { return PageTransform_; }
  QPointF ToPage(const QPointF& widgetPos) const { return PageTransform_.inverted().map(widgetPos); }

  // Mouse input on the page; empty hooks ignore it.
  std::function<void(QMouseEvent*)> OnMousePress;
  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMouseRelease;
  // Called after each resize: widgets placed over the page follow it.
  std::function<void()> OnResize;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PagePainter Painter_;
  QTransform PageTransform_;
};

// A top-level window owned by the main window that shows one page (fit graphics, results, analysis plots).
class TPageWindow : public QWidget {
  Q_OBJECT

 public:
  TPageWindow(const QString& title, QWidget* owner);
  TPageView* View() const { return View_; }

 private:
  TPageView* View_;
};

}  // namespace oreval
