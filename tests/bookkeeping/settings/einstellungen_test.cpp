// The settings window, driven as a user does: clicks, typing, Tab, F2; what reaches PARA, "Para.dat"
// and the other windows.

#include "bookkeeping/booking/BuchungsUebersicht.h"
#include "bookkeeping/booking/SummenUebersicht.h"
#include "bookkeeping/common/Eingabefehler.h"
#include "bookkeeping/common/Ereignisse.h"
#include "bookkeeping/settings/Einstellungen.h"
#include "runtime/window/Keys.h"
#include "tests/bookkeeping/booking/uebersicht_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace rt::win;
using testing_support::settle;
using testing_support::MessageAnswers;

namespace {

QByteArray bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool samePara(const PARA_T& a, const PARA_T& b) { return std::memcmp(&a, &b, sizeof(PARA_T)) == 0; }

struct EinstellungenTest : WorkWindowTest {
  // Made anew in SetUp and dropped in TearDown before the base class; a test that resets it early
  // gets the program's own message windows instead of scripted answers.
  std::unique_ptr<MessageAnswers> answers;
  // Two windows that stand in for the sums window and the overview and record every event.
  Window summen{WindowDef{.label = "SUMMEN", .w = 40, .h = 20}};
  Window anzeige{WindowDef{.label = "ANZEIGE", .w = 40, .h = 20}};
  std::vector<int> anSummen, anAnzeige;

  void SetUp() override {
    WorkWindowTest::SetUp();
    // PARA is zeroed before loading, so nothing from an earlier test survives into the defaults.
    PARA = PARA_T{};
    ParameterLaden();  // the defaults: mode 1, rates 19 and 7, "Windows Standard"
    PARA.NAME = "Erika Muster";
    // Saved here so the file holds "Erika Muster"; the tests that leave without OK compare both
    // PARA and the file against this state.
    ParameterSpeichern();
    // Cleared before the test because several checks expect keyAlias(VK_Enter) to be 0 while the
    // standard keyboard mode is in effect.
    clearKeyAliases();
    answers = std::make_unique<MessageAnswers>();
  }
  void TearDown() override {
    for (Window* w : {&summen, &anzeige}) w->close();
    answers.reset();
    clearKeyAliases();
    WorkWindowTest::TearDown();
  }
  void standIns() {
    // Captures the window and its vector by reference; both are fixture members and live as long
    // as the thread may use them.
    auto recorder = [](Window& w, std::vector<int>& seen) {
      return start([&w, &seen] {
        w.open();
        w.attach([&seen](Window&, const Event& e) {
          if (e.code >= EV_User || e.code == EV_Sized) seen.push_back(e.code);
          return Pass::Default;
        });
      });
    };
    THREADSUMMEN = recorder(summen, anSummen);
    THREADANZEIGE = recorder(anzeige, anAnzeige);
    settle();
    anSummen.clear();
    anAnzeige.clear();
  }

  // Opens the settings, runs `drive` in them and returns when the window has closed. A window that
  // the drive leaves open fails the test and is closed.
  void settings(const std::function<void(Window&)>& drive) {
    // Queued with delay 0, this runs only once EinstellungenBearbeiten has opened its window and
    // entered its own loop; a failed ASSERT leaves only this lambda, so drive is skipped and the
    // watchdog closes the window.
    QTimer::singleShot(0, [&] {
      settle();
      Window* w = findWindow("P17$WIN");
      ASSERT_NE(w, nullptr);
      drive(*w);
    });
    // If the drive leaves the window open, EinstellungenBearbeiten would never return; after 10 s
    // the watchdog records a failure and closes the window so the test goes on.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the settings window is still open";
      if (Window* w = findWindow("P17$WIN")) w->close();
    });
    watchdog.start(10000);
    EinstellungenBearbeiten();
    // Stopped after the return so it cannot fire into a later test.
    watchdog.stop();
    settle();
  }
  static void click(Window& w, int field) {
    QTest::mouseClick(w.widget(field), Qt::LeftButton);
    settle();
  }
  // Clicks into an entry, replaces what it shows by typing, and leaves it with Tab.
  static void type(Window& w, int field, const QString& text, bool leave = true) {
    click(w, field);
    auto* e = qobject_cast<QLineEdit*>(w.widget(field));
    e->selectAll();
    // Each character is sent as a key event that carries only its text.
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    settle();
    if (leave) QTest::keyClick(e, Qt::Key_Tab);
    settle();
  }
  static std::vector<bool> rateEntriesEnabled(Window& w) {
    std::vector<bool> out;
    // The five rate entries in field order EF_MWST_1 to EF_MWST_5.
    for (int f = EF_MWST_1; f <= EF_MWST_5; ++f) out.push_back(w.isEnabled(f));
    return out;
  }
};

