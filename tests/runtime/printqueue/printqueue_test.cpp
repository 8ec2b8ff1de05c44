// Printing on a real print queue: a private print service (scripts/print-queue.sh, started by
// ctest before these tests and stopped after them) with a PDF printer "TavikPDF" that writes each
// job to a file. The printer is chosen in the real printer dialog, as the user does, and what the
// queue wrote is read back.

#include "runtime/report/Printer.h"
#include "runtime/report/Report.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace rt::report;
using testing_support::clickOn;
using testing_support::typeOver;

namespace {

// The private service: its folder and socket come from ctest; TestMain points CUPS_SERVER there.
QString queueFolder() { return QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath(); }
QString queueOutput() { return queueFolder() + "/out/job.pdf"; }

int sh(const QString& command) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start("bash", {"-c", command});
  p.waitForFinished(60000);
  return p.exitCode();
}

rt::String<40> ZEILE;
rt::String<40> FETT;

// One page per band: the header shows the page number, the band a text and a bold text.
const ReportDef kSeiten{
    .label = "Q$REP",
    .title = "Probe: Warteschlange",
    .header = {.label = "?HEADER",
               .controls = {{.label = "?SEITE1", .kind = Kind::Text, .text = "Seite", .x = 170, .y = 13},
                            {.label = "?SEITE2", .kind = Kind::PageNumber, .picture = "@N_8", .x = 182, .y = 13,
                             .w = 10, .attrs = A_Right}}},
    .bands = {{.label = "?SEITE",
               .height = 242,
               .controls = {{.label = "?ZEILE", .kind = Kind::String, .x = 0, .y = 0, .bound = ZEILE},
                            {.label = "?FETT", .kind = Kind::String, .x = 0, .y = 10, .bound = FETT, .attrs = A_Bold}}}}};

class PrintQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariable("CUPS_SERVER").isEmpty());
    ASSERT_TRUE(QFileInfo(qEnvironmentVariable("CUPS_SERVER")).exists())
        << "the private print service is not running (ctest starts it: scripts/print-queue.sh)";
    QFile::remove(queueOutput());
  }

  // The printer dialog as the user fills it: the printer chosen in the list, then the options.
  // `change` works on the open dialog before "Print" is pressed.
  void choose(const QString& printer, const std::function<void(QPrintDialog&)>& change = {}) {
    bool done = false, chosen = false;
    choosePrinter(nullptr, "Drucker auswählen", [&](bool c) {
      done = true;
      chosen = c;
    });
    QPrintDialog* d = nullptr;
    for (int i = 0; i < 200 && !(d = testing_support::shown<QPrintDialog>()); ++i) QTest::qWait(10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Drucker auswählen");
    auto* printers = d->findChild<QComboBox*>("printers");
    ASSERT_NE(printers, nullptr);
    clickOn(printers);
    QTest::keyClick(printers, Qt::Key_Home);
    for (int i = 0; i < printers->count() && printers->currentText() != printer; ++i)
      QTest::keyClick(printers, Qt::Key_Down);
    ASSERT_EQ(printers->currentText(), printer);
    // The options lie behind the "Options >>" button.
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text().contains("Option") && b->isVisible()) clickOn(b);
    if (change) change(*d);
    auto* buttons = d->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QAbstractButton* print = nullptr;
    for (QAbstractButton* b : buttons->buttons())
      if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) print = b;
    ASSERT_NE(print, nullptr);
    clickOn(print);
    for (int i = 0; i < 200 && !done; ++i) QTest::qWait(10);
    ASSERT_TRUE(done && chosen);
    EXPECT_EQ(currentPrinterName(), printer);
  }

  // Prints the five pages, "Inhalt 1" … "Inhalt 5".
  PrintOutcome print() {
    PageQueue seiten;
    Report report(kSeiten);
    report.open(seiten);
    for (int i = 1; i <= 5; ++i) {
      ZEILE = QString("Inhalt %1\tmit Tab").arg(i);
      FETT = "Fett gedruckt";
      report.print("?SEITE");
    }
    report.setDocumentTitle("Probe 01.11.2026-30.11.2026");
    report.printOnClose();
    return report.close();
  }

  // What the queue wrote, when every job has gone through.
  QString printed() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
      QProcess p;
      p.start("lpstat", {"-o", "TavikPDF"});
      p.waitForFinished(10000);
      if (p.readAllStandardOutput().trimmed().isEmpty() && QFileInfo(queueOutput()).size() > 0) return queueOutput();
      QTest::qWait(100);
    }
    return {};
  }
};

