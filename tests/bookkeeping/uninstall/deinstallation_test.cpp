#include "bookkeeping/frame/Deinstallation.h"
#include "bookkeeping/frame/Hauptprogramm.h"
#include "installer/Installieren.h"
#include "platform/CommandLine.h"
#include "platform/FileLock.h"
#include "platform/Process.h"
#include "runtime/window/Window.h"
#include "tests/installer/Umgebung.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace installer_test;

TEST(Deinstallation, TheCommandLineGivesBothFoldersWithoutTrailingSeparators) {
  const DeinstallationsOrdner o =
      OrdnerAusKommandozeile("/UnInstall Path1=/opt/Program Files/Tavik/ Path2=/daten/Dolmix/Tavik/");
  EXPECT_EQ(o.programm.toStdString(), "/opt/Program Files/Tavik");
  EXPECT_EQ(o.daten.toStdString(), "/daten/Dolmix/Tavik");
  EXPECT_TRUE(OrdnerAusKommandozeile("/UnInstall").programm.isEmpty());
}

namespace {

const char* const kErledigt = "Deinstallation abgeschlossen";
const char* const kVerweigert = "Die Deinstallation wird abgebrochen, es wurde nichts gelöscht.";

struct DeinstallationTest : ::testing::Test {
  Umgebung u;
  testing_support::TempFolder temp;
  QString P, D, befehl;
  QStringList kanarien, meldungen, abgeschnitten;
  bool gefragt = false;
  std::function<void()> waehrendDerFrage;  // what happens elsewhere while the question is open

