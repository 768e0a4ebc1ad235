// Objects in PostgreSQL through libpq. Every write also sends NOTIFY with "class:rowid" in the
// same statement, so every server instance on the database hears it once it is committed. The
// costly queries run on sessions of their own (opened when first needed) whose statement_timeout
// cuts them off.
#include <endian.h>
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "SqlText.h"
#include "Store.h"

namespace qf::server {

namespace {

// Listen uses this name as a bare identifier and Notifying uses it as a string literal. PostgreSQL
// folds only the bare identifier to lower case, so a name with capitals would make the two sides
// use different channels.
constexpr const char* CHANNEL = "quilbyfardon_changes";

// Owns one PGresult and clears it on every way out, exceptions included; PQclear accepts null, so
// a Result that was never filled is fine. Hand it on by reference, since the pointer has one
// owner. What Text returns points into the result and ends with it.
struct Result {
  PGresult* r = nullptr;
  ~Result() { PQclear(r); }
  int Rows() const { return PQntuples(r); }
  bool Null(int row, int col) const { return PQgetisnull(r, row, col) != 0; }
  const char* Text(int row, int col) const { return PQgetvalue(r, row, col); }
  // libpq gives NULL as an empty string, on which stoll throws, so a column that may be NULL needs
  // a Null check first.
  int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
};

// The loop variable is unsigned so that bytes above 127 give an index from 0 to 15. The high half
// comes first: byte 175 becomes "af", from 175 >> 4 = 10 and 175 & 15 = 15.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads two digits at a time in either case: "4a" gives 4 * 16 + 10 = 74. A last digit without a
// partner is ignored, and any other character throws.
std::string Unhex(const char* text, size_t n) {
  std::string out;
  out.reserve(n / 2);
  for (size_t i = 0; i + 1 < n; i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) throw std::runtime_error("postgresql: a run record that is not hex");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Values go to the server as text. A blob is sent as hex digits, because a C string would end at
// its first zero byte.
std::string ParamText(const BoundParam& p) {
  if (p.blob) return Hex(p.value.get_ref<const std::string&>());
  switch (p.type) {
    case ColumnType::Bool: return p.value.get<bool>() ? "true" : "false";
    case ColumnType::String: return p.value.get<std::string>();
    default: return std::to_string(p.value.get<int64_t>());
  }
}

// The caller owns the returned session and must PQfinish it. On failure nothing is left to close,
// which Listen relies on.
PGconn* Connect(const std::string& url) {
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // PQerrorMessage points into the connection, so the text is copied before PQfinish frees it.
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

// The pointers borrow from texts, which must stay alive and unchanged until the libpq call that
// uses them has returned.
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
  // Maps the whole SQL text to its name on the server. It must match what the session really
  // holds, so it is cleared whenever the session is reset or its statements are dropped.
  std::unordered_map<std::string, std::string> prepared;
  // Not set back when statements are dropped, so a name isn't used twice on one session.
  int named = 0;
  std::string setup;  // run again on a fresh session (the costly lane's statement_timeout)
};

// Returns only for a finished command or a set of rows and throws for every other failure. A
// statement stopped by its time limit leaves the session usable, so that case skips the reset; a
// broken connection is reset before the throw, but the failed statement isn't retried.
void Check(Conn& conn, Result& out) {
  ExecStatusType st = PQresultStatus(out.r);
  if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return;
  std::string msg = PQresultErrorMessage(out.r);
  const char* state = PQresultErrorField(out.r, PG_DIAG_SQLSTATE);
  if (state && std::strcmp(state, "57014") == 0)  // query_canceled: the statement timeout
    throw QueryTimeout("postgresql: the query ran past its time limit");
  if (PQstatus(conn.c) == CONNECTION_BAD) {
    PQreset(conn.c);  // the next request gets a fresh session, which has prepared nothing
    conn.prepared.clear();
    if (!conn.setup.empty() && PQstatus(conn.c) == CONNECTION_OK)
      PQclear(PQexec(conn.c, conn.setup.c_str()));
  }
  throw std::runtime_error("postgresql: " + msg);
}

// Parameter types are left to the server, which is why the statements here write casts such as
// $1::text. PQexecParams accepts one statement per call, so several must be run one by one.
void Run(Conn& conn, const std::string& sql, const std::vector<BoundParam>& params, Result& out) {
  auto texts = ParamTexts(params);
  auto ptrs = Pointers(texts);
  out.r = PQexecParams(conn.c, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(),
                       nullptr, nullptr, 0);
  Check(conn, out);
}

// The hot statements (a row by id, a page of rows, a write) are parsed and planned once per
// session; everything else is planned with its values each time.
void RunPrepared(Conn& conn, const std::string& sql, const std::vector<BoundParam>& params,
                 Result& out) {
  // The lookup is by exact text, so values belong in params: a value written into the SQL would
  // make a new entry for each one.
  auto it = conn.prepared.find(sql);
  if (it == conn.prepared.end()) {
    // With 256 statements held, the next new text drops them all. The map is cleared only after
    // the server has confirmed, so the two can't disagree.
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
    // Entered only once the server has accepted the statement; one that failed to prepare is
    // prepared again next time.
    it = conn.prepared.emplace(sql, name).first;
  }
  auto texts = ParamTexts(params);
  auto ptrs = Pointers(texts);
  out.r = PQexecPrepared(conn.c, it->second.c_str(), static_cast<int>(ptrs.size()), ptrs.data(),
                         nullptr, nullptr, 0);
  Check(conn, out);
}

// Reads by position: row id, object id, create date, update date, then the class's columns in
// their declared order, so column i sits at i + 4. The select list must keep that order; further
// columns, such as the one Notifying adds, are ignored.
StoredObject ReadObject(const ClassDef& cls, const Result& res, int row) {
  StoredObject o;
  o.rowId = res.Int(row, 0);
  o.objectId = res.Text(row, 1);
  o.createDate = res.Int(row, 2);
  o.updateDate = res.Int(row, 3);
  // Sized up front so that values[i] belongs to cls.columns[i] even where a NULL leaves the entry
  // as it was made.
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

// Expects the seven columns in the same order as ScanRank's c0 to c6, so a change to RankSelect
// has to be followed here and in CopyReader.
RankRow ReadRankRow(const Result& res, int row) {
  RankRow r;
  r.rowId = res.Int(row, 0);
  for (int i = 0; i < 3; ++i) r.order[static_cast<size_t>(i)] = res.Int(row, 1 + i);
  r.hidden = res.Text(row, 4)[0] == 't';
  r.level = res.Int(row, 5);
  r.updateDate = res.Int(row, 6);
  return r;
}

// Callers share two pools of sessions, one opened at construction and one for costly queries that
// grows on demand, and borrow from them through a Lease. The change watcher has its own thread and
// a session outside both pools, so waiting for notifications takes none from the requests.
class PostgresStore final : public Store {
 public:
  // Opens all quick sessions at once and throws if one can't connect. connections must be at least
  // 1, as a quick Lease waits for a session to come back and never opens one.
  PostgresStore(const std::string& url, int connections) : mUrl(url) {
    for (int i = 0; i < connections; ++i) {
      auto conn = std::make_unique<Conn>();
      conn->c = Connect(url);
      mFree.push_back(std::move(conn));
    }
  }
  ~PostgresStore() override {
    // The watcher thread uses this object's members, so it has to end before anything is torn
    // down. The pools hold only returned sessions, so no Lease may be out by now.
    StopWatching();
    for (auto& conn : mFree) PQfinish(conn->c);
    for (auto& conn : mCostly) PQfinish(conn->c);
  }

  std::string Kind() const override { return "postgresql"; }

  // Creates the table if needed, adds the columns it lacks, then runs the remaining statements. It
  // only adds: columns the class no longer declares stay, and existing ones keep their type.
  void EnsureClass(const ClassDef& cls) override {
    SqlText sql(cls, Dialect::Postgres);
    Lease l(*this);
    auto statements = sql.CreateStatements();
    // two instances starting together must not race on CREATE TABLE
    Exec(l.c, "SELECT pg_advisory_lock(7301)", {});
    // The advisory lock belongs to the session, not to a transaction, so an error doesn't release
    // it. Lock and unlock must use the same lease, and both ways out must unlock, or the pooled
    // session would go on blocking other instances.
    try {
      Exec(l.c, statements[0], {});
      Result have;
      Run(l.c, "SELECT column_name FROM information_schema.columns WHERE table_name = $1::text",
          {{ColumnType::String, cls.name}}, have);
      std::vector<std::string> names;
      for (int i = 0; i < have.Rows(); ++i) names.emplace_back(have.Text(i, 0));
      for (const auto& c : cls.columns)
        if (std::find(names.begin(), names.end(), c.name) == names.end())
          Exec(l.c,
               "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(c.name) + " " +
                   sql.ColumnSqlType(c.type),
               {});
      // a table from before rows had owners: its rows keep no secret and stay open to updates
      if (std::find(names.begin(), names.end(), OWNER_COLUMN) == names.end())
        Exec(l.c,
             "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(OWNER_COLUMN) + " TEXT",
             {});
      // a table from before rows carried runs: its rows have none
      if (cls.runs && std::find(names.begin(), names.end(), RUN_COLUMN) == names.end())
        Exec(l.c,
             "ALTER TABLE " + sql.Table() + " ADD COLUMN " + SqlText::Quote(RUN_COLUMN) + " BYTEA",
             {});
      // These wait until the missing columns are added, so that a statement naming a new column
      // finds it in an older table too.
      for (size_t i = 1; i < statements.size(); ++i) Exec(l.c, statements[i], {});
      Exec(l.c, "ANALYZE " + sql.Table(), {});
    } catch (...) {
      Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
      throw;
    }
    Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
  }

  StoredObject Insert(const ClassDef& cls, const RowValues& row, const std::string& objectId,
                      int64_t now, const std::string& ownerHash, const SeenWrite* seen) override {
    std::vector<BoundParam> params;
    // The write's text is built before Notifying runs, so its parameters are numbered ahead of the
    // class prefix. All this happens before the lease, which keeps the session borrowed only for
    // the database work.
    std::string text =
        Notifying(cls,
                  SqlText(cls, Dialect::Postgres).Insert(row, objectId, now, ownerHash, params),
                  params);
    Lease l(*this);
    Result res;
    WithSeen(l.c, seen, [&] { RunPrepared(l.c, text, params, res); });
    if (res.Rows() != 1) throw std::runtime_error("postgresql: insert returned no row");
    return ReadObject(cls, res, 0);
  }

  std::optional<StoredObject> Update(const ClassDef& cls, const std::string& objectId,
                                     const RowValues& row, std::optional<int64_t> now,
                                     const SeenWrite* seen) override {
    std::vector<BoundParam> params;
    std::string text =
        Notifying(cls, SqlText(cls, Dialect::Postgres).Update(row, objectId, now, params), params);
    Lease l(*this);
    Result res;
    WithSeen(l.c, seen, [&] { RunPrepared(l.c, text, params, res); });
    // No row matched the object id. This isn't an exception, so WithSeen has already committed the
    // signature, and the same request sent again counts as a copy.
    if (res.Rows() < 1) return std::nullopt;
    return ReadObject(cls, res, 0);
  }

  void EnsureWriteRecord() override {
    Lease l(*this);
    // The same lock number as in EnsureClass, so the two kinds of setup also wait for each other
    // across instances.
    Exec(l.c, "SELECT pg_advisory_lock(7301)", {});
    try {
      Exec(l.c,
           std::string("CREATE TABLE IF NOT EXISTS \"") + WRITE_RECORD_TABLE +
               "\" (signature TEXT PRIMARY KEY, until INT8 NOT NULL)",
           {});
      // Lets ForgetWritesBefore find expired entries without reading the whole table.
      Exec(l.c,
           std::string("CREATE INDEX IF NOT EXISTS \"") + WRITE_RECORD_TABLE + "_until\" ON \"" +
               WRITE_RECORD_TABLE + "\" (until)",
           {});
    } catch (...) {
      Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
      throw;
    }
    Exec(l.c, "SELECT pg_advisory_unlock(7301)", {});
  }

  // Committed before it returns: every instance on the database sees it from then on.
  bool RecordWrite(const std::string& signature, int64_t until) override {
    Lease l(*this);
    return Enter(l.c, signature, until);
  }

  // The bound is exclusive: with now = 1000 an entry until 999 goes and one until 1000 stays.
  // Returns how many were removed.
  int64_t ForgetWritesBefore(int64_t now) override {
    Lease l(*this);
    Result res;
    Run(l.c, std::string("DELETE FROM \"") + WRITE_RECORD_TABLE + "\" WHERE until < $1::int8",
        {{ColumnType::Int, now}}, res);
    const char* n = PQcmdTuples(res.r);
    return n && *n ? std::stoll(n) : 0;
  }

  // No value means there is no such row; a row without a run comes back with an empty record.
  std::optional<StoredRun> ReadRun(const ClassDef& cls, const std::string& objectId) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).RunSelect(objectId, params);
    Lease l(*this);
    Result res;
    RunPrepared(l.c, text, params, res);
    if (res.Rows() < 1) return std::nullopt;
    StoredRun run;
    // The query delivers the bytes as hex text, so the length passed on counts digits, two for
    // each byte.
    if (!res.Null(0, 0))
      run.record = Unhex(res.Text(0, 0), static_cast<size_t>(PQgetlength(res.r, 0, 0)));
    run.hidden = !res.Null(0, 1) && res.Text(0, 1)[0] == 't';
    return run;
  }

  std::optional<RowOwner> ReadOwner(const ClassDef& cls, const std::string& objectId) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).OwnerSelect(objectId, params);
    Lease l(*this);
    Result res;
    RunPrepared(l.c, text, params, res);
    if (res.Rows() < 1) return std::nullopt;
    RowOwner o;
    // A row without an owner keeps an empty hash, which differs from the missing row above.
    if (!res.Null(0, 0)) o.hash = res.Text(0, 0);
    o.hidden = !res.Null(0, 1) && res.Text(0, 1)[0] == 't';
    return o;
  }

