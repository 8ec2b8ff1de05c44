/*
 * Runs the booking overview window $WINANZEIGE, which lists incoming and outgoing bookings of the
 * period and has a search mode whose hits fill a third list. Each list reads its rows from one of
 * EINGANGQUEUE, AUSGANGQUEUE or SUCHQUEUE through a ListSource built by quelle, and queueOf maps a
 * list's field to its queue. EVENT_ListenNeu refills the queues through ListenNeuBerechnen, puts
 * each highlight back on the same booking number and then posts EVENT_SummenNeu to the sums
 * thread. A double click hands a booking to the entry form by setting GEWAEHLTEBUCHUNG and posting
 * EVENT_BuchungLaden; this is refused while the form holds a code or text. BuchungsUebersicht
 * opens the window, binds the list sources before any layout, applies the stored position and
 * column formats when PARA.FENSTERXY is set, and posts the first refill.
 */
#include "bookkeeping/booking/BuchungsUebersicht.h"

#include "bookkeeping/booking/BuchungLogik.h"
#include "bookkeeping/booking/UebersichtLogik.h"
#include "bookkeeping/common/Eingabefehler.h"
#include "bookkeeping/common/Ereignisse.h"
#include "bookkeeping/common/Meldung.h"
#include "bookkeeping/common/Queues.h"
#include "bookkeeping/common/Tasten.h"
#include "bookkeeping/data/Parameter.h"
#include "bookkeeping/frame/Globale.h"
#include "bookkeeping/frame/Rahmen.h"
#include "runtime/window/Threads.h"

using namespace rt::win;