  void SetUp() override {
    qputenv("TMPDIR", temp.path().toUtf8());
    u.gespeichert[0] = "#!/bin/sh\n";
    u.gespeichert[2] = lesen(TAVIK_UNINST_INT);
  }
  void TearDown() override {
    qunsetenv("TMPDIR");
    rt::win::setOpenHook(nullptr);
    testing_support::settle();
  }
  // Installs through the installer's window, into `ordner` when one is chosen with "Ordner ändern",
  // and gives the data files the contents a first start of the program leaves.
  void installieren(const QString& ordner = {}, const std::string& name = "Tavik") {
    u.bauen(name);
    Treiber t;
    if (!ordner.isEmpty()) {
      t.antworte("Bin Spezialist");
      t.waehleOrdner(ordner);
      t.klicke(FELD_ORDNERAENDERN);
      t.schritt([&] { return t.ordnerdialoge() == 1; }, [] {});
    }
    t.installiereUndSchliesse();
    ProgrammStart();
    ASSERT_TRUE(t.fertig());
    ASSERT_EQ(t.texte().size(), ordner.isEmpty() ? 0 : 1) << t.texte().join("\n").toStdString();
    const QString name_ = QString::fromStdString(name);
    P = ordner.isEmpty() ? u.programme + "/" + name_ : ordner;
    // Without a common data folder the data lie in the program folder.
    D = qgetenv("TAVIK_FOLDER_COMMON_APPDATA").isEmpty() ? P : u.appdata + "/Dolmix/" + name_;
    for (const char* f : {"Konto.dat", "Buchung.dat", "Para.dat"}) schreiben(D + "/" + f, "Daten");
    QFile::remove(D + "/Start.inf");  // the first start of the program deletes it
    befehl = u.registerWert("UnInstallString");
    ASSERT_EQ(befehl, "'" + P + "/Tavik' '/UnInstall' 'Path1=" + P + "/' 'Path2=" + (D == P ? P + "/" : D) + "'");
  }
  // Files a user keeps in the home folder, beside and above both folders, and in sibling folders with
  // like names; their names match the patterns the batch of old deleted by.
  void kanarienPflanzen() {
    QStringList ordner = {QDir::homePath(), QFileInfo(P).path(), QFileInfo(D).path(), u.appdata, u.wurzel.path()};
    for (const QString& geschwister : {P + "2", P + ".alt", D + "-alt"}) {
      QDir().mkpath(geschwister);
      ordner << geschwister;
    }
    for (const QString& o : ordner)
      for (const char* name : {"kanarie.dat", "kanarie.exe", "kanarie.ini", "kanarie.pdf", "kanarie.lnk", "Tavik.pdf",
                               "Konto.dat"})
        kanarien << o + "/" + name;
    for (const QString& k : kanarien) schreiben(k, "bleibt");
  }
  // A folder outside, with a canary, reached through a link named `name` in `ordner`.
  void verweisPflanzen(const QString& ordner, const QString& name, const QString& ziel) {
    QDir().mkpath(ziel);
    schreiben(ziel + "/kanarie.dat", "bleibt");
    kanarien << ziel + "/kanarie.dat";
    ASSERT_TRUE(QFile::link(ziel, ordner + "/" + name));
  }
  // Runs the program with the uninstall command line; the question window is answered with `knopf`
  // (2 "Abbruch", 3 "OK", 0 closing it).
  bool deinstallieren(const QStringList& argumente, int knopf) {
    gefragt = false;
    meldungen.clear();
    rt::win::setOpenHook([&](rt::win::Window& w) {
      if (w.label() == "P9$WIN") {  // the program's message window: noted and answered with OK
        QStringList zeilen;
        for (int f = 3; f <= 6; ++f)
          if (!w.text(f).trimmed().isEmpty()) zeilen << w.text(f).trimmed();
        meldungen << zeilen.join(" | ");
        static int bilder = 0;
        bildSpeichern(w.topWidget(), "meldung-" + QString::number(++bilder));
        QTest::mouseClick(w.widget(7), Qt::LeftButton);
        return;
      }
      if (w.label() != "$WINUNINSTALL") return;
      gefragt = w.text(1) == "Soll Tavik und alle damit erfassten Daten wirklich gelöscht werden?";
      abgeschnitten = abgeschnitteneTexte(w.topWidget());
      bildSpeichern(w.topWidget(), "deinstallation");
      // Answered from the keyboard once the window waits for input: the focus stands on "Abbruch",
      // Tab moves it to "OK", Enter presses the button with the focus, Escape closes the window.
      QPointer<QWidget> fenster = w.topWidget();
      QTimer::singleShot(0, [this, fenster, knopf] {
        if (!fenster) return;
        if (waehrendDerFrage) waehrendDerFrage();
        fenster->activateWindow();
        const auto fokus = [&] { return fenster->focusWidget() ? fenster->focusWidget() : fenster.data(); };
        if (knopf == 3) QTest::keyClick(fokus(), Qt::Key_Tab);
        QTest::keyClick(fokus(), knopf ? Qt::Key_Return : Qt::Key_Escape);
      });
    });
    platform::setCommandArgumentsForTesting(argumente);
    Hauptprogramm();
    return gefragt;
  }
  // The arguments that the entry's command line hands over to the program.
  QStringList eintrag() const {
    QStringList woerter;
    platform::shellWords(befehl, &woerter);
    return woerter.mid(1);
  }
  static QStringList argumente(const QString& p, const QString& d) { return {"/UnInstall", "Path1=" + p, "Path2=" + d}; }
  void kanarienLeben() {
    for (const QString& k : kanarien) EXPECT_EQ(lesen(k), "bleibt") << k.toStdString();
  }
  bool unveraendert() {
    return QFile::exists(P + "/Tavik") && QFile::exists(D + "/Konto.dat") && QFile::exists(u.menue + "/Tavik.desktop") &&
           QFile::exists(P + "/Tavik-Installation.lst") && QFile::exists(D + "/Tavik-Installation.lst") &&
           u.registerWert("UnInstallString") == befehl;
  }
  // Runs the installer, choosing `ordner` with "Ordner ändern" when one is given, and answers the
  // message boxes after the specialist's warning with `antworten` in turn ("": the first button).
  // The texts of the message boxes.
  // `beimOeffnen` messages come before, when the window opens.
  QStringList installerLauf(const QString& ordner, const QStringList& antworten = {}, int beimOeffnen = 0) {
    u.bauen();
    platform::setCommandLineForTesting("");  // the installer is started without arguments
    if (!ordner.isEmpty()) QDir().mkpath(ordner);  // the folder dialog chooses existing folders
    Treiber t;
    for (int i = 0; i < beimOeffnen; ++i) t.antworte("");
    if (!ordner.isEmpty()) {
      t.antworte("Bin Spezialist");
      t.waehleOrdner(ordner);
      t.klicke(FELD_ORDNERAENDERN);
      t.schritt([&] { return t.ordnerdialoge() == 1; }, [] {});
    }
    for (const QString& a : antworten) t.antworte(a);
    t.klicke(FELD_INSTALLATIONSTARTEN);
    t.klicke(FELD_ABBRUCH);
    ProgrammStart();
    EXPECT_TRUE(t.fertig());
    return t.texte();
  }
  static QStringList eintraege(const QString& ordner) {
    return QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  }
  // Uninstalls by the entry's command line with "OK": both folders and the entry go, the canaries stay.
  void ganzDeinstallieren() {
    EXPECT_TRUE(deinstallieren(eintrag(), 3));
    EXPECT_EQ(meldungen, QStringList{kErledigt});
    EXPECT_FALSE(QFile::exists(P)) << eintraege(P).join(" ").toStdString();
    EXPECT_FALSE(QFile::exists(D)) << eintraege(D).join(" ").toStdString();
    EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());
    kanarienLeben();
  }
};

}  // namespace

TEST_F(DeinstallationTest, OkRemovesTheEntryTheLaunchersTheFilesAndTheFoldersAndNothingElse) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  kanarienPflanzen();
  // Links in the place of an installed file and of a data file: the links go, their targets stay.
  for (const QString& link : {P + "/Tavik.pdf", D + "/Para.dat"}) {
    QFile::remove(link);
    const QString ziel = u.wurzel.file("ziel-" + QFileInfo(link).fileName());
    schreiben(ziel, "bleibt");
    kanarien << ziel;
    ASSERT_TRUE(QFile::link(ziel, link));
  }
  // What a write of the program killed halfway left beside its data file.
  schreiben(D + "/Konto.dat-journal", "");
  schreiben(D + "/Konto.dat.new4194304-0", "");
  ASSERT_TRUE(QFile::exists(u.desktop + "/Tavik.desktop"));
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(abgeschnitten, QStringList{});
  EXPECT_EQ(meldungen, QStringList{kErledigt});
  EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());
  EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
  EXPECT_FALSE(QFile::exists(u.desktop + "/Tavik.desktop"));
  EXPECT_FALSE(QFile::exists(P)) << eintraege(P).join(" ").toStdString();
  EXPECT_FALSE(QFile::exists(D)) << eintraege(D).join(" ").toStdString();
  // The batch's own folder is gone with it.
  EXPECT_EQ(eintraege(temp.path()), QStringList{});
  kanarienLeben();
}

