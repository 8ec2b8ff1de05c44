/*
 * Runs the command-line PDF tools as child processes and parses what they print. pdfFonts reads
 * the font table below pdffonts' dashed rule. pdfInfo picks one field out of pdfinfo's output.
 * pdfFaults joins these with qpdf's check, a Ghostscript rewrite compared by font names, and a
 * search of the XMP metadata into one text of faults.
 */
#include "tests/support/PdfCheck.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace testing_support {
namespace {

// A code of -1 marks a run that timed out or did not exit normally, so callers treat it like a
// nonzero exit.
struct Run {
  int code = -1;
  QString out;
};

Run run(const QString& program, const QStringList& args) {
  QProcess p;
  // Merging stderr into stdout lets a fault quote the tool's own error text.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // A run that takes longer than 120000 ms fails, and its output is replaced by a note naming the
  // program.
  if (!p.waitForFinished(120000)) return {-1, program + " did not finish"};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// Compared as sets, so the order of font objects and repeated names do not count after the
// Ghostscript rewrite.
QSet<QString> names(const QList<PdfFont>& fonts) {
  QSet<QString> s;
  for (const PdfFont& f : fonts) s.insert(f.name);
  return s;
}

}  // namespace

QList<PdfFont> pdfFonts(const QString& file) {
  QList<PdfFont> fonts;
  const QStringList lines = run("pdffonts", {file}).out.split('\n');
  bool table = false;
  for (const QString& line : lines) {
    if (line.startsWith("----")) {
      table = true;
      continue;
    }
    if (!table || line.trimmed().isEmpty()) continue;
    // name type... encoding emb sub uni object ID: the name is the first word, emb the fifth from the end.
    const QStringList w = line.split(' ', Qt::SkipEmptyParts);
    // Rows with fewer than seven words cannot hold a name and the trailing columns, so they are
    // skipped.
    if (w.size() < 7) continue;
    QString name = w.first();
    // Drops a six-character subset tag and its '+', so "ABCDEF+LiberationSans" becomes
    // "LiberationSans".
    if (name.size() > 7 && name[6] == '+') name = name.mid(7);
    fonts.append({name, w[w.size() - 5] == "yes"});
  }
  return fonts;
}

QString pdfInfo(const QString& file, const QString& field) {
  // The field is matched line by line and taken literally; if the field is missing, the result is
  // empty.
  const QRegularExpression re("^" + QRegularExpression::escape(field) + ":\\s*(.*)$", QRegularExpression::MultilineOption);
  return re.match(run("pdfinfo", {file}).out).captured(1).trimmed();
}

QString pdfText(const QString& file) { return run("pdftotext", {"-layout", file, "-"}).out; }

std::string pdfFaults(const QString& file) {
  QStringList faults;
  const Run check = run("qpdf", {"--check", file});
  if (check.code != 0) faults << "qpdf --check: " + check.out.trimmed();
  const QList<PdfFont> fonts = pdfFonts(file);
  if (fonts.isEmpty()) faults << "pdffonts lists no font";
  for (const PdfFont& f : fonts)
    if (!f.embedded) faults << "font not embedded: " + f.name;
  // Ghostscript keeps each font as it is embedded: a bold stays bold.
  QTemporaryDir dir;
  const QString again = dir.filePath("gs.pdf");
  // The rewritten copy goes into the temporary folder, which is removed when the function returns.
  const Run gs = run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", again, file});
  if (gs.code != 0) faults << "gs: " + gs.out.trimmed();
  else if (names(pdfFonts(again)) != names(fonts))
    faults << "fonts after gs: " + QStringList(names(pdfFonts(again)).values()).join(",") + " instead of " +
                  QStringList(names(fonts).values()).join(",");
  if (pdfInfo(file, "Title").isEmpty()) faults << "no title";
  if (pdfInfo(file, "CreationDate").isEmpty()) faults << "no creation date";
  const Run meta = run("pdfinfo", {"-meta", file});
  // Accepts both the attribute form (pdfaid:part="1) and the element form (pdfaid:part>1).
  if (!meta.out.contains(QRegularExpression(R"(pdfaid:part(="|>)1)")))
    faults << "no PDF/A identification in the metadata";
  return faults.join("\n").toStdString();
}

}  // namespace testing_support
