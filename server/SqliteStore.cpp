// Objects in one SQLite file: WAL mode, every commit synced before it is acknowledged. One
// connection writes (SQLite takes one writer at a time anyway), committing the writes that
// arrive together in one transaction; a few more connections read in parallel, and two more of
// their own (opened when first needed) run the costly queries, each cut off at its time limit.
//
// Every write also notes the row it changed in a small log table, in the same transaction, so
// that another process's write (the admin tool's, another instance's) reaches the rank index as
// that one row, not as "reload everything".
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "SqlText.h"
#include "Store.h"

namespace qf::server {

namespace {

// One connection and the statements it has prepared, by their text: the same few queries come
// again and again, and preparing one costs more than running it. Statements are finalized only
// when the connection closes.
struct Db {
  static constexpr size_t MAX_CACHED = 128;
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache;
  // a costly connection's statement stops when its deadline passes (the progress handler)
  std::chrono::milliseconds timeout{0};
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  ~Db() {
    Forget();
    if (db) sqlite3_close_v2(db);
  }
  void Forget() {
    for (auto& [text, st] : cache) sqlite3_finalize(st);
    cache.clear();
  }
};

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    throw std::runtime_error("sqlite: " + msg + " in: " + sql);
  }
}

// A statement of the connection's cache for one use: reset and unbound when the use ends, so the
// next one starts clean even after an exception.
class Stmt {
 public:
  Stmt(Db& d, const std::string& sql) : mDb(d.db) {
    auto it = d.cache.find(sql);
    if (it != d.cache.end()) {
      mStmt = it->second;
      return;
    }
    if (sqlite3_prepare_v3(mDb, sql.c_str(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &mStmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(mStmt);
      Fail(mDb, "prepare " + sql);
    }
    // a full cache keeps what it has (some of it may be in use further up): this one is used once
    if (d.cache.size() >= Db::MAX_CACHED) mOwned = true;
    else d.cache.emplace(sql, mStmt);
  }
  ~Stmt() {
    if (mOwned) {
      sqlite3_finalize(mStmt);
      return;
    }
    sqlite3_reset(mStmt);
    sqlite3_clear_bindings(mStmt);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  void Bind(const std::vector<BoundParam>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
      const int n = static_cast<int>(i + 1);
      const auto& p = params[i];
      int rc;
      switch (p.type) {
        case ColumnType::Bool: rc = sqlite3_bind_int(mStmt, n, p.value.get<bool>() ? 1 : 0); break;
        case ColumnType::String: {
          const auto& s = p.value.get_ref<const std::string&>();
          if (p.blob) {
            rc =
                sqlite3_bind_blob(mStmt, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
          }
          rc = sqlite3_bind_text(mStmt, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
          break;
        }
        default: rc = sqlite3_bind_int64(mStmt, n, p.value.get<int64_t>()); break;
      }
      if (rc != SQLITE_OK) Fail(mDb, "bind");
    }
  }
  bool Step() {
    int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_INTERRUPT) throw QueryTimeout("sqlite: the query ran past its time limit");
    Fail(mDb, "step");
  }
  sqlite3_stmt* get() { return mStmt; }

 private:
  sqlite3* mDb;
  sqlite3_stmt* mStmt = nullptr;
  bool mOwned = false;
};

constexpr const char* CHANGES = "_qf_changes";
constexpr int64_t CHANGES_KEPT = 100000;  // the log keeps this many changes, the latest

StoredObject ReadObject(const ClassDef& cls, sqlite3_stmt* st) {
  StoredObject o;
  o.rowId = sqlite3_column_int64(st, 0);
  o.objectId = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  o.createDate = sqlite3_column_int64(st, 2);
  o.updateDate = sqlite3_column_int64(st, 3);
  o.values.resize(cls.columns.size());
  for (size_t i = 0; i < cls.columns.size(); ++i) {
    const int col = static_cast<int>(i + 4);
    if (sqlite3_column_type(st, col) == SQLITE_NULL) continue;
    switch (cls.columns[i].type) {
      case ColumnType::Bool: o.values[i] = sqlite3_column_int64(st, col) != 0; break;
      case ColumnType::String: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        o.values[i] = std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, col)));
        break;
      }
      default: o.values[i] = sqlite3_column_int64(st, col); break;
    }
  }
  return o;
}