TEST_F(DeinstallationTest, AnInstallationIntoAFolderWithTheUsersFilesKeepsThemAndTheFolder) {
  const QString dokumente = u.wurzel.file("Dokumente");
  QDir().mkpath(dokumente);
  const QStringList eigene = {"Brief.docx", "Rechnung.pdf", "Liste.dat", "Kalender.ics", "Bild.png", "notiz.txt"};
  for (const QString& name : eigene) {
    schreiben(dokumente + "/" + name, "bleibt");
    kanarien << dokumente + "/" + name;
  }
  ASSERT_NO_FATAL_FAILURE(installieren(dokumente));
  kanarienPflanzen();
  ASSERT_NO_FATAL_FAILURE(verweisPflanzen(P, "Verweis", u.wurzel.file("hinterP")));
  ASSERT_NO_FATAL_FAILURE(verweisPflanzen(D, "Verweis", u.wurzel.file("hinterD")));
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{QString(kErledigt) + " | Diese Ordner bleiben, da sie noch andere Dateien enthalten: | \"" +
                                   dokumente + "\" | \"" + D + "\""});
  QStringList bleiben = eigene + QStringList{"Verweis"};
  bleiben.sort();
  EXPECT_EQ(eintraege(dokumente), bleiben);
  EXPECT_EQ(eintraege(D), QStringList{"Verweis"});
  EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());
  kanarienLeben();
}

TEST_F(DeinstallationTest, DataFilesInTheProgramFolderGoOnlyWhenItIsTheDataFolder) {
  qputenv("TAVIK_FOLDER_COMMON_APPDATA", "");
  ASSERT_NO_FATAL_FAILURE(installieren());
  ASSERT_EQ(D, P);
  kanarienPflanzen();
  ganzDeinstallieren();
}

TEST_F(DeinstallationTest, AbbruchOrClosingTheWindowChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  for (int knopf : {2, 0}) {
    EXPECT_TRUE(deinstallieren(eintrag(), knopf));
    EXPECT_TRUE(unveraendert());
    EXPECT_EQ(eintraege(temp.path()), QStringList{});
  }
}

TEST_F(DeinstallationTest, ARunningProgramIsNamedAndNothingIsRemoved) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  platform::FileLock laeuft;
  ASSERT_EQ(laeuft.acquire((D + "/Konto.dat").toStdString(), platform::LockMode::Exclusive), platform::FileError::None);
  EXPECT_FALSE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{"Zur Deinstallation muss Tavik! beendet sein!"});
  EXPECT_TRUE(unveraendert());
}

TEST_F(DeinstallationTest, EntriesNamingFoldersTheInstallationDidNotMakeAreRefusedByTheRunAndTheBatch) {
  // Another installation, under a name of its own, beside this one.
  ASSERT_NO_FATAL_FAILURE(installieren({}, "Kasse"));
  const QString P2 = P, D2 = D;
  // Its entry and launchers gone, as there is only one of each.
  u.deinstallationEintragen("");
  for (const QString& o : {u.menue, u.desktop}) QFile::remove(o + "/Tavik.desktop");
  ASSERT_NO_FATAL_FAILURE(installieren());
  kanarienPflanzen();
  const QString verweis = u.wurzel.file("Verweis");
  ASSERT_TRUE(QFile::link(u.programme, verweis));
  struct Fall {
    QString p, d;
    bool eingetragen = true;  // the uninstall entry names these folders too
  };
  const Fall faelle[] = {{u.programme, D},       {P + "/..", D},      {P, D + "/.."},     {P, u.appdata + "/Dolmix"},
                         {QDir::homePath(), D},  {"/", D},            {"", D},            {P, ""},
                         {verweis + "/Tavik", D}, {P2, D},            {P, D2},            {P2, D2, false}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE((f.p + " | " + f.d + (f.eingetragen ? " (entered)" : "")).toStdString());
    if (f.eingetragen) u.deinstallationEintragen(platform::shellCommandLine(QStringList{P + "/Tavik"} + argumente(f.p, f.d)));
    EXPECT_FALSE(deinstallieren(argumente(f.p, f.d), 3));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].startsWith(kVerweigert)) << meldungen[0].toStdString();
    u.deinstallationEintragen(befehl);
    EXPECT_TRUE(unveraendert());
    EXPECT_TRUE(QFile::exists(P2 + "/Tavik") && QFile::exists(D2 + "/Konto.dat"));
    kanarienLeben();
    // The batch knows no entry: the other installation's own folders are its to remove.
    if (!f.eingetragen) continue;
    // The batch started by hand refuses them as well.
    QProcess batch;
    batch.start("/bin/sh", {P + "/UnInst.int", f.p, f.d});
    ASSERT_TRUE(batch.waitForFinished());
    EXPECT_NE(batch.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(P + "/UnInst.int"));
    EXPECT_TRUE(unveraendert());
    EXPECT_TRUE(QFile::exists(P2 + "/Tavik") && QFile::exists(D2 + "/Konto.dat"));
    kanarienLeben();
  }
}

