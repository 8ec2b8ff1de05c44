#pragma once
// A record buffer as one row of its table and back: each field element in its column (texts as
// UTF-8 without their trailing blanks, dates as one integer that orders chronologically, amounts as
// REAL, byte arrays outside keys without their trailing zeros), then the sort form of each text key
// component; key values as they are bound and stored; and the checks that a buffer can be stored and
// a stored row read.

#include "runtime/isam/Schema.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace rt::isam {

// One component of a key value as stored and bound.
struct Value {
  int type = 0;  // SQLITE_INTEGER, SQLITE_FLOAT or SQLITE_BLOB
  std::int64_t i = 0;
  double d = 0;
  std::string b;
};

// A date field holds no date or a calendar date from 1801 to 9999; anything else is refused before
// it reaches the file, as it could not be read back.
bool storable(const Record& record, const unsigned char* buffer);
// Binds the data columns, then the sort columns, as ?1, ?2, ...
void bindRecord(const Schema& schema, const unsigned char* buffer, sqlite3_stmt* stmt);
// Fills the buffer from a row of Schema::selectList (column 0 is the row id); false, with the
// buffer unchanged, when a stored value cannot be a value of its field.
bool readRecord(const Schema& schema, sqlite3_stmt* stmt, unsigned char* buffer);

// The value of key `key` in the buffer, and the one stored in the row's columns from `first` on.
void keyValueOf(const Schema& schema, int key, const unsigned char* buffer, std::vector<Value>* out);
void storedKeyValue(sqlite3_stmt* stmt, int first, std::vector<Value>* out);
// Binds the values from parameter `first` on; gives the number of the parameter after them.
int bindValues(sqlite3_stmt* stmt, const std::vector<Value>& values, int first);

// The text of the column as a blank-padded Windows-1252 field of `n` bytes.
void readText(sqlite3_stmt* stmt, int i, unsigned char* p, std::size_t n);
// The sort form of a text: the collation weight of each character of the whole blank-padded field
// (upper-cased for keys that ignore case). The weights are a permutation of the byte values and
// every form of a column has the field's length, so comparing these forms byte by byte is exactly
// Collation::compare of the fields.
void sortForm(const unsigned char* p, std::size_t n, bool upper, std::string* out);
// What the stored sort forms depend on: their layout and the collation they were made under. A
// file keeps it as its user version (0 in files that predate it).
std::int64_t sortStamp();

}  // namespace rt::isam
