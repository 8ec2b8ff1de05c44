// The main road by keyboard through the whole program, with the frame and all three work windows
// open: Enter moves on after a stored booking and after a message, the net and VAT entries are typed
// over, every message takes the keyboard, the splash's end leaves typed input where it is, and a
// preview opened by a double click on "&Vorschau" is in front with the focus.

#include "bookkeeping/booking/BuchungLogik.h"
#include "bookkeeping/common/Queues.h"
#include "bookkeeping/frame/Rahmen.h"
#include "bookkeeping/reports/Auswertungen.h"
#include "runtime/window/Keys.h"
#include "runtime/window/ListBox.h"
#include "tests/bookkeeping/endtoend/Programm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <gtest/gtest.h>

using namespace rt::win;
using namespace programm;
using testing_support::settle;

namespace {

// The keyboard modes and the key that moves on to the next field in each.
struct Modus {
  int tastatur;
  Qt::Key weiter;
};
const Modus kModi[] = {{1, Qt::Key_Return}, {2, Qt::Key_Tab}};

// Whether the window is the one the user is at: in front, with the focus in it.
bool vorne(Window* w) { return w && frontWindow() == w && focused() && w->topWidget()->isAncestorOf(focused()); }

void warten(int ms) {
  QTest::qWait(ms);
  settle();
}

// Runs the program in the keyboard mode, with today on 10 December 2026; `fahrt` drives it once the
// frame and the work windows are open. The messages shown are those expected.
void fahren(const Modus& m, const std::function<void()>& fahrt, const QStringList& erwartet, bool beantworten = true) {
  SCOPED_TRACE(testing::Message() << "mode " << m.tastatur);
  Datenordner ordner;
  rt::setTodayForTesting(rt::dayNumber(2026, 12, 10));
  ordner.einstellen([&] { PARA.TASTATUR = static_cast<std::uint8_t>(m.tastatur); });
  clearKeyAliases();  // a new process starts without the aliases of the run before
  bool gefahren = false;
  const QStringList meldungen = starten(
      [&] {
        fahrt();
        gefahren = true;
      },
      beantworten);
  EXPECT_TRUE(gefahren);
  EXPECT_EQ(meldungen.join("\n").toStdString(), erwartet.join("\n").toStdString());
  rt::setTodayForTesting(0);
}

}  // namespace

// After a booking stored by keys, and after a message answered with Enter, the next account and
// date go where they belong.
TEST(TastaturwegTest, AfterAStoredBookingAndAfterAMessageTheKeyMovesOnInTheForm) {
  for (const Modus& m : kModi) {
    fahren(m, [&] {
      startbildBeenden(Startbildende::Klick);
      ASSERT_EQ(WinBuchung.focusField(), BF_CODE);
      typeHere("e");
      press(m.weiter);
      typeHere("01.12.2026");
      press(m.weiter);
      press(m.weiter);  // over "Datum merken"
      ASSERT_EQ(WinBuchung.focusField(), BF_BRUTTO);
      typeHere("116");
      if (m.tastatur == 1) {
        press(Qt::Key_F2);
      } else {
        testing_support::clickOn(WinBuchung.widget(BF_OK));
        settle();
      }
      waitFor([] { return EINGANGQUEUE.records() == 1 && !findWindow("P26$WIN"); });
      warten(300);
      ASSERT_EQ(EINGANGQUEUE.records(), 1u);
      ASSERT_EQ(WinBuchung.focusField(), BF_CODE);
      // The next booking: account and date by keys, as the first.
      typeHere("k");
      press(m.weiter);
      EXPECT_EQ(WinBuchung.focusField(), BF_DATUM);
      typeHere("311226");
      press(m.weiter);
      EXPECT_EQ(CODE.clip(), "k");
      EXPECT_EQ(rt::dayNumber(BUCHUNGEINGABE.DATUM), rt::dayNumber(2026, 12, 31));
      EXPECT_EQ(WinBuchung.focusField(), BF_DATUMMERKEN);
      // An unknown account: the message is answered with Enter, then the account is typed again.
      testing_support::clickOn(WinBuchung.widget(BF_ABBRUCH));
      settle();
      ASSERT_EQ(WinBuchung.focusField(), BF_CODE);
      typeHere("x");
      press(m.weiter);
      warten(100);
      ASSERT_EQ(WinBuchung.focusField(), BF_CODE);
      QTest::keyClick(focused(), Qt::Key_Backspace);
      typeHere("e");
      press(m.weiter);
      EXPECT_EQ(WinBuchung.text(BF_KONTONR), "8000");
      EXPECT_EQ(WinBuchung.focusField(), BF_DATUM);
    }, {"Zu dieser Nr / diesem Code ist kein Konto vorhanden!"});
  }
}

