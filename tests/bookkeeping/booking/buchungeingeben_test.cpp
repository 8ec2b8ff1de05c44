/*
 * Drives the booking form that `BuchungEingeben` opens in `WinBuchung` on its own thread, using
 * real Qt typing, clicks and keys, and checks both the widgets and the booking file. The fixture
 * adds three accounts: income 4000/EIN with VAT key 2, expense 6815/BUER with key 3, and 1780/UST
 * of kind 3 with key 0. A `MessageAnswers` object collects every message the form shows. Almost
 * every test begins with `openForm`, and `settle()` lets posted events run before anything is
 * checked. A confirmed booking brings up the "P26$WIN" notice, and `waitForStore` waits until that
 * notice has closed.
 */
#include "bookkeeping/booking/BuchungEingeben.h"
#include "bookkeeping/booking/BuchungLogik.h"
#include "bookkeeping/common/Eingabefehler.h"
#include "bookkeeping/common/Ereignisse.h"
#include "bookkeeping/frame/Globale.h"
#include "runtime/window/Keys.h"
#include "runtime/window/ListBox.h"
#include "runtime/window/Threads.h"
#include "runtime/window/Window.h"
#include "tests/bookkeeping/booking/Fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <vector>

using namespace rt::win;
using testing_support::settle;
using testing_support::MessageAnswers;

namespace {

struct BuchungEingebenTest : DataFolderTest {
  // Collects the texts of the messages the form shows; tests drop or replace it when messages must
  // be answered another way or counted afresh.
  std::unique_ptr<MessageAnswers> answers;
  // Every helper acts on the global booking window, the one that `BuchungEingeben` opens.
  Window& w = WinBuchung;

  void SetUp() override {
    DataFolderTest::SetUp();
    // Mode 1 shows the VAT group for income and expense accounts (see the case table below); the
    // tests that confirm with F2 switch the keyboard setting to 1.
    PARA.BUCHUNGSART = 1;
    PARA.TASTATUR = 2;
    resetEntry();
    // Without the splash, `openForm` can expect the focus on the code entry; with no display
    // thread, no overview gets list events unless a test starts one.
    STARTBILDAKTIV = 0;
    THREADANZEIGE = 0;
    clearKeyAliases();
    // Kinds 1, 2 and 3 choose the fill and wallpaper, and keys 2, 3 and 0 give 19 %, 7 % and no
    // VAT; the "#" in the first preset text is what the form marks for typing over.
    account("4000", "EIN", 1, "Erlöse Beratung", 2, "Honorar #");
    account("6815", "BUER", 2, "Bürobedarf", 3, "Büromaterial");
    account("1780", "UST", 3, "Umsatzsteuer-Vorauszahlung", 0, "USt-Vorauszahlung");
    answers = std::make_unique<MessageAnswers>();
  }
  void TearDown() override {
    // The window is closed and its events run out before the base TearDown closes the files the
    // form's thread uses.
    w.close();
    settle();
    answers.reset();
    clearKeyAliases();
    PARA.TASTATUR = 0;
    DataFolderTest::TearDown();
  }

