#include "runtime/report/Printer.h"

#include "platform/FileHandle.h"
#include "platform/Files.h"
#include "platform/PrintQueue.h"
#include "platform/ShellFolders.h"
#include "runtime/window/Threads.h"
#include "runtime/window/Window.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <algorithm>
#include <memory>

namespace rt::report {
namespace {

// How long the drawing goes on before the screen and the other windows have their turn.
constexpr qint64 kSliceMs = 20;
// A printout of this many pages shows how far it has come.
constexpr int kProgressFrom = 50;
// The job options that Qt's printer dialog keeps for the print service (pages per sheet, page set,
// banners …), as name, value, name, value.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The current printer: a printer of the system, or a PDF printer. Neither is painted on: the
// printer holds what the dialog chose. A PDF printer writes each printout to a file of its own,
// written beside its name and renamed when whole. TAVIK_PRINTER_PDF=1 makes it the PDF printer
// whatever printers there are.
struct Current {
  std::unique_ptr<QPrinter> printer;
  QString folder;             // where the printouts to PDF go; empty: the documents folder
  QString named;              // the file named in the printer dialog, for the next printout alone
  bool namedExisted = false;  // … which existed when the user confirmed it, so the dialog asked
  bool toPdf() const { return printer->outputFormat() == QPrinter::PdfFormat; }
};

Current& current() {
  static Current c;
  if (!c.printer) {
    QPrinterInfo info;
    if (qEnvironmentVariableIntValue("TAVIK_PRINTER_PDF") != 1) {
      info = QPrinterInfo::defaultPrinter();
      const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
      if (info.isNull() && !all.isEmpty()) info = all.first();
    }
    if (info.isNull()) {
      c.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
      c.printer->setOutputFormat(QPrinter::PdfFormat);
      c.printer->setOutputFileName({});
      c.printer->setPageSize(QPageSize(QPageSize::A4));  // the reports' own paper
    } else {
      c.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
  }
  return c;
}

QString documentsFolder() { return platform::shellFolder("Personal"); }

QString pdfFolder(const Current& c) { return c.folder.isEmpty() ? documentsFolder() : c.folder; }

// `base` + ".pdf", or + " (2).pdf" and so on: the first that no file has.
QString unusedName(const QString& base) {
  for (int n = 1; n < 1000; ++n) {
    const QString name = n == 1 ? base + ".pdf" : base + QString(" (%1).pdf").arg(n);
    if (!platform::entryExists(name)) return name;
  }
  return {};
}

QString fileNameOf(QString title) {
  static const QString unfit = QStringLiteral("\\:*?\"<>|");
  for (QChar& c : title)
    if (c == '/') c = '-';
    else if (c < QChar(' ') || unfit.contains(c)) c = '_';
  title = title.trimmed();
  return title.isEmpty() ? QStringLiteral("Ausdruck") : title;
}

// The pages as the dialog chose them: those of the page range, in the page order, each copy when
// the document itself carries the copies (collated: the whole set after set; else page by page).
std::vector<const PageImage*> chosenPages(const QPrinter& printer, const std::vector<const PageImage*>& pages,
                                          bool copiesInDocument) {
  std::vector<const PageImage*> chosen;
  const QPageRanges range = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  for (const PageImage* page : pages)
    if (range.isEmpty() || range.contains(page->number)) chosen.push_back(page);
  if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(chosen.begin(), chosen.end());
  const int copies = copiesInDocument ? std::max(1, printer.copyCount()) : 1;
  if (copies == 1) return chosen;
  std::vector<const PageImage*> all;
  if (printer.collateCopies()) {
    for (int c = 0; c < copies; ++c) all.insert(all.end(), chosen.begin(), chosen.end());
  } else {
    for (const PageImage* page : chosen) all.insert(all.end(), copies, page);
  }
  return all;
}

// The wait cursor, and for a longer printout a progress window, while the document is made; the
// screen and the other windows get their turn every few milliseconds.
class Progress {
 public:
  Progress(const QString& title, int pages) : pages_(pages) {
    rt::win::setWaitCursor(true);
    if (pages >= kProgressFrom) {
      window_ = std::make_unique<QProgressDialog>(QString(), QString(), 0, pages);
      window_->setWindowTitle(title);
      window_->setMinimumDuration(0);
      window_->setAutoReset(false);
      show(0);
    }
    rt::win::yieldThread();  // what closed before (the preview) leaves the screen first
  }
  ~Progress() {
    window_.reset();
    rt::win::setWaitCursor(false);
  }
  void show(int drawn) {
    if (!window_) return;
    window_->setLabelText(QString("Der Ausdruck wird geschrieben: Seite %1 von %2").arg(drawn).arg(pages_));
    window_->setValue(drawn);
  }
  void handOver() {
    if (window_) window_->setLabelText("Der Ausdruck wird an den Drucker übergeben …");
  }

 private:
  int pages_;
  std::unique_ptr<QProgressDialog> window_;
};

PrintOutcome failed(const QString& line1, const QString& line2) { return {false, 0, {}, {line1, line2}}; }

// A page range beyond the report's pages: nothing is printed, and the message says so.
PrintOutcome nothingChosen(const std::vector<const PageImage*>& pages) {
  return failed("Der Ausdruck wurde nicht gedruckt:", "Der gewählte Seitenbereich enthält keine Seite des Ausdrucks (" +
                                                          QString::number(pages.size()) + " Seiten).");
}

PrintOutcome toPrinter(QPrinter& printer, const std::vector<const PageImage*>& pages, const QString& title) {
  const int copies = std::max(1, printer.copyCount());
  const std::vector<const PageImage*> chosen = chosenPages(printer, pages, false);
  if (chosen.empty()) return nothingChosen(pages);
  const QString notPrinted = "Der Ausdruck wurde nicht gedruckt:";

  QByteArray document;
  {
    Progress progress(title, static_cast<int>(chosen.size()));
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    if (!writeDocument(buffer, chosen, title, printer.pageLayout().pageSize(),
                       printer.colorMode() == QPrinter::GrayScale, [&](int drawn) { progress.show(drawn); }))
      return failed(notPrinted, "Das Dokument für den Drucker konnte nicht erstellt werden.");

    // The options as Qt's own print engine gives them to the print service.
    QList<QPair<QByteArray, QByteArray>> options;
    const auto option = [&options](const QByteArray& name, const QByteArray& value) { options.append({name, value}); };
    option("media", printer.pageLayout().pageSize().key().toUtf8());
    if (copies > 1) option("copies", QByteArray::number(copies));
    if (copies > 1 && printer.collateCopies()) option("Collate", "True");
    switch (printer.duplex()) {
      case QPrinter::DuplexNone: option("sides", "one-sided"); break;
      case QPrinter::DuplexAuto:
      case QPrinter::DuplexLongSide: option("sides", "two-sided-long-edge"); break;
      case QPrinter::DuplexShortSide: option("sides", "two-sided-short-edge"); break;
    }
    if (printer.colorMode() == QPrinter::GrayScale) option("print-color-mode", "monochrome");
    const QStringList more = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < more.size(); i += 2) option(more[i].toUtf8(), more[i + 1].toUtf8());

    progress.handOver();
    platform::PrintJob job;
    bool sent = job.start(printer.printerName(), title, options);
    constexpr qsizetype kPart = 256 * 1024;
    for (qsizetype at = 0; sent && at < document.size(); at += kPart) {
      sent = job.write(document.mid(at, kPart));
      rt::win::yieldThread();
    }
    if (!sent || !job.finish()) return failed(notPrinted, job.error());
  }
  return {true, static_cast<int>(chosen.size()) * copies, {}, {}};
}

PrintOutcome toPdfFile(Current& c, const std::vector<const PageImage*>& pages, const QString& title) {
  const std::vector<const PageImage*> chosen = chosenPages(*c.printer, pages, true);
  if (chosen.empty()) return nothingChosen(pages);
  // The file named in the printer dialog serves this printout alone; it is replaced only when it
  // existed as the user confirmed it, so that the dialog asked. Every other printout gets a new file.
  QString file = c.named;
  const bool replace = !file.isEmpty() && c.namedExisted;
  c.named.clear();
  const QString folder = file.isEmpty() ? pdfFolder(c) : QFileInfo(file).absolutePath();
  if (file.isEmpty()) file = newPdfFile(folder, title);
  const auto cannotMake = [&folder] {
    return failed("Die PDF-Datei des Ausdrucks konnte nicht angelegt werden im Ordner:", QDir::toNativeSeparators(folder));
  };
  if (file.isEmpty()) return cannotMake();
  // What killed printouts left half-written in the folder goes first.
  platform::deleteLeftoversIn(folder, "*.pdf");
  int code = 0;
  const QString temp = platform::newFileBeside(file, &code);
  if (temp.isEmpty()) return cannotMake();

  bool written = false;
  {
    Progress progress(title, static_cast<int>(chosen.size()));
    QFile out(temp);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      written = writeDocument(out, chosen, title, c.printer->pageLayout().pageSize(),
                              c.printer->colorMode() == QPrinter::GrayScale, [&](int drawn) { progress.show(drawn); });
      // A full disk shows only when the last buffered bytes go out.
      written = written && out.flush() && out.error() == QFileDevice::NoError;
      out.close();
      written = written && out.error() == QFileDevice::NoError;
    }
  }
  code = written ? platform::putInPlace(temp, file, replace) : platform::FileGeneralFailure;
  // A file that took the name meanwhile stays; the printout takes the next free name.
  for (int tries = 0; code == platform::FileAlreadyExists && tries < 100; ++tries) {
    file = newPdfFile(folder, title);
    code = file.isEmpty() ? platform::FileGeneralFailure : platform::putInPlace(temp, file, false);
  }
  if (code != platform::FileOk) {
    platform::deleteFile(temp);
    return failed("Die PDF-Datei des Ausdrucks konnte nicht geschrieben werden:", QDir::toNativeSeparators(file));
  }
  return {true, static_cast<int>(chosen.size()), file,
          {"Der Ausdruck wurde als PDF-Datei gespeichert:", QDir::toNativeSeparators(file)}};
}

// Keeps the printer dialog from offering what the printout does not honour: the page setup of its
// properties shows neither landscape nor margins (the reports are portrait, drawn edge to edge).
class PortraitOnly : public QObject {
 public:
  explicit PortraitOnly(QPrintDialog* dialog) : QObject(dialog) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* w = event->type() == QEvent::Show ? qobject_cast<QWidget*>(object) : nullptr;
    if (w && w->isWindow() && w->parent() == parent()) {
      for (const char* name : {"landscape", "reverseLandscape", "reversePortrait"})
        if (auto* option = w->findChild<QWidget*>(name)) option->hide();
      if (auto* margin = w->findChild<QWidget*>("topMargin")) margin->parentWidget()->hide();
    }
    return false;
  }
};

}  // namespace

