#pragma once
// What a player would get from this server right now: every part of the server that can keep
// answers from being good (the rank index still loading, the database out of reach, the replay
// filter full) reports here, and /v1/health shows the sum.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qf::server {

class ServerHealth {
 public:
  enum class State { Ok, Loading, Degraded };

  // A part says what is wrong with it (part: "index", "database", "replay"...); saying it again
  // replaces the last word, Clear says the part is well again.
  void Report(const std::string& part, State state, const std::string& detail);
  void Clear(const std::string& part);

  // The worst state any part reports: degraded over loading over ok.
  State Now() const;
  // What each part in trouble says, in the order of the parts' names.
  std::vector<std::string> Reasons() const;
  // {"status":"ok"}, or {"status":"loading"|"degraded","reasons":[detail, ...]}
  nlohmann::json Json() const;

 private:
  mutable std::mutex mMutex;
  std::map<std::string, std::pair<State, std::string>> mParts;
};

}  // namespace qf::server