TEST_F(DeinstallationTest, TheBatchRunsFromAFolderOfItsOwnAndAFileUnderItsOldNameIsNeverRun) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  const QString gelaufen = u.wurzel.file("gelaufen");
  const QByteArray fremd = "#!/bin/sh\necho \"$@\" > '" + gelaufen.toUtf8() + "'\n";
  schreiben(temp.file("UnInst.bat"), fremd);
  QFile::setPermissions(temp.file("UnInst.bat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
  // Without its companion file the run stops before anything is deleted.
  const QByteArray batch = lesen(P + "/UnInst.int");
  ASSERT_TRUE(QFile::rename(P + "/UnInst.int", u.wurzel.file("UnInst.int")));
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{QString(kVerweigert) + " | Die Datei \"UnInst.int\" im Programmordner kann nicht | "
                                                          "in einen eigenen temporären Ordner kopiert werden."});
  ASSERT_TRUE(QFile::rename(u.wurzel.file("UnInst.int"), P + "/UnInst.int"));
  EXPECT_TRUE(unveraendert());
  // A companion file that stops halfway leaves the entry and the launchers for another try.
  schreiben(P + "/UnInst.int", "#!/bin/sh\nrm -f -- \"$1/Tavik.pdf\"\nexit 1\n");
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  ASSERT_EQ(meldungen.size(), 1);
  EXPECT_TRUE(meldungen[0].startsWith("Die Deinstallation ist nicht vollständig und kann wiederholt werden. | Nicht gelöscht: | " + D +
                                      "/Buchung.dat | und ")) << meldungen[0].toStdString();
  EXPECT_TRUE(unveraendert());
  schreiben(P + "/UnInst.int", batch);
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{kErledigt});
  EXPECT_FALSE(QFile::exists(P));
  EXPECT_FALSE(QFile::exists(gelaufen));
  EXPECT_EQ(lesen(temp.file("UnInst.bat")), fremd);
  EXPECT_EQ(eintraege(temp.path()), QStringList{"UnInst.bat"});
}

TEST_F(DeinstallationTest, AHomeFolderOf120CharactersInstallsAndUninstalls) {
  const QString home = u.wurzel.path() + "/" + QString(119 - u.wurzel.path().size(), 'h');
  ASSERT_EQ(home.size(), 120);
  struct Zurueck {
    QByteArray heimat = qgetenv("HOME"), daten = qgetenv("XDG_DATA_HOME");
    ~Zurueck() {
      qputenv("HOME", heimat);
      qputenv("XDG_DATA_HOME", daten);
    }
  } zurueck;
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
  qunsetenv("TAVIK_FOLDER_PROGRAMFILES");
  qunsetenv("TAVIK_FOLDER_COMMON_APPDATA");
  u.bauen();
  Treiber t;
  // The proposed folder shows its beginning and its end, none of its texts cut off.
  QStringList abgeschnitten{"?"};
  QString gezeigt;
  t.schritt([] { auto* w = rt::win::findWindow("$WIN"); return w && !w->isHidden(FELD_ABBRUCH); },
            [&] {
              rt::win::Window* w = rt::win::findWindow("$WIN");
              abgeschnitten = abgeschnitteneTexte(w->topWidget());
              gezeigt = w->text(FELD_ZIELORDNER);
              bildSpeichern(w->topWidget(), "installer-langer-ordner");
            });
  t.installiereUndSchliesse();
  ProgrammStart();
  EXPECT_TRUE(t.fertig());
  EXPECT_EQ(t.texte(), QStringList{});
  EXPECT_EQ(abgeschnitten, QStringList{});
  EXPECT_TRUE(gezeigt.startsWith(u.wurzel.path().left(15)) && gezeigt.endsWith("hhh/.local/opt/Tavik/")) << gezeigt.toStdString();
  P = home + "/.local/opt/Tavik";
  D = home + "/.local/share/Dolmix/Tavik";
  befehl = u.registerWert("UnInstallString");
  EXPECT_EQ(befehl, "'" + P + "/Tavik' '/UnInstall' 'Path1=" + P + "/' 'Path2=" + D + "'");
  EXPECT_TRUE(QFileInfo(P + "/Tavik").isExecutable());
  kanarien << home + "/kanarie.dat";
  schreiben(kanarien[0], "bleibt");
  ganzDeinstallieren();
}

namespace {

// The arguments of an Exec value of a desktop entry, as a desktop starts them: the string escapes
// undone, the words split at blanks outside double quotes, a backslash within quotes taking the next
// character.
QStringList execWoerter(QString wert) {
  QString text;
  for (qsizetype i = 0; i < wert.size(); ++i) {
    if (wert[i] == '\\' && i + 1 < wert.size()) {
      const QChar c = wert[++i];
      text += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == 'r' ? QChar('\r') : c;
    } else {
      text += wert[i];
    }
  }
  // A doubled percent sign is one; any other is a field code that the desktop replaces.
  const auto prozent = [](const QString& w) {
    QString aus;
    for (qsizetype i = 0; i < w.size(); ++i) {
      if (w[i] != '%') aus += w[i];
      else if (i + 1 < w.size() && w[++i] == '%') aus += '%';
      else aus += "<Feldcode>";
    }
    return aus;
  };
  QStringList woerter;
  QString wort;
  bool inWort = false, inAnfuehrung = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inAnfuehrung) {
      if (c == '"') inAnfuehrung = false;
      else wort += c == '\\' && i + 1 < text.size() ? text[++i] : c;
    } else if (c == ' ') {
      if (inWort) woerter << prozent(wort);
      wort.clear();
      inWort = false;
    } else {
      inWort = true;
      if (c == '"') inAnfuehrung = true;
      else wort += c;
    }
  }
  if (inWort) woerter << prozent(wort);
  return woerter;
}

