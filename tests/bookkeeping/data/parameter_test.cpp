/*
 * Tests loading and saving the settings record PARA through the file named by PARAPFAD: the
 * defaults of a first start, a full round trip of every field, older and damaged files, a save
 * killed part-way in another process, and files held by others. The fixture points PARAPFAD into a
 * temporary folder and fixes today's date, so the default period can be predicted. stored() reads
 * the file's raw records by number, and store() writes a hand-made file. Modes registered with
 * TAVIK_CHILD_MODE run in a second process of this test program, started with "--child=name", so a
 * save can be killed or a load kept out of a locked file.
 */
#include "bookkeeping/data/Dateien.h"
#include "bookkeeping/data/Parameter.h"
#include "runtime/isam/Errors.h"
#include "runtime/window/Window.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>

using testing_support::MessageAnswers;
using testing_support::TempFolder;

namespace {

struct ParameterTest : ::testing::Test {
  TempFolder folder;
  void SetUp() override {
    PARA = PARA_T{};
    PARAPFAD = folder.file("Para.dat");
    // With today fixed at 15 July 2026, the default period is 1 to 31 July.
    rt::setTodayForTesting(rt::dayNumber(2026, 7, 15));
  }
  void TearDown() override {
    rt::setTodayForTesting(0);
    PARA = PARA_T{};
  }

  // Every record of "Para.dat", by number.
  std::map<int, QString> stored() {
    std::map<int, QString> out;
    EXPECT_EQ(PARADATEI.open(rt::isam::AccessMode::ReadWriteDenyNone), 0);
    PARADATEI.clear();
    PARADATEI.set(PARA_KEYNR);
    while (PARADATEI.next() == 0) out[PARAREC.NR] = PARAREC.INHALT.full();
    PARADATEI.close();
    return out;
  }
  void store(const std::map<int, QString>& values) {
    // create() gives an empty file, so only the given records exist.
    PARADATEI.create();
    ASSERT_EQ(PARADATEI.open(rt::isam::AccessMode::ReadWriteDenyNone), 0);
    for (const auto& [nr, text] : values) {
      PARAREC.NR = static_cast<std::int16_t>(nr);
      PARAREC.INHALT = text;
      ASSERT_EQ(PARADATEI.add(), 0);
    }
    PARADATEI.close();
  }
};

}  // namespace

TEST_F(ParameterTest, AFirstLoadWithoutTheFileGivesEveryDefaultAndWritesNothing) {
  MessageAnswers answers;
  // Without a file the load shows no message, creates an empty file and writes no record into it.
  ParameterLaden();
  EXPECT_TRUE(answers.texts().isEmpty());
  EXPECT_EQ(PARA.MWST_1, 0);
  EXPECT_EQ(PARA.MWST_2, 19);
  EXPECT_EQ(PARA.MWST_3, 7);
  EXPECT_EQ(PARA.MWST_4, 0);
  EXPECT_EQ(PARA.MWST_5, 0);
  EXPECT_EQ(rt::dayNumber(PARA.VONSUMMENDATUM), rt::dayNumber(2026, 7, 1));
  EXPECT_EQ(rt::dayNumber(PARA.BISSUMMENDATUM), rt::dayNumber(2026, 7, 31));
  EXPECT_EQ(PARA.TASTATUR, 2);
  EXPECT_EQ(PARA.BUCHUNGSART, 1);
  EXPECT_EQ(PARA.ZEILENABHEBEN, 1);
  EXPECT_EQ(PARA.ACROBATHILFE, 1);
  EXPECT_EQ(PARA.FENSTERXY, 0);
  // All 17 window values and all 15 layout values default to zero.
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(PARA.FENSTERDATEN.wert(i), 0);
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(PARA.SCHEMADATEN.wert(i), 0);
  EXPECT_TRUE(PARA.NAME.isBlank());
  EXPECT_TRUE(PARA.LISTENFORMAT[2].isBlank());
  EXPECT_TRUE(QFile::exists(folder.file("Para.dat")));
  EXPECT_TRUE(stored().empty());
}

TEST_F(ParameterTest, TheDefaultPeriodInDecemberEndsOnTheThirtyFirst) {
  rt::setTodayForTesting(rt::dayNumber(2026, 12, 10));
  ParameterLaden();
  EXPECT_EQ(rt::dayNumber(PARA.VONSUMMENDATUM), rt::dayNumber(2026, 12, 1));
  EXPECT_EQ(rt::dayNumber(PARA.BISSUMMENDATUM), rt::dayNumber(2026, 12, 31));
}

