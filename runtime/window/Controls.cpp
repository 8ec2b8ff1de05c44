// The kinds of controls. Each kind has one builder, which makes its widget from its line of the
// window's table, and one adapter, through which the window's calls reach that widget: show the bound
// variable, take the edit into it, texts, colours, visibility, removal. A new kind is one class here
// and one line in `kindOps`. The sheets, regions, progress bars and page views are in SheetsAndViews.cpp.

#include "runtime/window/Controls.h"

#include "runtime/text/Picture.h"
#include "runtime/window/Keys.h"
#include "runtime/window/ListBox.h"
#include "runtime/window/Resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <algorithm>
#include <optional>

namespace rt::win {
namespace {

// The definition's text is UTF-8.
QString textOf(const ControlDef& d) { return QString::fromUtf8(d.text); }

// Centre wins over Right; without either, number pictures align right and all else left, always
// centred vertically.
Qt::Alignment alignmentOf(const ControlDef& d, const rt::Picture* pic) {
  if (d.attrs & A_Centre) return Qt::AlignHCenter | Qt::AlignVCenter;
  if (d.attrs & A_Right) return Qt::AlignRight | Qt::AlignVCenter;
  if (pic && pic->kind() == rt::Picture::Kind::Number) return Qt::AlignRight | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

bool isNumber(const rt::Picture* p) { return p && p->kind() == rt::Picture::Kind::Number; }
// No picture counts as text.
bool isText(const rt::Picture* p) { return !p || p->kind() == rt::Picture::Kind::Text; }

// A text keeps its leading blanks and loses its trailing ones; numbers and dates lose both.
QString shown(const ControlState& c) {
  // "  ab  " becomes "  ab"; a number shown as " 12,50 " becomes "12,50".
  const QString t = c.def->bound.show(c.picture.get());
  if (!isText(c.picture.get())) return t.trimmed();
  qsizetype end = t.size();
  while (end > 0 && t[end - 1] == ' ') --end;
  return t.left(end);
}

// ------------------------------------------------------------------- buttons and texts

// A push button that shows its whole text, as the platform's buttons do when they are big enough:
// a text wider than the button wraps onto further lines at its blanks when the button is tall
// enough; one that fits no way shrinks its type, down to a least size that still reads.
class Button : public QPushButton {
 public:
  // full_ keeps the text without the line breaks fit() may add to what is shown.
  Button(const QString& text, QWidget* parent) : QPushButton(text, parent), full_(text) {}
  void setFullText(const QString& text) {
    full_ = text;
    fit();
  }
  const QString& fullText() const { return full_; }

 protected:
  // Refits on every resize, so a button that grows can get back a larger type.
  void resizeEvent(QResizeEvent* e) override {
    QPushButton::resizeEvent(e);
    fit();
  }
  void changeEvent(QEvent* e) override {
    QPushButton::changeEvent(e);
    // Only a type set from outside becomes the button's own; fit()'s own setFont() is screened out
    // by fitting_.
    if (e->type() == QEvent::FontChange && !fitting_) {
      own_ = font();
      fit();
    }
  }

 private:
  // Shrinking stops once the type reaches 6 pixels.
  static constexpr int kLeastPixels = 6;

  // The text as shown in type `f`, on as many lines as fit; empty when it does not fit.
  std::optional<QString> shownIn(const QFont& f) const {
    const QFontMetrics fm(f);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The room inside the button's frame, as the style gives it or the platform leaves it.
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // When the style reports less, the room is at least the width less 6 and the height less 4
    // pixels.
    const QSize room(std::max(contents.width(), QPushButton::width() - 6), std::max(contents.height(), height() - 4));
    // An icon takes its width plus 4 pixels from the room for text.
    const int width = room.width() - (icon().isNull() ? 0 : iconSize().width() + 4);
    // '&' marks a mnemonic and is not drawn, so it is left out of the measure.
    const auto fits = [&](const QString& line) { return fm.horizontalAdvance(QString(line).remove('&')) <= width; };
    if (fits(full_)) return full_;
    QStringList lines;
    // Greedy wrapping: each word joins the last line if the joined line fits, else begins one. A
    // single word wider than the room makes the all_of check fail.
    for (const QString& word : full_.split(' ')) {
      if (!lines.isEmpty() && fits(lines.back() + ' ' + word))
        lines.back() += ' ' + word;
      else
        lines << word;
    }
    // Every line must fit in width, and all lines together in height.
    const bool tall = lines.size() * fm.height() <= room.height();
    if (!tall || !std::all_of(lines.begin(), lines.end(), fits)) return std::nullopt;
    return lines.join('\n');
  }

  // Each fit starts again from the button's own type. Pixel-sized types shrink by 1 pixel, others
  // by half a point. When nothing fits down to the least size, that smallest type shows the full
  // text on one line.
  void fit() {
    if (!own_) own_ = font();
    QFont f = *own_;
    std::optional<QString> shown = shownIn(f);
    while (!shown && QFontInfo(f).pixelSize() > kLeastPixels) {
      if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() - 1);
      else
        f.setPointSizeF(f.pointSizeF() - 0.5);
      shown = shownIn(f);
    }
    fitting_ = true;
    if (font() != f) setFont(f);
    fitting_ = false;
    setText(shown.value_or(full_));
  }

  QString full_;
  std::optional<QFont> own_;  // the button's type before it was shrunk to fit
  bool fitting_ = false;
};

// A click queues EV_Accepted for the control's field. Only A_Default makes a button the default;
// focus does not.
struct ButtonOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* button = new Button(textOf(*c.def), b.host);
    if (*c.def->icon) button->setIcon(resourceIcon(QString::fromUtf8(c.def->icon)));
    button->setAutoDefault(false);
    button->setDefault(c.def->attrs & A_Default);
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    QObject::connect(button, &QPushButton::clicked, button, [w, field] { w->enqueue(EV_Accepted, field); });
    return button;
  }
  bool takesFocus() const override { return true; }
  QSize naturalSize(const WindowImpl& w, const ControlState& c) const override {
    // Width from the size hint, height from w.py(14).
    return {KindOps::naturalSize(w, c).width(), w.py(14)};
  }
  void setText(WindowImpl&, ControlState& c, const QString& text) const override {
    // The widget is the Button that build() made.
    static_cast<Button*>(c.widget.data())->setFullText(text);
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    return static_cast<Button*>(c.widget.data())->fullText();
  }
};

