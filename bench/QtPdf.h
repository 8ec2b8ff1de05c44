#pragma once
// The floor for writing a printout: Qt's PDF engine drawing the same page images in a bare loop
// (PDF/A-1b, A4, into memory), without progress, slices or files.

#include "runtime/report/PageImage.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

namespace bench {

// Milliseconds the bare loop takes.
inline double qtPdfMs(const std::vector<const rt::report::PageImage*>& pages) {
  QElapsedTimer t;
  t.start();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  const QRectF sheet = writer.pageLayout().fullRectPixels(writer.resolution());
  QPainter painter(&writer);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) writer.newPage();
    rt::report::render(painter, *pages[i], sheet);
  }
  painter.end();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace bench
