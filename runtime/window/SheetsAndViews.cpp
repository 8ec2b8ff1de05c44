// The kinds of controls that hold others or show more than a value: tab sheets with their tabs,
// regions, progress bars and page views. Each has one builder and one adapter, as in Controls.cpp.

#include "runtime/window/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <map>

namespace rt::win {
namespace {

// ------------------------------------------------------------------- tab sheets

// Draws every tab in its own colour.
class ColouredTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;
  // Both pointers are set by the Sheet that creates this bar, before it is installed; the map is
  // the sheet's own, keyed by page widget.
  std::map<QWidget*, QColor>* colours = nullptr;
  QTabWidget* sheet = nullptr;

 protected:
  // Each visible tab is drawn in three layers: the style's tab shape, then its colour inset by 2
  // pixels (the current tab's fill reaches its bottom edge, the others stop 1 pixel short), then
  // the label on top. A tab with no valid colour keeps the plain style shape.
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    for (int i = 0; i < count(); ++i) {
      if (!isTabVisible(i)) continue;
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      p.drawControl(QStyle::CE_TabBarTabShape, opt);
      // The colour is looked up by the page at index i rather than by index, so it stays with its
      // tab when tabs before it are removed.
      const auto it = colours->find(sheet->widget(i));
      if (it != colours->end() && it->second.isValid()) p.fillRect(opt.rect.adjusted(2, 2, -2, i == currentIndex() ? 0 : -1), it->second);
      p.drawControl(QStyle::CE_TabBarTabLabel, opt);
    }
  }
};

class Sheet : public QTabWidget {
 public:
  // The replacement bar is given this sheet's colour map, so colours set through TabOps show on
  // the next repaint.
  explicit Sheet(QWidget* parent) : QTabWidget(parent) {
    auto* bar = new ColouredTabBar(this);
    bar->colours = &colours;
    bar->sheet = this;
    setTabBar(bar);
  }
  std::map<QWidget*, QColor> colours;  // by page
};

struct SheetOps : KindOps {
  // Sets the builder's current sheet, so the Tab controls built after it add their pages here. On
  // a page switch, every control that lies on a tab has its visibility reapplied. EV_NewSelection
  // is queued only once the window is open and the sheet has a field, so the switches made while
  // building queue nothing.
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* s = new Sheet(b.host);
    b.sheet = s;
    b.tabKey = 0;
    b.behind.push_back(s);
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    QObject::connect(s, &QTabWidget::currentChanged, s, [w, field] {
      for (auto& [key, o] : w->controls)
        if (o.tab) w->applyVisibility(o);
      if (w->open && field) w->enqueue(EV_NewSelection, field);
    });
    return s;
  }
  // Showing or hiding the sheet changes what the controls on its tabs must show, so each is
  // re-evaluated.
  void setVisible(WindowImpl& w, ControlState& c, bool on) const override {
    KindOps::setVisible(w, c, on);
    for (auto& [key, o] : w.controls)
      if (o.tab) w.applyVisibility(o);
  }
};

struct TabOps : KindOps {
  // Without a preceding Sheet the tab builds no widget. The fill is recorded even when invalid;
  // the painter skips invalid colours. The tab's own `tab` is 0, and its key stays in the builder
  // until the next Tab or End replaces it.
  QWidget* build(Builder& b, ControlState& c) const override {
    if (!b.sheet) return nullptr;
    auto* page = new QWidget;
    if (c.def->fill.isValid()) setBackground(page, c.def->fill);
    static_cast<Sheet*>(b.sheet)->colours[page] = c.def->fill;
    const int index = b.sheet->addTab(page, QString::fromUtf8(c.def->text));
    if (*c.def->tip) b.sheet->setTabToolTip(index, QString::fromUtf8(c.def->tip));
    c.tab = 0;
    b.tabKey = c.key;
    return page;
  }
  // The page is reached through its parents, because adding it to the tab widget reparents it
  // below the sheet; -1 or nullptr results when no Sheet is found.
  static Sheet* sheetOf(const ControlState& c) {
    for (QWidget* p = c.widget ? c.widget->parentWidget() : nullptr; p; p = p->parentWidget())
      if (auto* s = dynamic_cast<Sheet*>(p)) return s;
    return nullptr;
  }
  static int index(const ControlState& c) {
    Sheet* s = sheetOf(c);
    return s ? s->indexOf(c.widget) : -1;
  }
  // A tab's text is the label on its tab, not anything on its page.
  void setText(WindowImpl&, ControlState& c, const QString& text) const override {
    if (Sheet* s = sheetOf(c)) s->setTabText(index(c), text);
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    Sheet* s = sheetOf(c);
    return s ? s->tabText(index(c)) : QString();
  }
  void setFill(WindowImpl&, ControlState& c, const QColor& colour) const override {
    setBackground(c.widget, colour);
    if (Sheet* s = sheetOf(c)) {
      s->colours[c.widget] = colour;
      s->tabBar()->update();
    }
  }
  // Hides only the tab button, then reapplies visibility to the controls whose tab is this one.
  void setVisible(WindowImpl& w, ControlState& c, bool on) const override {
    if (Sheet* s = sheetOf(c)) s->setTabVisible(index(c), on);
    for (auto& [k, o] : w.controls)
      if (o.tab == c.key) w.applyVisibility(o);
  }
  void setEnabled(WindowImpl&, ControlState& c, bool on) const override {
    if (Sheet* s = sheetOf(c)) s->setTabEnabled(index(c), on);
  }
  // Controls on the page are removed through their own ops and erased, the returned iterator
  // keeping the loop valid. The colour entry is dropped before the tab goes, since it is keyed by
  // the page pointer.
  void remove(WindowImpl& w, ControlState& c) const override {
    // The tab goes with the controls on its page.
    for (auto it = w.controls.begin(); it != w.controls.end();) {
      if (it->second.tab == c.key) {
        it->second.ops->remove(w, it->second);
        it = w.controls.erase(it);
      } else {
        ++it;
      }
    }
    if (Sheet* s = sheetOf(c)) {
      s->colours.erase(c.widget);
      s->removeTab(index(c));
    }
    c.widget->deleteLater();
  }
};

