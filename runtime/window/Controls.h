#pragma once
// The interface through which every kind of control is built and reached (inside the window
// runtime only): one builder and one adapter per kind, in Controls.cpp and, for the sheets, regions,
// progress bars and page views, in SheetsAndViews.cpp.

#include "runtime/window/WindowImpl.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <vector>

class QButtonGroup;
class QMenu;
class QMenuBar;
class QPainter;
class QTabWidget;

namespace rt::win {

// What the builders of the controls share while a window's table is read, in order.
struct Builder {
  explicit Builder(WindowImpl& window) : w(window) {}
  WindowImpl& w;
  int key = 0;                      // the key of the control being built
  QWidget* host = nullptr;          // the widget that holds the controls
  QMenuBar* menuBar = nullptr;      // a frame's menu bar
  QMenu* menu = nullptr;            // the menu whose items follow
  QButtonGroup* group = nullptr;    // the option group whose options follow
  int groupField = 0;
  QTabWidget* sheet = nullptr;      // the tab sheet whose tabs follow
  int tabKey = 0;                   // the tab whose controls follow
  std::vector<QWidget*> behind;     // panels, boxes and pictures: behind the other controls
};

// One kind of control: its builder and the adapter through which the window's calls reach it.
struct KindOps {
  virtual ~KindOps() = default;
  // Builds the widget (or the action) of the control; nullptr when the kind has none here.
  virtual QWidget* build(Builder& b, ControlState& c) const = 0;
  virtual bool takesFocus() const { return false; }
  // The natural size in pixels for a width or height of kDefault.
  virtual QSize naturalSize(const WindowImpl& w, const ControlState& c) const;
  virtual void display(WindowImpl&, ControlState&) const {}
  // Takes the edit into the bound variable; false when the picture rejects it.
  virtual bool take(WindowImpl&, ControlState&) const { return true; }
  // What the user typed, for an entry; empty for the other kinds.
  virtual QString typed(const ControlState&) const { return {}; }
  virtual void setText(WindowImpl&, ControlState& c, const QString& text) const;
  virtual QString text(const WindowImpl&, const ControlState& c) const;
  virtual void setFill(WindowImpl&, ControlState& c, const QColor& colour) const;
  virtual void setTextColour(WindowImpl&, ControlState& c, const QColor& colour) const;
  virtual QColor textColour(const WindowImpl&, const ControlState& c) const;
  virtual void setVisible(WindowImpl& w, ControlState& c, bool on) const;
  virtual void setEnabled(WindowImpl&, ControlState& c, bool on) const;
  virtual void remove(WindowImpl& w, ControlState& c) const;
};

const KindOps& kindOps(Kind kind);
// The kinds of SheetsAndViews.cpp: Sheet, Tab, End, Region, Progress and PageView.
const KindOps& sheetOrViewOps(Kind kind);

// The page view's own calls.
void setPagePainter(ControlState& c, std::function<void(QPainter&, const QRect&)> painter, const QSizeF& page);
void setPageScrollBar(ControlState& c, bool on);
// The key of the current tab of a sheet, 0 when it has none; switching to a tab.
int currentTabKey(const WindowImpl& w, const ControlState& sheet);
void setCurrentTab(ControlState& sheet, ControlState& tab);

// The type of a control: the window's, with the size and style its line of the table gives.
QFont controlFont(const QFont& window, const ControlDef& d);
// Fills a widget (window, panel, page) with a colour.
void setBackground(QWidget* w, const QColor& c);

}  // namespace rt::win
