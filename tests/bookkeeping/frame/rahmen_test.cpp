/*
 * Tests the frame window's period boxes, which set the summary range in PARA and save it at once.
 * They also check the year spin that re-applies the chosen period, the box and panel picked for a
 * stored range, and the window arrangements, the MyTavik scheme and the layout saved by the close
 * box. Each test starts from a default PARA, with the parameter file in a temporary folder and the
 * list-format hook recording its calls. openFrame has to run before click, since it opens WinMain
 * and attaches RahmenEreignis.
 */
#include "bookkeeping/common/Ereignisse.h"
#include "bookkeeping/data/Dateien.h"
#include "bookkeeping/data/Parameter.h"
#include "bookkeeping/frame/Globale.h"
#include "bookkeeping/frame/Rahmen.h"
#include "runtime/window/Threads.h"
#include "runtime/window/Window.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

using namespace rt::win;
using testing_support::settle;
using testing_support::MessageAnswers;
using testing_support::TempFolder;

namespace {

// Goes through the day number, so a date compares equal to the ones the frame computes.
rt::DATE datum(int y, int m, int d) { return rt::dateOf(rt::dayNumber(y, m, d)); }

std::vector<std::uint8_t> flags() {
  // chosenField maps index i to FELD_QUARTAL_1 + i, so this order has to match the field order:
  // four quarters, twelve months, then the whole year.
  return {QUARTAL_1, QUARTAL_2, QUARTAL_3, QUARTAL_4, MONAT_1, MONAT_2,  MONAT_3,  MONAT_4,   MONAT_5,
          MONAT_6,   MONAT_7,   MONAT_8,   MONAT_9,   MONAT_10, MONAT_11, MONAT_12, GESAMTJAHR};
}

// The field of the one flag that is 1 (flags are in field order), or 0 when not exactly one is.
int chosenField() {
  const auto f = flags();
  int chosen = 0, count = 0;
  // 17 is the length of the flags list. Example: only MONAT_3 set, at index 6, gives count 1 and
  // returns FELD_QUARTAL_1 + 6.
  for (int i = 0; i < 17; ++i)
    if (f[i]) ++count, chosen = FELD_QUARTAL_1 + i;
  return count == 1 ? chosen : 0;
}

// The visible highlight panel, or 0 for none.
int shownPanel() {
  int shown = 0;
  for (int f = FELD_QUARTAL1; f <= FELD_GESAMTJAHR_; ++f)
    if (!WinMain.isHidden(f)) shown = shown ? -1 : f;
  return shown;
}

struct RahmenTest : ::testing::Test {
  TempFolder folder;
  std::vector<std::pair<int, QString>> formats;  // the list formats the frame set
  void SetUp() override {
    // PARAPFAD points into the temporary folder, so the saves triggered by the clicks never touch
    // a real parameter file.
    PARA = PARA_T{};
    PARAPFAD = folder.file("Para.dat");
    THREADANZEIGE = 0;
    EINGABEJAHR = 0;
    // Records each (list, format) call in order, so tests can check which list got which format
    // and how many calls came.
    UebersichtListenformatSetzen = [this](int liste, const rt::String<80>& f) { formats.emplace_back(liste, f.clip()); };
  }
  void TearDown() override {
    // The work windows close before WinMain, and settle lets the closes be handled before the hook
    // is cleared.
    for (Window* w : {&WinBuchung, &WinAnzeige, &WinSummen, &WinMain}) w->close();
    settle();
    // The hook captures this, which must not outlive the fixture.
    UebersichtListenformatSetzen = nullptr;
    THREADANZEIGE = 0;
    PARA = PARA_T{};
  }
  void openFrame(rt::DATE von, rt::DATE bis) {
    PARA.VONSUMMENDATUM = von;
    PARA.BISSUMMENDATUM = bis;
    RahmenOeffnen();
    // The handler is attached after RahmenOeffnen, so the clicks that follow reach RahmenEreignis.
    WinMain.attach(RahmenEreignis);
    settle();
  }
  void click(int field) {
    // The field has to be a button, since the widget is cast to QAbstractButton.
    static_cast<QAbstractButton*>(WinMain.widget(field))->click();
    settle();
  }
  // The work windows, each on a thread of its own as at start-up.
  void openWorkWindows() {
    for (Window* w : {&WinBuchung, &WinSummen, &WinAnzeige})
      start([w] {
        w->open();
        w->attach([](Window&, const Event& e) { return e.code == EV_CloseWindow ? Pass::NoDefault : Pass::Default; });
      });
    settle();
  }
};

}  // namespace