struct EntryOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* e = new QLineEdit(b.host);
    // A text picture caps the length that can be typed at the picture's width.
    if (c.picture && c.picture->kind() == rt::Picture::Kind::Text) e->setMaxLength(c.picture->width());
    e->setAlignment(alignmentOf(*c.def, c.picture.get()));
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    const bool immediate = c.def->attrs & A_Immediate;
    // textEdited comes only from the user's typing, not from setText(), so changed marks user
    // edits. An immediate entry queues EV_NewSelection on each edit.
    QObject::connect(e, &QLineEdit::textEdited, e, [w, field, immediate] {
      if (ControlState* s = w->control(field)) s->changed = true;
      if (immediate) w->enqueue(EV_NewSelection, field);
    });
    return e;
  }
  bool takesFocus() const override { return true; }
  QSize naturalSize(const WindowImpl& w, const ControlState& c) const override {
    int width = KindOps::naturalSize(w, c).width();
    // Room for one more digit than the picture's width, plus 8 pixels of frame: width 5 measures
    // "000000".
    if (c.picture) width = QFontMetrics(c.widget->font()).horizontalAdvance(QString(c.picture->width() + 1, '0')) + 8;
    return {width, w.py(10)};
  }
  void display(WindowImpl&, ControlState& c) const override {
    // An entry without a bound variable keeps what it shows.
    if (!c.def->bound.isSet()) return;
    static_cast<QLineEdit*>(c.widget.data())->setText(shown(c));
    // A freshly shown value counts as unedited.
    c.changed = false;
  }
  bool take(WindowImpl&, ControlState& c) const override {
    // An unbound entry always accepts; otherwise the bound variable's take() decides.
    return !c.def->bound.isSet() || c.def->bound.take(typed(c), c.picture.get());
  }
  QString typed(const ControlState& c) const override { return static_cast<QLineEdit*>(c.widget.data())->text(); }
  void setText(WindowImpl&, ControlState& c, const QString& text) const override {
    static_cast<QLineEdit*>(c.widget.data())->setText(text);
  }
  QString text(const WindowImpl&, const ControlState& c) const override { return typed(c); }
};

