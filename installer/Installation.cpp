#include "installer/Installation.h"

#include "installer/Anhang.h"
#include "installer/Nachricht.h"
#include "installer/Skript.h"
#include "platform/FileHandle.h"
#include "platform/FileSteps.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "runtime/window/Window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

QString ZIELORDNER;
QString DATENPFAD;
rt::String<50> UEBERSCHRIFT;
rt::String<40> STATUSTEXT;
std::int16_t FORTSCHRITT = 0;
rt::String<80> ORDNERHINWEIS;
std::uint8_t ORDNEROK = 0;
std::uint8_t NEUINSTALLATION = 0;
std::int16_t BLOECKE = 0;
QString ARBEITSPFAD;

namespace {

using platform::Hive;

const char* const kDeinstallationsSchluessel = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavik";
const char* const kShellFolders = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// The program's icon, which its launchers show, lies beside it.
const char* const kSymbol = "Tavik.png";
// A file written beside its place takes the name of its place and this much more while it is written.
constexpr int kNebenname = 24;

// Folder values are read whole: a folder name holds as much as the file system takes.
int Wertgroesse() { return platform::longestPath(platform::separator()) + 1; }

QString ohneEndblanks(QString s) {
  while (s.endsWith(' ')) s.chop(1);
  return s;
}

QString ohneTrenner(QString ordner) {
  if (ordner.endsWith(platform::separator())) ordner.chop(1);
  return ordner;
}

QString inAnfuehrung(const QString& s) { return "\"" + s + "\""; }

QString NichtAngelegt(const QString& name) { return "Die Datei " + inAnfuehrung(name) + " kann nicht angelegt werden."; }
QString NichtGeschrieben(const QString& name) {
  return "Die Datei " + inAnfuehrung(name) + " kann nicht geschrieben werden.";
}

QString vonDatei(const QString& pfad) { return QFileInfo(QDir::fromNativeSeparators(pfad)).fileName(); }
QString imOrdner(const QString& pfad) { return QFileInfo(QDir::fromNativeSeparators(pfad)).path(); }

// Enters the folder, creating it (one level) when it cannot be entered.
bool OrdnerAnlegen(const QString& ordner) {
  if (platform::setCurrentFolder(ordner) == platform::FileOk) return true;
  return platform::makeFolder(ordner) == platform::FileOk;
}

// The names of the files that an installation writes into the program folder.
QStringList Programmdateien() {
  QStringList namen;
  for (int i = 0; i < kSlots; ++i)
    if (ANHANG.START[i] != 0) namen << INSTDATEI[i].clip();
  return namen << kSymbol;
}

QString DatenordnerOderProgrammordner() { return DATENPFAD.isEmpty() ? ohneTrenner(ZIELORDNER) : DATENPFAD; }

// The record of this installation that `ordner` holds from an earlier run into the same folders;
// empty when there is none.
platform::InstallRecord FruehereListe(const QString& ordner) {
  platform::InstallRecord liste;
  if (!platform::readInstallRecord(ordner, &liste) || liste.programFolder != ohneTrenner(ZIELORDNER) ||
      liste.dataFolder != DatenordnerOderProgrammordner())
    return {};
  return liste;
}

// The launchers that the shortcut script makes: in the programs menu and on the desktop, of all
// users or else of the user, where that folder exists.
QStringList Verknuepfungen() {
  QStringList dateien;
  for (const auto& [allen, eigen] : {std::pair{"Common Programs", "Programs"}, std::pair{"Common Desktop", "Desktop"}}) {
    QString ordner = platform::shellFolder(allen);
    if (ordner.isEmpty()) ordner = platform::shellFolder(eigen);
    if (!ordner.isEmpty() && platform::folderExists(ordner)) dateien << platform::shortcutFile(ordner, "Tavik.lnk");
  }
  return dateien;
}

// Every file this run writes, as whole paths: the program folder's files, and on a new installation
// the launchers and the first-start marker.
QStringList ZuSchreiben() {
  QStringList pfade;
  const QStringList namen = Programmdateien() << platform::installRecordName();
  for (const QString& name : namen) pfade << ZIELORDNER + name;
  if (NEUINSTALLATION) pfade << Verknuepfungen() << DatenordnerOderProgrammordner() + platform::separator() + "Start.inf";
  return pfade;
}

// Whether an earlier run of this installation wrote the file: a record of it names it.
bool Eigene(const QString& pfad) {
  const platform::InstallRecord liste = FruehereListe(imOrdner(pfad));
  return liste.files.contains(vonDatei(pfad)) || FruehereListe(ohneTrenner(ZIELORDNER)).launchers.contains(pfad) ||
         (vonDatei(pfad) == platform::installRecordName() && !liste.programFolder.isEmpty());
}

// Before anything is written: a folder in the place of a file stops the run; a file that no earlier
// run of this installation wrote is replaced only when the user agrees. False when the run stops.
bool VorhandeneDateienPruefen(const Rueckmeldung& r) {
  for (const QString& pfad : ZuSchreiben()) {
    if (platform::folderExists(pfad) && !platform::isLink(pfad)) {
      r.meldung("Die Datei " + inAnfuehrung(pfad) + " kann nicht angelegt werden, da dort ein Ordner dieses Namens steht.");
      return false;
    }
    if (!platform::holdsEntry(imOrdner(pfad), vonDatei(pfad)) || Eigene(pfad)) continue;
    if (!r.frage("Die Datei " + inAnfuehrung(pfad) + " gibt es schon; sie stammt nicht von dieser Installation. Soll sie ersetzt werden?")) {
      r.meldung("Die Installation wird abgebrochen. Es wurde nichts geändert.");
      return false;
    }
  }
  return true;
}

// The record of what this installation writes, in the data folder and in the program folder, made
// before the first file is written. A record that cannot be written leaves none of this run behind.
QString ListenSchreiben() {
  const QString p = ohneTrenner(ZIELORDNER);
  const QString d = DatenordnerOderProgrammordner();
  const QStringList marke = NEUINSTALLATION ? QStringList{"Start.inf"} : FruehereListe(d).files;
  platform::InstallRecord programm{p, d, Programmdateien(), NEUINSTALLATION ? Verknuepfungen() : FruehereListe(p).launchers};
  const bool datenListeNeu = d != p && !platform::holdsEntry(d, platform::installRecordName());
  if (d != p && platform::writeInstallRecord(d, {p, d, marke, {}}) != platform::FileOk)
    return NichtGeschrieben(d + platform::separator() + platform::installRecordName());
  if (d == p) programm.files << marke;
  if (platform::writeInstallRecord(p, programm) != platform::FileOk) {
    if (datenListeNeu) platform::removeNamedFiles(d, {platform::installRecordName()});
    return NichtGeschrieben(ZIELORDNER + platform::installRecordName());
  }
  return {};
}

// Copies slot `i` block by block into its new file beside its place; the failure as the user reads
// it, or "".
QString SlotKopieren(int i, std::int64_t summe, platform::ReplacementFile& ziel, const Rueckmeldung& r) {
  ARBEITSPFAD = ZIELORDNER + INSTDATEI[i].clip();
  platform::deleteLeftoversBeside(ARBEITSPFAD);
  if (ziel.create(ARBEITSPFAD) != platform::FileOk) return NichtAngelegt(ARBEITSPFAD);
  if (i == 0 && ziel.markAsProgram() != platform::FileOk)
    return "Die Datei " + inAnfuehrung(ARBEITSPFAD) + " kann nicht als Programm markiert werden.";
  const std::int64_t ende = std::int64_t(ANHANG.START[i]) + ANHANG.LAENGE[i];
  for (std::int64_t versatz = ANHANG.START[i]; versatz < ende; versatz += kBlock) {
    const std::int64_t soll = std::min<std::int64_t>(kBlock, ende - versatz);
    if (platform::readFileAt(EIGENERHANDLE, versatz, BLOCKPUFFER, soll) != soll) return AnhangFehlerText();
    ziel.append(std::string_view(BLOCKPUFFER, size_t(soll)));
    ++BLOECKE;
    FORTSCHRITT = static_cast<std::int16_t>(std::int32_t(BLOECKE) * 51200 / summe);
    r.fortschritt();
  }
  return {};
}

// Every stored file is written whole beside its place first; only when all of them are whole do they
// take their places, so that a failed or killed installation leaves the files before it as they
// were, and the program that was there still runs.
QString Kopieren(const Rueckmeldung& r) {
  if (const QString f = ListenSchreiben(); !f.isEmpty()) return f;
  std::int64_t summe = 0;
  for (std::int32_t l : ANHANG.LAENGE) summe += l;
  if (summe <= 0) summe = 1;
  BLOECKE = 0;
  platform::ReplacementFile neu[kSlots];
  for (int i = 0; i < kSlots; ++i) {
    if (ANHANG.START[i] == 0) continue;
    if (QString f = SlotKopieren(i, summe, neu[i], r); !f.isEmpty()) return f;
  }
  for (int i = 0; i < kSlots; ++i)
    if (ANHANG.START[i] != 0 && neu[i].commit() != platform::FileOk) return NichtGeschrieben(ZIELORDNER + INSTDATEI[i].clip());
  QFile symbol(":/tavik/Tavik.png");
  symbol.open(QIODevice::ReadOnly);
  if (platform::writeWholeFile(ZIELORDNER + kSymbol, symbol.readAll()) != platform::FileOk)
    return NichtGeschrieben(ZIELORDNER + kSymbol);
  return {};
}

QString EintragSchreiben() {
  platform::RegistryKey key;
  const QString d = DATENPFAD.isEmpty() ? ZIELORDNER : DATENPFAD;
  const bool ok = platform::createKey(Hive::LocalMachine, kDeinstallationsSchluessel, &key) == platform::RegistryOk &&
                  platform::setValue(key, "DisplayName", "Tavik") == platform::RegistryOk &&
                  platform::setValue(key, "UnInstallString", DeinstallationsBefehl(ZIELORDNER, d)) == platform::RegistryOk;
  platform::closeKey(&key);
  return ok ? QString() : "Der Deinstallationseintrag kann nicht gespeichert werden.";
}

}  // namespace

