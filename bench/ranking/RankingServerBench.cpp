// bench_ranking_server: the ranking server under load, on SQLite and on a throw-away PostgreSQL
// cluster that syncs every commit as SQLite does. `--help` lists the options and the sections;
// every section runs by default, `--sections a,b` picks some. Figures count answers in 2xx only.
// Everything stays on 127.0.0.1 and every loop is bounded in count and in time.
//
// To add a section: write a function `void Name(Bench& b)` that prints its table, and add a line
// to SECTIONS with its name and a line of help. `b` holds the database, the configuration and the
// servers in this process, each started when a section first asks for it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <thread>

#include "PlayedRuns.h"
#include "ServerHarness.h"
#include "platform/services/Base64.h"
#include "run/RunReplay.h"

using namespace qf;
using namespace qf::test;
using Clock = std::chrono::steady_clock;

namespace {

// Collects durations in milliseconds. Pct sorts ms in place, so the order in which the samples
// arrived is lost after the first percentile, while Add may still be called afterwards because
// each Pct sorts again.
struct Stats {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  // p is a fraction, not a percentage. The index is p times the sample count, cut to a whole
  // number and held at the last element: with 30 samples, 0.5 picks index 15 and 0.99 picks 29,
  // the slowest. With no samples the result is 0.
  double Pct(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  }
};

std::string Base64Text(const std::string& bytes) {
  return Base64::Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Milliseconds with their fraction, from the steady clock, so a change of the system time cannot
// bend a measurement. Callers that print seconds divide by 1000.
double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Repeats f at most n times and for at most budget milliseconds.
template <class F>
Stats Time(int n, double budgetMs, F f) {
  Stats s;
  auto start = Clock::now();
  // The first three runs take place even when the budget is spent, and the budget is looked at
  // only between runs. With a budget of 3000 ms and an f of 2 s, the runs start at 0, 2 and 4 s
  // and the loop ends at about 6 s.
  for (int i = 0; i < n && (i < 3 || Since(start) < budgetMs); ++i) {
    auto t0 = Clock::now();
    f();
    s.Add(Since(t0));
  }
  return s;
}

const std::string RANK_ORDER = "-score,-coin,-updateDate";

// A row to upload to, from a random number: one the moderators have not hidden (FillRanking hides
// every hundredth), since a hidden row takes no update.
int ShownRow(uint64_t random, int rows) {
  int row = 1 + static_cast<int>(random % static_cast<uint64_t>(rows));
  if (row % 100 == 0) --row;
  return row;
}
const std::string FILTER = R"({"ng_flg":false,"penalty_level":{"$lte":0}})";

// Makes otherwise equal queries differ, so that their signatures differ even within the same
// millisecond. The generator is one per thread, so the load threads share no state and need no
// lock.
std::string Nonce() {
  thread_local std::mt19937_64 rng(std::random_device{}());
  return std::to_string(rng());
}

// One download chain as the game runs it; false when a request failed. A client that does not
// parse its answers (TestClient::parseReplies) reads only the count, as the chain needs.
bool Chain(TestClient& c, int rankScore, Stats* perRequest) {
  auto timed = [&](const std::map<std::string, std::string>& q, int& count) {
    auto t0 = Clock::now();
    Reply r = c.Find(q);
    if (perRequest) perRequest->Add(Since(t0));
    if (r.status != 200) return false;
    if (!r.body.is_object() && r.raw.find("\"count\"") != std::string::npos)
      r.body = nlohmann::json::parse(r.raw, nullptr, false);
    count = r.body.is_object() ? r.body.value("count", 0) : 0;
    return true;
  };
  int count = 0;
  if (!timed({{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}, {"nonce", Nonce()}},
             count))
    return false;
  const std::string above = R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":)" +
                            std::to_string(rankScore) + "}}";
  if (!timed({{"where", above}, {"limit", "0"}, {"count", "1"}, {"nonce", Nonce()}}, count))
    return false;
  const int start = std::max(count + 1 - 16, 10);
  int unused = 0;
  return timed({{"where", FILTER},
                {"order", RANK_ORDER},
                {"skip", std::to_string(start)},
                {"limit", "30"},
                {"nonce", Nonce()}},
               unused);
}

// ---- wrk, from a second process ----
// wrk cannot sign, and every signature is good only once, so each wrk thread gets a file of
// requests signed beforehand (CR LF written as TAB, one request a line) and a small script sends
// them in turn. Its latencies are per request; the chain is measured by our own client above.
struct Signed {
  // query has no leading question mark, and an empty query or body means there is none.
  std::string method, path, query, body;
};

std::string RawRequest(int port, const Signed& r) {
  // The same text goes into the signature and into the Host header; the two must agree for the
  // signature to match the request.
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // The time of signing, not of sending: a request late in the file carries a timestamp that is
  // already some seconds old.
  const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
  const std::string sig =
      BackendSignature::Sign(TEST_CLIENT_KEY,
                             BackendSignature::CanonicalString(r.method, host, r.path, r.query, ts,
                                                               r.body));
  // No part may contain a tab or a line feed of its own: a tab would be turned into CR LF, making
  // a body longer than its Content-Length, and a line feed would split the request in two.
  std::string s = r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query) + " HTTP/1.1\t";
  s += "Host: " + host + "\tX-Application-Key: " + TEST_APP_KEY + "\tX-Timestamp: " + ts +
       "\tX-Signature: " + sig + "\t";
  if (!r.body.empty())
    s += "Content-Type: application/json\tContent-Length: " + std::to_string(r.body.size()) + "\t";
  // The extra tab becomes the blank line that ends the headers; the body follows it directly.
  return s + "\t" + r.body;
}

// Each thread counts its 2xx answers and stops when its signed requests run out: a request sent
// twice would only be refused as a replay, cheaply, and inflate the rate.
const char* WRK_SCRIPT = R"(local n = 0
local threads = {}
function setup(thread) thread:set("id", n); n = n + 1; table.insert(threads, thread) end
function init(args)
  reqs = {}
  for line in io.lines(args[1] .. "/thread" .. id .. ".txt") do reqs[#reqs + 1] = (line:gsub("\t", "\r\n")) end
  i = 0
  ok = 0
  out = 0
end
function request()
  i = i + 1
  return reqs[math.min(i, #reqs)]
end
function response(status, headers, body)
  if status >= 200 and status < 300 then ok = ok + 1 end
  if i >= #reqs then out = 1; wrk.thread:stop() end
end
function done(summary, latency, requests)
  local good, ranOut = 0, 0
  for _, t in ipairs(threads) do good = good + t:get("ok"); ranOut = ranOut + t:get("out") end
  io.write(string.format("WRK %d %d %d %d %d %d %d\n", summary.requests, good, summary.duration,
                         latency:percentile(50), latency:percentile(99), latency.max, ranOut))
end
)";

bool HaveWrk() { return std::system("command -v wrk >/dev/null 2>&1") == 0; }

// Runs wrk with `threads` threads and as many connections for `seconds`; make(thread, i) gives
// the i-th request of a thread. The rate counts 2xx answers only.
void RunWrk(const char* what, int port, int threads, int seconds,
            const std::function<Signed(int, int)>& make) {
  const auto dir = std::filesystem::temp_directory_path() / ("qf-wrk-" + RandomSuffix());
  std::filesystem::create_directories(dir);
  // more than one connection gets through in that time, within a few hundred MB of requests
  const int perThread = std::min(30000 * seconds, 600000 / threads);
  for (int t = 0; t < threads; ++t) {
    std::ofstream out(dir / ("thread" + std::to_string(t) + ".txt"), std::ios::binary);
    for (int i = 0; i < perThread; ++i) out << RawRequest(port, make(t, i)) << '\n';
  }
  std::ofstream(dir / "replay.lua") << WRK_SCRIPT;
  const std::string cmd =
      "wrk -t" + std::to_string(threads) + " -c" + std::to_string(threads) + " -d" +
      std::to_string(seconds) + "s -s " + (dir / "replay.lua").string() +
      " http://127.0.0.1:" + std::to_string(port) + " -- " + dir.string() + " 2>&1";
  std::string found;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
      if (std::strncmp(buf, "WRK ", 4) == 0) found = buf;
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  if (!what) return;
  long long requests = 0, good = 0, durationUs = 0, p50 = 0, p99 = 0, max = 0, ranOut = 0;
  if (found.empty() || std::sscanf(found.c_str(), "WRK %lld %lld %lld %lld %lld %lld %lld",
                                   &requests, &good, &durationUs, &p50, &p99, &max, &ranOut) != 7) {
    std::printf("%-34s | wrk gave no figures\n", what);
    return;
  }
  std::string note = good == requests ? "all 2xx" : std::to_string(requests - good) + " not 2xx";
  if (ranOut > 0) note += ", " + std::to_string(ranOut) + " thread(s) ran out of requests";
  std::printf("%-34s | %2d | %9.0f | %8.3f | %8.3f | %8.3f | %s\n", what, threads,
              static_cast<double>(good) / (static_cast<double>(durationUs) / 1e6),
              static_cast<double>(p50) / 1000, static_cast<double>(p99) / 1000,
              static_cast<double>(max) / 1000, note.c_str());
}

struct Options {
  int rows = 1000000;
  std::string store = "both";
  double seconds = 5;
  int threads = 8;
  std::vector<std::string> sections;  // empty: every one
  std::string dbUrl;                  // a database to use as it is (filled when it is empty)
  double pacedRate = 5000;            // chains a second in the paced load of "scale"
  std::string serverCores = "0-3";    // taskset's list for the server process of "scale"
  int serverNice = 0;                 // its niceness (below 0: ahead of other work, as root)
  int serverThreads = 0;              // its --threads; 0: the server's own default
};

// One store's run: the database, the configuration, and the servers in this process.
class Bench {
 public:
  Bench(std::string k, const Options& options, std::string u)
      : kind(std::move(k)), o(options), url(std::move(u)), cfg(TestConfig()) {}
  const std::string kind;
  Options o;  // rows: as many as the database holds
  const std::string url;
  server::ServerConfig cfg;

  const server::ClassDef& Cls() const { return *cfg.Class("RankingDataClass"); }
  // as many HTTP threads and database sessions as the shipped server
  ServerHarness& Srv() {
    if (!mSrv) {
      auto t0 = Clock::now();
      auto shipped = TestServerOptions();
      shipped.threads = server::DataServer::Options{}.threads;
      mSrv = std::make_unique<ServerHarness>(url, cfg, shipped, 8);
      std::printf("server start with rank index load: %.0f ms (%zu rows in the index)\n", Since(t0),
                  mSrv->Server().Index("RankingDataClass")->Size());
    }
    return *mSrv;
  }
  ServerHarness& SqlOnly() {
    if (!mSqlOnly) mSqlOnly = std::make_unique<ServerHarness>(url, cfg, ServerHarness::SqlOnly());
    return *mSqlOnly;
  }
  ServerHarness& Uncached() {
    if (!mUncached) {
      auto options = TestServerOptions();
      options.rowCacheRows = 0;
      mUncached = std::make_unique<ServerHarness>(url, cfg, options);
    }
    return *mUncached;
  }
  server::RankIndex& Index() { return *Srv().Server().Index("RankingDataClass"); }
  server::Store& Store() { return Srv().Server().GetStore(); }
  // The score at ranks 10, 1,000 and 500,000 (those the ranking has), from the index.
  std::map<int, int>& ScoreAt() {
    if (mScoreAt.empty()) {
      const auto& cls = Cls();
      server::Query listQ =
          server::ParseQuery(cls, &FILTER, &RANK_ORDER, nullptr, nullptr, nullptr, 100);
      server::RankIndex::Plan plan = Index().PlanFor(listQ);
      for (int rank : {10, 1000, 500000}) {
        auto ids = Index().Page(plan, rank - 1, 1);
        if (ids.empty()) continue;
        mScoreAt[rank] = Store()
                             .FetchRows(cls, ids)[0]
                             .values[static_cast<size_t>(server::ResolveColumn(cls, "score").slot)];
      }
    }
    return mScoreAt;
  }
  // Stops the servers of this process (the "scale" section runs its own).
  void StopServers() {
    mSrv.reset();
    mSqlOnly.reset();
    mUncached.reset();
  }

 private:
  std::unique_ptr<ServerHarness> mSrv, mSqlOnly, mUncached;
  std::map<int, int> mScoreAt;
};

const std::string AboveScore(int score, int level = 0) {
  return R"({"ng_flg":false,"penalty_level":{"$lte":)" + std::to_string(level) +
         R"(},"score":{"$gt":)" + std::to_string(score) + "}}";
}

void Compare(Bench& b) {
  const auto& cls = b.Cls();
  server::RankIndex& index = b.Index();
  server::Store& store = b.Store();
  server::Query listQ =
      server::ParseQuery(cls, &FILTER, &RANK_ORDER, nullptr, nullptr, nullptr, 100);
  server::RankIndex::Plan plan = index.PlanFor(listQ);
  std::printf(
      "\nrank        | index count | SQL count   | index page  | SQL page    | (median ms)\n");
  for (auto [rank, score] : b.ScoreAt()) {
    const std::string above = AboveScore(score);
    const std::string zero = "0", one = "1", thirty = "30";
    server::Query countQ = server::ParseQuery(cls, &above, nullptr, nullptr, &zero, &one, 100);
    server::RankIndex::Plan countPlan = index.PlanFor(countQ);
    const std::string skip = std::to_string(std::max(rank - 16, 10));
    server::Query pageQ =
        server::ParseQuery(cls, &FILTER, &RANK_ORDER, &skip, &thirty, nullptr, 100);
    int64_t a = 0, c = 0;
    Stats ic = Time(2000, 2000, [&] { a = index.Count(countPlan); });
    Stats sc = Time(30, 3000, [&] { c = store.Count(cls, countQ); });
    Stats ip = Time(2000, 2000, [&] { store.FetchRows(cls, index.Page(plan, pageQ.skip, 30)); });
    Stats sp = Time(30, 3000, [&] { store.Find(cls, pageQ); });
    std::printf("%-11d | %11.4f | %11.3f | %11.3f | %11.3f | %s\n", rank, ic.Pct(0.5), sc.Pct(0.5),
                ip.Pct(0.5), sp.Pct(0.5), a == c ? "same count" : "COUNTS DIFFER");
  }
}

void OneClient(Bench& b) {
  auto& srv = b.Srv();
  const Options& o = b.o;
  auto& scoreAt = b.ScoreAt();
  const auto& cls = b.Cls();
  server::RankIndex& index = b.Index();
  (void)index;
  (void)cls;
  (void)o;
  (void)scoreAt;
  (void)srv;
  auto& uncached = b.Uncached();
  auto& sqlOnly = b.SqlOnly();
  // the same player asking again and again: after the first chain its rows come from the row
  // cache; "no cache" reads every row from the database
  std::printf(
      "\nchain over HTTP, one client | index p50 | index p99 | no cache p50 | no cache p99 | SQL only p50 | "
      "SQL only p99 (ms)\n");
  for (auto [rank, score] : scoreAt) {
    TestClient c(srv.Port()), u(uncached.Port()), p(sqlOnly.Port());
    Stats withIndex = Time(1000, 3000, [&] { Chain(c, score, nullptr); });
    Stats noCache = Time(1000, 3000, [&] { Chain(u, score, nullptr); });
    Stats sqlChain = Time(30, 4000, [&] { Chain(p, score, nullptr); });
    std::printf("rank %-22d | %9.3f | %9.3f | %12.3f | %12.3f | %12.3f | %12.3f\n", rank,
                withIndex.Pct(0.5), withIndex.Pct(0.99), noCache.Pct(0.5), noCache.Pct(0.99),
                sqlChain.Pct(0.5), sqlChain.Pct(0.99));
  }
  {
    // every chain at another random rank, as players far apart would ask: the top ten stays
    // cached, the page around the rank mostly is not
    TestClient c(srv.Port()), u(uncached.Port());
    std::mt19937 rng(3);
    auto randomScore = [&] {
      return static_cast<int>(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 3) *
                              5000);
    };
    Stats withIndex = Time(1000, 3000, [&] { Chain(c, randomScore(), nullptr); });
    Stats noCache = Time(1000, 3000, [&] { Chain(u, randomScore(), nullptr); });
    std::printf("%-27s | %9.3f | %9.3f | %12.3f | %12.3f |\n", "random ranks", withIndex.Pct(0.5),
                withIndex.Pct(0.99), noCache.Pct(0.5), noCache.Pct(0.99));
  }
}

void EachRequest(Bench& b) {
  auto& srv = b.Srv();
  const Options& o = b.o;
  auto& scoreAt = b.ScoreAt();
  const auto& cls = b.Cls();
  server::RankIndex& index = b.Index();
  (void)index;
  (void)cls;
  (void)o;
  (void)scoreAt;
  (void)srv;
  const auto& cfg = b.cfg;
  struct {
    std::string u;
    const std::string& Url() const { return u; }
  } db{b.url};
  // each request of the chain on its own, at the deepest rank measured, from one client: what the
  // client waits for against what the server spends between reading the request and answering
  if (!scoreAt.empty()) {
    std::mutex phaseMutex;
    std::vector<Stats> serverSide(5);
    std::atomic<int> phase{-1};
    auto timedOptions = TestServerOptions();
    timedOptions.log = [&](const std::string& line) {
      const int k = phase.load();
      auto ms = line.find("ms ");
      auto sp = line.rfind(' ', ms);
      if (k < 0 || ms == std::string::npos || sp == std::string::npos) return;
      std::lock_guard lock(phaseMutex);
      serverSide[static_cast<size_t>(k)].Add(std::atof(line.c_str() + sp + 1));
    };
    ServerHarness timed(db.Url(), cfg, timedOptions);
    TestClient c(timed.Port());
    const int score = scoreAt.rbegin()->second;
    const std::string above = R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":)" +
                              std::to_string(score) + "}}";
    const std::string skip = std::to_string(std::max(scoreAt.rbegin()->first - 16, 10));
    const char* names[] = {"health (no signature)", "top ten", "rank count",
                           "thirty around the rank", "upload"};
    std::mt19937 rng(7);
    std::function<void()> requests[] = {
        [&] { c.Send("GET", "/v1/health"); },
        [&] {
          c.Find({{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}, {"nonce", Nonce()}});
        },
        [&] {
          c.Find({{"where", above}, {"limit", "0"}, {"count", "1"}, {"nonce", Nonce()}});
        },
        [&] {
          c.Find({{"where", FILTER},
                  {"order", RANK_ORDER},
                  {"skip", skip},
                  {"limit", "30"},
                  {"nonce", Nonce()}});
        },
        [&] {
          c.Change("bench" + std::to_string(ShownRow(rng(), o.rows)),
                   {{"score", score}, {"coin", 1}, {"name", "timed"}, {"time", 61}});
        },
    };
    std::printf(
        "\neach request alone at rank %d  | client p50 | client p99 | server p50 | server p99 (ms)\n",
        scoreAt.rbegin()->first);
    for (int k = 0; k < 5; ++k) {
      phase = k;
      Stats client = Time(1000, 3000, requests[k]);
      phase = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last log line lands
      std::lock_guard lock(phaseMutex);
      std::printf("%-30s | %10.3f | %10.3f | %10.3f | %10.3f\n", names[k], client.Pct(0.5),
                  client.Pct(0.99), serverSide[static_cast<size_t>(k)].Pct(0.5),
                  serverSide[static_cast<size_t>(k)].Pct(0.99));
    }
  }
}

void WrkLoad(Bench& b) {
  auto& srv = b.Srv();
  const Options& o = b.o;
  auto& scoreAt = b.ScoreAt();
  const auto& cls = b.Cls();
  server::RankIndex& index = b.Index();
  (void)index;
  (void)cls;
  (void)o;
  (void)scoreAt;
  (void)srv;
  if (HaveWrk() && !scoreAt.empty()) {
    const int score = scoreAt.rbegin()->second;
    const std::string above = R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":)" +
                              std::to_string(score) + "}}";
    const std::string skip = std::to_string(std::max(scoreAt.rbegin()->first - 16, 10));
    const std::string path = "/v1/classes/RankingDataClass";
    auto nonce = [](int t, int i) {
      return std::to_string(t) + "-" + std::to_string(i) + "-" + Nonce();
    };
    auto topTen = [&](int t, int i) {
      return Signed{
          "GET", path,
          TestClient::Query(
              {{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}, {"nonce", nonce(t, i)}}),
          ""};
    };
    auto rankCount = [&](int t, int i) {
      return Signed{"GET", path,
                    TestClient::Query(
                        {{"where", above}, {"limit", "0"}, {"count", "1"}, {"nonce", nonce(t, i)}}),
                    ""};
    };
    auto around = [&](int t, int i) {
      return Signed{"GET", path,
                    TestClient::Query({{"where", FILTER},
                                       {"order", RANK_ORDER},
                                       {"skip", skip},
                                       {"limit", "30"},
                                       {"nonce", nonce(t, i)}}),
                    ""};
    };
    std::mt19937 urng(11);
    auto upload = [&](int, int) {
      const int row = ShownRow(urng(), o.rows);
      const nlohmann::json body = {{"score", static_cast<int>(urng() % 5000)},
                                   {"coin", static_cast<int>(urng() % 500)},
                                   {"name", "wrk"},
                                   {"time", 62}};
      return Signed{"PUT", path + "/bench" + std::to_string(row), "", body.dump()};
    };
    // the whole chain at random ranks, then an upload: the skip comes from the index, as the
    // rank count would give it
    auto chainMix = [&](int t, int i, bool withUpload) {
      const int step = i % (withUpload ? 4 : 3);
      thread_local int chainScore = 0;
      if (step == 0)
        chainScore = static_cast<int>(
            std::pow(std::uniform_real_distribution<double>(0, 1)(urng), 3) * 5000);
      const std::string over = R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":)" +
                               std::to_string(chainScore) + "}}";
      if (step == 0) return topTen(t, i);
      if (step == 1)
        return Signed{
            "GET", path,
            TestClient::Query(
                {{"where", over}, {"limit", "0"}, {"count", "1"}, {"nonce", nonce(t, i)}}),
            ""};
      if (step == 2) {
        const std::string zero = "0", one = "1";
        const int64_t count = index.Count(
            index.PlanFor(server::ParseQuery(cls, &over, nullptr, nullptr, &zero, &one, 100)));
        const std::string from = std::to_string(std::max<int64_t>(count + 1 - 16, 10));
        return Signed{"GET", path,
                      TestClient::Query({{"where", FILTER},
                                         {"order", RANK_ORDER},
                                         {"skip", from},
                                         {"limit", "30"},
                                         {"nonce", nonce(t, i)}}),
                      ""};
      }
      return upload(t, i);
    };
    auto chain = [&](int t, int i) { return chainMix(t, i, false); };
    auto chainUpload = [&](int t, int i) { return chainMix(t, i, true); };
    std::printf(
        "\nwrk, pre-signed requests, rank %d       | c  | req/s     | p50 ms   | p99 ms   | max ms\n",
        scoreAt.rbegin()->first);
    RunWrk(nullptr, srv.Port(), 1, 1, chain);  // warm-up, not shown
    RunWrk("top ten", srv.Port(), 1, 3, topTen);
    RunWrk("rank count", srv.Port(), 1, 3, rankCount);
    RunWrk("thirty around the rank", srv.Port(), 1, 3, around);
    RunWrk("upload", srv.Port(), 1, 3, upload);
    RunWrk("chain, random ranks", srv.Port(), 1, 3, chain);
    RunWrk("chain, random ranks", srv.Port(), o.threads, 3, chain);
    RunWrk("chain + upload, random ranks", srv.Port(), 1, 3, chainUpload);
    RunWrk("chain + upload, random ranks", srv.Port(), o.threads, 3, chainUpload);
  } else if (!HaveWrk()) {
    std::printf("\nwrk is not installed (make bench installs it): no wrk figures\n");
  }
}

// The closed loop: `threads` clients, each running chains at random ranks and one upload (an
// update of a random row, with the body `upload` makes for it) per chain, for `seconds`.
void LoadLoop(const char* title, int port, const Options& o,
              const std::function<nlohmann::json(std::mt19937&, int score)>& upload) {
  Clock::time_point t0;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> requests{0}, failures{0};
  std::vector<Stats> chainStats(static_cast<size_t>(o.threads)),
      reqStats(static_cast<size_t>(o.threads)), uploadStats(static_cast<size_t>(o.threads));
  std::vector<std::thread> workers;
  t0 = Clock::now();
  for (int t = 0; t < o.threads; ++t) {
    workers.emplace_back([&, t] {
      TestClient c(port);
      std::mt19937 rng(static_cast<unsigned>(t + 1));
      for (int i = 0; i < 1000000 && !stop; ++i) {
        const int score =
            static_cast<int>(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 3) * 5000);
        auto c0 = Clock::now();
        // only answers in 2xx count: a chain that failed counts none of its requests
        const bool chainOk = Chain(c, score, &reqStats[static_cast<size_t>(t)]);
        if (!chainOk) ++failures;
        chainStats[static_cast<size_t>(t)].Add(Since(c0));
        const int row = ShownRow(rng(), o.rows);
        const nlohmann::json body = upload(rng, score);
        auto u0 = Clock::now();
        Reply r = c.Change("bench" + std::to_string(row), body);
        uploadStats[static_cast<size_t>(t)].Add(Since(u0));
        if (r.status != 200) ++failures;
        requests += (chainOk ? 3 : 0) + (r.status == 200 ? 1 : 0);
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(o.seconds * 1000)));
  stop = true;
  for (auto& w : workers) w.join();
  const double elapsed = Since(t0) / 1000;
  Stats chains, reqs, uploads;
  for (int t = 0; t < o.threads; ++t) {
    for (double v : chainStats[static_cast<size_t>(t)].ms) chains.Add(v);
    for (double v : reqStats[static_cast<size_t>(t)].ms) reqs.Add(v);
    for (double v : uploadStats[static_cast<size_t>(t)].ms) uploads.Add(v);
  }
  std::printf("\n%s: %d clients for %.1f s, chains at random ranks + one upload each\n", title,
              o.threads, elapsed);
  std::printf("  %.0f requests/s answered 2xx (%lld requests, %lld chains or uploads failed)\n",
              static_cast<double>(requests.load()) / elapsed,
              static_cast<long long>(requests.load()), static_cast<long long>(failures.load()));
  std::printf("  download request p50 %.3f ms  p99 %.3f ms\n", reqs.Pct(0.5), reqs.Pct(0.99));
  std::printf("  upload           p50 %.3f ms  p99 %.3f ms\n", uploads.Pct(0.5), uploads.Pct(0.99));
  std::printf("  whole chain      p50 %.3f ms  p99 %.3f ms\n", chains.Pct(0.5), chains.Pct(0.99));
}

void ClosedLoad(Bench& b) {
  LoadLoop("load", b.Srv().Port(), b.o, [](std::mt19937& rng, int score) {
    return nlohmann::json{{"score", score},
                          {"coin", static_cast<int>(rng() % 500)},
                          {"name", "loaded"},
                          {"time", 61}};
  });
}

std::string LoadAverage();

// CPU time this thread has used so far, in milliseconds.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sent runs re-played: what one three-minute run costs the server on one core (read, re-played
// and its columns compared), then the closed loop of "load" with every upload carrying a real
// run, stored as sent (verification off) and re-played (verification required).
void Verify(Bench& b) {
  std::printf("\nverification (load average %s)\n", LoadAverage().c_str());
  // of a few runs at a tempo the magma catches up with, the one closest to three minutes, its
  // frames as a browser gives them
  PlayPlan plan;
  plan.tapFrames = 24;
  plan.browserFrames = true;
  PlayedRun threeMinutes;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    plan.seed = seed;
    PlayedRun run = PlayRun(plan);
    if (std::abs(run.outcome.playTime - 180) < std::abs(threeMinutes.outcome.playTime - 180))
      threeMinutes = std::move(run);
  }
  const auto& cls = b.Cls();
  auto verified = b.cfg;
  verified.classes[0].runs->verify = true;
  const server::ClassDef& vcls = *verified.Class("RankingDataClass");
  nlohmann::json honest = RankingRow(1300000001, 0, 0);
  PutRunColumns(honest, threeMinutes);
  server::RowValues row = server::ParseWrite(vcls, honest, true);
  std::printf("  a run of %.1f s: %zu frames, %zu commands, score %d, %zu bytes of record\n",
              static_cast<double>(threeMinutes.outcome.playTime),
              threeMinutes.record.frameMicros.size(), threeMinutes.record.commands.size(),
              threeMinutes.outcome.score, threeMinutes.bytes.size());
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(threeMinutes.bytes.data()),
                                       threeMinutes.bytes.size());
  struct Part {
    const char* what;
    std::function<bool()> run;
  };
  const Part parts[] = {
      {"read (RunRecord::Decode)",
       [&] {
         RunRecord r;
         std::string error;
         return RunRecord::Decode(bytes, r, error);
       }},
      {"re-play (ReplayRecord)", [&] { return ReplayRecord(threeMinutes.record).ok; }},
      {"the server's check (ReplayRun)",
       [&] {
         return server::ReplayRun(vcls, row, threeMinutes.bytes) == server::RunVerdict::Matches;
       }},
  };
  std::printf("  %-34s | p50 ms  | p99 ms  | CPU ms a run (one core)\n", "");
  for (const Part& p : parts) {
    bool ok = true;
    const double cpu0 = ThreadCpuMs();
    Stats s = Time(200, 10000, [&] { ok = p.run() && ok; });
    const double cpu = (ThreadCpuMs() - cpu0) / static_cast<double>(s.ms.size());
    std::printf("  %-34s | %7.3f | %7.3f | %7.3f%s\n", p.what, s.Pct(0.5), s.Pct(0.99), cpu,
                ok ? "" : "  (FAILED)");
  }
  (void)cls;

  // runs of many lengths, each with the columns it decides
  std::vector<nlohmann::json> bodies;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    PlayPlan p = plan;
    p.seed = 100 + seed;
    p.tapFrames = 20 + static_cast<int>(seed % 6);  // runs of two and a half to four minutes
    const PlayedRun run = PlayRun(p);
    nlohmann::json body = {{"name", "verified"}, {"run", Base64Text(run.bytes)}};
    PutRunColumns(body, run);
    bodies.push_back(std::move(body));
  }
  auto pick = [&](std::mt19937& rng, int) { return bodies[rng() % bodies.size()]; };
  LoadLoop("load, every upload with its run, stored as sent", b.Srv().Port(), b.o, pick);
  auto shipped = TestServerOptions();
  shipped.threads = server::DataServer::Options{}.threads;
  ServerHarness checking(b.url, verified, shipped, 8);
  LoadLoop("load, every upload with its run, re-played", checking.Port(), b.o, pick);
}

