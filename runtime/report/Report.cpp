/*
 * Lays out a report's bands onto page images. The constructor works out each control's type
 * measure, size, style and picture once. print() places a band under the cursor and starts a new
 * page, with the header band at the paper's corner, when the band would pass the detail area's
 * bottom. put() turns each visible control into draw items whose texts share one buffer per page.
 * Each page is stored under a run-unique name and listed when it starts. build() runs a body on
 * its own stack, which finishPage() pauses between pages once enough pages or time have passed. A
 * zero-interval timer resumes it, and close() finishes it before printing.
 */
#include "runtime/report/Report.h"

#include "runtime/report/TextMeasure.h"
#include "runtime/text/Picture.h"
#include "runtime/window/Window.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace rt::report {
namespace {

// Lets a band that ends exactly on the detail area's bottom still fit when the summed positions
// come out a hair too large.
constexpr double kEpsilon = 1e-6;  // millimetres that rounding may add to a sum of positions

// How long a report built in steps goes on at a time, so that the screen and the input keep up.
constexpr qint64 kStepNanoseconds = 5'000'000;

// An invalid colour takes the fallback: black for texts and lines, 0 (transparent) for a box's
// border and fill.
QRgb rgbaOr(const QColor& c, QRgb otherwise) { return c.isValid() ? c.rgba() : otherwise; }

// Shared by every report: each open() takes a new number, so a new run's page names never meet
// those of an earlier run with the same label.
int nextRun() {
  static int run = 0;
  return ++run;
}

}  // namespace

// One control as this report draws it. The definition's values are resolved at construction;
// hide(), setX(), setHeight() and setFill() change the copies here.
struct Report::Control {
  const ControlDef* def;
  std::optional<rt::Picture> picture;
  QString fixed;  // the text of a Text control
  const TextMeasure* measure;
  double size;    // points
  std::uint8_t style;
  double x, h;
  QColor fill;
  bool hidden;

  // A text control with h of 0 or less takes the line height of its type; boxes and lines keep h
  // as it is, even 0.
  double height() const { return h > 0 || def->kind == Kind::Box || def->kind == Kind::Line ? h : measure->lineHeight(); }
  bool isNumber() const {
    return def->kind == Kind::PageNumber || (picture && picture->kind() == rt::Picture::Kind::Number);
  }

  // What the control shows now, without blanks around it (a text keeps its leading blanks).
  QString value(int pageNumber) const {
    // Text gives its fixed text. A page number goes through its picture if it has one. A bound
    // string is shown through its picture, with text pictures applied once more. Numbers are
    // trimmed on both sides, other strings only at the end.
    switch (def->kind) {
      case Kind::Text: return fixed;
      case Kind::PageNumber:
        return picture ? picture->format(pageNumber).trimmed() : QString::number(pageNumber);
      case Kind::String: {
        const rt::Picture* p = picture ? &*picture : nullptr;
        QString s = def->bound.show(p);
        if (p && p->kind() == rt::Picture::Kind::Text) s = p->formatText(s);
        if (isNumber()) return s.trimmed();
        while (!s.isEmpty() && s.back() == ' ') s.chop(1);
        return s;
      }
      case Kind::Box:
      case Kind::Line: break;
    }
    return {};
  }
};

struct Report::Band {
  const BandDef* def;
  std::vector<Control> controls;
};

// Band 0 is the page header, which band() never returns, so it is drawn only by startPage(). A
// control's size falls back to its band's, then the report's: report 10, band 0, control 0 gives
// 10 points.
Report::Report(const ReportDef& def) : def_(def), label_(QString::fromUtf8(def.label)), landscape_(def.landscape) {
  bands_.reserve(def_.bands.size() + 1);
  const auto make = [this](const BandDef& b) {
    Band band{&b, {}};
    const double bandSize = b.fontSize > 0 ? b.fontSize : def_.fontSize;
    for (const ControlDef& c : b.controls) {
      const double size = c.fontSize > 0 ? c.fontSize : bandSize;
      const bool bold = c.attrs & A_Bold;
      std::optional<rt::Picture> picture;
      // A control gets a picture only when its definition has a non-empty one.
      if (*c.picture) picture.emplace(c.picture);
      band.controls.push_back(Control{
          &c, std::move(picture), QString::fromUtf8(c.text), &TextMeasure::of(QString::fromUtf8(def_.font), size, bold),
          size,
          static_cast<std::uint8_t>((bold ? DrawItem::Bold : 0) | (c.attrs & A_Underline ? DrawItem::Underline : 0)),
          c.x, c.h, c.fill, (c.attrs & A_Hidden) != 0});
    }
    bands_.push_back(std::move(band));
  };
  make(def_.header);
  for (const BandDef& b : def_.bands) make(b);
}

Report::~Report() { discard(); }

QString Report::title() const { return QString::fromUtf8(def_.title); }

Report::Band* Report::band(const char* label) {
  for (std::size_t i = 1; i < bands_.size(); ++i)
    if (std::strcmp(bands_[i].def->label, label) == 0) return &bands_[i];
  return nullptr;
}

