// A data file's reads by key and by row, its walks, writes and transactions, and the statements
// and error codes they share.

#include "runtime/isam/DataFile.h"

#include <sqlite3.h>

#include <cstring>

namespace rt::isam {

// Keeps references to the record description, the buffer and the name, so all three must outlive
// this object; the schema is made only at the first Open or Create.
DataFile::DataFile(const Record& record, void* buffer, const rt::String<200>& name, const char* password)
    : record_(record), buffer_(static_cast<unsigned char*>(buffer)), name_(name), password_(password) {}

// Closing here releases the connection and its prepared statements when the object goes away.
DataFile::~DataFile() { close(); }

// Maps a platform file error to this file's codes; any error not listed becomes kOtherError.
int DataFile::codeOf(platform::FileError e) {
  switch (e) {
    case platform::FileError::None: return kNoError;
    case platform::FileError::NotFound: return kFileNotFound;
    case platform::FileError::PathNotFound: return kPathNotFound;
    case platform::FileError::AccessDenied: return kAccessDenied;
    default: return kOtherError;
  }
}

// Masking with 0xFF turns an extended result into its primary code, e.g. SQLITE_BUSY_RECOVERY
// (261) becomes SQLITE_BUSY (5) and so kAccessDenied. DONE and ROW count as success because step
// results pass through here too.
int DataFile::sqlError(int rc) const {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return kNoError;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return kInvalidDataFile;
    case SQLITE_CONSTRAINT: return kDuplicateKey;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return kAccessDenied;
    // The system error behind a failed open gives the closer code; without a connection, or when
    // that error maps to no error, the result is kOtherError, so a failed open is never reported
    // as success.
    case SQLITE_CANTOPEN: {
      const int code = db_ ? codeOf(platform::fileErrorOf(sqlite3_system_errno(db_))) : kNoError;
      return code == kNoError ? kOtherError : code;
    }
    default: return kOtherError;
  }
}

// A key of another record, or an index outside the schema's keys, gives -1; callers turn that into
// kOtherError.
int DataFile::keyIndex(Key key) const {
  if (key.record != &record_ || key.index < 0 || key.index >= static_cast<int>(schema_->keys.size())) return -1;
  return key.index;
}

// On failure the statement is finalized and nulled, so the statement caches never keep a half-made
// statement.
int DataFile::prepare(const std::string& sql, sqlite3_stmt** stmt) {
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
    return sqlError(rc);
  }
  return kNoError;
}

int DataFile::pragmaValue(const char* sql, std::int64_t* out) {
  sqlite3_stmt* stmt = nullptr;
  if (const int code = prepare(sql, &stmt)) return code;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) *out = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return rc == SQLITE_ROW ? kNoError : rc == SQLITE_DONE ? kInvalidDataFile : sqlError(rc);
}

int DataFile::exec(const char* sql) { return sqlError(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)); }

// Fills size * dim bytes of each field from its offset: blanks for string fields, zero bytes for
// every other type.
int DataFile::clear() {
  for (const auto& f : record_.fields)
    std::memset(buffer_ + f.offset, f.type == FieldType::String ? ' ' : 0, f.size * f.dim);
  return done();
}

// The condition and order of a query of the walks along a key.
std::string DataFile::queryWhere(int key, Query q) const {
  const Schema::KeyPlan& kp = schema_->keys[key];
  // The row column is the last ordering term, so equal key values come in the order they were
  // added and a walk can resume after one exact record.
  std::vector<std::string> withRow = kp.columns;
  withRow.push_back(kRowColumn);
  const std::string params = placeholders(kp.columns.size());
  const std::string asc = " ORDER BY " + joined(withRow);
  const std::string desc = " ORDER BY " + joined(withRow, " DESC");
  const std::string values = "(" + joined(kp.columns) + ")";
  const std::string valuesRow = "(" + joined(withRow) + ")";
  switch (q) {
    case kGet: {
      std::string where;
      // Equality on each key column plus ascending order and LIMIT 1 gives the first record with
      // that value, the oldest among duplicates.
      for (std::size_t i = 0; i < kp.columns.size(); ++i)
        where += (i ? " AND " : " WHERE ") + sqlName(kp.columns[i]) + " = ?";
      return where + asc + " LIMIT 1";
    }
    case kFirst: return asc;
    // With key columns (a, b) this is WHERE (a, b) >= (?, ?) ORDER BY a, b, row.
    case kFromValue: return " WHERE " + values + " >= (" + params + ")" + asc;
    case kToValue: return " WHERE " + values + " <= (" + params + ")" + desc;
    // Comparing (a, b, row) > (?, ?, ?) resumes strictly after the last record read, even among
    // records with equal key values.
    case kAfter: return " WHERE " + valuesRow + " > (" + params + ", ?)" + asc;
    case kBefore: return " WHERE " + valuesRow + " < (" + params + ", ?)" + desc;
    default: return "";
  }
}

