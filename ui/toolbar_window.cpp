// The toolbar window: its own caption strip, hints in the caption, buttons drawn as vector pictures.
#include "ui/toolbar_window.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace oreval {
namespace {

// Draws a small movable toolbar and turns mouse input into button numbers. The mouse handlers
// convert widget positions to client coordinates and pass the x to Model_, which keeps the hover
// and press state; paintEvent reads the caption and the pressed look back from it. A press in the
// client area can end in OnButton at the release, while a press on the caption or border starts a
// drag instead. Handlers that change the model must request a repaint, as the picture follows only
// then.
const QColor kFace(192, 192, 192);
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kDark(0, 0, 0);
const QColor kCaptionBack(0, 0, 128);
const QColor kInk(0, 0, 0);
const QColor kRedInk(200, 0, 0);
const QColor kBlueInk(0, 0, 200);
const QColor kPaper(255, 255, 240);
const QColor kFolder(230, 190, 60);

// The glyphs are drawn in a 32 × 24 frame and scaled to the box.
void Glyph(QPainter& p, int button) {
  p.setRenderHint(QPainter::Antialiasing);
  QPen ink(kInk, 1.2);
  ink.setJoinStyle(Qt::RoundJoin);
  ink.setCapStyle(Qt::RoundCap);
  p.setPen(ink);
  // Coordinates grow downwards, and later shapes cover earlier ones, so the order of drawing
  // within a case matters. Pens and brushes are left changed here; the restore in
  // DrawToolbarPicture undoes them.
  switch (button) {
    case 1:    // load: an opening folder
    case 5: {  // load, retain parameters: the folder with a pin
      QPainterPath back;
      back.moveTo(6, 18);
      back.lineTo(6, 7);
      back.lineTo(11, 7);
      back.lineTo(13, 9);
      back.lineTo(23, 9);
      back.lineTo(23, 12);
      p.setBrush(kFolder.darker(115));
      // The path is left open, so its fill is closed by a straight line but no outline is drawn
      // there. The front flap drawn next covers that edge.
      p.drawPath(back);
      QPainterPath front;
      front.moveTo(6, 18);
      front.lineTo(9, 12);
      front.lineTo(27, 12);
      front.lineTo(23, 18);
      front.closeSubpath();
      p.setBrush(kFolder);
      p.drawPath(front);
      if (button == 5) {
        p.setPen(QPen(kRedInk, 1.6));
        p.setBrush(kRedInk);
        p.drawEllipse(QPointF(24.5, 5.5), 2.2, 2.2);
        p.drawLine(QPointF(24.5, 7.5), QPointF(22.5, 12));
      }
      break;
    }
    case 2: {  // fitting range: two limits with an arrow between them
      p.setPen(QPen(kBlueInk, 1.6));
      p.drawLine(QPointF(7, 4), QPointF(7, 20));
      p.drawLine(QPointF(25, 4), QPointF(25, 20));
      p.setPen(ink);
      p.drawLine(QPointF(9, 12), QPointF(23, 12));
      p.drawLine(QPointF(9, 12), QPointF(12, 9.5));
      p.drawLine(QPointF(9, 12), QPointF(12, 14.5));
      p.drawLine(QPointF(23, 12), QPointF(20, 9.5));
      p.drawLine(QPointF(23, 12), QPointF(20, 14.5));
      break;
    }
    case 3:    // select peaks: a peak with its marker
    case 4: {  // start fit: a peak with the fitted curve over it
      QPainterPath peak;
      peak.moveTo(3, 19);
      for (int i = 0; i <= 26; ++i) {
        const double x = 3 + i;
        const double z = (x - 16) / 3.2;
        // A Lorentzian with its base at y = 19. At x = 16, z is 0 and y is 19 - 14 = 5, the top;
        // at x = 12.8, z is -1 and y is 12, half the height.
        peak.lineTo(x, 19 - 14 / (1 + z * z));
      }
      p.setPen(QPen(kRedInk, 1.4));
      // Without this the open curve would be filled, since a painter closes open paths for
      // filling.
      p.setBrush(Qt::NoBrush);
      p.drawPath(peak);
      if (button == 3) {
        p.setPen(QPen(kBlueInk, 1.6));
        p.drawLine(QPointF(16, 22), QPointF(16, 17));
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(16, 1.5), QPointF(16, 3.5));
        p.drawLine(QPointF(14, 2.5), QPointF(18, 2.5));
      } else {
        QPainterPath fit;
        fit.moveTo(3, 20);
        for (int i = 0; i <= 26; ++i) {
          const double x = 3 + i;
          const double z = (x - 16) / 2.6;
          // A Gaussian that meets the red peak at its top: at x = 16, y is 20 - 15 = 5. At x = 3,
          // z is -5 and the curve is practically on its base at 20, while the Lorentzian still
          // stands about 0.8 above its own.
          fit.lineTo(x, 20 - 15 * std::exp(-0.5 * z * z));
        }
        p.setPen(QPen(kBlueInk, 1.2, Qt::SolidLine));
        p.drawPath(fit);
      }
      break;
    }
    case 6: {  // save to the results file: a disk
      p.setBrush(QColor(60, 60, 140));
      p.drawRoundedRect(QRectF(8, 3, 16, 18), 1.5, 1.5);
      p.setBrush(kLight);
      p.drawRect(QRectF(11, 3, 10, 6));
      p.setBrush(kPaper);
      p.drawRect(QRectF(10.5, 13, 11, 8));
      p.drawLine(QPointF(12.5, 15.5), QPointF(19.5, 15.5));
      p.drawLine(QPointF(12.5, 18), QPointF(19.5, 18));
      break;
    }
    case 7: {  // copy: two sheets
      p.setBrush(kPaper);
      p.drawRect(QRectF(7, 3, 12, 14));
      p.drawRect(QRectF(13, 7, 12, 14));
      p.setPen(QPen(kRedInk, 1.1));
      QPainterPath curve;
      curve.moveTo(15, 18);
      curve.cubicTo(18, 18, 18, 9, 19, 9);
      curve.cubicTo(20, 9, 20, 18, 23, 18);
      p.setBrush(Qt::NoBrush);
      p.drawPath(curve);
      break;
    }
    case 8: {  // print: a printer with a sheet
      p.setBrush(kPaper);
      p.drawRect(QRectF(10, 3, 12, 8));
      // The body covers the lower edge of the first sheet, which ends at y = 11, and the second
      // sheet is laid over the body, so paper seems to pass through.
      p.setBrush(QColor(170, 170, 170));
      p.drawRoundedRect(QRectF(5, 10, 22, 8), 1.5, 1.5);
      p.setBrush(kPaper);
      p.drawRect(QRectF(10, 15, 12, 6));
      p.setPen(QPen(QColor(0, 160, 0), 1.2));
      p.drawPoint(QPointF(24, 12.5));
      break;
    }
    // An unknown number gets no glyph, but the caller still draws the empty raised or pressed
    // face.
    default:
      break;
  }
}

}  // namespace

