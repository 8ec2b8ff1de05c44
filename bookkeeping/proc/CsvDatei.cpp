/*
 * Writes separated text files with one writer per logical thread, kept in a map keyed by the
 * thread and holding that thread's separator and replacement file. CsvDateiOeffnen sets the
 * separator and creates the file. CsvFeldSchreiben formats each field into a reused buffer through
 * the byte filter and appends it. CsvTextSchreiben appends raw text, and CsvDateiSchliessen
 * commits the file. Writes are dropped while the thread's file is not open, and CsvDateiFreigeben
 * removes the thread's entry.
 */
#include "bookkeeping/proc/CsvDatei.h"

#include "platform/Files.h"
#include "runtime/window/Threads.h"

#include <array>
#include <map>
#include <string>

namespace {

struct Schreiber {
  char trennzeichen = ' ';
  platform::ReplacementFile datei;
};

// The writers by logical thread.
std::map<int, Schreiber>& alleSchreiber() {
  static std::map<int, Schreiber> schreiber;
  return schreiber;
}

// operator[] creates a thread's writer on first use, with a blank separator and a default file.
Schreiber& meinSchreiber() { return alleSchreiber()[rt::win::currentThread()]; }

std::string_view ohneEndBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The bytes that pass the filter: 20h..7Fh, and outside that ÄÖÜéßäöü² and the control bytes 0Bh, 0Ch.
constexpr std::array<bool, 256> kDurchlass = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c <= 0x7F; ++c) t[c] = true;
  for (const int c : {0xC4, 0xD6, 0xDC, 0xE9, 0xDF, 0xE4, 0xF6, 0xFC, 0xB2, 0x0B, 0x0C}) t[c] = true;
  return t;
}();

// The field into memory with room for the value's length and four bytes more; returns the end.
char* CsvFeldAnfuegen(char* ziel, std::string_view wert, char trennzeichen, std::uint8_t anfuehrung,
                      std::uint8_t zeilenende) {
  wert = ohneEndBlanks(wert);
  if (anfuehrung) *ziel++ = '"';
  for (const char z : wert) {
    // With separator ';' and quoting, the value a;"b becomes "a  b": both the separator and the
    // quote turn into blanks.
    const bool blank = z == trennzeichen || (anfuehrung && z == '"') || !kDurchlass[static_cast<unsigned char>(z)];
    *ziel++ = blank ? ' ' : z;
  }
  if (anfuehrung) *ziel++ = '"';
  if (zeilenende) {
    *ziel++ = '\r';
    *ziel++ = '\n';
  } else {
    *ziel++ = trennzeichen;
  }
  return ziel;
}

}  // namespace

std::uint8_t CsvDateiOeffnen(const QString& dateiname, std::string_view trennzeichen, std::int16_t& fehler) {
  Schreiber& s = meinSchreiber();
  s.trennzeichen = trennzeichen.empty() ? ' ' : trennzeichen.front();
  // So "," stays ",", while "" or " x" both give ';'.
  if (s.trennzeichen == ' ') s.trennzeichen = ';';
  QString name = dateiname;
  while (name.endsWith(' ')) name.chop(1);
  // Clears what an interrupted earlier write left beside the name before the new file is created.
  platform::deleteLeftoversBeside(name);
  fehler = static_cast<std::int16_t>(s.datei.create(name));
  return fehler == 0 ? 1 : 0;
}

void CsvFeldAnfuegen(std::string& ziel, std::string_view wert, char trennzeichen, std::uint8_t anfuehrung,
                     std::uint8_t zeilenende) {
  const std::size_t anfang = ziel.size();
  // Four bytes cover the two quotes and CR LF, the most added beyond the value; removing trailing
  // blanks only shortens the field.
  ziel.resize(anfang + wert.size() + 4);
  char* const ende = CsvFeldAnfuegen(ziel.data() + anfang, wert, trennzeichen, anfuehrung, zeilenende);
  // Shrinks the string to the bytes actually written.
  ziel.resize(static_cast<std::size_t>(ende - ziel.data()));
}

void CsvFeldSchreiben(std::string_view wert, std::uint8_t anfuehrung, std::uint8_t zeilenende) {
  Schreiber& s = meinSchreiber();
  if (!s.datei.isOpen()) return;
  static std::string feld;  // one buffer for every field, so that a field costs no allocation
  feld.clear();
  CsvFeldAnfuegen(feld, wert, s.trennzeichen, anfuehrung, zeilenende);
  s.datei.append(feld);
}

char CsvTrennzeichen() { return meinSchreiber().trennzeichen; }

void CsvTextSchreiben(std::string_view text) {
  Schreiber& s = meinSchreiber();
  if (s.datei.isOpen()) s.datei.append(ohneEndBlanks(text));
}

std::int16_t CsvDateiSchliessen() { return static_cast<std::int16_t>(meinSchreiber().datei.commit()); }

void CsvDateiFreigeben() { alleSchreiber().erase(rt::win::currentThread()); }
