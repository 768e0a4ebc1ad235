/*
 * Renders a song's notes into one mono buffer and scales it to a loudness target. Render checks
 * the lengths, lets RenderNote add each note to a shared mix, then folds or cuts the end, filters,
 * and normalises last, so the gain is worked out from the finished signal. One noise seed with a
 * fixed start runs through the notes in order, which makes the result repeatable but dependent on
 * note order. Measure reads levels from finished samples.
 */
#include "synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/AssetError.h"

namespace qf {

namespace {

constexpr double PI = 3.14159265358979323846;

// smooths a hard edge of the square wave (fewer aliasing whistles)
double PolyBlep(double t, double dt) {
  // t is the position in the cycle and dt the step per sample, so only samples within one step of
  // an edge are changed. Just after the edge the correction runs from -1 at t = 0 to 0 at t = dt.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Envelope(const SynthVoice& v, double t, double gate) {
  auto held = [&](double tt) {
    // A zero attack or decay never reaches its division, as the strict comparison fails first.
    if (tt < v.attack) return tt / v.attack;
    double d = tt - v.attack;
    if (d < v.decay) return 1.0 - (1.0 - v.sustain) * (d / v.decay);
    return v.sustain;
  };
  if (t < gate) return held(t);
  // The release starts from the level reached at the gate: with an attack of 0.1 and a gate of
  // 0.05 it falls from 0.5, without a jump.
  double level = held(gate);
  double r = (t - gate) / v.release;
  return r >= 1 ? 0.0 : level * (1.0 - r);
}

void RenderNote(const SynthVoice& v, const SynthNote& n, double unit, std::vector<double>& out,
                uint32_t& seed) {
  double gate = n.length * unit;
  size_t start = static_cast<size_t>(std::llround(n.start * unit * Synth::SAMPLE_RATE));
  size_t count = static_cast<size_t>((gate + v.release) * Synth::SAMPLE_RATE) + 1;
  // The buffer only grows, and samples are added to it, so notes and voices may overlap in any
  // order.
  if (out.size() < start + count) out.resize(start + count, 0.0);
  double phase = 0, noise = 0;
  // The glide is linear in semitones: from 220 to 440 Hz it spans 12, so halfway through the gate
  // the pitch is 6 semitones up, about 311 Hz. Both frequencies must be above zero.
  double semis = 12.0 * std::log2(n.freqEnd / n.freq);
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / Synth::SAMPLE_RATE;
    double progress = gate > 0 ? std::min(1.0, t / gate) : 1.0;
    double st = semis * progress;
    if (v.vibrato > 0)
      st += v.vibrato * std::sin(2 * PI * v.vibratoRate * t) * std::min(1.0, t / 0.15);
    double f = n.freq * std::pow(2.0, st / 12.0);
    double s = 0;
    if (v.wave == SynthWave::Noise) {
      // Noise holds a random value and draws a new one 16 times per cycle of f, 7040 times a
      // second at 440 Hz, capped at once per sample.
      double dt = std::min(1.0, f * 16.0 / Synth::SAMPLE_RATE);
      phase += dt;
      if (phase >= 1.0 || i == 0) {
        phase -= std::floor(phase);
        // This xorshift never reaches 0 from a non-zero seed; a seed of 0 would stay 0 for good.
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        noise = (seed / 4294967295.0) * 2.0 - 1.0;
      }
      s = noise;
    } else {
      double dt = f / Synth::SAMPLE_RATE;
      if (v.wave == SynthWave::Square) {
        s = phase < v.duty ? 1.0 : -1.0;
        s += PolyBlep(phase, dt);
        // The wave falls at v.duty, so the phase is measured from there, wrapped into the cycle,
        // and the correction is subtracted where the rising edge adds it.
        double t2 = phase - v.duty;
        if (t2 < 0) t2 += 1.0;
        s -= PolyBlep(t2, dt);
        s -= (2.0 * v.duty - 1.0);  // keep a thin pulse centred on zero
      } else {
        s = 1.0 - 4.0 * std::fabs(phase - 0.5);
      }
      phase += dt;
      if (phase >= 1.0) phase -= 1.0;
    }
    out[start + i] += s * Envelope(v, t, gate) * v.volume * n.velocity;
  }
}

}  // namespace