struct LabelOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* l = new QLabel(textOf(*c.def), b.host);
    l->setAlignment(alignmentOf(*c.def, c.picture.get()));
    // Plain text, so a '<' in the text shows as it is.
    l->setTextFormat(Qt::PlainText);
    return l;
  }
  QSize naturalSize(const WindowImpl& w, const ControlState& c) const override {
    const QFontMetrics fm(c.widget->font());
    int width = KindOps::naturalSize(w, c).width();
    // A picture gives exactly its width in digits, with no margin.
    if (c.picture) width = fm.horizontalAdvance(QString(c.picture->width(), '0'));
    return {width, fm.height()};
  }
  void display(WindowImpl&, ControlState& c) const override {
    if (!c.def->bound.isSet()) return;
    const QString t = c.def->bound.show(c.picture.get());
    // Unlike shown(), a text keeps its trailing blanks here; only numbers are trimmed.
    static_cast<QLabel*>(c.widget.data())->setText(isNumber(c.picture.get()) ? t.trimmed() : t);
  }
  void setText(WindowImpl&, ControlState& c, const QString& text) const override {
    static_cast<QLabel*>(c.widget.data())->setText(text);
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    return static_cast<QLabel*>(c.widget.data())->text();
  }
};

struct CheckBoxOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    QAbstractButton* box = nullptr;
    // A_Button makes a checkable push button instead of a check box.
    if (c.def->attrs & A_Button) {
      auto* button = new QPushButton(textOf(*c.def), b.host);
      button->setCheckable(true);
      button->setAutoDefault(false);
      if (*c.def->icon) button->setIcon(resourceIcon(QString::fromUtf8(c.def->icon)));
      box = button;
    } else {
      box = new QCheckBox(textOf(*c.def), b.host);
    }
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    QObject::connect(box, &QAbstractButton::clicked, box, [w, field](bool on) {
      ControlState* s = w->control(field);
      // The variable is set before the event is queued, so its handler sees the new state.
      if (s && s->def->bound.isSet()) s->def->bound.setNumber(on ? 1 : 0);
      w->enqueue(EV_Accepted, field);
    });
    return box;
  }
  bool takesFocus() const override { return true; }
  void display(WindowImpl&, ControlState& c) const override {
    if (c.def->bound.isSet()) static_cast<QAbstractButton*>(c.widget.data())->setChecked(c.def->bound.number() != 0);
  }
};

// ------------------------------------------------------------------- option groups

// A frame that may carry a title (a group box): the control's text is its title.
struct TitledOps : KindOps {
  void setText(WindowImpl&, ControlState& c, const QString& text) const override {
    // Only a group box has a title; a plain frame ignores setText() and gives an empty text.
    if (auto* g = qobject_cast<QGroupBox*>(c.widget.data())) g->setTitle(text);
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    auto* g = qobject_cast<QGroupBox*>(c.widget.data());
    return g ? g->title() : QString();
  }
};

struct OptionGroupOps : TitledOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    // A group with no text is a plain frame.
    QWidget* frame = *c.def->text ? static_cast<QWidget*>(new QGroupBox(textOf(*c.def), b.host)) : new QFrame(b.host);
    // The options built after this control join this button group and refer to this group's field.
    b.group = new QButtonGroup(frame);
    b.w.groups.push_back(b.group);
    b.groupField = c.def->field;
    b.behind.push_back(frame);
    return frame;
  }
  void display(WindowImpl& w, ControlState& c) const override {
    // The options show the group's variable.
    for (auto& [key, o] : w.controls)
      if (o.group == c.def->field && o.widget) o.ops->display(w, o);
  }
};

