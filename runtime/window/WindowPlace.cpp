// The window's place and size and those of its controls, in dialog units. A place given back as it
// was read comes back exactly in the pixels it was read from.

#include "runtime/window/Window.h"

#include "runtime/window/WindowGeometry.h"
#include "runtime/window/WindowImpl.h"

#include <QMdiSubWindow>
#include <map>

namespace rt::win {
namespace {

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