  void openForm() {
    // The thread handle is kept so that events such as `EVENT_BuchungLaden` can be posted to the
    // form.
    THREADBUCHUNG = start(BuchungEingeben);
    settle();
    ASSERT_TRUE(w.isOpen());
    ASSERT_EQ(w.focusField(), BF_CODE);  // no splash: the first selection puts the focus on ?CODE
  }
  // Returns null for a control that is not a line entry.
  QLineEdit* edit(int field) { return qobject_cast<QLineEdit*>(w.widget(field)); }
  // Clicks into an entry, types over what it shows and leaves it with Tab.
  void type(int field, const QString& text) {
    // Leaving with Tab runs the form's leave handling, such as taking over the account or deriving
    // net and VAT, before `settle` returns.
    testing_support::typeOver(edit(field), text);
    QTest::keyClick(edit(field), Qt::Key_Tab);
    settle();
  }
  // A mouse click on a control.
  void click(int field) { testing_support::clickOn(w.widget(field)); }
  // Waits until the notice has come and gone and its store is done.
  void waitForStore() {
    QElapsedTimer t;
    t.start();
    // The fixed wait comes first so that the notice has appeared; after it, the loop polls every
    // 20 ms until no "P26$WIN" window is left or 3 s have passed in all.
    QTest::qWait(900);
    while (findWindow("P26$WIN") && t.elapsed() < 3000) QTest::qWait(20);
    settle();
  }
  std::vector<std::int32_t> bookingNumbers() {
    std::vector<std::int32_t> out;
    // A key value of 0 places the file before the lowest number, so `next` walks every booking in
    // ascending number order.
    BUCHUNG.NR = 0;
    BUCHUNGDATEI.setToValue(BUCHUNG_KEYNR);
    while (BUCHUNGDATEI.next() == 0) out.push_back(+BUCHUNG.NR);
    return out;
  }
  bool vatGroupShown() {
    bool all = true, none = true;
    // A hidden field clears `all` and a shown one clears `none`, so `all` stays true only when
    // every field of both ranges is visible.
    for (int f = BF_KONTOMWST; f <= BF_MWSTSTR; ++f) (w.isHidden(f) ? all : none) = false;
    for (int f = BF_NETTOKNOPF; f <= BF_MWST; ++f) (w.isHidden(f) ? all : none) = false;
    EXPECT_TRUE(all || none) << "the VAT fields are hidden and shown together";
    return all;
  }
  bool neutral() {
    // The state with no account chosen: blank code, "Ok" disabled, the pick list shown, and the
    // box, account number, payment kind and VAT group all hidden.
    return CODE.isBlank() && !w.isEnabled(BF_OK) && !w.isHidden(BF_NR) && w.isHidden(BF_BOX) &&
           w.isHidden(BF_KONTONR) && w.isHidden(BF_ZAHLART) && !vatGroupShown() && w.wallpaper() == "~Neutral.gif";
  }
  // Writes straight to the file a booking of 107 gross, 100 net and 7 VAT under the given account
  // and key, with the two texts the load tests look for; the account may be one that does not
  // exist, such as 9999.
  void storeLoaded(int nr, const char* konto, std::uint8_t mwstsatz) {
    BUCHUNGDATEI.clear();
    BUCHUNG.NR = nr;
    BUCHUNG.KONTO = konto;
    BUCHUNG.DATUM = rt::dateOf(rt::dayNumber(2026, 2, 14));
    BUCHUNG.ART = 1;
    BUCHUNG.BRUTTO = euro(107);
    BUCHUNG.NETTO = euro(100);
    BUCHUNG.MWST = euro(7);
    BUCHUNG.MWSTSATZ = mwstsatz;
    BUCHUNG.TEXT[0] = "Vortrag Februar";
    BUCHUNG.TEXT[1] = "Kunde Lenz";
    ASSERT_EQ(BUCHUNGDATEI.add(), 0);
  }
  void load(int nr) {
    // The form reads the chosen number when it handles the posted event.
    GEWAEHLTEBUCHUNG = nr;
    post(EVENT_BuchungLaden, THREADBUCHUNG);
    settle();
  }
};

}  // namespace

TEST_F(BuchungEingebenTest, AWholeBookingReachesTheFileAndTheFormStartsAgain) {
  openForm();
  EXPECT_TRUE(neutral());
  // The option after the first shows `PARA.MWST_2` (19), the next one `PARA.MWST_3` (7), and the
  // first one 0 %.
  EXPECT_EQ(w.text(BF_R1 + 1), "19,00%");
  EXPECT_EQ(w.text(BF_R1 + 2), " 7,00%");
  EXPECT_EQ(w.text(BF_R1), " 0,00%");
  EXPECT_EQ(w.listFormat(BF_NR), "50LM|~Konto-Name~20CM~Code~20CM|~Nr~@N04@|0LM~~8LM~~");
  // All three accounts have a code, so with an empty code the pick list holds every one of them.
  EXPECT_EQ(w.list(BF_NR)->model()->rowCount(), 3);

  type(BF_CODE, "ein");  // the code key ignores case
  ASSERT_TRUE(answers->texts().isEmpty()) << answers->texts().join("\n").toStdString();
  EXPECT_EQ(w.focusField(), BF_DATUM);
  EXPECT_TRUE(w.isEnabled(BF_OK));
  EXPECT_FALSE(w.isHidden(BF_BOX));
  EXPECT_TRUE(w.isHidden(BF_NR));
  EXPECT_EQ(w.text(BF_KONTONAME), "Erlöse Beratung");
  EXPECT_EQ(w.text(BF_KONTONR), "4000");
  EXPECT_EQ(w.fill(BF_ZAHLART), QColor(0, 176, 0));
  EXPECT_EQ(w.wallpaper(), "~Eingang.gif");
  EXPECT_TRUE(w.isSkipped(BF_KONTOMWST));
  // The income account's key 2 is taken over, and the key entry is skipped in the tab order.
  EXPECT_EQ(KONTOMWST, 2);

  type(BF_DATUM, "10.3.26");
  type(BF_BRUTTO, "119");
  // 119 gross at key 2 is 119 / 1.19 = 100 net and 119 − 100 = 19 VAT.
  EXPECT_EQ(w.text(BF_NETTO), "100,00");
  EXPECT_EQ(w.text(BF_MWST), "19,00");
  // The preset text's "#" is marked, so that typing replaces it.
  click(BF_TEXT_1);
  EXPECT_EQ(edit(BF_TEXT_1)->selectedText(), "#");
  testing_support::typeKeys(edit(BF_TEXT_1), "Meier");
  QTest::keyClick(edit(BF_TEXT_1), Qt::Key_Tab);
  settle();
  EXPECT_EQ(w.focusField(), BF_TEXT_2);

  click(BF_OK);
  Window* notice = findWindow("P26$WIN");
  ASSERT_NE(notice, nullptr);
  // The notice opens at the form's top-left corner, moved 100 across and 26 down.
  EXPECT_EQ(notice->position().topLeft(), w.position().topLeft() + QPoint(100, 26));
  EXPECT_EQ(notice->text(1), "Gespeichert");
  EXPECT_EQ(bookingNumbers(), std::vector<std::int32_t>{1}) << "the notice tells of a booking in the file";
  waitForStore();

  ASSERT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
  BUCHUNG.NR = 1;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.KONTO.clip(), "4000");
  EXPECT_EQ(BUCHUNG.ART, 1);
  EXPECT_EQ(rt::dayNumber(BUCHUNG.DATUM), rt::dayNumber(2026, 3, 10));
  EXPECT_EQ(BUCHUNG.BRUTTO, euro(119));
  EXPECT_EQ(BUCHUNG.NETTO, euro(100));
  EXPECT_EQ(BUCHUNG.MWST, euro(19));
  EXPECT_EQ(BUCHUNG.MWSTSATZ, 2);
  EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "Honorar Meier");
  EXPECT_EQ(w.text(BF_LETZTEBUCHUNG).trimmed(), "Letzte Eingabe:      119,00 / Honorar Meier");
  EXPECT_TRUE(neutral());
  EXPECT_EQ(w.focusField(), BF_CODE);
  // With `DATUMMERKEN` at 0, the cleared form goes back to the fixture's fixed today.
  EXPECT_EQ(w.text(BF_DATUM), "05.03.2026");
  EXPECT_TRUE(answers->texts().isEmpty());
}