// "Netto" and "MwSt" pressed with the space bar give their entry with its old amount marked: what is
// typed replaces it.
TEST(TastaturwegTest, TheNetAndVatButtonsGiveTheirEntryWithItsAmountMarked) {
  struct Fall {
    int knopf, feld;
    const char* frage;
    double netto, mwst;
  };
  for (const Modus& m : kModi) {
    for (const Fall& f : {Fall{BF_NETTOKNOPF, BF_NETTO, "MwSt dazu berechnen?", 90, 29},
                          Fall{BF_MWSTKNOPF, BF_MWST, "Netto dazu berechnen?", 29, 90}}) {
      SCOPED_TRACE(f.frage);
      fahren(m, [&] {
        startbildBeenden(Startbildende::Klick);
        typeHere("e");
        press(m.weiter);
        press(m.weiter);
        press(m.weiter);
        ASSERT_EQ(WinBuchung.focusField(), BF_BRUTTO);
        typeHere("119");
        press(m.weiter);
        ASSERT_EQ(WinBuchung.focusField(), BF_NETTOKNOPF);
        if (f.knopf == BF_MWSTKNOPF) press(Qt::Key_Tab);  // the net entry is disabled: Tab goes on to "MwSt"
        ASSERT_EQ(WinBuchung.focusField(), f.knopf);
        press(Qt::Key_Space);
        ASSERT_EQ(WinBuchung.focusField(), f.feld);
        typeHere("90");
        press(m.weiter);
        warten(100);
        EXPECT_EQ(BUCHUNGEINGABE.NETTO, rt::Cents::fromReal(f.netto));
        EXPECT_EQ(BUCHUNGEINGABE.MWST, rt::Cents::fromReal(f.mwst));
        EXPECT_EQ(WinBuchung.focusField(), BF_TEXT_1);
      }, {f.frage});
    }
  }
}

// A message that opens between the two clicks of a double click in the account pick list takes the
// keyboard, though the second click goes to the frame: Enter answers it.
TEST(TastaturwegTest, AMessageOpenedByTheFirstClickOfADoubleClickTakesTheKeyboard) {
  const QString kein = "Zu dieser Nr / diesem Code ist kein Konto vorhanden!";
  for (const Modus& m : kModi) {
    fahren(m, [&] {
      startbildBeenden(Startbildende::Klick);
      typeHere("41");
      press(m.weiter);
      waitFor([] { return findWindow("P9$WIN") != nullptr; });
      ASSERT_TRUE(vorne(findWindow("P9$WIN")));
      press(Qt::Key_Return);
      ASSERT_EQ(findWindow("P9$WIN"), nullptr);
      ASSERT_EQ(WinBuchung.focusField(), BF_CODE);
      // The pick list shows 4100; the first click leaves the account entry, the message comes again.
      ListBox* liste = WinBuchung.list(BF_NR);
      ASSERT_EQ(liste->model()->rowCount(), 1);
      const QPoint zeile = liste->visualRect(liste->model()->index(0, 0)).center();
      QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, zeile);
      waitFor([] { return findWindow("P9$WIN") != nullptr; });
      Window* meldung = findWindow("P9$WIN");
      ASSERT_TRUE(meldung);
      zweiterKlick(liste->viewport(), zeile);
      warten(200);
      EXPECT_TRUE(vorne(meldung));
      if (vorne(meldung))
        press(Qt::Key_Return);
      else
        static_cast<QAbstractButton*>(meldung->widget(7))->click();
      warten(100);
      EXPECT_EQ(findWindow("P9$WIN"), nullptr);
      EXPECT_EQ(WinBuchung.focusField(), BF_CODE);
    }, {kein, kein}, false);
  }
}

