#pragma once
// The current printer, as the user has it: the system's default printer (or, without a default, the
// first one the system has). On a machine without any printer the current printer is a PDF file:
// each printed report then goes to a new file in the user's documents folder, named after the
// document's title. The printer choice dialog can make any printer of the system the current
// printer, or name a PDF file: the next printout goes to that file, and the later ones to new files
// beside it. Every PDF file is written under a name of its own beside its final name and takes that
// name only when it is whole; it never replaces a file of the user's unless the user confirmed that
// file in the dialog.
//
// Paper and PDF file come from one document: the page images drawn by Qt's PDF engine as PDF/A-1b,
// fonts embedded, edge to edge on the paper size chosen in the dialog, in portrait (the dialog's page
// setup offers neither landscape nor margins). The dialog's page range (for the next printout),
// copies, collation, page order and colour mode hold for both; a printer of the system is given the
// document as a job of its print service with the dialog's other options (two-sided, pages per
// sheet …).

#include "runtime/report/PageImage.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QIODevice;
class QPageSize;
class QWidget;

namespace rt::report {

// What printing did; the message is for the program's message window (German; empty when there is
// nothing to tell).
struct PrintOutcome {
  bool ok = true;        // false: nothing was printed, the message says why
  int pages = 0;         // pages sent (copies included)
  QString file;          // the PDF file written, when the current printer is a file
  QStringList message;   // one entry per line
};

// The name of the current printer for the user to read: the printer's name, or a short text that
// names the folder into which the reports go as PDF files.
QString currentPrinterName();

// Shows the system's printer choice dialog with `caption`, without waiting for it: `done` is called
// when the dialog has closed, with true when the user chose a printer (then the current one).
void choosePrinter(QWidget* parent, const QString& caption, std::function<void(bool chosen)> done);

// Sends the pages to the current printer as the printer dialog set it up; `title` is the document's
// title and names the PDF file. No pages (or none in the chosen range): nothing is printed.
// Meanwhile the wait cursor and, for a longer printout, its progress are shown, and the other
// windows go on.
PrintOutcome printPages(const std::vector<const PageImage*>& pages, const QString& title);

// Draws the pages as a PDF/A-1b document with `title` onto `device`, each scaled to fit `paper`
// (portrait). `between` is called every few milliseconds with the number of pages drawn. False when
// the device cannot be written.
bool writeDocument(QIODevice& device, const std::vector<const PageImage*>& pages, const QString& title,
                   const QPageSize& paper, bool grey, const std::function<void(int drawn)>& between = {});

// A file name in `folder` for a document of that title that no file has yet ("" when a thousand of
// them are taken). The rename into it takes it only while it is still free.
QString newPdfFile(const QString& folder, const QString& title);

}  // namespace rt::report
