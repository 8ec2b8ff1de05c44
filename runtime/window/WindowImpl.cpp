// The calls on a window's state: dialog units and pixels, its controls by field number or widget,
// input switched off and on while a window of its thread lies above it, the visibility of controls
// on tab pages, its events queued to its thread.

#include "runtime/window/WindowImpl.h"

#include "runtime/window/Dispatcher.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cmath>

namespace rt::win {

ControlState* WindowImpl::control(int field) {
  auto it = controls.find(field);
  return it == controls.end() || !addressed(field) ? nullptr : &it->second;
}

ControlState* WindowImpl::controlOf(const QWidget* w) {
  for (auto& [field, c] : controls)
    if (c.widget == w) return &c;
  return nullptr;
}

QPoint WindowImpl::origin() const { return ownerArea ? ownerArea->mapToGlobal(QPoint(0, 0)) : QPoint(); }

int WindowImpl::px(int dlu) const { return static_cast<int>(std::lround(dlu * units.x)); }
int WindowImpl::py(int dlu) const { return static_cast<int>(std::lround(dlu * units.y)); }
int WindowImpl::ux(int pixels) const { return static_cast<int>(std::lround(pixels / units.x)); }
int WindowImpl::uy(int pixels) const { return static_cast<int>(std::lround(pixels / units.y)); }
QRect WindowImpl::toPixels(const QRect& r) const { return QRect(px(r.x()), py(r.y()), px(r.width()), py(r.height())); }
QRect WindowImpl::toUnits(const QRect& r) const { return QRect(ux(r.x()), uy(r.y()), ux(r.width()), uy(r.height())); }

std::vector<ControlState*> WindowImpl::inRange(int from, int to) {
  std::vector<ControlState*> r;
  for (auto& [field, c] : controls)
    if (addressed(field) && field >= from && field <= (to ? to : from)) r.push_back(&c);
  return r;
}

void WindowImpl::setInputEnabled(bool on) {
  if (!on) {
    QWidget* f = QApplication::focusWidget();
    savedFocus = f && controlOf(f) ? f : nullptr;
  }
  inputChanging = true;
  for (auto& part : inputParts)
    if (part) part->setEnabled(on);
  inputChanging = false;
  if (on && top) {
    // Back from a window above: the window and its control get the focus again, without the
    // events of a move between controls.
    raiseWidget(top);
    if (sub && Dispatcher::get().mdi()) Dispatcher::get().mdi()->setActiveSubWindow(sub);
    inputChanging = true;
    if (savedFocus) savedFocus->setFocus(Qt::ActiveWindowFocusReason);
    inputChanging = false;
    savedFocus = nullptr;
  }
}

void WindowImpl::applyVisibility(ControlState& c) {
  bool on = !c.hidden;
  if (on && c.tab) {
    // A control on a tab's page shows while its tab is the current one of a shown sheet.
    auto it = controls.find(c.tab);
    QWidget* page = it == controls.end() ? nullptr : it->second.widget.data();
    QTabWidget* sheet = nullptr;
    for (QWidget* p = page ? page->parentWidget() : nullptr; p && !sheet; p = p->parentWidget())
      sheet = qobject_cast<QTabWidget*>(p);
    on = sheet && !it->second.hidden && !sheet->isHidden() && sheet->currentWidget() == page;
  }
  if (c.action)
    c.action->setVisible(on);
  else if (c.widget)
    c.widget->setVisible(on);
}

void WindowImpl::enqueue(int code, int field, int key) {
  Dispatcher::get().enqueue(thread, owner, Event{code, field, key});
}

void WindowImpl::enqueueCall(std::function<void()> call) {
  Dispatcher::get().enqueue(thread, owner, Event{}, std::move(call));
}

}  // namespace rt::win
