#pragma once
// SQL text shared by both stores. Names come only from the configuration (checked identifiers,
// quoted); every value travels as a bound parameter.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassConfig.h"
#include "Request.h"

namespace qf::server {

enum class Dialect { Sqlite, Postgres };

// The table of the writes seen lately (see Store::RecordWrite); class names cannot begin with '_'.
inline constexpr const char* WRITE_RECORD_TABLE = "_seen_writes";

struct BoundParam {
  ColumnType type;
  nlohmann::json value;  // normalised (see Request.h)
  bool blob = false;     // the value is a string of bytes, bound as a blob (bytea)
};

class SqlText {
 public:
  SqlText(const ClassDef& cls, Dialect d) : mCls(cls), mDialect(d) {}

  static std::string Quote(const std::string& identifier) { return "\"" + identifier + "\""; }
  std::string Table() const { return Quote(mCls.name); }
  // _id, objectId, createDate, updateDate, then every declared column, dates as milliseconds.
  std::string SelectList() const;
  std::string Placeholder(std::vector<BoundParam>& params, ColumnType type,
                          nlohmann::json value) const;
  std::string Where(const Query& q, std::vector<BoundParam>& params) const;
  std::string OrderBy(const Query& q) const;

  // ownerHash: the hash of the row's write secret, or empty for none.
  std::string Insert(const RowValues& row, const std::string& objectId, int64_t now,
                     const std::string& ownerHash, std::vector<BoundParam>& params) const;
  // The owner's hash (NULL for a row made before rows had owners) and the hidden flag (false
  // without a rank index) of one object.
  // The run record (PostgreSQL: as hex text) and the hidden flag of one object.
  std::string RunSelect(const std::string& objectId, std::vector<BoundParam>& params) const;
  std::string RunPlaceholder(std::vector<BoundParam>& params, const std::string& bytes) const;
  std::string OwnerSelect(const std::string& objectId, std::vector<BoundParam>& params) const;
  std::string Update(const RowValues& row, const std::string& objectId,
                     const std::optional<int64_t>& now, std::vector<BoundParam>& params) const;
  std::string Find(const Query& q, std::vector<BoundParam>& params) const;
  std::string Count(const Query& q, std::vector<BoundParam>& params) const;
  std::string RankSelect() const;  // _id, order columns, hidden, level, updateDate

  std::vector<std::string> CreateStatements() const;
  std::string ColumnSqlType(ColumnType t) const;

 private:
  std::string ColumnExpr(const std::string& name, ColumnType type) const;  // dates as ms
  const ClassDef& mCls;
  Dialect mDialect;
};

}  // namespace qf::server
