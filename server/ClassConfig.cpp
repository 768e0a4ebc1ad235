/*
 * Turns a JSON configuration into a ServerConfig, stopping at the first fault it finds with a
 * std::runtime_error whose text begins with "config: ". Load reads and parses the file, then
 * FromJson walks it top down: the plain settings first, then each class, whose columns come before
 * the indexes, rank index and run settings that refer to them. Small readers fetch one value each:
 * an absent key gives the fallback, a present one of the wrong type or range fails.
 * ApplyEnvironment is a separate step, to be called after Load, which returns a whole new config.
 */
#include "ClassConfig.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "Request.h"
#include "RunUpload.h"

namespace qf::server {

namespace {

// Being noreturn, it may end ParseType, ParseWrite and the catch in Load without a return value
// after it.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("config: " + what); }

// A column without "type" arrives here as empty text and fails, so the type has no default. The
// match is exact: "Int" fails too.
ColumnType ParseType(const std::string& s, const std::string& col) {
  if (s == "int") return ColumnType::Int;
  if (s == "bool") return ColumnType::Bool;
  if (s == "string") return ColumnType::String;
  if (s == "date") return ColumnType::Date;
  Fail("column " + col + ": unknown type \"" + s + "\" (int, bool, string, date)");
}

WriteRule ParseWrite(const std::string& s, const std::string& col) {
  if (s == "create") return WriteRule::Create;
  if (s == "always") return WriteRule::Always;
  if (s == "server") return WriteRule::Server;
  Fail("column " + col + ": unknown write rule \"" + s + "\" (create, always, server)");
}

// Objects carry these names without declaring them, so ClassDef::Column does not find them; a
// check that accepts any column of an object has to ask here as well.
bool IsBuiltin(const std::string& name) {
  return name == OBJECT_ID || name == CREATE_DATE || name == UPDATE_DATE;
}

// A misspelt key would otherwise be ignored and its setting silently left at the default.
void CheckKeys(const nlohmann::json& obj, const std::string& at,
               std::initializer_list<const char*> allowed) {
  for (const auto& [key, value] : obj.items()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || key == a;
    if (ok) continue;
    std::string list;
    for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    Fail(at + "unknown key \"" + key + "\" (known: " + list + ")");
  }
}

// A present but empty text is returned as it is, so a caller that needs a name has to refuse the
// empty one itself.
std::string Text(const nlohmann::json& obj, const std::string& at, const char* key,
                 const std::string& fallback) {
  if (!obj.contains(key)) return fallback;
  if (!obj[key].is_string()) Fail(at + key + " must be a text");
  return obj[key].get<std::string>();
}

// Reads an integer from lo to hi, both included. A number written with a fraction, such as 5.0, is
// refused, and the fallback is returned without a range check.
int64_t Whole(const nlohmann::json& obj, const std::string& at, const char* key, int64_t fallback,
              int64_t lo, int64_t hi) {
  if (!obj.contains(key)) return fallback;
  const auto& v = obj[key];
  // JSON integers above INT64_MAX are held unsigned and would wrap to a negative value in
  // get<int64_t>, so they are sorted out before the range is compared.
  const bool whole =
      v.is_number_integer() &&
      !(v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX));
  if (!whole || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
    Fail(at + key + " must be a whole number from " + std::to_string(lo) + " to " +
         std::to_string(hi) + " (is " + v.dump() + ")");
  return v.get<int64_t>();
}

// The lower bound is lo itself, not zero, and there is no upper one.
double Positive(const nlohmann::json& obj, const std::string& at, const char* key, double fallback,
                double lo) {
  if (!obj.contains(key)) return fallback;
  const auto& v = obj[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo)
    Fail(at + key + " must be a number of at least " + nlohmann::json(lo).dump() + " (is " +
         v.dump() + ")");
  return v.get<double>();
}

// The default is checked as a client's value would be: type and range.
void CheckDefault(const ColumnDef& col, const std::string& at) {
  try {
    // The column's own default goes through the same function as uploaded values; its ApiError is
    // meant for an HTTP answer, so it is turned into a config failure that names the column.
    NormaliseValue({col.name, col.type, 0}, &col, col.defaultValue, true);
  } catch (const ApiError& e) {
    Fail(at + "default " + col.defaultValue.dump() + ": " + e.what());
  }
}

}  // namespace

// Accepts 1 to 63 characters: letters, digits and '_', with no digit in front. The casts matter
// because isalpha and isalnum are undefined for a negative char.
bool IsValidIdentifier(const std::string& s) {
  if (s.empty() || s.size() > 63) return false;
  if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Splits at commas and takes one leading '-' as descending. "-score,-coin" gives score and coin,
// both descending. One bad entry empties the whole result, so callers can't mistake half an order
// for a full one.
std::vector<OrderKey> ParseOrder(const std::string& text) {
  std::vector<OrderKey> out;
  size_t start = 0;
  // The <= lets a trailing comma be seen: for "score," the second round starts at 6, the size of
  // the text, finds an empty name and refuses it. Empty text fails the same way.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    OrderKey k;
    if (!part.empty() && part[0] == '-') {
      k.descending = true;
      part.erase(0, 1);
    }
    if (!IsValidIdentifier(part)) return {};
    k.column = part;
    out.push_back(k);
    start = end + 1;
  }
  return out;
}

// Finds declared columns only, and gives null for the built-in names. The pointer goes into the
// vector, so it holds only until columns changes.
const ColumnDef* ClassDef::Column(const std::string& column) const {
  for (const auto& c : columns)
    if (c.name == column) return &c;
  return nullptr;
}

const ClassDef* ServerConfig::Class(const std::string& name) const {
  for (const auto& c : classes)
    if (c.name == name) return &c;
  return nullptr;
}

ServerConfig ServerConfig::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) Fail("the top level must be an object");
  CheckKeys(j, "",
            {"applicationKey", "clientKey", "timestampWindowSeconds", "maxBodyBytes", "maxLimit",
             "replayMemoryMegabytes", "rateLimit", "trustedProxies", "costlyQueries", "classes"});
  ServerConfig cfg;
  // Absent keys load as empty text; ApplyEnvironment can fill them in afterwards.
  cfg.applicationKey = Text(j, "", "applicationKey", "");
  cfg.clientKey = Text(j, "", "clientKey", "");
  // a window of a day at most: every signature seen in it is remembered
  cfg.timestampWindowSeconds =
      static_cast<int>(Whole(j, "", "timestampWindowSeconds", 900, 1, 86400));
  // At most 64 << 20 = 67108864 bytes. A class with runs has its own limit, read further down.
  cfg.maxBodyBytes = static_cast<size_t>(Whole(j, "", "maxBodyBytes", 16 * 1024, 1, 64 << 20));
  cfg.maxLimit = static_cast<int>(Whole(j, "", "maxLimit", 100, 1, 10000));
  cfg.replayMemoryMegabytes =
      static_cast<size_t>(Whole(j, "", "replayMemoryMegabytes", 256, 1, 1 << 16));
  if (j.contains("rateLimit")) {
    const auto& jr = j["rateLimit"];
    if (!jr.is_object()) Fail("rateLimit must be an object {requestsPerSecond, burst}");
    CheckKeys(jr, "rateLimit.", {"requestsPerSecond", "burst"});
    // The fallback is the value already in cfg, so an object that gives only one of the two
    // settings leaves the other at its default.
    cfg.rateLimit.perSecond =
        Positive(jr, "rateLimit.", "requestsPerSecond", cfg.rateLimit.perSecond, 1e-3);
    cfg.rateLimit.burst = Positive(jr, "rateLimit.", "burst", cfg.rateLimit.burst, 1);
  }
  if (j.contains("trustedProxies")) {
    const auto& tp = j["trustedProxies"];
    if (!tp.is_array()) Fail("\"trustedProxies\" must be an array of IP addresses");
    for (const auto& a : tp) {
      unsigned char raw[16];
      if (!a.is_string() ||
          (inet_pton(AF_INET, a.get_ref<const std::string&>().c_str(), raw) != 1 &&
           inet_pton(AF_INET6, a.get_ref<const std::string&>().c_str(), raw) != 1))
        Fail("\"trustedProxies\" must be an array of IP addresses, like \"127.0.0.1\"");
      cfg.trustedProxies.push_back(a.get<std::string>());
    }
  }
  if (j.contains("costlyQueries")) {
    const auto& jq = j["costlyQueries"];
    const std::string at = "costlyQueries.";
    if (!jq.is_object()) Fail("costlyQueries must be an object");
    CheckKeys(jq, at,
              {"connections", "waiting", "waitMs", "timeoutMs", "budgetMsPerSecond",
               "budgetBurstMs"});
    CostlyQueryConfig& q = cfg.costlyQueries;
    // At least one, since with none no query could enter the lane. Waiting may be 0, which refuses
    // at once whatever finds the lane full. DataServer gives the lane's pool connections + waiting
    // threads, 2 + 4 = 6 by default.
    q.connections = static_cast<int>(Whole(jq, at, "connections", q.connections, 1, 64));
    q.waiting = static_cast<int>(Whole(jq, at, "waiting", q.waiting, 0, 1000));
    q.waitMs = static_cast<int>(Whole(jq, at, "waitMs", q.waitMs, 0, 60000));
    q.timeoutMs = static_cast<int>(Whole(jq, at, "timeoutMs", q.timeoutMs, 1, 600000));
    q.budgetMsPerSecond = Positive(jq, at, "budgetMsPerSecond", q.budgetMsPerSecond, 1e-3);
    q.budgetBurstMs = Positive(jq, at, "budgetBurstMs", q.budgetBurstMs, 1);
  }
  if (!j.contains("classes") || !j["classes"].is_array()) Fail("\"classes\" must be an array");
  for (const auto& jc : j["classes"]) {
    if (!jc.is_object()) Fail("classes: each class must be an object");
    ClassDef c;
    // A missing name becomes empty text, which IsValidIdentifier refuses before name[0] is looked
    // at.
    c.name = Text(jc, "classes: ", "name", "");
    // names beginning with '_' are the server's own tables
    if (!IsValidIdentifier(c.name) || c.name[0] == '_') Fail("bad class name \"" + c.name + "\"");
    // Class returns the first match, so a second class of the same name could never be reached.
    if (cfg.Class(c.name)) Fail("class " + c.name + " declared twice");
    const std::string at = "class " + c.name + ": ";
    CheckKeys(jc, at,
              {"name", "columns", "indexes", "rankIndex", "verify", "runColumns",
               "maxRunBodyBytes"});
    if (!jc.contains("columns") || !jc["columns"].is_array()) Fail(at + "columns must be an array");
    for (const auto& jcol : jc["columns"]) {
      if (!jcol.is_object()) Fail(at + "columns: each column must be an object");
      ColumnDef col;
      col.name = Text(jcol, at + "columns: ", "name", "");
      // Names with '_' in front are kept for columns the server adds itself, such as OWNER_COLUMN
      // and RUN_COLUMN.
      if (!IsValidIdentifier(col.name) || IsBuiltin(col.name) || col.name[0] == '_')
        Fail(at + "bad column name \"" + col.name + "\"");
      if (c.Column(col.name)) Fail(at + "column " + col.name + " declared twice");
      const std::string cat = at + "column " + col.name + ": ";
      CheckKeys(jcol, cat,
                {"name", "type", "write", "min", "max", "maxLength", "required", "default"});
      col.type = ParseType(Text(jcol, cat, "type", ""), col.name);
      col.write = ParseWrite(Text(jcol, cat, "write", "always"), col.name);
      // A limit on the wrong type is an error here, so that nobody relies on a bound that does not
      // fit the column.
      if (col.type != ColumnType::Int && (jcol.contains("min") || jcol.contains("max")))
        Fail(cat + "min and max are for int columns");
      if (col.type != ColumnType::String && jcol.contains("maxLength"))
        Fail(cat + "maxLength is for string columns");
      // int columns are INTEGER in PostgreSQL: 32 bits
      constexpr int64_t INT_LO = std::numeric_limits<int32_t>::min();
      constexpr int64_t INT_HI = std::numeric_limits<int32_t>::max();
      // An absent bound stays unset instead of becoming 0; the fallback passed here is never used.
      if (jcol.contains("min")) col.min = Whole(jcol, cat, "min", 0, INT_LO, INT_HI);
      if (jcol.contains("max")) col.max = Whole(jcol, cat, "max", 0, INT_LO, INT_HI);
      if (col.min && col.max && *col.min > *col.max) Fail(cat + "min is above max");
      col.maxLength = static_cast<int>(Whole(jcol, cat, "maxLength", 64, 1, 100000));
      if (jcol.contains("required") && !jcol["required"].is_boolean())
        Fail(cat + "required must be true or false");
      col.required = jcol.value("required", false);
      // An explicit null counts as no default, so a server column with "default": null fails just
      // below.
      if (jcol.contains("default")) col.defaultValue = jcol["default"];
      if (col.write == WriteRule::Server && col.defaultValue.is_null())
        Fail(at + "server column " + col.name + " needs a default");
      // This has to follow the type, bounds and maxLength, because the default is checked against
      // col as filled in so far.
      if (!col.defaultValue.is_null()) CheckDefault(col, cat);
      c.columns.push_back(col);
    }
    auto known = [&](const std::string& n) { return IsBuiltin(n) || c.Column(n); };
    if (jc.contains("indexes")) {
      if (!jc["indexes"].is_array()) Fail(at + "indexes must be an array of arrays");
      for (const auto& ji : jc["indexes"]) {
        if (!ji.is_array()) Fail(at + "indexes: each index must be an array of columns");
        std::vector<OrderKey> idx;
        for (const auto& k : ji) {
          // Each entry names exactly one column, with '-' for descending. "score,coin" in one text
          // parses to two keys and is refused; the size test also guards parsed[0] against an
          // empty result.
          auto parsed = k.is_string() ? ParseOrder(k.get<std::string>()) : std::vector<OrderKey>{};
          if (parsed.size() != 1 || !known(parsed[0].column))
            Fail(at + "bad index column " + k.dump());
          idx.push_back(parsed[0]);
        }
        if (idx.empty()) Fail(at + "empty index");
        c.indexes.push_back(idx);
      }
    }
    if (jc.contains("rankIndex")) {
      const auto& jr = jc["rankIndex"];
      if (!jr.is_object()) Fail(at + "rankIndex must be an object {order, hidden, level}");
      CheckKeys(jr, at + "rankIndex.", {"order", "hidden", "level"});
      if (!jr.contains("order") || !jr["order"].is_array())
        Fail(at + "rankIndex.order must be an array of columns");
      RankIndexDef r;
      for (const auto& k : jr["order"]) {
        auto parsed = k.is_string() ? ParseOrder(k.get<std::string>()) : std::vector<OrderKey>{};
        if (parsed.size() != 1) Fail(at + "bad rank order " + k.dump());
        const std::string& n = parsed[0].column;
        // Null for createDate and updateDate, which are accepted by name instead; objectId is
        // neither, so it fails as not numeric.
        const ColumnDef* cd = c.Column(n);
        bool numeric = n == CREATE_DATE || n == UPDATE_DATE ||
                       (cd && (cd->type == ColumnType::Int || cd->type == ColumnType::Date));
        if (!numeric) Fail(at + "rank order column " + n + " must be an int or a date");
        // A column that is not required may be null in a row, which leaves no number to order by.
        // The built-in dates skip this test.
        if (cd && !cd->required) Fail(at + "rank order column " + n + " must be required");
        r.order.push_back(parsed[0]);
      }
      if (r.order.empty() || r.order.size() > 3) Fail(at + "rank order needs one to three columns");
      r.hidden = Text(jr, at + "rankIndex.", "hidden", "");
      r.level = Text(jr, at + "rankIndex.", "level", "");
      // A missing "hidden" or "level" is looked up as empty text, which no column can be named, so
      // both are in effect mandatory. They must be server columns so that a client cannot set its
      // own visibility or level.
      const ColumnDef* h = c.Column(r.hidden);
      const ColumnDef* l = c.Column(r.level);
      if (!h || h->type != ColumnType::Bool || h->write != WriteRule::Server)
        Fail(at + "rank index \"hidden\" must name a server bool column");
      if (!l || l->type != ColumnType::Int || l->write != WriteRule::Server)
        Fail(at + "rank index \"level\" must name a server int column");
      c.rankIndex = r;
    }
    // Any one of these keys makes this a class with runs. With "verify" absent or "off", a run may
    // still be sent and is stored without a re-play.
    if (jc.contains("verify") || jc.contains("runColumns") || jc.contains("maxRunBodyBytes")) {
      RunDef r;
      const std::string verify = Text(jc, at, "verify", "off");
      if (verify != "required" && verify != "off")
        Fail(at + "verify must be \"required\" or \"off\" (is \"" + verify + "\")");
      r.verify = verify == "required";
      if (jc.contains("runColumns")) {
        if (!jc["runColumns"].is_array()) Fail(at + "runColumns must be an array of columns");
        for (const auto& k : jc["runColumns"]) {
          if (!k.is_string() || !c.Column(k.get<std::string>()))
            Fail(at + "bad run column " + k.dump());
          // Being declared is not enough: the column must also be one that IsRunColumn knows.
          if (!IsRunColumn(k.get<std::string>()))
            Fail(at + "run column " + k.dump() +
                 " is none a run decides (score, coin, time, info)");
          r.owns.push_back(k.get<std::string>());
        }
      }
      // The fallback is the RunDef default, 640 * 1024 = 655360 bytes, so that number is kept in
      // one place.
      r.maxBodyBytes = static_cast<size_t>(
          Whole(jc, at, "maxRunBodyBytes", static_cast<int64_t>(r.maxBodyBytes), 1, 64 << 20));
      c.runs = r;
    }
    cfg.classes.push_back(std::move(c));
  }
  return cfg;
}

// With the defaults and one class with runs this is max(16384, 655360) = 655360. DataServer hands
// it to the HTTP layer as the overall body limit and then narrows it per request.
size_t ServerConfig::LargestBodyBytes() const {
  size_t most = maxBodyBytes;
  for (const auto& c : classes)
    if (c.runs) most = std::max(most, c.runs->maxBodyBytes);
  return most;
}

ServerConfig ServerConfig::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot open " + path);
  // The last argument turns parse exceptions off; bad JSON comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) Fail(path + " is not valid JSON");
  // Failures raised by Fail are not JSON exceptions and pass through unchanged; only errors of the
  // JSON library are reworded here, with the path added.
  try {
    return FromJson(j);
  } catch (const nlohmann::json::exception& e) {
    Fail(path + ": " + e.what());
  }
}

// A variable that is unset or empty leaves the value from the file alone.
void ServerConfig::ApplyEnvironment() {
  if (const char* a = std::getenv("QF_APP_KEY"); a && *a) applicationKey = a;
  if (const char* c = std::getenv("QF_CLIENT_KEY"); c && *c) clientKey = c;
}

}  // namespace qf::server
