/*
 * Drives the installer end to end inside a prepared Umgebung. Each test builds an installer file
 * from u.gespeichert with u.bauen() and queues clicks, key presses, dialog answers and checks on a
 * Treiber. It then runs ProgrammStart through installieren, which answers those steps, and
 * compares the files, installation records, launchers and registry values left behind. t.texte()
 * holds the messages shown, so most tests pin the exact wording. Damaged installers are made by
 * rewriting the file's last 131 bytes, and a killed update runs in a child process started in the
 * installer-abbrechen mode.
 */
#include "installer/Anhang.h"
#include "installer/Installation.h"
#include "installer/Installieren.h"
#include "platform/CommandLine.h"
#include "platform/FileHandle.h"
#include "runtime/window/Window.h"
#include "tests/installer/Umgebung.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtEndian>
#include <csignal>
#include <unistd.h>
#include <QTest>
#include <gtest/gtest.h>

using namespace installer_test;

namespace {

// Each test gets its own Umgebung u, and TearDown runs testing_support::settle after every test,
// passing or failing.
struct InstallationTest : ::testing::Test {
  Umgebung u;
  void TearDown() override { testing_support::settle(); }

  // Runs the installer; the driver's steps answer it. True when every step was taken.
  bool installieren(Treiber& t) {
    // The steps queued on t are answered while ProgrammStart runs, so they must all be queued
    // before this call. fertig is false when a step's condition never held, for example a click on
    // a button that never appeared.
    ProgrammStart();
    return t.fertig();
  }
  // Clicks "Installation starten", waits for the success text and ends with "Beenden".
  void ganzeInstallation(Treiber& t) {
    // Both clicks are only queued here; they take effect once installieren runs.
    t.klicke(FELD_INSTALLATIONSTARTEN);
    t.klicke(FELD_ABBRUCH);
  }
  // Polls every 20 ms for up to 20 seconds, because the installed program is started by the
  // installer and writes its file on its own time. The last existence check decides, so a file
  // that appears right at the deadline still counts.
  static bool warteAuf(const QString& datei) {
    QElapsedTimer uhr;
    uhr.start();
    while (!QFile::exists(datei) && uhr.elapsed() < 20000) QTest::qWait(20);
    return QFile::exists(datei);
  }
  // Lists plain and hidden files only, sorted by name, so subfolders never show and comparisons
  // with literal lists depend on that order.
  QStringList inhalt(const QString& ordner) const { return QDir(ordner).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

}  // namespace

TEST_F(InstallationTest, ANewInstallationPutsEverythingInPlaceAndStartsTheProgram) {
  u.bauen();
  Treiber t;
  QString erfolg, knopf;
  t.klicke(FELD_INSTALLATIONSTARTEN);
  // The texts are read inside the step because the click on the button ends the installer and
  // closes the window. The condition waits until the copy is over: the button is enabled again and
  // the success text is visible.
  t.schritt([] { return rt::win::findWindow("$WIN")->widget(FELD_ABBRUCH)->isEnabled() &&
                        !rt::win::findWindow("$WIN")->isHidden(FELD_ERFOLG); },
            [&] {
              rt::win::Window* w = rt::win::findWindow("$WIN");
              erfolg = w->text(FELD_ERFOLG);
              knopf = w->text(FELD_ABBRUCH);
              // After success neither the start button nor the folder button may be used again.
              EXPECT_FALSE(w->isEnabled(FELD_INSTALLATIONSTARTEN));
              EXPECT_FALSE(w->isEnabled(FELD_ORDNERAENDERN));
            });
  t.klicke(FELD_ABBRUCH);
  ASSERT_TRUE(installieren(t));
  // No message box may appear on a clean installation.
  EXPECT_TRUE(t.texte().isEmpty()) << t.texte().join("\n").toStdString();
  EXPECT_EQ(erfolg, "Alle Dateien sind erfolgreich installiert!");
  EXPECT_EQ(knopf, "Beenden");

  // programmordner ends with a slash, so file names are appended directly.
  const QString P = u.programmordner();
  EXPECT_EQ(lesen(P + "Tavik"), u.gespeichert[0]);
  EXPECT_EQ(lesen(P + "UnInst.int"), u.gespeichert[2]);
  EXPECT_EQ(lesen(P + "Tavik.pdf"), u.gespeichert[3]);
  EXPECT_TRUE(QFileInfo(P + "Tavik").isExecutable());
  // "Beenden" started the installed program in its folder.
  EXPECT_TRUE(warteAuf(P + "gestartet"));
  // Exactly these six files, in name order; any extra file, such as a leftover temporary copy,
  // fails the test.
  EXPECT_EQ(inhalt(P), (QStringList{"Tavik", "Tavik-Installation.lst", "Tavik.pdf", "Tavik.png", "UnInst.int", "gestartet"}));
  // The record of what the installation wrote, in both folders.
  const QString kopf = "Programmordner=" + u.programme + "/Tavik\nDatenordner=" + u.datenordner() + "\n";
  // The program folder's record lists the copied files in copy order, then the two launchers, each
  // behind the shared header naming both folders.
  EXPECT_EQ(lesen(P + "Tavik-Installation.lst"), kopf + "Datei=Tavik\nDatei=UnInst.int\nDatei=Tavik.pdf\nDatei=Tavik.png\n" +
                                                    "Verknuepfung=" + u.menue + "/Tavik.desktop\nVerknuepfung=" +
                                                    u.desktop + "/Tavik.desktop\n");
  // The data folder's record lists only the marker file Start.inf.
  EXPECT_EQ(lesen(u.datenordner() + "/Tavik-Installation.lst"), kopf + "Datei=Start.inf\n");
  for (const QString& ordner : {u.menue, u.desktop})
    EXPECT_TRUE(lesen(ordner + "/Tavik.desktop").contains("Exec=\"" + P.toUtf8() + "Tavik\"")) << ordner.toStdString();
  EXPECT_EQ(inhalt(u.datenordner()), (QStringList{"Start.inf", "Tavik-Installation.lst"}));
  EXPECT_EQ(u.registerWert("DisplayName"), "Tavik");
  // Every argument of the uninstall command is enclosed in single quotes, and both paths are
  // passed as Path1 and Path2.
  EXPECT_EQ(u.registerWert("UnInstallString"),
            "'" + P + "Tavik' '/UnInstall' 'Path1=" + P + "' 'Path2=" + u.datenordner() + "'");
}

TEST_F(InstallationTest, EveryTextOfTheWindowIsShownWholeBeforeAndAfterTheInstallation) {
  u.gespeichert[3] = QByteArray(5000, 'm');  // the check takes ten blocks
  u.bauen();
  Treiber t;
  QStringList bereit, fertig;
  QString balkenBereit, balkenFertig;
  // Captures the texts cut off by their widgets, the progress bar's value and a screenshot, so one
  // helper serves both moments.
  const auto zustand = [](QStringList& texte, QString& balken, const char* bild) {
    rt::win::Window* w = rt::win::findWindow("$WIN");
    texte = abgeschnitteneTexte(w->topWidget());
    balken = w->text(FELD_FORTSCHRITT);
    bildSpeichern(w->topWidget(), bild);
  };
  // The first moment is before any click: the window is up and its cancel button is visible.
  t.schritt([] { auto* w = rt::win::findWindow("$WIN"); return w && !w->isHidden(FELD_ABBRUCH); },
            [&] { zustand(bereit, balkenBereit, "installer-bereit"); });
  t.klicke(FELD_INSTALLATIONSTARTEN);
  t.schritt([] { return !rt::win::findWindow("$WIN")->isHidden(FELD_ERFOLG); },
            [&] { zustand(fertig, balkenFertig, "installer-fertig"); });
  t.klicke(FELD_ABBRUCH);
  ASSERT_TRUE(installieren(t));
  // Empty lists mean no text was cut off, either before or after the installation.
  EXPECT_EQ(bereit, QStringList{});
  EXPECT_EQ(fertig, QStringList{});
  // The bar keeps the check's last value, just below a hundred; after the copy it is full.
  EXPECT_GT(balkenBereit.toInt(), 50);
  EXPECT_LT(balkenBereit.toInt(), 100);
  EXPECT_EQ(balkenFertig, "100");
}

TEST_F(InstallationTest, TheProgressCountsTheCopiedBlocksOverAllSlots) {
  // Two slots hold data, 1000 and 512 bytes, and the three empty slots must add no progress steps.
  u.gespeichert = {QByteArray(1000, 'a'), {}, QByteArray(512, 'b'), {}, {}};
  u.bauen();
  // Runs the installer's phases by hand without a window, in the order ProgrammStart would use
  // them, so only Installation itself is measured through its callbacks.
  InstallerGlobaleLeeren();
  InstDateienSetzen();
  EigeneDateiFinden();
  ASSERT_TRUE(DateiOeffnenUndAnhangLesen());
  ZielordnerVorschlagen();
  std::vector<int> werte;
  QStringList meldungen;
  const bool ok = Installation({.meldung = [&](const QString& m) { meldungen << m; },
                                .kopierBeginn = [] {},
                                .fortschritt = [&] { werte.push_back(FORTSCHRITT); }});
  // The installer file handle opened by DateiOeffnenUndAnhangLesen is closed here, because no
  // ProgrammStart runs to close it.
  platform::closeFile(EIGENERHANDLE);
  EXPECT_TRUE(ok) << meldungen.join("\n").toStdString();
  // Three reports for the two non-empty slots, each about a third. The last value, 101, is pinned
  // as well.
  EXPECT_EQ(werte, (std::vector<int>{33, 67, 101}));
}

TEST_F(InstallationTest, AnUpdateReplacesTheFilesAndTheEntryButMakesNoLaunchersAndNoMarker) {
  u.bauen();
  {
    Treiber t;
    ganzeInstallation(t);
    ASSERT_TRUE(installieren(t));
  }
  const QString P = u.programmordner();
  // Launchers and marker are deleted so that their absence afterwards shows that the update does
  // not create them again.
  QFile::remove(u.menue + "/Tavik.desktop");
  QFile::remove(u.desktop + "/Tavik.desktop");
  QFile::remove(u.datenordner() + "/Start.inf");
  // The old manual gets other content, so seeing the new bytes afterwards proves it was replaced.
  schreiben(P + "Tavik.pdf", "alt");
  u.gespeichert[0] = "#!/bin/sh\n# Version 2\n";
  u.bauen();
  // Clearing the machine registry file lets the final check show that the update writes the
  // uninstall entry again.
  QSettings(qEnvironmentVariable("TAVIK_REGISTRY_MACHINE"), QSettings::IniFormat).clear();
  // From the keyboard: Enter starts the installation, the default button, and then ends the installer.
  Treiber t;
  t.enterFuer(FELD_INSTALLATIONSTARTEN);
  // The second Enter is only sent once the success text shows, when the default button has become
  // the one that ends the installer.
  t.schritt([] { return !rt::win::findWindow("$WIN")->isHidden(FELD_ERFOLG); }, [] {});
  t.enterFuer(FELD_ABBRUCH);
  ASSERT_TRUE(installieren(t));
  EXPECT_TRUE(t.texte().isEmpty()) << t.texte().join("\n").toStdString();
  EXPECT_EQ(lesen(P + "Tavik"), u.gespeichert[0]);
  EXPECT_EQ(lesen(P + "Tavik.pdf"), u.gespeichert[3]);
  EXPECT_FALSE(QFile::exists(u.menue + "/Tavik.desktop"));
  EXPECT_FALSE(QFile::exists(u.desktop + "/Tavik.desktop"));
  EXPECT_FALSE(QFile::exists(u.datenordner() + "/Start.inf"));
  EXPECT_FALSE(u.registerWert("UnInstallString").isEmpty());
}

TEST_F(InstallationTest, WithoutACommonDataFolderTheMarkerLiesInTheProgramFolder) {
  // An empty value for the common data folder makes the installer fall back to the program folder
  // for the marker.
  qputenv("TAVIK_FOLDER_COMMON_APPDATA", "");
  u.gespeichert[0] = "#!/bin/sh\n";
  u.bauen();
  Treiber t;
  ganzeInstallation(t);
  ASSERT_TRUE(installieren(t));
  const QString P = u.programmordner();
  EXPECT_TRUE(t.texte().isEmpty()) << t.texte().join("\n").toStdString();
  EXPECT_TRUE(QFile::exists(P + "Start.inf"));
  // Nothing may be created under the per-machine data location when it is unset.
  EXPECT_FALSE(QFile::exists(u.appdata + "/Dolmix"));
  // Path2 in the uninstall command then names the program folder too.
  EXPECT_TRUE(u.registerWert("UnInstallString").endsWith(" 'Path2=" + P + "'"));
}

TEST_F(InstallationTest, AMissingParentFolderIsNamedAndNothingIsCopied) {
  // The registered program location points to a folder that does not exist, so creating the Tavik
  // folder beneath it fails.
  u.programmeImRegister(u.programme + "/fehlt");
  u.bauen();
  Treiber t;
  t.klicke(FELD_INSTALLATIONSTARTEN);
  // The button still reads "Abbruch" after the failure, so this click ends the installer without
  // starting anything.
  t.klicke(FELD_ABBRUCH);  // still "Abbruch": nothing is started
  ASSERT_TRUE(installieren(t));
  EXPECT_EQ(t.texte(), QStringList{"Der Ordner \"" + u.programme + "/fehlt/Tavik\" kann nicht angelegt werden."});
  EXPECT_TRUE(QFileInfo(u.datenordner()).isDir());
  EXPECT_FALSE(QFile::exists(u.programme + "/fehlt"));
  // No uninstall entry is written when the folder cannot be made.
  EXPECT_TRUE(u.registerWert("UnInstallString").isEmpty());
}

TEST_F(InstallationTest, TheFolderIsChangedOnlyByASpecialistAndNeverToARoot) {
  u.gespeichert[0] = "#!/bin/sh\n";
  u.bauen();
  const QString eigener = u.programme + "/Apps";
  // The target folder exists beforehand, so picking it in the folder dialog succeeds.
  QDir().mkpath(eigener);
  Treiber t;
  t.antworte("Abbruch");  // no dialog
  t.klicke(FELD_ORDNERAENDERN);
  t.antworte("Bin Spezialist");
  t.waehleOrdner("");  // cancelled: the proposed folder stays
  t.klicke(FELD_ORDNERAENDERN);
  t.antworte("Bin Spezialist");
  t.waehleOrdner("/");
  t.antworte("OK");  // the refusal
  t.klicke(FELD_ORDNERAENDERN);
  QString gezeigt;
  // Waits until the second folder dialog and the refusal box have been handled, then reads the
  // folder field to show that "/" was not taken.
  t.schritt([&] { return t.ordnerdialoge() >= 2 && t.boxen().size() >= 4; },
            [&] { gezeigt = rt::win::findWindow("$WIN")->text(FELD_ZIELORDNER); });
  t.antworte("Bin Spezialist");
  t.waehleOrdner("Apps");  // typed in the folder the dialog opens in
  t.klicke(FELD_ORDNERAENDERN);
  QString gewaehlt;
  t.schritt([&] { return t.ordnerdialoge() >= 3; },
            [&] { gewaehlt = rt::win::findWindow("$WIN")->text(FELD_ZIELORDNER); });
  ganzeInstallation(t);
  ASSERT_TRUE(installieren(t));
  // Every box is recorded in order; the root refusal comes right after the specialist answer that
  // led to choosing "/".
  EXPECT_EQ(t.texte(), (QStringList{
                           "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!",
                           "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!",
                           "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!",
                           "Installations-Ordner darf nicht das Grundverzeichnis sein!",
                           "Ein anderer Installationsordner darf nur vom Computer-Spezialisten gewählt werden!"}));
  EXPECT_EQ(gezeigt, u.programmordner());
  EXPECT_EQ(t.ordnerdialogStart, u.programme);  // the proposed folder's nearest existing parent
  // A chosen folder is shown with a trailing slash, and files go straight into it, without a Tavik
  // subfolder.
  EXPECT_EQ(gewaehlt, eigener + "/");
  // Installed directly into the chosen folder.
  EXPECT_EQ(lesen(eigener + "/Tavik"), u.gespeichert[0]);
  EXPECT_FALSE(QFile::exists(u.programmordner()));
}

TEST_F(InstallationTest, TheRunningProgramStopsAnUpdateBeforeAnyFileIsTouched) {
  // The installed program is a copy of sleep, so it can be kept running with an argument of 60
  // seconds.
  u.gespeichert[0] = lesen("/bin/sleep");
  u.bauen();
  {
    Treiber t;
    t.installiereUndSchliesse();
    ASSERT_TRUE(installieren(t));
  }
  const QString P = u.programmordner();
  QProcess laeuft;
  laeuft.start(P + "Tavik", {"60"});
  ASSERT_TRUE(laeuft.waitForStarted());
  // Marks the manual so the last check can show the update stopped before touching any file, not
  // only the running executable.
  schreiben(P + "Tavik.pdf", "alt");
  Treiber t;
  t.klicke(FELD_INSTALLATIONSTARTEN);
  t.klicke(FELD_ABBRUCH);
  ASSERT_TRUE(installieren(t));
  laeuft.kill();
  laeuft.waitForFinished();
  // The running program is reported once, and the copy is never started.
  EXPECT_EQ(t.texte(), QStringList{"Alle Anwender müssen Tavik beenden!"});
  EXPECT_EQ(lesen(P + "Tavik"), u.gespeichert[0]);
  EXPECT_EQ(lesen(P + "Tavik.pdf"), "alt");
}

TEST_F(InstallationTest, AbbruchAndClosingTheWindowStartNothing) {
  u.bauen();
  for (bool schliessen : {false, true}) {
    Treiber t;
    // The same single step is used for both ways out: Escape on the window, or a click on the
    // cancel button.
    t.schritt([] { auto* w = rt::win::findWindow("$WIN"); return w && !w->isHidden(FELD_ABBRUCH); },
              [schliessen] {
                auto* w = rt::win::findWindow("$WIN");
                if (schliessen)
                  QTest::keyClick(w->topWidget(), Qt::Key_Escape);
                else
                  QTest::mouseClick(w->widget(FELD_ABBRUCH), Qt::LeftButton);
              });
    ASSERT_TRUE(installieren(t));
    EXPECT_FALSE(QFile::exists(u.programmordner()));
    // Neither way creates the program folder or writes a registry entry.
    EXPECT_TRUE(u.registerWert("DisplayName").isEmpty());
  }
}

TEST_F(InstallationTest, FailuresAreNamedAndNeverReportedAsSuccess) {
  struct Fall {
    const char* was;
    std::function<void()> vorbereiten, aufraeumen;
    QString meldung;
    bool nichtsImProgrammordner = true;  // not even the record of the installation
  };
  const QString P = u.programmordner();
  const QString liste = u.datenordner() + "/Tavik-Installation.lst";
  // Each case blocks one write by placing a folder where a file must go, or a file where a folder
  // must go. aufraeumen removes the obstacle before the next case.
  const Fall faelle[] = {
      {"a folder in the program's place", [&] { QDir().mkpath(P + "Tavik"); }, [&] { QDir().rmdir(P + "Tavik"); },
       "Die Datei \"" + P + "Tavik\" kann nicht angelegt werden, da dort ein Ordner dieses Namens steht."},
      {"the data folder's record cannot be written", [&] { QDir().mkpath(liste + "/belegt"); },
       [&] { QDir(liste).removeRecursively(); }, "Die Datei \"" + liste + "\" kann nicht geschrieben werden."},
      {"a stored file cannot be created", [&] { QDir().mkpath(P + "UnInst.int"); },
       [&] { QDir().rmdir(P + "UnInst.int"); },
       "Die Datei \"" + P + "UnInst.int\" kann nicht angelegt werden, da dort ein Ordner dieses Namens steht."},
      {"the registry cannot be written",
       [&] {
         // A plain file named keinordner makes the machine.ini path beneath it impossible to
         // create.
         schreiben(u.wurzel.file("keinordner"), "");
         qputenv("TAVIK_REGISTRY_MACHINE", u.wurzel.file("keinordner/machine.ini").toUtf8());
       },
       [] {},
       "Der Deinstallationseintrag kann nicht gespeichert werden.", false},
  };
  u.bauen();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    f.vorbereiten();
    Treiber t;
    bool erfolg = true;
    t.klicke(FELD_INSTALLATIONSTARTEN);
    // Once the attempt is over, its buttons take clicks again.
    t.schritt([] { return rt::win::findWindow("$WIN")->isEnabled(FELD_ABBRUCH); },
              [&] { erfolg = !rt::win::findWindow("$WIN")->isHidden(FELD_ERFOLG); });
    t.klicke(FELD_ABBRUCH);
    ASSERT_TRUE(installieren(t));
    EXPECT_EQ(t.texte(), QStringList{f.meldung});
    EXPECT_FALSE(erfolg);
    EXPECT_FALSE(QFile::exists(P + "gestartet"));
    // Cases that fail before copying must leave the program folder empty, with no record either.
    // The registry case fails after the copy, so it skips this check.
    if (f.nichtsImProgrammordner) EXPECT_EQ(inhalt(P), QStringList{});
    f.aufraeumen();
  }
}

TEST_F(InstallationTest, AFolderTooLongForThePathsOfItsFilesIsRefusedBeforeAnythingIsCreated) {
  // The file system's limit on paths, not the Windows one: a folder of 4,100 characters is refused.
  QString lang = u.programme;
  while (lang.size() < 4100) lang += "/" + QString(200, 'x');
  u.programmeImRegister(lang);
  u.bauen();
  Treiber t;
  t.klicke(FELD_INSTALLATIONSTARTEN);
  t.klicke(FELD_ABBRUCH);
  ASSERT_TRUE(installieren(t));
  // The same length message appears twice, and nothing may be created under the program location
  // or the data location.
  ASSERT_EQ(t.texte().size(), 2) << t.texte().join("\n").toStdString();
  EXPECT_TRUE(t.texte()[0].startsWith("Der Installations-Ordner darf höchstens 40")) << t.texte()[0].toStdString();
  EXPECT_EQ(t.texte()[0], t.texte()[1]);
  EXPECT_EQ(QDir(u.programme).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
  EXPECT_FALSE(QFile::exists(u.appdata + "/Dolmix"));
}

TEST_F(InstallationTest, WithoutRightsOrWithAnUnreadableFileTheInstallerEnds) {
  u.bauen();
  const QString system32 = u.windows + "/SYSTEM32";
  QDir().mkpath(system32);
  // Leaves SYSTEM32 readable but not writable for its owner, so writing a test file there fails
  // unless the process runs as root.
  QFile::setPermissions(system32, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  if (::geteuid() == 0) QDir().mkpath(system32 + "/Test.sys");  // root writes anywhere: a folder blocks it
  {
    Treiber t;
    ASSERT_TRUE(installieren(t));
    EXPECT_EQ(t.texte(), QStringList{"Installation muss mit Administratorrechten ausgeführt werden!"});
    // The installer ends before its window is ever created.
    EXPECT_EQ(rt::win::findWindow("$WIN"), nullptr);
  }
  QDir(system32).removeRecursively();
  // With rights restored and the command line set to "/S", the run is expected to fail while
  // reading the installer file, leaving no program folder.
  platform::setCommandLineForTesting("/S");
  Treiber t;
  ASSERT_TRUE(installieren(t));
  EXPECT_EQ(t.texte(), QStringList{"(Zugriffscode 0-3): Auf die Installationsdatei ist kein Zugriff möglich "
                                   "(evtl. Datenträger beschädigt)."});
  EXPECT_FALSE(QFile::exists(u.programmordner()));
}

namespace {

// The installer file with its trailer changed by `aendern` (the trailer's bytes, the file's size).
void anhangAendern(const QString& datei, const std::function<void(QByteArray&, qint64)>& aendern) {
  // Only the last 131 bytes are changed, and the file keeps its length, so each case damages only
  // the trailer.
  QByteArray inhalt = lesen(datei);
  QByteArray anhang = inhalt.right(131);
  aendern(anhang, inhalt.size());
  schreiben(datei, inhalt.left(inhalt.size() - 131) + anhang);
}

void langSetzen(QByteArray& anhang, int feld, std::int32_t wert) {
  // Writes a 4-byte little-endian integer at the given offset within the trailer.
  qToLittleEndian(wert, anhang.data() + feld);
}
std::int32_t langAus(const QByteArray& anhang, int feld) { return qFromLittleEndian<std::int32_t>(anhang.constData() + feld); }

// Fields of the trailer: the name, the starts and the sizes of slot 1 to 5.
constexpr int kName = 80;
// Starts are 4-byte fields from offset 90; for example, start(3) = 90 + 4 * 2 = 98.
constexpr int start(int slot) { return 90 + 4 * (slot - 1); }
// Sizes are 4-byte fields from offset 110; slot 5's size takes bytes 126 to 129, inside the
// 131-byte trailer.
constexpr int laenge(int slot) { return 110 + 4 * (slot - 1); }

}  // namespace

TEST_F(InstallationTest, ADamagedInstallerFileIsRefusedBeforeAnythingIsWritten) {
  struct Fall {
    const char* was;
    std::function<void(QByteArray&, qint64)> aendern;
  };
  // Pads the new name with spaces to exactly 10 bytes, so it replaces the whole name field at
  // offset 80 and the trailer keeps its size.
  const auto name = [](const QByteArray& n) {
    return [n](QByteArray& a, qint64) { a.replace(kName, 10, n.leftJustified(10, ' ')); };
  };
  const Fall faelle[] = {
      {"name ..", name("..")},
      {"name ../x", name("../x")},
      {"name .", name(".")},
      {"name with a separator", name("a/b")},
      {"name with a backslash", name("a\\b")},
      {"name with a control character", name("Ta\x01vik")},
      {"name padded with NUL", name(QByteArray("Tavik\0\0\0\0\0", 10))},
      {"slot 1 unused", [](QByteArray& a, qint64) { langSetzen(a, start(1), 0); }},
      {"slot 1 starts beyond the file", [](QByteArray& a, qint64 g) { langSetzen(a, start(1), std::int32_t(g + 10)); }},
      {"slot 1 starts in the trailer", [](QByteArray& a, qint64 g) { langSetzen(a, start(1), std::int32_t(g - 100)); }},
      {"negative start", [](QByteArray& a, qint64) { langSetzen(a, start(3), -5); }},
      {"negative size", [](QByteArray& a, qint64) { langSetzen(a, laenge(3), -1); }},
      {"size beyond the file", [](QByteArray& a, qint64 g) { langSetzen(a, laenge(4), std::int32_t(g)); }},
      {"slot 4 reaches into the trailer", [](QByteArray& a, qint64) { langSetzen(a, laenge(4), langAus(a, laenge(4)) + 1); }},
      {"slot 3 overlaps slot 1", [](QByteArray& a, qint64) { langSetzen(a, start(3), langAus(a, start(1)) + 1); }},
      {"slot 3 before slot 1", [](QByteArray& a, qint64) { langSetzen(a, start(3), 10); }},
      {"a slot without a name is used", [](QByteArray& a, qint64) { langSetzen(a, start(2), langAus(a, start(4))); }},
  };
  u.gespeichert[0] = "#!/bin/sh\n";
  u.gespeichert[3] = QByteArray(3000, 'm');
  u.bauen();
  // An installation is in place: the damaged file must not touch it either.
  {
    Treiber t;
    t.installiereUndSchliesse();
    ASSERT_TRUE(installieren(t));
  }
  const QString P = u.programmordner();
  // Snapshots the program folder, the root folder and the uninstall entry, to show that no damaged
  // file changes any of them.
  const QStringList vorher = inhalt(P), wurzelVorher = QDir(u.wurzel.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const QString eintrag = u.registerWert("UnInstallString");
  const QByteArray gut = lesen(u.installer);
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    // Each case starts from the intact file, so only one change is tested at a time.
    schreiben(u.installer, gut);
    anhangAendern(u.installer, f.aendern);
    Treiber t;
    t.klicke(FELD_INSTALLATIONSTARTEN);  // never offered
    // The result is ignored here; the start button must never be offered, so fertig stays false.
    installieren(t);
    EXPECT_EQ(t.texte(), QStringList{"Die Installationsdatei kann nicht gelesen werden (evtl. Datenträger beschädigt)."});
    EXPECT_FALSE(t.fertig());
    EXPECT_EQ(inhalt(P), vorher);
    EXPECT_EQ(lesen(P + "Tavik"), u.gespeichert[0]);
    EXPECT_EQ(lesen(P + "Tavik.pdf"), u.gespeichert[3]);
    EXPECT_EQ(QDir(u.wurzel.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), wurzelVorher);
    // Only the existing Tavik folder may exist under the program location; no second folder is
    // started.
    EXPECT_EQ(QDir(u.programme).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Tavik"});
    EXPECT_EQ(u.registerWert("UnInstallString"), eintrag);
  }
  // A file too short for its trailer.
  schreiben(u.installer, gut.left(100));
  Treiber t;
  installieren(t);
  EXPECT_EQ(t.texte(), QStringList{"Die Installationsdatei kann nicht gelesen werden (evtl. Datenträger beschädigt)."});
  EXPECT_EQ(inhalt(P), vorher);
}

namespace {

// A child that runs the installer of the file `args[0]` through its window and is killed while it
// copies, as by a power cut or the task manager.
int installierenUndAbbrechen(const QStringList& args) {
  // Makes the child treat the given file as its own installer, with an empty command line.
  platform::setOwnProgramForTesting(args.value(0));
  platform::setCommandLineForTesting("");
  Treiber t;
  t.klicke(FELD_INSTALLATIONSTARTEN);
  // Kills the child once the copy has reached at least 20 percent, so it dies partway through the
  // copy rather than at its start.
  t.schritt([] {
              rt::win::Window* w = rt::win::findWindow("$WIN");
              return w && w->text(FELD_STATUSTEXT) == "Installationsverlauf" && w->text(FELD_FORTSCHRITT).toInt() >= 20;
            },
            [] { ::kill(::getpid(), SIGKILL); });
  ProgrammStart();
  return 3;  // the copy ended before the kill
}
// Registers the child mode under the name the test passes as --child.
TAVIK_CHILD_MODE("installer-abbrechen", installierenUndAbbrechen);

}  // namespace

TEST_F(InstallationTest, AnUpdateKilledWhileItCopiesLeavesTheEarlierProgramRunnable) {
  u.bauen();
  {
    Treiber t;
    ganzeInstallation(t);
    ASSERT_TRUE(installieren(t));
  }
  const QString P = u.programmordner();
  // The first installation started the program, and its marker is removed so the later run can be
  // checked on its own.
  ASSERT_TRUE(warteAuf(P + "gestartet"));
  QFile::remove(P + "gestartet");
  const QByteArray frueher = lesen(P + "Tavik"), handbuch = lesen(P + "Tavik.pdf");
  // About 8 MB of padding keeps the copy running long enough to be killed at 20 percent.
  u.gespeichert[0] = startmarkeProgramm() + "# Version 2\n" + QByteArray(8 * 1024 * 1024, '#');
  u.gespeichert[3] = "%PDF-1.4 Version 2\n";
  u.bauen();
  QProcess kind;
  kind.start(testing_support::selfPath(), {"--child=installer-abbrechen", u.installer});
  ASSERT_TRUE(kind.waitForFinished(60000));
  // A crash exit shows the child was killed; exit code 3 would mean the copy finished first.
  ASSERT_EQ(kind.exitStatus(), QProcess::CrashExit) << "exit code " << kind.exitCode();
  EXPECT_EQ(lesen(P + "Tavik"), frueher);
  EXPECT_EQ(lesen(P + "Tavik.pdf"), handbuch);
  QProcess programm;
  programm.setWorkingDirectory(P);
  // The earlier program still runs from its folder and writes its marker again.
  programm.start(P + "Tavik", {});
  ASSERT_TRUE(programm.waitForFinished());
  EXPECT_EQ(programm.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(P + "gestartet"));
  QFile::remove(P + "gestartet");
  // The next installation takes the place of what the killed one left half written.
  const QStringList halb = QDir(P).entryList({"Tavik.new*"}, QDir::Files);
  EXPECT_EQ(halb.size(), 1) << halb.join(" ").toStdString();
  Treiber t;
  t.installiereUndSchliesse();
  ASSERT_TRUE(installieren(t));
  EXPECT_EQ(t.texte(), QStringList{});
  EXPECT_EQ(lesen(P + "Tavik"), u.gespeichert[0]);
  // The next installation replaces the program and leaves no .new files behind.
  EXPECT_EQ(QDir(P).entryList({"*.new*"}, QDir::Files), QStringList{});
}