namespace {

const char kTipp[] = "Zum Bearbeiten Doppelklick auf eine Buchung";

WindowDef definition() {
  WindowDef d;
  d.label = "$WINANZEIGE";
  d.caption = "Buchungsübersicht";
  d.x = 295;
  d.y = -6;
  d.w = 176;
  d.h = 156;
  d.kind = WindowKind::MdiChild;
  const QColor rahmen(0xB0, 0x80, 0x60), fuellung(0xE0, 0xB0, 0x80);
  d.controls = {
      {.field = FELD_BUCHUNGSUCHENOK, .label = "?BUCHUNGSUCHENOK", .kind = Kind::Button, .text = "Suche starten",
       .x = 45, .y = 98, .w = 83, .attrs = A_Hidden},
      // The period reads "01.12.2026 - 31.12.2026": the first date ends where the dash begins.
      {.field = FELD_PARAVONSUMMENDATUM, .label = "?PARAVONSUMMENDATUM", .kind = Kind::Display, .picture = "@D06.B",
       .x = 3, .y = 3, .w = 36, .bound = PARA.VONSUMMENDATUM, .attrs = A_Right},
      {.field = FELD_VONBISBINDESTRICH, .label = "?VONBISBINDESTRICH", .kind = Kind::Prompt, .text = "-", .x = 39,
       .y = 3, .w = 5, .attrs = A_Centre},
      {.field = FELD_PARABISSUMMENDATUM, .label = "?PARABISSUMMENDATUM", .kind = Kind::Display, .picture = "@D06.B",
       .x = 44, .y = 3, .bound = PARA.BISSUMMENDATUM},
      {.field = FELD_BERECHNE, .label = "?BERECHNE", .kind = Kind::Prompt, .text = "berechne ...", .x = 3, .y = 51,
       .w = 150},
      {.field = FELD_NREINGANG, .label = "?NREINGANG", .kind = Kind::List, .text = STANDARDLISTENFORMAT, .x = 3,
       .y = 15, .w = 150, .h = 50, .attrs = A_Hidden, .tip = kTipp, .fill = QColor(0xF0, 0xFF, 0xF0)},
      {.field = FELD_NRAUSGANG, .label = "?NRAUSGANG", .kind = Kind::List, .text = STANDARDLISTENFORMAT, .x = 3,
       .y = 85, .w = 150, .h = 50, .attrs = A_Hidden, .tip = kTipp, .fill = QColor(0xFF, 0xF0, 0xF0)},
      {.field = FELD_BUCHUNGSUCHEN, .label = "?BUCHUNGSUCHEN", .kind = Kind::CheckBox, .text = "Buchung suchen",
       .x = 176 - 82, .y = 0, .w = 80, .h = 15, .bound = BUCHUNGSUCHEN, .attrs = A_Button,
       .tip = "Suche Buchungsposten nach Buchungstext und Datum", .icon = "Suchen.ico"},
      {.field = FELD_BUCHUNGSUCHENSTART, .label = "?BUCHUNGSUCHENSTART", .kind = Kind::Box, .x = 5, .y = 22,
       .w = 168, .h = 30, .attrs = A_Hidden, .fill = fuellung, .border = rahmen},
      {.field = FELD_BUCHUNGSUCHEN2, .label = "?BUCHUNGSUCHEN2", .kind = Kind::Prompt,
       .text = "Datumsgrenzen der Suche", .x = 40, .y = 24, .attrs = A_Hidden},
      {.field = FELD_BUCHUNGSUCHENVON, .label = "?BUCHUNGSUCHENVON", .kind = Kind::Entry, .picture = "@D06.B",
       .x = 20, .y = 34, .w = 50, .bound = BUCHUNGSUCHENVON, .attrs = A_Hidden},
      {.field = FELD_BUCHUNGSUCHEN3, .label = "?BUCHUNGSUCHEN3", .kind = Kind::Image, .x = 82, .y = 32,
       .attrs = A_Hidden, .icon = "Pfeil.ico"},
      {.field = FELD_BUCHUNGSUCHENBIS, .label = "?BUCHUNGSUCHENBIS", .kind = Kind::Entry, .picture = "@D06.B",
       .x = 109, .y = 34, .w = 50, .bound = BUCHUNGSUCHENBIS, .attrs = A_Hidden},
      {.field = FELD_BUCHUNGSUCHEN4, .label = "?BUCHUNGSUCHEN4", .kind = Kind::Box, .x = 5, .y = 62, .w = 168,
       .h = 30, .attrs = A_Hidden, .fill = fuellung, .border = rahmen},
      {.field = FELD_BUCHUNGSUCHEN5, .label = "?BUCHUNGSUCHEN5", .kind = Kind::Prompt,
       .text = "Buchungstext (-fragment)", .x = 40, .y = 64, .attrs = A_Hidden},
      {.field = FELD_BUCHUNGSUCHENTEXT, .label = "?BUCHUNGSUCHENTEXT", .kind = Kind::Entry, .picture = "@S60",
       .x = 20, .y = 74, .w = 139, .bound = BUCHUNGSUCHENTEXT, .attrs = A_Hidden,
       .tip = "Tippe hier den gesuchten Buchungstext oder Teile davon ein (KEINE \"Wildcards\" wie * oder ?)"},
      {.field = FELD_NRBUCHUNGSUCHEN, .label = "?NRBUCHUNGSUCHEN", .kind = Kind::List, .text = STANDARDLISTENFORMAT,
       .x = 3, .y = 115, .w = 250, .h = 50, .attrs = A_Hidden, .tip = kTipp, .fill = QColor(0xFF, 0xE0, 0xC0)},
  };
  return d;
}

// Any field other than the two period lists, 0 included, maps to SUCHQUEUE.
rt::Queue<BUCHUNGSZEILE_T>& queueOf(int feld) {
  return feld == FELD_NREINGANG ? EINGANGQUEUE : feld == FELD_NRAUSGANG ? AUSGANGQUEUE : SUCHQUEUE;
}

// The columns of the lists: date (as a day number), text, amount, number, an empty column.
ListSource quelle(rt::Queue<BUCHUNGSZEILE_T>& q) {
  ListSource s;
  // Both lambdas capture the queue by reference, so every call reads the queue's rows as they are
  // at that moment.
  s.count = [&q] { return static_cast<int>(q.records()); };
  s.cell = [&q](int row, int column) -> QVariant {
    const BUCHUNGSZEILE_T* z = q.get(static_cast<std::size_t>(row));
    // A row that get does not deliver yields an empty cell instead of a read through null.
    if (!z) return {};
    switch (column) {
      // Column 0 carries the date as a day number, not as formatted text.
      case 0: return rt::dayNumber(z->DATUM);
      case 1: return z->TEXT.clip();
      case 2: return QVariant::fromValue(z->BETRAG);
      case 3: return z->NR;
      default: return {};
    }
  };
  return s;
}

void listenZeigenNachModus() {
  // With PARA.BUCHUNGSART 3 the income list stays hidden and only the outgoing list is shown.
  if (PARA.BUCHUNGSART != 3) WinAnzeige.show(FELD_NREINGANG);
  WinAnzeige.show(FELD_NRAUSGANG);
}

// The booking a list highlights, by its number; 0 for none.
std::int32_t markierteBuchung(int feld) {
  const BUCHUNGSZEILE_T* z = queueOf(feld).get(WinAnzeige.listSelection(feld));
  // No highlighted row, or a row that get does not deliver, gives 0, which BuchungMarkieren takes
  // as "highlight nothing".
  return z ? z->NR : 0;
}

// After a refill the highlight stands on the same booking, or on none when it has gone: never on
// another booking that has moved into its row.
void BuchungMarkieren(int feld, std::int32_t nr) {
  const auto& zeilen = queueOf(feld).rows();
  // zeile counts from 1 and stays 0 when nr is 0 or no row holds it. Example: nr 57 in element 2
  // gives row 3. The loop stops at the first match because it tests !zeile.
  int zeile = 0;
  for (std::size_t i = 0; nr && i < zeilen.size() && !zeile; ++i)
    if (zeilen[i].NR == nr) zeile = static_cast<int>(i) + 1;
  WinAnzeige.selectListRow(feld, zeile);
}

void ListenNeu() {
  // Both numbers are read before the refill replaces the rows; after it, the same row may hold
  // another booking.
  const std::int32_t eingang = markierteBuchung(FELD_NREINGANG), ausgang = markierteBuchung(FELD_NRAUSGANG);
  // In search mode the period lists are already hidden and stay that way, so neither they nor
  // "berechne ..." are touched.
  if (!BUCHUNGSUCHEN) {
    WinAnzeige.hide(FELD_NREINGANG);
    WinAnzeige.hide(FELD_NRAUSGANG);
    WinAnzeige.show(FELD_BERECHNE);
  }
  // A refill that reads the whole year shows "berechne ..." and lets the screen have its turn before
  // the year is read in one call, so that the frame and its windows are painted first; then it shows
  // the growing lists' models every 50 ms or so and lets the other threads go on meanwhile (the
  // booking form takes typing while the lists are filled).
  ListenNeuBerechnen([] {
    WinAnzeige.showVariables();
    yieldThread();
  });
  if (!BUCHUNGSUCHEN) {
    if (PARA.BUCHUNGSART != 3) WinAnzeige.show(FELD_NREINGANG);
    WinAnzeige.show(FELD_NRAUSGANG);
    WinAnzeige.hide(FELD_BERECHNE);
  }
  WinAnzeige.showVariables();
  BuchungMarkieren(FELD_NREINGANG, eingang);
  BuchungMarkieren(FELD_NRAUSGANG, ausgang);
  // Every refill is followed by a request to the sums thread, so the sums follow the lists.
  post(EVENT_SummenNeu, THREADSUMMEN);
}

void SuchmodusUmschalten() {
  // Switching search on hides the period lists and dates, shows the search box, result list and
  // start button, and relabels the checkbox as the way back.
  if (BUCHUNGSUCHEN) {
    SuchbereichVorbelegen();
    WinAnzeige.hide(FELD_NREINGANG);
    WinAnzeige.hide(FELD_NRAUSGANG);
    WinAnzeige.hide(FELD_PARAVONSUMMENDATUM, FELD_PARABISSUMMENDATUM);
    WinAnzeige.setText(FELD_BUCHUNGSUCHEN, "- Suche aus -");
    WinAnzeige.show(FELD_BUCHUNGSUCHENSTART, FELD_NRBUCHUNGSUCHEN);
    WinAnzeige.show(FELD_BUCHUNGSUCHENOK);
    WinAnzeige.giveFocus(FELD_BUCHUNGSUCHENTEXT);
  } else {
    listenZeigenNachModus();
    WinAnzeige.show(FELD_PARAVONSUMMENDATUM, FELD_PARABISSUMMENDATUM);
    WinAnzeige.setText(FELD_BUCHUNGSUCHEN, "Buchung suchen");
    WinAnzeige.hide(FELD_BUCHUNGSUCHENSTART, FELD_NRBUCHUNGSUCHEN);
    WinAnzeige.hide(FELD_BUCHUNGSUCHENOK);
  }
  WinAnzeige.showVariables();
}

void Weitergeben(int feld) {
  // Any non-blank code or text line counts as open input; blanks alone count as empty. The focus
  // is not checked here, unlike in the form's EingabeLeer.
  if (!CODE.clip().trimmed().isEmpty() || !BUCHUNGEINGABE.TEXT[0].clip().trimmed().isEmpty() ||
      !BUCHUNGEINGABE.TEXT[1].clip().trimmed().isEmpty()) {
    EingabeOffenMeldung();
    return;
  }
  rt::Queue<BUCHUNGSZEILE_T>& q = queueOf(feld);
  const int zeile = WinAnzeige.listSelection(feld);
  const BUCHUNGSZEILE_T* z = q.get(static_cast<std::size_t>(zeile));
  if (!z) return;  // no row selected: nothing to hand on
  GEWAEHLTEBUCHUNG = z->NR;
  if (feld == FELD_NRBUCHUNGSUCHEN) {
    // The chosen hit leaves the search list at once; once it is stored again, BuchungSpeichern
    // adds its new form to SUCHQUEUE while search mode is on.
    SUCHQUEUE.remove(static_cast<std::size_t>(zeile));
    WinAnzeige.showVariables(FELD_NRBUCHUNGSUCHEN);
  }
  // The load itself runs on the booking thread; this window only names the booking through
  // GEWAEHLTEBUCHUNG.
  post(EVENT_BuchungLaden, THREADBUCHUNG);
}

void ListenformateMerken() {
  int i = 0;
  for (int feld : {FELD_NREINGANG, FELD_NRAUSGANG, FELD_NRBUCHUNGSUCHEN})
    PARA.LISTENFORMAT[i++] = WinAnzeige.listFormat(feld).left(80);
}

void Groessenregeln() {
  Window& w = WinAnzeige;
  // The window is never left lower than 120 units.
  if (w.position().height() < 120) {
    const QRect r = w.position();
    w.setPosition(r.x(), r.y(), r.width(), 120);
  }
  if (PARA.BUCHUNGSART == 3) {
    if (!BUCHUNGSUCHEN) w.hide(FELD_NREINGANG);
    const QRect a = w.controlPosition(FELD_NRAUSGANG);
    // In mode 3 the outgoing list moves up to y 15 and takes the whole height less 30.
    w.setControlPosition(FELD_NRAUSGANG, a.x(), 15, a.width(), w.position().height() - 30);
  } else {
    if (!BUCHUNGSUCHEN) w.show(FELD_NREINGANG);
    // Example: a height of 156 gives h = (156 - 40) / 2 = 58, so the outgoing list starts at 93;
    // 157 also gives 58.
    const int h = (w.position().height() - 40) / 2;  // a half unit is dropped
    const int breite = w.position().width() - 6;
    const QRect e = w.controlPosition(FELD_NREINGANG);
    w.setControlPosition(FELD_NREINGANG, e.x(), e.y(), breite, h);
    const QRect a = w.controlPosition(FELD_NRAUSGANG);
    w.setControlPosition(FELD_NRAUSGANG, a.x(), h + 35, breite, h);
    const QRect s = w.controlPosition(FELD_NRBUCHUNGSUCHEN);
    // The search list is as wide as the others and 120 units shorter than the window: 36 units
    // high at a height of 156.
    w.setControlPosition(FELD_NRBUCHUNGSUCHEN, s.x(), s.y(), w.position().width() - 6,
                         w.position().height() - 120);
  }
  const QRect b = w.controlPosition(FELD_BUCHUNGSUCHEN);
  // The search toggle keeps its 82-unit distance from the right edge whatever the width.
  w.setControlPosition(FELD_BUCHUNGSUCHEN, w.position().width() - 82, b.y(), b.width(), b.height());
}

Pass Ereignis(Window&, const Event& e) {
  switch (e.code) {
    case EVENT_ListenNeu:
      ListenNeu();
      break;
    case EV_Sized:
      Groessenregeln();
      break;
    case EV_Accepted:
      if (e.field == FELD_BUCHUNGSUCHENOK) SucheAusfuehren();
      else if (e.field == FELD_BUCHUNGSUCHEN) SuchmodusUmschalten();
      else if ((e.field == FELD_NREINGANG || e.field == FELD_NRAUSGANG || e.field == FELD_NRBUCHUNGSUCHEN) &&
               e.key == kKeyMouseLeft2)
        Weitergeben(e.field);
      break;
    case EV_ColumnResize:
      ListenformateMerken();
      break;
    case EV_GainFocus:
    case EV_Selected:
      TastenBelegen(1, 0, 0);
      break;
    case EV_CloseWindow:
      // A close request is swallowed, so the window stays open.
      return Pass::NoDefault;
    default:
      break;
  }
  return Pass::Default;
}

int listenFeld(int liste) {
  // List numbers 1 to 3 map to their fields; any other number gives 0, which the format hook
  // ignores.
  return liste == 1 ? FELD_NREINGANG : liste == 2 ? FELD_NRAUSGANG : liste == 3 ? FELD_NRBUCHUNGSUCHEN : 0;
}

}  // namespace