// The figures of the process with this pid, from /proc: "VmRSS", "VmHWM", in bytes.
int64_t ProcBytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
  std::string line;
  const std::string want = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(want, 0) == 0) return std::atoll(line.c_str() + want.size()) * 1024;
  return 0;
}

// CPU time the process has used so far, user and system, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(text.substr(close + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i)
    if (i == 14 || i == 15) ticks += std::atof(f.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

int RandomScore(std::mt19937& rng) {
  return static_cast<int>(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 3) * 5000);
}

// Queries the rank index cannot answer, the shape that starved the ranking, about one a second
// from each of eight clients: the chain of a player beside them, against the chain alone.
void Costly(Bench& b) {
  b.Srv();
  const int port = b.Srv().Port();
  auto chains = [&](double seconds) {
    TestClient c(port);
    std::mt19937 rng(5);
    Stats s;
    int failed = 0;
    auto start = Clock::now();
    for (int i = 0; i < 100000 && Since(start) < seconds * 1000; ++i) {
      auto t0 = Clock::now();
      if (!Chain(c, RandomScore(rng), nullptr)) ++failed;
      s.Add(Since(t0));
    }
    return std::make_pair(s, failed);
  };
  auto [quiet, quietFailed] = chains(b.o.seconds);
  std::atomic<bool> stop{false};
  std::mutex seenMutex;
  std::map<std::string, int> seen;
  std::vector<std::thread> attackers;
  const std::string skip = std::to_string(std::max(0, std::min(900000, b.o.rows - 100)));
  for (int t = 0; t < 8; ++t)
    attackers.emplace_back([&] {
      TestClient c(port);
      while (!stop) {
        auto t0 = Clock::now();
        Reply r = c.Find({{"order", RANK_ORDER}, {"skip", skip}, {"limit", "100"}});
        {
          std::lock_guard lock(seenMutex);
          ++seen[std::to_string(r.status) + " " + r.body.value("code", "")];
        }
        while (!stop && Since(t0) < 1000)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto [loaded, loadedFailed] = chains(b.o.seconds);
  stop = true;
  for (auto& a : attackers) a.join();
  std::printf(
      "\ncostly queries: 8 clients, each about once a second, order=%s&skip=%s&limit=100 "
      "without the visibility filter\n",
      RANK_ORDER.c_str(), skip.c_str());
  std::printf("  chain alone            p50 %8.3f ms  p99 %8.3f ms  (%zu chains, %d failed)\n",
              quiet.Pct(0.5), quiet.Pct(0.99), quiet.ms.size(), quietFailed);
  std::printf("  chain beside them      p50 %8.3f ms  p99 %8.3f ms  (%zu chains, %d failed)\n",
              loaded.Pct(0.5), loaded.Pct(0.99), loaded.ms.size(), loadedFailed);
  std::string answers;
  for (const auto& [what, n] : seen) answers += "  " + std::to_string(n) + " × " + what;
  std::printf("  the costly queries got:%s\n", answers.c_str());
}

// A moderator hides a row of the top ten and moves another to a penalty level nobody had: how
// long until the ranking shows it, what the change costs in memory, and the chains meanwhile.
void Moderation(Bench& b) {
  ServerHarness& srv = b.Srv();
  TestClient c(srv.Port());
  auto admin = server::OpenStore(b.url, 1);
  const auto& cls = b.Cls();
  auto top = c.Find({{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}});
  if (top.status != 200 || top.body["results"].size() < 3) {
    std::printf("\nmoderation: no top ten\n");
    return;
  }
  const std::string hidden = top.body["results"][2]["objectId"];
  std::atomic<bool> stop{false};
  Stats during;
  std::thread player([&] {
    TestClient p(srv.Port());
    std::mt19937 rng(9);
    while (!stop) {
      auto t0 = Clock::now();
      Chain(p, RandomScore(rng), nullptr);
      during.Add(Since(t0));
    }
  });
  auto waitUntil = [&](const std::function<bool()>& done) {
    auto t0 = Clock::now();
    while (!done() && Since(t0) < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Since(t0);
  };
  const int64_t rss0 = ProcBytes(0, "VmRSS"), peak0 = ProcBytes(0, "VmHWM");
  auto set = [&](const std::string& id, const char* column, const nlohmann::json& v) {
    admin->Update(cls, id, {{server::ResolveColumn(cls, column).slot, v}}, std::nullopt);
  };
  set(hidden, "ng_flg", true);
  const double hideMs = waitUntil([&] {
    auto r = c.Find({{"where", FILTER}, {"order", RANK_ORDER}, {"limit", "10"}});
    for (const auto& row : r.body["results"])
      if (row["objectId"] == hidden) return false;
    return true;
  });
  const auto countAt = [&](int level) {
    return c.Find({{"where", AboveScore(-1, level)}, {"limit", "0"}, {"count", "1"}})
        .body.value("count", int64_t{-1});
  };
  const int64_t before = countAt(0);
  const std::string moved = top.body["results"][3]["objectId"];
  set(moved, "penalty_level", 7);
  const double levelMs = waitUntil([&] { return countAt(0) == before - 1; });
  const int64_t rss1 = ProcBytes(0, "VmRSS"), peak1 = ProcBytes(0, "VmHWM");
  stop = true;
  player.join();
  set(hidden, "ng_flg", false);
  set(moved, "penalty_level", 0);
  waitUntil([&] { return countAt(0) == before + 1; });
  std::printf(
      "\nmoderation at %d rows: set-ng seen after %.0f ms, a new penalty level after %.0f ms\n",
      b.o.rows, hideMs, levelMs);
  std::printf(
      "  bench process RSS %+.1f MB (peak %+.1f MB); chains meanwhile p50 %.3f ms  p99 %.3f ms  max %.3f ms\n",
      static_cast<double>(rss1 - rss0) / 1e6, static_cast<double>(peak1 - peak0) / 1e6,
      during.Pct(0.5), during.Pct(0.99), during.Pct(1.0));
}

// ---- the server as a process of its own, pinned to a few cores ----

std::set<int> CoreList(const std::string& list) {
  std::set<int> cores;
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) {
    const auto dash = part.find('-');
    const int lo = std::atoi(part.c_str());
    const int hi = dash == std::string::npos ? lo : std::atoi(part.c_str() + dash + 1);
    for (int c = lo; c <= hi; ++c) cores.insert(c);
  }
  return cores;
}

class ServerChild {
 public:
  ServerChild(const std::string& url, const std::string& config, const std::string& cores,
              int niceness, int threads, bool rankIndex, const std::filesystem::path& dir)
      : mLog(dir / "server.log"), mPortFile(dir / "port") {
    std::filesystem::remove(mPortFile);
    const std::string exe = BinaryDir() + "/quilbyfardon-server";
    mStart = Clock::now();
    mPid = fork();
    if (mPid == 0) {
      setenv("QF_APP_KEY", TEST_APP_KEY, 1);
      setenv("QF_CLIENT_KEY", TEST_CLIENT_KEY, 1);
      if (!std::freopen(mLog.c_str(), "w", stderr)) _exit(126);
      // nice first (ahead of the builds that share this machine, if asked), then taskset
      std::vector<std::string> args = {"nice",    "-n",          std::to_string(niceness),
                                       "taskset", "-c",          cores,
                                       exe,       "--listen",    "127.0.0.1:0",
                                       "--db",    url,           "--config",
                                       config,    "--port-file", mPortFile.string()};
      if (threads > 0) {  // else the server's own default
        args.push_back("--threads");
        args.push_back(std::to_string(threads));
      }
      if (!rankIndex) args.push_back("--no-rank-index");
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("nice", argv.data());
      _exit(127);
    }
  }
  ~ServerChild() { Stop(); }
  pid_t Pid() const { return mPid; }
  // The port once the server has loaded and listens, 0 after `ms` without.
  int WaitForPort(double ms, const std::function<void()>& meanwhile = {}) {
    while (Since(mStart) < ms) {
      std::ifstream in(mPortFile);
      int port = 0;
      if (in >> port && port > 0) return port;
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = 0;
        return 0;
      }
      if (meanwhile) meanwhile();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  double SinceStart() const { return Since(mStart); }
  // The load time the server logged ("rows loaded in N ms"), -1 when none.
  double LoggedLoadMs() const {
    std::ifstream in(mLog);
    std::string line;
    double ms = -1;
    while (std::getline(in, line)) {
      auto at = line.find("rows loaded in ");
      if (at != std::string::npos) ms = std::atof(line.c_str() + at + 15);
    }
    return ms;
  }
  // SIGTERM; the time until the process is gone, in ms.
  double Stop() {
    if (mPid <= 0) return 0;
    auto t0 = Clock::now();
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = 0;
    return Since(t0);
  }

 private:
  std::filesystem::path mLog, mPortFile;
  pid_t mPid = 0;
  Clock::time_point mStart;
};

// The goals at scale, the server in a process of its own pinned to a few cores (taskset), the
// load from this one on the other cores: memory per row (RSS with the rank index minus without,
// over the rows), the index's load time, chains paced at a steady rate, and afterwards the
// index's counts and pages against plain SQL.
void Scale(Bench& b) {
  b.StopServers();  // the servers of this process would hold memory and connections
  const auto dir = std::filesystem::temp_directory_path() / ("qf-scale-" + RandomSuffix());
  std::filesystem::create_directories(dir);
  // the shipped configuration, with a rate limit that one address under load never reaches
  nlohmann::json config;
  std::ifstream(SourceDir() + "/server/quilbyfardon-server.json") >> config;
  config["rateLimit"] = {{"requestsPerSecond", 1000000}, {"burst", 1000000}};
  const std::string configPath = (dir / "config.json").string();
  std::ofstream(configPath) << config.dump(2);
  const double startLimitMs = 15 * 60 * 1000;
  // the threads it ships with, unless asked otherwise: more of them than cores, so that a thread
  // waiting for a write's commit holds up only the few connections of its own event loop
  const int serverThreads = b.o.serverThreads;
  std::printf(
      "\nscale: %d rows, the server on cores %s with %s threads, nice %d (load average before: "
      "%s)\n",
      b.o.rows, b.o.serverCores.c_str(),
      serverThreads > 0 ? std::to_string(serverThreads).c_str() : "its default", b.o.serverNice,
      LoadAverage().c_str());

  int64_t rssWithout = 0;
  {
    ServerChild s(b.url, configPath, b.o.serverCores, b.o.serverNice, serverThreads, false, dir);
    if (s.WaitForPort(startLimitMs) == 0) {
      std::printf("  the server without the rank index did not start (see %s)\n",
                  (dir / "server.log").c_str());
      return;
    }
    rssWithout = ProcBytes(s.Pid(), "VmRSS");
  }
  ServerChild s(b.url, configPath, b.o.serverCores, b.o.serverNice, serverThreads, true, dir);
  int healthAnswers = 0, healthTries = 0;
  std::unique_ptr<httplib::Client> probe;
  const int port = s.WaitForPort(startLimitMs, [&] {
    // the port the server will listen on is known only from its log, if it says so
    ++healthTries;
  });
  const double readyMs = s.SinceStart();
  if (port == 0) {
    std::printf("  the server did not start (see %s)\n", (dir / "server.log").c_str());
    return;
  }
  (void)healthAnswers;
  const int64_t rssWith = ProcBytes(s.Pid(), "VmRSS"), peak = ProcBytes(s.Pid(), "VmHWM");
  std::printf("  rank index load %.0f ms (logged), start to listening %.0f ms\n", s.LoggedLoadMs(),
              readyMs);
  std::printf("  RSS without the index %.0f MB, with it %.0f MB (peak %.0f MB): %.1f B a row\n",
              static_cast<double>(rssWithout) / 1e6, static_cast<double>(rssWith) / 1e6,
              static_cast<double>(peak) / 1e6,
              static_cast<double>(rssWith - rssWithout) / std::max(1, b.o.rows));

  // the load generator on every core the server does not have
  cpu_set_t all, others;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&others);
  const std::set<int> serverCores = CoreList(b.o.serverCores);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all) && !serverCores.count(c)) CPU_SET(c, &others);
  sched_setaffinity(0, sizeof others, &others);

  auto paced = [&](double rate) {
    const double cpu0 = CpuSeconds(s.Pid());
    // enough clients that each has several times a chain's time between two of its chains
    const int threads = std::clamp(static_cast<int>(rate / 80), 4, 128);
    std::vector<Stats> lat(threads);
    std::vector<int> failed(threads, 0);
    std::atomic<int64_t> uploads{0}, uploadFailures{0};
    std::atomic<int64_t> lastDone{0};
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    const auto end = start + std::chrono::milliseconds(static_cast<int>(b.o.seconds * 1000));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        TestClient c(port);
        // the load generator parses only the count it needs: whole pages parsed on its cores
        // cost more than the server spends answering them, and would be counted as its latency
        c.parseReplies = false;
        std::mt19937 rng(static_cast<unsigned>(100 + t));
        for (int64_t k = 0;; ++k) {
          // chain number k * threads + t is due at start + that many periods: latency counts from
          // when it was due, so a late start is not hidden
          const auto due = start + std::chrono::nanoseconds(
                                       static_cast<int64_t>((k * threads + t) * 1e9 / rate));
          if (due >= end) break;
          std::this_thread::sleep_until(due);
          if (!Chain(c, RandomScore(rng), nullptr)) ++failed[static_cast<size_t>(t)];
          const auto now = Clock::now();
          lat[static_cast<size_t>(t)].Add(
              std::chrono::duration<double, std::milli>(now - due).count());
          int64_t was = lastDone, at = (now - start).count();
          while (at > was && !lastDone.compare_exchange_weak(was, at)) {
          }
        }
      });
    // one upload for every ten chains, paced as well: the writes the index must keep up with
    std::thread writer([&] {
      TestClient c(port);
      std::mt19937 rng(77);
      for (int64_t k = 0;; ++k) {
        const auto due = start + std::chrono::nanoseconds(static_cast<int64_t>(k * 1e10 / rate));
        if (due >= end) break;
        std::this_thread::sleep_until(due);
        const int row = ShownRow(rng(), b.o.rows);
        Reply r = c.Change("bench" + std::to_string(row), {{"score", RandomScore(rng)},
                                                           {"coin", static_cast<int>(rng() % 500)},
                                                           {"name", "paced"},
                                                           {"time", 63}});
        ++uploads;
        if (r.status != 200) ++uploadFailures;
      }
    });
    for (auto& w : workers) w.join();
    writer.join();
    Stats chains;
    int chainFailures = 0;
    for (int t = 0; t < threads; ++t) {
      for (double v : lat[static_cast<size_t>(t)].ms) chains.Add(v);
      chainFailures += failed[static_cast<size_t>(t)];
    }
    const double took = std::max(b.o.seconds, static_cast<double>(lastDone.load()) / 1e9);
    std::printf(
        "  %6.0f chains/s asked from %3d clients, %6.0f done, the server on %.2f cores; %lld uploads (%lld "
        "failed): chain p50 %.3f ms  p99 %.3f ms  p99.9 %.3f ms  max %.3f ms, %d chains failed (load "
        "average after: %s)\n",
        rate, threads, static_cast<double>(chains.ms.size()) / took,
        (CpuSeconds(s.Pid()) - cpu0) / took, static_cast<long long>(uploads.load()),
        static_cast<long long>(uploadFailures.load()), chains.Pct(0.5), chains.Pct(0.99),
        chains.Pct(0.999), chains.Pct(1.0), chainFailures, LoadAverage().c_str());
  };
  std::printf(
      "  paced chains (one upload for every ten), %g s each, latency from when a chain was due:\n",
      b.o.seconds);
  for (double rate : {b.o.pacedRate / 5, b.o.pacedRate * 2 / 5, b.o.pacedRate}) paced(rate);
  sched_setaffinity(0, sizeof all, &all);

  // after the writes: the index's counts and pages against plain SQL, at levels 0 and 1
  {
    auto sql = server::OpenStore(b.url, 1);
    const auto& cls = b.Cls();
    TestClient c(port);
    int same = 0, differ = 0;
    std::mt19937 rng(13);
    for (int level : {0, 1}) {
      const std::string filter =
          R"({"ng_flg":false,"penalty_level":{"$lte":)" + std::to_string(level) + "}}";
      for (int i = 0; i < 4; ++i) {
        const int score = i == 0 ? 4000 : RandomScore(rng);
        const std::string above = AboveScore(score, level);
        const std::string zero = "0", one = "1";
        const int64_t viaIndex =
            c.Find({{"where", above}, {"limit", "0"}, {"count", "1"}}).body.value("count", -1);
        const int64_t viaSql =
            sql->Count(cls, server::ParseQuery(cls, &above, nullptr, nullptr, &zero, &one, 100));
        (viaIndex == viaSql ? same : differ) += 1;
        if (viaIndex != viaSql)
          std::printf("  level %d, score above %d: the index counts %lld, SQL %lld\n", level, score,
                      static_cast<long long>(viaIndex), static_cast<long long>(viaSql));
        // pages at a few depths (deep ones cost SQL seconds at millions of rows)
        const std::string skip = std::to_string(i == 0   ? 10
                                                : i == 1 ? 990
                                                : i == 2 ? 99990
                                                         : 500000);
        const std::string thirty = "30";
        auto page =
            c.Find({{"where", filter}, {"order", RANK_ORDER}, {"skip", skip}, {"limit", "30"}});
        auto rows = sql->Find(cls, server::ParseQuery(cls, &filter, &RANK_ORDER, &skip, &thirty,
                                                      nullptr, 100));
        bool pageSame = page.body["results"].size() == rows.size();
        for (size_t k = 0; pageSame && k < rows.size(); ++k)
          pageSame = page.body["results"][k]["objectId"] == rows[k].objectId;
        (pageSame ? same : differ) += 1;
        if (!pageSame)
          std::printf("  level %d, page from %s: the index gives %zu rows, SQL %zu (%s)\n", level,
                      skip.c_str(), page.body["results"].size(), rows.size(),
                      page.raw.substr(0, 200).c_str());
      }
    }
    std::printf(
        "  after the writes, index against SQL: %d counts and pages the same, %d differ%s\n", same,
        differ, differ ? "  <-- THE INDEX IS WRONG" : "");
  }
  std::printf("  SIGTERM to exit: %.0f ms\n", s.Stop());
  std::filesystem::remove_all(dir);
}