QString currentPrinterName() {
  const Current& c = current();
  if (!c.toPdf()) return c.printer->printerName();
  if (!c.named.isEmpty()) return "PDF-Datei " + QDir::toNativeSeparators(c.named);
  return "PDF-Datei in " + QDir::toNativeSeparators(pdfFolder(c));
}

void choosePrinter(QWidget* parent, const QString& caption, std::function<void(bool chosen)> done) {
  Current& c = current();
  // The dialog offers a PDF file that does not exist yet, in the folder of the printouts.
  if (c.toPdf()) c.printer->setOutputFileName(c.named.isEmpty() ? unusedName(pdfFolder(c) + "/Ausdruck") : c.named);
  auto* dialog = new QPrintDialog(c.printer.get(), parent);
  dialog->setWindowTitle(caption);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The page range counts whatever the report's length turns out to be; there is no selection and
  // no current page to print.
  dialog->setMinMax(1, 99999);
  dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  new PortraitOnly(dialog);
  QObject::connect(dialog, &QDialog::finished, [&c, done = std::move(done)](int result) {
    const bool chosen = result == QDialog::Accepted;
    if (chosen) {
      const QString file = c.toPdf() ? c.printer->outputFileName() : QString();
      c.named = file;
      c.namedExisted = !file.isEmpty() && platform::entryExists(file);
      if (!file.isEmpty()) c.folder = QFileInfo(file).absolutePath();
    }
    // The reports are portrait on every paper.
    c.printer->setPageOrientation(QPageLayout::Portrait);
    // The PDF printer writes nothing by itself: printPages gives every printout its own file.
    if (c.toPdf()) c.printer->setOutputFileName({});
    if (done) done(chosen);
  });
  dialog->open();
}

