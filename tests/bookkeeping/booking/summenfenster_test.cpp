/*
 * Exercises the sums window by starting it on its own thread, posting events to it, letting
 * `settle()` deliver them, and then reading its controls and the shared `SUMMEN` record. The
 * fixture fixes the period to March 2026 before each test. `hidden()` turns the window's
 * visibility into a set, so that each booking mode's layout can be compared as a whole. The tests
 * cover the opening handshake and the refused close, the layout for each booking mode, the year
 * result's word and colour, and the alignment of captions and dates.
 */
#include "bookkeeping/booking/BuchungsUebersicht.h"
#include "bookkeeping/booking/SummenUebersicht.h"
#include "bookkeeping/common/Ereignisse.h"
#include "tests/bookkeeping/booking/uebersicht_fixture.h"

#include <QLabel>
#include <QTest>
#include <set>

using namespace rt::win;
using testing_support::settle;

namespace {

struct SumsWindowTest : WorkWindowTest {
  void SetUp() override {
    WorkWindowTest::SetUp();
    // Set before any window starts, so the window reads this period when it opens; the caption
    // test below replaces it with December before starting the window.
    period(d(2026, 3, 1), d(2026, 3, 31));
  }
  // Only fields numbered from `FELD_S_VONSUMMENDATUM` to `FELD_S_GEWINNSTR`, inclusive, are
  // examined, so a hidden control outside that range never shows up in the compared set.
  std::set<int> hidden() {
    std::set<int> out;
    for (int f = FELD_S_VONSUMMENDATUM; f <= FELD_S_GEWINNSTR; ++f)
      if (WinSummen.isHidden(f)) out.insert(f);
    return out;
  }
};

}  // namespace

TEST_F(SumsWindowTest, OpeningAsksForTheSumsAndTheCloseRequestIsRefused) {
  // The counting thread takes the overview's place, so the `EVENT_ListenNeu` that the sums window
  // sends on opening is counted in `empfangen` and not acted on.
  THREADANZEIGE = zaehlerThread;
  THREADSUMMEN = start(SummenUebersicht);
  settle();
  EXPECT_EQ(empfangen[EVENT_ListenNeu], 1);
  // With no overview computing sums, the profit/loss word stays blank.
  EXPECT_EQ(WinSummen.text(FELD_S_GEWINNSTR).trimmed(), "");
  // The close goes to the top widget as a user's would; the window still being open afterwards
  // shows the request was refused.
  WinSummen.topWidget()->close();
  settle();
  EXPECT_TRUE(WinSummen.isOpen());
  // The splash's end: passed on to the booking form.
  post(EVENT_StartbildEnde, THREADSUMMEN);
  settle();
  EXPECT_EQ(empfangen[EVENT_StartbildEnde], 1);
}

TEST_F(SumsWindowTest, LayoutsOfTheBookingModesInAnyOrder) {
  THREADSUMMEN = start(SummenUebersicht);
  settle();
  const std::set<int> ohneMwst = {FELD_S_EINGANGNETTO, FELD_S_EINGANGMWST, FELD_S_BRUTTO2,      FELD_S_NETTO2,
                                  FELD_S_MWST2,        FELD_S_AUSGANGNETTO, FELD_S_AUSGANGMWST, FELD_S_BRUTTO3,
                                  FELD_S_NETTO3,       FELD_S_MWST3,        FELD_S_JUST,        FELD_S_MWST4};
  std::set<int> nurAusgaben = ohneMwst;
  nurAusgaben.insert({FELD_S_EINNAHMEN, FELD_S_EINGANGBRUTTO, FELD_S_JEINGANGBRUTTO, FELD_S_EINNAHMEN2,
                      FELD_S_JGEWINN, FELD_S_GEWINNSTR});
  struct Case {
    int mode;
    std::set<int> hidden;
    int incomeY, expensesY;
  };
  // Modes come in a mixed order (2, 1, 3, 2, 1), so each layout is reached from a different
  // previous one. The expense row is always 15 pixels below the income row: 17 to 32, and 7 to 22.
  const Case cases[] = {{2, ohneMwst, 17, 32}, {1, {}, 7, 22}, {3, nurAusgaben, 7, 22}, {2, ohneMwst, 17, 32},
                        {1, {}, 7, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    PARA.BUCHUNGSART = static_cast<std::uint8_t>(c.mode);
    // Changing `PARA.BUCHUNGSART` alone relayouts nothing; the window is told through this event,
    // and `settle()` lets it act.
    post(EVENT_EinstellungenGeaendert, THREADSUMMEN);
    settle();
    EXPECT_EQ(hidden(), c.hidden);
    EXPECT_EQ(WinSummen.controlPosition(FELD_S_JEINGANGBRUTTO).y(), c.incomeY);
    EXPECT_EQ(WinSummen.controlPosition(FELD_S_EINNAHMEN2).y(), c.incomeY);
    EXPECT_EQ(WinSummen.controlPosition(FELD_S_JAUSGANGBRUTTO).y(), c.expensesY);
    EXPECT_EQ(WinSummen.controlPosition(FELD_S_AUSGABEN2).y(), c.expensesY);
    // The income column's x stays at 289 whatever the mode.
    EXPECT_EQ(WinSummen.controlPosition(FELD_S_JEINGANGBRUTTO).x(), 289);
  }
}

TEST_F(SumsWindowTest, TheOverviewsSumsGiveTheYearResultInItsColour) {
  struct Case {
    const char* name;
    double income, expense, vat;
    const char* word;
    QColor colour;
    const char* result;
  };
  // Year result is income − expense − VAT: 119 − 100 − 19 = 0 is still "Gewinn" in green, 100 −
  // 150 − 0 = −50 is "Verlust" in red, and 1000.5 − 0 − 400 = 600.5 shows as "600,50".
  const Case cases[] = {
      {"exactly 0", 119, 100, 19, "Gewinn", QColor(0x00, 0x60, 0x00), "0,00"},
      {"a loss", 100, 150, 0, "Verlust", QColor(0x60, 0x00, 0x00), "-50,00"},
      {"a profit", 1000.5, 0, 400, "Gewinn", QColor(0x00, 0x60, 0x00), "600,50"},
      // 0,30 - 0,10 - 0,20 is exactly 0 in cents (-5,55e-17 in binary floating point): no loss.
      {"zero below the cent", 0.30, 0.10, 0.20, "Gewinn", QColor(0x00, 0x60, 0x00), "0,00"},
  };
  THREADSUMMEN = start(SummenUebersicht);
  THREADANZEIGE = start(BuchungsUebersicht);
  settle();
  // `forms` starts from the count already received after both windows opened, so each case must
  // add exactly one.
  int nr = 0, forms = empfangen[EVENT_SummenNeu];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is recreated for each case, so earlier cases' bookings don't add to the year; `nr`
    // keeps rising anyway.
    BUCHUNGDATEI.close();
    ASSERT_EQ(BUCHUNGDATEI.create(), 0);
    ASSERT_EQ(BUCHUNGDATEI.open(rt::isam::AccessMode::ReadWriteDenyWrite), 0);
    booking(++nr, d(2026, 3, 3), 1, c.income, "Einnahme");
    // The expense is dated January, outside the March period but inside the year, so it counts
    // only toward the year result.
    booking(++nr, d(2026, 1, 3), 2, c.expense, "Ausgabe");
    booking(++nr, d(2026, 2, 10), 3, c.vat, "USt");
    post(EVENT_ListenNeu, THREADANZEIGE);
    settle();
    EXPECT_EQ(SUMMEN.JGEWINN, euro(c.income) - euro(c.expense) - euro(c.vat));
    EXPECT_EQ(WinSummen.text(FELD_S_GEWINNSTR).trimmed(), c.word);
    EXPECT_EQ(WinSummen.textColour(FELD_S_JGEWINN), c.colour);
    EXPECT_EQ(WinSummen.text(FELD_S_JGEWINN), c.result);
    // The income lies in March, so its period sum and year sum must agree.
    EXPECT_EQ(WinSummen.text(FELD_S_EINGANGBRUTTO), WinSummen.text(FELD_S_JEINGANGBRUTTO));
    EXPECT_EQ(WinSummen.text(FELD_S_AUSGANGBRUTTO), "0,00");  // January lies outside the period
    EXPECT_EQ(WinSummen.text(FELD_S_JAHR2), "2026");
    EXPECT_EQ(empfangen[EVENT_SummenNeu], ++forms);  // passed on to the booking form
  }
}

