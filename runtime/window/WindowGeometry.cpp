// Where a window lies: dialog units, the conversions between dialog units and pixels, a window of
// its own placed within the user's reach, and the window's place and size calls. A place given back
// as it was read comes back exactly in the pixels it was read from.

#include "runtime/window/WindowGeometry.h"

#include "runtime/window/Window.h"
#include "runtime/window/WindowImpl.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <map>

namespace rt::win {
namespace {

const DialogUnits& standardUnits() {
  static const DialogUnits u = DialogUnits::of(windowFont("Arial", 8));
  return u;
}

// The pixels that each coordinate of a window's place and size was when it was read in dialog
// units, by window: a value given back as it was read is exactly the pixels it was read from,
// although dialog units are coarser than pixels.
struct ReadPlace {
  std::map<int, int> x, y, w, h;
};
std::map<QString, ReadPlace>& readPlaces() {
  static std::map<QString, ReadPlace> places;
  return places;
}

int pixelsOf(const std::map<int, int>& read, int units, int computed) {
  const auto it = read.find(units);
  return it == read.end() ? computed : it->second;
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

QPoint WindowImpl::origin() const { return ownerArea ? ownerArea->mapToGlobal(QPoint(0, 0)) : QPoint(); }

int WindowImpl::px(int dlu) const { return static_cast<int>(std::lround(dlu * units.x)); }
int WindowImpl::py(int dlu) const { return static_cast<int>(std::lround(dlu * units.y)); }
int WindowImpl::ux(int pixels) const { return static_cast<int>(std::lround(pixels / units.x)); }
int WindowImpl::uy(int pixels) const { return static_cast<int>(std::lround(pixels / units.y)); }
QRect WindowImpl::toPixels(const QRect& r) const { return QRect(px(r.x()), py(r.y()), px(r.width()), py(r.height())); }
QRect WindowImpl::toUnits(const QRect& r) const { return QRect(ux(r.x()), uy(r.y()), ux(r.width()), uy(r.height())); }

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

QSizeF Window::dialogUnit() const { return QSizeF(impl_->units.x, impl_->units.y); }

QRect Window::position() const {
  const WindowImpl& w = *impl_;
  if (!w.top) return {};
  const QSize s = w.sub ? w.content->size() : w.top->size();
  const QRect pixels((w.sub ? w.top->pos() : w.top->geometry().topLeft()) - w.origin(), s);
  const QRect units = w.toUnits(pixels);
  ReadPlace& read = readPlaces()[label()];
  read.x[units.x()] = pixels.x();
  read.y[units.y()] = pixels.y();
  read.w[units.width()] = pixels.width();
  read.h[units.height()] = pixels.height();
  return units;
}

void Window::setPosition(int x, int y, int width, int height) {
  WindowImpl& w = *impl_;
  if (!w.top) return;
  const ReadPlace& read = readPlaces()[label()];
  const QRect px(pixelsOf(read.x, x, w.px(x)), pixelsOf(read.y, y, w.py(y)), pixelsOf(read.w, width, w.px(width)),
                 pixelsOf(read.h, height, w.py(height)));
  if (w.sub) {
    if (w.sub->isMaximized()) w.sub->showNormal();
    const QSize deco = w.sub->size() - w.content->size();
    w.sub->setGeometry(px.x(), px.y(), px.width() + deco.width(), px.height() + deco.height());
    // Qt lays the widget out inside the sub-window; make sure the client area has exactly the size.
    const QSize diff = px.size() - w.content->size();
    if (!diff.isNull()) w.sub->resize(w.sub->size() + diff);
  } else {
    w.top->resize(px.size());
    placeReachable(w.top, w.origin() + px.topLeft());
  }
  // Setting the size always raises the resize event, also when it did not change.
  w.enqueue(EV_Sized);
}

QRect Window::controlPosition(int field) const {
  QWidget* c = widget(field);
  return c ? impl_->toUnits(c->geometry()) : QRect();
}

void Window::setControlPosition(int field, int x, int y, int width, int height) {
  if (QWidget* c = widget(field)) c->setGeometry(impl_->toPixels(QRect(x, y, width, height)));
}

void Window::setControlX(int field, int x) {
  const QRect r = controlPosition(field);
  setControlPosition(field, x, r.y(), r.width(), r.height());
}

void Window::setControlY(int field, int y) {
  const QRect r = controlPosition(field);
  setControlPosition(field, r.x(), y, r.width(), r.height());
}

void Window::setControlWidth(int field, int width) {
  const QRect r = controlPosition(field);
  setControlPosition(field, r.x(), r.y(), width, r.height());
}

void Window::setControlHeight(int field, int height) {
  const QRect r = controlPosition(field);
  setControlPosition(field, r.x(), r.y(), r.width(), height);
}

bool Window::isMaximized() const { return impl_->top && impl_->top->isMaximized(); }

void Window::setMaximized(bool maximized) {
  if (!impl_->top) return;
  if (maximized)
    impl_->top->showMaximized();
  else
    impl_->top->showNormal();
}

}  // namespace rt::win
