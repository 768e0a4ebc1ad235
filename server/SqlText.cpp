/*
 * Builds the SQL statements for one class's table, in the SQLite or the PostgreSQL dialect.
 * Request values go into params and show up in the text as numbered placeholders, so a statement
 * is run with the vector filled while building it, which must start out empty. Dates are int64
 * milliseconds to the caller in both dialects: Placeholder converts them on the way in and
 * ColumnExpr on the way out. Insert, Update and Find all return the columns of SelectList, so
 * their rows can be read alike.
 */
#include "SqlText.h"

#include <functional>

namespace qf::server {

// SQLite has no boolean or date type of its own, so bools are kept as integers and dates as the
// millisecond count itself, which needs no conversion.
std::string SqlText::ColumnSqlType(ColumnType t) const {
  switch (t) {
    case ColumnType::Int: return "INTEGER";
    case ColumnType::Bool: return mDialect == Dialect::Postgres ? "BOOLEAN" : "INTEGER";
    case ColumnType::String: return "TEXT";
    case ColumnType::Date: return mDialect == Dialect::Postgres ? "TIMESTAMPTZ" : "INTEGER";
  }
  return "TEXT";
}

// For reading only: a PostgreSQL timestamp 1.5 seconds after the epoch comes out as 1500. Where
// and OrderBy use the bare column instead, so that a plain index on it can serve them.
std::string SqlText::ColumnExpr(const std::string& name, ColumnType type) const {
  if (type == ColumnType::Date && mDialect == Dialect::Postgres)
    return "(extract(epoch from " + Quote(name) + ") * 1000)::int8";
  return Quote(name);
}

// The order is fixed: four built-ins, then the declared columns, so slot i is result column 4 + i,
// counted from 0. The owner and run columns are left out.
std::string SqlText::SelectList() const {
  std::string s = "_id, \"objectId\", " + ColumnExpr(CREATE_DATE, ColumnType::Date) + ", " +
                  ColumnExpr(UPDATE_DATE, ColumnType::Date);
  for (const auto& c : mCls.columns) s += ", " + ColumnExpr(c.name, c.type);
  return s;
}

// The number is the value's place in params after the push. As the text carries it, callers may
// join several placeholders in one expression, whatever order the compiler evaluates them in.
std::string SqlText::Placeholder(std::vector<BoundParam>& params, ColumnType type,
                                 nlohmann::json value) const {
  params.push_back({type, std::move(value)});
  const std::string n = std::to_string(params.size());
  if (mDialect == Dialect::Sqlite) return "?" + n;
  switch (type) {
    case ColumnType::Int: return "$" + n + "::int8";
    case ColumnType::Bool: return "$" + n + "::boolean";
    case ColumnType::String: return "$" + n + "::text";
    case ColumnType::Date:
      return "('epoch'::timestamptz + $" + n + "::int8 * interval '1 millisecond')";
  }
  return "$" + n;
}

std::string SqlText::Where(const Query& q, std::vector<BoundParam>& params) const {
  std::string s;
  for (const auto& c : q.where) {
    s += s.empty() ? " WHERE " : " AND ";
    const char* op = "=";
    switch (c.op) {
      case Op::Eq: op = " = "; break;
      case Op::Ne: op = " <> "; break;
      case Op::Gt: op = " > "; break;
      case Op::Gte: op = " >= "; break;
      case Op::Lt: op = " < "; break;
      case Op::Lte: op = " <= "; break;
    }
    // A row whose column is NULL matches none of these operators, not even <>, because SQL
    // comparisons with NULL are not true.
    s += Quote(c.column.name) + op + Placeholder(params, c.column.type, c.value);
  }
  return s;
}

std::string SqlText::OrderBy(const Query& q) const {
  // NULL counts as the smallest value in both stores; the row id settles ties so pages are stable.
  std::string s = " ORDER BY ";
  // PostgreSQL by default puts NULL last in ascending and first in descending order, the reverse
  // of SQLite, hence the explicit clauses. With no order asked for, only the row id remains.
  for (const auto& [col, desc] : q.order) {
    s += Quote(col.name);
    if (mDialect == Dialect::Postgres) s += desc ? " DESC NULLS LAST" : " ASC NULLS FIRST";
    else s += desc ? " DESC" : " ASC";
    s += ", ";
  }
  return s + "_id ASC";
}

std::string SqlText::Insert(const RowValues& row, const std::string& objectId, int64_t now,
                            const std::string& ownerHash, std::vector<BoundParam>& params) const {
  std::string cols = "\"objectId\", \"createDate\", \"updateDate\"";
  std::string vals = Placeholder(params, ColumnType::String, objectId) + ", " +
                     Placeholder(params, ColumnType::Date, now) + ", " +
                     Placeholder(params, ColumnType::Date, now);
  if (!ownerHash.empty()) {
    cols += ", \"" + std::string(OWNER_COLUMN) + "\"";
    vals += ", " + Placeholder(params, ColumnType::String, ownerHash);
  }
  for (const auto& cv : row) {
    // RUN_SLOT is negative and must be caught before the slot is used as an index. A null record
    // is simply left out, as the new row's column is then NULL anyway.
    if (cv.slot == RUN_SLOT) {
      if (cv.value.is_null()) continue;
      cols += ", " + Quote(RUN_COLUMN);
      vals += ", " + RunPlaceholder(params, cv.value.get_ref<const std::string&>());
      continue;
    }
    const ColumnDef& def = mCls.columns[static_cast<size_t>(cv.slot)];
    cols += ", " + Quote(def.name);
    vals += ", " + Placeholder(params, def.type, cv.value);
  }
  return "INSERT INTO " + Table() + " (" + cols + ") VALUES (" + vals + ") RETURNING " +
         SelectList();
}

// Needs a time or at least one value, since an empty SET list is not valid SQL. Without now the
// row keeps its updateDate.
std::string SqlText::Update(const RowValues& row, const std::string& objectId,
                            const std::optional<int64_t>& now,
                            std::vector<BoundParam>& params) const {
  std::string set;
  if (now) set = "\"updateDate\" = " + Placeholder(params, ColumnType::Date, *now);
  for (const auto& cv : row) {
    if (!set.empty() && cv.slot == RUN_SLOT) set += ", ";
    if (cv.slot == RUN_SLOT) {
      set += Quote(RUN_COLUMN) + " = " +
             (cv.value.is_null() ? std::string("NULL")
                                 : RunPlaceholder(params, cv.value.get_ref<const std::string&>()));
      continue;
    }
    const ColumnDef& def = mCls.columns[static_cast<size_t>(cv.slot)];
    if (!set.empty()) set += ", ";
    set += Quote(def.name) + " = " + Placeholder(params, def.type, cv.value);
  }
  return "UPDATE " + Table() + " SET " + set +
         " WHERE \"objectId\" = " + Placeholder(params, ColumnType::String, objectId) +
         " RETURNING " + SelectList();
}

// The raw bytes go into params with the flag set. The PostgreSQL text decodes hex, so the bytes
// must be turned into hex digits when they are bound there; SQLite takes them as they are.
std::string SqlText::RunPlaceholder(std::vector<BoundParam>& params,
                                    const std::string& bytes) const {
  params.push_back({ColumnType::String, bytes, true});
  const std::string n = std::to_string(params.size());
  return mDialect == Dialect::Sqlite ? "?" + n : "decode($" + n + "::text, 'hex')";
}

std::string SqlText::RunSelect(const std::string& objectId, std::vector<BoundParam>& params) const {
  // A class without a rank index has no hidden column to name; the literal NULL keeps the result
  // at two columns.
  const std::string hidden = mCls.rankIndex ? Quote(mCls.rankIndex->hidden) : "NULL";
  const std::string run =
      mDialect == Dialect::Sqlite ? Quote(RUN_COLUMN) : "encode(" + Quote(RUN_COLUMN) + ", 'hex')";
  return "SELECT " + run + ", " + hidden + " FROM " + Table() +
         " WHERE \"objectId\" = " + Placeholder(params, ColumnType::String, objectId);
}

std::string SqlText::OwnerSelect(const std::string& objectId,
                                 std::vector<BoundParam>& params) const {
  const std::string hidden = mCls.rankIndex ? Quote(mCls.rankIndex->hidden) : "NULL";
  return "SELECT " + Quote(OWNER_COLUMN) + ", " + hidden + " FROM " + Table() +
         " WHERE \"objectId\" = " + Placeholder(params, ColumnType::String, objectId);
}

// Where must fill params first: with one condition, the limit becomes number 2 and the offset
// number 3.
std::string SqlText::Find(const Query& q, std::vector<BoundParam>& params) const {
  std::string s = "SELECT " + SelectList() + " FROM " + Table() + Where(q, params) + OrderBy(q);
  s += " LIMIT " + Placeholder(params, ColumnType::Int, q.limit);
  s += " OFFSET " + Placeholder(params, ColumnType::Int, q.skip);
  return s;
}

// Leaves out skip and limit, so it counts every matching row rather than one page.
std::string SqlText::Count(const Query& q, std::vector<BoundParam>& params) const {
  return "SELECT COUNT(*) FROM " + Table() + Where(q, params);
}

// Call only for a class with a rank index, which is dereferenced unchecked. The result has seven
// columns whatever the order's length up to three: one order column is followed by two literal
// zeros. An order column the class does not declare is read as a date.
std::string SqlText::RankSelect() const {
  const RankIndexDef& r = *mCls.rankIndex;
  std::string s = "SELECT _id";
  for (const auto& k : r.order) {
    ColumnType t = ColumnType::Int;
    if (const ColumnDef* d = mCls.Column(k.column)) t = d->type;
    else t = ColumnType::Date;
    s += ", " + ColumnExpr(k.column, t);
  }
  for (size_t i = r.order.size(); i < 3; ++i) s += ", 0";
  s += ", " + Quote(r.hidden) + ", " + Quote(r.level) + ", " +
       ColumnExpr(UPDATE_DATE, ColumnType::Date);
  return s + " FROM " + Table();
}

// Can be run again, but IF NOT EXISTS leaves an existing table untouched, so columns added to the
// class later are not created by it.
std::vector<std::string> SqlText::CreateStatements() const {
  std::vector<std::string> out;
  const bool pg = mDialect == Dialect::Postgres;
  std::string s = "CREATE TABLE IF NOT EXISTS " + Table() + " (";
  s += pg ? "_id BIGSERIAL PRIMARY KEY" : "_id INTEGER PRIMARY KEY";
  s += ", \"objectId\" TEXT NOT NULL UNIQUE, \"createDate\" " + ColumnSqlType(ColumnType::Date) +
       " NOT NULL, \"updateDate\" " + ColumnSqlType(ColumnType::Date) + " NOT NULL, " +
       Quote(OWNER_COLUMN) + " TEXT";
  if (mCls.runs) s += ", " + Quote(RUN_COLUMN) + (pg ? " BYTEA" : " BLOB");
  for (const auto& c : mCls.columns) {
    s += ", " + Quote(c.name) + " " + ColumnSqlType(c.type);
    if (c.required || c.write == WriteRule::Server) s += " NOT NULL";
  }
  out.push_back(s + ")");
  for (const auto& idx : mCls.indexes) {
    std::string name = mCls.name;
    std::string cols;
    for (const auto& k : idx) {
      name += "_" + k.column + (k.descending ? "_d" : "");
      if (!cols.empty()) cols += ", ";
      cols += Quote(k.column);
      // Must match the NULL placement in OrderBy, or PostgreSQL cannot read the sorted page
      // straight from the index.
      if (pg) cols += k.descending ? " DESC NULLS LAST" : " ASC NULLS FIRST";
      else if (k.descending) cols += " DESC";
    }
    // SQLite keeps the row id at the end of every index by itself; PostgreSQL needs it spelt out
    // so that the tie-break of a page is read from the index too.
    if (pg) cols += ", _id";
    // PostgreSQL cuts names to 63 bytes, so two long ones could become equal and IF NOT EXISTS
    // would skip the second index. The short form has at most 30 + 1 + 10 = 41 characters.
    if (name.size() > 55)
      name = mCls.name.substr(0, 30) + "_" +
             std::to_string(std::hash<std::string>{}(name) % 1000000007);
    out.push_back("CREATE INDEX IF NOT EXISTS " + Quote(name) + " ON " + Table() + " (" + cols +
                  ")");
  }
  return out;
}

}  // namespace qf::server
