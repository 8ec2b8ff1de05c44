/*
 * Converts between the fixed-layout record buffer and SQLite values. bindRecord binds every column
 * of a buffer and then the sort form of each sort column. readRecord first checks that every
 * column can be decoded and only then fills the buffer. Texts are stored as UTF-8 without their
 * trailing blanks and read back as Cp1252 padded with blanks. Byte, Short, Long and Date fields
 * are stored as int64, and Cents as doubles. keyValueOf, storedKeyValue and bindValues carry key
 * values, using collation weights for text keys. sortStamp hashes the layout and the collation
 * tables so that stored sort forms made under other ones can be found.
 */
#include "runtime/isam/RecordCodec.h"

#include "runtime/text/Cents.h"
#include "runtime/text/Collation.h"
#include "runtime/text/Cp1252.h"
#include "runtime/text/Date.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace rt::isam {
namespace {

// ASCII bytes are the same in Cp1252 and UTF-8, so such text skips conversion.
bool isAscii(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

// A field of nothing but blanks gives 0.
std::size_t trimmedLength(const unsigned char* p, std::size_t n) {
  while (n > 0 && p[n - 1] == ' ') --n;
  return n;
}

// A DATE as one integer that orders chronologically and keeps every byte of the field.
std::int64_t packDate(const unsigned char* p) {
  DATE d;
  std::memcpy(&d, p, sizeof d);
  // Example: year 1, month 2, day 3 gives 65536 + 512 + 3 = 66051. Later dates always give larger
  // values.
  return (std::int64_t{d.year} << 16) | (std::int64_t{d.month} << 8) | d.day;
}

void unpackDate(std::int64_t v, unsigned char* p) {
  // The shifts and masks undo packDate.
  const DATE d{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
               static_cast<std::uint16_t>((v >> 16) & 0xFFFF)};
  std::memcpy(p, &d, sizeof d);
}

std::int64_t integerOf(FieldType t, const unsigned char* p) {
  switch (t) {
    case FieldType::Byte: return *p;
    case FieldType::Short: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case FieldType::Long: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Any other type is read as a packed DATE.
    default: return packDate(p);
  }
}

// The casts narrow without a check. Values read back have already passed decodable's range checks.
void storeInteger(FieldType t, std::int64_t v, unsigned char* p) {
  switch (t) {
    case FieldType::Byte: *p = static_cast<std::uint8_t>(v); break;
    case FieldType::Short: {
      const auto s = static_cast<std::int16_t>(v);
      std::memcpy(p, &s, 2);
      break;
    }
    case FieldType::Long: {
      const auto l = static_cast<std::int32_t>(v);
      std::memcpy(p, &l, 4);
      break;
    }
    default: unpackDate(v, p);
  }
}

// Texts are stored as UTF-8 without their trailing blanks.
void bindText(sqlite3_stmt* stmt, int i, const unsigned char* p, std::size_t n) {
  n = trimmedLength(p, n);
  if (isAscii(p, n)) {
    sqlite3_bind_text(stmt, i, reinterpret_cast<const char*>(p), static_cast<int>(n), SQLITE_TRANSIENT);
    return;
  }
  const QByteArray utf8 = fromCp1252(std::string_view(reinterpret_cast<const char*>(p), n)).toUtf8();
  sqlite3_bind_text(stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// A stored value that no field of its type can hold: the record cannot be read.
bool decodable(FieldType t, std::size_t size, sqlite3_stmt* stmt, int i) {
  // Example for Bytes with size 4: "ab" followed by two zeros is stored as the two bytes "ab" and
  // accepted. A 3-byte "ab" plus one zero could not come from bindField and is refused, as is any
  // blob longer than 4.
  const int type = sqlite3_column_type(stmt, i);
  switch (t) {
    case FieldType::Real: return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
    case FieldType::Cents:
      return (type == SQLITE_FLOAT || type == SQLITE_INTEGER) && rt::Cents::isAmount(sqlite3_column_double(stmt, i));
    case FieldType::String: return type == SQLITE_TEXT;
    case FieldType::Bytes: {  // whole, or without its trailing zeros
      if (type != SQLITE_BLOB) return false;
      const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      return n == size || n == 0 || (n < size && p[n - 1] != 0);
    }
    default: break;
  }
  if (type != SQLITE_INTEGER) return false;
  const std::int64_t v = sqlite3_column_int64(stmt, i);
  switch (t) {
    case FieldType::Byte: return v >= 0 && v <= 0xFF;
    case FieldType::Short: return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::Long: return v >= INT32_MIN && v <= INT32_MAX;
    default:
      // Zero is the empty date. The upper bound keeps the year within its 16 bits.
      return v == 0 ||
             (v > 0 && v <= 0xFFFFFFFF && isValidDate(static_cast<int>(v >> 16), (v >> 8) & 0xFF, v & 0xFF));
  }
}

// trimmed affects only Bytes fields. An all-zero field is stored as a zero-length blob, not as
// NULL.
void bindField(sqlite3_stmt* stmt, int i, const Field& f, bool trimmed, const unsigned char* p) {
  switch (f.type) {
    case FieldType::Real: {
      double d;
      std::memcpy(&d, p, 8);
      sqlite3_bind_double(stmt, i, d);
      break;
    }
    case FieldType::Cents: {
      rt::Cents c;
      std::memcpy(&c, p, 8);
      sqlite3_bind_double(stmt, i, c.toReal());
      break;
    }
    case FieldType::String: bindText(stmt, i, p, f.size); break;
    case FieldType::Bytes: {
      std::size_t n = f.size;
      if (trimmed)
        while (n > 0 && p[n - 1] == 0) --n;
      if (n)
        sqlite3_bind_blob(stmt, i, p, static_cast<int>(n), SQLITE_TRANSIENT);
      else
        sqlite3_bind_zeroblob(stmt, i, 0);
      break;
    }
    default: sqlite3_bind_int64(stmt, i, integerOf(f.type, p));
  }
}

// Assumes decodable has accepted the column. A shorter Bytes blob is padded with zeros, which
// restores the trailing zeros that bindField dropped.
void readField(sqlite3_stmt* stmt, int i, const Field& f, unsigned char* p) {
  switch (f.type) {
    case FieldType::Real: {
      const double d = sqlite3_column_double(stmt, i);
      std::memcpy(p, &d, 8);
      break;
    }
    case FieldType::Cents: {
      const rt::Cents c = rt::Cents::fromReal(sqlite3_column_double(stmt, i));
      std::memcpy(p, &c, 8);
      break;
    }
    case FieldType::String: readText(stmt, i, p, f.size); break;
    case FieldType::Bytes: {
      const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
      const std::size_t n = std::min<std::size_t>(f.size, sqlite3_column_bytes(stmt, i));
      if (n) std::memcpy(p, b, n);
      std::memset(p + n, 0, f.size - n);
      break;
    }
    default: storeInteger(f.type, sqlite3_column_int64(stmt, i), p);
  }
}

// The sort forms' layout: 1 left the trailing blanks off; 2 is the padded field.
constexpr unsigned char kSortFormLayout = 2;

}  // namespace

// A zero date is allowed. Every element of an array field is checked.
bool storable(const Record& record, const unsigned char* buffer) {
  for (const auto& f : record.fields) {
    if (f.type != FieldType::Date) continue;
    for (int e = 0; e < f.dim; ++e) {
      DATE d;
      std::memcpy(&d, buffer + f.offset + f.size * e, sizeof d);
      if (!d.isZero() && !isValidDate(d.year, d.month, d.day)) return false;
    }
  }
  return true;
}

// Parameters are numbered from 1: the columns first, then the sort forms from columns.size() + 1.
// The sort forms come from each field's first element only.
void bindRecord(const Schema& schema, const unsigned char* buffer, sqlite3_stmt* stmt) {
  int i = 1;
  for (const auto& c : schema.columns) {
    const Field& f = schema.record.fields[c.field];
    bindField(stmt, i++, f, schema.trimmed[c.field], buffer + f.offset + f.size * c.element);
  }
  std::string sort;
  for (const auto& s : schema.sorts) {
    const Field& f = schema.record.fields[s.field];
    sortForm(buffer + f.offset, f.size, s.upper, &sort);
    sqlite3_bind_blob(stmt, i++, sort.data(), static_cast<int>(sort.size()), SQLITE_TRANSIENT);
  }
}

// Column 0 is skipped, and every column is checked before any is written, so a refused record
// leaves the buffer unchanged.
bool readRecord(const Schema& schema, sqlite3_stmt* stmt, unsigned char* buffer) {
  for (int i = 1; i <= static_cast<int>(schema.columns.size()); ++i) {
    const Field& f = schema.record.fields[schema.columns[i - 1].field];
    if (!decodable(f.type, f.size, stmt, i)) return false;
  }
  int i = 1;
  for (const auto& c : schema.columns) {
    const Field& f = schema.record.fields[c.field];
    readField(stmt, i++, f, buffer + f.offset + f.size * c.element);
  }
  return true;
}

// A key part with a sort column is compared by its sort form. Bytes are compared over the whole
// field, Real as a double, and other types as int64.
void keyValueOf(const Schema& schema, int key, const unsigned char* buffer, std::vector<Value>* out) {
  const Schema::KeyPlan& kp = schema.keys[key];
  out->resize(kp.fields.size());
  for (std::size_t j = 0; j < kp.fields.size(); ++j) {
    const Field& f = schema.record.fields[kp.fields[j]];
    const unsigned char* p = buffer + f.offset;
    Value& v = (*out)[j];
    if (kp.sortColumns[j] >= 0) {
      v.type = SQLITE_BLOB;
      sortForm(p, f.size, schema.sorts[kp.sortColumns[j]].upper, &v.b);
    } else if (f.type == FieldType::Bytes) {
      v.type = SQLITE_BLOB;
      v.b.assign(reinterpret_cast<const char*>(p), f.size);
    } else if (f.type == FieldType::Real) {
      v.type = SQLITE_FLOAT;
      std::memcpy(&v.d, p, 8);
    } else {
      v.type = SQLITE_INTEGER;
      v.i = integerOf(f.type, p);
    }
  }
}

// TEXT is read as a blob, so it compares like a sort form. A NULL blob pointer gives an empty
// value.
void storedKeyValue(sqlite3_stmt* stmt, int first, std::vector<Value>* out) {
  int col = first;
  for (auto& v : *out) {
    v.type = sqlite3_column_type(stmt, col);
    if (v.type == SQLITE_FLOAT) {
      v.d = sqlite3_column_double(stmt, col);
    } else if (v.type == SQLITE_BLOB || v.type == SQLITE_TEXT) {
      v.type = SQLITE_BLOB;
      const auto* b = static_cast<const char*>(sqlite3_column_blob(stmt, col));
      v.b.assign(b ? b : "", sqlite3_column_bytes(stmt, col));
    } else {
      v.type = SQLITE_INTEGER;
      v.i = sqlite3_column_int64(stmt, col);
    }
    ++col;
  }
}

// Returns the next free index, so calls can follow one another. readRangeSteps binds its low
// values from 1 and its high values right after them.
int bindValues(sqlite3_stmt* stmt, const std::vector<Value>& values, int first) {
  for (const auto& v : values) {
    if (v.type == SQLITE_BLOB)
      sqlite3_bind_blob(stmt, first, v.b.data(), static_cast<int>(v.b.size()), SQLITE_TRANSIENT);
    else if (v.type == SQLITE_FLOAT)
      sqlite3_bind_double(stmt, first, v.d);
    else
      sqlite3_bind_int64(stmt, first, v.i);
    ++first;
  }
  return first;
}

// A NULL column gives all blanks. Longer text is cut to n bytes after conversion to Cp1252.
void readText(sqlite3_stmt* stmt, int i, unsigned char* p, std::size_t n) {
  const auto* text = sqlite3_column_text(stmt, i);
  const auto len = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
  std::size_t m = 0;
  if (text && isAscii(text, len)) {
    m = std::min(n, len);
    std::memcpy(p, text, m);
  } else if (text) {
    const std::string cp = utf8ToCp1252(std::string_view(reinterpret_cast<const char*>(text), len));
    m = std::min(n, cp.size());
    std::memcpy(p, cp.data(), m);
  }
  std::memset(p + m, ' ', n - m);
}

// The form keeps the full n bytes, padding included, as layout 2 requires. Each byte is
// upper-cased first when upper is set, then mapped to its collation weight.
void sortForm(const unsigned char* p, std::size_t n, bool upper, std::string* out) {
  out->resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = upper ? Collation::upper(p[i]) : p[i];
    (*out)[i] = static_cast<char>(Collation::weight(c));
  }
}

// FNV-1a over the layout byte and the weight and upper-case tables. The result is masked to 31
// bits and its low bit is set, so it is never zero and never matches a database whose user_version
// was never set.
std::int64_t sortStamp() {
  std::uint32_t h = 2166136261u;
  auto mix = [&h](unsigned char b) { h = (h ^ b) * 16777619u; };
  mix(kSortFormLayout);
  for (int c = 0; c < 256; ++c) {
    mix(Collation::weight(static_cast<unsigned char>(c)));
    mix(Collation::upper(static_cast<unsigned char>(c)));
  }
  return (h & 0x7FFFFFFF) | 1;
}

}  // namespace rt::isam