// Mode 1: the first rate entry disabled, the other four enabled; kKeine: all five disabled, as in
// modes 2 and 3.
const std::vector<bool> kNurEins = {false, true, true, true, true};
const std::vector<bool> kKeine = {false, false, false, false, false};

}  // namespace

TEST_F(EinstellungenTest, TheBookingModeSwitchesTheRateEntriesAtOnce) {
  struct Case {
    int openedIn;
    std::vector<bool> atOpening;
  };
  for (const Case& c : {Case{1, kNurEins}, Case{2, kKeine}, Case{3, kKeine}}) {
    SCOPED_TRACE(c.openedIn);
    PARA.BUCHUNGSART = static_cast<std::uint8_t>(c.openedIn);
    settings([&](Window& w) {
      EXPECT_EQ(rateEntriesEnabled(w), c.atOpening);
      EXPECT_EQ(w.focusField(), EF_BUCHUNGSART);
      EXPECT_EQ(w.text(EF_MWST_2), "19,00");
      EXPECT_EQ(w.text(EF_MWST_3), "7,00");
      // Switches both ways and repeats; the run ends in mode 1, so the Down key on the first mode
      // button below leads to mode 2.
      for (int mode : {2, 3, 1, 3, 1}) {
        click(w, EF_BUCHUNGSART + mode);
        EXPECT_EQ(PARA.BUCHUNGSART, mode) << "takes effect at once";
        EXPECT_EQ(rateEntriesEnabled(w), mode == 1 ? kNurEins : kKeine) << mode;
      }
      // The arrow key moves to the next mode, as a click does.
      QTest::keyClick(w.widget(EF_BUCHUNGSART + 1), Qt::Key_Down);
      settle();
      EXPECT_EQ(PARA.BUCHUNGSART, 2);
      EXPECT_EQ(rateEntriesEnabled(w), kKeine);
      EXPECT_EQ(w.text(EF_MWST_2), "19,00") << "the values stay";
      // The window is left with "Abbruch" so that PARA and the file are restored for the next
      // opening mode.
      click(w, EF_ABBRUCH2);
    });
  }
}

TEST_F(EinstellungenTest, LeavingWithoutOkRestoresEverythingAndTellsNobody) {
  // Taken before the loop: each of the three ways of leaving must restore exactly this file
  // content and this PARA.
  const QByteArray before = bytes(PARAPFAD.clip());
  const PARA_T stored = PARA;
  standIns();
  for (const char* how : {"Abbruch", "close box", "Esc"}) {
    SCOPED_TRACE(how);
    settings([&](Window& w) {
      click(w, EF_BUCHUNGSART + 1);
      type(w, EF_MWST_2, "16");
      type(w, EF_NAME, "Max Mustermann");
      type(w, EF_PLZORT, "12345 Köln");
      // Selects the extended keyboard mode inside the window; the alias checks below show that
      // leaving without OK removes its keys too.
      click(w, EF_TASTATUR + 1);
      click(w, EF_FENSTERXY);
      // Every change is in PARA at once, before any "OK".
      EXPECT_EQ(PARA.MWST_2, 16);
      EXPECT_EQ(PARA.NAME.clip(), "Max Mustermann");
      EXPECT_EQ(PARA.PLZORT.clip(), "12345 Köln");
      EXPECT_EQ(PARA.TASTATUR, 1);
      EXPECT_EQ(PARA.FENSTERXY, 1);
      click(w, EF_BUCHUNGSART + 3);
      EXPECT_EQ(PARA.BUCHUNGSART, 3);
      if (QString(how) == "Abbruch")
        click(w, EF_ABBRUCH2);
      else if (QString(how) == "close box")
        w.topWidget()->close();
      else
        QTest::keyClick(w.widget(EF_NAME), Qt::Key_Escape);
      settle();
    });
    EXPECT_EQ(bytes(PARAPFAD.clip()), before);
    // Byte-wise comparison, so every field of PARA, not just the ones checked below, must be back.
    EXPECT_TRUE(samePara(PARA, stored));
    EXPECT_EQ(PARA.BUCHUNGSART, 1);
    EXPECT_EQ(PARA.NAME.clip(), "Erika Muster");
    EXPECT_TRUE(anSummen.empty());
    EXPECT_TRUE(anAnzeige.empty());
    EXPECT_EQ(keyAlias(VK_Enter), 0) << "the keys of the extended mode tried in the window are gone";
    EXPECT_EQ(keyAlias(VK_Up), 0);
  }
}

