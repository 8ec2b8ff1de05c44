// The calls on a window's state: its controls by field number or widget, input switched off and on
// while a window of its thread lies above it, the visibility of controls on tab pages, its events
// queued to its thread, and an entry's edit taken or rejected as the focus leaves it.

#include "runtime/window/WindowImpl.h"

#include "runtime/window/Controls.h"
#include "runtime/window/Dispatcher.h"
#include "runtime/window/Window.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolTip>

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

void WindowImpl::acceptEntry(ControlState& c) {
  if (c.def->kind != Kind::Entry || !c.changed || !c.widget) return;
  if (c.ops->take(*this, c)) {
    c.changed = false;
    owner->showVariables(c.def->field);
    enqueue(EV_Accepted, c.def->field);
    return;
  }
  // Rejected where the window's confirm checks it: the entry keeps what was typed, and the user may
  // go anywhere, to the window's cancel too.
  if (c.def->attrs & A_CheckOnConfirm) return;
  // Rejected: the entry keeps what was typed and the focus, and the program says why, once for this
  // attempt (the focus coming back to the entry is no new attempt).
  const QString typed = c.ops->typed(c);
  QPointer<QWidget> keep = c.widget;
  QTimer::singleShot(0, keep, [this, keep] {
    inputChanging = true;
    if (keep) keep->setFocus(Qt::OtherFocusReason);
    inputChanging = false;
  });
  if (rejecting) return;
  rejecting = true;
  // The message is shown on the window's own logical thread, so that it holds up that window (and
  // not the thread that happened to be current) while the user reads it.
  const int field = c.def->field;
  enqueueCall([this, field, typed, keep] {
    const auto& handler = Dispatcher::get().invalidInput();
    if (handler)
      handler(*owner, field, typed);
    else if (keep)
      QToolTip::showText(keep->mapToGlobal(QPoint(0, keep->height())), "Ungültige Eingabe", keep);
    rejecting = false;
  });
}

}  // namespace rt::win
