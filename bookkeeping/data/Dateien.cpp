/*
 * Defines the shared record buffers, the file paths, the record layouts with their keys, and the
 * three DataFile objects that tie them together. At static initialisation a failure handler is
 * installed on each file. That handler shows a single message naming the file and its error code,
 * and for the bookings file it also posts to the sums thread. The last two functions build the
 * text for a refused write and ask the user whether to continue despite a damaged file.
 */
#include "bookkeeping/data/Dateien.h"

#include "bookkeeping/common/Ereignisse.h"
#include "bookkeeping/common/Meldung.h"
#include "bookkeeping/frame/Globale.h"
#include "runtime/window/Threads.h"

#include <cstring>

using rt::isam::FieldType;

KONTO_T KONTO;
BUCHUNG_T BUCHUNG;
PARAREC_T PARAREC;

rt::String<200> KONTOPFAD;
rt::String<200> BUCHUNGPFAD;
rt::String<200> PARAPFAD;

namespace {

// The owner password of "Buchung.dat".
constexpr char kBuchungPasswort[] = "qT7#vLm2$Xe9Rw4!";
// The build fails unless the password is exactly 16 characters long; sizeof counts the closing
// zero, hence the minus one.
static_assert(sizeof(kBuchungPasswort) - 1 == 16);

}  // namespace

// Each field is recorded by its name as a string, its type, its offset and its byte size.
#define FELD(rec, name, type) \
  rt::isam::Field { #name, FieldType::type, offsetof(rec, name), sizeof(rec::name) }
// For arrays the size is divided by the count, so each element is described once. For example,
// TEXTVORGABE occupies offsets 57 to 156, giving 100 / 2 = 50 bytes per text.
#define FELDER(rec, name, type, dim)                                                    \
  rt::isam::Field {                                                                     \
    #name, FieldType::type, offsetof(rec, name), sizeof(rec::name) / (dim), (dim)       \
  }

const rt::isam::Record KONTO_AUFBAU{
    "KONTO",
    sizeof(KONTO_T),
    {FELD(KONTO_T, INTERN, Bytes), FELD(KONTO_T, NR, String), FELD(KONTO_T, SHORTCUT, String),
     FELD(KONTO_T, ART, Byte), FELD(KONTO_T, NAME, String), FELD(KONTO_T, MWST, Short),
     FELDER(KONTO_T, TEXTVORGABE, String, 2), FELD(KONTO_T, EXTRA, Bytes)},
    {{"KEYNR", {"NR"}, true, true},
     {"KEYSHORTCUT", {"SHORTCUT"}, false, true},
     {"KEYNAME", {"NAME"}, false, true}}};

const rt::isam::Record BUCHUNG_AUFBAU{
    "BUCHUNG",
    sizeof(BUCHUNG_T),
    {FELD(BUCHUNG_T, INTERN, Bytes), FELD(BUCHUNG_T, NR, Long), FELD(BUCHUNG_T, KONTO, String),
     FELD(BUCHUNG_T, KONTOTEXT, String), FELD(BUCHUNG_T, DATUM, Date),
     FELDER(BUCHUNG_T, TEXT, String, 2), FELD(BUCHUNG_T, BRUTTO, Cents),
     FELD(BUCHUNG_T, NETTO, Cents), FELD(BUCHUNG_T, MWST, Cents), FELD(BUCHUNG_T, ART, Byte),
     FELD(BUCHUNG_T, MWSTSATZ, Byte), FELD(BUCHUNG_T, EXTRA, Bytes)},
    {{"KEYNR", {"NR"}, true, false},
     {"KEYKONTO", {"KONTO", "DATUM"}, false, true},
     {"KEYDATUM", {"DATUM", "NR"}, false, true}}};

const rt::isam::Record PARAREC_AUFBAU{
    "PARAREC",
    sizeof(PARAREC_T),
    {FELD(PARAREC_T, NR, Short), FELD(PARAREC_T, INHALT, String)},
    {{"KEYNR", {"NR"}, true, false}}};

#undef FELD
#undef FELDER

// These must stay below the layouts, buffers and path strings they refer to, because statics in
// one source file are initialised in order of definition.
rt::isam::DataFile KONTODATEI(KONTO_AUFBAU, &KONTO, KONTOPFAD);
rt::isam::DataFile BUCHUNGDATEI(BUCHUNG_AUFBAU, &BUCHUNG, BUCHUNGPFAD, kBuchungPasswort);
rt::isam::DataFile PARADATEI(PARAREC_AUFBAU, &PARAREC, PARAPFAD);

namespace {

// A damaged file is named once, with its code; the data layer refuses every further write to it.
bool BeschaedigtMelden(rt::isam::DataFile& datei, const char* name) {
  // The handler captures the file by reference and the name as a pointer to a literal; both live
  // for the whole program. THREADSUMMEN is read when the failure occurs, not when the handler is
  // installed.
  datei.setFailureHandler([&datei, name](int fehler) {
    Meldung(QString("Die Datei \"%1\" ist beschädigt - Fehlercode %2").arg(name).arg(fehler),
            "Bis zum Programmende wird nichts mehr in sie geschrieben.", "", "", 1, 0);
    // The sums window says from now on that its figures are incomplete.
    if (&datei == &BUCHUNGDATEI && THREADSUMMEN != 0) rt::win::post(EVENT_EinstellungenGeaendert, THREADSUMMEN);
  });
  return true;
}

// Exists only to run the three installations during static initialisation. Each call returns true,
// so the && chain reaches all three files.
const bool g_gemeldet = BeschaedigtMelden(KONTODATEI, "Konto.dat") &&
                        BeschaedigtMelden(BUCHUNGDATEI, "Buchung.dat") &&
                        BeschaedigtMelden(PARADATEI, "Para.dat");

}  // namespace

const char BUCHUNGEN_UNVOLLSTAENDIG[] = "Buchung.dat ist beschädigt - die Zahlen können unvollständig sein!";
const char KONTEN_UNVOLLSTAENDIG[] = "Konto.dat ist beschädigt - der Kontenrahmen kann unvollständig sein!";

QString Schreibfehler(const rt::isam::DataFile& datei, int fehler) {
  // Any file other than the accounts and bookings files is named "Para.dat".
  const char* name = &datei == &KONTODATEI ? "Konto.dat" : &datei == &BUCHUNGDATEI ? "Buchung.dat" : "Para.dat";
  return QString("Fehler beim Speichern in der Datei \"%1\" - Fehlercode %2").arg(name).arg(fehler);
}

bool TrotzBeschaedigungFortfahren(const rt::isam::DataFile& datei, const QString& frage) {
  // A sound file passes without any message. Otherwise the user's answer decides: only "OK", which
  // returns 1, continues.
  if (datei.failure() == rt::isam::kNoError) return true;
  return Meldung(&datei == &KONTODATEI ? KONTEN_UNVOLLSTAENDIG : BUCHUNGEN_UNVOLLSTAENDIG, frage, "", "", 1, 1) == 1;
}
