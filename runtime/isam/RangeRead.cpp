// The range read: the records of a key range in key order, read on the file's own connection in
// one read transaction, the table in stored order.

#include "runtime/isam/DataFile.h"

#include <sqlite3.h>

#include <algorithm>

namespace rt::isam {

int DataFile::readRangeInto(Key key, const void* low, const void* high, bool descending, const CountFn& count,
                            const TakeFn& take) {
  if (!db_) return kFileNotOpen;
  const int k = keyIndex(key);
  if (k < 0) return kOtherError;
  stopWalk();
  // Both steps see the file as it is when the first begins; another process's write waits meanwhile.
  const bool ownTransaction = sqlite3_get_autocommit(db_) != 0;
  if (ownTransaction && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return kAccessDenied;
  const int rc = readRangeSteps(k, low, high, descending, count, take);
  if (ownTransaction) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || rc == SQLITE_DONE ? kNoError : sqlError(rc);
}

int DataFile::readRangeSteps(int k, const void* low, const void* high, bool descending, const CountFn& count,
                             const TakeFn& take) {
  const Schema::KeyPlan& kp = schema_->keys[k];
  std::vector<Value> from, to;
  keyValueOf(*schema_, k, static_cast<const unsigned char*>(low), &from);
  keyValueOf(*schema_, k, static_cast<const unsigned char*>(high), &to);
  // First the rows of the range in key order, from the key's index alone.
  const std::string params = placeholders(kp.columns.size());
  std::vector<std::string> withRow = kp.columns;
  withRow.push_back(kRowColumn);
  const std::string values = "(" + joined(kp.columns) + ")";
  const std::string keysSql = "SELECT " + sqlName(kRowColumn) + " FROM " + sqlName(schema_->record.table) +
                              " INDEXED BY " + sqlName(schema_->indexName(k)) + " WHERE " + values + " >= (" + params +
                              ") AND " + values + " <= (" + params + ") ORDER BY " +
                              joined(withRow, descending ? " DESC" : "");
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, keysSql.c_str(), -1, &stmt, nullptr);
  std::vector<std::pair<std::int64_t, std::uint32_t>> rows;  // (row, place in key order)
  if (rc == SQLITE_OK) {
    bindValues(stmt, to, bindValues(stmt, from, 1));
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int64(stmt, 0), static_cast<std::uint32_t>(rows.size()));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return rc;
  if (count) count(rows.size());
  if (rows.empty()) return SQLITE_OK;
  // Then the records in stored order, so that every page is read once and in sequence: a range
  // that fills much of its stretch of the table by reading that stretch, a sparse one row by row.
  std::sort(rows.begin(), rows.end());
  const std::int64_t first = rows.front().first, last = rows.back().first;
  const bool dense = static_cast<std::int64_t>(rows.size()) * 4 >= last - first + 1;
  const std::string sql =
      schema_->selectList(k) + " WHERE " + sqlName(kRowColumn) + (dense ? " BETWEEN ? AND ?" : " = ?");
  rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  std::vector<unsigned char> buffer(record_.size);
  const auto takeRow = [&](std::size_t i) {
    if (!readRecord(*schema_, stmt, buffer.data())) return SQLITE_CORRUPT;
    take(rows[i].second, buffer.data(), rows[i].first);
    return SQLITE_OK;
  };
  if (rc == SQLITE_OK && dense) {
    sqlite3_bind_int64(stmt, 1, first);
    sqlite3_bind_int64(stmt, 2, last);
    std::size_t i = 0;
    while (i < rows.size() && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
      if (sqlite3_column_int64(stmt, 0) == rows[i].first && (rc = takeRow(i++)) != SQLITE_OK) break;
    // A row the key names that the table does not hold is damage, as on the row-by-row way.
    if (i < rows.size() && rc == SQLITE_DONE) rc = SQLITE_CORRUPT;
  } else if (rc == SQLITE_OK) {
    for (std::size_t i = 0; i < rows.size() && rc == SQLITE_OK; ++i) {
      sqlite3_bind_int64(stmt, 1, rows[i].first);
      rc = sqlite3_step(stmt);
      rc = rc == SQLITE_ROW ? takeRow(i) : rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
      sqlite3_reset(stmt);
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

}  // namespace rt::isam
