/*
 * Shows a modal message window with up to four text rows and an "OK" button, plus an optional
 * "Abbruch" button. It returns 1 when "OK" is chosen, and 0 for "Abbruch" or when the window is
 * closed. The window starts 200 units wide. A line longer than 50 characters widens it around the
 * same centre, and the panels, rows and buttons are moved to match. Events posted by other windows
 * wait while the question is open. Keys are cleared before the window opens and set again with
 * TastenBelegen before it closes.
 */
#include "bookkeeping/common/Meldung.h"

#include "bookkeeping/common/Tasten.h"
#include "runtime/window/Window.h"

#include <algorithm>

using namespace rt::win;

namespace {

// Fields are numbered from 1 in this order. The loops from STR_1 to STR_4 rely on the four rows
// being consecutive.
enum Feld { P1 = 1, P2, STR_1, STR_2, STR_3, STR_4, OK, ABBRUCH };

const QColor kRahmen(0xD8, 0xE4, 0xF0);
const QColor kGrund(0xF4, 0xF8, 0xFC);
constexpr int kKnopfBreite = 40;
constexpr int kZeilenlaenge = 260;

}  // namespace

std::uint8_t Meldung(const QString& zeile1, const QString& zeile2, const QString& zeile3,
                     const QString& zeile4, std::uint8_t zentriert, std::uint8_t mitAbbruch) {
  // Rows long enough for a whole path: a file name in a message is never cut.
  rt::String<kZeilenlaenge> str[4];
  // In centred mode only the first two lines are shown, in the middle rows 2 and 3. zeile3 and
  // zeile4 are not placed in any row.
  if (zentriert) {
    str[1] = zeile1;
    str[2] = zeile2;
  } else {
    str[0] = zeile1;
    str[1] = zeile2;
    str[2] = zeile3;
    str[3] = zeile4;
  }

  TastenLoeschen();

  WindowDef def;
  def.label = "P9$WIN";
  def.w = 200;
  def.h = 80;
  def.controls = {
      {.field = P1, .label = "?P1", .kind = Kind::Panel, .x = 0, .y = 0, .w = 200, .h = 80, .fill = kRahmen},
      {.field = P2, .label = "?P2", .kind = Kind::Panel, .x = 7, .y = 6, .w = 186, .h = 68, .fill = kGrund},
      {.field = STR_1, .label = "?STR_1", .kind = Kind::Display, .x = 1, .y = 10, .w = 200, .bound = str[0], .attrs = A_Centre},
      {.field = STR_2, .label = "?STR_2", .kind = Kind::Display, .x = 1, .y = 20, .w = 200, .bound = str[1], .attrs = A_Centre},
      {.field = STR_3, .label = "?STR_3", .kind = Kind::Display, .x = 1, .y = 30, .w = 200, .bound = str[2], .attrs = A_Centre},
      {.field = STR_4, .label = "?STR_4", .kind = Kind::Display, .x = 1, .y = 40, .w = 200, .bound = str[3], .attrs = A_Centre},
      {.field = OK, .label = "?OK", .kind = Kind::Button, .text = "OK", .x = 35, .y = 55, .w = kKnopfBreite, .h = 13},
      {.field = ABBRUCH, .label = "?ABBRUCH", .kind = Kind::Button, .text = "Abbruch", .x = 125, .y = 55,
       .w = kKnopfBreite, .h = 13, .icon = "Esc.ico"},
  };
  Window fenster(def);
  fenster.open();
  // Events that other windows post to this thread wait until the answer is given.
  fenster.setDeferUserEvents(true);

  // Without "Abbruch" the button is hidden and OK moves from x 35 to x 90.
  if (!mitAbbruch) {
    fenster.hide(ABBRUCH);
    fenster.setControlX(OK, 90);
  }
  // A line of more than 50 characters widens the window to 300 units, and further when a row needs
  // it, so that a long path shows whole; it stays centred on the same point.
  int breite = 200;
  for (const QString* z : {&zeile1, &zeile2, &zeile3, &zeile4})
    if (z->size() > 50) breite = 300;
  // Each row's measured text width plus 30 can raise the width past 300. For example, a row
  // measuring 310 gives a width of 340.
  if (breite > 200)
    for (int f = STR_1; f <= STR_4; ++f) breite = std::max(breite, fenster.textWidth(f, fenster.text(f)) + 30);
  // Worked example with width 340: mehr is 40 and the window moves left by (340-200)/2 = 70, so
  // its centre stays where it was. P2 becomes 326 wide, keeping its 7-unit margins. OK moves to 75
  // and Abbruch to 185, or OK alone to 160.
  if (breite > 200) {
    const int mehr = breite - 300;
    const QRect r = fenster.position();
    fenster.setPosition(r.x() - (breite - 200) / 2, r.y(), breite, r.height());
    fenster.setControlWidth(P1, breite);
    for (int f = STR_1; f <= STR_4; ++f) fenster.setControlWidth(f, breite);
    fenster.setControlWidth(P2, breite - 14);
    if (mitAbbruch) {
      fenster.setControlX(OK, 55 + mehr / 2);
      fenster.setControlX(ABBRUCH, 165 + mehr / 2);
    } else {
      fenster.setControlX(OK, 140 + mehr / 2);
    }
  }
  fenster.giveFocus(OK);

  // 0 is the answer unless OK is accepted, so closing the window in any way counts as "Abbruch".
  std::uint8_t ergebnis = 0;
  fenster.run([&](Window&, const Event& e) {
    if (e.code == EV_Accepted && e.field == OK) {
      ergebnis = 1;
      return Pass::Leave;
    }
    if (e.code == EV_Accepted && e.field == ABBRUCH) {
      ergebnis = 0;
      return Pass::Leave;
    }
    // Closing sets the answer to 0 but returns Default, so the window's normal close handling
    // still runs.
    if (e.code == EV_CloseWindow) ergebnis = 0;
    return Pass::Default;
  });

  // The keys are set again while the window still exists; the window is closed afterwards.
  TastenBelegen(2, 1, 0);
  fenster.close();
  return ergebnis;
}
