#include "platform/core/Events.h"

#include <cstdio>

#include "platform/core/Engine.h"

namespace qf {

namespace {
std::function<void(const std::string&)>& Sink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void Events::Emit(nlohmann::json event) {
  if (!event.is_object()) event = nlohmann::json{{"value", std::move(event)}};
  event["t"] = Engine::Exists() ? Engine::Get().gameTime : 0.0;
  // Replace bad UTF-8 rather than throw: an event line must never take the game down.
  std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (Sink()) {
    Sink()(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void Events::SetSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

}  // namespace qf
