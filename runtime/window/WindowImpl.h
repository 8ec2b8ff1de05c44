#pragma once
// The state of a window behind `Window` (inside the window runtime only): its widgets, its controls
// by field number, its input and focus state. The calls on it are in WindowImpl.cpp, but for the
// entry's edit, which is taken with the other calls on controls (WindowControls.cpp).

#include "runtime/text/Picture.h"
#include "runtime/window/Events.h"
#include "runtime/window/WindowDef.h"
#include "runtime/window/WindowGeometry.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QAction;
class QButtonGroup;
class QMdiSubWindow;

namespace rt::win {

class Window;
struct KindOps;

struct ControlState {
  int key = 0;                  // its key in the window's table: the field number, or below kUnnamed
  const ControlDef* def = nullptr;
  const KindOps* ops = nullptr;
  QPointer<QWidget> widget;
  QPointer<QAction> action;  // a menu or a menu item
  std::unique_ptr<rt::Picture> picture;
  bool changed = false;   // leaving the control raises its accepted event
  bool hidden = false;    // hidden by the program (a control on another tab is not hidden by that)
  int group = 0;          // the option group field of an option button
  int tab = 0;            // the key of the tab on whose page the control lies, 0 for none
};

// Controls with field number 0 are kept under keys below this; the program never addresses them.
inline constexpr int kUnnamed = -1000000;

inline bool addressed(int key) { return key != 0 && key > kUnnamed; }

struct WindowImpl {
  Window* owner = nullptr;
  int thread = 0;
  bool open = false;
  bool allowClose = false;
  int inHandler = 0;
  bool inRun = false;           // the window runs modally (`run`)
  bool left = false;            // its procedure left the loop
  bool deferUserEvents = false;
  bool closing = false;         // being closed down: the waits of its thread's dialogs end
  bool released = false;        // the window object goes once its handler has returned
  bool inputChanging = false;   // input is being switched on or off: focus moves are no user moves
  std::function<Pass(Window&, const Event&)> handler;
  QPointer<QWidget> top;        // the top-level widget: the window, the MDI sub-window or the frame
  QPointer<QWidget> content;    // the client area that holds the controls
  QPointer<QMdiSubWindow> sub;
  QPointer<QWidget> toolbar;    // a frame's toolbar area, which holds its controls
  // For a plain window opened while the frame was open: the frame's client area, in whose
  // coordinates its place is given (as those of the MDI windows).
  QPointer<QWidget> ownerArea;
  QPointer<QTimer> timer;
  DialogUnits units;
  QString wallpaper;
  bool wallpaperTiled = false;
  std::set<int> alertKeys;
  std::map<int, ControlState> controls;  // by field number (fields 0 are kept under negative keys)
  std::vector<QButtonGroup*> groups;
  // The parts that stop taking input while a window of the same thread lies above: the client area,
  // or for the frame its menu and toolbar (its MDI area keeps serving the other threads' windows).
  std::vector<QPointer<QWidget>> inputParts;

  int pendingSelect = 0;          // selected while the window was not active
  bool rejecting = false;         // a rejected entry is being told; no second message for it
  // Lives as long as this window object: deferred calls hold it weakly, so that they never reach a
  // window that is gone.
  std::shared_ptr<bool> token = std::make_shared<bool>(true);
  QPointer<QObject> closeGuard, focusWatch;  // event filters of the open window
  QPointer<QWidget> savedFocus;  // the focused control while input was off

  QPoint origin() const;  // where X and Y 0 of a plain window lie on the screen
  int px(int dlu) const;
  int py(int dlu) const;
  int ux(int pixels) const;
  int uy(int pixels) const;
  QRect toPixels(const QRect& dlu) const;
  QRect toUnits(const QRect& pixels) const;

  void setInputEnabled(bool on);
  // Shows or hides the controls of a tab sheet's tabs as the current tab and the program say.
  void applyVisibility(ControlState& c);

  ControlState* control(int field);
  ControlState* controlOf(const QWidget* w);
  // The addressed controls of a range, in the order of their field numbers.
  std::vector<ControlState*> inRange(int from, int to);
  void enqueue(int code, int field = 0, int key = 0);
  // Runs `call` in the window's thread's coroutine, in turn with its events.
  void enqueueCall(std::function<void()> call);
  // Takes an entry's edit into its variable, or tells the user that it is rejected.
  void acceptEntry(ControlState& c);
};

}  // namespace rt::win
