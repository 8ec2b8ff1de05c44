#pragma once
// What a user's tools make of a PDF file the program wrote: qpdf's structure check, the fonts as
// pdffonts lists them, the fonts after Ghostscript has rewritten the file, the document's title and
// creation date, and its text.

#include <QString>
#include <QStringList>
#include <string>

namespace testing_support {

struct PdfFont {
  QString name;   // without the subset prefix: "LiberationSans-Bold"
  bool embedded = false;
};

// The fonts of the file, one per font object.
QList<PdfFont> pdfFonts(const QString& file);
// The faults of the file, one a line, empty when it has none (a std::string, so that a failing test
// shows it as text): qpdf --check not clean, a font not embedded, no
// font at all, a font that Ghostscript's rewrite no longer has (bold read as regular), no title or
// creation date, not PDF/A-1b.
std::string pdfFaults(const QString& file);
// A field of pdfinfo ("Title", "CreationDate", "Pages").
QString pdfInfo(const QString& file, const QString& field);
// The text of the pages, pdftotext -layout; pages apart by a form feed.
QString pdfText(const QString& file);

}  // namespace testing_support