std::vector<float> Synth::Render(const SynthSong& song) {
  // a mistyped length must not ask for gigabytes: no sound of ours runs for minutes
  constexpr double MAX_SECONDS = 180;
  for (const auto& v : song.voices)
    for (const auto& n : v.notes)
      if ((n.start + n.length) * song.unit + v.release > MAX_SECONDS)
        throw AssetError("voice '" + v.name + "' runs past " +
                         std::to_string(static_cast<int>(MAX_SECONDS)) + " seconds");
  std::vector<double> mix;
  uint32_t seed = 0x9E3779B9u;
  double patternEnd = 0;
  for (const auto& v : song.voices)
    for (const auto& n : v.notes) {
      RenderNote(v, n, song.unit, mix, seed);
      patternEnd = std::max(patternEnd, (n.start + n.length) * song.unit);
    }
  size_t total = mix.size();
  if (song.loop) {
    // Without a set length the loop ends where the last gate closes, so the releases fall past the
    // end and are wrapped.
    double len = song.length > 0 ? song.length : patternEnd;
    total = static_cast<size_t>(std::llround(len * SAMPLE_RATE));
    if (total == 0) throw AssetError("a loop needs a length");
    std::vector<double> folded(total, 0.0);
    // With a total of 44100, sample 44150 is added to sample 50.
    for (size_t i = 0; i < mix.size(); ++i) folded[i % total] += mix[i];
    mix.swap(folded);
  } else if (song.length > 0) {
    total = static_cast<size_t>(std::llround(song.length * SAMPLE_RATE));
    mix.resize(total, 0.0);
    // a short fade so that a cut never clicks
    size_t fade = std::min<size_t>(total, SAMPLE_RATE / 200);
    // Counts back from the end over at most 220 samples, about 5 ms; the last sample is multiplied
    // by 0.
    for (size_t i = 0; i < fade; ++i) mix[total - 1 - i] *= static_cast<double>(i) / fade;
  }
  if (song.lowpass > 0 && !mix.empty()) {
    double a = 1.0 - std::exp(-2.0 * PI * song.lowpass / SAMPLE_RATE);
    double y = song.loop ? mix.back() : 0.0;
    // a loop is filtered round twice, so the filter enters the loop point in its steady state
    int passes = song.loop ? 2 : 1;
    // A separate buffer is needed because the second pass must read the unfiltered mix again.
    std::vector<double> out(mix.size());
    for (int p = 0; p < passes; ++p)
      for (size_t i = 0; i < mix.size(); ++i) {
        y += a * (mix[i] - y);
        out[i] = y;
      }
    mix.swap(out);
  }
  double peak = 0, sum = 0;
  for (double s : mix) {
    peak = std::max(peak, std::fabs(s));
    sum += s * s;
  }
  double rms = mix.empty() ? 0 : std::sqrt(sum / mix.size());
  // Also guards the two divisions below.
  if (peak <= 0 || rms <= 0) throw AssetError("the sound is silent");
  // The smaller gain wins, so the peak limit outranks the loudness target: with rms 0.1 and a
  // target of -14 dB the first is 2.0, but a peak of 0.8 under -1 dB allows only 1.11.
  double gain =
      std::min(std::pow(10.0, song.rmsDb / 20.0) / rms, std::pow(10.0, song.peakDb / 20.0) / peak);
  std::vector<float> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * gain);
  return out;
}

SynthLevels Synth::Measure(const std::vector<float>& samples) {
  double peak = 0, sum = 0;
  for (float s : samples) {
    peak = std::max(peak, static_cast<double>(std::fabs(s)));
    sum += static_cast<double>(s) * s;
  }
  SynthLevels l;
  // Empty or silent input keeps the defaults of SynthLevels, since the logarithm of 0 is not
  // finite.
  if (!samples.empty() && peak > 0) {
    l.peakDb = 20 * std::log10(peak);
    l.rmsDb = 20 * std::log10(std::sqrt(sum / samples.size()));
  }
  return l;
}

}  // namespace qf