// The value of `schluessel` in the group `gruppe` of a desktop entry.
QString desktopWert(const QString& datei, const QString& gruppe, const QString& schluessel) {
  QString aktuell;
  for (const QString& zeile : QString::fromUtf8(lesen(datei)).split('\n')) {
    if (zeile.startsWith('[')) aktuell = zeile;
    else if (aktuell == "[" + gruppe + "]" && zeile.startsWith(schluessel + "=")) return zeile.mid(schluessel.size() + 1);
  }
  return {};
}

}  // namespace

TEST_F(DeinstallationTest, TheUsersFilesNamedLikeTheProgramsAreReplacedOnlyWithAYesAndRemovedOnlyWhenWritten) {
  const QString ordner = u.wurzel.file("Eigenes");
  QDir().mkpath(ordner);
  const QStringList eigene = {"Tavik", "Tavik.pdf", "Tavik.png", "UnInst.int"};
  for (const QString& name : eigene) schreiben(ordner + "/" + name, "eigen " + name.toUtf8());
  schreiben(u.menue + "/Tavik.desktop", "eigen Tavik.desktop");
  kanarien << ordner + "/kanarie.dat";
  schreiben(kanarien.last(), "bleibt");
  // "Abbruch" to the first question: nothing is written, the run is said to have changed nothing.
  const QStringList texte = installerLauf(ordner, {"Abbruch"});
  ASSERT_EQ(texte.size(), 3) << texte.join("\n").toStdString();
  EXPECT_EQ(texte[1], "Die Datei \"" + ordner + "/Tavik\" gibt es schon; sie stammt nicht von dieser Installation. "
                      "Soll sie ersetzt werden?");
  EXPECT_EQ(texte[2], "Die Installation wird abgebrochen. Es wurde nichts geändert.");
  for (const QString& name : eigene) EXPECT_EQ(lesen(ordner + "/" + name), "eigen " + name.toUtf8()) << name.toStdString();
  EXPECT_EQ(lesen(u.menue + "/Tavik.desktop"), "eigen Tavik.desktop");
  EXPECT_FALSE(QFile::exists(u.desktop + "/Tavik.desktop"));
  EXPECT_FALSE(QFile::exists(ordner + "/Tavik-Installation.lst"));
  EXPECT_FALSE(QFile::exists(u.datenordner()));
  EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());

  // Each file replaced after a yes: a new installation (launchers, marker), which the uninstall
  // removes; the program's own files that the user kept elsewhere stay.
  QStringList ja;
  for (int i = 0; i < 5; ++i) ja << "Ersetzen";
  const QStringList texte2 = installerLauf(ordner, ja);
  EXPECT_EQ(texte2.size(), 6) << texte2.join("\n").toStdString();
  EXPECT_TRUE(texte2.last().contains("/Menue/Tavik.desktop")) << texte2.last().toStdString();
  P = ordner;
  D = u.datenordner();
  EXPECT_EQ(lesen(P + "/Tavik"), u.gespeichert[0]);
  EXPECT_TRUE(QFile::exists(D + "/Start.inf"));
  EXPECT_TRUE(lesen(u.menue + "/Tavik.desktop").startsWith("[Desktop Entry]"));
  befehl = u.registerWert("UnInstallString");
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_TRUE(meldungen.value(0).startsWith(kErledigt)) << meldungen.join("\n").toStdString();
  EXPECT_EQ(eintraege(P), QStringList{"kanarie.dat"});
  EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
  kanarienLeben();
}

TEST_F(DeinstallationTest, AnInstallationThatFindsItsOwnFilesAsksNothingAndTheUserElsewhereKeepsTheirLauncher) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  // The user's own launcher on a desktop the installation did not write to.
  const QString eigenerDesktop = u.wurzel.file("Schreibtisch");
  QDir().mkpath(eigenerDesktop);
  schreiben(eigenerDesktop + "/Tavik.desktop", "eigen");
  qputenv("TAVIK_FOLDER_COMMON_DESKTOP", eigenerDesktop.toUtf8());
  EXPECT_EQ(installerLauf({}), QStringList{});  // an update: the earlier run's files are its own
  EXPECT_EQ(lesen(eigenerDesktop + "/Tavik.desktop"), "eigen");
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{kErledigt});
  EXPECT_EQ(lesen(eigenerDesktop + "/Tavik.desktop"), "eigen");
  EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
}

