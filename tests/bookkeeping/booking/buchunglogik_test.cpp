/*
 * Tests the booking logic directly, without the form: net and VAT from the gross amount, the pick
 * list and the account lookup, the account take-over and the clearing, the numbering and the
 * store, loading for editing, and the parked copy of a loaded booking. `book` runs the same order
 * a confirmed form does: look up the code, take over the account, fill in the date, amount and
 * text, derive net and VAT, then store. The rates 19 % and 7 % and the fixed today come from
 * `DataFolderTest`. Each test starts with the entry cleared by `resetEntry` and
 * `EingabeDatenLeeren`.
 */
#include "bookkeeping/booking/BuchungLogik.h"
#include "bookkeeping/common/Queues.h"
#include "tests/bookkeeping/booking/Fixture.h"

#include <algorithm>

using rt::isam::AccessMode;

namespace {

struct BookingLogicTest : DataFolderTest {
  void SetUp() override {
    DataFolderTest::SetUp();
    resetEntry();
    EingabeDatenLeeren();
  }

  // Enters a booking on the account `code` and stores it; returns its number.
  int book(const char* code, double gross, const char* text = "", rt::Day day = rt::dayNumber(2026, 3, 1)) {
    // Clears the entry first so that nothing from the last booking carries over.
    EingabeDatenLeeren();
    CODE = code;
    EXPECT_EQ(KontoNachschlagen(), Suche::Gefunden);
    KontoUebernehmen(0);
    BUCHUNGEINGABE.DATUM = rt::dateOf(day);
    BUCHUNGEINGABE.BRUTTO = euro(gross);
    // Set after the take-over, the text replaces the account's preset.
    if (*text) BUCHUNGEINGABE.TEXT[0] = text;
    NettoMwstBerechnen();
    EXPECT_EQ(BuchungSpeichern(), Speichern::Gespeichert);
    // The number is read from the record that the store leaves in `BUCHUNG`.
    return BUCHUNG.NR;
  }
  std::vector<int> numbers() {
    std::vector<int> out;
    BUCHUNGDATEI.clear();
    // Positioning a cleared record on the number key makes `next` start at the lowest number.
    BUCHUNGDATEI.set(BUCHUNG_KEYNR);
    while (BUCHUNGDATEI.next() == 0) out.push_back(+BUCHUNG.NR);
    return out;
  }
  QStringList pickList() {
    QStringList out;
    for (const auto& z : KONTOQUEUE.rows()) out << z.NR.clip();
    return out;
  }
};

}  // namespace

TEST_F(BookingLogicTest, NetAndVatFromTheGrossAmount) {
  struct Case {
    double gross;
    int key;
    double net, vat;
  };
  // 100 at key 2: 100 / 1.19 ≈ 84.03 net and 15.97 VAT; 10 at key 3: 9.35 and 0.65; 50 at key 3:
  // 46.73 and 3.27; negative amounts mirror positive ones; key 1 gives net = gross and no VAT.
  const Case cases[] = {{119, 2, 100, 19},   {100, 2, 84.03, 15.97}, {10, 3, 9.35, 0.65},
                        {50, 3, 46.73, 3.27}, {-119, 2, -100, -19},  {80, 1, 80, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gross);
    KONTOMWST = static_cast<std::int16_t>(c.key);
    BUCHUNGEINGABE.BRUTTO = euro(c.gross);
    NettoMwstBerechnen();
    EXPECT_EQ(BUCHUNGEINGABE.NETTO, euro(c.net));
    EXPECT_EQ(BUCHUNGEINGABE.MWST, euro(c.vat));
  }
  // VAT key 0 leaves both as they were.
  KONTOMWST = 0;
  BUCHUNGEINGABE.NETTO = euro(1.5);
  BUCHUNGEINGABE.MWST = euro(2.5);
  BUCHUNGEINGABE.BRUTTO = euro(119);
  NettoMwstBerechnen();
  EXPECT_EQ(BUCHUNGEINGABE.NETTO, euro(1.5));
  EXPECT_EQ(BUCHUNGEINGABE.MWST, euro(2.5));
  // The two questions subtract.
  BUCHUNGEINGABE.NETTO = euro(100.01);
  MwstAusNetto();
  // 119 − 100.01 = 18.99, that is, 1899 cents.
  EXPECT_EQ(BUCHUNGEINGABE.MWST, rt::Cents(1899));
  BUCHUNGEINGABE.MWST = euro(18);
  NettoAusMwst();
  // 119 − 18 = 101.
  EXPECT_EQ(BUCHUNGEINGABE.NETTO, euro(101));
}