void DrawToolbarPicture(QPainter& painter, const QRectF& box, int button, bool pressed) {
  painter.save();
  // The bevel lines are one unit wide and stay sharp without antialiasing; Glyph switches it on
  // again for the curves.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(box, kFace);
  // The bevel: light above and left when raised, dark when pressed.
  const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(pressed ? kDark : kLight, 1));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(QPen(pressed ? kLight : kDark, 1));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
  painter.setPen(QPen(kShadow, 1));
  const QRectF inner = r.adjusted(1, 1, -1, -1);
  if (pressed) {
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
  } else {
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
  }
  // The picture moves down and right by one unit when pressed, as a pushed button does.
  painter.translate(box.topLeft() + (pressed ? QPointF(1, 1) : QPointF(0, 0)));
  // Scaling after the translation leaves the pressed offset at one unit of the caller's
  // coordinates whatever the size of the box. A box twice kToolbarButtonWidth wide gives a
  // horizontal factor of 2.
  painter.scale(box.width() / kToolbarButtonWidth, box.height() / kToolbarButtonHeight);
  Glyph(painter, button);
  painter.restore();
}

TToolbarWindow::TToolbarWindow(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, kHeight);
  // Without tracking, Qt sends moves only while a mouse button is down, and the hints in the
  // caption would not follow the pointer.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget; its first
  // fillRect does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QString());
  move(0, 28);
}

QString TToolbarWindow::Caption() const { return QString::fromUtf8(Model_.Caption().c_str()); }

