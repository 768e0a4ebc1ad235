#pragma once
// The HTTP face of the data service: signed requests in, JSON out, objects in the store, and the
// rank index of every class that declares one, kept in step with each write.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ClassConfig.h"
#include "CostlyQueries.h"
#include "HttpServer.h"
#include "RankIndex.h"
#include "RateLimiter.h"
#include "ReplayGuard.h"
#include "RowCache.h"
#include "RunUpload.h"
#include "ServerHealth.h"
#include "StaticFiles.h"
#include "Store.h"

namespace qf::server {

class DataServer {
 public:
  struct Options {
    int threads = 32;      // event loops for the connections and quick handlers; an open
                           // connection, busy or idle, holds none
    int writeThreads = 4;  // creations and updates, which wait for their commit
    // uploads whose run is re-played (a class with "verify": "required"): re-played and written
    // by this many threads, with at most verifyQueue more waiting; beyond that a 503
    int verifyThreads = 4;
    int verifyQueue = 64;
    // the re-play of a run; empty: the game's rules (ReplayRun)
    std::function<RunVerdict(const ClassDef&, const RowValues&, const std::string&)> replay;
    bool rankIndex = true;  // off: every query goes to SQL (for comparisons)
    // answers' text of recently read ranked rows (about 450 B each); 0: none. The pages players
    // ask for are the ones around their scores, so this many hold the rows around every score
    // that a ranking of millions has
    size_t rowCacheRows = 200000;
    int loadThreads = 8;  // read the rank index's rows in this many slices at once
    // the memory of signatures; when unset, the config's replayMemoryMegabytes with the defaults
    std::optional<ReplayGuard::Limits> replayLimits;
    std::function<void(const std::string&)> log;  // one line per request; stderr when empty
    // the connection layer's deadlines and caps; threads and the body limit come from above
    HttpServer::Limits http;
    // The game's page, served beside the API (--web DIR): its folder and what is never served.
    // The server adds the page's key file, "/backend.json", made from its own keys.
    std::optional<StaticFiles::Options> web;
  };

  DataServer(ServerConfig config, std::unique_ptr<Store> store, Options options);
  DataServer(ServerConfig config, std::unique_ptr<Store> store)
      : DataServer(std::move(config), std::move(store), Options{}) {}
  ~DataServer();

  // Listens (port 0 takes a free port; a taken one throws), then creates the tables and loads
  // the rank indexes while the health check already answers "loading"; returns when ready.
  void Start(const std::string& host, int port);
  int Port() const { return mPort; }  // known as soon as Start listens
  // What /v1/health reports; the server's parts report into it.
  ServerHealth& Health() { return mHealth; }
  // The page's files (with --web), read when Start listens; null without.
  const StaticFiles* Page() const { return mPage.get(); }
  // What the page gets in "/backend.json": the application and client keys, which every copy of
  // the game carries anyway, and nothing else (no write secret, no row's secret, no setting).
  static std::string PageKeyFile(const ServerConfig& config);
  void Stop();
  void Wait();  // until Stop
  // Why a player would not get the full service now (empty when all is well), as health says.
  std::vector<std::string> DegradedReasons();

  Store& GetStore() { return *mStore; }
  RankIndex* Index(const std::string& cls);
  // Reloads one class's rank index from the store (at start, and when the store lost track);
  // throws when the store fails, and the index stays as it was.
  void RebuildIndex(const std::string& cls);
  // Every rank index is loaded: the server answers as a player expects.
  bool Ready() const { return mReady; }
  // Rows read into rank indexes so far, by every load since the start.
  int64_t RowsLoaded() const { return mRowsLoaded; }
  // Loads of a whole index so far: one per indexed class at the start, more only when the store
  // lost track of single changes.
  int FullLoads() const { return mFullLoads; }

 private:
  struct ClassState {
    const ClassDef* def;
    std::unique_ptr<RankIndex> index;
    std::unique_ptr<RowCache> rows;  // with the index only
    std::mutex pendingMutex;
    bool rebuilding = false;
    std::vector<int64_t> pending;
  };