// ---- connections: idle and slow ones from other addresses, in another process ----
// The flood is this program again (`--flood-connections PORT COUNT SECONDS`): it keeps COUNT
// connections open to the server from 127.0.0.2 and up, fifty an address; every other one sends
// half a request and then a header line every two seconds, the rest say nothing. Whatever the
// server closes is opened again. Each second it prints "open N reopened M rate R
// all-open-after-ms T" (R: connects in the last second; T: when all COUNT were first open).
int FloodConnections(int port, int count, double seconds) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  struct Conn {
    int fd = -1;
    bool slow = false;
    bool started = false;
  };
  std::vector<Conn> conns(static_cast<size_t>(count));
  int64_t connects = 0, reopened = 0;
  auto open = [&](size_t i) {
    Conn& c = conns[i];
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (c.fd < 0) return;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002u + static_cast<uint32_t>(i / 50));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(0x7F000001u);
    if (bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
      close(c.fd);
      c.fd = -1;
      return;
    }
    c.slow = i % 2 == 1;
    c.started = false;
    ++connects;
  };
  const auto t0 = Clock::now();
  auto lastReport = t0, lastDribble = t0;
  int64_t connectsAtReport = 0;
  double allOpenMs = -1;
  std::vector<pollfd> fds;
  char buf[4096];
  while (Since(t0) < seconds * 1000) {
    for (size_t i = 0; i < conns.size(); ++i)
      if (conns[i].fd < 0) {
        if (connects >= count) ++reopened;
        open(i);
      }
    fds.clear();
    for (const auto& c : conns)
      fds.push_back({c.fd, static_cast<short>(POLLIN | (c.started ? 0 : POLLOUT)), 0});
    poll(fds.data(), fds.size(), 100);
    const bool dribble = Since(lastDribble) >= 2000;
    if (dribble) lastDribble = Clock::now();
    for (size_t i = 0; i < conns.size(); ++i) {
      Conn& c = conns[i];
      if (c.fd < 0) continue;
      const short ev = fds[i].revents;
      bool gone = (ev & (POLLERR | POLLHUP)) != 0;
      if (!gone && (ev & POLLIN)) gone = recv(c.fd, buf, sizeof buf, 0) <= 0;
      if (!gone && !c.started && (ev & POLLOUT)) {
        c.started = true;
        if (c.slow) gone = send(c.fd, "GET /v1/health HTTP/1.1\r\n", 25, MSG_NOSIGNAL) < 0;
      } else if (!gone && c.started && c.slow && dribble) {
        gone = send(c.fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) < 0;
      }
      if (gone) {
        close(c.fd);
        c.fd = -1;
      }
    }
    if (Since(lastReport) >= 1000) {
      int live = 0;
      for (const auto& c : conns) live += c.fd >= 0 && c.started;
      if (live >= count && allOpenMs < 0) allOpenMs = Since(t0);
      std::printf("open %d reopened %lld rate %.0f all-open-after-ms %.0f\n", live,
                  static_cast<long long>(reopened),
                  static_cast<double>(connects - connectsAtReport) * 1000.0 / Since(lastReport),
                  allOpenMs);
      std::fflush(stdout);
      connectsAtReport = connects;
      lastReport = Clock::now();
    }
  }
  for (auto& c : conns)
    if (c.fd >= 0) close(c.fd);
  return 0;
}

