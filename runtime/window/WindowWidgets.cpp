// The client area of a window and the event filters of an open window.

#include "runtime/window/WindowWidgets.h"

#include "runtime/window/Dispatcher.h"
#include "runtime/window/Resources.h"
#include "runtime/window/Threads.h"
#include "runtime/window/Window.h"
#include "runtime/window/WindowImpl.h"

#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTimer>

namespace rt::win {

void Content::paintEvent(QPaintEvent*) {
  if (!w_ || w_->wallpaper.isEmpty()) return;
  const QPixmap pm = resourcePixmap(w_->wallpaper);
  if (pm.isNull()) return;
  QPainter p(this);
  if (w_->wallpaperTiled)
    p.drawTiledPixmap(rect(), pm);
  else
    p.drawPixmap(rect(), pm);
}

void Content::resizeEvent(QResizeEvent*) {
  if (w_ && w_->open) w_->enqueue(EV_Sized);
}

bool CloseGuard::eventFilter(QObject*, QEvent* ev) {
  switch (ev->type()) {
    case QEvent::Close:
      if (w_->allowClose) return false;
      ev->ignore();
      w_->enqueue(EV_CloseWindow);
      return true;
    case QEvent::WindowActivate:
      if (w_->open && gainsFocus()) activated();
      return false;
    case QEvent::WindowDeactivate:
      if (w_->open && gainsFocus()) w_->enqueue(EV_LoseFocus);
      return false;
    default:
      return false;
  }
}

// Whether the window's activation gives this window the focus. The frame's activation reaches every
// MDI window inside it; only the current one gets the focus, and the frame itself only when it
// holds none.
bool CloseGuard::gainsFocus() const {
  const QMdiArea* mdi = Dispatcher::get().mdi();
  if (w_->sub) return mdi && mdi->currentSubWindow() == w_->sub;
  if (w_->owner == Dispatcher::get().frame() && mdi && mdi->currentSubWindow()) return false;
  return true;
}

// A window below another window of its thread takes no input: the activation, which a click into
// it gives under a window manager, goes on to the window above, which the user has to answer.
void CloseGuard::activated() {
  Window* above = topWindow(w_->thread);
  if (!above || above == w_->owner || w_->owner->takesInput()) {
    w_->enqueue(EV_GainFocus);
    return;
  }
  std::weak_ptr<bool> alive = above->impl()->token;
  QTimer::singleShot(0, above->topWidget(), [above, alive] {
    if (!alive.expired() && above->isOpen()) above->activate();
  });
}

bool FocusWatch::eventFilter(QObject* obj, QEvent* ev) {
  // Focus that moves because the window's input is switched off or on is no move between controls.
  const bool in = ev->type() == QEvent::FocusIn;
  if ((!in && ev->type() != QEvent::FocusOut) || !w_->open || w_->inputChanging) return false;
  auto* fe = static_cast<QFocusEvent*>(ev);
  ControlState* c = w_->controlOf(static_cast<QWidget*>(obj));
  if (!c) return false;
  // Focus that moves because another window opened or closed is no move between controls.
  const Qt::FocusReason r = fe->reason();
  const int field = c->group ? c->group : c->def->field;
  // A control selected while its window was not active gets the focus only when the window
  // activates; that is still the selection the program asked for.
  const bool asked = in && w_->pendingSelect == field;
  if (in) w_->pendingSelect = 0;
  if (!asked && (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)) return false;
  if (in)
    w_->enqueue(EV_Selected, field);
  else
    w_->acceptEntry(*c);
  return false;
}

}  // namespace rt::win