TEST_F(EinstellungenTest, OkSavesEverythingAndTellsTheSumsWindowAndTheOverviewOnce) {
  standIns();
  settings([&](Window& w) {
    click(w, EF_BUCHUNGSART + 1);
    type(w, EF_MWST_4, "5,5");
    type(w, EF_NAME2, "Beratung & Schulung");
    type(w, EF_STRASSE, "Hauptstraße 7");
    click(w, EF_FENSTERXY);
    EXPECT_TRUE(anSummen.empty()) << "nothing is posted before OK";
    click(w, EF_SPEICHERN);
  });
  // Exactly one event each: the sums window gets EVENT_EinstellungenGeaendert and the overview
  // only EV_Sized.
  EXPECT_EQ(anSummen, std::vector<int>{EVENT_EinstellungenGeaendert});
  EXPECT_EQ(anAnzeige, std::vector<int>{EV_Sized});
  // What the window left in memory must equal, byte for byte, what is read back from the file.
  const PARA_T shown = PARA;
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_TRUE(samePara(PARA, shown));
  EXPECT_EQ(PARA.MWST_4, 5.5);
  EXPECT_EQ(PARA.NAME2.clip(), "Beratung & Schulung");
  EXPECT_EQ(PARA.STRASSE.clip(), "Hauptstraße 7");
  EXPECT_EQ(PARA.FENSTERXY, 1);
  EXPECT_EQ(PARA.NAME.clip(), "Erika Muster");
}

// OK while "Para.dat" is held by a reader on another connection: the refused save is said, the
// window stays open with what was typed, nobody is told; the next OK saves it.
TEST_F(EinstellungenTest, ASaveTheFileRefusesKeepsTheWindowOpenWithTheInput) {
  standIns();
  const QByteArray before = bytes(PARAPFAD.clip());
  settings([&](Window& w) {
    type(w, EF_MWST_4, "5,5");
    type(w, EF_STRASSE, "Hauptstraße 7");
    {
      // The reader holds the file only within this block; once it is released, the second OK below
      // can save.
      testing_support::ReaderHold hold(PARAPFAD.clip());
      ASSERT_TRUE(hold.held());
      click(w, EF_SPEICHERN);
      settle(10000);  // past the writer's wait for the reader
    }
    EXPECT_EQ(answers->texts(), QStringList{"Fehler beim Speichern in der Datei \"Para.dat\" - Fehlercode 5 | "
                                            "Die Einstellungen wurden nicht gespeichert."});
    EXPECT_TRUE(w.isOpen());
    // Trimmed because the entry shows the value formatted, "5,5" as "5,50".
    EXPECT_EQ(w.text(EF_MWST_4).trimmed(), "5,50");
    EXPECT_EQ(w.text(EF_STRASSE), "Hauptstraße 7");
    EXPECT_TRUE(anSummen.empty());
    EXPECT_TRUE(anAnzeige.empty());
    EXPECT_EQ(bytes(PARAPFAD.clip()), before);
    click(w, EF_SPEICHERN);
  });
  // Only the message of the refused save; the successful second OK shows none.
  EXPECT_EQ(answers->texts().size(), 1);
  EXPECT_EQ(anSummen, std::vector<int>{EVENT_EinstellungenGeaendert});
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_EQ(PARA.MWST_4, 5.5);
  EXPECT_EQ(PARA.STRASSE.clip(), "Hauptstraße 7");
}