TEST_F(BuchungEingebenTest, TheVatGroupShowsOnlyForIncomeAndExpensesInTheModeWithVat) {
  openForm();
  struct Case {
    const char* code;
    int mode;
    bool shown;
    QColor fill;
    const char* wallpaper;
    double net;  // of a gross amount of 107
  };
  // The net column follows the account's key even where the group is hidden: 107 / 1.19 ≈ 89.92
  // for EIN and 107 / 1.07 = 100 for BUER, while UST's key 0 leaves the net at the 0 left by the
  // clearing.
  const Case cases[] = {
      {"EIN", 1, true, QColor(0, 176, 0), "~Eingang.gif", 89.92},
      {"BUER", 1, true, QColor(240, 64, 64), "~Ausgabe.gif", 100},
      {"UST", 1, false, QColor(176, 176, 0), "~USt.gif", 0},
      {"EIN", 2, false, QColor(0, 176, 0), "~Eingang.gif", 89.92},
      {"BUER", 3, false, QColor(240, 64, 64), "~Ausgabe.gif", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " mode " + std::to_string(c.mode));
    PARA.BUCHUNGSART = static_cast<std::uint8_t>(c.mode);
    // "   Löschen" brings the form back to neutral before each case, so no account carries over
    // from the last one.
    click(BF_ABBRUCH);
    ASSERT_TRUE(neutral());
    type(BF_CODE, c.code);
    EXPECT_EQ(vatGroupShown(), c.shown);
    EXPECT_EQ(w.fill(BF_ZAHLART), c.fill);
    EXPECT_FALSE(w.isHidden(BF_ZAHLART));
    EXPECT_EQ(w.wallpaper(), c.wallpaper);
    type(BF_BRUTTO, "107");
    EXPECT_EQ(BUCHUNGEINGABE.NETTO, euro(c.net)) << "the account's VAT key decides, shown or not";
  }
}

TEST_F(BuchungEingebenTest, AccountMessages) {
  openForm();
  struct Case {
    int field;
    bool message;
    int focusAfter;  // "   Löschen" clicked clears the form and goes back to the account
  };
  // Each case counts only the messages its own click adds; `BF_DATUMMERKEN`, the pick list and "
  // Löschen" bring no message.
  for (const Case c : {Case{BF_DATUM, true, BF_CODE}, Case{BF_BRUTTO, true, BF_CODE},
                       Case{BF_TEXT_2, true, BF_CODE}, Case{BF_DATUMMERKEN, false, BF_DATUMMERKEN},
                       Case{BF_NR, false, BF_NR}, Case{BF_ABBRUCH, false, BF_CODE}}) {
    SCOPED_TRACE(c.field);
    const auto before = answers->shown().size();
    click(c.field);
    EXPECT_EQ(answers->shown().size() - before, c.message ? 1u : 0u);
    if (c.message) EXPECT_EQ(answers->texts().last(), "Konto muss angewählt werden!");
    EXPECT_EQ(w.focusField(), c.focusAfter);
  }

  // A number or code without an account: the message, and the form stays without an account.
  for (const char* code : {"ZZ", "12"}) {  // the account numbers are not filled up with zeros
    SCOPED_TRACE(code);
    const auto before = answers->shown().size();
    type(BF_CODE, code);
    ASSERT_EQ(answers->shown().size() - before, 1u);
    EXPECT_EQ(answers->texts().last(), "Zu dieser Nr / diesem Code ist kein Konto vorhanden!");
    EXPECT_EQ(w.focusField(), BF_CODE);
    EXPECT_TRUE(w.isHidden(BF_BOX));
    EXPECT_FALSE(w.isEnabled(BF_OK));
  }
}

