// Placing windows so they open inside the screen and over their owner, whatever the screen's size.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace oreval {

// The usable area of the screen the widget (or its owner) is on.
QRect ScreenAreaOf(const QWidget* widget);
// The area a window of this owner opens over: the owner's frame where it is shown, inside the screen; the
// screen's usable area otherwise.
QRect OwnerAreaOf(const QWidget* widget);
// A size no larger than the screen's usable area (less room for the window frame).
QSize FitToScreen(QSize wanted, const QWidget* widget);
// Resizes the window to the wanted size, cut to the screen, and centres it over its owner's area without
// leaving the screen.
void PlaceOverOwner(QWidget* window, QSize wanted);

}  // namespace oreval