QString Programmdatei() { return "Tavik" + platform::programExtension(); }

bool AdministratorPruefen() {
  ARBEITSPFAD = platform::windowsFolder().left(119) + platform::separator() + "SYSTEM32" +
                platform::separator() + "Test.sys";
  std::int32_t handle = 0;
  if (DateiErzeugen(ARBEITSPFAD, handle)) {
    platform::closeFile(handle);
    platform::deleteFile(ARBEITSPFAD);
    return true;
  }
  return LetzterFehler() == platform::FilePathNotFound;
}

QString AdministratorText() { return "Installation muss mit Administratorrechten ausgeführt werden!"; }

void ZielordnerVorschlagen() {
  const QString sep = platform::separator();
  ZIELORDNER = platform::readValue(Hive::LocalMachine, kCurrentVersion, "ProgramFilesDir", Wertgroesse()) + sep + ANHANG.NAME.clip() + sep;
  ORDNERHINWEIS = "Dieses Programm installiert Tavik in den Ordner:";
}

QString Datenordner() {
  const QString basis = platform::readValue(Hive::LocalMachine, kShellFolders, "Common AppData", Wertgroesse());
  if (basis.isEmpty()) return {};
  const QString sep = platform::separator();
  return basis + sep + "Dolmix" + sep + ANHANG.NAME.clip();
}