TEST_F(ParameterTest, SaveThenLoadGivesEveryFieldBack) {
  PARA.MWST_2 = 16;
  PARA.MWST_3 = 7.5;
  PARA.MWST_4 = 10.7;
  // A value this small checks that fractions are not rounded away on the way through the text
  // record.
  PARA.MWST_5 = 0.001;
  PARA.VONSUMMENDATUM = rt::dateOf(rt::dayNumber(2024, 10, 1));
  PARA.BISSUMMENDATUM = rt::dateOf(rt::dayNumber(2024, 12, 31));
  PARA.FENSTERXY = 1;
  PARA.TASTATUR = 1;
  for (int i = 1; i <= 16; ++i) PARA.FENSTERDATEN.setzeWert(i, i % 2 ? -4 * i : 300 + i);
  PARA.FENSTERDATEN.setzeWert(17, 1);
  PARA.BUCHUNGSART = 3;
  // The name is stored in 20-character records (28 and 43 below), so this blank ends the first
  // record and must not be trimmed away.
  PARA.NAME = "Erika Mustermann-Ga bler";  // the 20th character is a blank
  ASSERT_EQ(PARA.NAME[19], ' ');
  PARA.NAME2 = "Übersetzungen & Lektorat, Köln-Süd GmbH";
  PARA.STRASSE = "Straße 1";
  PARA.PLZORT = "50667 Köln";
  PARA.ZEILENABHEBEN = 0;
  PARA.ACROBATHILFE = 0;
  QString blanks = "33LM|~Datum~@D06.@95LM|~Text~30RM|@N-12`2@~Betrag~|0LM~~8LM~~xxxxxxxxxxxxxxxxxx";
  // The list format gets blanks at the ends of its 20-character pieces as well, for the same
  // reason.
  for (int pos : {20, 40, 60}) blanks[pos - 1] = ' ';
  PARA.LISTENFORMAT[0] = blanks;
  PARA.LISTENFORMAT[1] = "33LM|~Datum~@D06.@95LM|~Text~30RM|@N-12`2@~Betrag~|0LM~~8LM~~";
  PARA.LISTENFORMAT[2] = QString(80, 'x');
  // The layout formats hold the list formats in reverse order, so a mix-up between the two arrays
  // would show.
  for (int i = 0; i < 3; ++i) PARA.SCHEMAFORMAT[i] = PARA.LISTENFORMAT[2 - i];
  for (int i = 1; i <= 14; ++i) PARA.SCHEMADATEN.setzeWert(i, 100 - i);
  PARA.SCHEMADATEN.setzeWert(15, 1);
  ASSERT_EQ(PARA.LISTENFORMAT[0].sub(20, 1), " ");
  ASSERT_EQ(PARA.LISTENFORMAT[0].sub(40, 1), " ");
  ASSERT_EQ(PARA.LISTENFORMAT[0].sub(60, 1), " ");
  const PARA_T saved = PARA;

  MessageAnswers answers;
  ParameterSpeichern();
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_TRUE(answers.texts().isEmpty());

  EXPECT_EQ(PARA.MWST_1, 0);
  EXPECT_EQ(PARA.MWST_2, saved.MWST_2);
  EXPECT_EQ(PARA.MWST_3, saved.MWST_3);
  EXPECT_EQ(PARA.MWST_4, saved.MWST_4);
  EXPECT_EQ(PARA.MWST_5, saved.MWST_5);
  EXPECT_EQ(PARA.VONSUMMENDATUM, saved.VONSUMMENDATUM);
  EXPECT_EQ(PARA.BISSUMMENDATUM, saved.BISSUMMENDATUM);
  EXPECT_EQ(PARA.FENSTERXY, 1);
  EXPECT_EQ(PARA.TASTATUR, 1);
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(PARA.FENSTERDATEN.wert(i), saved.FENSTERDATEN.wert(i)) << i;
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(PARA.SCHEMADATEN.wert(i), saved.SCHEMADATEN.wert(i)) << i;
  EXPECT_EQ(PARA.BUCHUNGSART, 3);
  EXPECT_EQ(PARA.ZEILENABHEBEN, 0);
  EXPECT_EQ(PARA.ACROBATHILFE, 0);
  EXPECT_EQ(PARA.NAME.raw(), saved.NAME.raw());
  EXPECT_EQ(PARA.NAME2.raw(), saved.NAME2.raw());
  EXPECT_EQ(PARA.STRASSE.raw(), saved.STRASSE.raw());
  EXPECT_EQ(PARA.PLZORT.raw(), saved.PLZORT.raw());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PARA.LISTENFORMAT[i].raw(), saved.LISTENFORMAT[i].raw()) << i;
    EXPECT_EQ(PARA.SCHEMAFORMAT[i].raw(), saved.SCHEMAFORMAT[i].raw()) << i;
  }

  // The stored texts of the kinds of value; numbers 24 and 26 stay unused, 1 to 77 otherwise.
  const auto s = stored();
  // Records 1 to 77 without 24 and 26 make 75.
  EXPECT_EQ(s.size(), 75u);
  EXPECT_EQ(s.count(24) + s.count(26), 0u);
  EXPECT_EQ(s.at(1).trimmed(), "16");
  EXPECT_EQ(s.at(2).trimmed(), "7.5");
  EXPECT_EQ(s.at(32).trimmed(), "10.7");
  // A date is stored as its day number in text.
  EXPECT_EQ(s.at(3).trimmed(), QString::number(rt::dayNumber(2024, 10, 1)));
  EXPECT_EQ(s.at(7).trimmed(), "-4");
  // The 30-character name is split into two records, each padded with blanks to 20.
  EXPECT_EQ(s.at(28), "Erika Mustermann-Ga ");
  EXPECT_EQ(s.at(43), "bler                ");
}