TEST_F(BookingLogicTest, ThePickListAndTheLookup) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  account("0012", "", 2, "Porto", 2);
  account("1200", "Kl", 2, "Kleinteile", 2);
  account("4100", "", 2, "Arbeitszimmer", 1);
  account("8000", "E", 1, "Eingang", 2);
  struct Case {
    const char* code;
    QStringList list;
  };
  // "12" matches 1200 but not 0012, and "0" matches only 0012.
  const Case cases[] = {
      {"", {"1200", "4000", "8000", "0012", "4100"}},  // with a code first, then without
      {"12", {"1200"}},
      {"0", {"0012"}},
      {"K", {"1200", "4000"}},
      {"Kl", {"1200"}},
      {"k", {}},  // the list compares exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CODE = c.code;
    AuswahlListeFuellen();
    EXPECT_EQ(pickList(), c.list);
  }
  struct Lookup {
    const char* code;
    Suche result;
    const char* nr;
  };
  // Unlike the list, the lookup finds "k" and "e" whatever their case, but "12" is not filled up
  // to 0012.
  for (const Lookup l : {Lookup{"12", Suche::NichtGefunden, ""}, Lookup{"0012", Suche::Gefunden, "0012"},
                         Lookup{"k", Suche::Gefunden, "4000"}, Lookup{"e", Suche::Gefunden, "8000"},
                         Lookup{"", Suche::KeineSuche, ""}, Lookup{"X", Suche::NichtGefunden, ""}}) {
    SCOPED_TRACE(l.code);
    CODE = l.code;
    EXPECT_EQ(KontoNachschlagen(), l.result);
    if (l.result == Suche::Gefunden) { EXPECT_EQ(KONTO.NR.clip(), l.nr); }
  }
}

TEST_F(BookingLogicTest, TakeOverAndClearing) {
  account("8000", "E", 1, "Eingang von Kundinnen und Kunden", 2, "ReNr #");
  CODE = "E";
  ASSERT_EQ(KontoNachschlagen(), Suche::Gefunden);
  // The return value 1 means the account was taken over.
  EXPECT_EQ(KontoUebernehmen(0), 1);
  EXPECT_EQ(KONTOMWST, 2);
  // The name is cut to 20 characters.
  EXPECT_EQ(KONTONAME_.clip(), "Eingang von Kundinne");
  EXPECT_EQ(BUCHUNGEINGABE.KONTO.clip(), "8000");
  EXPECT_EQ(BUCHUNGEINGABE.TEXT[0].clip(), "ReNr #");

  // With the edit mark the loaded key and texts stay.
  KONTOMWST = 3;
  BUCHUNGEINGABE.TEXT[0] = "Rechnung 17";
  KontoUebernehmen(1);
  EXPECT_EQ(KONTOMWST, 3);
  EXPECT_EQ(BUCHUNGEINGABE.TEXT[0].clip(), "Rechnung 17");

  EingabeDatenLeeren();
  EXPECT_TRUE(CODE.isBlank());
  EXPECT_TRUE(BUCHUNGEINGABE.KONTO.isBlank());
  EXPECT_EQ(rt::dayNumber(BUCHUNGEINGABE.DATUM), rt::today());
  // The clearing leaves the VAT key alone.
  EXPECT_EQ(KONTOMWST, 3);  // not reset
  DATUMMERKEN = 1;
  MERKDATUM = rt::dateOf(rt::dayNumber(2026, 2, 14));
  EingabeDatenLeeren();
  // With `DATUMMERKEN` set, the date comes from `MERKDATUM` instead of today.
  EXPECT_EQ(BUCHUNGEINGABE.DATUM, MERKDATUM);
}

TEST_F(BookingLogicTest, NumberingAndTheStore) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  EXPECT_EQ(book("K", 119, "Büromaterial"), 1);
  EXPECT_EQ(LETZTEBUCHUNG.clip(), "Letzte Eingabe:      119,00 / Büromaterial");
  EXPECT_EQ(book("K", 10, "Ein sehr langer Buchungstext über dreißig Zeichen"), 2);
  // The text in the "Letzte Eingabe" line is cut to 20 characters, and the amount is
  // right-aligned.
  EXPECT_EQ(LETZTEBUCHUNG.clip(), "Letzte Eingabe:       10,00 / Ein sehr langer Buch");
  EXPECT_EQ(book("K", 20), 3);

  // The stored record: net, VAT, key and kind; the entry is cleared afterwards.
  BUCHUNG.NR = 1;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.NETTO, euro(100));
  EXPECT_EQ(BUCHUNG.MWST, euro(19));
  EXPECT_EQ(BUCHUNG.MWSTSATZ, 2);
  // The kind comes from the account, whose kind is 2.
  EXPECT_EQ(BUCHUNG.ART, 2);
  EXPECT_EQ(BUCHUNG.KONTO.clip(), "4000");
  EXPECT_TRUE(CODE.isBlank());

  // Freed numbers are not reused unless they were the highest.
  BUCHUNG.NR = 2;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  BUCHUNGDATEI.remove();
  // The highest number is 3, so the next one is 4, and the freed 2 stays free.
  EXPECT_EQ(book("K", 5), 4);
  BUCHUNG.NR = 4;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  BUCHUNGDATEI.remove();
  // 4 was the highest, so after its deletion the next number is again 3 + 1 = 4.
  EXPECT_EQ(book("K", 5), 4);
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 4}));

  // A date of 0 stores nothing and leaves the entry.
  CODE = "K";
  BUCHUNGEINGABE.DATUM = {};
  BUCHUNGEINGABE.BRUTTO = euro(7);
  EXPECT_EQ(BuchungSpeichern(), Speichern::NichtGespeichert);
  EXPECT_EQ(CODE.clip(), "K");
  EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(7));
  EXPECT_EQ(numbers().size(), 3u);
}

