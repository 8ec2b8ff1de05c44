#pragma once
// The dispatcher of the logical threads (inside the window runtime only). Every logical thread runs
// in a stackful coroutine of its own on the GUI thread; Qt's signals and event filters only queue
// events. The dispatcher, called from Qt's event loop, resumes each coroutine whose queue holds a
// deliverable event or whose wait has ended. It also keeps the program's open windows and its
// application frame. The public calls on top of it are in Threads.h.

#include "runtime/window/Events.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <QEventLoop>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QDialog;
class QMdiArea;

namespace rt::win {

class Window;

// The coroutines' stacks: roomy, as a handler may build reports and standard dialogs, with a guard
// page below each.
struct CoroutineStack : boost::context::protected_fixedsize_stack {
  using Base = boost::context::protected_fixedsize_stack;
  CoroutineStack();
  void deallocate(boost::context::stack_context& sc) noexcept;
};

struct Pending {
  Window* target = nullptr;  // nullptr: the thread's top window at delivery
  Event ev;
  std::function<void()> call;  // runtime work to run in the thread instead of the handler
};

struct LogicalThread {
  int id = 0;
  std::deque<Pending> queue;
  std::vector<Window*> stack;  // open windows, the top one last
  std::function<void()> procedure;   // what the coroutine runs first
  boost::context::fiber suspended;   // the coroutine while it waits
  boost::context::fiber back;        // where it goes when it waits (while it runs)
  bool started = false, running = false, finished = false;
  bool idle = false;                 // waiting in its outer loop, not inside a procedure
  std::function<bool()> until;       // the innermost wait ends when this holds
  bool takesEvents = false;          // the innermost wait handles the thread's events meanwhile
  int keyPresses = 0;                // key presses that reached the thread's windows
  int keysSeen = 0;                  // … counted when the event being handled was taken
};

class Dispatcher : public QObject {
 public:
  static Dispatcher& get();

  // The logical threads.
  int current() const { return current_; }      // the thread that runs now (1 outside every coroutine)
  int selecting() const { return selecting_; }  // field of the selected event being handled
  bool inCoroutine() const { return inCoroutine_ != 0; }
  bool ending() const { return ending_; }       // the program ends: every wait returns at once
  bool alive(int thread) const;
  // A new thread that runs `procedure` at once, until it waits or has opened its window.
  int start(const std::function<void()>& procedure);
  Window* topWindow(int thread) const;
  void countKeyPress(int thread);
  // Whether a key press reached the thread's windows since the event being handled was taken.
  bool keyPressWaiting(int thread) const;
  bool hasWork() const;

  void enqueue(int thread, Window* target, const Event& ev, std::function<void()> call = {});
  void schedule();
  // Waits in the running coroutine until `done` holds; with `takeEvents` its thread's events are
  // handled meanwhile. Outside every coroutine a nested event loop waits instead.
  void wait(const std::function<bool()>& done, bool takeEvents);
  // Lets the other coroutines and Qt work for a moment, then goes on (inside a coroutine).
  void yield();
  // Runs a Qt dialog: in a coroutine without a nested event loop, the thread's top window taking no
  // input meanwhile (see `rt::win::runDialog`).
  int runDialog(QDialog* dialog, const std::function<void()>& answer = {});
  // Hands a window the close-down request on its own thread; its default action closes it.
  void closeDown(Window* w);
  // At the program's end: closes what is open and lets every suspended thread run to its end.
  void endAll();

  // The open windows.
  void opened(Window* w);
  void closed(Window* w);
  const std::vector<Window*>& openWindows() const { return openWindows_; }  // in opening order
  Window* windowOf(const QObject* o) const;
  Window* lastOpenWindow() const;  // nullptr when no window is open

  // The application frame: at most one is open; its MDI area holds the work windows.
  Window* frame() const { return frame_; }
  QMdiArea* mdi() const { return mdi_; }
  void frameOpened(Window* frame, QMdiArea* mdi);
  // The frame closes: the windows inside it are closed down, the last opened first.
  void frameClosing(Window* frame);

  // Called after a window has opened, and when an entry rejects what the user typed.
  const std::function<void(Window&)>& openHook() const { return openHook_; }
  void setOpenHook(std::function<void(Window&)> hook) { openHook_ = std::move(hook); }
  const std::function<void(Window&, int, const QString&)>& invalidInput() const { return invalidInput_; }
  void setInvalidInput(std::function<void(Window&, int, const QString&)> h) { invalidInput_ = std::move(h); }

 private:
  void pump();
  // Starts a thread's coroutine or lets it go on until it waits again.
  void resume(LogicalThread& t);
  // An exception left a thread's procedure or handler: the user is told, and the program closes
  // its windows as at its end.
  void failed(LogicalThread& t, const QString& what);
  bool deliverable(const LogicalThread& t, const Pending& p) const;
  bool wakeable(const LogicalThread& t) const;
  bool deliverNext(LogicalThread& t);
  void deliver(LogicalThread& t, Pending p);

  int current_ = 1;
  int selecting_ = 0;
  int nextId_ = 2;
  int inCoroutine_ = 0;  // the thread whose coroutine runs now, 0 outside every coroutine
  int yielding_ = 0;     // coroutines that let the others work for a moment and go on by themselves
  bool ending_ = false;
  bool scheduled_ = false;
  std::map<int, LogicalThread> threads_;
  std::vector<Window*> openWindows_;
  Window* frame_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  std::function<void(Window&)> openHook_;
  std::function<void(Window&, int, const QString&)> invalidInput_;
  // Waits outside every coroutine: each in a nested event loop, left when its condition holds.
  std::vector<std::pair<QEventLoop*, std::function<bool()>>> outerWaits_;
};

}  // namespace rt::win