TEST_F(DeinstallationTest, AProgramStartedWhileTheQuestionIsOpenKeepsItsData) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  platform::FileLock laeuft;
  waehrendDerFrage = [&] {
    ASSERT_EQ(laeuft.acquire((D + "/Konto.dat").toStdString(), platform::LockMode::Shared), platform::FileError::None);
  };
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{"Zur Deinstallation muss Tavik! beendet sein!"});
  EXPECT_TRUE(unveraendert());
  EXPECT_EQ(lesen(D + "/Buchung.dat"), "Daten");
  laeuft.release();
  // Another uninstall that is running holds the installation's list.
  platform::FileLock andere;
  waehrendDerFrage = [&] {
    ASSERT_EQ(andere.acquire((P + "/Tavik-Installation.lst").toStdString(), platform::LockMode::Exclusive),
              platform::FileError::None);
  };
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{"Eine andere Deinstallation von Tavik läuft gerade."});
  EXPECT_TRUE(unveraendert());
  andere.release();
  // Another uninstall that has ended while the question was open.
  waehrendDerFrage = [&] {
    QProcess batch;
    batch.start("/bin/sh", {P + "/UnInst.int", P, D});
    ASSERT_TRUE(batch.waitForFinished());
    u.deinstallationEintragen("");
  };
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{"Tavik ist bereits deinstalliert."});
}

TEST_F(DeinstallationTest, AFileLeftBehindKeepsTheProgramTheListsTheEntryAndTheLaunchersForARepeat) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  kanarienPflanzen();
  // A file that cannot be removed: in the program folder, then among the data files.
  for (const QString& bleibt : {P + "/Tavik.pdf", D + "/Buchung.dat"}) {
    SCOPED_TRACE(bleibt.toStdString());
    const QByteArray inhalt = lesen(bleibt);
    QFile::remove(bleibt);
    QDir().mkpath(bleibt + "/fest");
    EXPECT_TRUE(deinstallieren(eintrag(), 3));
    ASSERT_EQ(meldungen.size(), 1);
    EXPECT_TRUE(meldungen[0].startsWith("Die Deinstallation ist nicht vollständig und kann wiederholt werden. | Nicht gelöscht: | " +
                                        bleibt)) << meldungen[0].toStdString();
    EXPECT_TRUE(QFile::exists(P + "/Tavik") && QFile::exists(P + "/UnInst.int"));
    EXPECT_TRUE(QFile::exists(P + "/Tavik-Installation.lst") && QFile::exists(D + "/Tavik-Installation.lst"));
    EXPECT_EQ(u.registerWert("UnInstallString"), befehl);
    EXPECT_TRUE(QFile::exists(u.menue + "/Tavik.desktop") && QFile::exists(u.desktop + "/Tavik.desktop"));
    QDir(bleibt).removeRecursively();
    schreiben(bleibt, inhalt);
  }
  // A list whose last line has no line end: its last file goes too.
  QByteArray liste = lesen(P + "/Tavik-Installation.lst");
  QList<QByteArray> zeilen = liste.trimmed().split('\n');
  std::stable_partition(zeilen.begin(), zeilen.end(), [](const QByteArray& z) { return !z.startsWith("Datei="); });
  ASSERT_TRUE(zeilen.last().startsWith("Datei="));
  schreiben(P + "/Tavik-Installation.lst", zeilen.join('\n'));
  schreiben(D + "/Tavik-Installation.lst", lesen(D + "/Tavik-Installation.lst").trimmed());
  schreiben(D + "/Start.inf", "");
  ganzDeinstallieren();
}

TEST_F(DeinstallationTest, TheEntrysCommandLineRunsPastedIntoAShellAndFromTheLaunchersAction) {
  const QString argumente = u.wurzel.file("argumente");
  u.gespeichert[0] = "#!/bin/sh\n[ $# -gt 0 ] && printf '%s\\n' \"$@\" > '" + argumente.toUtf8() + "'\nexit 0\n";
  for (const QString& name : {QString("My Apps"), QString("$(touch PWNED)"), QString("a'b `touch PWNED` Path2=x")}) {
    SCOPED_TRACE(name.toStdString());
    // The folder proposed below a program files folder of that name, as the folder dialog would take
    // "$" for a variable.
    QDir().mkpath(u.wurzel.file(name));
    qputenv("TAVIK_FOLDER_PROGRAMFILES", u.wurzel.file(name).toUtf8());
    const QStringList texte = installerLauf({});
    ASSERT_EQ(texte, QStringList{});
    P = u.wurzel.file(name) + "/Tavik";
    D = u.datenordner();
    for (const char* f : {"Konto.dat", "Buchung.dat", "Para.dat"}) schreiben(D + "/" + f, "Daten");
    befehl = u.registerWert("UnInstallString");
    // Pasted into the shell, the command line starts the program with the three arguments.
    QProcess shell;
    shell.setWorkingDirectory(u.wurzel.path());
    shell.start("/bin/sh", {"-c", befehl});
    ASSERT_TRUE(shell.waitForFinished());
    const QStringList erwartet = {"/UnInstall", "Path1=" + P + "/", "Path2=" + D};
    EXPECT_EQ(QString::fromUtf8(lesen(argumente)).split('\n', Qt::SkipEmptyParts), erwartet);
    EXPECT_FALSE(QFile::exists(u.wurzel.file("PWNED")));
    // The launcher's action "Deinstallieren" starts the same.
    for (const QString& o : {u.menue, u.desktop}) {
      const QString launcher = o + "/Tavik.desktop";
      EXPECT_EQ(desktopWert(launcher, "Desktop Entry", "Actions"), "Deinstallieren;");
      EXPECT_EQ(desktopWert(launcher, "Desktop Action Deinstallieren", "Name"), "Deinstallieren");
      EXPECT_EQ(execWoerter(desktopWert(launcher, "Desktop Action Deinstallieren", "Exec")),
                QStringList{P + "/Tavik"} + erwartet);
    }
    // And the program, given them, removes the installation.
    EXPECT_TRUE(deinstallieren(erwartet, 3));
    EXPECT_EQ(meldungen, QStringList{kErledigt});
    EXPECT_FALSE(QFile::exists(P + "/Tavik"));
    EXPECT_FALSE(QFile::exists(D));
    EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
  }
}