  // The text goes through Run, so it is planned with its actual values. On the costly lane it may
  // end in QueryTimeout.
  std::vector<StoredObject> Find(const ClassDef& cls, const Query& q, Lane lane) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).Find(q, params);
    Lease l(*this, lane);
    Result res;
    Run(l.c, text, params, res);
    std::vector<StoredObject> out;
    for (int i = 0; i < res.Rows(); ++i) out.push_back(ReadObject(cls, res, i));
    return out;
  }

  int64_t Count(const ClassDef& cls, const Query& q, Lane lane) override {
    std::vector<BoundParam> params;
    std::string text = SqlText(cls, Dialect::Postgres).Count(q, params);
    Lease l(*this, lane);
    Result res;
    Run(l.c, text, params, res);
    return res.Int(0, 0);
  }

  // Returns the rows in the order of rowIds and leaves out ids that no longer exist.
  std::vector<StoredObject> FetchRows(const ClassDef& cls,
                                      const std::vector<int64_t>& rowIds) override {
    std::vector<StoredObject> out;
    if (rowIds.empty()) return out;
    SqlText sql(cls, Dialect::Postgres);
    // All ids travel as one array parameter, 7 and 9 as "{7,9}". The SQL text is then the same for
    // any number of ids, and one prepared statement serves them all.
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
    // ANY promises no order, so the requested one is restored here. The work grows with the
    // product of both lengths, which suits a page of rows rather than a whole table.
    for (int64_t id : rowIds)
      for (auto& o : found)
        if (o.rowId == id) {
          out.push_back(std::move(o));
          break;
        }
    return out;
  }

  void SetCostlyLane(int connections, std::chrono::milliseconds timeout) override {
    std::lock_guard lock(mPoolMutex);
    // At least one, because a costly Lease with no session to open or wait for would never return.
    // The timeout applies to sessions opened from now on; open ones keep theirs.
    mCostlyWanted = std::max(1, connections);
    mCostlyTimeout = timeout;
  }

  std::pair<int64_t, int64_t> RowIdRange(const ClassDef& cls) override {
    Lease l(*this);
    Result res;
    // MIN and MAX of an empty table are NULL, which Int can't read; COALESCE turns that into the
    // range 0 to 0.
    Run(l.c, "SELECT COALESCE(MIN(_id), 0), COALESCE(MAX(_id), 0) FROM " + SqlText::Quote(cls.name),
        {}, res);
    return {res.Int(0, 0), res.Int(0, 1)};
  }

  // Streamed as binary COPY: no result of the whole slice sits in memory, and no number is
  // parsed from text. The bounds are numbers of ours, written into the statement.
  void ScanRank(const ClassDef& cls, int64_t from, int64_t to,
                const std::function<void(const RankRow&)>& sink) override {
    // The casts fix every field at 8 bytes, or 1 for the boolean, the only widths CopyReader
    // accepts. BETWEEN includes both ends, so a slice of 1 to 1000 is followed by one from 1001.
    const std::string text =
        "COPY (SELECT c0::int8, c1::int8, c2::int8, c3::int8, c4::boolean, c5::int8, c6::int8 "
        "FROM (" +
        SqlText(cls, Dialect::Postgres).RankSelect() + " WHERE _id BETWEEN " +
        std::to_string(from) + " AND " + std::to_string(to) +
        ") AS s (c0, c1, c2, c3, c4, c5, c6)) TO STDOUT (FORMAT binary)";
    Lease l(*this);
    PGconn* c = l.c.c;
    {
      Result start;
      start.r = PQexec(c, text.c_str());
      // A started COPY isn't one of the states Check accepts, so it is tested here and Check only
      // reports the failure.
      if (PQresultStatus(start.r) != PGRES_COPY_OUT) Check(l.c, start);
    }
    CopyReader reader;
    char* buf = nullptr;
    int n;
    std::string error;
    // A positive n is the size of a piece, -1 the end and -2 an error. After bad data the loop
    // still reads to the end without feeding the reader, because the session can't take another
    // command until the COPY is over.
    while ((n = PQgetCopyData(c, &buf, 0)) > 0) {
      if (error.empty() && !reader.Feed(buf, static_cast<size_t>(n), sink)) error = "bad COPY data";
      PQfreemem(buf);
    }
    // libpq requires results to be fetched until null before the next command; this leaves the
    // session idle for its next borrower.
    for (;;) {
      Result done;
      done.r = PQgetResult(c);
      if (!done.r) break;
      if (PQresultStatus(done.r) != PGRES_COMMAND_OK) Check(l.c, done);
    }
    if (n == -2) throw std::runtime_error(std::string("postgresql: ") + PQerrorMessage(c));
    if (!error.empty()) throw std::runtime_error("postgresql: " + error);
  }

  // Uses the same RankSelect as ScanRank, so a single row reads the same way as in a full scan.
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
    // Ends an earlier watcher first: assigning to a std::thread that is still joinable terminates
    // the program.
    StopWatching();
    std::unique_lock lock(mWatchMutex);
    mWatching = true;
    mListenReady = false;
    // The callbacks are copied into the thread and run on it, so they must cope with running
    // beside request threads.
    mWatcher = std::thread([this, onChange, onReset] { Listen(onChange, onReset); });
    mWatchCv.wait_for(lock, std::chrono::seconds(5), [&] { return mListenReady; });
  }

  // Borrows a quick session like any query, so it waits while all are in use. If the session was
  // lost, Check resets it, and a later call can succeed.
  bool Ping() override {
    try {
      Lease l(*this);
      Result r;
      r.r = PQexec(l.c.c, "SELECT 1");
      Check(l.c, r);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // The flag changes under the mutex so that a thread about to wait can't miss it. The watcher
  // notices within about one 200 ms poll unless it is connecting or in a callback. Don't call this
  // from a callback: the thread would be joining itself.
  void StopWatching() override {
    {
      std::lock_guard lock(mWatchMutex);
      mWatching = false;
    }
    mWatchCv.notify_all();
    if (mWatcher.joinable()) mWatcher.join();
  }

 private:
  // The signature into the record of writes; false when it is there already (a second
  // instance entering the same one waits for the first one's commit, then finds it).
  static bool Enter(Conn& c, const std::string& signature, int64_t until) {
    Result res;
    RunPrepared(c,
                std::string("INSERT INTO \"") + WRITE_RECORD_TABLE +
                    "\" (signature, until) VALUES ($1::text, $2::int8) ON CONFLICT DO NOTHING "
                    "RETURNING 1",
                {{ColumnType::String, signature}, {ColumnType::Int, until}}, res);
    // RETURNING yields a row only for a signature really inserted; a conflict yields none.
    return res.Rows() == 1;
  }

  // A client's write and its entry in the record of writes in one transaction: one commit for
  // both, and a copy (or any failure) leaves neither.
  static void WithSeen(Conn& c, const SeenWrite* seen, const std::function<void()>& write) {
    // Without a signature the write is a single statement and commits by itself.
    if (!seen) {
      write();
      return;
    }
    Exec(c, "BEGIN", {});
    try {
      // Entered before the write, so a copy is refused before it touches the object's table.
      if (!Enter(c, seen->signature, seen->until))
        throw ApiError(401, "REPLAYED", "this request was already received");
      write();
      Exec(c, "COMMIT", {});
    } catch (...) {
      // Uses PQexec directly because Exec would throw on a failed rollback and hide the error that
      // led here.
      PQclear(PQexec(c.c, "ROLLBACK"));  // nothing of the write stays; a lost session has none
      throw;
    }
  }

  static void Exec(Conn& c, const std::string& sql, const std::vector<BoundParam>& params) {
    Result r;
    Run(c, sql, params, r);
  }

  // Wraps a write that returns its row, _id included, and notifies once for each row it returns:
  // row 42 of class Score sends "Score:42". An update that matches nothing sends nothing. The
  // notify column comes last, so the positions ReadObject uses don't move.
  std::string Notifying(const ClassDef& cls, const std::string& write,
                        std::vector<BoundParam>& params) {
    SqlText sql(cls, Dialect::Postgres);
    std::string prefix = sql.Placeholder(params, ColumnType::String, cls.name + ":");
    return "WITH w AS (" + write + ") SELECT w.*, pg_notify('" + CHANNEL + "', " + prefix +
           " || w._id::text) FROM w";
  }

  // Sleeps up to ms and returns whether to go on; StopWatching cuts the sleep short. With 0 it
  // only checks the flag.
  bool Waiting(int ms) {
    std::unique_lock lock(mWatchMutex);
    mWatchCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !mWatching; });
    return mWatching;
  }

  void Listen(const std::function<void(const std::string&, int64_t)>& onChange,
              const std::function<void()>& onReset) {
    bool first = true;
    // After a lost session this waits a second before connecting again.
    while (Waiting(first ? 0 : 1000)) {
      Conn conn;
      PGconn*& c = conn.c;
      try {
        c = Connect(mUrl);
        Exec(conn, std::string("LISTEN ") + CHANNEL, {});
      } catch (const std::exception&) {
        // c is still null when Connect threw, as that closes its own session; it is set when
        // LISTEN failed.
        if (c) PQfinish(c);
        continue;
      }
      // whatever was written while nobody listened is only known by reading everything again
      if (!first) onReset();
      first = false;
      {
        std::lock_guard lock(mWatchMutex);
        // Set only after LISTEN has taken effect, since WatchChanges returns on it and its caller
        // builds on hearing every later write.
        mListenReady = true;
      }
      mWatchCv.notify_all();
      while (Waiting(0)) {
        pollfd pfd{PQsocket(c), POLLIN, 0};
        // The short timeout lets the loop look at the stop flag when nothing arrives. An error
        // here or in PQconsumeInput leaves the loop, and the next session starts with onReset.
        int rc = poll(&pfd, 1, 200);
        if (rc < 0 || (rc > 0 && !PQconsumeInput(c))) break;
        while (PGnotify* n = PQnotifies(c)) {
          std::string payload = n->extra;
          PQfreemem(n);
          // Splits at the last colon, so a class name may contain one: "a:b:7" gives "a:b" and 7.
          auto colon = payload.rfind(':');
          if (colon == std::string::npos) continue;
          // A payload without a valid number, or an exception from onChange, costs that one
          // notification and not the listener.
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

  // Borrows a session for its own lifetime and returns it to the same lane. Taking one may block,
  // so a thread that holds a lease shouldn't take a second from that lane: with all sessions held
  // that way, nobody could go on. owned must be declared before c, which refers to what it holds.
  struct Lease {
    PostgresStore& s;
    Lane lane;
    std::unique_ptr<Conn> owned;
    Conn& c;
    explicit Lease(PostgresStore& store, Lane l = Lane::Quick)
        : s(store), lane(l), owned(Take(store, l)), c(*owned) {}
    ~Lease() {
      std::lock_guard lock(s.mPoolMutex);
      (lane == Lane::Costly ? s.mCostly : s.mFree).push_back(std::move(owned));
      // Both lanes wait on one condition variable, so waking a single thread could pick one
      // waiting for the other lane.
      s.mPoolCv.notify_all();
    }
    static std::unique_ptr<Conn> Take(PostgresStore& s, Lane lane) {
      std::unique_lock lock(s.mPoolMutex);
      auto& pool = lane == Lane::Costly ? s.mCostly : s.mFree;
      if (lane == Lane::Costly && pool.empty() && s.mCostlyOpen < s.mCostlyWanted) {
        // Counted before the lock is released, so threads arriving together can't open more than
        // mCostlyWanted: with 2 wanted, a third waits. Connecting happens unlocked so that it
        // doesn't hold up other borrowers.
        ++s.mCostlyOpen;
        const auto timeout = s.mCostlyTimeout;
        lock.unlock();
        try {
          auto conn = std::make_unique<Conn>();
          conn->c = Connect(s.mUrl);
          // A number without a unit is milliseconds to PostgreSQL, so the default gives "SET
          // statement_timeout = 2000".
          conn->setup = "SET statement_timeout = " + std::to_string(timeout.count());
          Exec(*conn, conn->setup, {});
          return conn;
        } catch (...) {
          std::lock_guard again(s.mPoolMutex);
          // Gives the place back, or failed attempts would use up the limit and leave later
          // callers waiting.
          --s.mCostlyOpen;
          throw;
        }
      }
      s.mPoolCv.wait(lock, [&] { return !pool.empty(); });
      auto conn = std::move(pool.back());
      pool.pop_back();
      return conn;
    }
  };

  // The rows of a binary COPY of (id, three order values, hidden, level, update time), fed in
  // the pieces libpq hands out.
  struct CopyReader {
    // Bytes not yet consumed: an incomplete header or row stays here until the next Feed completes
    // it.
    std::string carry;
    bool header = false;
    // False means the data isn't in the expected format; true also covers data that merely ends
    // too early.
    bool Feed(const char* data, size_t size, const std::function<void(const RankRow&)>& sink) {
      carry.append(data, size);
      size_t at = 0;
      auto need = [&](size_t k) { return carry.size() - at >= k; };
      auto i16 = [&] {
        uint16_t v;
        std::memcpy(&v, carry.data() + at, 2);
        return static_cast<int16_t>(be16toh(v));
      };
      auto i32 = [&](size_t p) {
        uint32_t v;
        std::memcpy(&v, carry.data() + p, 4);
        return static_cast<int32_t>(be32toh(v));
      };
      if (!header) {
        if (!need(19)) return true;
        if (std::memcmp(carry.data(), "PGCOPY\n\377\r\n\0", 11) != 0) return false;
        const int32_t ext = i32(15);
        // A negative length is bad data and returns false; an extension that hasn't fully arrived
        // returns true, and the header is read again from its start next time.
        if (ext < 0 || !need(19 + static_cast<size_t>(ext))) return ext >= 0;
        at = 19 + static_cast<size_t>(ext);
        header = true;
      }
      while (need(2)) {
        const int16_t fields = i16();
        // A field count of -1 is the end marker of the format, not a row.
        if (fields == -1) {
          at += 2;
          continue;
        }
        if (fields != 7) return false;
        // p runs ahead through the row while at stays at its start until every field is there. A
        // row without NULLs takes 2 + 7 * 4 + 6 * 8 + 1 = 79 bytes; with only 60 present, the loop
        // stops and all 60 are kept.
        size_t p = at + 2;
        int64_t v[7] = {};
        bool whole = true;
        for (int f = 0; f < 7 && whole; ++f) {
          if (carry.size() - p < 4) {
            whole = false;
            break;
          }
          const int32_t len = i32(p);
          p += 4;
          if (len < 0) continue;  // NULL reads as 0, as SQLite reads it
          if (carry.size() - p < static_cast<size_t>(len)) {
            whole = false;
            break;
          }
          if (len == 8) {
            uint64_t x;
            // Copied out because a field may start at any offset in carry; the number arrives in
            // network byte order.
            std::memcpy(&x, carry.data() + p, 8);
            v[f] = static_cast<int64_t>(be64toh(x));
          } else if (len == 1) {
            v[f] = carry[p] != 0;
          } else {
            return false;
          }
          p += static_cast<size_t>(len);
        }
        if (!whole) break;
        at = p;
        RankRow r;
        r.rowId = v[0];
        r.order = {v[1], v[2], v[3]};
        r.hidden = v[4] != 0;
        r.level = v[5];
        r.updateDate = v[6];
        sink(r);
      }
      // Drops only whole rows and the header, so carry stays about as small as one piece plus an
      // unfinished row.
      carry.erase(0, at);
      return true;
    }
  };

  std::string mUrl;
  std::mutex mPoolMutex;
  std::condition_variable mPoolCv;
  std::vector<std::unique_ptr<Conn>> mFree;
  std::vector<std::unique_ptr<Conn>> mCostly;
  // mCostlyOpen counts costly sessions that are lent out or still connecting as well as idle ones,
  // so it can exceed the size of mCostly. Both counts and the timeout are guarded by mPoolMutex.
  int mCostlyWanted = 2, mCostlyOpen = 0;
  std::chrono::milliseconds mCostlyTimeout{2000};

  // Guards the two flags below, apart from the pool's mutex, so that watching and borrowing don't
  // hold each other up.
  std::mutex mWatchMutex;
  std::condition_variable mWatchCv;
  bool mWatching = false;
  bool mListenReady = false;
  std::thread mWatcher;
};

}  // namespace

// Connects before it returns, so an unreachable database throws here and not at the first query.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections) {
  return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace qf::server
