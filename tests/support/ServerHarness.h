#pragma once
// Starts the real data server in the test process on a loopback port, on a fresh SQLite file or
// on a fresh database of the throw-away PostgreSQL cluster that CTest starts (see CMakeLists.txt).
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "DataServer.h"
#include "platform/services/BackendSignature.h"

namespace qf::test {

inline constexpr const char* TEST_APP_KEY = "test-application-key";
inline constexpr const char* TEST_CLIENT_KEY = "test-client-key";

inline std::string RandomSuffix() {
  thread_local std::mt19937_64 rng(std::random_device{}());
  static const char* digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s;
  for (int i = 0; i < 12; ++i) s += digits[rng() % 36];
  return s;
}

// A folder the build knows: the environment wins, the built-in value is the fallback.
inline std::string TestPath(const char* env, const char* builtIn) {
  const char* v = std::getenv(env);
  return v && *v ? v : builtIn;
}
inline std::string SourceDir() { return TestPath("QF_SOURCE_DIR", QF_TEST_SOURCE_DIR); }
inline std::string BinaryDir() { return TestPath("QF_BINARY_DIR", QF_TEST_BINARY_DIR); }

// The cluster's address, or nothing when the tests run without the CTest fixture.
inline std::optional<std::string> PostgresUrl() {
  std::ifstream in(TestPath("QF_PG_STATE", QF_TEST_PG_STATE));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("PG_URL=", 0) == 0) return line.substr(7);
  return std::nullopt;
}

inline bool PgExec(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(c, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
  }
  PQfinish(c);
  return ok;
}

// A database of its own for one test: a SQLite file in a temporary folder, or a new database.
class TestDatabase {
 public:
  explicit TestDatabase(const std::string& kind) : mKind(kind) {
    if (kind == "sqlite") {
      mDir = std::filesystem::temp_directory_path() / ("qf-ranking-" + RandomSuffix());
      std::filesystem::create_directories(mDir);
      mUrl = "sqlite:" + (mDir / "ranking.db").string();
    } else {
      auto base = PostgresUrl();
      if (!base) return;
      mName = "qf_" + RandomSuffix();
      mBase = *base;
      if (!PgExec(mBase, "CREATE DATABASE " + mName)) return;
      mUrl = mBase.substr(0, mBase.rfind('/') + 1) + mName;
    }
  }
  ~TestDatabase() {
    if (!mDir.empty()) std::filesystem::remove_all(mDir);
    if (!mName.empty()) PgExec(mBase, "DROP DATABASE IF EXISTS " + mName + " WITH (FORCE)");
  }
  bool Ready() const { return !mUrl.empty(); }
  const std::string& Url() const { return mUrl; }
  const std::filesystem::path& Dir() const { return mDir; }

 private:
  std::string mKind, mUrl, mName, mBase;
  std::filesystem::path mDir;
};

// The shipped configuration with test keys and a rate limit no test reaches by accident.
inline server::ServerConfig TestConfig() {
  std::string path = SourceDir() + "/server/quilbyfardon-server.json";
  server::ServerConfig cfg = server::ServerConfig::Load(path);
  cfg.applicationKey = TEST_APP_KEY;
  cfg.clientKey = TEST_CLIENT_KEY;
  cfg.rateLimit = {100000, 100000};
  // the plain interface: runs are stored as sent; the tests of verification ask for it
  for (auto& cls : cfg.classes)
    if (cls.runs) cls.runs->verify = false;
  return cfg;
}

// The shipped configuration file as the plain interface's tests start the program with it: the
// same file with verification off (runs stored as sent), written into `dir`.
inline std::string PlainConfigFile(const std::string& dir) {
  std::ifstream in(SourceDir() + "/server/quilbyfardon-server.json");
  nlohmann::json cfg = nlohmann::json::parse(in);
  for (auto& cls : cfg["classes"])
    if (cls.contains("verify")) cls["verify"] = "off";
  // whole or not at all, for test programs that write it at the same time
  const std::string path = dir + "/quilbyfardon-server-plain.json";
  const std::string part = path + "." + std::to_string(std::random_device{}());
  std::ofstream(part) << cfg.dump(2);
  std::filesystem::rename(part, path);
  return path;
}

// Small and quiet: four HTTP threads, no request log.
inline server::DataServer::Options TestServerOptions() {
  server::DataServer::Options opt;
  opt.threads = 4;
  opt.log = [](const std::string&) {};
  return opt;
}

