/*
 * Defines the shared list queues and builds list rows from the account and booking records.
 * KontoZelle serves the cells of the account lists straight from KONTOQUEUE.
 */
#include "bookkeeping/common/Queues.h"

#include "bookkeeping/data/Dateien.h"

rt::Queue<KONTOQUEUE_T> KONTOQUEUE;
rt::Queue<BUCHUNGSZEILE_T> EINGANGQUEUE;
rt::Queue<BUCHUNGSZEILE_T> AUSGANGQUEUE;
rt::Queue<BUCHUNGSZEILE_T> SUCHQUEUE;
rt::Queue<MARKIERQUEUE_T> MARKIERQUEUE;
rt::report::PageQueue SEITENQUEUE;

BUCHUNGSZEILE_T BuchungsZeile(const BUCHUNG_T& buchung) {
  BUCHUNGSZEILE_T z;
  z.DATUM = buchung.DATUM;
  // Two 50-character texts plus three blanks make at most 103 bytes, which fits the row's TEXT.
  std::string text(buchung.TEXT[0].bytes());
  text += "   ";
  text += buchung.TEXT[1].bytes();
  z.TEXT.assignBytes(text);
  z.BETRAG = buchung.BRUTTO;
  z.NR = buchung.NR;
  return z;
}

KONTOQUEUE_T KontoZeile(const KONTO_T& konto) {
  KONTOQUEUE_T z;
  z.NAME = konto.NAME;
  z.SHORTCUT = konto.SHORTCUT;
  z.NR = konto.NR;
  z.TEXTVORGABE[0] = konto.TEXTVORGABE[0];
  z.TEXTVORGABE[1] = konto.TEXTVORGABE[1];
  return z;
}

// A row outside the queue and any column past 4 give an empty QVariant.
QVariant KontoZelle(int zeile, int spalte) {
  const KONTOQUEUE_T* z = KONTOQUEUE.get(zeile);
  if (!z) return {};
  switch (spalte) {
    case 0: return z->NAME.clip();
    case 1: return z->SHORTCUT.clip();
    // The number column is a double, so "0400" gives 400. A text that does not convert gives 0.
    case 2: return z->NR.clip().toDouble();
    case 3: return z->TEXTVORGABE[0].clip();
    case 4: return z->TEXTVORGABE[1].clip();
    default: return {};
  }
}
