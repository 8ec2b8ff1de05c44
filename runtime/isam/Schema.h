#pragma once
// The table of a record description: one typed column per field element, a sort-form column per
// text key component (KEY_ for keys that ignore case, KEYCS_ otherwise), one index per key, and the
// SQL text of all of them. A data file makes its schema once, from its record description.

#include "runtime/isam/Errors.h"
#include "runtime/isam/Record.h"

#include <string>
#include <vector>

namespace rt::isam {

// The row id column: the tie-breaker among equal key values, in the order records were added.
inline constexpr const char* kRowColumn = "ID";

// A name in double quotes, and names so quoted in a list ("A", "B"), each followed by `suffix`.
std::string sqlName(const std::string& name);
std::string joined(const std::vector<std::string>& parts, const char* suffix = "");
// "?, ?, ..." for `count` values.
std::string placeholders(std::size_t count);

class Schema {
 public:
  struct Column {
    std::string name;
    int field;
    int element;
  };
  struct SortColumn {
    std::string name;
    int field;
    bool upper;
  };
  struct KeyPlan {
    std::vector<std::string> columns;  // component columns (sort columns for texts)
    std::vector<int> fields;
    std::vector<int> sortColumns;  // per component: index into sorts, or -1
  };

  explicit Schema(const Record& record);

  const Record& record;
  int error = kNoError;  // kOtherError for a description no file can hold (an amount as a key, say)
  std::vector<Column> columns;
  std::vector<SortColumn> sorts;
  std::vector<KeyPlan> keys;
  std::vector<bool> trimmed;  // per field: a byte array stored without its trailing zeros

  std::string tableSql() const;
  std::string parkTable() const;
  std::string parkSql() const;
  // Every stored column but the row id: the data columns and the sort forms.
  std::vector<std::string> storedColumns() const;
  std::string indexName(int key) const;
  std::vector<std::string> indexSql() const;
  // The row id, the data columns, then the key's component columns (the walk's position).
  std::string selectList(int key) const;

 private:
  void planKey(const KeyDescription& kd);
};

}  // namespace rt::isam