TEST_F(SumsWindowTest, EachCaptionStandsUnderItsOwnAmountAndThePeriodReadsWithBlanksAroundTheDash) {
  period(d(2026, 12, 1), d(2026, 12, 31));
  THREADSUMMEN = start(SummenUebersicht);
  settle();
  auto label = [](int field) { return qobject_cast<QLabel*>(WinSummen.widget(field)); };
  // The amounts are right-aligned; so is each caption, ending where its amount ends.
  const std::pair<int, int> pairs[] = {{FELD_S_BRUTTO2, FELD_S_EINGANGBRUTTO}, {FELD_S_NETTO2, FELD_S_EINGANGNETTO},
                                       {FELD_S_MWST2, FELD_S_EINGANGMWST},     {FELD_S_BRUTTO3, FELD_S_AUSGANGBRUTTO},
                                       {FELD_S_NETTO3, FELD_S_AUSGANGNETTO},   {FELD_S_MWST3, FELD_S_AUSGANGMWST}};
  for (const auto& [caption, amount] : pairs) {
    SCOPED_TRACE(caption);
    ASSERT_NE(label(caption), nullptr);
    EXPECT_TRUE(label(caption)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(amount)->alignment() & Qt::AlignRight);
    EXPECT_EQ(label(caption)->geometry().right(), label(amount)->geometry().right());
  }
  EXPECT_EQ(WinSummen.text(FELD_S_VONSUMMENDATUM), "01.12.2026");
  EXPECT_EQ(WinSummen.text(FELD_S_BISSUMMENDATUM), "31.12.2026");
  // The text of each control as drawn, in pixels: the first date ends at least a blank before the
  // dash, and the second begins at least a blank after it.
  QLabel* von = label(FELD_S_VONSUMMENDATUM);
  QLabel* strich = label(FELD_S_BINDESTRICH);
  QLabel* bis = label(FELD_S_BISSUMMENDATUM);
  const QFontMetrics fm(von->font());
  // A blank's width in the labels' font is the minimum gap demanded on each side of the dash.
  const int blank = fm.horizontalAdvance(' ');
  ASSERT_TRUE(von->alignment() & Qt::AlignRight);
  ASSERT_TRUE(strich->alignment() & Qt::AlignHCenter);
  ASSERT_TRUE(bis->alignment() & Qt::AlignLeft);
  const int vonEnde = von->geometry().right();
  const int strichMitte = strich->geometry().center().x();
  const int strichHalb = fm.horizontalAdvance('-') / 2;
  EXPECT_GE(von->geometry().width(), fm.horizontalAdvance("01.12.2026")) << "the date is shown whole";
  EXPECT_GE(strichMitte - strichHalb - vonEnde, blank);
  EXPECT_GE(bis->geometry().left() - (strichMitte + strichHalb), blank);
}