TEST_F(BookingLogicTest, ASearchModeStoreAppendsToTheResults) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  // With the search mode on, each stored booking is also appended to `SUCHQUEUE`; with it off,
  // nothing is appended.
  BUCHUNGSUCHEN = 1;
  book("K", 50, "Tanken", rt::dayNumber(2025, 1, 2));
  ASSERT_EQ(SUCHQUEUE.records(), 1u);
  EXPECT_EQ(SUCHQUEUE.get(1)->TEXT.full().left(9), "Tanken   ");
  EXPECT_EQ(SUCHQUEUE.get(1)->BETRAG, euro(50));
  EXPECT_EQ(rt::dayNumber(SUCHQUEUE.get(1)->DATUM), rt::dayNumber(2025, 1, 2));
  BUCHUNGSUCHEN = 0;
  book("K", 60);
  EXPECT_EQ(SUCHQUEUE.records(), 1u);
}

TEST_F(BookingLogicTest, LoadForEditing) {
  account("4000", "K", 2, "Kfz-Kosten", 2, "Tanken");
  account("4010", "T", 2, "Telefon", 2);
  book("K", 119, "Werkstatt");
  const int telefon = book("T", 30);

  // Gone from the file: nothing happens.
  GEWAEHLTEBUCHUNG = 99;
  EingabeDatenLeeren();
  // Number 99 does not exist, so the entry stays cleared.
  EXPECT_EQ(BuchungLadenFuerBearbeitung(), Laden::NichtsGeladen);
  EXPECT_TRUE(CODE.isBlank());

  // Its account gone: the booking stays in the file.
  KONTO.NR = "4010";
  ASSERT_EQ(KONTODATEI.get(KONTO_KEYNR), 0);
  KONTODATEI.remove();
  GEWAEHLTEBUCHUNG = telefon;
  EXPECT_EQ(BuchungLadenFuerBearbeitung(), Laden::KontoFehlt);
  // The code still shows the missing account number, and neither booking leaves the file.
  EXPECT_EQ(CODE.clip(), "4010");
  EXPECT_EQ(numbers().size(), 2u);

  // Loaded: out of the file while it is edited; the loaded key and texts stay on take-over.
  EingabeDatenLeeren();
  GEWAEHLTEBUCHUNG = 1;
  KONTOMWST = 0;
  EXPECT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);
  EXPECT_EQ(numbers(), std::vector<int>{2});
  EXPECT_EQ(CODE.clip(), "4000");
  // The key comes from the loaded booking, not from the 0 set before.
  EXPECT_EQ(KONTOMWST, 2);
  ASSERT_EQ(KontoNachschlagen(), Suche::Gefunden);
  KontoUebernehmen(1);
  // With the edit mark, the booking's "Werkstatt" stays instead of the account's preset "Tanken".
  EXPECT_EQ(BUCHUNGEINGABE.TEXT[0].clip(), "Werkstatt");
  EXPECT_EQ(BuchungSpeichern(), Speichern::Gespeichert);
  // Stored again, the booking gets 3, one above the highest number 2.
  EXPECT_EQ(+BUCHUNG.NR, 3);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3}));

  // Loading the highest booking and storing it again keeps its number; clearing instead deletes it.
  GEWAEHLTEBUCHUNG = 3;
  ASSERT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);
  EXPECT_EQ(BuchungSpeichern(), Speichern::Gespeichert);
  // The loaded booking 3 was the highest, so storing it again hands out 3 once more.
  EXPECT_EQ(+BUCHUNG.NR, 3);
  GEWAEHLTEBUCHUNG = 3;
  ASSERT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);
  EingabeDatenLeeren();
  EXPECT_EQ(numbers(), std::vector<int>{2});
}

