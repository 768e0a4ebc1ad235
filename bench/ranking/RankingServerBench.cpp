// bench_ranking_server [--rows N] [--store sqlite|postgresql|both] [--seconds S] [--threads T]
//
// 1. fills a database with N ranking rows (default 1,000,000) and times the rank index's load;
// 2. at ranks 10, 1,000 and 500,000 times the rank count and the page around the rank, from the
//    index and in plain SQL, side by side;
// 3. times the download chain (top ten, rank count, thirty around the rank) over HTTP from one
//    client at those ranks, with the index and with SQL only;
// 4. puts T clients on the server for S seconds, each running chains at random ranks plus one
//    upload per chain: requests per second and p50/p99 of every request and of whole chains.
// Everything stays on 127.0.0.1 and every loop is bounded in count and in time.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "ServerHarness.h"

using namespace qf;
using namespace qf::test;
using Clock = std::chrono::steady_clock;

namespace {

struct Stats {
  std::vector<double> ms;
  void Add(double v) { ms.push_back(v); }
  double Pct(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  }
};

double Since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Repeats f at most n times and for at most budget milliseconds.
template <class F>
Stats Time(int n, double budgetMs, F f) {
  Stats s;
  auto start = Clock::now();
  for (int i = 0; i < n && (i < 3 || Since(start) < budgetMs); ++i) {
    auto t0 = Clock::now();
    f();
    s.Add(Since(t0));
  }
  return s;
}

const std::string RANK_ORDER = "-score,-coin,-updateDate";
const std::string FILTER = R"({"ng_flg":false,"penalty_level":{"$lte":0}})";

std::string Nonce() {
  thread_local std::mt19937_64 rng(std::random_device{}());
  return std::to_string(rng());
}

// One download chain as the game runs it; false when a request failed.
bool Chain(TestClient& c, int rankScore, Stats* perRequest) {
  auto timed = [&](const std::map<std::string, std::string>& q, int& count) {
    auto t0 = Clock::now();
    Reply r = c.Find(q);
    if (perRequest) perRequest->Add(Since(t0));
    if (r.status != 200) return false;
    count = r.body.value("count", 0);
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
  std::string method, path, query, body;
};

std::string RawRequest(int port, const Signed& r) {
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string ts = BackendSignature::FormatIsoMillis(BackendSignature::NowMillis());
  const std::string sig =
      BackendSignature::Sign(TEST_CLIENT_KEY,
                             BackendSignature::CanonicalString(r.method, host, r.path, r.query, ts,
                                                               r.body));
  std::string s = r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query) + " HTTP/1.1\t";
  s += "Host: " + host + "\tX-Application-Key: " + TEST_APP_KEY + "\tX-Timestamp: " + ts +
       "\tX-Signature: " + sig + "\t";
  if (!r.body.empty())
    s += "Content-Type: application/json\tContent-Length: " + std::to_string(r.body.size()) + "\t";
  return s + "\t" + r.body;
}

const char* WRK_SCRIPT = R"(local n = 0
function setup(thread) thread:set("id", n); n = n + 1 end
function init(args)
  reqs = {}
  for line in io.lines(args[1] .. "/thread" .. id .. ".txt") do reqs[#reqs + 1] = (line:gsub("\t", "\r\n")) end
  i = 0
end
function request()
  if i < #reqs then i = i + 1 end
  return reqs[i]
end
function done(summary, latency, requests)
  io.write(string.format("WRK %d %d %d %d %d %d\n", summary.requests, summary.duration, latency:percentile(50),
                         latency:percentile(99), latency.max, summary.errors.status))
end
)";

bool HaveWrk() { return std::system("command -v wrk >/dev/null 2>&1") == 0; }

// Runs wrk with `threads` threads and as many connections for `seconds`; make(thread, i) gives
// the i-th request of a thread.
void RunWrk(const char* what, int port, int threads, int seconds,
            const std::function<Signed(int, int)>& make) {
  const auto dir = std::filesystem::temp_directory_path() / ("qf-wrk-" + RandomSuffix());
  std::filesystem::create_directories(dir);
  const int perThread = 12000 * seconds;  // more than one connection gets through in that time
  for (int t = 0; t < threads; ++t) {
    std::ofstream out(dir / ("thread" + std::to_string(t) + ".txt"), std::ios::binary);
    for (int i = 0; i < perThread; ++i) out << RawRequest(port, make(t, i)) << '\n';
  }
  std::ofstream(dir / "replay.lua") << WRK_SCRIPT;
  const std::string cmd =
      "wrk -t" + std::to_string(threads) + " -c" + std::to_string(threads) + " -d" +
      std::to_string(seconds) + "s -s " + (dir / "replay.lua").string() +
      " http://127.0.0.1:" + std::to_string(port) + " -- " + dir.string() + " 2>&1";
  std::string line, found;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
      if (std::strncmp(buf, "WRK ", 4) == 0) found = buf;
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  if (!what) return;
  long long requests = 0, durationUs = 0, p50 = 0, p99 = 0, max = 0, bad = 0;
  if (found.empty() || std::sscanf(found.c_str(), "WRK %lld %lld %lld %lld %lld %lld", &requests,
                                   &durationUs, &p50, &p99, &max, &bad) != 6) {
    std::printf("%-34s | wrk gave no figures\n", what);
    return;
  }
  std::printf("%-34s | %2d | %9.0f | %8.3f | %8.3f | %8.3f | %s\n", what, threads,
              static_cast<double>(requests) / (static_cast<double>(durationUs) / 1e6),
              static_cast<double>(p50) / 1000, static_cast<double>(p99) / 1000,
              static_cast<double>(max) / 1000,
              bad == 0
                  ? (requests >= static_cast<long long>(perThread) * threads ? "ran out of requests"
                                                                             : "all 2xx")
                  : (std::to_string(bad) + " not 2xx").c_str());
}

struct Options {
  int rows = 1000000;
  std::string store = "both";
  double seconds = 5;
  int threads = 8;
};

void RunStore(const std::string& kind, const Options& o) {
  std::printf("\n=== %s, %d rows ===\n", kind.c_str(), o.rows);
  TestDatabase db(kind);
  if (!db.Ready()) {
    std::printf("no database\n");
    return;
  }
  auto cfg = TestConfig();
  {
    auto store = server::OpenStore(db.Url(), 1);
    store->EnsureClass(*cfg.Class("RankingDataClass"));
  }
  auto t0 = Clock::now();
  if (!FillRanking(db.Url(), o.rows)) std::fprintf(stderr, "filling the database failed\n");
  std::printf("filled in %.1f s\n", Since(t0) / 1000);

  t0 = Clock::now();
  // as many HTTP threads and database sessions as the shipped server
  auto shipped = TestServerOptions();
  shipped.threads = server::DataServer::Options{}.threads;
  ServerHarness srv(db.Url(), cfg, shipped, 8);
  std::printf("server start with rank index load: %.0f ms (%zu rows in the index)\n", Since(t0),
              srv.Server().Index("RankingDataClass")->Size());
  ServerHarness sqlOnly(db.Url(), cfg, ServerHarness::SqlOnly());
  auto uncachedOptions = TestServerOptions();
  uncachedOptions.rowCacheRows = 0;
  ServerHarness uncached(db.Url(), cfg, uncachedOptions);

  const auto& cls = *cfg.Class("RankingDataClass");
  server::RankIndex& index = *srv.Server().Index("RankingDataClass");
  server::Store& store = srv.Server().GetStore();
  server::Query listQ =
      server::ParseQuery(cls, &FILTER, &RANK_ORDER, nullptr, nullptr, nullptr, 100);
  server::RankIndex::Plan plan = index.PlanFor(listQ);

  std::printf(
      "\nrank        | index count | SQL count   | index page  | SQL page    | (median ms)\n");
  std::map<int, int> scoreAt;
  for (int rank : {10, 1000, 500000}) {
    if (rank > o.rows / 2 && rank != 10 && rank > o.rows) continue;
    auto ids = index.Page(plan, rank - 1, 1);
    if (ids.empty()) continue;
    int score = store.FetchRows(cls, ids)[0]
                    .values[static_cast<size_t>(server::ResolveColumn(cls, "score").slot)];
    scoreAt[rank] = score;
    const std::string above = R"({"ng_flg":false,"penalty_level":{"$lte":0},"score":{"$gt":)" +
                              std::to_string(score) + "}}";
    const std::string zero = "0", one = "1", thirty = "30";
    server::Query countQ = server::ParseQuery(cls, &above, nullptr, nullptr, &zero, &one, 100);
    server::RankIndex::Plan countPlan = index.PlanFor(countQ);
    const std::string skip = std::to_string(std::max(rank - 16, 10));
    server::Query pageQ =
        server::ParseQuery(cls, &FILTER, &RANK_ORDER, &skip, &thirty, nullptr, 100);
    int64_t a = 0, b = 0;
    Stats ic = Time(2000, 2000, [&] { a = index.Count(countPlan); });
    Stats sc = Time(30, 3000, [&] { b = store.Count(cls, countQ); });
    Stats ip = Time(2000, 2000, [&] { store.FetchRows(cls, index.Page(plan, pageQ.skip, 30)); });
    Stats sp = Time(30, 3000, [&] { store.Find(cls, pageQ); });
    std::printf("%-11d | %11.4f | %11.3f | %11.3f | %11.3f | %s\n", rank, ic.Pct(0.5), sc.Pct(0.5),
                ip.Pct(0.5), sp.Pct(0.5), a == b ? "same count" : "COUNTS DIFFER");
  }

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
          c.Change("bench" + std::to_string(1 + rng() % static_cast<unsigned>(o.rows)),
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
      const int row = 1 + static_cast<int>(urng() % static_cast<unsigned>(o.rows));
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

  // the load: chains at random ranks and one upload (an update of a random row) per chain
  std::atomic<bool> stop{false};
  std::atomic<int64_t> requests{0}, failures{0};
  std::vector<Stats> chainStats(static_cast<size_t>(o.threads)),
      reqStats(static_cast<size_t>(o.threads)), uploadStats(static_cast<size_t>(o.threads));
  std::vector<std::thread> workers;
  t0 = Clock::now();
  for (int t = 0; t < o.threads; ++t) {
    workers.emplace_back([&, t] {
      TestClient c(srv.Port());
      std::mt19937 rng(static_cast<unsigned>(t + 1));
      for (int i = 0; i < 1000000 && !stop; ++i) {
        const int score =
            static_cast<int>(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 3) * 5000);
        auto c0 = Clock::now();
        if (!Chain(c, score, &reqStats[static_cast<size_t>(t)])) ++failures;
        chainStats[static_cast<size_t>(t)].Add(Since(c0));
        const int row = 1 + static_cast<int>(rng() % static_cast<unsigned>(o.rows));
        auto u0 = Clock::now();
        Reply r = c.Change("bench" + std::to_string(row), {{"score", score},
                                                           {"coin", static_cast<int>(rng() % 500)},
                                                           {"name", "loaded"},
                                                           {"time", 61}});
        uploadStats[static_cast<size_t>(t)].Add(Since(u0));
        if (r.status != 200) ++failures;
        requests += 4;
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
  std::printf("\nload: %d clients for %.1f s, chains at random ranks + one upload each\n",
              o.threads, elapsed);
  std::printf("  %.0f requests/s (%lld requests, %lld failed)\n",
              static_cast<double>(requests.load()) / elapsed,
              static_cast<long long>(requests.load()), static_cast<long long>(failures.load()));
  std::printf("  download request p50 %.3f ms  p99 %.3f ms\n", reqs.Pct(0.5), reqs.Pct(0.99));
  std::printf("  upload           p50 %.3f ms  p99 %.3f ms\n", uploads.Pct(0.5), uploads.Pct(0.99));
  std::printf("  whole chain      p50 %.3f ms  p99 %.3f ms\n", chains.Pct(0.5), chains.Pct(0.99));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) o.rows = std::max(1000, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--store")) o.store = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seconds"))
      o.seconds = std::min(60.0, std::max(1.0, std::atof(argv[i + 1])));
    else if (!std::strcmp(argv[i], "--threads"))
      o.threads = std::min(64, std::max(1, std::atoi(argv[i + 1])));
  }
  if (o.store == "sqlite" || o.store == "both") RunStore("sqlite", o);
  if (o.store == "postgresql" || o.store == "both") {
    const std::string script = SourceDir() + "/tests/server/pg-cluster.sh";
    const std::string state = TestPath("QF_PG_STATE", QF_TEST_PG_STATE);
    if (std::system((script + " start " + state).c_str()) == 0) {
      RunStore("postgresql", o);
      if (std::system((script + " stop " + state).c_str()) != 0)
        std::printf("the cluster did not stop cleanly\n");
    } else {
      std::printf("\nPostgreSQL: no cluster could be started\n");
    }
  }
  return 0;
}