TEST_F(ParameterTest, AnOlderFileWithTheFirstSixNumbersOnly) {
  store({{1, "16"}, {2, "5"}, {3, QString::number(rt::dayNumber(2020, 1, 1))},
         {4, QString::number(rt::dayNumber(2020, 3, 31))}, {5, "1"}, {6, "1"}});
  MessageAnswers answers;
  ParameterLaden();
  EXPECT_TRUE(answers.texts().isEmpty());
  EXPECT_EQ(PARA.MWST_2, 16);
  EXPECT_EQ(PARA.MWST_3, 5);
  EXPECT_EQ(rt::dayNumber(PARA.BISSUMMENDATUM), rt::dayNumber(2020, 3, 31));
  EXPECT_EQ(PARA.FENSTERXY, 1);
  EXPECT_EQ(PARA.TASTATUR, 1);
  EXPECT_EQ(PARA.BUCHUNGSART, 1);
  EXPECT_EQ(PARA.ZEILENABHEBEN, 1);
  EXPECT_EQ(PARA.ACROBATHILFE, 1);
  // The six records are still all there: fields missing from the file get their defaults and are
  // not written back.
  EXPECT_EQ(stored().size(), 6u);  // a load never writes
}

// Each damaged text becomes what the conversion makes of it: "abc" is 0, "12.5xyz" keeps its
// leading number, 999 is capped at 255 in the byte-sized TASTATUR, and -70000 is capped at -32768.
TEST_F(ParameterTest, DamagedValuesAreReadAsWhatTheConversionMakesOfThem) {
  store({{1, "abc"}, {2, "12.5xyz"}, {6, "999"}, {7, "-70000"}});
  ParameterLaden();
  EXPECT_EQ(PARA.MWST_2, 0);
  EXPECT_EQ(PARA.MWST_3, 12.5);
  EXPECT_EQ(PARA.TASTATUR, 255);
  EXPECT_EQ(PARA.FENSTERDATEN.wert(1), -32768);
}