QRect TToolbarWindow::ClientRect() const {
  // With the present constants this is x = 1, y = 20, width 282 and height 27.
  return QRect(kBorder, kBorder + kCaptionHeight, kWidth - 2 * kBorder, kHeight - 2 * kBorder - kCaptionHeight);
}

QPoint TToolbarWindow::ButtonCentre(int button) const {
  // Buttons count from 1, so button 1 lies at the origin without a pitch. The sum must match the
  // boxes in paintEvent; adding the border and caption reverses ToClient.
  const QPoint client(kToolbarOriginX + kToolbarPitch * (button - 1) + kToolbarButtonWidth / 2,
                      kToolbarOriginY + kToolbarButtonHeight / 2);
  return client + QPoint(kBorder, kBorder + kCaptionHeight);
}

QString TToolbarWindow::ToolTipAt(const QPoint& widgetPos) const {
  if (!OverClient(widgetPos)) return {};
  // Only x selects the button, so the strips above and below the pictures within the client area
  // count as well.
  return QString::fromUtf8(ToolbarTooltip(ToolbarButtonAt(ToClient(widgetPos).x())).c_str());
}

bool TToolbarWindow::event(QEvent* event) {
  // The tip depends on the position, so it is looked up for each request instead of being set on
  // the widget. Returning true keeps QWidget from handling the event too, and an empty tip hides
  // one still showing from a neighbouring button.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = ToolTipAt(help->pos());
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QWidget::event(event);
}

void TToolbarWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kFace);
  p.setPen(kDark);
  // A one-pixel outline extends one pixel beyond the rectangle's size, so without the adjustment
  // its right and bottom edges would fall outside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const QRect caption(kBorder, kBorder, kWidth - 2 * kBorder, kCaptionHeight);
  p.fillRect(caption, kCaptionBack);
  QFont font = p.font();
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, Caption());
  const QPoint origin = ClientRect().topLeft();
  for (int k = 1; k <= kToolbarButtonCount; ++k) {
    const QRectF box(origin.x() + kToolbarOriginX + kToolbarPitch * (k - 1), origin.y() + kToolbarOriginY,
                     kToolbarButtonWidth, kToolbarButtonHeight);
    DrawToolbarPicture(p, box, k, Model_.DrawnPressed(k));
  }
}

void TToolbarWindow::mousePressEvent(QMouseEvent* event) {
  // Other mouse buttons neither press nor drag; the release handler applies the same test.
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  if (OverClient(pos)) {
    // The press only changes the model and the picture. The command waits for the release.
    Model_.Press(ToClient(pos).x());
    update();
  } else {
    // The caption and the border move the toolbar within the main window.
    Dragging_ = true;
    // The grip point within the widget, which mouseMoveEvent keeps under the pointer.
    DragOffset_ = pos;
  }
}

void TToolbarWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (Dragging_) {
    QPoint target = mapToParent(pos) - DragOffset_;
    if (parentWidget()) {
      const QRect area = parentWidget()->rect();
      target.setX(std::clamp(target.x(), 0, std::max(0, area.width() - width())));
      target.setY(std::clamp(target.y(), 0, std::max(0, area.height() - height())));
    }
    move(target);
    MovedByUser_ = true;
    return;
  }
  if (OverClient(pos)) {
    Model_.Move(ToClient(pos).x());
  } else {
    Model_.LeaveClient();
  }
  update();
}

void TToolbarWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The end of a drag is not a click, so it returns before the model or OnButton is reached.
  if (Dragging_) {
    Dragging_ = false;
    return;
  }
  const QPoint pos = event->position().toPoint();
  // A release away from the buttons cancels, as a modern button does.
  int button = 0;
  if (OverClient(pos)) {
    button = Model_.Release(ToClient(pos).x());
  } else {
    Model_.LeaveClient();
  }
  repaint();  // the raised picture is on screen before the command runs
  // 0 means no button was completed. The call comes last because a command may open a modal
  // dialog, and by then the press is settled in the model.
  if (button && OnButton) OnButton(button);
}

void TToolbarWindow::leaveEvent(QEvent*) {
  // A held button or a running drag keeps its state when the pointer leaves; mouseReleaseEvent
  // ends both.
  if (Model_.Held() == 0 && !Dragging_) {
    Model_.LeaveClient();
    update();
  }
}

}  // namespace oreval