// The account chosen and an amount half typed while the splash is up: its end leaves the focus where
// the user types, and the amount is whole.
TEST(TastaturwegTest, TheSplashsEndLeavesTheFocusInAFormThatHoldsInput) {
  for (const Modus& m : kModi) {
    fahren(m, [&] {
      ASSERT_TRUE(findWindow("P7$WIN"));
      // The click into the form makes the frame active, as a window manager does.
      WinMain.topWidget()->activateWindow();
      settle();
      testing_support::clickOn(WinBuchung.widget(BF_CODE));
      typeHere("e");
      press(m.weiter);
      press(m.weiter);
      press(m.weiter);
      ASSERT_EQ(WinBuchung.focusField(), BF_BRUTTO);
      typeHere("12");
      ASSERT_TRUE(findWindow("P7$WIN")) << "the splash is still up";
      startbildBeenden(Startbildende::Zeit);
      EXPECT_EQ(WinBuchung.focusField(), BF_BRUTTO);
      typeHere("34");
      press(m.weiter);
      EXPECT_EQ(CODE.clip(), "e");
      EXPECT_EQ(BUCHUNGEINGABE.BRUTTO, rt::Cents::fromReal(1234));
    }, {});
  }
}

// A double click on "&Vorschau": the preview that the first click opened stays in front with the
// focus, though the second click goes to the dialog; its keys work.
TEST(TastaturwegTest, APreviewOpenedByADoubleClickOnVorschauIsInFrontWithTheFocus) {
  for (const Modus& m : kModi) {
    fahren(m, [&] {
      startbildBeenden(Startbildende::Klick);
      WinMain.action(FELD_DRUCKEN)->trigger();
      waitFor([] { return findWindow("P40$WIN") != nullptr; });
      Window* dialog = findWindow("P40$WIN");
      ASSERT_TRUE(dialog);
      settle();
      QWidget* vorschauKnopf = dialog->widget(AF_OK);
      const QPoint mitte = vorschauKnopf->rect().center();
      QTest::mouseClick(vorschauKnopf, Qt::LeftButton, Qt::NoModifier, mitte);
      waitFor([] { return findWindow("P18$WINVORSCHAU") != nullptr; });
      Window* vorschau = findWindow("P18$WINVORSCHAU");
      ASSERT_TRUE(vorschau);
      zweiterKlick(vorschauKnopf, mitte);
      warten(200);
      EXPECT_TRUE(vorne(vorschau));
      // Esc closes the preview; the dialog is in front again.
      if (vorne(vorschau))
        press(Qt::Key_Escape);
      else
        vorschau->topWidget()->close();
      waitFor([] { return !findWindow("P18$WINVORSCHAU"); });
      warten(100);
      EXPECT_EQ(findWindow("P18$WINVORSCHAU"), nullptr);
      EXPECT_TRUE(vorne(dialog));
      QTest::mouseClick(dialog->widget(AF_ABBRUCH), Qt::LeftButton);
      waitFor([] { return !findWindow("P40$WIN"); });
    }, {});
  }
}

// The road that the manual gives for the keyboard books a whole booking: account, date, "Datum
// merken", gross amount, the buttons "Netto" and "MwSt", both text lines, then "Ok", which the key
// that moves on reaches after the second text line and Enter presses.
TEST(TastaturwegTest, TheKeyboardRoadOfTheManualBooksAWholeBooking) {
  for (const Modus& m : kModi) {
    fahren(m, [&] {
      startbildBeenden(Startbildende::Klick);
      const std::pair<const char*, int> weg[] = {{"e", BF_DATUM},        {"01.12.2026", BF_DATUMMERKEN},
                                                 {"", BF_BRUTTO},        {"119", BF_NETTOKNOPF},
                                                 {"", BF_MWSTKNOPF},     {"", BF_TEXT_1},
                                                 {"4711", BF_TEXT_2},    {"Kunde", BF_OK}};
      for (const auto& [text, naechstes] : weg) {
        typeHere(text);
        press(m.weiter);
        ASSERT_EQ(WinBuchung.focusField(), naechstes) << "after " << text;
      }
      press(Qt::Key_Return);
      waitFor([] { return EINGANGQUEUE.records() == 1 && !findWindow("P26$WIN"); });
      ASSERT_TRUE(BUCHUNGDATEI.isOpen());
      BUCHUNG.NR = 1;
      ASSERT_EQ(BUCHUNGDATEI.get(BUCHUNG_KEYNR), 0);
      EXPECT_EQ(BUCHUNG.KONTO.clip(), "8000");
      EXPECT_EQ(rt::dayNumber(BUCHUNG.DATUM), rt::dayNumber(2026, 12, 1));
      EXPECT_EQ(BUCHUNG.NETTO, rt::Cents::fromReal(100));
      EXPECT_EQ(BUCHUNG.TEXT[0].clip(), "ReNr 4711");
      EXPECT_EQ(BUCHUNG.TEXT[1].clip(), "Kunde");
    }, {});
  }
}