TEST_F(BuchungEingebenTest, ThePickListNarrowsAsTypedAndADoubleClickFillsTheCode) {
  openForm();
  ListBox* liste = w.list(BF_NR);
  // Only 6815 matches "6", and Backspace brings back the full list of three.
  testing_support::typeKeys(edit(BF_CODE), "6");
  ASSERT_EQ(liste->model()->rowCount(), 1);
  QTest::keyClick(edit(BF_CODE), Qt::Key_Backspace);
  settle();
  ASSERT_EQ(liste->model()->rowCount(), 3);
  // Accounts with a code come in number order: 1780, 4000, 6815. A single click chooses a row only.
  const QRect zeile = liste->visualRect(liste->model()->index(1, 0));
  QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, zeile.center());
  settle();
  EXPECT_TRUE(CODE.isBlank());
  QTest::mouseDClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, zeile.center());
  settle();
  EXPECT_EQ(CODE.clip(), "4000");
  EXPECT_EQ(w.text(BF_CODE), "4000");
  EXPECT_EQ(w.focusField(), BF_CODE);
  EXPECT_TRUE(w.isHidden(BF_BOX)) << "the account is taken over when ?CODE is left";
  QTest::keyClick(edit(BF_CODE), Qt::Key_Tab);
  settle();
  EXPECT_EQ(w.text(BF_KONTONAME), "Erlöse Beratung");
  EXPECT_TRUE(w.isEnabled(BF_OK));
  EXPECT_EQ(w.focusField(), BF_DATUM);
}

TEST_F(BuchungEingebenTest, AFailedStoreKeepsAnEditedBookingAndSaysSo) {
  // The file closed under the form, and a reader on another connection holding it.
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed" : "held by a reader");
    resetEntry();
    storeLoaded(5, "4000", 3);
    openForm();
    load(5);
    // Loading takes the booking out of the file while it is edited.
    ASSERT_TRUE(bookingNumbers().empty());
    answers.reset();  // its hook goes before the next one comes
    answers = std::make_unique<MessageAnswers>();
    std::unique_ptr<testing_support::ReaderHold> hold;
    if (closed) {
      BUCHUNGDATEI.close();
    } else {
      hold = std::make_unique<testing_support::ReaderHold>(BUCHUNGPFAD.clip());
      ASSERT_TRUE(hold->held());
    }
    click(BF_OK);
    // The reader case fails with `kAccessDenied` and the closed file with `kFileNotOpen`, as the
    // expected message text shows.
    settle(10000);  // past the writer's wait for the reader
    waitForStore();
    EXPECT_EQ(findWindow("P26$WIN"), nullptr) << "nothing says \"Gespeichert\"";
    EXPECT_EQ(answers->texts(),
              QStringList{QString("Fehler beim Speichern in der Datei \"Buchung.dat\" - Fehlercode %1 | "
                                  "Die Buchung wurde nicht gespeichert. | Die Eingabe bleibt erhalten.")
                              .arg(closed ? rt::isam::kFileNotOpen : rt::isam::kAccessDenied)});
    // The message offers only one answer, no cancel.
    EXPECT_FALSE(answers->shown().first().withCancel);
    EXPECT_EQ(CODE.clip(), "4000");
    EXPECT_EQ(w.text(BF_TEXT_1), "Vortrag Februar");
    EXPECT_EQ(w.text(BF_BRUTTO), "107,00");
    EXPECT_TRUE(w.isEnabled(BF_OK));
    // No "Letzte Eingabe" line is written for a store that failed.
    EXPECT_TRUE(LETZTEBUCHUNG.isBlank());

    if (closed)
      ASSERT_EQ(BUCHUNGDATEI.open(rt::isam::AccessMode::ReadWriteDenyWrite), 0);
    else
      hold->release();
    click(BF_OK);
    waitForStore();
    // With the loaded booking out of the file, the stored one gets number 1, and the parked copy
    // is gone afterwards.
    ASSERT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
    EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "Vortrag Februar");
    EXPECT_EQ(BUCHUNG.MWSTSATZ, 3);
    EXPECT_TRUE(neutral());
    std::int64_t geparkt = -1;
    ASSERT_EQ(BUCHUNGDATEI.parkedCount(&geparkt), 0);
    EXPECT_EQ(geparkt, 0);
    w.close();
    settle();
    BUCHUNG.NR = 1;
    ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
    ASSERT_EQ(BUCHUNGDATEI.remove(), 0);
  }
}