// Goes through every band, the header included, so one label can change several controls.
template <typename Change>
void Report::change(const char* label, Change change) {
  for (Band& b : bands_)
    for (Control& c : b.controls)
      if (std::strcmp(c.def->label, label) == 0) change(c);
}

void Report::hide(const char* label) { change(label, [](Control& c) { c.hidden = true; }); }
void Report::unhide(const char* label) { change(label, [](Control& c) { c.hidden = false; }); }
void Report::setHeight(const char* label, double mm) { change(label, [mm](Control& c) { c.h = mm; }); }
void Report::setFill(const char* label, const QColor& fill) { change(label, [&fill](Control& c) { c.fill = fill; }); }
void Report::setX(const char* label, double mm) { change(label, [mm](Control& c) { c.x = mm; }); }

// The sides are taken from the definition whatever its orientation: 210 × 297 gives 297 wide and
// 210 high in landscape. startPage() calls this so that a new page is sized too.
void Report::setLandscape(bool landscape) {
  landscape_ = landscape;
  for (auto& image : images_) {
    const double shortSide = std::min(def_.paperWidth, def_.paperHeight), longSide = std::max(def_.paperWidth, def_.paperHeight);
    image->width = landscape ? longSide : shortSide;
    image->height = landscape ? shortSide : longSide;
  }
}

void Report::open(PageQueue& pages) {
  // Drops the previous run's pages, stops its body and clears its print request and title.
  discard();
  pages_ = &pages;
  run_ = nextRun();
}

// A band's own height wins. Otherwise the lowest bottom of its controls counts, hidden ones
// included: y 2, h 5 and y 4, line height 4.2 give 8.2.
double Report::heightOf(const Band& band) const {
  if (band.def->height > 0) return band.def->height;
  double bottom = 0;
  for (const Control& c : band.controls) bottom = std::max(bottom, c.def->y + c.height());
  return bottom;
}

void Report::print(const char* label) {
  const Band* b = band(label);
  if (!isOpen() || !b) return;
  const double h = heightOf(*b);
  const double bottom = def_.top + def_.height;
  // With top 20 and height 250 the bottom is 270. At cursor 265 a band of 6 reaches 271 and starts
  // a new page. A band higher than 250 starts a page, overruns it, and the next band starts
  // another.
  if (!page_ || cursor_ + h > bottom + kEpsilon) startPage();
  put(*b, def_.left, cursor_);
  cursor_ += h;
}

void Report::pageBreak() { finishPage(); }

void Report::startPage() {
  // Finishing first lets the body pause only while no page is half filled. The page is named,
  // stored and listed before any band is drawn on it.
  finishPage();
  auto image = std::make_unique<PageImage>();
  image->number = static_cast<int>(images_.size()) + 1;
  image->font = QString::fromUtf8(def_.font);
  images_.push_back(std::move(image));
  page_ = images_.back().get();
  setLandscape(landscape_);
  names_.push_back(QString("%1:%2:%3").arg(label_).arg(run_).arg(page_->number));
  storePage(names_.back(), page_);
  PageRow row;
  row.SEITE = names_.back();
  pages_->add(row);
  cursor_ = def_.top;
  // The header's positions count from the paper's corner, not from the detail area.
  put(bands_.front(), 0, 0);
}

void Report::finishPage() {
  // A second break in a row finds no page and does nothing.
  if (!page_) return;
  page_->items.shrink_to_fit();
  page_->texts.squeeze();
  page_ = nullptr;
  // Between two pages the body of build() may stop for now: no page is then half filled.
  if (stepping_ && (wanted_ > 0 ? pageCount() >= wanted_ : slice_.nsecsElapsed() >= kStepNanoseconds))
    builder_->pause();
}

void Report::build(std::function<void()> body) {
  stopBuilding();
  if (!isOpen()) return;
  // The wrapper finishes the body's last page when the body returns.
  builder_ = std::make_unique<rt::win::Steps>([this, body = std::move(body)] {
    body();
    finishPage();
  });
  step(1);
  // A body that returned within page 1 needs no timer.
  if (!builder_) return;
  // The timer is made once per report and stays connected; an interval of 0 fires whenever the
  // event loop has time.
  if (!stepper_) {
    stepper_ = std::make_unique<QTimer>();
    QObject::connect(stepper_.get(), &QTimer::timeout, [this] {
      // A failure is told on the report's own thread, when it waits for a page or closes.
      try {
        step(0);
      } catch (...) {
        failure_ = std::current_exception();
      }
    });
  }
  stepper_->start(0);
}

void Report::step(int pages) {
  // The guard makes a nested call return at once, e.g. a timer tick or a waitForPage() reached
  // while the body runs.
  if (!builder_ || stepping_) return;
  // 0 makes finishPage() pause on time instead of on a page count.
  wanted_ = pages;
  stepping_ = true;
  slice_.start();
  bool more = false;
  try {
    more = builder_->resume();
  } catch (...) {
    // The builder is dropped before the rethrow, so building() is false and the timer stops.
    stepping_ = false;
    stopBuilding();
    throw;
  }
  stepping_ = false;
  if (!more) stopBuilding();
}