TEST_F(RahmenTest, PeriodCommandsSetTheirPeriodFlagAndPanel) {
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  struct Case {
    int year, field;
    rt::DATE von, bis;
    int panel;
  };
  // February shows the leap year: 29 days in 2024, 28 in 2023. Month boxes show no panel (0),
  // while quarters and the whole year show their own.
  const Case cases[] = {
      {2024, FELD_MONAT_1 + 1, datum(2024, 2, 1), datum(2024, 2, 29), 0},
      {2023, FELD_MONAT_1 + 1, datum(2023, 2, 1), datum(2023, 2, 28), 0},
      {2023, FELD_MONAT_1 + 11, datum(2023, 12, 1), datum(2023, 12, 31), 0},
      {2023, FELD_QUARTAL_1 + 3, datum(2023, 10, 1), datum(2023, 12, 31), FELD_QUARTAL1 + 3},
      {2024, FELD_QUARTAL_1, datum(2024, 1, 1), datum(2024, 3, 31), FELD_QUARTAL1},
      {2022, FELD_GESAMTJAHR, datum(2022, 1, 1), datum(2022, 12, 31), FELD_GESAMTJAHR_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " field " << c.field);
    // The year is set directly, not through the spin, so the click applies the period to this year
    // without a year-change event.
    EINGABEJAHR = static_cast<std::int16_t>(c.year);
    click(c.field);
    EXPECT_EQ(PARA.VONSUMMENDATUM, c.von);
    EXPECT_EQ(PARA.BISSUMMENDATUM, c.bis);
    EXPECT_EQ(chosenField(), c.field);
    EXPECT_TRUE(static_cast<QCheckBox*>(WinMain.widget(c.field))->isChecked());
    EXPECT_EQ(shownPanel(), c.panel);
    // Stored at once.
    PARA = PARA_T{};
    ParameterLaden();
    EXPECT_EQ(PARA.VONSUMMENDATUM, c.von);
    EXPECT_EQ(PARA.BISSUMMENDATUM, c.bis);
  }
}

