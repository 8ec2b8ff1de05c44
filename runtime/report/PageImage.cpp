/*
 * Draws page images onto a painter and keeps them by name. render scales the page's millimetres to
 * the target rectangle per axis and paints every visible box fill in a first pass. It then paints
 * borders, rules and texts in item order, setting a font only when the style or size changes. The
 * store maps names to images that it does not own or free.
 */
#include "runtime/report/PageImage.h"

#include "runtime/report/TextMeasure.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace rt::report {
namespace {

constexpr double kLineMm = 0.2;  // rules and box borders

QHash<QString, const PageImage*>& store() {
  static QHash<QString, const PageImage*> pages;
  return pages;
}

}  // namespace

// Counts the reserved capacity, not the used size, of the items and texts.
std::size_t PageImage::bytes() const {
  return sizeof(PageImage) + items.capacity() * sizeof(DrawItem) +
         static_cast<std::size_t>(texts.capacity()) * sizeof(QChar);
}

void render(QPainter& painter, const PageImage& page, const QRectF& target, bool grey) {
  const double sx = target.width() / page.width, sy = target.height() / page.height;
  const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
  const auto at = [&](double x, double y) { return QPointF(target.left() + x * sx, target.top() + y * sy); };
  // At least one device pixel: a preview at 4 pixels per millimetre gets 1 rather than 0.8.
  const double lineWidth = std::max(1.0, kLineMm * sy);
  const auto colour = [grey](QRgb c) {
    const int g = qGray(c);
    return grey ? QColor(g, g, g, qAlpha(c)) : QColor::fromRgba(c);
  };

  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // Fonts change rarely from one item to the next: each is set only when it does.
  int fontStyle = -1;
  float fontSize = -1;
  double ascent = 0;
  const auto rectOf = [&](const DrawItem& item) { return QRectF(at(item.x, item.y), QSizeF(item.w * sx, item.h * sy)); };
  // Fills are the background: a band's box never covers what the band above it lets hang into it
  // (descenders, underlines).
  for (const DrawItem& item : page.items)
    if (item.kind == DrawItem::Kind::Box && qAlpha(item.fill)) painter.fillRect(rectOf(item), colour(item.fill));
  for (const DrawItem& item : page.items) {
    const QColor color = colour(item.color);
    switch (item.kind) {
      case DrawItem::Kind::Box:
        if (qAlpha(item.color)) {
          painter.setPen(QPen(color, lineWidth));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(rectOf(item));
        }
        break;
      case DrawItem::Kind::Line:
        painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(at(item.x, item.y), at(item.x + item.w, item.y));
        break;
      case DrawItem::Kind::Text: {
        if (item.style != fontStyle || item.size != fontSize) {
          fontStyle = item.style;
          fontSize = item.size;
          const bool bold = item.style & DrawItem::Bold;
          QFont font = TextMeasure::drawingFont(page.font, bold, item.style & DrawItem::Underline);
          // The device's points for the size on paper: points -> millimetres -> device pixels.
          font.setPointSizeF(item.size * (25.4 / 72) * sy * 72 / dpi);
          painter.setFont(font);
          ascent = TextMeasure::of(page.font, item.size, bold).ascent();
        }
        const QStringView text = page.text(item);
        painter.setPen(color);
        // drawText takes the baseline, so the ascent moves down from the item's top; fromRawData
        // draws straight from the page's text buffer without copying it.
        painter.drawText(at(item.x, item.y + ascent), QString::fromRawData(text.data(), text.size()));
        break;
      }
    }
  }
  // Restores the caller's pen, brush, font and hints.
  painter.restore();
}

const PageImage* pageImage(QStringView name) { return store().value(name.toString(), nullptr); }
// Insert replaces any image stored under the same name.
void storePage(const QString& name, const PageImage* page) { store().insert(name, page); }
void dropPage(const QString& name) { store().remove(name); }

}  // namespace rt::report