// "   Löschen", a close request and Esc on a booking loaded for editing, while a reader on another
// connection holds the file: the deletion is refused, said, and the booking stays in the form and
// in the file (parked, so that the next start puts it back).
TEST_F(BuchungEingebenTest, ADeletionTheFileRefusesKeepsTheLoadedBookingAndSaysSo) {
  storeLoaded(5, "4000", 3);
  openForm();
  load(5);
  ASSERT_TRUE(bookingNumbers().empty());
  testing_support::ReaderHold hold(BUCHUNGPFAD.clip());
  ASSERT_TRUE(hold.held());
  const QString meldung = "Fehler beim Speichern in der Datei \"Buchung.dat\" - Fehlercode 5 | "
                          "Die Buchung wurde nicht gelöscht. | Die Eingabe bleibt erhalten.";
  // The three ways are "   Löschen", a close request on the top widget, and Esc in the first text
  // entry.
  const std::function<void()> wege[] = {
      [&] { click(BF_ABBRUCH); },
      [&] { w.topWidget()->close(); settle(); },
      [&] { QTest::keyClick(edit(BF_TEXT_1), Qt::Key_Escape); settle(); },
  };
  int n = 0;
  for (const auto& weg : wege) {
    SCOPED_TRACE(n);
    weg();
    settle(10000);  // past the writer's wait for the reader
    // Each way adds exactly one message, and the parked copy stays at one throughout.
    ASSERT_EQ(answers->texts().size(), ++n);
    EXPECT_EQ(answers->texts().last(), meldung);
    EXPECT_FALSE(neutral());
    EXPECT_EQ(CODE.clip(), "4000");
    EXPECT_EQ(w.text(BF_TEXT_1), "Vortrag Februar");
    EXPECT_EQ(w.text(BF_TEXT_2), "Kunde Lenz");
    EXPECT_EQ(w.text(BF_BRUTTO), "107,00");
    EXPECT_TRUE(w.isEnabled(BF_OK));
    std::int64_t geparkt = 0;
    ASSERT_EQ(BUCHUNGDATEI.parkedCount(&geparkt), 0);
    EXPECT_EQ(geparkt, 1);
  }
  // Once the reader has gone, "   Löschen" deletes it.
  hold.release();
  click(BF_ABBRUCH);
  // No further message appears once the deletion succeeds.
  EXPECT_EQ(answers->texts().size(), n);
  EXPECT_TRUE(neutral());
  std::int64_t geparkt = -1;
  ASSERT_EQ(BUCHUNGDATEI.parkedCount(&geparkt), 0);
  EXPECT_EQ(geparkt, 0);
  EXPECT_TRUE(bookingNumbers().empty());
}

// A booking that cannot be taken out of the file for editing stays there, and the form stays empty.
TEST_F(BuchungEingebenTest, ALoadTheFileRefusesLeavesTheBookingWhereItWas) {
  storeLoaded(5, "4000", 3);
  openForm();
  // The reader holds the file before the load, so taking the booking out for editing is refused.
  testing_support::ReaderHold hold(BUCHUNGPFAD.clip());
  ASSERT_TRUE(hold.held());
  load(5);
  settle(10000);
  EXPECT_EQ(answers->texts(), QStringList{"Fehler beim Speichern in der Datei \"Buchung.dat\" - Fehlercode 5 | "
                                          "Die Buchung kann nicht bearbeitet werden. | "
                                          "Sie bleibt unverändert gespeichert."});
  EXPECT_TRUE(neutral());
  hold.release();
  // Booking 5 is still in the file once the reader has gone.
  EXPECT_EQ(bookingNumbers(), std::vector<std::int32_t>{5});
}

TEST_F(BuchungEingebenTest, ARejectedAmountIsNeverStoredWithItsOldValue) {
  // Keyboard setting 1 makes F2 confirm the booking.
  PARA.TASTATUR = 1;
  openForm();
  type(BF_CODE, "BUER");
  // The entry first takes 50, so storing the old value after a rejected text would put 50 in the
  // file.
  type(BF_BRUTTO, "50");
  // A decimal point where a comma belongs, confirmed with F2 without leaving the entry, and with "Ok".
  for (bool withF2 : {true, false}) {
    SCOPED_TRACE(withF2 ? "F2" : "Ok");
    testing_support::typeOver(edit(BF_BRUTTO), "12.50");
    if (withF2)
      QTest::keyClick(edit(BF_BRUTTO), Qt::Key_F2);
    else
      QTest::mouseClick(w.widget(BF_OK), Qt::LeftButton);
    settle();
    // One second is longer than the wait before a notice shows, so a store would be visible by
    // now.
    QTest::qWait(1000);
    settle();
    EXPECT_EQ(findWindow("P26$WIN"), nullptr);
    EXPECT_TRUE(bookingNumbers().empty());
    ASSERT_FALSE(answers->texts().isEmpty());
    EXPECT_TRUE(answers->texts().last().startsWith("Die Eingabe \"12.50\" ist ungültig."))
        << answers->texts().last().toStdString();
    EXPECT_EQ(w.focusField(), BF_BRUTTO);
  }
  // Corrected, the booking goes through with what the entry shows.
  testing_support::typeOver(edit(BF_BRUTTO), "12,50");
  QTest::mouseClick(w.widget(BF_OK), Qt::LeftButton);
  waitForStore();
  ASSERT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
  BUCHUNG.NR = 1;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.BRUTTO, euro(12.5));
}