void Report::stopBuilding() {
  if (stepper_) stepper_->stop();
  builder_.reset();
}

bool Report::waitForPage(int number) {
  // The stored failure is cleared as it is thrown, so it is thrown only once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  // step(number) pauses once that many pages exist; false for numbers below 1 or beyond what the
  // body made.
  if (pageCount() < number) step(number);
  return number >= 1 && number <= pageCount();
}

void Report::put(const Band& band, double left, double top) {
  PageImage& page = *page_;
  for (const Control& c : band.controls) {
    if (c.hidden) continue;
    const ControlDef& d = *c.def;
    DrawItem item;
    // Positions are millimetres from the paper's corner.
    item.x = static_cast<float>(left + c.x);
    item.y = static_cast<float>(top + d.y);
    item.w = static_cast<float>(d.w);
    item.h = static_cast<float>(c.height());
    item.color = rgbaOr(d.color, qRgb(0, 0, 0));
    switch (d.kind) {
      case Kind::Box:
        item.kind = DrawItem::Kind::Box;
        item.color = rgbaOr(d.border, 0);
        item.fill = rgbaOr(c.fill, 0);
        break;
      case Kind::Line:
        item.kind = DrawItem::Kind::Line;
        // A line is horizontal, from x across w.
        item.h = 0;
        break;
      case Kind::Text:
      case Kind::String:
      case Kind::PageNumber: {
        QString text = c.value(page.number);
        // A tab or another control character in a stored text takes the place of a blank.
        for (QChar& ch : text)
          if (ch.category() == QChar::Other_Control) ch = u' ';
        double width = c.measure->width(text);
        double size = c.size;
        // A number too wide is shrunk, not cut, so no digit is lost: 10 points measuring 30 mm in
        // a 24 mm field give floor(10·24/30·10)/10 = 8.0 points.
        if (d.w > 0 && width > d.w + kEpsilon && c.isNumber()) {
          // A smaller size, in steps of a tenth of a point, so that no sizes pile up.
          size = std::floor(c.size * d.w / width * 10) / 10;
          const TextMeasure& smaller = TextMeasure::of(page.font, size, c.style & DrawItem::Bold);
          width = smaller.width(text);
          item.y += static_cast<float>(c.measure->ascent() - smaller.ascent());  // on the same baseline
        } else if (d.w > 0 && width > d.w + kEpsilon) {
          // Cut at the last character that fits.
          qsizetype n = 0;
          double used = 0;
          for (; n < text.size(); ++n) {
            const double next = used + c.measure->width(QStringView(text).mid(n, 1));
            if (next > d.w + kEpsilon) break;
            used = next;
          }
          text.truncate(n);
          width = used;
        }
        // An empty text adds no item: continue skips the push_back below.
        if (text.isEmpty()) continue;
        // Alignment uses the width after shrinking or cutting.
        if (d.attrs & A_Right) item.x += static_cast<float>(d.w - width);
        else if (d.attrs & A_Centre) item.x += static_cast<float>((d.w - width) / 2);
        item.kind = DrawItem::Kind::Text;
        item.style = c.style;
        item.size = static_cast<float>(size);
        item.w = static_cast<float>(width);
        // All texts of a page go into one string; the item keeps its start and length there.
        item.textStart = static_cast<std::uint32_t>(page.texts.size());
        item.textLength = static_cast<std::uint32_t>(text.size());
        page.texts += text;
        break;
      }
    }
    page.items.push_back(item);
  }
}

const PageImage* Report::page(int number) const {
  return number >= 1 && number <= pageCount() ? images_[number - 1].get() : nullptr;
}

PrintOutcome Report::close() {
  PrintOutcome outcome;
  // Only a printout needs the remaining pages; without one the body is stopped by discard().
  if (!failure_ && isOpen() && printRequested_ && building()) {
    rt::win::setWaitCursor(true);
    // The screen and the other windows get their turn between the steps.
    try {
      while (building() && !failure_) {
        step(0);
        if (building()) rt::win::yieldThread();
      }
    } catch (...) {
      failure_ = std::current_exception();
    }
    rt::win::setWaitCursor(false);
  }
  // A failure from the timer or from these steps drops the run's pages before it is thrown, and
  // nothing is printed.
  if (failure_) {
    discard();
    std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  if (isOpen() && printRequested_) {
    // Closes the last page, which no break may have finished.
    finishPage();
    std::vector<const PageImage*> pages;
    for (const auto& image : images_) pages.push_back(image.get());
    outcome = printPages(pages, documentTitle());
  }
  discard();
  return outcome;
}

void Report::discard() {
  // Stopping first keeps the body from adding pages after they are dropped. Clearing pages_ makes
  // isOpen() false, and the cleared title lets the next run fall back to the report's title.
  stopBuilding();
  for (const QString& name : names_) dropPage(name);
  names_.clear();
  images_.clear();
  page_ = nullptr;
  pages_ = nullptr;
  printRequested_ = false;
  documentTitle_.clear();
}

}  // namespace rt::report
