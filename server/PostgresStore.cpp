// Objects in PostgreSQL through libpq. Every write also sends NOTIFY with "class:rowid" in the
// same statement, so every server instance on the database hears it once it is committed.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "SqlText.h"
#include "Store.h"

namespace qf::server {

namespace {

constexpr const char* CHANNEL = "quilbyfardon_changes";

// Clears its result on every path out, also when Check throws; PQclear accepts null.
struct Result {
  PGresult* r = nullptr;
  ~Result() { PQclear(r); }
  int Rows() const { return PQntuples(r); }
  bool Null(int row, int col) const { return PQgetisnull(r, row, col) != 0; }
  const char* Text(int row, int col) const { return PQgetvalue(r, row, col); }
  // libpq gives NULL as empty text, on which stoll throws, so a column that may be NULL has to be
  // tested with Null first.
  int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
};

std::string ParamText(const BoundParam& p) {
  switch (p.type) {
    case ColumnType::Bool: return p.value.get<bool>() ? "true" : "false";
    case ColumnType::String: return p.value.get<std::string>();
    default: return std::to_string(p.value.get<int64_t>());
  }
}

PGconn* Connect(const std::string& url) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::string msg = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("postgresql: cannot connect: " + msg);
  }
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);  // "relation already exists" and the like
  return c;
}

std::vector<std::string> ParamTexts(const std::vector<BoundParam>& params) {
  std::vector<std::string> texts;
  texts.reserve(params.size());
  for (const auto& p : params) texts.push_back(ParamText(p));
  return texts;
}

// The pointers reach into texts, which must outlive the libpq call.
std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<const char*> ptrs;
  ptrs.reserve(texts.size());
  for (const auto& t : texts) ptrs.push_back(t.c_str());
  return ptrs;
}

// One session of the pool and the statements it has prepared, by their text.
struct Conn {
  static constexpr size_t MAX_PREPARED = 256;
  PGconn* c = nullptr;
  std::unordered_map<std::string, std::string> prepared;
  // Counts up even after prepared is emptied, so names are not reused.
  int named = 0;
};

// Throws unless the statement succeeded; a null result counts as a fatal error in libpq. The
// statement is not repeated after a reconnect, since a lost connection does not tell whether a
// write was committed.
void Check(Conn& conn, Result& out) {
  ExecStatusType st = PQresultStatus(out.r);
  if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return;
  std::string msg = PQresultErrorMessage(out.r);
  if (PQstatus(conn.c) == CONNECTION_BAD) {
    PQreset(conn.c);  // the next request gets a fresh session, which has prepared nothing
    conn.prepared.clear();
  }
  throw std::runtime_error("postgresql: " + msg);
}

void Run(Conn& conn, const std::string& sql, const std::vector<BoundParam>& params, Result& out) {
  auto texts = ParamTexts(params);
  auto ptrs = Pointers(texts);
  // No parameter types are sent, so the server infers them, with help from casts such as $1::int8
  // in the text.
  out.r = PQexecParams(conn.c, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(),
                       nullptr, nullptr, 0);
  Check(conn, out);
}

// The hot statements (a row by id, a page of rows, a write) are parsed and planned once per
// session; everything else is planned with its values each time.
void RunPrepared(Conn& conn, const std::string& sql, const std::vector<BoundParam>& params,
                 Result& out) {
  auto it = conn.prepared.find(sql);
  if (it == conn.prepared.end()) {
    // At the limit all statements are dropped at once, on the server first and then in the map, so
    // the map does not name one the session has lost.
    if (conn.prepared.size() >= Conn::MAX_PREPARED) {
      Result gone;
      gone.r = PQexec(conn.c, "DEALLOCATE ALL");
      Check(conn, gone);
      conn.prepared.clear();
    }
    const std::string name = "qf" + std::to_string(++conn.named);
    Result made;
    made.r = PQprepare(conn.c, name.c_str(), sql.c_str(), static_cast<int>(params.size()), nullptr);
    Check(conn, made);
    it = conn.prepared.emplace(sql, name).first;
  }
  auto texts = ParamTexts(params);
  auto ptrs = Pointers(texts);
  out.r = PQexecPrepared(conn.c, it->second.c_str(), static_cast<int>(ptrs.size()), ptrs.data(),
                         nullptr, nullptr, 0);
  Check(conn, out);
}

