#pragma once
// Plays a SynthSong into 44100 Hz mono samples (-1..1), normalised to its loudness target with
// the peak kept under its limit. A loop is exactly its length long and the notes that ring past
// its end are wrapped round to the start, so the loop point is seamless.
#include <vector>

#include "synth/SynthSong.h"

namespace qf {

struct SynthLevels {
  double peakDb = -120;
  double rmsDb = -120;
};

class Synth {
 public:
  static constexpr int SAMPLE_RATE = 44100;
  static std::vector<float> Render(const SynthSong& song);
  static SynthLevels Measure(const std::vector<float>& samples);
};

}  // namespace qf