namespace {

int loadParameters(const QStringList& args) {
  PARAPFAD = args.value(0);
  // In the child, each message window prints its text rows 3 to 6 and is closed through its button
  // 7, so the parent reads the message from the child's output.
  rt::win::setOpenHook([](rt::win::Window& w) {
    if (w.label() != "P9$WIN") return;
    for (int f = 3; f <= 6; ++f)
      if (!w.text(f).trimmed().isEmpty()) std::cout << w.text(f).trimmed().toStdString() << std::endl;
    static_cast<QAbstractButton*>(w.widget(7))->click();
  });
  ParameterLaden();
  // This line is only printed if the load returns; a load that ends the program leaves only the
  // message in the output.
  std::cout << "geladen" << std::endl;
  return 0;
}
TAVIK_CHILD_MODE("parameter-laden", loadParameters);

// A settings group in which every value tells the round it was saved in.
void Runde(int r) {
  // Every field is derived from r, so record 1 (MWST_2) tells which round a file holds, and rounds
  // differ in every record.
  PARA = PARA_T{};
  PARA.MWST_2 = r;
  PARA.MWST_3 = r + 0.5;
  PARA.MWST_4 = -r;
  PARA.MWST_5 = r * 2;
  PARA.VONSUMMENDATUM = rt::dateOf(40000 + r);
  PARA.BISSUMMENDATUM = rt::dateOf(50000 + r);
  PARA.FENSTERXY = static_cast<std::uint8_t>(r);
  PARA.TASTATUR = static_cast<std::uint8_t>(r);
  for (int i = 1; i <= 17; ++i) PARA.FENSTERDATEN.setzeWert(i, r + i);
  for (int i = 1; i <= 15; ++i) PARA.SCHEMADATEN.setzeWert(i, r - i);
  PARA.BUCHUNGSART = static_cast<std::uint8_t>(r);
  PARA.ZEILENABHEBEN = static_cast<std::uint8_t>(r);
  PARA.ACROBATHILFE = static_cast<std::uint8_t>(r);
  // Twelve repetitions fill the long text fields across several records.
  const QString text = QString("Runde %1 ").arg(r).repeated(12);
  for (auto* t : {&PARA.NAME, &PARA.NAME2, &PARA.STRASSE, &PARA.PLZORT}) *t = text;
  for (int i = 0; i < 3; ++i) PARA.LISTENFORMAT[i] = PARA.SCHEMAFORMAT[i] = text;
}

// Saves the settings of rounds 1, 2, 3, ... into args[0] for ever and reports each saved round.
int saveForEver(const QStringList& args) {
  PARAPFAD = args.value(0);
  for (int r = 1;; ++r) {
    Runde(r);
    ParameterSpeichern();
    // A round is reported only after its save has returned, so the last number read is a round
    // that was fully saved.
    std::cout << r << std::endl;
  }
}
TAVIK_CHILD_MODE("parameter-speichern-fuer-immer", saveForEver);

}  // namespace

TEST_F(ParameterTest, AProcessKilledWhileSavingLeavesOneWholeSet) {
  // Builds the expected records of round r in a separate temporary folder, then points PARAPFAD
  // back at the folder under test.
  auto gespeichert = [&](int r) {
    TempFolder anderer;
    PARAPFAD = anderer.file("Para.dat");
    Runde(r);
    ParameterSpeichern();
    auto out = stored();
    PARAPFAD = folder.file("Para.dat");
    return out;
  };
  const auto ersteRunde = gespeichert(1);
  ASSERT_EQ(ersteRunde.size(), 75u);
  ASSERT_NE(ersteRunde, gespeichert(2));
  int berichtet = 0;
  for (int lauf = 0; lauf < 4; ++lauf) {
    SCOPED_TRACE(lauf);
    QProcess child;
    child.start(testing_support::selfPath(), {"--child=parameter-speichern-fuer-immer", folder.file("Para.dat")});
    ASSERT_TRUE(child.waitForStarted());
    int runde = 0;
    // Waits until the child has reported at least 2 + lauf rounds, or has stopped.
    while (runde < 2 + lauf && child.state() == QProcess::Running) {
      child.waitForReadyRead(5000);
      while (child.canReadLine()) runde = child.readLine().trimmed().toInt();
    }
    // The next round is being written once its journal is there; the kill comes while it is
    // there or, every other time, right after it has gone for the first time (a first write done).
    const QString journal = folder.file("Para.dat-journal");
    for (bool da : {true, false}) {
      // Even-numbered runs kill while the journal is present. Odd-numbered runs wait until it
      // appears and then disappears again.
      if (!da && lauf % 2 == 0) break;
      while (QFile::exists(journal) != da && child.state() == QProcess::Running) QThread::usleep(50);
    }
    child.kill();
    child.waitForFinished();
    while (child.canReadLine()) runde = child.readLine().trimmed().toInt();
    ASSERT_GE(runde, 2 + lauf) << child.readAllStandardError().toStdString();
    berichtet = runde;

    // Every value is of one round: the last one reported, or the one after it.
    const auto s = stored();
    // Whatever the moment of the kill, the file holds one whole round: either the last one
    // reported or the next one, which may have finished before it was printed.
    ASSERT_EQ(s.size(), 75u);
    const int r = s.at(1).trimmed().toInt();
    EXPECT_TRUE(r == berichtet || r == berichtet + 1) << r << " after " << berichtet;
    EXPECT_EQ(s, gespeichert(r));
  }
}

