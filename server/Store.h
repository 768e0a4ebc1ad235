#pragma once
// Storage of the objects behind one interface, with SQLite and PostgreSQL under it. The store
// holds everything; the rank index is only a view of it, rebuilt from ScanRank at start and kept
// in step with WatchChanges when other processes write.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string Kind() const = 0;
  // Creates the table and indexes of a class if missing, and adds columns the table lacks.
  virtual void EnsureClass(const ClassDef& cls) = 0;
  virtual StoredObject Insert(const ClassDef& cls, const RowValues& row,
                              const std::string& objectId, int64_t now) = 0;
  virtual std::optional<StoredObject> Update(const ClassDef& cls, const std::string& objectId,
                                             const RowValues& row, std::optional<int64_t> now) = 0;
  virtual std::vector<StoredObject> Find(const ClassDef& cls, const Query& q) = 0;
  virtual int64_t Count(const ClassDef& cls, const Query& q) = 0;
  // Rows by their row ids, in the order given (missing ones are left out).
  virtual std::vector<StoredObject> FetchRows(const ClassDef& cls,
                                              const std::vector<int64_t>& rowIds) = 0;
  virtual void ScanRank(const ClassDef& cls, const std::function<void(const RankRow&)>& sink) = 0;
  virtual std::optional<RankRow> ReadRank(const ClassDef& cls, int64_t rowId) = 0;

  // Writes of other processes (other server instances, the admin tool): onChange names one row,
  // onReset means "something changed, reload everything". Runs on a thread of the store.
  virtual void WatchChanges(std::function<void(const std::string& cls, int64_t rowId)> onChange,
                            std::function<void()> onReset) = 0;
  virtual void StopWatching() = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Throws std::runtime_error.
std::unique_ptr<Store> OpenStore(const std::string& url, int connections = 8);

}  // namespace qf::server