TEST_F(RahmenTest, TheChosenMonthAgainAndAYearChangeSaveAndRebuildTheLists) {
  int rebuilds = 0;
  WindowDef def;
  def.label = "UEBERSICHT";
  def.w = 50;
  def.h = 20;
  Window overview(def);
  // THREADANZEIGE names the overview's thread, which is where the frame's EVENT_ListenNeu arrives
  // and is counted in rebuilds.
  THREADANZEIGE = start([&] {
    overview.open();
    overview.attach([&](Window&, const Event& e) {
      if (e.code == EVENT_ListenNeu) ++rebuilds;
      return Pass::Default;
    });
  });
  openFrame(datum(2023, 3, 1), datum(2023, 3, 31));
  EXPECT_EQ(EINGABEJAHR, 2023);
  // A stored range of 1 to 31 March 2023 opens with the third month box chosen.
  ASSERT_EQ(chosenField(), FELD_MONAT_1 + 2);

  // The box of the chosen month: stays checked, is saved again, the lists are rebuilt again.
  click(FELD_MONAT_1 + 2);
  EXPECT_EQ(rebuilds, 1);
  // With the file removed, its presence after the second click proves a box already checked is
  // saved again.
  QFile::remove(PARAPFAD.clip());
  click(FELD_MONAT_1 + 2);
  EXPECT_EQ(rebuilds, 2);
  EXPECT_TRUE(static_cast<QCheckBox*>(WinMain.widget(FELD_MONAT_1 + 2))->isChecked());
  EXPECT_EQ(chosenField(), FELD_MONAT_1 + 2);
  ASSERT_TRUE(QFile::exists(PARAPFAD.clip()));
  PARA = PARA_T{};
  ParameterLaden();
  EXPECT_EQ(PARA.VONSUMMENDATUM, datum(2023, 3, 1));

  // The year spin re-applies the chosen month to the new year.
  static_cast<QSpinBox*>(WinMain.widget(FELD_EINGABEJAHR))->setValue(2024);
  settle();
  EXPECT_EQ(EINGABEJAHR, 2024);
  EXPECT_EQ(PARA.VONSUMMENDATUM, datum(2024, 3, 1));
  EXPECT_EQ(PARA.BISSUMMENDATUM, datum(2024, 3, 31));
  EXPECT_EQ(chosenField(), FELD_MONAT_1 + 2);
  EXPECT_TRUE(static_cast<QCheckBox*>(WinMain.widget(FELD_MONAT_1 + 2))->isChecked());
  EXPECT_EQ(rebuilds, 3);

  // A chosen quarter wins on a year change, too.
  click(FELD_QUARTAL_1 + 1);
  static_cast<QSpinBox*>(WinMain.widget(FELD_EINGABEJAHR))->setValue(2025);
  settle();
  EXPECT_EQ(PARA.VONSUMMENDATUM, datum(2025, 4, 1));
  EXPECT_EQ(PARA.BISSUMMENDATUM, datum(2025, 6, 30));
  EXPECT_EQ(shownPanel(), FELD_QUARTAL1 + 1);
  overview.close();
}

// A period chosen while "Para.dat" is held by a reader on another connection: the refused save is
// said, the lists show the chosen period all the same, and the file keeps the previous one.
TEST_F(RahmenTest, APeriodTheFileRefusesToSaveIsSaidAndShownAllTheSame) {
  // Collects the texts of the messages shown while it lives.
  MessageAnswers answers;
  openFrame(datum(2023, 3, 1), datum(2023, 3, 31));
  click(FELD_MONAT_1 + 2);  // saved once, so that the file holds March
  {
    testing_support::ReaderHold hold(PARAPFAD.clip());
    ASSERT_TRUE(hold.held());
    testing_support::clickOn(WinMain.widget(FELD_QUARTAL_1 + 1));
    settle(10000);  // past the writer's wait for the reader
  }
  EXPECT_EQ(answers.texts(), QStringList{"Fehler beim Speichern in der Datei \"Para.dat\" - Fehlercode 5 | "
                                         "Die Einstellungen wurden nicht gespeichert."});
  EXPECT_EQ(chosenField(), FELD_QUARTAL_1 + 1);
  EXPECT_EQ(PARA.VONSUMMENDATUM, datum(2023, 4, 1));
  PARA = PARA_T{};
  ParameterLaden();
  // The file still holds March, saved by the click before the reader took hold.
  EXPECT_EQ(PARA.VONSUMMENDATUM, datum(2023, 3, 1));
  EXPECT_EQ(PARA.BISSUMMENDATUM, datum(2023, 3, 31));
}

