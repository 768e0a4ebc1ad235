#pragma once
// What would have sounded, and when. Every Play/PlayOneShot/Stop of an audio source is recorded
// (in headless runs and windowed alike), so tests and scripted runs can check the sound.
#include <string>
#include <vector>

namespace qf {

struct AudioEvent {
  enum class Kind { Play, OneShot, Stop, Volume };
  Kind kind = Kind::Play;
  double time = 0;   // game time
  std::string clip;  // resource path of the clip, "" without a clip
  float volume = 1;
  bool loop = false;
};

class AudioLog {
 public:
  static const std::vector<AudioEvent>& Events();
  static void Record(AudioEvent e);
  static void Clear();
  // Number of Play and OneShot events of a clip (by resource path).
  static int CountPlays(const std::string& clip);
};

}  // namespace qf
