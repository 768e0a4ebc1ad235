/*
 * Turns a song's timed notes into finished mono samples, as a state machine that can stop between
 * slices and go on later. The job first works out the final length and refuses notes that run too
 * long. Its steps then add whole notes to a mix, cut it or wrap it to the loop length, low-pass
 * it, measure peak and power, and scale it to floats. Positions, filter state and sums live in the
 * job, so a phase resumes where it stopped.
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
  // t is the phase (0..1) and dt its step per sample. Only samples within one step of the jump are
  // changed: right on a rising edge this returns -1, turning the square's +1 into 0, and half a
  // sample later -0.25.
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
    if (tt < v.attack) return tt / v.attack;
    double d = tt - v.attack;
    if (d < v.decay) return 1.0 - (1.0 - v.sustain) * (d / v.decay);
    return v.sustain;
  };
  if (t < gate) return held(t);
  // The release starts from wherever the gate cut the attack or decay, so a short note does not
  // jump. With attack 0.005, decay 0.05, sustain 0.7 and a gate of 0.03 s, that is 0.85.
  double level = held(gate);
  double r = (t - gate) / v.release;
  return r >= 1 ? 0.0 : level * (1.0 - r);
}

// a mistyped length must not ask for gigabytes: no sound of ours runs for minutes
constexpr double MAX_SECONDS = 180;

size_t NoteStart(const SynthNote& n, double unit) {
  return static_cast<size_t>(std::llround(n.start * unit * Synth::SAMPLE_RATE));
}

size_t NoteCount(const SynthVoice& v, const SynthNote& n, double unit) {
  return static_cast<size_t>((n.length * unit + v.release) * Synth::SAMPLE_RATE) + 1;
}

void RenderNote(const SynthVoice& v, const SynthNote& n, double unit, std::vector<double>& out,
                uint32_t& seed) {
  double gate = n.length * unit;
  size_t start = NoteStart(n, unit);
  size_t count = NoteCount(v, n, unit);
  // Notes may overlap and come in any order, so the buffer only grows here and each note is added
  // to what is already there.
  if (out.size() < start + count) out.resize(start + count, 0.0);
  double phase = 0, noise = 0;
  // The slide is even in semitones, not in Hz: 440 to 880 is 12 semitones, and halfway through the
  // gate the pitch is about 622 Hz. Both frequencies must be above zero.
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
      double dt = std::min(1.0, f * 16.0 / Synth::SAMPLE_RATE);
      phase += dt;
      // A new random level is drawn when the phase wraps, and also on the first sample, so the
      // note does not open with a stretch of zeros.
      if (phase >= 1.0 || i == 0) {
        phase -= std::floor(phase);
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
        double t2 = phase - v.duty;
        if (t2 < 0) t2 += 1.0;
        s -= PolyBlep(t2, dt);
        // A duty of 0.25 averages -0.5, so the levels move from 1 and -1 to 1.5 and -0.5.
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
  SynthJob job(song);
  while (!job.Step(SIZE_MAX)) {
  }
  return job.Take();
}

int16_t Synth::ToPcm16(float sample) {
  return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

SynthJob::SynthJob(SynthSong song) : mSong(std::move(song)) {
  double patternEnd = 0;
  size_t mixEnd = 0;
  for (const auto& v : mSong.voices)
    for (const auto& n : v.notes) {
      if ((n.start + n.length) * mSong.unit + v.release > MAX_SECONDS)
        throw AssetError("voice '" + v.name + "' runs past " +
                         std::to_string(static_cast<int>(MAX_SECONDS)) + " seconds");
      // Counts gates without the release: a loop with no length of its own ends here, and the
      // release tails wrap round to its start.
      patternEnd = std::max(patternEnd, (n.start + n.length) * mSong.unit);
      mixEnd = std::max(mixEnd, NoteStart(n, mSong.unit) + NoteCount(v, n, mSong.unit));
    }
  mLength = mixEnd;
  if (mSong.loop) {
    double len = mSong.length > 0 ? mSong.length : patternEnd;
    mLength = static_cast<size_t>(std::llround(len * Synth::SAMPLE_RATE));
    if (mLength == 0) throw AssetError("a loop needs a length");
  } else if (mSong.length > 0) {
    mLength = static_cast<size_t>(std::llround(mSong.length * Synth::SAMPLE_RATE));
  }
}

bool SynthJob::Step(size_t budget) {
  budget = std::max<size_t>(budget, 1);
  // how much of a sample-by-sample phase fits this step; false when the budget is spent
  auto slice = [&](size_t total) {
    // Gives the index to stop before and charges those samples to the budget: with mAt 0, a budget
    // of 1000 and a total of 44100, it returns 1000 and leaves 0.
    size_t end = mAt + std::min(budget, total - mAt);
    budget -= end - mAt;
    return end;
  };
  auto next = [&](Phase p) {
    mPhase = p;
    mAt = 0;
  };
  while (budget > 0 && mPhase != Phase::Done) {
    switch (mPhase) {
      case Phase::Notes: {
        if (mVoice == mSong.voices.size()) {
          next(Phase::Fold);
          break;
        }
        const SynthVoice& v = mSong.voices[mVoice];
        if (mNote == v.notes.size()) {
          ++mVoice;
          mNote = 0;
          break;
        }
        const SynthNote& n = v.notes[mNote++];
        RenderNote(v, n, mSong.unit, mMix, mSeed);
        // A note is rendered whole even when it exceeds what is left; the min keeps the unsigned
        // budget from wrapping below zero.
        budget -= std::min(budget, NoteCount(v, n, mSong.unit));
        break;
      }
      case Phase::Fold: {
        if (!mSong.loop) {
          if (mSong.length > 0) {
            mMix.resize(mLength, 0.0);
            // a short fade so that a cut never clicks
            size_t fade = std::min<size_t>(mLength, Synth::SAMPLE_RATE / 200);
            for (size_t i = 0; i < fade; ++i)
              mMix[mLength - 1 - i] *= static_cast<double>(i) / fade;
          }
          next(Phase::Filter);
          break;
        }
        if (mAt == 0) mWork.assign(mLength, 0.0);
        const size_t end = slice(mMix.size());
        // In a loop of 44100 samples, sample 44600 is added to sample 500. The modulo also folds a
        // tail longer than the loop itself.
        for (size_t i = mAt; i < end; ++i) mWork[i % mLength] += mMix[i];
        mAt = end;
        if (mAt == mMix.size()) {
          mMix.swap(mWork);
          next(Phase::Filter);
        }
        break;
      }
      case Phase::Filter: {
        if (mSong.lowpass <= 0 || mMix.empty()) {
          next(Phase::Level);
          break;
        }
        if (mAt == 0 && mPass == 0) {
          mFilterA = 1.0 - std::exp(-2.0 * PI * mSong.lowpass / Synth::SAMPLE_RATE);
          mFilterY = mSong.loop ? mMix.back() : 0.0;
          mWork.assign(mMix.size(), 0.0);
        }
        const size_t end = slice(mMix.size());
        for (size_t i = mAt; i < end; ++i) {
          mFilterY += mFilterA * (mMix[i] - mFilterY);
          mWork[i] = mFilterY;
        }
        mAt = end;
        if (mAt == mMix.size()) {
          mAt = 0;
          // a loop is filtered round twice, so the filter enters the loop point in its steady
          // state
          if (++mPass == (mSong.loop ? 2 : 1)) {
            // Both passes of a loop read the unfiltered mMix and only the filter state carries
            // over, so the swap has to wait for the last pass.
            mMix.swap(mWork);
            next(Phase::Level);
          }
        }
        break;
      }
      case Phase::Level: {
        const size_t end = slice(mMix.size());
        for (size_t i = mAt; i < end; ++i) {
          mPeak = std::max(mPeak, std::fabs(mMix[i]));
          mSum += mMix[i] * mMix[i];
        }
        mAt = end;
        if (mAt == mMix.size()) {
          double rms = mMix.empty() ? 0 : std::sqrt(mSum / mMix.size());
          // Must come before the gain, which divides by both values; an empty mix ends here too.
          if (mPeak <= 0 || rms <= 0) throw AssetError("the sound is silent");
          // The smaller gain respects both limits. With the default targets, an RMS of 0.1 and a
          // peak of 0.9 allow about 1.58 and 0.93, so 0.93 is used and the sound stays under its
          // loudness target.
          mGain = std::min(std::pow(10.0, mSong.rmsDb / 20.0) / rms,
                           std::pow(10.0, mSong.peakDb / 20.0) / mPeak);
          mOut.resize(mMix.size());
          std::vector<double>().swap(mWork);
          next(Phase::Scale);
        }
        break;
      }
      case Phase::Scale: {
        const size_t end = slice(mMix.size());
        for (size_t i = mAt; i < end; ++i) mOut[i] = static_cast<float>(mMix[i] * mGain);
        mAt = end;
        if (mAt == mMix.size()) {
          std::vector<double>().swap(mMix);
          next(Phase::Done);
        }
        break;
      }
      case Phase::Done: break;
    }
  }
  return Done();
}

std::vector<float> SynthJob::Take() {
  if (!Done()) return {};
  return std::move(mOut);
}

SynthLevels Synth::Measure(const std::vector<float>& samples) {
  double peak = 0, sum = 0;
  for (float s : samples) {
    peak = std::max(peak, static_cast<double>(std::fabs(s)));
    sum += static_cast<double>(s) * s;
  }
  SynthLevels l;
  // Silence keeps the -120 defaults, since log10(0) would give minus infinity.
  if (!samples.empty() && peak > 0) {
    l.peakDb = 20 * std::log10(peak);
    l.rmsDb = 20 * std::log10(std::sqrt(sum / samples.size()));
  }
  return l;
}

}  // namespace qf