// The reference writes a newly prepared statement into the per-key cache; after a failed prepare
// the slot stays null, so the next call tries again.
sqlite3_stmt* DataFile::query(int key, Query q) {
  sqlite3_stmt*& stmt = queries_[key][q];
  if (stmt) return stmt;
  if (const int code = prepare(schema_->selectList(key) + queryWhere(key, q), &stmt); code) {
    error_ = code;
    return nullptr;
  }
  return stmt;
}

// Resetting ends the statement's pending read but keeps it cached for reuse.
void DataFile::stopWalk() {
  if (!stepping_) return;
  sqlite3_reset(stepping_);
  stepping_ = nullptr;
}

// Binds the buffer's key value from parameter 1; column 0 of the result is the row. The walk's
// state and statement are left untouched, and the statement is reset before returning.
int DataFile::get(Key key) {
  if (!db_) return fail(kFileNotOpen);
  const int k = keyIndex(key);
  if (k < 0) return fail(kOtherError);
  sqlite3_stmt* stmt = query(k, kGet);
  if (!stmt) return error_;
  std::vector<Value> value;
  keyValueOf(*schema_, k, buffer_, &value);
  bindValues(stmt, value, 1);
  const int rc = sqlite3_step(stmt);
  const bool read = rc == SQLITE_ROW && readRecord(*schema_, stmt, buffer_);
  if (read) current_ = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  if (read) return done();
  if (rc == SQLITE_DONE) return fail(kRecordNotFound);
  return readFailed(rc);
}

// Only Next can start from here; Previous right after Set gives kRecordNotAvailable.
int DataFile::set(Key key) {
  if (!db_) return fail(kFileNotOpen);
  const int k = keyIndex(key);
  if (k < 0) return fail(kOtherError);
  stopWalk();
  walkKey_ = k;
  start_ = Start::First;
  return done();
}

// The key value is copied now, so later changes to the buffer do not move the start.
int DataFile::setToValue(Key key) {
  if (!db_) return fail(kFileNotOpen);
  const int k = keyIndex(key);
  if (k < 0) return fail(kOtherError);
  stopWalk();
  walkKey_ = k;
  start_ = Start::AtValue;
  keyValueOf(*schema_, k, buffer_, &position_);
  return done();
}

int DataFile::next() { return step(true); }
int DataFile::previous() { return step(false); }

// Reads on along the walk. A statement keeps stepping until the direction changes or the file is
// written; then the walk seeks again from the position of the record it read last.
int DataFile::step(bool forward) {
  if (!db_) return fail(kFileNotOpen);
  if (start_ == Start::None || (start_ == Start::First && !forward)) return fail(kRecordNotAvailable);
  // A new statement is needed when none is stepping (a write or transaction stopped it) or when
  // the direction changed.
  if (!stepping_ || steppingForward_ != forward) {
    stopWalk();
    Query q = kFirst;
    if (start_ == Start::AtValue) q = forward ? kFromValue : kToValue;
    if (start_ == Start::AfterRecord) q = forward ? kAfter : kBefore;
    sqlite3_stmt* stmt = query(walkKey_, q);
    if (!stmt) return error_;
    if (q != kFirst) {
      // bindValues gives the next free parameter; the row follows the key values.
      const int rowParam = bindValues(stmt, position_, 1);
      if (start_ == Start::AfterRecord) sqlite3_bind_int64(stmt, rowParam, positionRow_);
    }
    stepping_ = stmt;
    steppingForward_ = forward;
  }
  const int rc = sqlite3_step(stepping_);
  if (rc != SQLITE_ROW || !readRecord(*schema_, stepping_, buffer_)) {
    stopWalk();
    // The walk stays where it was: after a failure it does not pass the record it could not read.
    return rc == SQLITE_DONE ? fail(kRecordNotAvailable) : readFailed(rc);
  }
  // The record just read becomes the position, so a later re-seek with kAfter or kBefore passes
  // it.
  current_ = positionRow_ = sqlite3_column_int64(stepping_, 0);
  start_ = Start::AfterRecord;
  // The key value as stored, from the component columns at the end of the row.
  position_.resize(schema_->keys[walkKey_].columns.size());
  // Stored key columns follow column 0 (the row) and the record's columns, hence 1 +
  // columns.size().
  storedKeyValue(stepping_, 1 + static_cast<int>(schema_->columns.size()), &position_);
  return done();
}

int DataFile::write(sqlite3_stmt* stmt) {
  // A test failure fires once; the statement is reset and its bindings cleared so the next write
  // starts clean.
  if (failNext_) {
    const int code = failNext_;
    failNext_ = 0;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return code;
  }
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const int code = rc == SQLITE_DONE ? kNoError : sqlError(rc);
  // Only a damaged or foreign file counts as a failure of the file; a duplicate key, for instance,
  // is only returned.
  return code == kInvalidDataFile ? fileFailed(code) : code;
}

