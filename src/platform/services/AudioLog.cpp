/*
 * Keeps recorded sound events in one process-wide list, oldest first, which the counting reads.
 */
#include "platform/services/AudioLog.h"

namespace qf {

namespace {
std::vector<AudioEvent>& Store() {
  static std::vector<AudioEvent> events;
  return events;
}
}  // namespace

const std::vector<AudioEvent>& AudioLog::Events() { return Store(); }

void AudioLog::Record(AudioEvent e) {
  auto& s = Store();
  // Dropping half at once avoids shifting the list on every record; CountPlays no longer sees the
  // dropped events.
  if (s.size() >= 100000) s.erase(s.begin(), s.begin() + 50000);  // long scripted runs
  s.push_back(std::move(e));
}

void AudioLog::Clear() { Store().clear(); }

int AudioLog::CountPlays(const std::string& clip) {
  int n = 0;
  for (auto& e : Store())
    if (e.clip == clip && (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::OneShot))
      ++n;
  return n;
}

}  // namespace qf
