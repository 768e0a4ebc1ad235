#pragma once
// What a request asks for, checked against the class's configuration before any SQL is built:
// filters, order, paging and the column values of a save. Every fault is an ApiError with the
// 4xx status and code that the client gets back.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassConfig.h"

namespace qf::server {

struct ApiError : std::runtime_error {
  int status;
  std::string code;
  int retryAfterSeconds = 0;  // sent as Retry-After when above 0
  ApiError(int s, std::string c, const std::string& message)
      : std::runtime_error(message), status(s), code(std::move(c)) {}
};

enum class Op { Eq, Ne, Gt, Gte, Lt, Lte };

// A column as a query or a row sees it: a declared column or one of the built-ins.
struct ColumnRef {
  std::string name;
  ColumnType type = ColumnType::Int;
  int slot = -1;  // index into ClassDef::columns, or -1 for a built-in
};

// Values are normalised: ints and dates (milliseconds since 1970) as int64, bools, strings.
struct Condition {
  ColumnRef column;
  Op op = Op::Eq;
  nlohmann::json value;
};

struct Query {
  std::vector<Condition> where;
  std::vector<std::pair<ColumnRef, bool>> order;  // column, descending
  int64_t skip = 0;
  int limit = 100;
  bool count = false;
};

struct ColumnValue {
  int slot;
  nlohmann::json value;  // normalised, never null
};
// The slot of the row's run record (RUN_COLUMN) in a write: its value is the record's bytes, or
// null to clear it.
inline constexpr int RUN_SLOT = -2;
using RowValues = std::vector<ColumnValue>;

ColumnRef ResolveColumn(const ClassDef& cls, const std::string& name);  // throws UNKNOWN_COLUMN
Query ParseQuery(const ClassDef& cls, const std::string* where, const std::string* order,
                 const std::string* skip, const std::string* limit, const std::string* count,
                 int maxLimit);
// creating: the whole new object; otherwise only the columns to change.
RowValues ParseWrite(const ClassDef& cls, const nlohmann::json& body, bool creating);
// Checks one value against a column and returns it normalised.
nlohmann::json NormaliseValue(const ColumnRef& col, const ColumnDef* def, const nlohmann::json& v,
                              bool checkRange);

// Number of code points, or -1 when the text is not valid UTF-8.
int Utf8Length(const std::string& s);

}  // namespace qf::server