TEST_F(EinstellungenTest, ARateThatItsPictureRejectsIsNeitherSavedNorConfirmed) {
  standIns();
  const QByteArray before = bytes(PARAPFAD.clip());
  // Both texts are rejected by the entry's picture; they are typed without leaving, so OK is the
  // first thing that checks them.
  for (const char* typed : {"abc", "100"}) {
    SCOPED_TRACE(typed);
    settings([&](Window& w) {
      type(w, EF_MWST_2, typed, false);
      click(w, EF_SPEICHERN);
      EXPECT_TRUE(anSummen.empty()) << "OK does not confirm over a rejected rate";
      EXPECT_EQ(w.text(EF_MWST_2), typed);
      EXPECT_EQ(PARA.MWST_2, 19);
      // A valid rate followed by "Abbruch" shows that leaving without OK also throws away accepted
      // input.
      type(w, EF_MWST_2, "16");
      click(w, EF_ABBRUCH2);
    });
    EXPECT_FALSE(answers->texts().isEmpty());
    EXPECT_TRUE(answers->texts().last().startsWith(QString("Die Eingabe \"") + typed + "\" ist ungültig."));
    EXPECT_EQ(bytes(PARAPFAD.clip()), before);
    EXPECT_TRUE(anSummen.empty());
  }
}

// As the program runs, with its own message for rejected input: a rate left by Tab is told once,
// Enter (where the focus is) answers the message, and the window goes on with the entry.
TEST_F(EinstellungenTest, ARejectedRateLeftByTabIsToldOnceAndEnterAnswersTheMessage) {
  standIns();
  // With no scripted answers, EingabefehlerMelden opens the real message window, which is then
  // answered by the keyboard.
  answers.reset();  // the messages are answered by the keyboard here
  setInvalidInputHandler(EingabefehlerMelden);
  // Both keyboard modes: in mode 1 Enter is aliased to Tab, yet Enter must still answer the
  // message and not move on.
  for (int tastatur : {1, 2}) {
    SCOPED_TRACE(tastatur);
    PARA.TASTATUR = static_cast<std::uint8_t>(tastatur);
    ParameterSpeichern();
    int gezeigt = 0;
    // Counts each opening of the message window, so a second report of the same rejected input
    // would be caught.
    setOpenHook([&](Window& m) {
      if (m.label() == "P9$WIN") ++gezeigt;
    });
    settings([&](Window& w) {
      type(w, EF_MWST_2, "abc");
      EXPECT_EQ(gezeigt, 1);
      Window* meldung = findWindow("P9$WIN");
      ASSERT_NE(meldung, nullptr);
      EXPECT_EQ(meldung->text(4).trimmed().toStdString(), "Die Eingabe \"abc\" ist ungültig.");
      QWidget* fokus = QApplication::focusWidget();
      ASSERT_NE(fokus, nullptr);
      EXPECT_EQ(fokus, meldung->widget(7)) << "Enter goes to \"OK\"";
      QTest::keyClick(fokus, Qt::Key_Return);
      settle();
      EXPECT_EQ(gezeigt, 1);
      EXPECT_FALSE(findWindow("P9$WIN"));
      EXPECT_EQ(w.focusField(), EF_MWST_2);
      EXPECT_EQ(w.text(EF_MWST_2), "abc");
      type(w, EF_MWST_2, "16");
      EXPECT_EQ(gezeigt, 1);
      click(w, EF_SPEICHERN);
    });
    EXPECT_FALSE(findWindow("P17$WIN"));
    EXPECT_EQ(PARA.MWST_2, 16);
    // The OK saved 16; this reset, written back to the file by ParameterSpeichern at the top of
    // the next iteration, starts that run from 19.
    PARA.MWST_2 = 19;
  }
  setOpenHook(nullptr);
  setInvalidInputHandler(nullptr);
}