TEST_F(BuchungEingebenTest, WhileTheNoticeIsOpenFurtherConfirmationsStoreNothing) {
  PARA.TASTATUR = 1;
  openForm();
  QTest::keyClick(edit(BF_CODE), Qt::Key_F2);  // "Ok" is disabled: F2 does nothing
  settle();
  EXPECT_EQ(findWindow("P26$WIN"), nullptr);

  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "50");
  // F2 goes to whichever control holds the focus after the Tab.
  QTest::keyClick(w.widget(w.focusField()), Qt::Key_F2);
  settle();
  ASSERT_NE(findWindow("P26$WIN"), nullptr);
  // "Ok" and F2 while the notice is still open must not start a second store.
  click(BF_OK);
  QTest::keyClick(w.widget(w.focusField()), Qt::Key_F2);
  settle();
  waitForStore();
  QTest::qWait(1000);  // a second notice would have stored by now
  settle();
  EXPECT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(neutral());

  // After the store a confirmation works again.
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "20");
  click(BF_OK);
  waitForStore();
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(BuchungEingebenTest, TheNoticeClosedWithEscEndsTheStoreAndTheFormGoesOn) {
  PARA.TASTATUR = 1;
  openForm();
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "50");
  QTest::keyClick(w.widget(w.focusField()), Qt::Key_F2);
  settle();
  Window* notice = findWindow("P26$WIN");
  ASSERT_NE(notice, nullptr);
  QTest::keyClick(notice->topWidget(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(findWindow("P26$WIN"), nullptr);
  EXPECT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
  EXPECT_TRUE(neutral());
  // The text is the expense account's preset, because no text was typed.
  EXPECT_EQ(w.text(BF_LETZTEBUCHUNG).trimmed(), "Letzte Eingabe:       50,00 / Büromaterial");

  // "Ok" and F2 work again.
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "20");
  QTest::keyClick(w.widget(w.focusField()), Qt::Key_F2);
  waitForStore();
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(BuchungEingebenTest, ConfirmingWithoutADateSaysSoAndStoresNothing) {
  openForm();
  type(BF_CODE, "BUER");
  // Typing an empty text empties the date, which the store then refuses.
  type(BF_DATUM, "");
  type(BF_BRUTTO, "50");
  QTest::mouseClick(w.widget(BF_OK), Qt::LeftButton);
  settle();
  EXPECT_EQ(findWindow("P26$WIN"), nullptr);
  EXPECT_EQ(answers->texts(), QStringList{"Das Datum fehlt - die Buchung wurde nicht gespeichert."});
  EXPECT_EQ(w.focusField(), BF_DATUM);
  EXPECT_TRUE(bookingNumbers().empty());
  EXPECT_EQ(w.text(BF_BRUTTO), "50,00");  // the entry stays
}

TEST_F(BuchungEingebenTest, F2InTheGrossEntryDerivesNetAndVatFirst) {
  PARA.TASTATUR = 1;
  openForm();
  type(BF_CODE, "BUER");  // key 3: 7 %
  type(BF_BRUTTO, "107");
  // The first amount is derived on Tab; the second one is typed over and confirmed with F2 without
  // leaving the entry.
  EXPECT_EQ(w.text(BF_NETTO), "100,00");
  testing_support::typeOver(edit(BF_BRUTTO), "238");
  QTest::keyClick(edit(BF_BRUTTO), Qt::Key_F2);
  waitForStore();
  ASSERT_EQ(bookingNumbers(), std::vector<std::int32_t>{1});
  BUCHUNG.NR = 1;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.BRUTTO, euro(238));
  // 238 / 1.07 ≈ 222.43 net, and 238 − 222.43 = 15.57 VAT.
  EXPECT_EQ(BUCHUNG.NETTO, euro(222.43));
  EXPECT_EQ(BUCHUNG.MWST, euro(15.57));
}

TEST_F(BuchungEingebenTest, ABookingWhoseAccountIsGoneLeavesNothingInTheEntry) {
  storeLoaded(5, "9999", 2);
  openForm();
  load(5);
  // Booking 5 stays in the file, and the form takes nothing from it.
  EXPECT_EQ(answers->texts(), QStringList{"Zu dieser Buchung ist das Konto 9999 nicht mehr vorhanden!"});
  EXPECT_TRUE(neutral());
  EXPECT_TRUE(BUCHUNGEINGABE.TEXT[0].isBlank());
  EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(0));
  // Choosing an account and confirming stores only what is typed now; the old booking stays once.
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "20");
  click(BF_OK);
  waitForStore();
  // The new booking gets 6, one above the highest number 5.
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{5, 6}));
  BUCHUNG.NR = 6;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  // The old second text "Kunde Lenz" does not carry over.
  EXPECT_EQ(BUCHUNG.TEXT[1].clip(), "");
}