QString newPdfFile(const QString& folder, const QString& title) { return unusedName(folder + "/" + fileNameOf(title)); }

bool writeDocument(QIODevice& device, const std::vector<const PageImage*>& pages, const QString& title,
                   const QPageSize& paper, bool grey, const std::function<void(int drawn)>& between) {
  QPdfWriter writer(&device);
  writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
  writer.setTitle(title);
  writer.setCreator("Tavik");
  writer.setPageLayout(QPageLayout(paper.isValid() ? paper : QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  const QRectF sheet = writer.pageLayout().fullRectPixels(writer.resolution());
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  QElapsedTimer slice;
  slice.start();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0 && !writer.newPage()) {
      painter.end();
      return false;
    }
    // The page keeps its proportions, at the top of the paper and in its middle.
    const PageImage& page = *pages[i];
    const double scale = std::min(sheet.width() / page.width, sheet.height() / page.height);
    const QSizeF size(page.width * scale, page.height * scale);
    render(painter, page, QRectF(QPointF(sheet.left() + (sheet.width() - size.width()) / 2, sheet.top()), size), grey);
    if (between && slice.elapsed() >= kSliceMs) {
      between(static_cast<int>(i + 1));
      rt::win::yieldThread();
      slice.restart();
    }
  }
  return painter.end();
}

PrintOutcome printPages(const std::vector<const PageImage*>& pages, const QString& title) {
  if (pages.empty()) return {};
  Current& c = current();
  const PrintOutcome outcome = c.toPdf() ? toPdfFile(c, pages, title) : toPrinter(*c.printer, pages, title);
  // A page range chosen in the dialog serves the next printout alone: the report after it is a
  // different one.
  c.printer->setPrintRange(QPrinter::AllPages);
  c.printer->setPageRanges({});
  return outcome;
}

}  // namespace rt::report
