/*
 * Turns a record description into a table layout and the SQL that creates and reads it. The
 * constructor lays out the data columns, plans each key (adding shared sort columns for text
 * components), then marks the trimmed byte arrays. Error flags a description no file can hold, yet
 * the layout is still built in full. The SQL builders all list the data columns, then the sorts,
 * so the table, index and select text agree.
 */
#include "runtime/isam/Schema.h"

#include <algorithm>
#include <cstring>

namespace rt::isam {
namespace {

std::size_t sizeOf(FieldType t) {
  switch (t) {
    case FieldType::Byte: return 1;
    case FieldType::Short: return 2;
    case FieldType::Long: return 4;
    case FieldType::Real: return 8;
    case FieldType::Cents: return 8;
    case FieldType::Date: return 4;
    default: return 0;  // any size
  }
}

const char* sqlTypeOf(FieldType t) {
  switch (t) {
    case FieldType::Real: return "REAL";
    case FieldType::Cents: return "REAL";
    case FieldType::String: return "TEXT";
    case FieldType::Bytes: return "BLOB";
    default: return "INTEGER";
  }
}

}  // namespace

std::string sqlName(const std::string& name) { return '"' + name + '"'; }

std::string joined(const std::vector<std::string>& parts, const char* suffix) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += ", ";
    out += sqlName(p) + suffix;
  }
  return out;
}

std::string placeholders(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out;
}

Schema::Schema(const Record& record) : record(record) {
  const auto& fields = record.fields;
  for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
    const Field& fd = fields[f];
    const std::size_t fixed = sizeOf(fd.type);
    // A bad field sets error yet still gets its columns. A field at offset 96 with size 4 and dim
    // 2 ends at 104, so record.size must be at least 104.
    if (fd.dim < 1 || fd.size == 0 || (fixed && fd.size != fixed) ||
        fd.offset + fd.size * fd.dim > record.size || std::string(fd.name) == kRowColumn)
      error = kOtherError;
    // An array field AMT of dim 3 gives the columns AMT_1, AMT_2 and AMT_3; dim 1 keeps the plain
    // name.
    for (int e = 0; e < fd.dim; ++e)
      columns.push_back({fd.dim == 1 ? fd.name : fd.name + ("_" + std::to_string(e + 1)), f, e});
  }
  for (const auto& kd : record.keys) planKey(kd);
  // This runs after planKey, since only the key plans tell which byte arrays must keep their
  // trailing zeros.
  trimmed.assign(fields.size(), false);
  for (std::size_t f = 0; f < fields.size(); ++f) trimmed[f] = fields[f].type == FieldType::Bytes;
  for (const auto& kp : keys)
    for (int f : kp.fields) trimmed[f] = false;  // a key component keeps its whole value
}

void Schema::planKey(const KeyDescription& kd) {
  const auto& fields = record.fields;
  KeyPlan kp;
  for (const char* comp : kd.components) {
    auto it = std::find_if(fields.begin(), fields.end(),
                           [&](const Field& fd) { return std::strcmp(fd.name, comp) == 0; });
    // A missing, array or amount component sets error and is skipped, so the plan holds only the
    // usable components.
    if (it == fields.end() || it->dim != 1 || it->type == FieldType::Cents) {  // amounts are no keys
      error = kOtherError;
      continue;
    }
    const int f = static_cast<int>(it - fields.begin());
    kp.fields.push_back(f);
    if (it->type != FieldType::String) {
      kp.columns.push_back(it->name);
      kp.sortColumns.push_back(-1);
      continue;
    }
    const std::string sortName = std::string(kd.ignoreCase ? "KEY_" : "KEYCS_") + it->name;
    // Keys with the same case rule on the same text share one sort column: two keys that ignore
    // case on NAME both use KEY_NAME.
    auto s = std::find_if(sorts.begin(), sorts.end(), [&](const SortColumn& sc) { return sc.name == sortName; });
    if (s == sorts.end()) s = sorts.insert(sorts.end(), {sortName, f, kd.ignoreCase});
    kp.columns.push_back(sortName);
    kp.sortColumns.push_back(static_cast<int>(s - sorts.begin()));
  }
  // The plan is pushed even when empty, so that keys[k] stays at the index of record.keys[k],
  // which indexSql and indexName rely on.
  if (kp.fields.empty()) error = kOtherError;
  keys.push_back(std::move(kp));
}

std::string Schema::tableSql() const {
  std::string sql = "CREATE TABLE " + sqlName(record.table) + " (" + sqlName(kRowColumn) + " INTEGER PRIMARY KEY";
  for (const auto& c : columns) sql += ", " + sqlName(c.name) + " " + sqlTypeOf(record.fields[c.field].type);
  for (const auto& s : sorts) sql += ", " + sqlName(s.name) + " BLOB";
  return sql + ")";
}

std::string Schema::parkTable() const { return std::string(record.table) + "_PARKED"; }

std::string Schema::parkSql() const {
  std::string sql = tableSql();
  // Swaps the head up to the column list for the parked table's name, keeping the columns the
  // same.
  return sql.replace(0, sql.find(" ("), "CREATE TABLE " + sqlName(parkTable()));
}

std::vector<std::string> Schema::storedColumns() const {
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.name);
  for (const auto& c : sorts) names.push_back(c.name);
  return names;
}

std::string Schema::indexName(int key) const { return std::string(record.table) + "_" + record.keys[key].name; }

std::vector<std::string> Schema::indexSql() const {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < keys.size(); ++k)
    out.push_back(std::string("CREATE ") + (record.keys[k].unique ? "UNIQUE " : "") + "INDEX " +
                  sqlName(indexName(static_cast<int>(k))) + " ON " + sqlName(record.table) + " (" +
                  joined(keys[k].columns) + ")");
  return out;
}

// With N data columns, the key's components start at result column N + 1.
std::string Schema::selectList(int key) const {
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.name);
  for (const auto& c : keys[key].columns) names.push_back(c);
  return "SELECT " + sqlName(kRowColumn) + ", " + joined(names) + " FROM " + sqlName(record.table);
}

}  // namespace rt::isam