  // The HTTP server's work pools: writes, and the queries of the costly lane.
  static constexpr int WRITE_POOL = 0;
  static constexpr int COSTLY_POOL = 1;
  static constexpr int VERIFY_POOL = 2;

  void Route();
  // What can be checked before the body is read: the application key and the timestamp.
  void AuthenticateHeaders(const HttpRequest& req);
  void Authenticate(const HttpRequest& req);
  void Handle(const HttpRequest& req, HttpResponse& res,
              const std::function<void(const HttpRequest&, HttpResponse&)>& body);
  void Create(const HttpRequest& req, HttpResponse& res);
  void Update(const HttpRequest& req, HttpResponse& res);
  void ForgetOldWrites(int64_t now);
  // A write of a class that requires verified runs moves to the verification pool, when it has
  // room (a 503 otherwise): false when the request was handed on and the caller returns.
  bool OnVerifyPool(const ClassState& cs, const HttpRequest& req, HttpResponse& res);
  // The row of a create or an update, and its run (decoded from base64) when it brought one.
  RowValues ReadUpload(const ClassDef& cls, const HttpRequest& req, bool creating,
                       std::optional<std::string>& run);
  // Re-plays the run as the class asks (a 4xx when it may not be written) and puts it in the
  // row's RUN_SLOT, or clears the row's run when the result changes without one.
  void CheckRun(const ClassDef& cls, RowValues& row, std::optional<std::string> run, bool creating);
  // GET .../{objectId}/run and GET .../runs?column=value...
  void ServeRun(const HttpRequest& req, HttpResponse& res);
  void FindRun(const HttpRequest& req, HttpResponse& res);
  void SendRun(const ClassDef& cls, const std::string& objectId, HttpResponse& res);
  // The signature of a write and when its window ends, as the record of writes keeps it.
  Store::SeenWrite SeenOf(const HttpRequest& req) const;
  // 404 for no such object, 403 for a hidden one or a secret that is missing or not the row's.
  void CheckOwner(const ClassDef& cls, const std::string& objectId, const HttpRequest& req);
  void Find(const HttpRequest& req, HttpResponse& res);
  // The rows of a page of the rank index, as answered, from the row cache or the store.
  std::vector<RowCache::Text> PageRows(ClassState& cs, const std::vector<int64_t>& rowIds);
  ClassState& ClassOf(const std::string& name);
  void Track(ClassState& cs, const StoredObject& obj);
  void OnChange(const std::string& cls, int64_t rowId);
  void LoadIndex(ClassState& cs, RankIndex& into);
  // A query the rank index cannot answer, on the store's costly lane unless an SQL index finds
  // its rows by their whole key.
  bool Keyed(const ClassState& cs, const Query& q) const;
  void FindInSql(const std::string& address, ClassState& cs, const Query& q,
                 std::vector<RowCache::Text>& rows, std::optional<int64_t>& count);
  void Log(const std::string& line);
  // Asks the store whether it answers, at most once a second, and tells the health.
  void CheckDatabase();

  ServerConfig mConfig;
  std::unique_ptr<Store> mStore;
  Options mOptions;
  std::map<std::string, std::unique_ptr<ClassState>> mClasses;
  std::unique_ptr<HttpServer> mHttp;
  std::unique_ptr<StaticFiles> mPage;
  std::mutex mRunMutex;
  std::condition_variable mRunCv;
  bool mRunning = false;
  std::atomic<int> mPort{0};
  ServerHealth mHealth;
  std::atomic<int64_t> mDatabaseCheckedAt{0};
  ReplayGuard mReplay;
  std::atomic<int64_t> mNextForget{0};
  std::atomic<int> mVerifying{0};  // writes admitted to the verification pool and not yet done  //
                                   // when the record of writes is next pruned
  RateLimiter mLimiter;
  CostlyQueries mCostly;
  std::atomic<bool> mReady{false};
  std::atomic<int64_t> mRowsLoaded{0};
  std::atomic<int> mFullLoads{0};
  std::mutex mLogMutex;
};

}  // namespace qf::server
