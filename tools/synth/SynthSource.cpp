/*
 * Turns the text of a sound source into a SynthSong line by line and throws AssetError at the
 * first mistake. The first word of a line picks a directive, and a line that starts with any other
 * word is read as notes for the voice declared last. Parser holds the song so far, the current
 * line number for messages and a clock in length units that goes back to zero at each voice. Both
 * entry points build a new Parser for a single Run, so nothing carries over between sources.
 */
#include "synth/SynthSource.h"

#include <cmath>

#include "common/AssetError.h"
#include "common/TextLines.h"

namespace qf {

// Counts semitones as MIDI note numbers, where A4 is 69, and doubles the frequency every 12. C5
// gives (5 + 1) * 12 + 0 = 72, three semitones above A4, so about 523.25 Hz.
double SynthSource::NoteFrequency(const std::string& n) {
  if (n.size() >= 2 && n[0] == 'f') {
    auto v = TextLines::ToDouble(n.substr(1));
    // Both limits are exclusive, so f0 and f20000 give 0, the same answer as for a bad name.
    return v && *v > 0 && *v < 20000 ? *v : 0;
  }
  // Semitones above C, because the octave number changes at C and not at A. That is why A and B
  // hold the largest values.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') return 0;
  int semi = base[n[0] - 'A'];
  size_t i = 1;
  // The size check above guarantees n[1]. An accidental may leave the written octave: Cb4 is 60 -
  // 1 = 59, the same pitch as B3.
  if (n[i] == '#') semi++, i++;
  else if (n[i] == 'b') semi--, i++;
  auto oct = TextLines::ToInt(n.substr(i));
  if (!oct || *oct < 0 || *oct > 9) return 0;
  int midi = (*oct + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

namespace {

class Parser {
 public:
  Parser(const std::string& file) : mFile(file) {}

  // Notes are stored in length units, so a bpm or unit line below them still sets the unit for the
  // whole song. Both write the same field, and the later one wins.
  SynthSong Run(const std::vector<TextLine>& lines) {
    for (const auto& line : lines) {
      if (TextLines::IsBlankOrComment(line.text)) continue;
      mLine = line.number;
      auto tok = TextLines::Split(line.text);
      const std::string& kw = tok[0];
      if (kw == "bpm") {
        double bpm = Number(tok, 1, 20, 400);
        // A beat is four length units: at 150 bpm, 60 / 150 / 4 = 0.1 seconds each.
        mSong.unit = 60.0 / bpm / 4.0;
        Extra(tok, 2);
      } else if (kw == "unit") {
        mSong.unit = Number(tok, 1, 0.001, 10);
        Extra(tok, 2);
      } else if (kw == "length") {
        mSong.length = Number(tok, 1, 0.01, 120);
        Extra(tok, 2);
      } else if (kw == "rms") {
        mSong.rmsDb = Number(tok, 1, -40, -3);
        Extra(tok, 2);
      } else if (kw == "lowpass") {
        mSong.lowpass = Number(tok, 1, 0, 20000);
        Extra(tok, 2);
      } else if (kw == "loop") {
        mSong.loop = true;
        Extra(tok, 1);
      } else if (kw == "voice") {
        Voice(tok);
      } else {
        Notes(tok);
      }
    }
    if (mSong.voices.empty()) Fail0("the sound has no voice");
    bool any = false;
    // One voice without notes is accepted as long as another has some. Rests store no note, so a
    // song of rests alone is refused.
    for (const auto& v : mSong.voices) any = any || !v.notes.empty();
    if (!any) Fail0("the sound has no notes");
    return mSong;
  }

 private:
  [[noreturn]] void Fail(const std::string& msg) const { throw AssetError(mFile, mLine, msg); }
  // For faults of the source as a whole, which belong to no single line and so pass 0.
  [[noreturn]] void Fail0(const std::string& msg) const { throw AssetError(mFile, 0, msg); }

  // n counts the tokens the directive uses, its keyword included, so tok[n] is the first one too
  // many.
  void Extra(const std::vector<std::string>& tok, size_t n) const {
    if (tok.size() > n) Fail("unexpected '" + tok[n] + "'");
  }

  double Number(const std::vector<std::string>& tok, size_t i, double lo, double hi) const {
    if (i >= tok.size()) Fail("'" + tok[0] + "' needs a number");
    return Range(tok[i], tok[0], lo, hi);
  }

  double Range(const std::string& s, const std::string& what, double lo, double hi) const {
    auto v = TextLines::ToDouble(s);
    if (!v) Fail(what + ": '" + s + "' is not a number");
    if (*v < lo || *v > hi) Fail(what + " " + s + " is outside " + Short(lo) + " to " + Short(hi));
    return *v;
  }

  // Trims a limit for messages: 0.050000 becomes 0.05. For 20.000000 the loop stops at the point,
  // which keeps the zero of 20, and the next line drops the point.
  static std::string Short(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  // Adds a voice and makes it the one that Notes fills. Settings not given keep the defaults of
  // SynthVoice, and a key given twice takes its last value.
  void Voice(const std::vector<std::string>& tok) {
    if (tok.size() < 3) Fail("expected 'voice NAME square|triangle|noise [key=value...]'");
    SynthVoice v;
    v.name = tok[1];
    for (const auto& other : mSong.voices)
      if (other.name == v.name) Fail("voice '" + v.name + "' is defined twice");
    if (tok[2] == "square") v.wave = SynthWave::Square;
    else if (tok[2] == "triangle") v.wave = SynthWave::Triangle;
    else if (tok[2] == "noise") v.wave = SynthWave::Noise;
    else Fail("unknown wave '" + tok[2] + "' (square, triangle or noise)");
    for (size_t i = 3; i < tok.size(); ++i) {
      auto eq = tok[i].find('=');
      if (eq == std::string::npos) Fail("expected key=value, got '" + tok[i] + "'");
      std::string k = tok[i].substr(0, eq), val = tok[i].substr(eq + 1);
      if (k == "vol") v.volume = Range(val, k, 0, 1);
      else if (k == "duty") v.duty = Range(val, k, 0.05, 0.95);
      else if (k == "attack") v.attack = Range(val, k, 0.001, 5);
      else if (k == "decay") v.decay = Range(val, k, 0.001, 10);
      else if (k == "sustain") v.sustain = Range(val, k, 0, 1);
      else if (k == "release") v.release = Range(val, k, 0.001, 10);
      else if (k == "vib") v.vibrato = Range(val, k, 0, 12);
      else if (k == "vibrate") v.vibratoRate = Range(val, k, 0.1, 40);
      else Fail("unknown voice setting '" + k + "'");
    }
    mSong.voices.push_back(v);
    // Without this reset the new voice would start where the previous one ended instead of playing
    // alongside it.
    mTime = 0;
  }

  // Works in two passes: repeats are first written out into a flat list, then each token becomes a
  // note or a rest. Time runs on from one note line to the next within a voice.
  void Notes(const std::vector<std::string>& tok) {
    if (mSong.voices.empty())
      Fail("notes before any 'voice' line (or an unknown directive '" + tok[0] + "')");
    std::vector<std::string> flat;
    for (size_t i = 0; i < tok.size(); ++i) {
      // Brackets count only as tokens of their own and don't nest. An inner '[' is copied into the
      // flat list and fails there for want of a colon.
      if (tok[i] == "[") {
        size_t j = i + 1;
        while (j < tok.size() && tok[j].rfind("]*", 0) != 0) ++j;
        if (j == tok.size()) Fail("'[' without a closing ']*N' on the same line");
        int n = static_cast<int>(Range(tok[j].substr(2), "repeat", 1, 64));
        for (int r = 0; r < n; ++r)
          for (size_t k = i + 1; k < j; ++k) flat.push_back(tok[k]);
        // Leaves i on the closing token, so the loop's own increment steps past it.
        i = j;
      } else if (tok[i].rfind("]*", 0) == 0) {
        Fail("']*N' without an opening '['");
      } else {
        flat.push_back(tok[i]);
      }
    }
    SynthVoice& v = mSong.voices.back();
    for (const auto& t : flat) {
      if (t == "|") continue;
      auto colon = t.find(':');
      if (colon == std::string::npos) Fail("note '" + t + "' needs a length, like C5:2");
      std::string pitch = t.substr(0, colon), rest = t.substr(colon + 1);
      double vel = 1;
      auto at = rest.find('@');
      if (at != std::string::npos) {
        vel = Range(rest.substr(at + 1), "velocity", 0, 1);
        rest = rest.substr(0, at);
      }
      double len = Range(rest, "note length", 0.01, 4096);
      if (pitch != "r") {
        // Without a '>' both ends have the same pitch, so the note doesn't slide.
        std::string to = pitch;
        auto gt = pitch.find('>');
        if (gt != std::string::npos) {
          to = pitch.substr(gt + 1);
          pitch = pitch.substr(0, gt);
        }
        double f0 = SynthSource::NoteFrequency(pitch), f1 = SynthSource::NoteFrequency(to);
        if (f0 <= 0) Fail("'" + pitch + "' is not a note (C4, F#5, Bb3, f440 or r)");
        if (f1 <= 0) Fail("'" + to + "' is not a note (C4, F#5, Bb3, f440 or r)");
        v.notes.push_back(SynthNote{mTime, len, f0, f1, vel});
      }
      // Rests advance the clock too. C5:2 r:2 E5:1 puts notes at 0 and 4 and leaves the clock at
      // 5.
      mTime += len;
    }
  }

  std::string mFile;
  int mLine = 0;
  // Start of the next note in the current voice, in length units.
  double mTime = 0;
  SynthSong mSong;
};

}  // namespace

SynthSong SynthSource::ParseFile(const std::string& path) {
  return Parser(path).Run(TextLines::ReadFile(path));
}

// fileName only labels error messages here; the text comes from the caller.
SynthSong SynthSource::Parse(const std::string& fileName, const std::string& text) {
  return Parser(fileName).Run(TextLines::FromString(text));
}

}  // namespace qf