TEST_F(DeinstallationTest, LaunchersStartTheProgramWhateverTheFolderHoldsAndANameTheyCannotCarryIsRefused) {
  for (const QString& name : {QString("100%"), QString("%k"), QString("a$b `c` d\\e")}) {
    SCOPED_TRACE(name.toStdString());
    QDir().mkpath(u.wurzel.file(name));
    qputenv("TAVIK_FOLDER_PROGRAMFILES", u.wurzel.file(name).toUtf8());
    const QString ordner = u.wurzel.file(name) + "/Tavik";
    const QStringList texte = installerLauf({});
    if (name.contains('\\')) {
      // Shown when the window opens and again on the start.
      EXPECT_EQ(texte, QStringList(2, "Der Installations-Ordner darf das Zeichen \\ nicht enthalten!"));
      EXPECT_FALSE(QFile::exists(ordner));
      continue;
    }
    ASSERT_EQ(texte, QStringList{});
    for (const QString& o : {u.menue, u.desktop}) {
      EXPECT_EQ(execWoerter(desktopWert(o + "/Tavik.desktop", "Desktop Entry", "Exec")), QStringList{ordner + "/Tavik"});
      EXPECT_EQ(desktopWert(o + "/Tavik.desktop", "Desktop Entry", "Path"), ordner + "/");
    }
    P = ordner;
    D = u.datenordner();
    befehl = u.registerWert("UnInstallString");
    EXPECT_TRUE(deinstallieren(eintrag(), 3));
    EXPECT_EQ(meldungen, QStringList{kErledigt});
  }
  // A double quote cannot be carried by the shortcut script: refused before anything is written.
  const QString anfuehrung = u.wurzel.file("a\"b");
  QDir().mkpath(anfuehrung);
  qputenv("TAVIK_FOLDER_PROGRAMFILES", anfuehrung.toUtf8());
  EXPECT_EQ(installerLauf({}), QStringList(2, "Der Installations-Ordner darf das Zeichen \" nicht enthalten!"));
  EXPECT_EQ(eintraege(anfuehrung), QStringList{});
  EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
  EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());
}

TEST_F(DeinstallationTest, ASecondFolderIsRefusedWhileAnInstallationIsRegisteredAndTheFirstStaysRemovable) {
  const QString erster = u.wurzel.file("Erster");
  ASSERT_EQ(installerLauf(erster).size(), 1);
  const QString registriert = u.registerWert("UnInstallString");
  const QString zweiter = u.wurzel.file("Zweiter");
  const QString text = "Tavik ist bereits im Ordner \"" + erster + "\" installiert und muss zuerst dort deinstalliert werden.";
  // Named when the window opens on the proposed folder, when another is chosen, and on the start.
  const QStringList texte = installerLauf(zweiter, {}, 1);
  EXPECT_EQ(texte, (QStringList{text, "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!", text, text}));
  EXPECT_EQ(eintraege(zweiter), QStringList{});
  EXPECT_FALSE(QFile::exists(u.programmordner()));
  EXPECT_EQ(u.registerWert("UnInstallString"), registriert);
  // The same folder again is an update.
  EXPECT_EQ(installerLauf(erster, {}, 1).size(), 2);
  P = erster;
  D = u.datenordner();
  befehl = registriert;
  EXPECT_TRUE(deinstallieren(eintrag(), 3));
  EXPECT_EQ(meldungen, QStringList{kErledigt});
  EXPECT_FALSE(QFile::exists(erster + "/Tavik"));
  // Once it is gone, another folder may be taken.
  EXPECT_EQ(installerLauf(zweiter).size(), 1);
  EXPECT_TRUE(QFile::exists(zweiter + "/Tavik"));
}

