// A window's life: it is built from its table (its top-level widget by its kind, then its controls
// through the builders of their kinds), opens on the calling logical thread, runs modally or hands
// its events to a handler, and closes. Also the window-level calls that are neither place nor
// controls, and the program-wide lookups of windows.

#include "runtime/window/Window.h"

#include "runtime/window/Controls.h"
#include "runtime/window/Dispatcher.h"
#include "runtime/window/Frame.h"
#include "runtime/window/Keys.h"
#include "runtime/window/WindowImpl.h"
#include "runtime/window/WindowWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace rt::win {
namespace {

// The state of a window that opens again, from its last opening.
void resetState(WindowImpl& w, const WindowDef& def) {
  w.thread = Dispatcher::get().current();
  w.allowClose = false;
  w.closing = false;
  w.left = false;
  w.rejecting = false;
  w.alertKeys.clear();
  w.deferUserEvents = false;
  w.wallpaper.clear();
  w.ownerArea = nullptr;
  w.units = DialogUnits::of(windowFont(def.font, def.fontSize));
}

// One control of the table: its widget (or action) from the builder of its kind, its type, tip,
// place, focus and the states its attributes ask for.
void buildControl(Builder& b, const ControlDef& cd, int key, QObject* focusWatch, bool inFrame) {
  WindowImpl& w = b.w;
  ControlState& cs = w.controls[key];
  cs.key = key;
  cs.def = &cd;
  cs.ops = &kindOps(cd.kind);
  cs.tab = b.tabKey;
  cs.hidden = cd.attrs & A_Hidden;
  if (*cd.picture) cs.picture = std::make_unique<rt::Picture>(cd.picture);
  b.key = key;
  QWidget* widget = cs.ops->build(b, cs);
  if (cs.action) {
    if (cd.attrs & A_Disabled) cs.action->setEnabled(false);
    if (cd.attrs & A_Hidden) cs.action->setVisible(false);
    return;
  }
  if (!widget) {
    w.controls.erase(key);
    return;
  }
  cs.widget = widget;
  widget->setObjectName(QString::fromUtf8(cd.label));
  // A frame's toolbar has a style sheet, which stops its type from reaching its controls by itself.
  if (b.host == w.toolbar || cd.fontSize > 0 || (cd.attrs & (A_Large | A_Bold | A_Italic)))
    widget->setFont(controlFont(b.host->font(), cd));
  if (*cd.tip && cd.kind != Kind::Tab) widget->setToolTip(QString::fromUtf8(cd.tip));
  if (cd.kind == Kind::Tab) return;  // its sheet places its page
  const QSize natural = cs.ops->naturalSize(w, cs);
  widget->setGeometry(w.px(cd.x), w.py(cd.y), cd.w == kDefault ? natural.width() : w.px(cd.w),
                      cd.h == kDefault ? natural.height() : w.py(cd.h));
  if (cs.ops->takesFocus()) {
    widget->setFocusPolicy((cd.attrs & A_Skip) ? Qt::ClickFocus : Qt::StrongFocus);
    widget->installEventFilter(focusWatch);
  } else {
    widget->setFocusPolicy(Qt::NoFocus);
  }
  if (cd.attrs & A_Disabled) widget->setEnabled(false);
  if (cs.hidden || cs.tab) w.applyVisibility(cs);
  // The keys of a frame's controls work in the whole frame, also while an MDI window has the focus.
  if (cd.key && inFrame)
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setShortcut(QKeySequence(qtKeyOf(cd.key)));
}

// The controls, in the order of the table, which is also the Tab order.
void buildControls(Builder& b, const WindowDef& def) {
  auto* focusWatch = new FocusWatch(&b.w);
  b.w.focusWatch = focusWatch;
  int unnamed = 0;
  for (const ControlDef& cd : def.controls)
    buildControl(b, cd, cd.field ? cd.field : kUnnamed - ++unnamed, focusWatch, def.kind == WindowKind::Frame);
  // Panels, boxes, sheets and pictures lie behind the other controls, in their own order.
  for (auto it = b.behind.rbegin(); it != b.behind.rend(); ++it) (*it)->lower();
}

// The window has opened: its thread hears of it, and the open hook is called from the event loop.
void announceOpened(Window& window) {
  WindowImpl& w = *window.impl();
  w.enqueue(EV_OpenWindow);
  if (!Dispatcher::get().openHook()) return;
  std::weak_ptr<bool> alive = w.token;
  QTimer::singleShot(0, w.top, [&window, alive] {
    const auto& hook = Dispatcher::get().openHook();
    if (!alive.expired() && window.isOpen() && hook) hook(window);
  });
}

}  // namespace

Window::Window(WindowDef def) : def_(std::move(def)), impl_(std::make_unique<WindowImpl>()) {
  impl_->owner = this;
}

Window::~Window() {
  if (impl_->open) close();
}

int Window::thread() const { return impl_->thread; }
bool Window::isOpen() const { return impl_->open; }
QWidget* Window::topWidget() const { return impl_->top; }