class ServerHarness {
 public:
  explicit ServerHarness(const std::string& url, server::ServerConfig cfg = TestConfig(),
                         server::DataServer::Options opt = TestServerOptions(),
                         int connections = 4) {
    mServer = std::make_unique<server::DataServer>(cfg, server::OpenStore(url, connections), opt);
    mServer->Start("127.0.0.1", 0);
  }
  // Every query in SQL: what the rank index must agree with.
  static server::DataServer::Options SqlOnly() {
    auto opt = TestServerOptions();
    opt.rankIndex = false;
    return opt;
  }
  int Port() const { return mServer->Port(); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }
  server::DataServer& Server() { return *mServer; }
  void Stop() { mServer.reset(); }

 private:
  std::unique_ptr<server::DataServer> mServer;
};

struct Reply {
  int status = 0;
  nlohmann::json body;
  std::string raw;
  std::string retryAfter;
};

// Signs like any client of ours must; `tamper` may change headers after signing.
class TestClient {
 public:
  explicit TestClient(int port)
      : mPort(port), mHost("127.0.0.1:" + std::to_string(port)), mHttp("127.0.0.1", port) {
    mHttp.set_url_encode(false);
    mHttp.set_keep_alive(true);
    mHttp.set_tcp_nodelay(true);
    mHttp.set_connection_timeout(5, 0);
    mHttp.set_read_timeout(10, 0);
  }

  std::string appKey = TEST_APP_KEY;
  std::string clientKey = TEST_CLIENT_KEY;
  int64_t clockOffsetMillis = 0;
  // false: answers keep only their text (Reply::raw), for a load generator that reads few of them
  bool parseReplies = true;

  Reply Send(const std::string& method, const std::string& path, const std::string& query = "",
             const std::string& body = "",
             const std::function<void(httplib::Headers&)>& tamper = {}) {
    const std::string ts =
        BackendSignature::FormatIsoMillis(BackendSignature::NowMillis() + clockOffsetMillis);
    const std::string canonical =
        BackendSignature::CanonicalString(method, mHost, path, query, ts, body);
    httplib::Headers h{{"Host", mHost},
                       {"X-Application-Key", appKey},
                       {"X-Timestamp", ts},
                       {"X-Signature", BackendSignature::Sign(clientKey, canonical)}};
    if (tamper) tamper(h);
    lastHeaders = h;
    const std::string target = query.empty() ? path : path + "?" + query;
    httplib::Result r = method == "GET"    ? mHttp.Get(target.c_str(), h)
                        : method == "POST" ? mHttp.Post(target.c_str(), h, body, "application/json")
                                           : mHttp.Put(target.c_str(), h, body, "application/json");
    Reply out;
    if (!r) return out;
    out.status = r->status;
    out.raw = r->body;
    out.retryAfter = r->get_header_value("Retry-After");
    if (parseReplies) out.body = nlohmann::json::parse(r->body, nullptr, false);
    return out;
  }
  // Sends exactly these headers again (a replay).
  Reply Resend(const std::string& method, const std::string& target, const std::string& body) {
    httplib::Result r = method == "GET" ? mHttp.Get(target.c_str(), lastHeaders)
                        : method == "POST"
                            ? mHttp.Post(target.c_str(), lastHeaders, body, "application/json")
                            : mHttp.Put(target.c_str(), lastHeaders, body, "application/json");
    Reply out;
    if (r) {
      out.status = r->status;
      out.body = nlohmann::json::parse(r->body, nullptr, false);
    }
    return out;
  }

