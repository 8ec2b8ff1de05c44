// Dialog units of a font by the Windows rule, a window of its own placed within the user's reach, a
// window brought to the front.

#include "runtime/window/WindowGeometry.h"

#include "runtime/window/Window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace rt::win {
namespace {

const DialogUnits& standardUnits() {
  static const DialogUnits u = DialogUnits::of(windowFont("Arial", 8));
  return u;
}

}  // namespace

QFont windowFont(const char* family, int size) {
  QFont f(QString::fromUtf8(family), size);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// By the Windows rule: the average character width is taken over the 52 letters, rounded as the
// platform rounds it; a horizontal unit is a quarter of it, a vertical unit an eighth of the height.
DialogUnits DialogUnits::of(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const int average = (letters / 26 + 1) / 2;
  return {average / 4.0, fm.height() / 8.0};
}

double dluX() { return standardUnits().x; }
double dluY() { return standardUnits().y; }

void raiseWidget(QWidget* w) {
  if (QGuiApplication::platformName() != "offscreen" || !w->isWindow()) w->raise();
  w->activateWindow();
}

// A window of its own is placed by its client area, which reads back the same whether or not the
// window manager has framed it yet, and so that its title bar stays within the user's reach: its
// frame not above nor left of the screen's work area, and a stretch of its title bar within the
// area's right and lower edges.
void placeReachable(QWidget* top, QPoint client) {
  const QScreen* screen = QGuiApplication::screenAt(client);
  if (!screen) screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry(), frame = top->frameGeometry(), inner = top->geometry();
    // Before the window manager has framed the window, its title bar is as high as the style says.
    const bool framed = frame.top() < inner.top();
    const int title = (top->windowFlags() & Qt::FramelessWindowHint) ? 0
                      : framed ? inner.top() - frame.top()
                               : top->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = inner.left() - frame.left();
    constexpr int kGrip = 60;  // pixels of the title bar that stay on the screen
    client.setY(std::clamp(client.y(), area.top() + title, std::max(area.top() + title, area.bottom() - kGrip)));
    client.setX(std::clamp(client.x(), area.left() + border, std::max(area.left() + border, area.right() - kGrip)));
  }
  top->setGeometry(QRect(client, top->size()));
}

}  // namespace rt::win