void Window::open() {
  if (impl_->open) return;
  installKeyFilter();
  WindowImpl& w = *impl_;
  resetState(w, def_);
  Builder b(w);
  buildTopLevel(*this, b);
  buildControls(b, def_);
  showVariables();
  w.open = true;
  Dispatcher::get().opened(this);
  showTopLevel(*this);
  announceOpened(*this);
}

void Window::run(Handler handler) {
  WindowImpl& w = *impl_;
  if (!w.open) return;
  w.handler = std::move(handler);
  w.left = false;
  w.inRun = true;
  // The calling thread waits, handling its events, until the window leaves its loop or is closed.
  std::weak_ptr<bool> alive = w.token;
  Dispatcher::get().wait([&w, alive] { return alive.expired() || w.left || !w.open; }, true);
  if (!alive.expired()) w.inRun = false;
}

void Window::attach(Handler handler) {
  impl_->handler = std::move(handler);
  Dispatcher::get().schedule();
}

void Window::close() {
  WindowImpl& w = *impl_;
  if (!w.open) return;
  w.open = false;
  w.allowClose = true;
  Dispatcher& d = Dispatcher::get();
  // The windows inside the frame end with it, the last opened first.
  if (d.frame() == this) d.frameClosing(this);
  d.closed(this);
  if (w.timer) w.timer->stop();
  QWidget* top = w.top;
  // Nothing of the closed window may call back into it: its filters go, its widgets fall silent
  // until they are deleted.
  delete w.closeGuard.data();
  delete w.focusWatch.data();
  if (top) {
    top->blockSignals(true);
    for (QObject* child : top->findChildren<QObject*>()) child->blockSignals(true);
  }
  if (auto* content = dynamic_cast<Content*>(w.content.data())) content->detach();
  w.controls.clear();
  w.groups.clear();
  w.inputParts.clear();
  w.handler = nullptr;
  if (top) {
    top->hide();
    top->deleteLater();  // we may be inside a signal of one of its controls
  }
  w.top = nullptr;
  w.content = nullptr;
  w.sub = nullptr;
}

void Window::release() {
  close();
  impl_->released = true;
  if (!impl_->inHandler) delete this;  // else the dispatcher deletes it after the handler
}

void Window::setTimer(int hundredths) {
  WindowImpl& w = *impl_;
  if (!w.top) return;
  if (!w.timer) {
    w.timer = new QTimer(w.top);
    QObject::connect(w.timer, &QTimer::timeout, w.timer, [&w] { w.enqueue(EV_Timer); });
  }
  if (hundredths <= 0)
    w.timer->stop();
  else
    w.timer->start(hundredths * 10);
}

void Window::activate() {
  WindowImpl& w = *impl_;
  if (!w.top) return;
  if (w.sub && Dispatcher::get().mdi()) Dispatcher::get().mdi()->setActiveSubWindow(w.sub);
  raiseWidget(w.top);
}

void Window::keepOnTop() {
  QWidget* top = impl_->top;
  if (!top) return;
  top->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  top->show();  // a changed flag hides the window
}

bool Window::takesInput() const {
  for (const auto& part : impl_->inputParts)
    if (part && !part->isEnabled()) return false;
  return impl_->open;
}

void Window::addAlertKey(int code) { impl_->alertKeys.insert(code); }
void Window::clearAlertKeys() { impl_->alertKeys.clear(); }
bool Window::hasAlertKey(int code) const { return impl_->alertKeys.count(code) > 0; }
void Window::setDeferUserEvents(bool defer) {
  impl_->deferUserEvents = defer;
  Dispatcher::get().schedule();
}

// ------------------------------------------------------------------- program-wide

void setOpenHook(std::function<void(Window&)> hook) { Dispatcher::get().setOpenHook(std::move(hook)); }

void setInvalidInputHandler(std::function<void(Window&, int, const QString&)> handler) {
  Dispatcher::get().setInvalidInput(std::move(handler));
}

Window* frontWindow(bool* foreign) {
  if (foreign) *foreign = false;
  const QWidget* active = QApplication::activeWindow();
  if (!active || !active->isVisible()) return nullptr;
  Dispatcher& d = Dispatcher::get();
  if (d.frame() && active == d.frame()->topWidget()) {
    const QMdiSubWindow* sub = d.mdi() ? d.mdi()->activeSubWindow() : nullptr;
    for (Window* w : d.openWindows())
      if (sub && w->impl()->sub.data() == sub) return w;
    return d.frame();
  }
  for (Window* w : d.openWindows())
    if (w->impl()->top.data() == active) return w;
  if (foreign) *foreign = true;
  return nullptr;
}

void setWaitCursor(bool on) {
  if (on)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

Window* findWindow(const QString& label) {
  const auto& open = Dispatcher::get().openWindows();
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if ((*it)->label() == label) return *it;
  return nullptr;
}

}  // namespace rt::win
