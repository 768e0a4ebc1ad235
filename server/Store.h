#pragma once
// Storage of the objects behind one interface, with SQLite and PostgreSQL under it. The store
// holds everything; the rank index is only a view of it, loaded from ScanRank at start (in slices
// of the row ids, several at once) and kept in step with WatchChanges when other processes write.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ClassConfig.h"
#include "RankRow.h"
#include "Request.h"

namespace qf::server {

struct StoredObject {
  int64_t rowId = 0;
  std::string objectId;
  int64_t createDate = 0;
  int64_t updateDate = 0;
  std::vector<nlohmann::json> values;  // one per declared column, null when unset
};

// The object as the HTTP interface shows it: objectId, createDate, updateDate, then every set
// column in declared order, dates as ISO 8601 text.
void AppendObjectJson(std::string& out, const ClassDef& cls, const StoredObject& obj);
std::string ObjectJson(const ClassDef& cls, const StoredObject& obj);

// Which connections a query runs on. The rank index's own reads (rows of a page, a changed row)
// and look-ups by a whole SQL index key are Quick; any other query may step over millions of rows
// and is Costly: it runs on a few connections of its own, each statement cut off after a time
// limit, so that however many arrive the quick path never waits for them.
enum class Lane { Quick, Costly };

// The query ran into the time limit of its lane.
struct QueryTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string Kind() const = 0;
  // Creates the table and indexes of a class if missing, and adds columns the table lacks (the
  // run record's too, for a table from before rows carried runs).
  virtual void EnsureClass(const ClassDef& cls) = 0;

  // The record of the writes (creations and updates) seen lately, one for every server on the
  // database and kept in it, so that neither another instance nor a restart takes a copy of one
  // again: true when `signature` is new, and then it is recorded (durably) until `until`.
  virtual void EnsureWriteRecord() = 0;
  virtual bool RecordWrite(const std::string& signature, int64_t until) = 0;
  // Forgets the writes whose window ended before `now`; returns how many.
  virtual int64_t ForgetWritesBefore(int64_t now) = 0;
  // ownerHash: the SHA-256 (hex) of the new row's write secret; empty for a row without one.
  // A client's write as the record of writes keeps it (see RecordWrite).
  struct SeenWrite {
    std::string signature;
    int64_t until = 0;
  };
  // seen: the write is entered in the record of writes too, in the same commit where the store
  // can (SQLite) or just before it; a signature already there writes nothing and throws the
  // ApiError 401 REPLAYED.
  virtual StoredObject Insert(const ClassDef& cls, const RowValues& row,
                              const std::string& objectId, int64_t now,
                              const std::string& ownerHash = {},
                              const SeenWrite* seen = nullptr) = 0;
  struct RowOwner {
    std::string hash;  // empty: a row made before rows had owners, which anybody may update
    bool hidden = false;
  };
  struct StoredRun {
    std::optional<std::string> record;  // the bytes; none when the row has no run
    bool hidden = false;
  };
  // The run of one object of a class with runs; nullopt when there is no such object.
  virtual std::optional<StoredRun> ReadRun(const ClassDef& cls, const std::string& objectId) = 0;
  virtual std::optional<RowOwner> ReadOwner(const ClassDef& cls, const std::string& objectId) = 0;
  virtual std::optional<StoredObject> Update(const ClassDef& cls, const std::string& objectId,
                                             const RowValues& row, std::optional<int64_t> now,
                                             const SeenWrite* seen = nullptr) = 0;
  virtual std::vector<StoredObject> Find(const ClassDef& cls, const Query& q,
                                         Lane lane = Lane::Quick) = 0;
  virtual int64_t Count(const ClassDef& cls, const Query& q, Lane lane = Lane::Quick) = 0;
  // The costly lane: how many connections it has and when a statement on it is cut off. Takes
  // effect for connections opened afterwards (they open at the first costly query).
  virtual void SetCostlyLane(int connections, std::chrono::milliseconds timeout) = 0;
  // Rows by their row ids, in the order given (missing ones are left out).
  virtual std::vector<StoredObject> FetchRows(const ClassDef& cls,
                                              const std::vector<int64_t>& rowIds) = 0;
  // The lowest and the highest row id of a class; {0, 0} when it has no rows.
  virtual std::pair<int64_t, int64_t> RowIdRange(const ClassDef& cls) = 0;
  // The rank values of the rows with from <= row id <= to. Several threads may scan at once, each
  // on a connection of its own.
  virtual void ScanRank(const ClassDef& cls, int64_t from, int64_t to,
                        const std::function<void(const RankRow&)>& sink) = 0;
  virtual std::optional<RankRow> ReadRank(const ClassDef& cls, int64_t rowId) = 0;

  // Writes of other processes (other server instances, the admin tool): onChange names one row,
  // onReset means "something changed, reload everything". Runs on a thread of the store.
  virtual void WatchChanges(std::function<void(const std::string& cls, int64_t rowId)> onChange,
                            std::function<void()> onReset) = 0;
  virtual void StopWatching() = 0;

  // Whether the database answers a trivial question now (for the health check). Throws nothing.
  virtual bool Ping() { return true; }
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Throws std::runtime_error.
std::unique_ptr<Store> OpenStore(const std::string& url, int connections = 8);

}  // namespace qf::server
