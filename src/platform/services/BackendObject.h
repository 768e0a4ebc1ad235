#pragma once
// An object of the backend data service (see BackendService.h).
#include <string>

#include <nlohmann/json.hpp>

namespace qf {

// One object of a class: its id (empty until first saved) and its column values.
class BackendObject {
 public:
  BackendObject() = default;
  explicit BackendObject(std::string className) : mClassName(std::move(className)) {}
  const std::string& ClassName() const { return mClassName; }
  const std::string& ObjectId() const { return mObjectId; }
  void SetObjectId(std::string id) { mObjectId = std::move(id); }
  void Set(const std::string& column, nlohmann::json value);
  bool Has(const std::string& column) const;
  const nlohmann::json& Get(const std::string& column) const;  // null when absent
  // The columns set since the object was made or read, which a save sends.
  const nlohmann::json& Changes() const { return mChanges; }
  const nlohmann::json& Fields() const { return mFields; }
  static BackendObject FromJson(const std::string& className, const nlohmann::json& j);
  // The row's write secret: handed out by the service when the object is created, and sent
  // with every later save of it (empty: none, as for rows made by older versions).
  const std::string& WriteSecret() const { return mWriteSecret; }
  void SetWriteSecret(std::string secret) { mWriteSecret = std::move(secret); }

 private:
  std::string mClassName, mObjectId, mWriteSecret;
  nlohmann::json mFields = nlohmann::json::object();
  nlohmann::json mChanges = nlohmann::json::object();
};

}  // namespace qf