TEST_F(BuchungEingebenTest, ACloseRequestClearsTheFormAndDiscardsALoadedBooking) {
  storeLoaded(5, "4000", 3);
  openForm();
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "50");
  // A close request does not close the form; it clears it.
  w.topWidget()->close();
  settle();
  EXPECT_TRUE(w.isOpen());
  EXPECT_TRUE(neutral());
  EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(0));

  load(5);
  ASSERT_FALSE(w.isHidden(BF_BOX));
  w.topWidget()->close();
  settle();
  EXPECT_TRUE(w.isOpen());
  EXPECT_TRUE(neutral());
  EXPECT_TRUE(bookingNumbers().empty()) << "the loaded booking stays deleted";
}

TEST_F(BuchungEingebenTest, LoadingForEditing) {
  storeLoaded(2, "6815", 1);
  storeLoaded(5, "4000", 3);  // the account's own key is 2 and its preset text another
  storeLoaded(8, "9999", 2);  // its account is gone
  int rebuilds = 0;
  // The overview on the display thread counts the `EVENT_ListenNeu` events it gets, and passes
  // each event on to the default handling.
  Window overview(WindowDef{.label = "UEBERSICHT", .w = 50, .h = 20, .controls = {}});
  THREADANZEIGE = start([&] {
    overview.open();
    overview.attach([&](Window&, const Event& e) {
      if (e.code == EVENT_ListenNeu) ++rebuilds;
      return Pass::Default;
    });
  });
  openForm();

  load(8);
  EXPECT_EQ(answers->texts(), QStringList{"Zu dieser Buchung ist das Konto 9999 nicht mehr vorhanden!"});
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{2, 5, 8}));
  EXPECT_TRUE(w.isHidden(BF_BOX));
  // A load whose account is gone takes nothing out of the file and sends no rebuild.
  EXPECT_EQ(rebuilds, 0);

  click(BF_ABBRUCH);
  load(5);
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{2, 8}));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(CODE.clip(), "4000");
  EXPECT_FALSE(w.isHidden(BF_BOX));
  EXPECT_TRUE(w.isEnabled(BF_OK));
  EXPECT_EQ(w.wallpaper(), "~Eingang.gif");
  EXPECT_EQ(KONTOMWST, 3) << "the edit mark keeps the loaded VAT key";
  // The option after the next one is checked, which is key 3, the booking's own key.
  EXPECT_TRUE(static_cast<QAbstractButton*>(w.widget(BF_R1 + 2))->isChecked());
  EXPECT_EQ(w.text(BF_TEXT_1), "Vortrag Februar");
  EXPECT_EQ(w.text(BF_TEXT_2), "Kunde Lenz");
  EXPECT_EQ(w.text(BF_BRUTTO), "107,00");

  click(BF_OK);
  waitForStore();
  EXPECT_EQ(rebuilds, 2);
  // The stored booking gets 9, one above the highest number 8, and sends the second rebuild.
  EXPECT_EQ(bookingNumbers(), (std::vector<std::int32_t>{2, 8, 9}));
  BUCHUNG.NR = 9;
  ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
  EXPECT_EQ(BUCHUNG.MWSTSATZ, 3);
  EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "Vortrag Februar");
  EXPECT_EQ(BUCHUNG.TEXT[1].clip(), "Kunde Lenz");
  // 107 gross at the kept key 3 gives 100 net.
  EXPECT_EQ(BUCHUNG.NETTO, euro(100));
  overview.close();
  settle();
}

// The key names "F3" to "F7" stand whole inside their boxes, clear of the option circles beside them.
TEST_F(BuchungEingebenTest, TheKeyNamesStandInTheirBoxesClearOfTheOptions) {
  openForm();
  // An expense account and an amount bring the VAT group with its five options into view.
  type(BF_CODE, "BUER");
  type(BF_BRUTTO, "1234,5");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Controls 9, 11, … are the key names and 10, 12, … their boxes, one pair for each option from
    // `BF_R1` on.
    auto* name = qobject_cast<QLabel*>(w.widget(9 + 2 * i));
    QWidget* kasten = w.widget(10 + 2 * i);
    auto* option = qobject_cast<QRadioButton*>(w.widget(BF_R1 + i));
    ASSERT_TRUE(name && kasten && option);
    ASSERT_TRUE(name->isVisible() && option->isVisible());
    const QRect text = name->fontMetrics().boundingRect(name->text());
    // The label centres its text, so the text starts at half the free width inside the label.
    const int links = name->x() + (name->width() - text.width()) / 2, rechts = links + text.width();
    QStyleOptionButton o;
    o.initFrom(option);
    const QRect kreis = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, option);
    EXPECT_GE(links, kasten->x() + 1);
    EXPECT_LE(rechts, kasten->geometry().right() - 1);
    EXPECT_GE(option->x() + kreis.left() - rechts, 3);  // pixels between a name and its circle
  }
}

