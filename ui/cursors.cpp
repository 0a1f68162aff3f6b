// Crosshair cursors drawn at run time, black with a white outline so they show on any background.
#include "ui/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace oreval {
namespace {

constexpr int kSize = 32;
constexpr int kHot = 15;

// The mark beside the crosshair that tells the mode apart.
QPainterPath ModeMark(TCursor cursor) {
  QPainterPath path;
  switch (cursor) {
    case TCursor::Cursor2:  // a peak
      path.moveTo(19, 12);
      path.lineTo(24, 3);
      path.lineTo(29, 12);
      break;
    case TCursor::Cursor3:  // the start of the range: an opening bracket
      path.moveTo(24, 3);
      path.lineTo(20, 3);
      path.lineTo(20, 12);
      path.lineTo(24, 12);
      break;
    case TCursor::Cursor4:  // the end of the range: a closing bracket
      path.moveTo(21, 3);
      path.lineTo(25, 3);
      path.lineTo(25, 12);
      path.lineTo(21, 12);
      break;
    default:
      break;
  }
  return path;
}

QCursor Crosshair(TCursor cursor) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QPainterPath cross;
  cross.moveTo(kHot, 2);
  cross.lineTo(kHot, kHot - 3);
  cross.moveTo(kHot, kHot + 3);
  cross.lineTo(kHot, kSize - 3);
  cross.moveTo(2, kHot);
  cross.lineTo(kHot - 3, kHot);
  cross.moveTo(kHot + 3, kHot);
  cross.lineTo(kSize - 3, kHot);
  cross.addPath(ModeMark(cursor));
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPath(cross);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawPath(cross);
  painter.end();
  return QCursor(pixmap, kHot, kHot);
}

}  // namespace

QCursor MakeCursor(TCursor cursor) {
  switch (cursor) {
    case TCursor::Arrow:
      return QCursor(Qt::ArrowCursor);
    case TCursor::Wait:
      return QCursor(Qt::WaitCursor);
    default:
      return Crosshair(cursor);
  }
}

}  // namespace oreval
