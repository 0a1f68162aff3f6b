// Window sizes and places bounded by the screen and the owner.
#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace oreval {
namespace {

// Room left around a window for its frame and title bar, which the geometry we set does not include.
constexpr int kFrameAllowanceX = 16;
constexpr int kFrameAllowanceY = 40;

}  // namespace

QRect ScreenAreaOf(const QWidget* widget) {
  const QScreen* screen = nullptr;
  for (const QWidget* w = widget; w && !screen; w = w->parentWidget())
    if (w->isVisible()) screen = w->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect OwnerAreaOf(const QWidget* widget) {
  const QRect screen = ScreenAreaOf(widget);
  const QWidget* owner = widget ? widget->parentWidget() : nullptr;
  if (owner) owner = owner->window();
  if (!owner || !owner->isVisible()) return screen;
  const QRect area = owner->frameGeometry().intersected(screen);
  return area.isEmpty() ? screen : area;
}

QSize FitToScreen(QSize wanted, const QWidget* widget) {
  const QRect screen = ScreenAreaOf(widget);
  return QSize(std::min(wanted.width(), screen.width() - kFrameAllowanceX),
               std::min(wanted.height(), screen.height() - kFrameAllowanceY));
}

void PlaceOverOwner(QWidget* window, QSize wanted) {
  const QRect screen = ScreenAreaOf(window);
  const QRect owner = OwnerAreaOf(window);
  const QSize size = FitToScreen(wanted, window).expandedTo(window->minimumSize()).boundedTo(screen.size());
  QRect r(QPoint(0, 0), size);
  r.moveCenter(owner.center());
  // The frame lies outside the geometry: half the side allowance each side, the title bar above.
  const int side = kFrameAllowanceX / 2, bottom = side, top = kFrameAllowanceY - bottom;
  r.moveLeft(std::clamp(r.left(), screen.left() + side,
                        std::max(screen.left() + side, screen.right() - side - size.width() + 1)));
  r.moveTop(std::clamp(r.top(), screen.top() + top,
                       std::max(screen.top() + top, screen.bottom() - bottom - size.height() + 1)));
  window->setGeometry(r);
}

}  // namespace oreval