TEST_F(BuchungEingebenTest, ARejectedAmountLeftByTabIsToldOnceAndTheFormTakesInputAgain) {
  // With this handler, rejected input brings up the "P9$WIN" message that the loop answers with
  // Enter.
  setInvalidInputHandler(EingabefehlerMelden);
  for (int tastatur : {1, 2}) {
    SCOPED_TRACE(tastatur);
    PARA.TASTATUR = static_cast<std::uint8_t>(tastatur);
    openForm();
    type(BF_CODE, "BUER");
    // The messages are answered here, with Enter, as a user answers them.
    answers.reset();
    QStringList shown;
    // Records text 4 of every "P9$WIN" window that opens, so that a second message for the same
    // input would show up here.
    setOpenHook([&](Window& m) {
      if (m.label() == "P9$WIN") shown << m.text(4).trimmed();
    });
    testing_support::typeOver(edit(BF_BRUTTO), "12.50");
    QTest::keyClick(edit(BF_BRUTTO), Qt::Key_Tab);
    settle();
    ASSERT_NE(findWindow("P9$WIN"), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    QTest::qWait(200);
    settle();
    EXPECT_EQ(findWindow("P9$WIN"), nullptr);
    EXPECT_EQ(shown, QStringList{"Die Eingabe \"12.50\" ist ungültig."});
    EXPECT_EQ(w.focusField(), BF_BRUTTO);
    // The rejected text stays in the entry so that it can be corrected.
    EXPECT_EQ(w.text(BF_BRUTTO), "12.50");
    // The form takes input again: the corrected amount is taken when the entry is left.
    QTest::keyClick(edit(BF_BRUTTO), Qt::Key_A, Qt::ControlModifier);
    testing_support::typeKeys(edit(BF_BRUTTO), "12,50");
    QTest::keyClick(edit(BF_BRUTTO), Qt::Key_Tab);
    settle();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, euro(12.5));
    EXPECT_NE(w.focusField(), BF_BRUTTO);
    setOpenHook(nullptr);
    // The next pass and TearDown find a fresh collector, and the form is closed so that the next
    // pass can open its own.
    answers = std::make_unique<MessageAnswers>();
    w.close();
    settle();
  }
  setInvalidInputHandler(nullptr);
}

namespace {
// Holds back the next focus-in of one control from the form, as a window layer does that puts the
// focus there while its window is not yet active.
struct FokusVerschlucken : QObject {
  QWidget* control;
  bool done = false;
  explicit FokusVerschlucken(QWidget* c) : control(c) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // Filters every object in the application, swallows the first FocusIn that reaches the one
    // control, and lets all other events pass.
    if (done || o != control || e->type() != QEvent::FocusIn) return false;
    done = true;
    return true;
  }
};
}  // namespace

TEST_F(BuchungEingebenTest, AfterTheSplashTheFirstEnterOrTabMovesOnFromTheAccount) {
  for (int tastatur : {1, 2}) {
    SCOPED_TRACE(tastatur);
    PARA.TASTATUR = static_cast<std::uint8_t>(tastatur);
    STARTBILDAKTIV = 1;
    THREADBUCHUNG = start(BuchungEingeben);
    settle();
    // With the splash, the focus starts on the help control.
    ASSERT_EQ(w.focusField(), BF_HILF);
    FokusVerschlucken verschlucken(edit(BF_CODE));
    qApp->installEventFilter(&verschlucken);
    STARTBILDAKTIV = 0;
    // The code entry gets the focus from the form without its FocusIn, which the filter holds
    // back.
    post(EVENT_StartbildEnde, THREADBUCHUNG);
    settle();
    qApp->removeEventFilter(&verschlucken);
    ASSERT_TRUE(verschlucken.done);
    ASSERT_EQ(w.focusField(), BF_CODE);
    // Keyboard setting 1 moves on with Enter and setting 2 with Tab.
    const Qt::Key weiter = tastatur == 1 ? Qt::Key_Return : Qt::Key_Tab;
    testing_support::typeKeys(edit(BF_CODE), "BUER");
    QTest::keyClick(edit(BF_CODE), weiter);
    settle();
    EXPECT_EQ(w.focusField(), BF_DATUM);
    testing_support::typeKeys(QApplication::focusWidget(), "11.03.2026");
    QTest::keyClick(QApplication::focusWidget(), weiter);
    settle();
    EXPECT_EQ(CODE.clip(), "BUER");
    EXPECT_EQ(w.text(BF_DATUM), "11.03.2026");
    // The date entry is left as well, and the focus reaches the date-keeping control.
    EXPECT_EQ(w.focusField(), BF_DATUMMERKEN);
    EXPECT_TRUE(answers->texts().isEmpty()) << answers->texts().join("\n").toStdString();
    w.close();
    settle();
  }
}