TEST_F(EinstellungenTest, F2ConfirmsWithTheRateBeingTypedOnlyInTheExtendedKeyboardMode) {
  standIns();
  for (int tastatur : {1, 2}) {
    SCOPED_TRACE(tastatur);
    PARA.TASTATUR = static_cast<std::uint8_t>(tastatur);
    ParameterSpeichern();
    settings([&](Window& w) {
      // Left unfinished in the entry, so the only way 16 can reach the file is F2 confirming with
      // the text still being typed.
      type(w, EF_MWST_2, "16", false);  // still in the entry
      QTest::keyClick(w.widget(EF_MWST_2), Qt::Key_F2);
      settle();
      // In "Windows Standard" F2 is no key: the window stays and is left with "Abbruch".
      if (tastatur == 2) click(w, EF_ABBRUCH2);
    });
    PARA = PARA_T{};
    ParameterLaden();
    EXPECT_EQ(PARA.MWST_2, tastatur == 1 ? 16 : 19);
    EXPECT_EQ(anSummen.size(), tastatur == 1 ? 1u : 0u);
    anSummen.clear();
    PARA.MWST_2 = 19;
    // Restores rate 19 in the file so the next keyboard mode starts from the same state.
    ParameterSpeichern();
  }
}

TEST_F(EinstellungenTest, OkAppliesTheNewKeyboardModeAtOnce) {
  standIns();
  // To "Windows Erweitert": Enter moves on and F2 confirms, without any window gaining the focus.
  settings([&](Window& w) {
    EXPECT_EQ(keyAlias(VK_Enter), 0);
    click(w, EF_TASTATUR + 1);
    click(w, EF_SPEICHERN);
  });
  EXPECT_EQ(keyAlias(VK_Enter), VK_Tab);
  EXPECT_EQ(keyAlias(VK_Up), VK_ShiftTab);
  // Enter on a button still presses it; F2 confirms.
  settings([&](Window& w) {
    type(w, EF_NAME, "Max", false);
    QTest::keyClick(w.widget(EF_NAME), Qt::Key_Return);  // Enter moves on like Tab
    settle();
    EXPECT_EQ(w.focusField(), EF_NAME2);
    // Selects "Windows Standard" while the extended mode still applies, so the F2 that follows
    // confirms; the aliases disappear only after that OK.
    click(w, EF_TASTATUR + 2);
    QTest::keyClick(w.widget(EF_TASTATUR + 2), Qt::Key_F2);
    settle();
  });
  EXPECT_EQ(PARA.TASTATUR, 2);
  EXPECT_EQ(PARA.NAME.clip(), "Max");
  EXPECT_EQ(keyAlias(VK_Enter), 0) << "back to Windows Standard: the aliases are gone at once";
  EXPECT_EQ(keyAlias(VK_Up), 0);
}

