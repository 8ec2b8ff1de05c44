// Parked records: a table beside the record table with the same columns, made when it is first
// needed. A record moves there, and every parked one back (under new rows), in one transaction.

#include "runtime/isam/DataFile.h"

namespace rt::isam {

// Moves the current record to the parked table in one transaction, making that table first if need
// be. The checks run in this order: open, not failed, a current record, then any failure set by
// failNext_, which is cleared as soon as it is used. The offset 12 inserts the clause right after
// the first twelve characters of parkSql(), so that text must begin with CREATE TABLE.
int DataFile::park() {
  if (!db_) return fail(kFileNotOpen);
  if (failed_) return fail(failed_);
  if (!current_) return fail(kRecordNotAvailable);
  stopWalk();
  if (const int code = failNext_) {
    failNext_ = 0;
    return fail(code);
  }
  // The row is noted as changed before the write.
  changes_.note(current_);
  const std::string table = sqlName(schema_->record.table), parked = sqlName(schema_->parkTable());
  const std::string columns = joined(schema_->storedColumns());
  // The row id is a number, so it goes straight into the text with no bound parameter.
  const std::string byRow = " WHERE " + sqlName(kRowColumn) + " = " + std::to_string(current_);
  const std::string sql = "BEGIN IMMEDIATE; " + schema_->parkSql().insert(12, " IF NOT EXISTS") + "; INSERT INTO " +
                          parked + " (" + columns + ") SELECT " + columns + " FROM " + table + byRow +
                          "; DELETE FROM " + table + byRow + "; COMMIT";
  if (const int code = exec(sql.c_str())) {
    exec("ROLLBACK");
    // Only kInvalidDataFile goes through fileFailed; every other code is returned as it is.
    return fail(code == kInvalidDataFile ? fileFailed(code) : code);
  }
  // The record has left the table, so there is no current record any more.
  current_ = 0;
  return done();
}

// Reports zero, with no error, while the parked table does not exist yet. Counting a missing table
// would fail, so sqlite_master is asked first.
int DataFile::parkedCount(std::int64_t* count) {
  *count = 0;
  if (!db_) return fail(kFileNotOpen);
  stopWalk();
  std::int64_t exists = 0;
  const std::string probe = "SELECT count(*) FROM sqlite_master WHERE name = '" + schema_->parkTable() + "'";
  if (const int code = pragmaValue(probe.c_str(), &exists)) return fail(code);
  if (!exists) return done();
  const std::string sql = "SELECT count(*) FROM " + sqlName(schema_->parkTable());
  return fail(pragmaValue(sql.c_str(), count));
}

int DataFile::unpark() {
  std::int64_t n = 0;
  // Returns the result parkedCount left in error_, either its failure or its success with nothing
  // parked.
  if (parkedCount(&n) || !n) return error_;
  if (failed_) return fail(failed_);
  // Every record comes back under a new row, so the whole file is noted as changed.
  changes_.noteEverything();
  const std::string columns = joined(schema_->storedColumns()), parked = sqlName(schema_->parkTable());
  const std::string sql = "BEGIN IMMEDIATE; INSERT INTO " + sqlName(schema_->record.table) + " (" + columns +
                          ") SELECT " + columns + " FROM " + parked + "; DELETE FROM " + parked + "; COMMIT";
  if (const int code = exec(sql.c_str())) {
    exec("ROLLBACK");
    return fail(code);
  }
  return done();
}

// Empties the parked table but keeps it.
int DataFile::dropParked() {
  std::int64_t n = 0;
  if (parkedCount(&n) || !n) return error_;
  // parkedCount does not check failed_, so the check comes after it.
  if (failed_) return fail(failed_);
  return fail(exec(("DELETE FROM " + sqlName(schema_->parkTable())).c_str()));
}

}  // namespace rt::isam