TEST_F(RahmenTest, TheStoredPeriodShowsAsMonthQuarterOrYear) {
  struct Case {
    const char* name;
    rt::DATE von, bis;
    int field, panel;
  };
  // The length is the difference in day numbers. 1 May to 1 June is 31 and picks the start month,
  // May. 1 July to 9 October is 100 and picks that month's quarter, while one day more picks the
  // year. A quarter-length range from December picks the fourth quarter.
  const Case cases[] = {
      {"31 days: a month", datum(2024, 5, 1), datum(2024, 6, 1), FELD_MONAT_1 + 4, 0},
      {"the current month", datum(2026, 7, 1), datum(2026, 7, 31), FELD_MONAT_1 + 6, 0},
      {"100 days: a quarter", datum(2024, 7, 1), datum(2024, 10, 9), FELD_QUARTAL_1 + 2, FELD_QUARTAL1 + 2},
      {"101 days: the year", datum(2024, 7, 1), datum(2024, 10, 10), FELD_GESAMTJAHR, FELD_GESAMTJAHR_},
      {"a whole year", datum(2024, 1, 1), datum(2024, 12, 31), FELD_GESAMTJAHR, FELD_GESAMTJAHR_},
      {"a quarter-long period from December", datum(2024, 12, 1), datum(2025, 2, 28), FELD_QUARTAL_1 + 3,
       FELD_QUARTAL1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openFrame(c.von, c.bis);
    EXPECT_EQ(chosenField(), c.field);
    EXPECT_TRUE(static_cast<QCheckBox*>(WinMain.widget(c.field))->isChecked());
    EXPECT_EQ(shownPanel(), c.panel);
    // WinMain is closed so that the next case's openFrame reads its stored range afresh.
    WinMain.close();
  }
}

TEST_F(RahmenTest, ArrangementsPlaceTheWorkWindowsAndResetTheListFormats) {
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  openWorkWindows();
  struct Case {
    QRect overview, sums, booking;
  };
  const Case cases[] = {
      {{295, -6, 176, 156}, {-1, 169, 472, 66}, {-1, -6, 288, 156}},
      {{295, -6, 176, 241}, {-1, 169, 288, 66}, {-1, -6, 288, 156}},
      {{295, 79, 176, 156}, {-1, -6, 472, 66}, {-1, 79, 288, 156}},
      {{295, -6, 176, 241}, {-1, -6, 288, 66}, {-1, 79, 288, 156}},
  };
  // cases[n - 1] holds the expected positions of arrangement n. Counting down means each
  // arrangement follows a different one.
  for (int n = 4; n >= 1; --n) {
    SCOPED_TRACE(n);
    const Case& c = cases[n - 1];
    // A format other than the standard one, so the reset is visible in both PARA and the hook
    // calls.
    for (auto& f : PARA.LISTENFORMAT) f = "12LM~x~";
    formats.clear();
    click(FELD_ANZEIGESTANDARD1 + n - 1);
    EXPECT_EQ(WinAnzeige.position(), c.overview);
    EXPECT_EQ(WinSummen.position(), c.sums);
    EXPECT_EQ(WinBuchung.position(), c.booking);
    for (auto& f : PARA.LISTENFORMAT) EXPECT_EQ(f.clip(), STANDARDLISTENFORMAT);
    ASSERT_EQ(formats.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(formats[i].first, i + 1);
      EXPECT_EQ(formats[i].second, STANDARDLISTENFORMAT);
    }
  }
  // Only the open windows are placed.
  WinSummen.close();
  click(FELD_ANZEIGESTANDARD1 + 1);
  EXPECT_EQ(WinAnzeige.position(), QRect(295, -6, 176, 241));
  EXPECT_FALSE(WinSummen.isOpen());
}

TEST_F(RahmenTest, TheCloseBoxStoresTheLayoutAndBeendenDoesNot) {
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  openWorkWindows();
  WinAnzeige.setPosition(290, 3, 170, 150);
  WinBuchung.setPosition(-1, -6, 280, 140);
  WinSummen.setPosition(-2, 160, 400, 60);
  WinMain.setPosition(20, 30, 500, 320);
  settle();

  // "&Beenden" leaves the loop and keeps the stored layout.
  for (int i = 1; i <= 17; ++i) PARA.FENSTERDATEN.setzeWert(i, 7);
  // RahmenSchleife blocks until its loop is left, so the trigger is queued to run inside that
  // loop.
  QTimer::singleShot(0, [] { WinMain.action(FELD_BEENDEN)->trigger(); });
  RahmenSchleife();
  EXPECT_TRUE(WinMain.isOpen());
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(PARA.FENSTERDATEN.wert(i), 7) << i;

  // The close box stores the layout, then the frame closes and with it the work windows.
  QTimer::singleShot(0, [] { WinMain.topWidget()->close(); });
  RahmenSchleife();
  EXPECT_FALSE(WinMain.isOpen());
  EXPECT_FALSE(WinBuchung.isOpen());
  // Order: overview, booking, sums, then the frame's position and size, then the maximized flag.
  const int expected[17] = {290, 3, 170, 150, -1, -6, 280, 140, -2, 160, 400, 60, 20, 30, 500, 320, 0};
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(PARA.FENSTERDATEN.wert(i), expected[i - 1]) << i;

  // Windows that are not open count as 0; the maximized flag is taken.
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  WinMain.setMaximized(true);
  QTimer::singleShot(0, [] { WinMain.topWidget()->close(); });
  RahmenSchleife();
  // The work windows closed with the frame, so their twelve slots are 0. Slot 17 holds the
  // maximized flag.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(PARA.FENSTERDATEN.wert(i), 0) << i;
  EXPECT_EQ(PARA.FENSTERDATEN.wert(17), 1);
}

TEST_F(RahmenTest, MyTavikAppliesTheSavedSchemeOrSaysThereIsNone) {
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  openWorkWindows();
  click(FELD_ANZEIGESTANDARD1);
  formats.clear();
  {
    MessageAnswers answers;
    click(FELD_MYTAVIK);
    EXPECT_EQ(answers.texts(), QStringList{"Es ist noch kein Fensterschema \"MyTavik\" abgespeichert! | "
                                           "(Anlegen unter \"Einstellungen)"});
  }
  // With no scheme stored, arrangement 1 stays and no list format is set.
  EXPECT_EQ(WinAnzeige.position(), QRect(295, -6, 176, 156));
  EXPECT_TRUE(formats.empty());

  // Slots 1-4 are the overview, 5-8 booking, 9-12 sums and 13-14 the frame's width and height.
  // Slot 15 is the maximized flag.
  const int scheme[15] = {200, 10, 150, 120, 0, 0, 190, 130, 5, 140, 300, 50, 420, 300, 0};
  for (int i = 1; i <= 15; ++i) PARA.SCHEMADATEN.setzeWert(i, scheme[i - 1]);
  PARA.SCHEMAFORMAT[0] = "40LM|~Datum~@D06.@";
  PARA.SCHEMAFORMAT[2] = "50LM|~Text~";
  // The scheme sets the lists' formats through the hook but must leave the stored LISTENFORMAT
  // entries alone.
  for (auto& f : PARA.LISTENFORMAT) f = "unverändert";
  WinMain.setPosition(12, 14, 380, 260);
  WinMain.setMaximized(true);
  click(FELD_MYTAVIK);
  EXPECT_EQ(WinAnzeige.position(), QRect(200, 10, 150, 120));
  EXPECT_EQ(WinBuchung.position(), QRect(0, 0, 190, 130));
  EXPECT_EQ(WinSummen.position(), QRect(5, 140, 300, 50));
  EXPECT_FALSE(WinMain.isMaximized());
  // The scheme gives the frame its size but keeps the frame's own top-left corner.
  EXPECT_EQ(WinMain.position(), QRect(12, 14, 420, 300));
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[0].second, "40LM|~Datum~@D06.@");
  EXPECT_EQ(formats[1].second, STANDARDLISTENFORMAT);  // a blank format leaves no list without columns
  EXPECT_EQ(formats[2].second, "50LM|~Text~");
  for (auto& f : PARA.LISTENFORMAT) EXPECT_EQ(f.clip(), "unverändert");

  PARA.SCHEMADATEN.setzeWert(15, 1);
  click(FELD_MYTAVIK);
  EXPECT_TRUE(WinMain.isMaximized());
}

TEST_F(RahmenTest, StandardSizeRestoresAMaximizedFrame) {
  openFrame(datum(2024, 1, 1), datum(2024, 1, 31));
  WinMain.setPosition(30, 40, 500, 400);
  WinMain.setMaximized(true);
  settle();
  click(FELD_STANDARDGROESSE);
  EXPECT_FALSE(WinMain.isMaximized());
  // Standard size restores the frame, keeps its corner at 30,40 and sets the size to 373 by 251.
  EXPECT_EQ(WinMain.position(), QRect(30, 40, 373, 251));
}
