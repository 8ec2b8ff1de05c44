// The public calls of the logical threads, on top of the dispatcher (Dispatcher.cpp), and `Steps`,
// a procedure run in steps on a coroutine of its own.

#include "runtime/window/Threads.h"

#include "runtime/window/Dispatcher.h"

#include <QCoreApplication>
#include <exception>
#include <utility>

namespace rt::win {

int start(const std::function<void()>& procedure) { return Dispatcher::get().start(procedure); }

int currentThread() { return Dispatcher::get().current(); }
int selectingField() { return Dispatcher::get().selecting(); }

bool threadExists(int thread) { return Dispatcher::get().alive(thread); }

void post(int code, int thread) {
  Dispatcher& d = Dispatcher::get();
  d.enqueue(thread ? thread : d.current(), nullptr, Event{code, 0, 0});
}

void postField(int code, int field, int thread) {
  Dispatcher& d = Dispatcher::get();
  d.enqueue(thread ? thread : d.current(), nullptr, Event{code, field, 0});
}

Window* topWindow(int thread) { return Dispatcher::get().topWindow(thread); }

void yieldThread() {
  Dispatcher& d = Dispatcher::get();
  if (d.inCoroutine())
    d.yield();
  else
    QCoreApplication::processEvents();
}

bool keyPressWaiting() {
  yieldThread();
  Dispatcher& d = Dispatcher::get();
  return d.keyPressWaiting(d.current());
}

int runDialog(QDialog* dialog, const std::function<void()>& answer) {
  return Dispatcher::get().runDialog(dialog, answer);
}

void endThreads() { Dispatcher::get().endAll(); }

struct Steps::State {
  std::function<void()> procedure;
  boost::context::fiber paused;  // the procedure while it waits for resume()
  boost::context::fiber caller;  // the resume() that runs it, while it runs
  std::exception_ptr failure;
  bool done = false;
};

Steps::Steps(std::function<void()> procedure) : state_(std::make_unique<State>()) {
  State* s = state_.get();
  s->procedure = std::move(procedure);
  s->paused = boost::context::fiber(std::allocator_arg, CoroutineStack(), [s](boost::context::fiber&& caller) {
    s->caller = std::move(caller);
    try {
      s->procedure();
    } catch (const boost::context::detail::forced_unwind&) {
      throw;  // the unwinding of a destroyed Steps
    } catch (...) {
      s->failure = std::current_exception();
    }
    s->done = true;
    return std::move(s->caller);
  });
}

// A procedure that has not returned unwinds here, in the paused fiber's destructor.
Steps::~Steps() = default;

bool Steps::resume() {
  State& s = *state_;
  if (s.done) return false;
  s.paused = std::move(s.paused).resume();
  if (s.failure) std::rethrow_exception(std::exchange(s.failure, nullptr));
  return !s.done;
}

void Steps::pause() { state_->caller = std::move(state_->caller).resume(); }

bool Steps::done() const { return state_->done; }

bool threadsHaveWork() { return Dispatcher::get().hasWork(); }
bool inLogicalThread() { return Dispatcher::get().inCoroutine(); }

}  // namespace rt::win
