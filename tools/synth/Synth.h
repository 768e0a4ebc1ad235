#pragma once
// Plays a SynthSong into 44100 Hz mono samples (-1..1), normalised to its loudness target with
// the peak kept under its limit. A loop is exactly its length long and the notes that ring past
// its end are wrapped round to the start, so the loop point is seamless.
//
// The synthesiser is plain C++ with no engine in it: qf-synth writes the desktop's WAV files
// with it at build time, and the browser build plays the same sources in the page, a slice per
// frame (SynthJob), into the very same samples.
#include <cstddef>
#include <cstdint>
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
  // Throws AssetError for a sound that is silent, too long, or a loop without a length.
  static std::vector<float> Render(const SynthSong& song);
  static SynthLevels Measure(const std::vector<float>& samples);
  // A sample as a 16-bit WAV stores it (and the game plays it).
  static int16_t ToPcm16(float sample);
};

// One song being rendered in slices. Each Step does about `budget` samples of work and says
// whether the song is finished; the result is the same as Synth::Render's, sample for sample,
// whatever the slices.
class SynthJob {
 public:
  // Throws AssetError at once for a song that would run too long or a loop without a length.
  explicit SynthJob(SynthSong song);
  // Throws AssetError when the finished sound turns out silent.
  bool Step(size_t budget);
  bool Done() const { return mPhase == Phase::Done; }
  // The number of samples the finished sound has, known before anything is rendered.
  size_t Length() const { return mLength; }
  // The finished samples (empty before Done); the job gives them away.
  std::vector<float> Take();

 private:
  enum class Phase { Notes, Fold, Filter, Level, Scale, Done };
  SynthSong mSong;
  Phase mPhase = Phase::Notes;
  size_t mLength = 0;
  size_t mVoice = 0, mNote = 0;  // the next note to play
  size_t mAt = 0;                // position within the phase that works sample by sample
  int mPass = 0;                 // low-pass passes done
  uint32_t mSeed = 0x9E3779B9u;
  double mFilterY = 0, mFilterA = 0;
  double mPeak = 0, mSum = 0, mGain = 0;
  std::vector<double> mMix, mWork;
  std::vector<float> mOut;
};

}  // namespace qf