// Relies on the order of the select list: row id, object id, create date, update date, then the
// class columns, so class column 0 is result column 4. Later columns are ignored, which lets the
// extra pg_notify column of a write pass.
StoredObject ReadObject(const ClassDef& cls, const Result& res, int row) {
  StoredObject o;
  o.rowId = res.Int(row, 0);
  o.objectId = res.Text(row, 1);
  o.createDate = res.Int(row, 2);
  o.updateDate = res.Int(row, 3);
  o.values.resize(cls.columns.size());
  for (size_t i = 0; i < cls.columns.size(); ++i) {
    const int col = static_cast<int>(i + 4);
    if (res.Null(row, col)) continue;
    switch (cls.columns[i].type) {
      case ColumnType::Bool: o.values[i] = res.Text(row, col)[0] == 't'; break;
      case ColumnType::String: o.values[i] = std::string(res.Text(row, col)); break;
      default: o.values[i] = res.Int(row, col); break;
    }
  }
  return o;
}

// Expects seven columns: row id, three order values, hidden flag, level, update date. None may be
// NULL, and a ranking with fewer than three order keys still has to fill all three places.
RankRow ReadRankRow(const Result& res, int row) {
  RankRow r;
  r.rowId = res.Int(row, 0);
  for (int i = 0; i < 3; ++i) r.order[static_cast<size_t>(i)] = res.Int(row, 1 + i);
  r.hidden = res.Text(row, 4)[0] == 't';
  r.level = res.Int(row, 5);
  r.updateDate = res.Int(row, 6);
  return r;
}

