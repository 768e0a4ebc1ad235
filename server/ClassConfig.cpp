/*
 * Turns a JSON document into the checked description of classes that the server runs on. Load
 * parses the file and hands it to FromJson, which takes the classes one at a time: columns first,
 * because the class's indexes and rank index are then checked against them. The first broken rule
 * ends the work with an exception, so a caller gets a whole configuration or none.
 * ApplyEnvironment changes a configuration that already exists, so it has to be called after
 * loading.
 */
#include "ClassConfig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace qf::server {

namespace {

// ParseType, ParseWrite and Load end in this call with no return after it, so it must go on
// throwing on every path.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("config: " + what); }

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

// Serves two opposite checks in FromJson: a declared column may not take one of these names, but
// an index may refer to them.
bool IsBuiltin(const std::string& name) {
  return name == OBJECT_ID || name == CREATE_DATE || name == UPDATE_DATE;
}

}  // namespace

// Accepts 1 to 63 characters, the first a letter or underscore, the rest letters, digits or
// underscores.
bool IsValidIdentifier(const std::string& s) {
  if (s.empty() || s.size() > 63) return false;
  // The cast matters: isalpha is undefined for negative values, which a plain char can hold for
  // bytes above 127.
  if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::vector<OrderKey> ParseOrder(const std::string& text) {
  std::vector<OrderKey> out;
  size_t start = 0;
  // The test is <= so that an empty last entry is still looked at: for "a," the second pass starts
  // at 2, the size of the text, finds an empty name and refuses the list. Empty text is refused
  // the same way.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    OrderKey k;
    if (!part.empty() && part[0] == '-') {
      k.descending = true;
      part.erase(0, 1);
    }
    // One bad entry also discards the good ones before it, so callers can read an empty result as
    // an error.
    if (!IsValidIdentifier(part)) return {};
    k.column = part;
    out.push_back(k);
    start = end + 1;
  }
  return out;
}

// The pointer leads into the columns vector and dangles once a column is added; null means no such
// column.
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

