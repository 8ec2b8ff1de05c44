// The window's calls on its controls, addressed by field number: visibility and input, texts and
// colours, focus and selection, the bound variables and the edit of an entry, lists, tab sheets and
// page views. Each call reaches the widget through the adapter of the control's kind.

#include "runtime/window/Window.h"

#include "runtime/window/Controls.h"
#include "runtime/window/Dispatcher.h"
#include "runtime/window/Keys.h"
#include "runtime/window/ListBox.h"
#include "runtime/window/WindowImpl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLineEdit>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace rt::win {

QWidget* Window::widget(int field) const {
  ControlState* c = impl_->control(field);
  return c ? c->widget.data() : nullptr;
}

bool Window::has(int field) const { return impl_->control(field) != nullptr; }

QAction* Window::action(int field) const {
  ControlState* c = impl_->control(field);
  return c ? c->action.data() : nullptr;
}

void Window::hide(int from, int to) {
  for (ControlState* c : impl_->inRange(from, to)) {
    c->hidden = true;
    c->ops->setVisible(*impl_, *c, false);
  }
}

void Window::show(int from, int to) {
  for (ControlState* c : impl_->inRange(from, to)) {
    c->hidden = false;
    c->ops->setVisible(*impl_, *c, true);
  }
}

void Window::enable(int from, int to) {
  for (ControlState* c : impl_->inRange(from, to)) c->ops->setEnabled(*impl_, *c, true);
}

void Window::disable(int from, int to) {
  for (ControlState* c : impl_->inRange(from, to)) c->ops->setEnabled(*impl_, *c, false);
}

void Window::remove(int from, int to) {
  for (int key : [&] {
         std::vector<int> keys;
         for (ControlState* c : impl_->inRange(from, to)) keys.push_back(c->key);
         return keys;
       }()) {
    ControlState* c = impl_->control(key);
    if (!c) continue;  // went with a tab removed before
    c->ops->remove(*impl_, *c);
    impl_->controls.erase(key);
  }
}

bool Window::isHidden(int field) const {
  ControlState* c = impl_->control(field);
  return !c || c->hidden;
}

bool Window::isEnabled(int field) const {
  if (QAction* a = action(field)) return a->isEnabled();
  QWidget* w = widget(field);
  return w && w->isEnabled();
}

void Window::setText(int field, const QString& text) {
  if (ControlState* c = impl_->control(field)) c->ops->setText(*impl_, *c, text);
}

QString Window::text(int field) const {
  ControlState* c = impl_->control(field);
  return c ? c->ops->text(*impl_, *c) : QString();
}

int Window::textWidth(int field, const QString& text) const {
  const QWidget* w = widget(field);
  return w ? static_cast<int>(std::ceil(w->fontMetrics().horizontalAdvance(text) / impl_->units.x)) : 0;
}

void Window::setFill(int field, const QColor& colour) {
  if (ControlState* c = impl_->control(field); c && c->widget) c->ops->setFill(*impl_, *c, colour);
}

QColor Window::fill(int field) const {
  QWidget* w = widget(field);
  return w && w->autoFillBackground() ? w->palette().color(QPalette::Window) : QColor();
}

void Window::setTextColour(int field, const QColor& colour) {
  if (ControlState* c = impl_->control(field); c && c->widget) c->ops->setTextColour(*impl_, *c, colour);
}

QColor Window::textColour(int field) const {
  ControlState* c = impl_->control(field);
  return c && c->widget ? c->ops->textColour(*impl_, *c) : QColor();
}

void Window::setSkip(int field, bool skip) {
  ControlState* c = impl_->control(field);
  if (!c) return;
  const Qt::FocusPolicy policy = skip ? Qt::ClickFocus : Qt::StrongFocus;
  if (c->ops->takesFocus() && c->widget) c->widget->setFocusPolicy(policy);
  for (auto& [key, o] : impl_->controls)
    if (o.group == c->def->field && c->def->kind == Kind::OptionGroup && o.widget) o.widget->setFocusPolicy(policy);
}

bool Window::isSkipped(int field) const {
  ControlState* c = impl_->control(field);
  if (c && c->def->kind == Kind::OptionGroup) {
    for (auto& [key, o] : impl_->controls)
      if (o.group == field && o.widget) return !(o.widget->focusPolicy() & Qt::TabFocus);
  }
  QWidget* w = widget(field);
  return !w || !(w->focusPolicy() & Qt::TabFocus);
}