// Each request borrows a session through Lease, while the watcher thread has one of its own
// outside the pool, as it sits waiting for notifications. mPoolMutex guards mFree; mWatchMutex
// guards mWatching and mListenReady.
class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections) : mUrl(url) {
    for (int i = 0; i < connections; ++i) {
      auto conn = std::make_unique<Conn>();
      conn->c = Connect(url);
      mFree.push_back(std::move(conn));
    }
  }
  // Only sessions back in mFree are closed, so all leases must have ended.
  ~PostgresStore() override {
    StopWatching();
    for (auto& conn : mFree) PQfinish(conn->c);
  }

  std::string Kind() const override { return "postgresql"; }

  void EnsureClass(const ClassDef& cls) override {
    SqlText sql(cls, Dialect::Postgres);
    Lease l(*this);
    auto statements = sql.CreateStatements();
    // two instances starting together must not race on CREATE TABLE
    Exec(l.c, "SELECT pg_advisory_lock(7301)", {});
    try {
      Exec(l.c, statements[0], {});
      Result have;
      Run(l.c, "SELECT column_name FROM information_schema.columns WHERE table_name = $1::text",
          {{ColumnType::String, cls.name}}, have);
      std::vector<std::string> names;
      for (int i = 0; i < have.Rows(); ++i) names.emplace_back(have.Text(i, 0));
      // Compared by name only: an existing column keeps its type, and one that has left the class
      // stays in the table.
      for (const auto& c : cls.columns)
        if (std::find(names.begin(), names.end(), c.name) == names.end())
          Exec(l.c,
               "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(c.name) + " " +
                   sql.ColumnSqlType(c.type),
               {});
      // Run after the ALTERs, so these statements can name columns that were just added.
      for (size_t i = 1; i < statements.size(); ++i) Exec(l.c, statements[i], {});
      Exec(l.c, "ANALYZE " + sql.Table(), {});
    } catch (...) {
      // The lock belongs to the session, not to a transaction, so a failure must release it too;
      // otherwise the session would return to the pool still holding it and block other instances.
      Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
      throw;
    }
    Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
  }

  StoredObject Insert(const ClassDef& cls, const RowValues& row, const std::string& objectId,
                      int64_t now) override {
    std::vector<BoundParam> params;
    std::string text =
        Notifying(cls, SqlText(cls, Dialect::Postgres).Insert(row, objectId, now, params), params);
    Lease l(*this);
    Result res;
    RunPrepared(l.c, text, params, res);
    if (res.Rows() != 1) throw std::runtime_error("postgresql: insert returned no row");
    return ReadObject(cls, res, 0);
  }

  std::optional<StoredObject> Update(const ClassDef& cls, const std::string& objectId,
                                     const RowValues& row, std::optional<int64_t> now) override {
    std::vector<BoundParam> params;
    std::string text =
        Notifying(cls, SqlText(cls, Dialect::Postgres).Update(row, objectId, now, params), params);
    Lease l(*this);
    Result res;
    RunPrepared(l.c, text, params, res);
    // The write matched no row, and in that case no notification was sent either.
    if (res.Rows() < 1) return std::nullopt;
    return ReadObject(cls, res, 0);
  }

  std::vector<StoredObject> Find(const ClassDef& cls, const Query& q) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).Find(q, params);
    Lease l(*this);
    Result res;
    Run(l.c, text, params, res);
    std::vector<StoredObject> out;
    for (int i = 0; i < res.Rows(); ++i) out.push_back(ReadObject(cls, res, i));
    return out;
  }

  int64_t Count(const ClassDef& cls, const Query& q) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).Count(q, params);
    Lease l(*this);
    Result res;
    Run(l.c, text, params, res);
    return res.Int(0, 0);
  }

  // Returns the rows in the order of rowIds, which the database does not promise for ANY; ids
  // without a row are left out.
  std::vector<StoredObject> FetchRows(const ClassDef& cls,
                                      const std::vector<int64_t>& rowIds) override {
    std::vector<StoredObject> out;
    if (rowIds.empty()) return out;
    SqlText sql(cls, Dialect::Postgres);
    // An array literal such as {4,9,2} goes in as a single parameter, so the statement text is the
    // same for any number of ids and is prepared only once per session.
    std::string list = "{";
    for (size_t i = 0; i < rowIds.size(); ++i) {
      if (i) list += ',';
      list += std::to_string(rowIds[i]);
    }
    list += "}";
    Lease l(*this);
    Result res;
    RunPrepared(l.c,
                "SELECT " + sql.SelectList() + " FROM " + sql.Table() +
                    " WHERE _id = ANY($1::int8[])",
                {{ColumnType::String, list}}, res);
    std::vector<StoredObject> found;
    for (int i = 0; i < res.Rows(); ++i) found.push_back(ReadObject(cls, res, i));
    for (int64_t id : rowIds)
      for (auto& o : found)
        if (o.rowId == id) {
          out.push_back(std::move(o));
          break;
        }
    return out;
  }

  void ScanRank(const ClassDef& cls, const std::function<void(const RankRow&)>& sink) override {
    // in slices of the row id, so a million rows never sit in one result in memory
    constexpr int SLICE = 50000;
    const std::string text = SqlText(cls, Dialect::Postgres).RankSelect() +
                             " WHERE _id > $1::int8 ORDER BY _id LIMIT " + std::to_string(SLICE);
    Lease l(*this);
    // Each slice continues after the last id seen, where OFFSET would step over the earlier rows
    // again. 120000 rows come as 50000, 50000 and 20000, and the short slice ends the loop; with
    // exactly 100000 a third, empty one does. The session stays leased while sink runs.
    int64_t last = 0;
    for (;;) {
      Result res;
      Run(l.c, text, {{ColumnType::Int, last}}, res);
      for (int i = 0; i < res.Rows(); ++i) {
        RankRow r = ReadRankRow(res, i);
        last = r.rowId;
        sink(r);
      }
      if (res.Rows() < SLICE) break;
    }
  }

  std::optional<RankRow> ReadRank(const ClassDef& cls, int64_t rowId) override {
    Lease l(*this);
    Result res;
    RunPrepared(l.c, SqlText(cls, Dialect::Postgres).RankSelect() + " WHERE _id = $1::int8",
                {{ColumnType::Int, rowId}}, res);
    if (res.Rows() < 1) return std::nullopt;
    return ReadRankRow(res, 0);
  }

  // Returns once this instance listens (or after five seconds without a database), so that a
  // rank index built afterwards misses no write.
  void WatchChanges(std::function<void(const std::string&, int64_t)> onChange,
                    std::function<void()> onReset) override {
    // Assigning to a std::thread that is still joinable ends the program, so a running watcher is
    // joined first.
    StopWatching();
    std::unique_lock lock(mWatchMutex);
    mWatching = true;
    mListenReady = false;
    // The thread blocks in Waiting until wait_for below releases the mutex, so its ready signal
    // cannot be missed.
    mWatcher = std::thread([this, onChange, onReset] { Listen(onChange, onReset); });
    mWatchCv.wait_for(lock, std::chrono::seconds(5), [&] { return mListenReady; });
  }

  void StopWatching() override {
    {
      std::lock_guard lock(mWatchMutex);
      mWatching = false;
    }
    mWatchCv.notify_all();
    if (mWatcher.joinable()) mWatcher.join();
  }

 private:
  static void Exec(Conn& c, const std::string& sql, const std::vector<BoundParam>& params) {
    Result r;
    Run(c, sql, params, r);
  }

  // Wraps a write so that one statement returns its rows and announces them. The write must return
  // _id, and its parameters must already be in params, since the prefix is appended after them.
  // Row 42 of a class Score sends "Score:42"; a write that matches nothing leaves w empty and
  // sends nothing.
  std::string Notifying(const ClassDef& cls, const std::string& write,
                        std::vector<BoundParam>& params) {
    SqlText sql(cls, Dialect::Postgres);
    std::string prefix = sql.Placeholder(params, ColumnType::String, cls.name + ":");
    return "WITH w AS (" + write + ") SELECT w.*, pg_notify('" + CHANNEL + "', " + prefix +
           " || w._id::text) FROM w";
  }

  // Sleeps up to ms, wakes early on StopWatching, and returns true while the watcher should go on;
  // 0 just reads the flag.
  bool Waiting(int ms) {
    std::unique_lock lock(mWatchMutex);
    mWatchCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !mWatching; });
    return mWatching;
  }

  void Listen(const std::function<void(const std::string&, int64_t)>& onChange,
              const std::function<void()>& onReset) {
    bool first = true;
    while (Waiting(first ? 0 : 1000)) {
      Conn conn;
      PGconn*& c = conn.c;
      try {
        c = Connect(mUrl);
        Exec(conn, std::string("LISTEN ") + CHANNEL, {});
      } catch (const std::exception&) {
        // Still null when Connect threw, as it finishes a failed connection itself; set when
        // LISTEN failed.
        if (c) PQfinish(c);
        continue;
      }
      // whatever was written while nobody listened is only known by reading everything again
      if (!first) onReset();
      // onReset runs after LISTEN, so writes made while everything is read again wait as
      // notifications and are handled below.
      first = false;
      {
        std::lock_guard lock(mWatchMutex);
        mListenReady = true;
      }
      mWatchCv.notify_all();
      while (Waiting(0)) {
        pollfd pfd{PQsocket(c), POLLIN, 0};
        // The timeout brings the loop back to the flag, so StopWatching waits about 200 ms at most
        // for an idle watcher.
        int rc = poll(&pfd, 1, 200);
        if (rc < 0 || (rc > 0 && !PQconsumeInput(c))) break;
        while (PGnotify* n = PQnotifies(c)) {
          std::string payload = n->extra;
          PQfreemem(n);
          // The last colon splits the payload, so a class name may contain colons itself.
          auto colon = payload.rfind(':');
          if (colon == std::string::npos) continue;
          // A bad id or a throwing handler costs only this notification; leaving the thread, the
          // exception would end the process.
          try {
            onChange(payload.substr(0, colon), std::stoll(payload.substr(colon + 1)));
          } catch (const std::exception&) {
          }
        }
        if (PQstatus(c) == CONNECTION_BAD) break;
      }
      PQfinish(c);
    }
  }

  // Borrows a session for one scope and returns it on any exit, exceptions included. owned must
  // stay declared before c, which is bound to what it points at.
  struct Lease {
    PostgresStore& s;
    std::unique_ptr<Conn> owned;
    Conn& c;
    explicit Lease(PostgresStore& store) : s(store), owned(Take(store)), c(*owned) {}
    ~Lease() {
      std::lock_guard lock(s.mPoolMutex);
      s.mFree.push_back(std::move(owned));
      s.mPoolCv.notify_one();
    }
    static std::unique_ptr<Conn> Take(PostgresStore& s) {
      std::unique_lock lock(s.mPoolMutex);
      // Waits without a time limit while all sessions are out, so a thread holding one lease
      // should not ask for another.
      s.mPoolCv.wait(lock, [&] { return !s.mFree.empty(); });
      auto conn = std::move(s.mFree.back());
      s.mFree.pop_back();
      return conn;
    }
  };

  std::string mUrl;
  std::mutex mPoolMutex;
  std::condition_variable mPoolCv;
  std::vector<std::unique_ptr<Conn>> mFree;

  std::mutex mWatchMutex;
  std::condition_variable mWatchCv;
  bool mWatching = false;
  bool mListenReady = false;
  std::thread mWatcher;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
  return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace qf::server