TEST_F(BookingLogicTest, ABookingThatCannotLeaveTheFileIsNotLoaded) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  book("K", 10, "Tanken");
  GEWAEHLTEBUCHUNG = 1;
  // The next write fails with code 90, so the booking cannot be taken out of the file.
  BUCHUNGDATEI.failNextWrite(90);
  EXPECT_EQ(BuchungLadenFuerBearbeitung(), Laden::Fehlgeschlagen);
  EXPECT_EQ(BuchungSpeichernFehler(), 90);
  EXPECT_EQ(numbers(), std::vector<int>{1});
  EXPECT_TRUE(CODE.isBlank());
  EXPECT_TRUE(BUCHUNGEINGABE.KONTO.isBlank());
  BUCHUNG.NR = 1;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "Tanken");
}

TEST_F(BookingLogicTest, NoNumberAfterTheHighestOne) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  BUCHUNGDATEI.clear();
  // The largest 32-bit number leaves no number after it.
  BUCHUNG.NR = 2147483647;
  BUCHUNG.DATUM = rt::dateOf(rt::dayNumber(2026, 5, 5));
  ASSERT_EQ(BUCHUNGDATEI.add(), 0);
  CODE = "K";
  BUCHUNGEINGABE.DATUM = rt::dateOf(rt::dayNumber(2026, 5, 6));
  BUCHUNGEINGABE.BRUTTO = euro(7);
  EXPECT_EQ(BuchungSpeichern(), Speichern::KeineNummerFrei);
  EXPECT_EQ(numbers(), std::vector<int>{2147483647});
  EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(7));  // the entry stays for the user
}

TEST_F(BookingLogicTest, AFailedStoreKeepsTheEntry) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  book("K", 10);
  GEWAEHLTEBUCHUNG = 1;
  ASSERT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);
  BUCHUNGDATEI.close();  // the file can no longer take it
  // The loaded booking is already out of the file, so the failed store keeps only the entry.
  EXPECT_EQ(BuchungSpeichern(), Speichern::Fehlgeschlagen);
  EXPECT_NE(BuchungSpeichernFehler(), 0);
  EXPECT_EQ(CODE.clip(), "4000");
  EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(10));
  ASSERT_EQ(BUCHUNGDATEI.open(AccessMode::ReadWriteDenyWrite), 0);
  EXPECT_EQ(BuchungSpeichern(), Speichern::Gespeichert);
  // Once the file is open again, the store succeeds, and with the file empty the booking gets 1.
  EXPECT_EQ(numbers(), std::vector<int>{1});
}

// A booking left parked by the last run whose return at start the file refused (a reader on another
// connection held it) goes back before the next store, and before the next load for editing: neither
// drops it, and the next number counts it.
TEST_F(BookingLogicTest, ABookingThatCouldNotComeBackAtStartComesBackBeforeTheNextStoreOrLoad) {
  account("4000", "K", 2, "Kfz-Kosten", 2);
  book("K", 10, "Tanken");
  book("K", 20, "Waschen");
  for (bool laden : {false, true}) {
    SCOPED_TRACE(laden ? "load" : "store");
    GEWAEHLTEBUCHUNG = 2;
    ASSERT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);  // parked, as a run that died left it
    {
      testing_support::ReaderHold hold(BUCHUNGPFAD.clip());
      ASSERT_TRUE(hold.held());
      // A reader holding the file refuses the return of the parked booking 2 with `kAccessDenied`.
      EXPECT_EQ(BearbeitungWiederherstellen(), Wiederherstellen::Fehlgeschlagen);
      EXPECT_EQ(BuchungSpeichernFehler(), rt::isam::kAccessDenied);
    }
    const std::vector<int> vorher = numbers();
    ASSERT_EQ(std::count(vorher.begin(), vorher.end(), 2), 0);
    if (laden) {
      GEWAEHLTEBUCHUNG = 1;
      ASSERT_EQ(BuchungLadenFuerBearbeitung(), Laden::Geladen);
      // Loading 1 first put 2 back; discarding then deletes 1, so 2 and 3 are left.
      EXPECT_TRUE(BearbeitungVerwerfen());
      EXPECT_EQ(numbers(), (std::vector<int>{2, 3}));
    } else {
      // The parked booking goes back before the store, so the new booking gets 3.
      EXPECT_EQ(book("K", 30, "Parken"), 3);
      EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    }
    BUCHUNG.NR = 2;
    ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
    EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "Waschen");
    // Nothing is left parked for a later return.
    EXPECT_EQ(BearbeitungWiederherstellen(), Wiederherstellen::Keine);
  }
}