Window WinAnzeige(definition());

void SucheAusfuehren() {
  // What stands in the entries counts, also when the button was pressed without leaving them; an
  // entry that cannot be read stops the search with its message, keeping what the user typed.
  for (int feld : {FELD_BUCHUNGSUCHENVON, FELD_BUCHUNGSUCHENBIS, FELD_BUCHUNGSUCHENTEXT}) {
    // takeEdit moves the typed text into the bound variable and reports failure when the text
    // cannot be read.
    if (!WinAnzeige.takeEdit(feld)) {
      EingabefehlerMelden(WinAnzeige, feld, WinAnzeige.text(feld));
      WinAnzeige.giveFocus(feld);
      return;
    }
  }
  // Going by its message, the range needs both dates filled and "Von" not after "Bis"; the search
  // list is left as it was.
  if (!SuchbereichGueltig()) {
    Meldung("\"Von-\" und \"Bis-\"Datum muss ausgefüllt sein und \"Von\" kleiner/gleich \"Bis\"!", "", "", "", 1, 0);
    return;
  }
  SuchergebnisFuellen();
  WinAnzeige.showVariables();
}

void EingabeOffenMeldung() {
  Meldung("Daten im Buchungsfenster müssen zuerst bestätigt oder gelöscht werden!", "", "", "", 1, 0);
}