namespace {

}  // namespace

TEST_F(ParameterTest, AFileThatCannotBeOpenedShowsTheCodeAndEndsTheProgram) {
  store({{1, "16"}});
  // DenyAll in this process makes the child's open fail, so its load must show error code 5 and
  // end with a non-zero exit.
  ASSERT_EQ(PARADATEI.open(rt::isam::AccessMode::ReadWriteDenyAll), 0);
  QProcess child;
  child.start(testing_support::selfPath(), {"--child=parameter-laden", folder.file("Para.dat")});
  ASSERT_TRUE(child.waitForFinished(20000));
  PARADATEI.close();
  const QString out = QString::fromUtf8(child.readAllStandardOutput());
  EXPECT_EQ(out.trimmed(), "Zugriff auf die Datei \"Para.dat\" verweigert - Fehlercode 5");
  EXPECT_NE(child.exitCode(), 0);

  // Two instances may hold the file at the same time.
  ASSERT_EQ(PARADATEI.open(rt::isam::AccessMode::ReadWriteDenyNone), 0);
  child.start(testing_support::selfPath(), {"--child=parameter-laden", folder.file("Para.dat")});
  ASSERT_TRUE(child.waitForFinished(20000));
  PARADATEI.close();
  EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), "geladen");
  EXPECT_EQ(child.exitCode(), 0);
}

// A save that "Para.dat" refuses (a reader on another connection holds it, or a write fails on the
// way) is said with the file and the code; the file keeps the previous set whole, PARA what it holds,
// and the next save writes it.
TEST_F(ParameterTest, ARefusedSaveIsSaidAndLeavesThePreviousSet) {
  PARA.MWST_2 = 19;
  PARA.NAME = "Anna Berger";
  // A first successful save gives the set that the refused saves must leave in place.
  ASSERT_TRUE(ParameterSpeichern());
  const std::map<int, QString> vorher = stored();
  for (bool lesend : {true, false}) {
    SCOPED_TRACE(lesend ? "held by a reader" : "a write fails");
    PARA.MWST_2 = 16;
    PARA.NAME = "Anna Berger-Lenz";
    MessageAnswers answers;
    std::unique_ptr<testing_support::ReaderHold> hold;
    if (lesend) {
      // A reader on another connection is expected to make the save fail with kAccessDenied.
      hold = std::make_unique<testing_support::ReaderHold>(PARAPFAD.clip());
      ASSERT_TRUE(hold->held());
    } else {
      // Only the next write fails, so the save after the loop goes through.
      PARADATEI.failNextWrite(rt::isam::kOtherError);  // the save's first write, as on a full disk
    }
    EXPECT_FALSE(ParameterSpeichern());
    EXPECT_EQ(answers.texts(), QStringList{QString("Fehler beim Speichern in der Datei \"Para.dat\" - Fehlercode %1 | "
                                                   "Die Einstellungen wurden nicht gespeichert.")
                                               .arg(lesend ? rt::isam::kAccessDenied : rt::isam::kOtherError)});
    hold.reset();
    // The file still holds the earlier set, while PARA keeps the unsaved values.
    EXPECT_EQ(stored(), vorher);
    EXPECT_EQ(PARA.MWST_2, 16);
    EXPECT_EQ(PARA.NAME.clip(), "Anna Berger-Lenz");
  }
  MessageAnswers answers;
  EXPECT_TRUE(ParameterSpeichern());
  EXPECT_TRUE(answers.texts().isEmpty());
  // The next save writes those kept values; record 1 now holds "16" padded to 20 characters.
  EXPECT_EQ(stored().at(1), QString("16").leftJustified(20));
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_EQ(PARA.NAME.clip(), "Anna Berger-Lenz");
}