TEST_F(EinstellungenTest, TheSchemeIsTakenIntoMemoryAndReachesTheFileOnlyWithOk) {
  standIns();
  // The frame and the work windows at known places.
  WinMain.open();
  for (Window* w : {&WinBuchung, &WinSummen, &WinAnzeige})
    start([w] {
      w->open();
      w->attach([](Window&, const Event& e) { return e.code == EV_CloseWindow ? Pass::NoDefault : Pass::Default; });
    });
  settle();
  WinAnzeige.setPosition(295, 79, 176, 156);
  WinSummen.setPosition(-1, -6, 472, 66);
  WinBuchung.setPosition(-1, 79, 288, 156);
  settle();
  // Distinct list formats, so their copies into SCHEMAFORMAT can be recognised.
  PARA.LISTENFORMAT[0] = "30LM|~Datum~@D06.@";
  PARA.LISTENFORMAT[1] = "40LM|~Datum~@D06.@";
  ParameterSpeichern();
  // Fifteen values: x, y, width and height of Anzeige, Buchung and Summen in that order, then
  // frame width, height and maximised flag; e.g. Buchung at (-1, 79, 288, 156) gives index 4 = -1
  // and index 6 = 288.
  auto expected = [] {
    std::vector<int> v;
    for (Window* w : {&WinAnzeige, &WinBuchung, &WinSummen}) {
      const QRect r = w->position();
      v.insert(v.end(), {r.x(), r.y(), r.width(), r.height()});
    }
    v.insert(v.end(), {WinMain.position().width(), WinMain.position().height(), WinMain.isMaximized() ? 1 : 0});
    return v;
  };
  auto scheme = [] {
    std::vector<int> v;
    for (int i = 1; i <= 15; ++i) v.push_back(PARA.SCHEMADATEN.wert(i));
    return v;
  };
  const std::vector<int> none(15, 0);
  ASSERT_EQ(expected()[6], 288);
  ASSERT_EQ(expected()[4], -1);

  // The question answered "Abbruch": nothing changes.
  answers->next(MessageAnswers::Cancel);
  // The queued Cancel answers the question that EF_MYTAVIKSPEICHERN asks, so no scheme is taken
  // into memory.
  settings([&](Window& w) {
    click(w, EF_MYTAVIKSPEICHERN);
    EXPECT_EQ(scheme(), none);
    EXPECT_TRUE(PARA.SCHEMAFORMAT[0].isBlank());
    click(w, EF_SPEICHERN);
  });
  ASSERT_EQ(answers->texts().size(), 1);
  EXPECT_EQ(answers->texts()[0], "Dieses Fensterschema (Größen und Positionen) | als \"myTavik\" abspeichern?");
  EXPECT_TRUE(answers->shown()[0].withCancel);
  EXPECT_EQ(scheme(), none);

  // Saved, then "Abbruch": lost.
  settings([&](Window& w) {
    click(w, EF_MYTAVIKSPEICHERN);
    EXPECT_EQ(scheme(), expected());
    EXPECT_EQ(PARA.SCHEMAFORMAT[0].clip(), "30LM|~Datum~@D06.@");
    EXPECT_EQ(PARA.SCHEMAFORMAT[1].clip(), "40LM|~Datum~@D06.@");
    EXPECT_TRUE(PARA.SCHEMAFORMAT[2].isBlank());
    click(w, EF_ABBRUCH2);
  });
  // "Abbruch" discards the scheme that was taken into memory along with every other change.
  EXPECT_EQ(scheme(), none);
  EXPECT_TRUE(PARA.SCHEMAFORMAT[0].isBlank());

  // Saved, then "OK": stored.
  settings([&](Window& w) {
    click(w, EF_MYTAVIKSPEICHERN);
    click(w, EF_SPEICHERN);
  });
  // Reloading from a zeroed PARA proves that the scheme reached the file and not just memory.
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_EQ(scheme(), expected());
  EXPECT_EQ(PARA.SCHEMAFORMAT[1].clip(), "40LM|~Datum~@D06.@");
  WinMain.close();
  settle();
}

TEST_F(EinstellungenTest, InModeThreeTheOverviewShowsOnlyExpensesAndTheSumsOnlyTheirSums) {
  THREADSUMMEN = start(SummenUebersicht);
  THREADANZEIGE = start(BuchungsUebersicht);
  settle();
  ASSERT_FALSE(WinAnzeige.isHidden(FELD_NREINGANG));
  // Mode 3 first and then 1, so the second run puts the real windows back as they were.
  for (int mode : {3, 1}) {
    SCOPED_TRACE(mode);
    settings([&](Window& w) {
      click(w, EF_BUCHUNGSART + mode);
      // Before OK the overview still shows the previous mode: the income list is visible when
      // switching to 3 and hidden when switching back to 1.
      EXPECT_EQ(WinAnzeige.isHidden(FELD_NREINGANG), mode == 1) << "the other windows learn it with OK";
      click(w, EF_SPEICHERN);
    });
    EXPECT_EQ(WinAnzeige.isHidden(FELD_NREINGANG), mode == 3);
    EXPECT_FALSE(WinAnzeige.isHidden(FELD_NRAUSGANG));
    if (mode == 3) {
      // With the income list hidden, the expense list takes its place at y 15.
      EXPECT_EQ(WinAnzeige.controlPosition(FELD_NRAUSGANG).y(), 15) << "in the income list's place";
    }
    for (int f : {FELD_S_EINNAHMEN, FELD_S_EINGANGBRUTTO, FELD_S_JEINGANGBRUTTO, FELD_S_JGEWINN})
      EXPECT_EQ(WinSummen.isHidden(f), mode == 3) << f;
    for (int f : {FELD_S_AUSGABEN, FELD_S_AUSGANGBRUTTO, FELD_S_JAUSGANGBRUTTO})
      EXPECT_FALSE(WinSummen.isHidden(f)) << f;
  }
}
