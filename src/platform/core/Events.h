#pragma once
// JSON-lines events of scripted runs: one object per line on stdout, with "t" (the game time)
// added. Tests can send them elsewhere.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace qf {

class Events {
 public:
  static void Emit(nlohmann::json event);
  // Where the lines go (default: stdout). nullptr restores stdout.
  static void SetSink(std::function<void(const std::string& line)> sink);
};

}  // namespace qf