QString DeinstallationsBefehl(const QString& programmordner, const QString& datenordner) {
  const QString p = ohneEndblanks(programmordner);
  return platform::shellCommandLine({p + Programmdatei(), "/UnInstall", "Path1=" + p, "Path2=" + ohneEndblanks(datenordner)});
}

QString AndereInstallation(const QString& programmordner) {
  const QString zeile = platform::readValue(Hive::LocalMachine, kDeinstallationsSchluessel, "UnInstallString", 3 * Wertgroesse());
  QStringList woerter;
  QString q;
  if (platform::shellWords(zeile, &woerter) && woerter.size() == 4 && woerter[2].startsWith("Path1="))
    q = woerter[2].mid(6);
  else if (const qsizetype a = zeile.indexOf("Path1="), b = zeile.indexOf(" Path2="); a >= 0 && b > a)
    q = zeile.mid(a + 6, b - a - 6);
  q = ohneTrenner(q);
  const auto gleich = [](const QString& x, const QString& y) {
    return QDir::cleanPath(QDir::fromNativeSeparators(x)) == QDir::cleanPath(QDir::fromNativeSeparators(y));
  };
  platform::InstallRecord liste;
  if (q.isEmpty() || gleich(q, ohneEndblanks(programmordner)) || !platform::readInstallRecord(q, &liste) ||
      !gleich(liste.programFolder, q))
    return {};
  return q;
}