// Broken rules throw through Fail, while a value of the wrong JSON type throws the JSON library's
// own exception, which Load converts.
ServerConfig ServerConfig::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) Fail("the top level must be an object");
  ServerConfig cfg;
  cfg.applicationKey = j.value("applicationKey", "");
  cfg.clientKey = j.value("clientKey", "");
  cfg.timestampWindowSeconds = j.value("timestampWindowSeconds", 900);
  cfg.maxBodyBytes = j.value("maxBodyBytes", static_cast<size_t>(16 * 1024));
  cfg.maxLimit = j.value("maxLimit", 100);
  if (j.contains("rateLimit")) {
    // The fallback is the value already in the struct, so a file may give one of the two limits
    // and keep the other's default.
    cfg.rateLimit.perSecond = j["rateLimit"].value("requestsPerSecond", cfg.rateLimit.perSecond);
    cfg.rateLimit.burst = j["rateLimit"].value("burst", cfg.rateLimit.burst);
  }
  if (!j.contains("classes") || !j["classes"].is_array()) Fail("\"classes\" must be an array");
  for (const auto& jc : j["classes"]) {
    ClassDef c;
    c.name = jc.value("name", "");
    if (!IsValidIdentifier(c.name)) Fail("bad class name \"" + c.name + "\"");
    // The class is added to cfg at the end of its pass, so this compares it with the earlier ones
    // and not with itself.
    if (cfg.Class(c.name)) Fail("class " + c.name + " declared twice");
    for (const auto& jcol : jc.at("columns")) {
      ColumnDef col;
      col.name = jcol.value("name", "");
      // A leading underscore is refused for columns, though IsValidIdentifier accepts it and a
      // class name may have one.
      if (!IsValidIdentifier(col.name) || IsBuiltin(col.name) || col.name[0] == '_')
        Fail("class " + c.name + ": bad column name \"" + col.name + "\"");
      if (c.Column(col.name)) Fail("class " + c.name + ": column " + col.name + " declared twice");
      col.type = ParseType(jcol.value("type", ""), col.name);
      col.write = ParseWrite(jcol.value("write", "always"), col.name);
      if (jcol.contains("min")) col.min = jcol["min"].get<int64_t>();
      if (jcol.contains("max")) col.max = jcol["max"].get<int64_t>();
      col.maxLength = jcol.value("maxLength", 64);
      col.required = jcol.value("required", false);
      if (jcol.contains("default")) col.defaultValue = jcol["default"];
      // Clients do not write a server column, so its value has to come from here; a default of
      // JSON null counts as none.
      if (col.write == WriteRule::Server && col.defaultValue.is_null())
        Fail("class " + c.name + ": server column " + col.name + " needs a default");
      c.columns.push_back(col);
    }
    auto known = [&](const std::string& n) { return IsBuiltin(n) || c.Column(n); };
    if (jc.contains("indexes")) {
      for (const auto& ji : jc["indexes"]) {
        std::vector<OrderKey> idx;
        for (const auto& k : ji) {
          auto parsed = ParseOrder(k.get<std::string>());
          // A size other than 1 covers both an unreadable entry (0) and several columns put in one
          // string, such as "a,b" (2).
          if (parsed.size() != 1 || !known(parsed[0].column))
            Fail("class " + c.name + ": bad index column " + k.dump());
          idx.push_back(parsed[0]);
        }
        if (idx.empty()) Fail("class " + c.name + ": empty index");
        c.indexes.push_back(idx);
      }
    }
    if (jc.contains("rankIndex")) {
      const auto& jr = jc["rankIndex"];
      RankIndexDef r;
      for (const auto& k : jr.at("order")) {
        auto parsed = ParseOrder(k.get<std::string>());
        if (parsed.size() != 1) Fail("class " + c.name + ": bad rank order " + k.dump());
        const std::string& n = parsed[0].column;
        const ColumnDef* cd = c.Column(n);
        // The two built-in dates have no ColumnDef and are matched by name; objectId matches
        // neither way and is refused.
        bool numeric = n == CREATE_DATE || n == UPDATE_DATE ||
                       (cd && (cd->type == ColumnType::Int || cd->type == ColumnType::Date));
        if (!numeric)
          Fail("class " + c.name + ": rank order column " + n + " must be an int or a date");
        if (cd && !cd->required)
          Fail("class " + c.name + ": rank order column " + n + " must be required");
        r.order.push_back(parsed[0]);
      }
      if (r.order.empty() || r.order.size() > 3)
        Fail("class " + c.name + ": rank order needs one to three columns");
      r.hidden = jr.value("hidden", "");
      r.level = jr.value("level", "");
      const ColumnDef* h = c.Column(r.hidden);
      const ColumnDef* l = c.Column(r.level);
      // A missing "hidden" becomes an empty name, which no column can have, so it fails here too.
      if (!h || h->type != ColumnType::Bool || h->write != WriteRule::Server)
        Fail("class " + c.name + ": rank index \"hidden\" must name a server bool column");
      if (!l || l->type != ColumnType::Int || l->write != WriteRule::Server)
        Fail("class " + c.name + ": rank index \"level\" must name a server int column");
      c.rankIndex = r;
    }
    cfg.classes.push_back(std::move(c));
  }
  return cfg;
}

ServerConfig ServerConfig::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot open " + path);
  // The false turns off parse exceptions; bad input gives a discarded value instead, tested on the
  // next line.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) Fail(path + " is not valid JSON");
  try {
    return FromJson(j);
  } catch (const nlohmann::json::exception& e) {
    Fail(path + ": " + e.what());
  }
}

void ServerConfig::ApplyEnvironment() {
  // A variable that is set but empty is treated as unset and leaves the file's key in place.
  if (const char* a = std::getenv("QF_APP_KEY"); a && *a) applicationKey = a;
  if (const char* c = std::getenv("QF_CLIENT_KEY"); c && *c) clientKey = c;
}

}  // namespace qf::server
