// A data file's form: the schema made once from the record description, creating a file, and
// opening one: keyed, checked against the schema and its size (a file without a password also page
// by page), its sort forms made again when they were made under another collation or layout.

#include "runtime/isam/DataFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <sqlite3.h>

#include <cstring>
#include <map>

namespace rt::isam {
namespace {

// Opens a connection for use on one thread at a time, without the library's locks around every
// call. The first call, before the library starts, also switches off its memory statistics, which
// take a lock of the whole process on every allocation.
int openConnection(const std::string& path, int flags, sqlite3** db) {
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  return sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
}

// The sort forms of one row, made anew from its texts.
struct SortForms {
  std::int64_t row;
  std::vector<std::string> forms;
};

// Steps `select` (the row id, then the source text of each sort column) to its end; gives the last
// step's code.
int readSortForms(const Schema& schema, sqlite3_stmt* select, std::vector<SortForms>* rows) {
  std::string field, form;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    SortForms row{sqlite3_column_int64(select, 0), {}};
    for (std::size_t i = 0; i < schema.sorts.size(); ++i) {
      const Field& f = schema.record.fields[schema.sorts[i].field];
      field.resize(f.size);
      auto* p = reinterpret_cast<unsigned char*>(field.data());
      readText(select, static_cast<int>(i) + 1, p, f.size);
      sortForm(p, f.size, schema.sorts[i].upper, &form);
      row.forms.push_back(form);
    }
    rows->push_back(std::move(row));
  }
  return rc;
}

}  // namespace

// Derives the columns and the key plans from the record description once.
int DataFile::plan() {
  if (!schema_) {
    schema_ = std::make_unique<const Schema>(record_);
    queries_.assign(schema_->keys.size(), {});
  }
  return schema_->error;
}

std::string DataFile::nativePath() const { return QFile::encodeName(name_.clip()).toStdString(); }

// Keys a new connection to a keyed file, with 4 KiB pages. The cipher key is made from the password
// once and used as it is.
int DataFile::applyKey(sqlite3* db) const {
  if (!password_) return SQLITE_OK;
  const QByteArray hex =
      QCryptographicHash::hash(QByteArray("Tavik data file key\n") + password_, QCryptographicHash::Sha256).toHex();
  const std::string key = "x'" + hex.toStdString() + "'";
  const int rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
  return rc == SQLITE_OK ? sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr) : rc;
}

// Connects to the file and checks that it is ours.
int DataFile::connect(const std::string& path) {
  int code = sqlError(openConnection(path, SQLITE_OPEN_READWRITE, &db_));
  if (!code) code = sqlError(applyKey(db_));
  if (!code) code = verifySchema();
  return code;
}

void DataFile::disconnect() {
  finalizeAll();
  sqlite3_close(db_);  // before the lock: see FileLock.h
  db_ = nullptr;
}