void BuchungsUebersicht() {
  Window& w = WinAnzeige;
  w.open();
  // The sources are bound before the first resize, so the layout rules and the first refill find
  // lists with their queues.
  for (int feld : {FELD_NREINGANG, FELD_NRAUSGANG, FELD_NRBUCHUNGSUCHEN}) w.setListSource(feld, quelle(queueOf(feld)));
  // Other code can set a list's format through this hook; it does nothing while the window is
  // closed or the number is unknown.
  UebersichtListenformatSetzen = [](int liste, const rt::String<80>& format) {
    if (WinAnzeige.isOpen() && listenFeld(liste)) WinAnzeige.setListFormat(listenFeld(liste), format.clip());
  };
  // Setting the height raises the resize event: the resize rules lay the lists out from the start.
  const QRect r = w.position();
  w.setPosition(r.x(), r.y(), r.width(), r.height());
  w.setListFormat(FELD_NREINGANG, STANDARDLISTENFORMAT);
  if (PARA.FENSTERXY) {
    const auto& f = PARA.FENSTERDATEN;
    w.setPosition(f.wert(1), f.wert(2), f.wert(3), f.wert(4));
    // A blank first character in the first stored format means no formats were stored; the income
    // list then keeps STANDARDLISTENFORMAT set just before.
    if (PARA.LISTENFORMAT[0].raw()[0] != ' ') {
      int i = 0;
      for (int feld : {FELD_NREINGANG, FELD_NRAUSGANG, FELD_NRBUCHUNGSUCHEN})
        w.setListFormat(feld, PARA.LISTENFORMAT[i++].clip());
    }
  }
  JahresgrenzenSetzen();
  // The first refill is posted as an event, not run here, so opening the window does not wait for
  // the lists to fill.
  post(EVENT_ListenNeu);
  w.attach(Ereignis);
}