RankRow ReadRankRow(sqlite3_stmt* st) {
  RankRow r;
  r.rowId = sqlite3_column_int64(st, 0);
  for (int i = 0; i < 3; ++i) r.order[static_cast<size_t>(i)] = sqlite3_column_int64(st, 1 + i);
  r.hidden = sqlite3_column_int64(st, 4) != 0;
  r.level = sqlite3_column_int64(st, 5);
  r.updateDate = sqlite3_column_int64(st, 6);
  return r;
}

class SqliteStore final : public Store {
 public:
  SqliteStore(const std::string& path, int readers) : mPath(path) {
    mWriter = Open(false);
    Exec(mWriter->db, "PRAGMA journal_mode=WAL");
    Exec(mWriter->db, "PRAGMA synchronous=FULL");
    Exec(mWriter->db, std::string("CREATE TABLE IF NOT EXISTS ") + CHANGES +
                          " (seq INTEGER PRIMARY KEY, cls TEXT NOT NULL, row INTEGER NOT NULL,"
                          " writer INTEGER NOT NULL)");
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&mWriterId), sizeof mWriterId) != 1)
      throw std::runtime_error("sqlite: no random bytes for the writer's id");
    // The log is copied back into the database by a thread of its own, not by whichever upload
    // happens to fill it: that copy and its sync took an upload from half a millisecond to 14.
    Exec(mWriter->db, "PRAGMA wal_autocheckpoint=0");
    for (int i = 0; i < readers; ++i) mReaders.push_back(Open(true));
    mCheckpointDb = Open(false);
    Exec(mCheckpointDb->db,
         "PRAGMA journal_mode=WAL");  // a connection that never looked would not checkpoint
    mCheckpointer = std::thread([this] { Checkpoints(); });
  }
  ~SqliteStore() override {
    StopWatching();
    {
      std::lock_guard lock(mCheckpointMutex);
      mClosing = true;
    }
    mCheckpointCv.notify_all();
    mCheckpointer.join();
  }

  std::string Kind() const override { return "sqlite"; }

  void EnsureClass(const ClassDef& cls) override {
    std::lock_guard lock(mWriteMutex);
    SqlText sql(cls, Dialect::Sqlite);
    auto statements = sql.CreateStatements();
    Exec(mWriter->db, statements[0]);
    std::vector<std::string> have;
    {
      Stmt st(*mWriter, "PRAGMA table_info(" + SqlText::Quote(cls.name) + ")");
      while (st.Step())
        have.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
    }
    for (const auto& c : cls.columns)
      if (std::find(have.begin(), have.end(), c.name) == have.end())
        Exec(mWriter->db, "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(c.name) +
                              " " + sql.ColumnSqlType(c.type));
    // a table from before rows had owners: its rows keep no secret and stay open to updates
    if (std::find(have.begin(), have.end(), OWNER_COLUMN) == have.end())
      Exec(mWriter->db,
           "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(OWNER_COLUMN) + " TEXT");
    // a table from before rows carried runs: its rows have none
    if (cls.runs && std::find(have.begin(), have.end(), RUN_COLUMN) == have.end())
      Exec(mWriter->db,
           "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(RUN_COLUMN) + " BLOB");
    for (size_t i = 1; i < statements.size(); ++i) Exec(mWriter->db, statements[i]);
    Exec(mWriter->db, "ANALYZE");
    mDataVersion = DataVersion();
  }

  StoredObject Insert(const ClassDef& cls, const RowValues& row, const std::string& objectId,
                      int64_t now, const std::string& ownerHash, const SeenWrite* seen) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).Insert(row, objectId, now, ownerHash, params);
    StoredObject o;
    Write([&] {
      if (seen) Enter(*seen);
      Stmt st(*mWriter, text);
      st.Bind(params);
      if (!st.Step()) throw std::runtime_error("sqlite: insert returned no row");
      o = ReadObject(cls, st.get());
      while (st.Step()) {
      }
      LogChange(cls, o.rowId);
    });
    return o;
  }

  std::optional<StoredObject> Update(const ClassDef& cls, const std::string& objectId,
                                     const RowValues& row, std::optional<int64_t> now,
                                     const SeenWrite* seen) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).Update(row, objectId, now, params);
    std::optional<StoredObject> o;
    Write([&] {
      if (seen) Enter(*seen);
      Stmt st(*mWriter, text);
      st.Bind(params);
      if (!st.Step()) return;
      o = ReadObject(cls, st.get());
      while (st.Step()) {
      }
      LogChange(cls, o->rowId);
    });
    return o;
  }

  void EnsureWriteRecord() override {
    std::lock_guard lock(mWriteMutex);
    Exec(mWriter->db, std::string("CREATE TABLE IF NOT EXISTS \"") + WRITE_RECORD_TABLE +
                          "\" (signature TEXT PRIMARY KEY, until INTEGER NOT NULL) WITHOUT ROWID");
    Exec(mWriter->db, std::string("CREATE INDEX IF NOT EXISTS \"") + WRITE_RECORD_TABLE +
                          "_until\" ON \"" + WRITE_RECORD_TABLE + "\" (until)");
    mDataVersion = DataVersion();
  }

  // In the same group commit as the writes themselves: synced before anybody is answered.
  bool RecordWrite(const std::string& signature, int64_t until) override {
    bool fresh = false;
    Write([&] { fresh = TryEnter(signature, until); });
    return fresh;
  }

  int64_t ForgetWritesBefore(int64_t now) override {
    int64_t gone = 0;
    Write([&] {
      Stmt st(*mWriter, std::string("DELETE FROM \"") + WRITE_RECORD_TABLE + "\" WHERE until < ?1");
      st.Bind({{ColumnType::Int, now}});
      st.Step();
      gone = sqlite3_changes(mWriter->db);
    });
    return gone;
  }

  std::optional<StoredRun> ReadRun(const ClassDef& cls, const std::string& objectId) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).RunSelect(objectId, params);
    Lease r(*this);
    Stmt st(*r.db, text);
    st.Bind(params);
    if (!st.Step()) return std::nullopt;
    StoredRun run;
    if (sqlite3_column_type(st.get(), 0) != SQLITE_NULL) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.get(), 0));
      run.record =
          std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    }
    run.hidden = sqlite3_column_int64(st.get(), 1) != 0;
    return run;
  }

  std::optional<RowOwner> ReadOwner(const ClassDef& cls, const std::string& objectId) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).OwnerSelect(objectId, params);
    Lease r(*this);
    Stmt st(*r.db, text);
    st.Bind(params);
    if (!st.Step()) return std::nullopt;
    RowOwner o;
    if (sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
      o.hash = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    o.hidden = sqlite3_column_int64(st.get(), 1) != 0;
    return o;
  }

  std::vector<StoredObject> Find(const ClassDef& cls, const Query& q, Lane lane) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).Find(q, params);
    Lease r(*this, lane);
    Stmt st(*r.db, text);
    st.Bind(params);
    std::vector<StoredObject> out;
    while (st.Step()) out.push_back(ReadObject(cls, st.get()));
    return out;
  }

  int64_t Count(const ClassDef& cls, const Query& q, Lane lane) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Sqlite).Count(q, params);
    Lease r(*this, lane);
    Stmt st(*r.db, text);
    st.Bind(params);
    return st.Step() ? sqlite3_column_int64(st.get(), 0) : 0;
  }

  std::vector<StoredObject> FetchRows(const ClassDef& cls,
                                      const std::vector<int64_t>& rowIds) override {
    std::vector<StoredObject> out;
    if (rowIds.empty()) return out;
    out.reserve(rowIds.size());
    // one prepared seek per row: cheaper than an IN list, which SQLite first sorts into a
    // temporary b-tree, and the rows come out in the order asked for
    SqlText sql(cls, Dialect::Sqlite);
    Lease r(*this);
    Stmt st(*r.db, "SELECT " + sql.SelectList() + " FROM " + sql.Table() + " WHERE _id = ?1");
    for (int64_t id : rowIds) {
      sqlite3_bind_int64(st.get(), 1, id);
      if (st.Step()) out.push_back(ReadObject(cls, st.get()));
      sqlite3_reset(st.get());
    }
    return out;
  }

  void SetCostlyLane(int connections, std::chrono::milliseconds timeout) override {
    std::lock_guard lock(mPoolMutex);
    mCostlyWanted = std::max(1, connections);
    mCostlyTimeout = timeout;
  }

  std::pair<int64_t, int64_t> RowIdRange(const ClassDef& cls) override {
    Lease r(*this);
    Stmt st(*r.db, "SELECT MIN(_id), MAX(_id) FROM " + SqlText::Quote(cls.name));
    if (!st.Step()) return {0, 0};
    return {sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1)};
  }

  void ScanRank(const ClassDef& cls, int64_t from, int64_t to,
                const std::function<void(const RankRow&)>& sink) override {
    std::vector<BoundParam> params{{ColumnType::Int, from}, {ColumnType::Int, to}};
    Lease r(*this);
    Stmt st(*r.db, SqlText(cls, Dialect::Sqlite).RankSelect() + " WHERE _id BETWEEN ?1 AND ?2");
    st.Bind(params);
    while (st.Step()) sink(ReadRankRow(st.get()));
  }

  std::optional<RankRow> ReadRank(const ClassDef& cls, int64_t rowId) override {
    std::vector<BoundParam> params{{ColumnType::Int, rowId}};
    Lease r(*this);
    Stmt st(*r.db, SqlText(cls, Dialect::Sqlite).RankSelect() + " WHERE _id = ?1");
    st.Bind(params);
    if (!st.Step()) return std::nullopt;
    return ReadRankRow(st.get());
  }

  // Another process (the admin tool, another instance) wrote the file when the writer's
  // data_version moves: our own writes do not move it. Its changes are then read from the log,
  // row by row; only when the log no longer reaches back to the last change seen (more than
  // CHANGES_KEPT writes in one look) is everything reloaded.
  void WatchChanges(std::function<void(const std::string&, int64_t)> onChange,
                    std::function<void()> onReset) override {
    StopWatching();
    {
      std::lock_guard w(mWriteMutex);
      mDataVersion = DataVersion();
      mSeenChange = MaxChange();
    }
    mWatching = true;
    mWatcher = std::thread([this, onChange, onReset] {
      std::unique_lock lock(mWatchMutex);
      while (mWatching) {
        mWatchCv.wait_for(lock, std::chrono::milliseconds(100));
        if (!mWatching) break;
        std::vector<std::pair<std::string, int64_t>> changed;
        bool lost = false;
        try {
          std::lock_guard w(mWriteMutex);
          // the newest change first, the version second: with the version unchanged, nobody
          // else has written since the last look, so everything up to that change is our own
          const int64_t newest = MaxChange();
          const int64_t v = DataVersion();
          if (v == mDataVersion) {
            mSeenChange = std::max(mSeenChange, newest);
            continue;
          }
          mDataVersion = v;
          lost = ForeignChanges(changed);
        } catch (const std::exception&) {
          continue;  // a busy or broken file: the next look tries again
        }
        lock.unlock();
        if (lost) onReset();
        else
          for (const auto& [cls, row] : changed) onChange(cls, row);
        lock.lock();
      }
    });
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
  // Group commit. Each write waits in a queue; whoever finds no batch running takes everything
  // queued and runs it in one transaction, each write in a savepoint of its own, so the whole
  // batch costs one sync of the log. A write is answered only once its batch is committed; one
  // that fails is undone alone and gets its own error.
  struct WriteJob {
    const std::function<void()>* run;
    std::exception_ptr error;
    bool done = false;
  };

  void Write(const std::function<void()>& run) {
    WriteJob job{&run};
    std::unique_lock lock(mQueueMutex);
    mQueue.push_back(&job);
    while (!job.done) {
      if (mLeading) {
        mQueueCv.wait(lock);
        continue;
      }
      mLeading = true;
      std::vector<WriteJob*> batch;
      batch.swap(mQueue);
      lock.unlock();
      try {
        RunBatch(batch);
      } catch (...) {
        for (WriteJob* j : batch)
          if (!j->error) j->error = std::current_exception();
      }
      lock.lock();
      for (WriteJob* j : batch) j->done = true;
      mLeading = false;
      mQueueCv.notify_all();
    }
    if (job.error) std::rethrow_exception(job.error);
  }

  void RunBatch(const std::vector<WriteJob*>& batch) {
    std::lock_guard lock(mWriteMutex);
    auto step = [&](const char* sql) {
      Stmt st(*mWriter, sql);
      st.Step();
    };
    try {
      step("BEGIN IMMEDIATE");
    } catch (...) {
      for (WriteJob* j : batch) j->error = std::current_exception();
      return;
    }
    for (WriteJob* j : batch) {
      try {
        step("SAVEPOINT w");
        (*j->run)();
        step("RELEASE w");
      } catch (...) {
        j->error = std::current_exception();
        if (sqlite3_get_autocommit(mWriter->db)) {
          // SQLite undid the whole transaction (a full disk, an I/O error): nothing of this
          // batch is written, and no write of it may be answered as if it were
          for (WriteJob* other : batch)
            if (!other->error) other->error = j->error;
          return;
        }
        try {
          step("ROLLBACK TO w");
          step("RELEASE w");
        } catch (...) {
        }
      }
    }
    try {
      step("COMMIT");
    } catch (...) {
      for (WriteJob* j : batch)
        if (!j->error) j->error = std::current_exception();
      sqlite3_exec(mWriter->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }

  std::unique_ptr<Db> Open(bool readOnly) {
    auto d = std::make_unique<Db>();
    int flags = SQLITE_OPEN_NOMUTEX |
                (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(mPath.c_str(), &d->db, flags, nullptr) != SQLITE_OK)
      Fail(d->db, "open " + mPath);
    sqlite3_busy_timeout(d->db, 5000);
    return d;
  }

  // A passive checkpoint waits for nobody: it copies what no reader still needs, and the log
  // starts over from the front once everything is copied.
  void Checkpoints() {
    std::unique_lock lock(mCheckpointMutex);
    while (!mClosing) {
      mCheckpointCv.wait_for(lock, std::chrono::milliseconds(200));
      if (mClosing) break;
      lock.unlock();
      sqlite3_wal_checkpoint_v2(mCheckpointDb->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                nullptr);
      lock.lock();
    }
  }

  // Within a write job: the signature into the record of writes, false when it is there already.
  bool TryEnter(const std::string& signature, int64_t until) {
    Stmt st(*mWriter, std::string("INSERT OR IGNORE INTO \"") + WRITE_RECORD_TABLE +
                          "\" (signature, until) VALUES (?1, ?2)");
    st.Bind({{ColumnType::String, signature}, {ColumnType::Int, until}});
    st.Step();
    return sqlite3_changes(mWriter->db) == 1;
  }
  // The same for a client's write: a copy is refused, and its job (a savepoint) undone.
  void Enter(const SeenWrite& seen) {
    if (!TryEnter(seen.signature, seen.until))
      throw ApiError(401, "REPLAYED", "this request was already received");
  }

  int64_t DataVersion() {
    Stmt st(*mWriter, "PRAGMA data_version");
    return st.Step() ? sqlite3_column_int64(st.get(), 0) : 0;
  }

  // On the writer, inside a write's savepoint; now and then the oldest changes are dropped.
  void LogChange(const ClassDef& cls, int64_t rowId) {
    std::vector<BoundParam> params{{ColumnType::String, cls.name},
                                   {ColumnType::Int, rowId},
                                   {ColumnType::Int, mWriterId}};
    Stmt st(*mWriter,
            std::string("INSERT INTO ") + CHANGES + " (cls, row, writer) VALUES (?1, ?2, ?3)");
    st.Bind(params);
    st.Step();
    if (++mChangesLogged % 4096 == 0) {
      std::vector<BoundParam> keep{{ColumnType::Int, CHANGES_KEPT}};
      Stmt prune(*mWriter, std::string("DELETE FROM ") + CHANGES +
                               " WHERE seq <= (SELECT MAX(seq) FROM " + CHANGES + ") - ?1");
      prune.Bind(keep);
      prune.Step();
    }
  }

  int64_t MaxChange() {
    Stmt st(*mWriter, std::string("SELECT MAX(seq) FROM ") + CHANGES);
    return st.Step() ? sqlite3_column_int64(st.get(), 0) : 0;
  }

  // The changes of other writers since the last one seen; true when some were dropped from the
  // log before we could read them.
  bool ForeignChanges(std::vector<std::pair<std::string, int64_t>>& out) {
    {
      Stmt st(*mWriter, std::string("SELECT MIN(seq) FROM ") + CHANGES);
      const int64_t oldest = st.Step() ? sqlite3_column_int64(st.get(), 0) : 0;
      if (oldest > mSeenChange + 1) {
        mSeenChange = MaxChange();
        return true;
      }
    }
    std::vector<BoundParam> params{{ColumnType::Int, mSeenChange}};
    Stmt st(*mWriter, std::string("SELECT seq, cls, row, writer FROM ") + CHANGES +
                          " WHERE seq > ?1 ORDER BY seq");
    st.Bind(params);
    while (st.Step()) {
      mSeenChange = sqlite3_column_int64(st.get(), 0);
      if (sqlite3_column_int64(st.get(), 3) == mWriterId) continue;
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)),
                       sqlite3_column_int64(st.get(), 2));
    }
    return false;
  }

  // A reader of the lane for one use. The costly lane opens its connections as it needs them,
  // up to its number, and arms each statement's deadline.
  struct Lease {
    SqliteStore& s;
    Db* db;
    Lane lane;
    explicit Lease(SqliteStore& store, Lane l = Lane::Quick) : s(store), lane(l) {
      std::unique_lock lock(s.mPoolMutex);
      auto& pool = lane == Lane::Costly ? s.mCostly : s.mReaders;
      if (lane == Lane::Costly && pool.empty() && s.mCostlyOpen < s.mCostlyWanted) {
        ++s.mCostlyOpen;
        lock.unlock();
        try {
          owned = s.Open(true);
        } catch (...) {
          std::lock_guard again(s.mPoolMutex);
          --s.mCostlyOpen;
          throw;
        }
        sqlite3_progress_handler(owned->db, 1000, &SqliteStore::PastDeadline, owned.get());
        lock.lock();
      } else {
        s.mPoolCv.wait(lock, [&] { return !pool.empty(); });
        owned = std::move(pool.back());
        pool.pop_back();
      }
      db = owned.get();
      if (lane == Lane::Costly) db->deadline = std::chrono::steady_clock::now() + s.mCostlyTimeout;
    }
    ~Lease() {
      std::lock_guard lock(s.mPoolMutex);
      (lane == Lane::Costly ? s.mCostly : s.mReaders).push_back(std::move(owned));
      s.mPoolCv.notify_all();
    }
    std::unique_ptr<Db> owned;
  };

  static int PastDeadline(void* p) {
    return std::chrono::steady_clock::now() > static_cast<Db*>(p)->deadline ? 1 : 0;
  }

  std::string mPath;
  std::mutex mQueueMutex;
  std::condition_variable mQueueCv;
  std::vector<WriteJob*> mQueue;
  bool mLeading = false;
  std::mutex mWriteMutex;
  std::unique_ptr<Db> mWriter;
  std::mutex mPoolMutex;
  std::condition_variable mPoolCv;
  std::vector<std::unique_ptr<Db>> mReaders;
  std::vector<std::unique_ptr<Db>> mCostly;
  int mCostlyWanted = 2, mCostlyOpen = 0;
  std::chrono::milliseconds mCostlyTimeout{2000};

  std::unique_ptr<Db> mCheckpointDb;
  std::thread mCheckpointer;
  std::mutex mCheckpointMutex;
  std::condition_variable mCheckpointCv;
  bool mClosing = false;

  std::mutex mWatchMutex;
  std::condition_variable mWatchCv;
  bool mWatching = false;
  std::thread mWatcher;
  int64_t mDataVersion = 0;
  int64_t mSeenChange = 0;
  int64_t mWriterId = 0;
  uint64_t mChangesLogged = 0;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections);

std::unique_ptr<Store> OpenStore(const std::string& url, int connections) {
  if (url.rfind("sqlite:", 0) == 0) {
    std::string path = url.substr(7);
    if (path.empty()) throw std::runtime_error("--db sqlite:PATH needs a path");
    return std::make_unique<SqliteStore>(path, connections);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(url, connections);
  throw std::runtime_error("--db must be sqlite:PATH or postgresql://...");
}

}  // namespace qf::server
