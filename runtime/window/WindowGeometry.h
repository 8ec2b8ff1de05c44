#pragma once
// Where a window lies on the screen: dialog units of a font, a window of its own placed within the
// user's reach, a window brought to the front. The window's own place and size calls are in
// WindowPlace.cpp.

#include <QFont>
#include <QPoint>

class QWidget;

namespace rt::win {

// Dialog units of one font by the Windows rule, in pixels.
struct DialogUnits {
  double x = 1.5, y = 1.75;
  static DialogUnits of(const QFont& font);
};

QFont windowFont(const char* family, int size);

// Places a window of its own by its client area's top left corner, its title bar within reach.
void placeReachable(QWidget* top, QPoint client);
// Brings a window to the front; the headless platform has no stacking of its own.
void raiseWidget(QWidget* w);

}  // namespace rt::win