TEST_F(DeinstallationTest, WhatTheUninstallWouldRefuseTheInstallerRefuses) {
  const QString verweisZiel = u.wurzel.file("Ziel");
  QDir().mkpath(verweisZiel);
  ASSERT_TRUE(QFile::link(verweisZiel, u.wurzel.file("Verweis")));
  struct Fall {
    QString ordner, meldung;
  };
  const Fall faelle[] = {
      {QDir::homePath(), "Der Installations-Ordner darf kein Benutzerordner sein!"},
      {u.wurzel.file("Verweis"), "Der Installations-Ordner darf keine Verknüpfung sein!"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.ordner.toStdString());
    // Refused when chosen; the installation then goes into the folder proposed before.
    EXPECT_EQ(installerLauf(f.ordner).value(1), f.meldung);
    EXPECT_FALSE(QFile::exists(f.ordner + "/Tavik"));
    EXPECT_TRUE(u.registerWert("UnInstallString").contains(u.programmordner()));
  }
  // A data folder that its list could not name, or that is not the folder the system names.
  for (const QString& basis : {u.wurzel.file("Daten\nneu"), u.wurzel.file("Daten ")}) {
    SCOPED_TRACE(basis.toStdString());
    QDir().mkpath(basis);
    qputenv("TAVIK_FOLDER_COMMON_APPDATA", basis.toUtf8());
    QDir(u.programmordner()).removeRecursively();
    const QString meldung = "Der Daten-Ordner \"" + basis + "/Dolmix/Tavik\" darf " +
                            (basis.endsWith(' ') ? "nicht mit einem Leerzeichen enden!" : "keine Steuerzeichen enthalten!");
    EXPECT_EQ(installerLauf({}), QStringList(2, meldung));
    EXPECT_FALSE(QFile::exists(u.programmordner()));
    EXPECT_FALSE(QFile::exists(basis + "/Dolmix"));
  }
}

namespace {

// Another process, standing in for another user who may rename entries in a shared parent folder:
// swaps the two entries (a folder and a link) again and again, each swap in one step.
int tauschen(const QStringList& args) {
  const QByteArray a = QFile::encodeName(args.value(0)), b = QFile::encodeName(args.value(1));
  for (;;) {
    ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
    ::usleep(useconds_t(args.value(2).toInt()));
  }
}
TAVIK_CHILD_MODE("deinstallation-tauschen", tauschen);

}  // namespace

TEST_F(DeinstallationTest, ALinkSwappedInForAFolderWhileTheBatchRunsIsNeverFollowed) {
  ASSERT_NO_FATAL_FAILURE(installieren());
  // Templates of both folders, restored before each run.
  const QString vorlage = u.wurzel.file("vorlage");
  QDir().mkpath(vorlage);
  const auto sh = [](const QString& befehl) {
    QProcess p;
    p.start("/bin/sh", {"-c", befehl});
    p.waitForFinished(-1);
  };
  const auto q = [](const QString& pfad) { return "'" + pfad + "'"; };
  sh("cp -a " + q(P) + " " + q(vorlage + "/P") + " && cp -a " + q(D) + " " + q(vorlage + "/D"));
  // The user's own folder that the swapped-in link leads to, with files named like the program's.
  const QString opfer = u.wurzel.file("Opfer");
  QDir().mkpath(opfer);
  for (const char* name : {"Tavik", "Tavik.pdf", "Tavik.png", "UnInst.int", "Konto.dat", "Buchung.dat", "Para.dat", "Start.inf"}) {
    kanarien << opfer + "/" + name;
    schreiben(kanarien.last(), "bleibt");
  }
  const QString batch = u.wurzel.file("UnInst.bat");
  QFile::copy(P + "/UnInst.int", batch);
  int abgeschlossen = 0;
  for (int lauf = 0; lauf < 40 && !HasFailure(); ++lauf) {
    const QString ordner = lauf % 2 ? D : P;
    const QString verweis = ordner + ".verweis";
    sh("rm -rf " + q(P) + " " + q(D) + " " + q(verweis) + " && cp -a " + q(vorlage + "/P") + " " + q(P) + " && cp -a " +
       q(vorlage + "/D") + " " + q(D) + " && ln -s " + q(opfer) + " " + q(verweis));
    QProcess tauscher;
    tauscher.setWorkingDirectory(u.wurzel.path());
    tauscher.start(testing_support::selfPath(), {"--child=deinstallation-tauschen", ordner, verweis, QString::number(lauf % 4 * 700)});
    ASSERT_TRUE(tauscher.waitForStarted());
    // The batch starts once the swapping has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(ordner).isSymLink() || !QFileInfo(verweis).isSymLink(); }, 10000))
        << tauscher.readAllStandardError().toStdString();
    QProcess lauf_;
    lauf_.start("/bin/sh", {batch, P, D});
    lauf_.waitForFinished(-1);
    abgeschlossen += lauf_.exitCode() == 0;
    tauscher.kill();
    tauscher.waitForFinished(-1);
    kanarienLeben();
  }
  RecordProperty("abgeschlossen", abgeschlossen);
}

TEST_F(DeinstallationTest, ALauncherPlaceHoldingALinkIsReplacedAfterAYesAndNothingIsWrittenThroughIt) {
  const QString ziel = u.wurzel.file("Notizen.txt");
  schreiben(ziel, "bleibt");
  QFile::setPermissions(ziel, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(QFile::link(ziel, u.menue + "/Tavik.desktop"));
  const QStringList texte = installerLauf({}, {"Ersetzen"});
  ASSERT_EQ(texte.size(), 1) << texte.join("\n").toStdString();
  EXPECT_EQ(lesen(ziel), "bleibt");
  EXPECT_EQ(QFile::permissions(ziel), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  const QFileInfo launcher(u.menue + "/Tavik.desktop");
  EXPECT_FALSE(launcher.isSymLink());
  EXPECT_TRUE(launcher.isExecutable());
  EXPECT_TRUE(lesen(launcher.filePath()).startsWith("[Desktop Entry]"));
}