struct OptionOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* r = new QRadioButton(textOf(*c.def), b.host);
    // The option remembers its group's field; display and clicks reach the group's variable
    // through it.
    c.group = b.groupField;
    if (b.group) b.group->addButton(r);
    WindowImpl* w = &b.w;
    const int group = b.groupField;
    const double value = c.def->value;
    // The option's value goes into the group's variable, and the event carries the group's field,
    // not the option's.
    QObject::connect(r, &QRadioButton::clicked, r, [w, group, value] {
      ControlState* g = w->control(group);
      if (g && g->def->bound.isSet()) g->def->bound.setNumber(value);
      w->enqueue(EV_Accepted, group);
    });
    return r;
  }
  bool takesFocus() const override { return true; }
  void display(WindowImpl& w, ControlState& c) const override {
    ControlState* g = w.control(c.group);
    if (g && g->def->bound.isSet())
      static_cast<QRadioButton*>(c.widget.data())->setChecked(g->def->bound.number() == c.def->value);
  }
};

// A spin is never lower than its type needs, so that its digits show whole and its arrows can be hit.
class Spin : public QSpinBox {
 public:
  explicit Spin(QWidget* parent) : QSpinBox(parent) { fit(); }

 protected:
  void changeEvent(QEvent* e) override {
    QSpinBox::changeEvent(e);
    if (e->type() == QEvent::FontChange) fit();
  }

 private:
  // The type's line height plus 6 pixels.
  void fit() { setMinimumHeight(fontMetrics().height() + 6); }
};

struct SpinOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* s = new Spin(b.host);
    s->setRange(c.def->low, c.def->high);
    s->setAlignment(Qt::AlignRight);
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    QObject::connect(s, &QSpinBox::valueChanged, s, [w, field](int v) {
      ControlState* st = w->control(field);
      // Values set while the widget's signals are blocked, as display() does, queue no event.
      if (!st || st->widget->signalsBlocked()) return;
      if (st->def->bound.isSet()) st->def->bound.setNumber(v);
      w->enqueue(EV_NewSelection, field);
    });
    return s;
  }
  bool takesFocus() const override { return true; }
  void display(WindowImpl&, ControlState& c) const override {
    if (!c.def->bound.isSet()) return;
    auto* s = static_cast<QSpinBox*>(c.widget.data());
    const QSignalBlocker block(s);
    // The variable is cut to an int for the spin.
    s->setValue(static_cast<int>(c.def->bound.number()));
  }
  QString text(const WindowImpl&, const ControlState& c) const override {
    return static_cast<QSpinBox*>(c.widget.data())->text();
  }
};

// ------------------------------------------------------------------- shapes and pictures

// A panel, box or line, or a box with a title. It paints its own fill: the widget styles of a
// toolbar do not fill it.
template <class Frame>
class Filled : public Frame {
 public:
  using Frame::Frame;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Fills only where setBackground() turned on the background fill.
    if (this->autoFillBackground()) QPainter(this).fillRect(this->rect(), this->palette().color(QPalette::Window));
    Frame::paintEvent(e);
  }
};
using Fill = Filled<QFrame>;
using TitledBox = Filled<QGroupBox>;

struct ShapeOps : TitledOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    const ControlDef& d = *c.def;
    // A box with text becomes a titled group box.
    if (d.kind == Kind::Box && *d.text) {
      auto* g = new TitledBox(textOf(d), b.host);
      if (d.fill.isValid()) setBackground(g, d.fill);
      b.behind.push_back(g);
      return g;
    }
    auto* f = new Fill(b.host);
    if (d.kind == Kind::Line) {
      // A_Vertical chooses a vertical line, else it is horizontal.
      f->setFrameShape((d.attrs & A_Vertical) ? QFrame::VLine : QFrame::HLine);
    } else if (d.kind == Kind::Box) {
      f->setFrameShape(QFrame::Box);
      if (d.border.isValid()) {
        QPalette pal = f->palette();
        // The frame of a plain box is drawn in the WindowText colour.
        pal.setColor(QPalette::WindowText, d.border);
        f->setPalette(pal);
      }
    }
    if (d.fill.isValid()) setBackground(f, d.fill);
    b.behind.push_back(f);
    return f;
  }
};