  static std::string Query(const std::map<std::string, std::string>& params) {
    std::string q;
    for (const auto& [k, v] : params) {
      if (!q.empty()) q += '&';
      q += k;
      q += '=';
      q += BackendSignature::UrlEncode(v);
    }
    return q;
  }
  // Keeps the write secret of every row it made, and sends it with every change of that row.
  Reply Create(const nlohmann::json& row, const std::string& cls = "RankingDataClass") {
    Reply r = Send("POST", "/v1/classes/" + cls, "", row.dump());
    if (r.status == 201 && r.body.is_object())
      secrets[r.body.value("objectId", "")] = r.body.value("writeSecret", "");
    return r;
  }
  Reply Change(const std::string& id, const nlohmann::json& row,
               const std::string& cls = "RankingDataClass") {
    auto it = secrets.find(id);
    if (it == secrets.end()) return Send("PUT", "/v1/classes/" + cls + "/" + id, "", row.dump());
    return ChangeWithSecret(id, row, it->second, cls);
  }
  Reply ChangeWithSecret(const std::string& id, const nlohmann::json& row,
                         const std::string& secret, const std::string& cls = "RankingDataClass") {
    return Send("PUT", "/v1/classes/" + cls + "/" + id, "", row.dump(),
                [&](httplib::Headers& h) { h.emplace("X-Write-Secret", secret); });
  }
  std::map<std::string, std::string> secrets;  // objectId -> write secret
  // With a fresh nonce, so that polling the same query twice in a millisecond is no replay.
  Reply Find(std::map<std::string, std::string> params,
             const std::string& cls = "RankingDataClass") {
    params.emplace("nonce", RandomSuffix());
    return Send("GET", "/v1/classes/" + cls, Query(params));
  }

  httplib::Headers lastHeaders;

 private:
  int mPort;
  std::string mHost;
  httplib::Client mHttp;
};

// Fills the ranking class (made beforehand, EnsureClass) with `rows` rows straight through SQL,
// as a live ranking looks: few high scores, many low ones, one row in a hundred hidden, one in
// fifty at penalty level 1, objectIds "bench1", "bench2", ... False when the database refused.
inline bool FillRanking(const std::string& url, int rows) {
  if (url.rfind("sqlite:", 0) == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(url.substr(7).c_str(), &db) != SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"RankingDataClass\" (\"objectId\", \"createDate\", \"updateDate\", uuid1, "
        "uuid2, eng_flg, version_code, ng_flg, penalty_level, total_play_time, total_play_num, "
        "total_coin_num, name, score, coin, time, info) VALUES (?1, ?2, ?2, ?3, 1026122306, 1, 2, "
        "?4, ?5, 100, 10, 500, ?6, ?7, ?8, 60, 1010108301)",
        -1, &st, nullptr);
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    const int64_t base = BackendSignature::NowMillis() - 86400000LL * 30;
    bool ok = st != nullptr;
    for (int i = 1; ok && i <= rows; ++i) {
      const std::string id = "bench" + std::to_string(i);
      const std::string name = "player" + std::to_string(i % 5000);
      const double x = u(rng);
      sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, base + static_cast<int64_t>(rng() % 2592000000ULL));
      sqlite3_bind_int64(st, 3, 1000000000 + i);
      sqlite3_bind_int(st, 4, i % 100 == 0);
      sqlite3_bind_int(st, 5, i % 50 == 7 ? 1 : 0);
      sqlite3_bind_text(st, 6, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 7, static_cast<int>(x * x * x * 5000));
      sqlite3_bind_int(st, 8, static_cast<int>(rng() % 500));
      ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(db);
    return ok;
  }
  const std::string sql =
      "INSERT INTO \"RankingDataClass\" (\"objectId\", \"createDate\", \"updateDate\", uuid1, "
      "uuid2, eng_flg, version_code, ng_flg, penalty_level, total_play_time, total_play_num, "
      "total_coin_num, name, score, coin, time, info) SELECT 'bench' || g, d, d, 1000000000 + g, "
      "1026122306, true, 2, g % 100 = 0, CASE WHEN g % 50 = 7 THEN 1 ELSE 0 END, 100, 10, 500, "
      "'player' || (g % 5000), floor(power(random(), 3) * 5000)::int, floor(random() * 500)::int, "
      "60, 1010108301 FROM (SELECT g, now() - random() * interval '30 days' AS d FROM "
      "generate_series(1, " +
      std::to_string(rows) + ") g) s";
  return PgExec(url, sql) && PgExec(url, "VACUUM ANALYZE \"RankingDataClass\"");
}

// A valid new ranking row.
inline nlohmann::json RankingRow(int uuid1, int score, int coin,
                                 const std::string& name = "Quilby") {
  return {{"uuid1", uuid1},
          {"uuid2", 1026122306},
          {"eng_flg", true},
          {"version_code", 2},
          {"ng_flg", false},
          {"penalty_level", 0},
          {"total_play_time", 100},
          {"total_play_num", 3},
          {"total_coin_num", 40},
          {"name", name},
          {"score", score},
          {"coin", coin},
          {"time", 30},
          {"info", 1010108301}};
}

}  // namespace qf::test
