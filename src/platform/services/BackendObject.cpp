/*
 * Holds an object's columns as JSON and keeps a second record of those written through Set.
 * FromJson fills the first record alone, so an object just read has no changes to send.
 */
#include "platform/services/BackendObject.h"

namespace qf {

void BackendObject::Set(const std::string& column, nlohmann::json value) {
  mFields[column] = value;
  mChanges[column] = std::move(value);
}

bool BackendObject::Has(const std::string& column) const {
  return mFields.contains(column) && !mFields[column].is_null();
}

const nlohmann::json& BackendObject::Get(const std::string& column) const {
  // Static, so the reference returned for an absent column stays valid after the call.
  static const nlohmann::json none;
  auto it = mFields.find(column);
  return it == mFields.end() ? none : *it;
}

BackendObject BackendObject::FromJson(const std::string& className, const nlohmann::json& j) {
  BackendObject o(className);
  // Anything but a JSON object gives an object with no columns and no id.
  if (!j.is_object()) return o;
  o.mFields = j;
  if (j.contains("objectId") && j["objectId"].is_string())
    o.mObjectId = j["objectId"].get<std::string>();
  return o;
}

}  // namespace qf
