/*
 * Keeps a map of the parts in trouble only, and works out the overall state from it at each call,
 * so an empty map means ok.
 */
#include "ServerHealth.h"

namespace qf::server {

namespace {

ServerHealth::State Worst(
    const std::map<std::string, std::pair<ServerHealth::State, std::string>>& parts) {
  ServerHealth::State worst = ServerHealth::State::Ok;
  // Relies on State being declared from best to worst: Ok 0, Loading 1, Degraded 2.
  for (const auto& [part, s] : parts)
    if (static_cast<int>(s.first) > static_cast<int>(worst)) worst = s.first;
  return worst;
}

}  // namespace

void ServerHealth::Report(const std::string& part, State state, const std::string& detail) {
  std::lock_guard lock(mMutex);
  if (state == State::Ok) mParts.erase(part);
  else mParts[part] = {state, detail};
}

void ServerHealth::Clear(const std::string& part) {
  std::lock_guard lock(mMutex);
  mParts.erase(part);
}

ServerHealth::State ServerHealth::Now() const {
  std::lock_guard lock(mMutex);
  return Worst(mParts);
}

std::vector<std::string> ServerHealth::Reasons() const {
  std::lock_guard lock(mMutex);
  std::vector<std::string> out;
  for (const auto& [part, s] : mParts) out.push_back(s.second);
  return out;
}

nlohmann::json ServerHealth::Json() const {
  // Now and Reasons each lock the mutex, which is not recursive, so it must not be held here.
  const State worst = Now();
  if (worst == State::Ok) return {{"status", "ok"}};
  return {{"status", worst == State::Loading ? "loading" : "degraded"}, {"reasons", Reasons()}};
}

}  // namespace qf::server