// A legitimate client's chain from 127.0.0.1, alone and beside 10,000 idle and slow connections
// from other addresses, against the server in a process of its own; then the time SIGTERM takes
// with them all still open.
void Connections(Bench& b) {
  b.StopServers();
  constexpr int FLOOD = 10000;
  const auto dir = std::filesystem::temp_directory_path() / ("qf-conns-" + RandomSuffix());
  std::filesystem::create_directories(dir);
  nlohmann::json config;
  std::ifstream(SourceDir() + "/server/quilbyfardon-server.json") >> config;
  config["rateLimit"] = {{"requestsPerSecond", 1000000}, {"burst", 1000000}};
  const std::string configPath = (dir / "config.json").string();
  std::ofstream(configPath) << config.dump(2);
  std::printf(
      "\nconnections: the server on cores %s, %d idle and slow connections from "
      "127.0.0.2 and up in another process\n",
      b.o.serverCores.c_str(), FLOOD);
  // the shipped number of request threads, unless asked otherwise
  const int threads =
      b.o.serverThreads > 0 ? b.o.serverThreads : server::DataServer::Options{}.threads;
  ServerChild s(b.url, configPath, b.o.serverCores, b.o.serverNice, threads, true, dir);
  const int port = s.WaitForPort(15 * 60 * 1000);
  if (port == 0) {
    std::printf("  the server did not start\n");
    return;
  }
  auto chains = [&](const char* what) {
    TestClient c(port);
    Stats st;
    int failed = 0;
    std::mt19937 rng(3);
    const auto t0 = Clock::now();
    while (Since(t0) < b.o.seconds * 1000) {
      auto c0 = Clock::now();
      if (!Chain(c, RandomScore(rng), nullptr)) ++failed;
      st.Add(Since(c0));
    }
    std::printf("  %-44s %6zu chains, %d failed, p50 %.3f ms  p99 %.3f ms\n", what, st.ms.size(),
                failed, st.Pct(0.5), st.Pct(0.99));
    return st.Pct(0.99);
  };
  const double quiet = chains("chain from 127.0.0.1, quiet");

  int out[2];
  if (pipe(out) != 0) return;
  const double floodSeconds = b.o.seconds + 60;
  const pid_t flood = fork();
  if (flood == 0) {
    dup2(out[1], 1);
    close(out[0]);
    const std::string p = std::to_string(port), n = std::to_string(FLOOD),
                      sec = std::to_string(floodSeconds);
    execl("/proc/self/exe", "bench_ranking_server", "--flood-connections", p.c_str(), n.c_str(),
          sec.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  FILE* reports = fdopen(out[0], "r");
  char line[256];
  std::string last;
  const auto w0 = Clock::now();
  int open = 0;
  while (Since(w0) < 60000 && std::fgets(line, sizeof line, reports)) {
    last = line;
    if (std::sscanf(line, "open %d", &open) == 1 && open >= FLOOD) break;
  }
  double allOpenMs = -1;
  const auto at = last.find("all-open-after-ms ");
  if (at != std::string::npos) allOpenMs = std::atof(last.c_str() + at + 18);
  std::printf("  flood: %s", last.c_str());
  if (allOpenMs > 0)
    std::printf("  the flood had all %d open after %.0f ms: %.0f connects a second\n", FLOOD,
                allOpenMs, FLOOD * 1000.0 / allOpenMs);
  // keep reading the flood's lines on a thread, so that its pipe never fills
  std::thread drain([&] {
    while (std::fgets(line, sizeof line, reports)) last = line;
  });
  const double loaded = chains("chain from 127.0.0.1, beside the flood");
  std::printf("  p99 beside the flood / quiet: %.2f (goal at most 2)\n", loaded / quiet);
  TestClient probe(port);
  std::printf("  health beside the flood: %d\n", probe.Send("GET", "/v1/health").status);
  const double stopMs = s.Stop();
  std::printf(
      "  SIGTERM with the flood's connections open: the process was gone in %.0f ms "
      "(goal 1000)\n",
      stopMs);
  kill(flood, SIGTERM);
  waitpid(flood, nullptr, 0);
  drain.join();
  std::fclose(reports);
  std::printf("  flood at the end: %s", last.c_str());
  std::filesystem::remove_all(dir);
}

struct Section {
  const char* name;
  const char* what;
  void (*run)(Bench&);
};

const Section SECTIONS[] = {
    {"compare", "rank count and page from the index and in plain SQL at ranks 10, 1,000, 500,000",
     Compare},
    {"chain",
     "the download chain over HTTP from one client: with the index, no row cache, SQL only",
     OneClient},
    {"requests", "each request of the chain alone, as the client and as the server time it",
     EachRequest},
    {"wrk", "wrk from a second process, requests signed beforehand (needs wrk)", WrkLoad},
    {"load", "--threads clients running chains and one upload each, closed loop, --seconds",
     ClosedLoad},
    {"verify",
     "a three-minute run re-played on one core; the load with runs, stored as sent, re-played",
     Verify},
    {"costly", "the chain alone and beside eight clients sending costly queries", Costly},
    {"moderation", "set-ng and a new penalty level: time until seen, memory, chains meanwhile",
     Moderation},
    {"scale",
     "the server as its own process on --server-cores: memory a row, load time, chains "
     "paced at --paced-rate, the index against SQL after the writes",
     Scale},
    {"connections",
     "the server as its own process: a chain alone and beside 10,000 idle and slow connections "
     "from another process, then SIGTERM with them open",
     Connections},
};

void RunStore(const std::string& kind, const Options& o, const std::string& givenUrl) {
  std::unique_ptr<TestDatabase> db;
  std::string url = givenUrl;
  if (url.empty()) {
    db = std::make_unique<TestDatabase>(kind);
    if (!db->Ready()) {
      std::printf("\n=== %s: no database\n", kind.c_str());
      return;
    }
    url = db->Url();
  }
  Bench b(kind, o, url);
  {
    auto store = server::OpenStore(url, 1);
    store->EnsureClass(b.Cls());
    const std::string zero = "0", one = "1";
    const int64_t have =
        store->Count(b.Cls(),
                     server::ParseQuery(b.Cls(), nullptr, nullptr, nullptr, &zero, &one, 100),
                     server::Lane::Costly);
    if (have == 0) {
      auto t0 = Clock::now();
      if (!FillRanking(url, o.rows)) std::fprintf(stderr, "filling the database failed\n");
      std::printf("filled %d rows in %.1f s\n", o.rows, Since(t0) / 1000);
    } else {
      b.o.rows = static_cast<int>(have);
    }
  }
  std::printf("\n=== %s, %d rows ===\n", kind.c_str(), b.o.rows);
  for (const auto& section : SECTIONS)
    if (o.sections.empty() ||
        std::find(o.sections.begin(), o.sections.end(), section.name) != o.sections.end())
      section.run(b);
}

const char* USAGE =
    "usage: bench_ranking_server [--rows N] [--store sqlite|postgresql|both] [--seconds S]\n"
    "                            [--threads T] [--sections LIST] [--db URL]\n"
    "                            [--paced-rate R] [--server-cores LIST] [--server-nice N]\n"
    "                            [--server-threads N] [--help]\n"
    "  --rows N           rows of a new database (1000 to 50000000; default 1000000)\n"
    "  --store KIND       sqlite, postgresql (a durable throw-away cluster) or both (default)\n"
    "  --seconds S        length of each load (1 to 600; default 5)\n"
    "  --threads T        clients of the closed-loop load and of wrk (1 to 64; default 8)\n"
    "  --sections LIST    comma-separated, of the ones below; default all of them\n"
    "  --db URL           sqlite:PATH or postgresql://... to use as it is (filled when empty):\n"
    "                     a large data set is built once and reused\n"
    "  --paced-rate R     chains a second in the paced load of \"scale\" (default 5000)\n"
    "  --server-cores L   taskset's core list for the server in \"scale\" (default 0-3)\n"
    "  --server-nice N    its niceness, -20 to 19 (default 0; below 0 puts it ahead of other\n"
    "                     work on a shared machine, as root)\n"
    "  --server-threads N its --threads (default: the server's own)\n"
    "sections:\n";

int Usage(FILE* to) {
  std::fputs(USAGE, to);
  for (const auto& s : SECTIONS) std::fprintf(to, "  %-12s %s\n", s.name, s.what);
  return to == stdout ? 0 : 2;
}

bool Number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return *text && !*end && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  // the "connections" section's flood, run as a process of its own
  if (argc == 5 && std::strcmp(argv[1], "--flood-connections") == 0)
    return FloodConnections(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]));
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return Usage(stdout);
    const bool takesValue = a == "--rows" || a == "--store" || a == "--seconds" ||
                            a == "--threads" || a == "--sections" || a == "--db" ||
                            a == "--paced-rate" || a == "--server-cores" || a == "--server-nice" ||
                            a == "--server-threads";
    if (!takesValue) {
      std::fprintf(stderr, "bench_ranking_server: unknown option %s\n", a.c_str());
      return Usage(stderr);
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "bench_ranking_server: %s needs a value\n", a.c_str());
      return Usage(stderr);
    }
    const char* v = argv[++i];
    double x = 0;
    bool ok = true;
    if (a == "--rows") ok = Number(v, 1000, 50000000, x), o.rows = static_cast<int>(x);
    else if (a == "--seconds") ok = Number(v, 1, 600, x), o.seconds = x;
    else if (a == "--threads") ok = Number(v, 1, 64, x), o.threads = static_cast<int>(x);
    else if (a == "--paced-rate") ok = Number(v, 1, 1000000, x), o.pacedRate = x;
    else if (a == "--server-cores") ok = !CoreList(v).empty(), o.serverCores = v;
    else if (a == "--server-nice") ok = Number(v, -20, 19, x), o.serverNice = static_cast<int>(x);
    else if (a == "--server-threads")
      ok = Number(v, 1, 256, x), o.serverThreads = static_cast<int>(x);
    else if (a == "--db") o.dbUrl = v;
    else if (a == "--store") {
      o.store = v;
      ok = o.store == "sqlite" || o.store == "postgresql" || o.store == "both";
    } else if (a == "--sections") {
      std::stringstream in(v);
      std::string name;
      while (std::getline(in, name, ',')) {
        bool known = false;
        for (const auto& s : SECTIONS) known = known || name == s.name;
        if (!known) {
          std::fprintf(stderr, "bench_ranking_server: unknown section %s\n", name.c_str());
          return Usage(stderr);
        }
        o.sections.push_back(name);
      }
    }
    if (!ok) {
      std::fprintf(stderr, "bench_ranking_server: bad value for %s: %s\n", a.c_str(), v);
      return Usage(stderr);
    }
  }
  if (!o.dbUrl.empty()) {
    RunStore(o.dbUrl.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgresql", o, o.dbUrl);
    return 0;
  }
  if (o.store == "sqlite" || o.store == "both") RunStore("sqlite", o, "");
  if (o.store == "postgresql" || o.store == "both") {
    const std::string script = SourceDir() + "/tests/server/pg-cluster.sh";
    const std::string state = TestPath("QF_PG_STATE", QF_TEST_PG_STATE);
    // durable, as SQLite is: every commit synced
    if (std::system((script + " start " + state + " durable").c_str()) == 0) {
      RunStore("postgresql", o, "");
      if (std::system((script + " stop " + state).c_str()) != 0)
        std::printf("the cluster did not stop cleanly\n");
    } else {
      std::printf("\nPostgreSQL: no cluster could be started\n");
    }
  }
  return 0;
}