// A read that ended in a failure of the file rather than at the end of the walk or without a
// match. Busy and locked files are not failures of the file: they report 5 and stay writable.
int DataFile::readFailed(int rc) {
  // A row that was stepped to but could not be decoded counts as an invalid data file.
  const int code = rc == SQLITE_ROW ? kInvalidDataFile : sqlError(rc);
  // An access error sets only error_; everything else is remembered, and a code of no error
  // becomes kOtherError.
  return code == kAccessDenied ? fail(code) : fileFailed(code == kNoError ? kOtherError : code);
}

int DataFile::fileFailed(int code) {
  error_ = code;
  // Only the first failure is remembered and reported; later ones just set error_.
  if (failed_) return code;
  failed_ = code;
  failedPath_ = nativePath();
  if (onFailure_) onFailure_(code);
  return error_ = code;  // the handler may have used other files meanwhile
}

int DataFile::transaction(const char* sql) {
  if (!db_) return fail(kFileNotOpen);
  // The walk's statement is reset, so Next or Previous afterwards seek again from the saved
  // position.
  stopWalk();
  return fail(exec(sql));
}

int DataFile::begin() { return transaction("BEGIN IMMEDIATE"); }
int DataFile::commit() { return transaction("COMMIT"); }
int DataFile::rollback() { return transaction("ROLLBACK"); }

int DataFile::add() {
  if (!db_) return fail(kFileNotOpen);
  if (failed_) return fail(failed_);
  if (!storable(record_, buffer_)) return fail(kOtherError);
  stopWalk();  // a pending read would hold the transaction open
  bindRecord(*schema_, buffer_, insert_);
  const int code = write(insert_);
  // The row is noted only on success, as the new row id is known only then.
  if (!code) changes_.note(sqlite3_last_insert_rowid(db_));
  return fail(code);
}

int DataFile::put() {
  if (!db_) return fail(kFileNotOpen);
  if (failed_) return fail(failed_);
  if (!current_) return fail(kRecordNotAvailable);
  if (!storable(record_, buffer_)) return fail(kOtherError);
  stopWalk();
  // Noted before writing, so a failed or rolled-back rewrite still shows up in changedRows.
  changes_.note(current_);
  bindRecord(*schema_, buffer_, update_);
  // The row parameter comes after every column and sort-form parameter.
  sqlite3_bind_int64(update_, static_cast<int>(schema_->columns.size() + schema_->sorts.size()) + 1, current_);
  const int code = write(update_);
  if (code) return fail(code);
  // No changed row means the record was deleted meanwhile.
  return sqlite3_changes(db_) ? done() : fail(kRecordNotAvailable);
}

int DataFile::remove() {
  if (!db_) return fail(kFileNotOpen);
  if (failed_) return fail(failed_);
  if (!current_) return fail(kRecordNotAvailable);
  stopWalk();
  changes_.note(current_);
  sqlite3_bind_int64(delete_, 1, current_);
  const int code = write(delete_);
  if (code) return fail(code);
  const bool deleted = sqlite3_changes(db_) > 0;
  // Cleared even when nothing was deleted, so a following Put or Delete gives kRecordNotAvailable.
  current_ = 0;
  return deleted ? done() : fail(kRecordNotAvailable);
}

int DataFile::getRow(std::int64_t row) {
  if (!db_) return fail(kFileNotOpen);
  // Prepared on first use and kept; on success only current_ changes, not the walk.
  if (!getRow_) {
    const std::string sql = schema_->selectList(0) + " WHERE " + sqlName(kRowColumn) + " = ?";
    if (const int code = prepare(sql, &getRow_)) return fail(code);
  }
  sqlite3_bind_int64(getRow_, 1, row);
  const int rc = sqlite3_step(getRow_);
  const bool read = rc == SQLITE_ROW && readRecord(*schema_, getRow_, buffer_);
  if (read) current_ = row;
  sqlite3_reset(getRow_);
  if (read) return done();
  if (rc == SQLITE_DONE) return fail(kRecordNotFound);
  return readFailed(rc);
}

DataFile::WalkState DataFile::saveWalk() {
  // The stepping statement cannot survive other code's use of the file; the restored walk seeks
  // again from its position.
  stopWalk();
  return WalkState{current_, walkKey_, static_cast<int>(start_), position_, positionRow_};
}

void DataFile::restoreWalk(const WalkState& state) {
  // The state is taken as it is; its key index is not checked against the schema.
  stopWalk();
  current_ = state.current;
  walkKey_ = state.key;
  start_ = static_cast<Start>(state.start);
  position_ = state.position;
  positionRow_ = state.row;
}

}  // namespace rt::isam
