/*
 * Turns the text and JSON of a request into typed, checked values. ParseQuery builds the
 * conditions, order and paging of a read, and ParseWrite the column values of a create or change.
 * Both send names through ResolveColumn and values through NormaliseValue, and bad input leaves as
 * an ApiError with a status and a code. Only writes check ranges and lengths, so a query may
 * compare with a value that could not be stored.
 */
#include "Request.h"

#include <charconv>
#include <limits>

#include "platform/services/BackendSignature.h"

namespace qf::server {

namespace {

const char* TypeName(ColumnType t) {
  switch (t) {
    case ColumnType::Int: return "int";
    case ColumnType::Bool: return "bool";
    case ColumnType::String: return "string";
    case ColumnType::Date: return "date";
  }
  return "?";
}

// The whole text must be a number: 12x stops early, and overflow sets ec. A minus sign passes, so
// callers check the sign.
bool ParseInt(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Counts code points, not bytes, and returns -1 for invalid text. The bytes C3 A9 give 3 from the
// first and (3 << 6) | 0x29 = 0xE9 after the second, which is one character.
int Utf8Length(const std::string& s) {
  int count = 0;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      n = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else return -1;
    // Tested before the loop, so that a sequence cut off at the end is not read past.
    if (i + n > s.size()) return -1;
    for (size_t k = 1; k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // overlong forms, surrogates and values past U+10FFFF are not UTF-8
    static const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    if (cp == 0) return -1;  // no NUL inside names
    i += n;
    ++count;
  }
  return count;
}

// The built-in columns lie outside cls.columns and get slot -1, so check the slot before using it
// as an index.
ColumnRef ResolveColumn(const ClassDef& cls, const std::string& name) {
  if (name == OBJECT_ID) return {name, ColumnType::String, -1};
  if (name == CREATE_DATE || name == UPDATE_DATE) return {name, ColumnType::Date, -1};
  for (size_t i = 0; i < cls.columns.size(); ++i)
    if (cls.columns[i].name == name) return {name, cls.columns[i].type, static_cast<int>(i)};
  throw ApiError(400, "UNKNOWN_COLUMN", "class " + cls.name + " has no column \"" + name + "\"");
}

// Checks the type and returns the form that is kept, in which a date is a number of milliseconds.
// def may be null, as it is for built-in columns; checkRange is off for queries and defaults.
nlohmann::json NormaliseValue(const ColumnRef& col, const ColumnDef* def, const nlohmann::json& v,
                              bool checkRange) {
  auto wrongType = [&]() -> ApiError {
    return ApiError(400, "BAD_TYPE",
                    "column " + col.name + " takes a " + TypeName(col.type) + " value");
  };
  switch (col.type) {
    case ColumnType::Int: {
      if (!v.is_number_integer()) throw wrongType();
      int64_t x;
      // nlohmann keeps parsed non-negative numbers as unsigned; above the int64 maximum the cast
      // would turn them negative.
      if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
          throw ApiError(400, "OUT_OF_RANGE", "column " + col.name + ": number out of range");
        x = static_cast<int64_t>(v.get<uint64_t>());
      } else {
        x = v.get<int64_t>();
      }
      if (checkRange) {
        // A column without its own limits gets the 32-bit range, though values are held in 64
        // bits.
        int64_t lo = def && def->min ? *def->min : std::numeric_limits<int32_t>::min();
        int64_t hi = def && def->max ? *def->max : std::numeric_limits<int32_t>::max();
        if (x < lo || x > hi)
          throw ApiError(400, "OUT_OF_RANGE",
                         "column " + col.name + " must lie from " + std::to_string(lo) + " to " +
                             std::to_string(hi));
      }
      return x;
    }
    case ColumnType::Bool:
      if (!v.is_boolean()) throw wrongType();
      return v;
    case ColumnType::String: {
      if (!v.is_string()) throw wrongType();
      // nlohmann refuses broken UTF-8 while parsing, but check anyway: values also come from the
      // admin tool
      int len = Utf8Length(v.get_ref<const std::string&>());
      if (len < 0) throw ApiError(400, "BAD_STRING", "column " + col.name + " is not valid UTF-8");
      if (checkRange && def && len > def->maxLength)
        throw ApiError(400, "TOO_LONG",
                       "column " + col.name + " takes at most " + std::to_string(def->maxLength) +
                           " characters");
      return v;
    }
    case ColumnType::Date: {
      std::string iso;
      // A date comes as plain text or as an object with __type "Date" and the text under iso; both
      // go to the same parser.
      if (v.is_string()) iso = v.get<std::string>();
      else if (v.is_object() && v.value("__type", "") == "Date" && v.contains("iso") &&
               v["iso"].is_string())
        iso = v["iso"].get<std::string>();
      else throw wrongType();
      auto ms = BackendSignature::ParseIsoMillis(iso);
      if (!ms)
        throw ApiError(400, "BAD_TYPE", "column " + col.name + " takes an ISO 8601 date in UTC");
      return *ms;
    }
  }
  throw wrongType();
}

// A null pointer means the parameter was not sent: where and order then add nothing, skip and
// count keep the defaults of Query, and limit becomes maxLimit.
Query ParseQuery(const ClassDef& cls, const std::string* where, const std::string* order,
                 const std::string* skip, const std::string* limit, const std::string* count,
                 int maxLimit) {
  Query q;
  if (where && !where->empty()) {
    nlohmann::json w = nlohmann::json::parse(*where, nullptr, false);
    if (w.is_discarded() || !w.is_object())
      throw ApiError(400, "BAD_JSON", "where must be a JSON object");
    for (const auto& [name, cond] : w.items()) {
      ColumnRef col = ResolveColumn(cls, name);
      const ColumnDef* def = col.slot >= 0 ? &cls.columns[static_cast<size_t>(col.slot)] : nullptr;
      // An object is a set of operators, except a date object, which is itself a value to compare
      // for equality.
      if (cond.is_object() && !(col.type == ColumnType::Date && cond.contains("__type"))) {
        if (cond.empty())
          throw ApiError(400, "BAD_OPERATOR", "column " + name + ": empty condition");
        for (const auto& [opName, v] : cond.items()) {
          Op op;
          if (opName == "$gt") op = Op::Gt;
          else if (opName == "$gte") op = Op::Gte;
          else if (opName == "$lt") op = Op::Lt;
          else if (opName == "$lte") op = Op::Lte;
          else if (opName == "$ne") op = Op::Ne;
          else if (opName == "$eq") op = Op::Eq;
          else
            throw ApiError(400, "BAD_OPERATOR",
                           "unknown operator \"" + opName + "\" on column " + name);
          // {"$gte": 10, "$lt": 20} adds two conditions on the same column.
          q.where.push_back({col, op, NormaliseValue(col, def, v, false)});
        }
      } else {
        q.where.push_back({col, Op::Eq, NormaliseValue(col, def, cond, false)});
      }
    }
  }
  if (order && !order->empty()) {
    auto keys = ParseOrder(*order);
    if (keys.empty())
      throw ApiError(400, "BAD_ORDER", "order must be column names, each with an optional '-'");
    for (const auto& k : keys) q.order.emplace_back(ResolveColumn(cls, k.column), k.descending);
  }
  int64_t n;
  if (skip) {
    if (!ParseInt(*skip, n) || n < 0)
      throw ApiError(400, "BAD_SKIP", "skip must be a whole number, 0 or more");
    q.skip = n;
  }
  if (limit) {
    if (!ParseInt(*limit, n) || n < 0 || n > maxLimit)
      throw ApiError(400, "BAD_LIMIT", "limit must lie from 0 to " + std::to_string(maxLimit));
    q.limit = static_cast<int>(n);
  } else {
    q.limit = maxLimit;
  }
  if (count) {
    if (*count == "1" || *count == "true") q.count = true;
    else if (*count == "0" || *count == "false") q.count = false;
    else throw ApiError(400, "BAD_COUNT", "count must be 1 or 0");
  }
  return q;
}

// Returns the columns to write. When creating, the row also gets the Server columns with their
// defaults, and a missing required column fails; when changing, columns not named stay out of the
// row, and an empty body fails.
RowValues ParseWrite(const ClassDef& cls, const nlohmann::json& body, bool creating) {
  if (!body.is_object())
    throw ApiError(400, "BAD_JSON", "the body must be a JSON object of columns");
  RowValues row;
  std::vector<bool> seen(cls.columns.size(), false);
  for (const auto& [name, v] : body.items()) {
    if (name == OBJECT_ID || name == CREATE_DATE || name == UPDATE_DATE)
      throw ApiError(403, "READ_ONLY_COLUMN", "column " + name + " is kept by the server");
    ColumnRef col = ResolveColumn(cls, name);
    // The built-in names were refused above, so the slot is a valid index.
    const ColumnDef& def = cls.columns[static_cast<size_t>(col.slot)];
    if (v.is_null()) throw ApiError(400, "BAD_TYPE", "column " + name + " cannot be set to null");
    nlohmann::json value = NormaliseValue(col, &def, v, true);
    // Value and default are both normalised, so dates compare as milliseconds however they were
    // spelled.
    if (def.write == WriteRule::Server) {
      // a new row may state the moderation defaults, nothing else
      if (!creating || value != NormaliseValue(col, &def, def.defaultValue, false))
        throw ApiError(403, "READ_ONLY_COLUMN",
                       "column " + name + " is set by the moderators only");
      continue;  // the server writes its default itself
    }
    if (def.write == WriteRule::Create && !creating)
      throw ApiError(403, "READ_ONLY_COLUMN",
                     "column " + name + " can only be set when the object is created");
    seen[static_cast<size_t>(col.slot)] = true;
    row.push_back({col.slot, std::move(value)});
  }
  if (creating) {
    // The loop above left the Server columns out of the row, so each is added exactly once here.
    for (size_t i = 0; i < cls.columns.size(); ++i) {
      const ColumnDef& def = cls.columns[i];
      if (def.write == WriteRule::Server) {
        row.push_back(
            {static_cast<int>(i), NormaliseValue({def.name, def.type, static_cast<int>(i)}, &def,
                                                 def.defaultValue, false)});
      } else if (!seen[i] && def.required) {
        throw ApiError(400, "MISSING_COLUMN", "column " + def.name + " is required");
      }
    }
  } else if (row.empty()) {
    throw ApiError(400, "NOTHING_TO_CHANGE", "the body names no column to change");
  }
  return row;
}

}  // namespace qf::server
