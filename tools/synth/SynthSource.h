#pragma once
// Parser of our sound sources (assets/sounds/*.snd):
//
//   # comment
//   bpm 150                 a length unit is a sixteenth note at this tempo
//   unit 0.01               ... or a length unit in seconds
//   loop                    a music loop (needs `length` or takes the longest voice)
//   length 12.8             total seconds
//   rms -16                 loudness target in dBFS (the -1.5 dBFS peak limit wins)
//   lowpass 9000            cut-off of the soft low-pass on the mix in Hz (0 = none)
//   voice NAME square|triangle|noise [vol=0.5] [duty=0.5] [attack=s] [decay=s] [sustain=0..1]
//                           [release=s] [vib=semitones] [vibrate=Hz]
//   C5:2 E5:2 G5>C6:4 r:2 A4:1@0.5 [ C4:1 G4:1 ]*4 |
//
// Note lines belong to the voice above them. A note is NAME:LENGTH with NAME like C5, F#4, Bb3
// (A4 = 440 Hz) or a frequency like f1200; "r" rests; ">NAME" slides to another pitch over the
// note; "@v" sets its velocity; "[ ... ]*N" repeats; "|" is only for reading. For noise the note
// sets how fast the noise changes (16 times the note's frequency).
#include <string>

#include "synth/SynthSong.h"

namespace qf {

class SynthSource {
 public:
  static SynthSong ParseFile(const std::string& path);
  static SynthSong Parse(const std::string& fileName, const std::string& text);
  static double NoteFrequency(const std::string& name);  // 0 when it is not a note name
};

}  // namespace qf