// End closes the current sheet: later controls lie on no tab.
struct EndOps : KindOps {
  QWidget* build(Builder& b, ControlState&) const override {
    b.sheet = nullptr;
    b.tabKey = 0;
    return nullptr;
  }
};

// ------------------------------------------------------------------- regions, progress, page views

class RegionWidget : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> onClick;

 protected:
  // A click counts only when the left button is released inside the region, so a press dragged out
  // of it does nothing.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick) onClick();
  }
};

struct RegionOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* r = new RegionWidget(b.host);
    r->setAttribute(Qt::WA_NoSystemBackground);
    r->setCursor(c.def->cursor);
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    // A click queues EV_Accepted with the region's field.
    r->onClick = [w, field] { w->enqueue(EV_Accepted, field); };
    return r;
  }
};

struct ProgressOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* p = new QProgressBar(b.host);
    // Low and high both 0 mean the range 0 to 100; for example low 0, high 50 gives 0 to 50.
    const bool range = c.def->low || c.def->high;
    p->setRange(range ? c.def->low : 0, range ? c.def->high : 100);
    p->setTextVisible(false);
    p->setValue(p->minimum());
    return p;
  }
  // Without a bound value the bar keeps what it shows. The value is clamped, so 150 on a 0 to 100
  // bar shows 100.
  void display(WindowImpl&, ControlState& c) const override {
    if (!c.def->bound.isSet()) return;
    auto* p = static_cast<QProgressBar*>(c.widget.data());
    p->setValue(std::clamp(static_cast<int>(c.def->bound.number()), p->minimum(), p->maximum()));
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    return QString::number(static_cast<QProgressBar*>(c.widget.data())->value());
  }
};

// The page: as wide as the view, as tall as the page's proportions make it.
class PageCanvas : public QWidget {
 public:
  QSizeF page{210, 297};
  std::function<void(QPainter&, const QRect&)> painter;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (painter) painter(p, rect());
  }
};

class PageView : public QScrollArea {
 public:
  explicit PageView(QWidget* parent) : QScrollArea(parent), canvas(new PageCanvas) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(canvas);
    setWidgetResizable(false);
  }
  void setScrollBar(bool on) {
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    fit();
  }
  // With a scroll bar the canvas keeps the page's proportions: a 420-pixel-wide viewport with the
  // 210 by 297 default gives a height of 594. Without one the canvas fills the viewport's height,
  // and the proportions are not kept.
  void fit() {
    const bool scroll = verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const int width = viewport()->width();
    const int tall = static_cast<int>(width * canvas->page.height() / canvas->page.width());
    canvas->resize(width, scroll ? tall : viewport()->height());
  }
  PageCanvas* canvas;

 protected:
  // The base class resizes first, so fit reads the new viewport width.
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    fit();
  }
};

struct PageViewOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* v = new PageView(b.host);
    v->setScrollBar(c.def->attrs & A_VScroll);
    return v;
  }
  void display(WindowImpl&, ControlState& c) const override {
    auto* v = static_cast<PageView*>(c.widget.data());
    v->fit();
    v->canvas->update();
  }
};

}  // namespace

// One shared instance per kind; any kind not listed gets the page view's ops.
const KindOps& sheetOrViewOps(Kind kind) {
  static const SheetOps sheet;
  static const TabOps tab;
  static const EndOps end;
  static const RegionOps region;
  static const ProgressOps progress;
  static const PageViewOps pageView;
  switch (kind) {
    case Kind::Sheet: return sheet;
    case Kind::Tab: return tab;
    case Kind::End: return end;
    case Kind::Region: return region;
    case Kind::Progress: return progress;
    default: return pageView;  // Kind::PageView
  }
}

void setPagePainter(ControlState& c, std::function<void(QPainter&, const QRect&)> painter, const QSizeF& page) {
  if (auto* v = dynamic_cast<PageView*>(c.widget.data())) {
    v->canvas->painter = std::move(painter);
    // A size with a zero or negative side keeps the previous page, so fit never divides by a zero
    // width.
    if (page.width() > 0 && page.height() > 0) v->canvas->page = page;
    v->fit();
    v->canvas->update();
  }
}

void setPageScrollBar(ControlState& c, bool on) {
  if (auto* v = dynamic_cast<PageView*>(c.widget.data())) v->setScrollBar(on);
}

// Returns 0 when the control is not a tab widget, has no current page, or no control owns that
// page.
int currentTabKey(const WindowImpl& w, const ControlState& sheet) {
  auto* s = qobject_cast<QTabWidget*>(sheet.widget.data());
  QWidget* page = s ? s->currentWidget() : nullptr;
  for (const auto& [key, c] : w.controls)
    if (page && c.widget == page) return key;
  return 0;
}

void setCurrentTab(ControlState& sheet, ControlState& tab) {
  // Does nothing when the sheet's widget is not a tab widget.
  if (auto* s = qobject_cast<QTabWidget*>(sheet.widget.data())) s->setCurrentWidget(tab.widget);
}

}  // namespace rt::win