void Window::setSelection(int field, int start, int end) {
  auto* e = qobject_cast<QLineEdit*>(widget(field));
  if (!e) return;
  const int len = e->text().size();
  const int from = std::clamp(start - 1, 0, len);
  const int to = std::clamp(end, 0, len);
  if (to > from)
    e->setSelection(from, to - from);
  else
    e->setCursorPosition(from);
}

void Window::giveFocus(int field) {
  ControlState* c = impl_->control(field);
  if (!c || !c->widget) return;
  QWidget* w = c->widget;
  if (c->def->kind == Kind::OptionGroup) {
    // The focus goes to the group's chosen option, or to its first one.
    QWidget* first = nullptr;
    for (auto& [key, o] : impl_->controls) {
      if (o.group != field || !o.widget) continue;
      if (!first) first = o.widget;
      if (static_cast<QAbstractButton*>(o.widget.data())->isChecked()) {
        first = o.widget;
        break;
      }
    }
    if (!first) return;
    w = first;
  }
  if (impl_->top) impl_->top->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  // An entry given the focus has its text marked for typing over, as one reached by Tab has it.
  if (auto* entry = qobject_cast<QLineEdit*>(w)) entry->selectAll();
  impl_->pendingSelect = QApplication::focusWidget() == w ? 0 : field;
}

int Window::focusField() const {
  QWidget* f = QApplication::focusWidget();
  if (!f) return 0;
  ControlState* c = impl_->controlOf(f);
  if (!c) return 0;
  return c->group ? c->group : c->def->field;
}

void Window::markChanged(int field) {
  if (ControlState* c = impl_->control(field)) c->changed = true;
}

void Window::showVariables(int only) {
  for (auto& [field, c] : impl_->controls) {
    if (only && field != only) continue;
    if (c.widget && c.def->kind != Kind::OptionGroup) c.ops->display(*impl_, c);
  }
}

ListBox* Window::list(int field) const { return dynamic_cast<ListBox*>(widget(field)); }

void Window::setListSource(int field, ListSource source) {
  if (ListBox* l = list(field)) l->setSource(std::move(source));
}

bool Window::setListFormat(int field, const QString& format) {
  ListBox* l = list(field);
  return l && l->setFormat(format);
}

QString Window::listFormat(int field) const {
  ListBox* l = list(field);
  return l ? l->format() : QString();
}

int Window::listSelection(int field) const {
  ListBox* l = list(field);
  return l ? l->selectedRow() : 0;
}

void Window::selectListRow(int field, int row) {
  if (ListBox* l = list(field)) l->selectRow(row);
}

void Window::acceptOnClick(int field) {
  ListBox* l = list(field);
  if (!l) return;
  WindowImpl* w = impl_.get();
  QObject::connect(l, &QAbstractItemView::clicked, l, [w, field] {
    if (w->open) w->enqueue(EV_Accepted, field, kKeyMouseLeft);
  });
}

int Window::rejectedField() const {
  for (const auto& [field, c] : impl_->controls) {
    if (field <= 0 || c.def->kind != Kind::Entry || !c.widget || !c.changed || !c.picture) continue;
    const rt::Picture& p = *c.picture;
    const QString typed = c.ops->typed(c);
    if (p.kind() == rt::Picture::Kind::Date && !p.parseDate(typed)) return field;
    if (p.kind() == rt::Picture::Kind::Number && !p.parseNumber(typed)) return field;
  }
  return 0;
}

bool Window::takeEdit(int field) {
  if (!field) field = focusField();
  ControlState* c = impl_->control(field);
  return !c || !c->widget || c->ops->take(*impl_, *c);
}

int Window::currentTab(int sheet) const {
  ControlState* c = impl_->control(sheet);
  if (!c || c->def->kind != Kind::Sheet) return 0;
  const int key = currentTabKey(*impl_, *c);
  return addressed(key) ? key : 0;
}

void Window::selectTab(int sheet, int tab) {
  ControlState* s = impl_->control(sheet);
  ControlState* t = impl_->control(tab);
  if (s && t && s->def->kind == Kind::Sheet && t->def->kind == Kind::Tab) setCurrentTab(*s, *t);
}

void Window::setPagePainter(int field, std::function<void(QPainter&, const QRect&)> painter, QSizeF size) {
  if (ControlState* c = impl_->control(field)) rt::win::setPagePainter(*c, std::move(painter), size);
}

void Window::setVerticalScrollBar(int field, bool on) {
  if (ControlState* c = impl_->control(field)) setPageScrollBar(*c, on);
}

void Window::setCursor(int field, Qt::CursorShape shape) {
  if (QWidget* w = widget(field)) w->setCursor(shape);
}

// An entry's edit is taken as the focus leaves it (or Enter is pressed in it), or rejected with a
// message on the window's thread.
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
