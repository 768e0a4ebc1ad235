#pragma once
// A sound as our synthesiser plays it: a few voices, each a list of timed notes.
#include <string>
#include <vector>

namespace qf {

enum class SynthWave { Square, Triangle, Noise };

struct SynthNote {
  double start = 0;     // in length units from the beginning
  double length = 0;    // gate length in units
  double freq = 0;      // Hz at the start of the note
  double freqEnd = 0;   // Hz at the end of the gate (a slide when it differs)
  double velocity = 1;  // 0..1
};

struct SynthVoice {
  std::string name;
  SynthWave wave = SynthWave::Square;
  double volume = 0.5;
  double duty = 0.5;       // square only
  double attack = 0.005;   // seconds
  double decay = 0.05;     // seconds to fall to the sustain level
  double sustain = 0.7;    // 0..1
  double release = 0.05;   // seconds after the gate
  double vibrato = 0;      // semitones
  double vibratoRate = 5;  // Hz
  std::vector<SynthNote> notes;
};

struct SynthSong {
  double unit = 0.125;    // seconds per length unit
  bool loop = false;      // loop: exactly `length` long, tails wrap round to the start
  double length = 0;      // seconds; 0 = until the last note has died away
  double rmsDb = -16;     // loudness target (dBFS RMS); the peak limit wins when it is lower
  double peakDb = -1.5;   // peak limit (dBFS)
  double lowpass = 9000;  // Hz of a gentle one-pole low-pass on the mix (takes the edge off the
                          // squares); 0 = off
  std::vector<SynthVoice> voices;
};

}  // namespace qf
