#pragma once
// The helpers of an open window: its client area, which paints the wallpaper and reports resizes,
// and the event filters that turn Qt's close requests, activations and focus moves into the
// window's events.

#include <QObject>
#include <QWidget>

namespace rt::win {

struct WindowImpl;

class Content : public QWidget {
 public:
  explicit Content(WindowImpl* w) : w_(w) {}
  void detach() { w_ = nullptr; }  // its window has closed; the widget waits for its deletion

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  WindowImpl* w_;
};

// Turns a close of the window's top-level widget into a close request, unless the program closes
// it, and an activation into the gain or loss of the focus.
class CloseGuard : public QObject {
 public:
  explicit CloseGuard(WindowImpl* w) : w_(w) {}
  bool eventFilter(QObject*, QEvent* ev) override;

 private:
  bool gainsFocus() const;
  void activated();

  WindowImpl* w_;
};

// Raises selected and accepted events as the focus moves between the controls.
class FocusWatch : public QObject {
 public:
  explicit FocusWatch(WindowImpl* w) : w_(w) {}
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  WindowImpl* w_;
};

}  // namespace rt::win