struct ImageOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    auto* l = new QLabel(b.host);
    l->setPixmap(resourcePixmap(QString::fromUtf8(c.def->icon)));
    // A_Scaled stretches the image to the label's size.
    l->setScaledContents(c.def->attrs & A_Scaled);
    b.behind.push_back(l);
    return l;
  }
};

// ------------------------------------------------------------------- lists

struct ListOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    // The format string stands in the control's text; the rows come from setListSource.
    auto* l = new ListBox(b.host, b.w.units.x);
    l->setFormat(textOf(*c.def));
    // No horizontal scroll bar unless A_HScroll.
    if (!(c.def->attrs & A_HScroll)) l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (c.def->fill.isValid()) {
      QPalette pal = l->palette();
      // The fill goes into Base, the list's background.
      pal.setColor(QPalette::Base, c.def->fill);
      l->setPalette(pal);
    }
    WindowImpl* w = &b.w;
    const int field = c.def->field;
    // A double click is queued as EV_Accepted with the key kKeyMouseLeft2.
    l->onDoubleClick = [w, field] { w->enqueue(EV_Accepted, field, kKeyMouseLeft2); };
    l->onNewSelection = [w, field] { w->enqueue(EV_NewSelection, field); };
    l->onColumnResized = [w, field] { w->enqueue(EV_ColumnResize, field); };
    return l;
  }
  bool takesFocus() const override { return true; }
  void display(WindowImpl&, ControlState& c) const override { static_cast<ListBox*>(c.widget.data())->refresh(); }
};

// ------------------------------------------------------------------- menus

struct MenuOps : KindOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    // A menu takes no place in the layout: c.widget holds the QMenu and c.action its menu action,
    // and b.menu collects the items that follow.
    if (!b.menuBar) return nullptr;  // only a frame has a menu bar
    b.menu = b.menuBar->addMenu(textOf(*c.def));
    b.menu->setObjectName(QString::fromUtf8(c.def->label));
    c.action = b.menu->menuAction();
    c.widget = b.menu;
    return nullptr;
  }
  // Text, visibility and enabled state of menus and items go through their action.
  void setText(WindowImpl&, ControlState& c, const QString& text) const override { c.action->setText(text); }
  QString text(const WindowImpl&, const ControlState& c) const override { return c.action->text(); }
  void setVisible(WindowImpl&, ControlState& c, bool on) const override { c.action->setVisible(on); }
  void setEnabled(WindowImpl&, ControlState& c, bool on) const override { c.action->setEnabled(on); }
  void remove(WindowImpl&, ControlState& c) const override {
    c.action->setVisible(false);
    // An item's action is deleted later; a menu's action is only hidden, since its menu stays.
    if (c.action->menu() == nullptr) c.action->deleteLater();
  }
};

struct MenuItemOps : MenuOps {
  QWidget* build(Builder& b, ControlState& c) const override {
    if (!b.menu) return nullptr;
    const ControlDef& d = *c.def;
    // A_Separator puts a separator line above the item.
    if (d.attrs & A_Separator) b.menu->addSeparator();
    QAction* a = b.menu->addAction(textOf(d));
    a->setObjectName(QString::fromUtf8(d.label));
    // The program's key code is turned into a Qt key for the shortcut.
    if (d.key) a->setShortcut(QKeySequence(qtKeyOf(d.key)));
    if (*d.icon) a->setIcon(resourceIcon(QString::fromUtf8(d.icon)));
    WindowImpl* w = &b.w;
    const int field = d.field;
    QObject::connect(a, &QAction::triggered, a, [w, field] { w->enqueue(EV_Accepted, field); });
    c.action = a;
    return nullptr;
  }
};

}  // namespace