// Pages 2 to 3, two collated copies: the queue prints 2, 3, 2, 3, every text whole, with its fonts.
TEST_F(PrintQueueTest, PageRangeAndCopiesChosenInTheDialogReachThePaper) {
  choose("TavikPDF", [](QPrintDialog& d) {
    clickOn(d.findChild<QRadioButton*>("printRange"));
    typeOver(d.findChild<QSpinBox*>("from"), "2");
    typeOver(d.findChild<QSpinBox*>("to"), "3");
    typeOver(d.findChild<QSpinBox*>("copies"), "2");
  });
  const PrintOutcome out = print();
  ASSERT_TRUE(out.ok) << out.message.join(" ").toStdString();
  EXPECT_EQ(out.pages, 4);
  EXPECT_TRUE(out.message.isEmpty());

  const QString file = printed();
  ASSERT_FALSE(file.isEmpty()) << "the queue wrote nothing";
  EXPECT_EQ(testing_support::pdfInfo(file, "Pages"), "4");
  const QStringList pages = testing_support::pdfText(file).split('\f', Qt::SkipEmptyParts);
  QStringList shown;
  for (const QString& p : pages)
    if (!p.trimmed().isEmpty()) shown << p.simplified();
  ASSERT_EQ(shown.size(), 4);
  for (int i = 0; i < 4; ++i) {
    const int page = i % 2 == 0 ? 2 : 3;
    EXPECT_TRUE(shown[i].contains(QString("Seite %1").arg(page))) << shown[i].toStdString();
    EXPECT_TRUE(shown[i].contains(QString("Inhalt %1 mit Tab").arg(page))) << shown[i].toStdString();
    EXPECT_TRUE(shown[i].contains("Fett gedruckt"));
  }
  // What the queue made of the program's document keeps its fonts embedded, bold kept by Ghostscript.
  const QList<testing_support::PdfFont> fonts = testing_support::pdfFonts(file);
  ASSERT_FALSE(fonts.isEmpty());
  bool bold = false;
  for (const auto& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.name.toStdString();
    bold = bold || f.name.contains("Bold");
  }
  EXPECT_TRUE(bold);
  EXPECT_EQ(sh("qpdf --check '" + file + "' >/dev/null"), 0);
}

// A printer that went away after the choice, a printer that refuses jobs and a print service that
// is gone: each is said in German, and nothing is reported as printed.
TEST_F(PrintQueueTest, AFailedJobIsSaidAndNeverReportedAsPrinted) {
  const QString weg = queueFolder() + "/out/weg.pdf";
  ASSERT_EQ(sh("lpadmin -p TavikWeg -E -v 'file://" + weg + "' -P '" + queueFolder() + "/ppd/TavikPDF.ppd' 2>/dev/null"), 0);
  choose("TavikWeg");
  ASSERT_EQ(sh("lpadmin -x TavikWeg"), 0);
  PrintOutcome out = print();
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.pages, 0);
  EXPECT_EQ(out.message.join(" | ").toStdString(), "Der Ausdruck wurde nicht gedruckt: | Den Drucker \"TavikWeg\" gibt es nicht mehr.");
  EXPECT_FALSE(QFileInfo::exists(weg));

  choose("TavikPDF");
  ASSERT_EQ(sh("cupsreject TavikPDF"), 0);
  out = print();
  sh("cupsaccept TavikPDF");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message.join(" | ").toStdString(), "Der Ausdruck wurde nicht gedruckt: | Der Drucker \"TavikPDF\" nimmt keine Aufträge an.");

  // The service stopped after the choice, and started again for the tests after this one.
  const QString script = QDir(QStringLiteral(TAVIK_SOURCE_DIR)).filePath("scripts/print-queue.sh");
  ASSERT_EQ(sh("bash '" + script + "' stop '" + queueFolder() + "'"), 0);
  out = print();
  const int restarted = sh("bash '" + script + "' start '" + queueFolder() + "' >/dev/null");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.pages, 0);
  EXPECT_EQ(out.message.join(" | ").toStdString(), "Der Ausdruck wurde nicht gedruckt: | Der Druckdienst ist nicht erreichbar.");
  ASSERT_EQ(restarted, 0);
}

}  // namespace