QString OrdnerFehler(const QString& programmordner) {
  const QString p = ohneEndblanks(programmordner);
  if (platform::isRootFolder(p)) return "Installations-Ordner darf nicht das Grundverzeichnis sein!";
  // What the uninstall refuses, and what the launchers and scripts cannot carry, is refused here.
  if (platform::isHomeFolder(p)) return "Der Installations-Ordner darf kein Benutzerordner sein!";
  if (platform::isLink(ohneTrenner(p))) return "Der Installations-Ordner darf keine Verknüpfung sein!";
  for (const QChar c : {QChar('"'), QChar('\\')})
    if (p.contains(c)) return "Der Installations-Ordner darf das Zeichen " + QString(c) + " nicht enthalten!";
  for (const QString& teil : p.split(platform::separator(), Qt::SkipEmptyParts))
    if (!platform::isPlainName(teil)) return "Der Installations-Ordner darf keine Steuerzeichen enthalten!";
  if (const QString andere = AndereInstallation(p); !andere.isEmpty())
    return "Tavik ist bereits im Ordner " + inAnfuehrung(andere) + " installiert und muss zuerst dort deinstalliert werden.";
  // The longest name of a file in the folder, while it is written beside its place, must fit the
  // file system's paths.
  const QStringList namen = Programmdateien() << "Shortcut.vbs" << "Start.inf" << platform::installRecordName();
  int laengster = 0;
  for (const QString& name : namen)
    laengster = std::max(laengster, platform::encodedLength(name));
  laengster += kNebenname;
  const QString d = Datenordner();
  if (!d.isEmpty()) {
    // The folder as the system names it: the value is read without its trailing blanks, and a folder
    // whose name ends in one would be another folder.
    const QString basis = platform::shellFolder("Common AppData");
    const QString genannt = basis + platform::separator() + "Dolmix" + platform::separator() + ANHANG.NAME.clip();
    const QString vorne = "Der Daten-Ordner " + inAnfuehrung(genannt);
    for (const QString& teil : genannt.split(platform::separator(), Qt::SkipEmptyParts))
      if (!platform::isPlainName(teil)) return vorne + " darf keine Steuerzeichen enthalten!";
    if (genannt.contains('"')) return vorne + " darf das Zeichen \" nicht enthalten!";
    if (basis.endsWith(' ')) return vorne + " darf nicht mit einem Leerzeichen enden!";
    if (platform::isLink(d)) return vorne + " darf keine Verknüpfung sein!";
  }
  if (!d.isEmpty() && platform::encodedLength(d) + 1 + laengster >= platform::longestPath(d))
    return "Der Daten-Ordner " + inAnfuehrung(d) + " ist zu lang für eine Installation.";
  const int grenze = platform::longestPath(p) - 1 - laengster;
  if (platform::encodedLength(p) > grenze)
    return "Der Installations-Ordner darf höchstens " + QString::number(grenze) + " Zeichen lang sein!";
  return {};
}

bool Installation(const Rueckmeldung& r) {
  if (const QString f = OrdnerFehler(ZIELORDNER); !f.isEmpty()) {
    r.meldung(f);
    return false;
  }
  DATENPFAD = Datenordner();
  // An update is a run into the folders of this installation, whose record names the program.
  NEUINSTALLATION = DateiVorhanden(ZIELORDNER + Programmdatei()) &&
                            FruehereListe(ohneTrenner(ZIELORDNER)).files.contains(Programmdatei())
                        ? 0
                        : 1;
  if (!VorhandeneDateienPruefen(r)) return false;
  ORDNEROK = 1;
  if (!OrdnerAnlegen(ZIELORDNER)) {
    r.meldung("Der Ordner " + inAnfuehrung(ohneTrenner(ZIELORDNER)) + " kann nicht angelegt werden.");
    ORDNEROK = 0;
  }
  if (!DATENPFAD.isEmpty()) {
    QString pfad = platform::readValue(Hive::LocalMachine, kShellFolders, "Common AppData", Wertgroesse());
    for (const QString& teil : {QString("Dolmix"), ANHANG.NAME.clip()}) {
      pfad += platform::separator() + teil;
      if (!OrdnerAnlegen(pfad)) {
        r.meldung("Der Daten-Ordner " + inAnfuehrung(pfad) + " kann nicht angelegt werden.");
        ORDNEROK = 0;
      }
    }
  }
  if (!ORDNEROK) return false;

  FORTSCHRITT = 0;
  STATUSTEXT = "Installationsverlauf";
  r.kopierBeginn();

  // The write test leaves the program as it is: a running program, or one that another holds,
  // stops the installation before anything is written.
  ARBEITSPFAD = ZIELORDNER + Programmdatei();
  if (platform::canReplace(ARBEITSPFAD) != platform::FileOk) {
    r.meldung("Alle Anwender müssen Tavik beenden!");
    return false;
  }

  rt::win::setWaitCursor(true);
  const QString kopierFehler = Kopieren(r);
  platform::setCurrentFolder(ZIELORDNER);
  rt::win::setWaitCursor(false);
  if (!kopierFehler.isEmpty()) {
    r.meldung(kopierFehler);
    return false;
  }
  // The entry comes right after the files, so that whatever fails later, the installation can be
  // removed; the launchers carry its command line.
  if (const QString f = EintragSchreiben(); !f.isEmpty()) {
    r.meldung(f);
    return false;
  }
  if (NEUINSTALLATION) {
    VerknuepfungenAnlegen(ZIELORDNER, DATENPFAD);
    const QString marke = DatenordnerOderProgrammordner() + platform::separator() + "Start.inf";
    platform::setCurrentFolder(ZIELORDNER);
    if (platform::writeWholeFile(marke, {}) != platform::FileOk) {
      r.meldung(NichtAngelegt(marke));
      return false;
    }
  }
  return true;
}

void ProgrammStarten() {
  platform::closeFile(EIGENERHANDLE);
  EIGENERHANDLE = 0;
  platform::setCurrentFolder(ZIELORDNER);
  platform::startProgram(Programmdatei(), {}, ZIELORDNER);
}