// ------------------------------------------------------------------- the common adapter

void setBackground(QWidget* w, const QColor& c) {
  // Both Window and Base take the colour, so frames and list or entry backgrounds alike show it.
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  pal.setColor(QPalette::Base, c);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

QFont controlFont(const QFont& window, const ControlDef& d) {
  QFont f = window;
  if (d.fontSize > 0) f.setPointSize(d.fontSize);
  // A_Large doubles the size already chosen and makes it bold: window 9, fontSize 12 and A_Large
  // give 24 points bold.
  if (d.attrs & A_Large) {
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
  }
  if (d.attrs & A_Bold) f.setBold(true);
  if (d.attrs & A_Italic) f.setItalic(true);
  return f;
}

QSize KindOps::naturalSize(const WindowImpl&, const ControlState& c) const { return c.widget->sizeHint(); }

// Only buttons, check boxes and options take a text by default; other widgets ignore it and give
// an empty text.
void KindOps::setText(WindowImpl&, ControlState& c, const QString& text) const {
  if (auto* b = qobject_cast<QAbstractButton*>(c.widget.data())) b->setText(text);
}

QString KindOps::text(const WindowImpl&, const ControlState& c) const {
  auto* b = qobject_cast<QAbstractButton*>(c.widget.data());
  return b ? b->text() : QString();
}

void KindOps::setFill(WindowImpl&, ControlState& c, const QColor& colour) const { setBackground(c.widget, colour); }

// Three roles, so labels, entries and buttons all take the colour.
void KindOps::setTextColour(WindowImpl&, ControlState& c, const QColor& colour) const {
  QPalette pal = c.widget->palette();
  pal.setColor(QPalette::WindowText, colour);
  pal.setColor(QPalette::Text, colour);
  pal.setColor(QPalette::ButtonText, colour);
  c.widget->setPalette(pal);
}

QColor KindOps::textColour(const WindowImpl&, const ControlState& c) const {
  return c.widget->palette().color(QPalette::WindowText);
}

// The flag is not used; applyVisibility() works from the control's state.
void KindOps::setVisible(WindowImpl& w, ControlState& c, bool) const { w.applyVisibility(c); }

void KindOps::setEnabled(WindowImpl&, ControlState& c, bool on) const { c.widget->setEnabled(on); }

void KindOps::remove(WindowImpl&, ControlState& c) const {
  // Hidden at once, deleted once control returns to the event loop.
  c.widget->hide();
  c.widget->deleteLater();
}

// One instance of each kind, shared by every control; sheets, tabs, regions, progress bars and
// page views come from sheetOrViewOps(). A kind not listed falls back to the label adapter.
const KindOps& kindOps(Kind kind) {
  static const ButtonOps button;
  static const EntryOps entry;
  static const LabelOps label;
  static const CheckBoxOps checkBox;
  static const OptionGroupOps optionGroup;
  static const OptionOps option;
  static const SpinOps spin;
  static const ShapeOps shape;
  static const ImageOps image;
  static const ListOps list;
  static const MenuOps menu;
  static const MenuItemOps menuItem;
  switch (kind) {
    case Kind::Button: return button;
    case Kind::Entry: return entry;
    case Kind::Display:
    case Kind::Prompt: return label;
    case Kind::CheckBox: return checkBox;
    case Kind::OptionGroup: return optionGroup;
    case Kind::Option: return option;
    case Kind::Spin: return spin;
    case Kind::Panel:
    case Kind::Box:
    case Kind::Line: return shape;
    case Kind::Image: return image;
    case Kind::List: return list;
    case Kind::Menu: return menu;
    case Kind::MenuItem: return menuItem;
    case Kind::Sheet:
    case Kind::Tab:
    case Kind::End:
    case Kind::Region:
    case Kind::Progress:
    case Kind::PageView: return sheetOrViewOps(kind);
  }
  return label;
}

}  // namespace rt::win
