// The top-level widget of a window by its kind, its first showing at its place, and the frame's
// wallpaper and menu style.

#include "runtime/window/Frame.h"

#include "runtime/window/Controls.h"
#include "runtime/window/Dispatcher.h"
#include "runtime/window/Resources.h"
#include "runtime/window/Window.h"
#include "runtime/window/WindowImpl.h"
#include "runtime/window/WindowWidgets.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <algorithm>

namespace rt::win {
namespace {

// The toolbar's controls are small: check boxes show as toggles without a tick (the chosen one
// framed and highlighted), buttons without inner margins.
constexpr const char* kToolbarStyle =
    "QCheckBox { spacing: 0px; padding: 0px; border: 1px solid transparent; border-radius: 2px; }"
    "QCheckBox::indicator { width: 0px; height: 0px; border: none; image: none; background: transparent; }"
    "QCheckBox:checked { background: #FFF6C8; border-color: #7A6A20; font-weight: bold; }"
    "QCheckBox:hover { border-color: #316AC5; }"
    "QPushButton { padding: 0px; }";

// The frame's toolbar with the area that holds its controls, as wide as they reach. Their type is
// the toolbar's, 9 pixels high, unless a control has its own.
QToolBar* buildToolbar(QMainWindow* main, WindowImpl& w, const WindowDef& def) {
  auto* bar = new QToolBar(main);
  bar->setObjectName("toolbar");
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  auto* area = new QWidget;
  QFont small = windowFont(def.font, def.fontSize);
  small.setPixelSize(9);
  area->setFont(small);
  area->setStyleSheet(kToolbarStyle);
  int right = 0;
  for (const ControlDef& cd : def.controls)
    if (cd.kind != Kind::Menu && cd.kind != Kind::MenuItem && cd.w != kDefault) right = std::max(right, cd.x + cd.w);
  area->setFixedSize(w.px(right + 2), w.py(def.toolbarHeight));
  bar->addWidget(area);
  if (def.toolbarHeight <= 0) bar->hide();
  main->addToolBar(Qt::TopToolBarArea, bar);
  w.toolbar = area;
  return bar;
}

// The application frame: its controls go into the toolbar and the menu bar; its client area is the
// MDI area of the work windows.
void buildFrame(Window& window, Builder& b) {
  WindowImpl& w = *window.impl();
  const WindowDef& def = window.def();
  auto* main = new QMainWindow;
  auto* mdi = new QMdiArea;
  mdi->setObjectName("mdiarea");
  // Work windows that lie beyond the area stay within reach.
  mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  main->setCentralWidget(mdi);
  main->setWindowTitle(QString::fromUtf8(def.caption));
  b.menuBar = main->menuBar();
  QToolBar* bar = buildToolbar(main, w, def);
  main->resize(w.px(def.w), w.py(def.h));
  w.top = main;
  // Its menu and toolbar take no input while a window of its thread is above it; the MDI area goes
  // on serving the other threads' windows.
  w.inputParts = {b.menuBar, bar};
  Dispatcher::get().frameOpened(&window, mdi);
  b.host = w.toolbar;
  w.content = mdi;
}

// The client area of a work window or a window of its own, which holds its controls.
Content* buildContent(WindowImpl& w, const WindowDef& def) {
  auto* content = new Content(&w);
  content->setFont(windowFont(def.font, def.fontSize));
  if (def.background.isValid()) setBackground(content, def.background);
  w.content = content;
  w.inputParts = {content};
  return content;
}

void buildMdiWindow(Window& window, Builder& b) {
  WindowImpl& w = *window.impl();
  b.host = buildContent(w, window.def());
  auto* sub = new QMdiSubWindow;
  sub->setWidget(b.host);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setWindowTitle(QString::fromUtf8(window.def().caption));
  Dispatcher::get().mdi()->addSubWindow(sub);
  w.sub = sub;
  w.top = sub;
}

// Opened while the frame is open, a window of its own is owned by the frame: it stays above it, and
// its place is given in the frame's client coordinates.
void buildOwnWindow(Window& window, Builder& b) {
  WindowImpl& w = *window.impl();
  const WindowDef& def = window.def();
  Content* content = buildContent(w, def);
  b.host = content;
  Qt::WindowFlags flags = Qt::Window;
  if (!*def.caption) flags |= Qt::FramelessWindowHint;
  const Dispatcher& d = Dispatcher::get();
  QWidget* parent = d.frame() ? d.frame()->topWidget() : nullptr;
  content->setParent(parent, parent ? (flags | Qt::Dialog) : flags);
  w.ownerArea = d.mdi() ? d.mdi()->viewport() : nullptr;
  content->setWindowTitle(QString::fromUtf8(def.caption));
  w.top = content;
}

// The colour sets of the menu style.
void applyMenuPalette(QWidget* w, const QString& colourSet) {
  if (colourSet != "XPLunaBlu") {
    w->setPalette(QPalette());
    return;
  }
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, QColor(0xDD, 0xEA, 0xFB));
  pal.setColor(QPalette::Base, QColor(0xF4, 0xF8, 0xFE));
  pal.setColor(QPalette::Button, QColor(0xDD, 0xEA, 0xFB));
  pal.setColor(QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::WindowText, QColor(0x00, 0x1E, 0x50));
  pal.setColor(QPalette::ButtonText, QColor(0x00, 0x1E, 0x50));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

}  // namespace

void buildTopLevel(Window& window, Builder& b) {
  WindowImpl& w = *window.impl();
  const WindowDef& def = window.def();
  if (def.kind == WindowKind::Frame)
    buildFrame(window, b);
  else if (def.kind == WindowKind::MdiChild && Dispatcher::get().mdi())
    buildMdiWindow(window, b);
  else
    buildOwnWindow(window, b);
  w.closeGuard = new CloseGuard(&w);
  w.top->installEventFilter(w.closeGuard);
  if (*def.icon) w.top->setWindowIcon(resourceIcon(QString::fromUtf8(def.icon)));
  if (w.content && def.kind != WindowKind::Frame) w.content->resize(w.px(def.w), w.py(def.h));
}

void showTopLevel(Window& window) {
  WindowImpl& w = *window.impl();
  const WindowDef& def = window.def();
  if (def.kind == WindowKind::Frame) {
    w.top->show();
  } else if (w.sub) {
    w.sub->show();
    window.setPosition(def.x == kDefault ? 0 : def.x, def.y == kDefault ? 0 : def.y, def.w, def.h);
  } else {
    w.top->show();
    const Window* frame = Dispatcher::get().frame();
    if (def.x == kDefault || def.y == kDefault) {
      // Centred on the frame, or on the screen when there is none.
      QRect area = frame && frame->topWidget() ? frame->topWidget()->geometry()
                                               : QGuiApplication::primaryScreen()->availableGeometry();
      const QRect r(QPoint(0, 0), w.top->size());
      placeReachable(w.top, area.center() - r.center());
    } else {
      placeReachable(w.top, w.origin() + QPoint(w.px(def.x), w.py(def.y)));
    }
  }
  raiseWidget(w.top);
}

void Window::setWallpaper(const QString& resource, bool tiled) {
  impl_->wallpaper = resource;
  impl_->wallpaperTiled = tiled;
  if (auto* mdi = qobject_cast<QMdiArea*>(impl_->content.data())) {
    // A frame shows its wallpaper behind the MDI windows.
    const QPixmap pm = resourcePixmap(resource);
    if (pm.isNull())
      mdi->setBackground(QApplication::palette().brush(QPalette::Dark));
    else
      mdi->setBackground(tiled ? QBrush(pm) : QBrush(pm.scaled(mdi->viewport()->size())));
    return;
  }
  if (impl_->content) impl_->content->update();
}

QString Window::wallpaper() const { return impl_->wallpaper; }

void Window::setMenuStyle(const QString& colourSet) {
  auto* main = qobject_cast<QMainWindow*>(impl_->top.data());
  if (!main) return;
  applyMenuPalette(main->menuBar(), colourSet);
  for (auto& [field, c] : impl_->controls)
    if (auto* m = qobject_cast<QMenu*>(c.widget.data())) applyMenuPalette(m, colourSet);
}

}  // namespace rt::win