void DataFile::finalizeAll() {
  stepping_ = nullptr;
  for (auto& k : queries_)
    for (auto*& q : k) {
      sqlite3_finalize(q);
      q = nullptr;
    }
  for (auto** s : {&insert_, &update_, &delete_, &getRow_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
}

// The file is ours when its schema is exactly the one Create makes, and it is whole when its size
// is the page count its header gives.
int DataFile::verifySchema() {
  std::map<std::string, std::string> expected;
  expected[schema_->record.table] = schema_->tableSql();
  const auto indexes = schema_->indexSql();
  for (std::size_t k = 0; k < indexes.size(); ++k) expected[schema_->indexName(static_cast<int>(k))] = indexes[k];

  sqlite3_stmt* stmt = nullptr;
  int code = prepare("SELECT name, sql FROM sqlite_master", &stmt);
  if (code != kNoError) return code;
  std::size_t matched = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    // The table of parked records is made when it is first needed.
    if (name && sql && name == schema_->parkTable() && schema_->parkSql() == sql) continue;
    auto it = expected.find(name ? name : "");
    if (it == expected.end() || !sql || it->second != sql) {
      code = kInvalidDataFile;
      break;
    }
    ++matched;
  }
  if (code == kNoError && rc != SQLITE_DONE) code = sqlError(rc);
  sqlite3_finalize(stmt);
  if (code != kNoError) return code;
  if (matched != expected.size()) return kInvalidDataFile;

  std::int64_t pageSize = 0, pageCount = 0;
  if ((code = pragmaValue("PRAGMA page_size", &pageSize)) || (code = pragmaValue("PRAGMA page_count", &pageCount)))
    return code;
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = -1;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
    return kOtherError;
  return size == pageSize * pageCount ? kNoError : kInvalidDataFile;
}

// Reads every page and checks the structure of the table and its indexes (not the contents of
// the index entries), for files whose pages carry no authentication of their own.
int DataFile::checkWhole() {
  sqlite3_stmt* stmt = nullptr;
  if (const int code = prepare("PRAGMA quick_check(1)", &stmt)) return code;
  const int rc = sqlite3_step(stmt);
  const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  const bool ok = rc == SQLITE_ROW && result && std::strcmp(result, "ok") == 0;
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlError(rc);
  return ok ? kNoError : kInvalidDataFile;
}

// Makes every stored sort form again, in one transaction, when the file's stamp is not the one of
// the current collation and layout, so that a key never walks in a stale order.
int DataFile::refreshSortForms() {
  const auto& sorts = schema_->sorts;
  if (sorts.empty()) return kNoError;
  const std::int64_t stamp = sortStamp();
  std::int64_t stored = 0;
  if (const int code = pragmaValue("PRAGMA user_version", &stored)) return code;
  if (stored == stamp) return kNoError;

  std::vector<std::string> sources, targets;
  for (const auto& sc : sorts) {
    sources.push_back(schema_->record.fields[sc.field].name);
    targets.push_back(sc.name);
  }
  const std::string table = sqlName(schema_->record.table), row = sqlName(kRowColumn);
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  int code = prepare("SELECT " + row + ", " + joined(sources) + " FROM " + table, &select);
  if (!code) code = prepare("UPDATE " + table + " SET " + joined(targets, " = ?") + " WHERE " + row + " = ?", &update);
  if (!code) code = exec("BEGIN IMMEDIATE");
  if (code) {
    sqlite3_finalize(select);
    sqlite3_finalize(update);
    return code;
  }
  // All rows are read before the first is rewritten, so the scan never meets its own writes.
  std::vector<SortForms> rows;
  int rc = readSortForms(*schema_, select, &rows);
  code = rc == SQLITE_DONE ? kNoError : sqlError(rc);
  sqlite3_finalize(select);
  for (std::size_t r = 0; r < rows.size() && !code; ++r) {
    int i = 1;
    for (const auto& f : rows[r].forms)
      sqlite3_bind_blob(update, i++, f.data(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(update, i, rows[r].row);
    rc = sqlite3_step(update);
    sqlite3_reset(update);
    if (rc != SQLITE_DONE) code = sqlError(rc);
  }
  sqlite3_finalize(update);
  if (!code) code = exec(("PRAGMA user_version = " + std::to_string(stamp)).c_str());
  if (!code) code = exec("COMMIT");
  if (code) exec("ROLLBACK");
  return code;
}

// The statements of Add, Put and Delete.
int DataFile::prepareWrites() {
  const std::vector<std::string> names = schema_->storedColumns();
  const std::string table = sqlName(schema_->record.table);
  const std::string byRow = " WHERE " + sqlName(kRowColumn) + " = ?";
  const std::string values = "(" + placeholders(names.size()) + ")";
  int code = prepare("INSERT INTO " + table + " (" + joined(names) + ") VALUES " + values, &insert_);
  if (!code) code = prepare("UPDATE " + table + " SET " + joined(names, " = ?") + byRow, &update_);
  if (!code) code = prepare("DELETE FROM " + table + byRow, &delete_);
  return code;
}

int DataFile::open(AccessMode mode) {
  if (db_) return fail(kOtherError);
  if (const int code = plan()) return fail(code);
  const std::string path = nativePath();
  if (path != failedPath_) failed_ = kNoError;
  const auto lockMode =
      mode == AccessMode::ReadWriteDenyNone ? platform::LockMode::Shared : platform::LockMode::Exclusive;
  if (const auto e = lock_.acquire(path, lockMode); e != platform::FileError::None) return fail(codeOf(e));

  int code = connect(path);
  if (!code && !password_) code = checkWhole();
  path_ = path;
  if (!code) code = exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768");
  if (!code) {
    sqlite3_busy_timeout(db_, 2000);
    code = refreshSortForms();
  }
  if (!code) code = prepareWrites();
  if (code) {
    disconnect();
    lock_.release();
    return fail(code);
  }
  current_ = 0;
  walkKey_ = -1;
  start_ = Start::None;
  changes_.noteEverything();
  return done();
}

int DataFile::create() {
  if (db_) return fail(kAccessDenied);  // this object holds the file itself
  if (const int code = plan()) return fail(code);
  const std::string path = nativePath();
  std::string fresh;
  if (const auto e = platform::createFileBeside(path, &fresh); e != platform::FileError::None) return fail(codeOf(e));

  // The new file is built completely under a name of its own and then takes the place of the old
  // one, so that no crash ever leaves a half-made file under the real name.
  std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN; " + schema_->tableSql() +
                    "; PRAGMA user_version = " + std::to_string(sortStamp()) + ";";
  for (const auto& i : schema_->indexSql()) sql += " " + i + ";";
  sql += " COMMIT;";
  sqlite3* db = nullptr;
  int rc = openConnection(fresh, SQLITE_OPEN_READWRITE, &db);
  if (rc == SQLITE_OK) rc = applyKey(db);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_close(db);
  else
    sqlite3_close(db);
  int code = rc == SQLITE_OK ? kNoError : sqlError(rc);
  if (rc != SQLITE_OK && !code) code = kOtherError;
  if (!code) code = codeOf(platform::replaceFile(fresh, path));
  if (code) platform::removeFile(fresh);
  if (!code && path == failedPath_) failed_ = kNoError;  // a new file under the failed one's name
  changes_.noteEverything();
  return fail(code);
}

int DataFile::close() {
  if (!db_) return done();
  disconnect();
  lock_.release();
  changes_.noteEverything();
  current_ = 0;
  walkKey_ = -1;
  start_ = Start::None;
  return done();
}

sqlite3* DataFile::readerConnection() const {
  if (!db_) return nullptr;
  sqlite3* db = nullptr;
  int rc = openConnection(path_, SQLITE_OPEN_READONLY, &db);
  if (rc == SQLITE_OK) rc = applyKey(db);
  // A reader goes through the table once: a small cache is enough. A writer of this process may
  // hold the file for the moment of its commit.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA cache_size = -2048", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 10000);
  return db;
}

}  // namespace rt::isam
