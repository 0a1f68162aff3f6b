// The toolbar: a small captioned child window with eight picture buttons of the most frequent commands.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

#include "display/toolbar_model.h"

namespace oreval {

class TToolbarWindow : public QWidget {
  Q_OBJECT

 public:
  // Window size and layout in device-independent pixels: a caption strip over the button row.
  static constexpr int kWidth = 284;
  static constexpr int kHeight = 48;
  static constexpr int kBorder = 1;
  static constexpr int kCaptionHeight = 19;

  explicit TToolbarWindow(QWidget* parent = nullptr);

  // The toolbar message: called with the button number (1 to 8) when a button was pressed and released.
  std::function<void(int button)> OnButton;

  const TToolbarModel& Model() const { return Model_; }
  QString Caption() const;
  // Client coordinates (the button row's frame) of a widget position, and the client rectangle.
  QPoint ToClient(const QPoint& widgetPos) const { return widgetPos - QPoint(kBorder, kBorder + kCaptionHeight); }
  QRect ClientRect() const;
  // Widget position of the centre of button k, for tests and accessibility.
  QPoint ButtonCentre(int button) const;
  // The tooltip at a widget position: the button's hint and its menu command, empty off the buttons.
  QString ToolTipAt(const QPoint& widgetPos) const;
  // True once the user dragged the toolbar: the program no longer places it.
  bool MovedByUser() const { return MovedByUser_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool OverClient(const QPoint& widgetPos) const { return ClientRect().contains(widgetPos); }

  TToolbarModel Model_;
  bool Dragging_ = false;
  bool MovedByUser_ = false;
  QPoint DragOffset_;
};

// Draws the picture of a toolbar button (1 to 8), raised or pressed, into the rectangle; vector drawing,
// so it is crisp at any scale.
void DrawToolbarPicture(QPainter& painter, const QRectF& box, int button, bool pressed);

}  // namespace oreval
