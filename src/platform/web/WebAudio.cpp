// The browser build's audio device: every clip becomes one Web Audio buffer, and every play a
// buffer source with its own gain, so effects overlap and a loop wraps round sample-exactly.
// The page's side lives in the small functions below; the device keeps which voice plays for
// which source, and the voices that wait for their samples.
#include "platform/web/WebAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/services/AudioDevice.h"
#include "platform/web/WebFrameCost.h"
#include "synth/Synth.h"
#include "synth/SynthSource.h"
#include "synth/WavFile.h"

// clang-format off
// The page's audio: one context, the buffers by number, the voices by the device's numbers.
// The context is made after the first frame (a browser may take a good part of a second to make
// its first one). Gestures resume it (phone browsers start it only after one); a hidden page
// suspends it. `log` keeps the last plays for the page's tests.
EM_JS(int, qf_audio_open, (), {
  var AC = (typeof window !== 'undefined') && (window.AudioContext || window.webkitAudioContext);
  if (!AC) return 0;
  var a = {AC: AC, ctx: null, buffers: [], names: [], voices: new Map(), log: []};
  Module['qfAudio'] = a;
  var quiet = function(p) { if (p && p.catch) p.catch(function() {}); };
  a.wake = function() {
    if (a.ctx && !document.hidden && a.ctx.state === 'suspended') quiet(a.ctx.resume());
  };
  a.shown = function() {
    if (!a.ctx) return;
    if (document.hidden) quiet(a.ctx.suspend());
    else quiet(a.ctx.resume());
  };
  a.gone = function() { if (a.ctx) quiet(a.ctx.suspend()); };
  ['touchend', 'click', 'keydown'].forEach(function(t) { window.addEventListener(t, a.wake, true); });
  document.addEventListener('visibilitychange', a.shown);
  window.addEventListener('pagehide', a.gone);
  window.addEventListener('pageshow', a.shown);
  return 1;
});

EM_JS(int, qf_audio_start, (), {
  var a = Module['qfAudio'];
  try {
    a.ctx = new a.AC();
  } catch (e) {
    return 0;
  }
  if (document.hidden) a.ctx.suspend();
  return 1;
});

EM_JS(void, qf_audio_close, (), {
  var a = Module['qfAudio'];
  if (!a) return;
  ['touchend', 'click', 'keydown'].forEach(function(t) { window.removeEventListener(t, a.wake, true); });
  document.removeEventListener('visibilitychange', a.shown);
  window.removeEventListener('pagehide', a.gone);
  window.removeEventListener('pageshow', a.shown);
  a.voices.forEach(function(v) { try { v.src.stop(); } catch (e) {} v.gain.disconnect(); });
  a.voices.clear();
  var p = a.ctx && a.ctx.close();
  if (p && p.catch) p.catch(function() {});
  delete Module['qfAudio'];
});

EM_JS(int, qf_audio_buffer, (const char* name, int count, int rate), {
  var a = Module['qfAudio'];
  a.buffers.push(a.ctx.createBuffer(1, Math.max(1, count), rate));
  a.names.push(UTF8ToString(name));
  return a.buffers.length - 1;
});

EM_JS(void, qf_audio_fill, (int buffer, int at, const float* samples, int count), {
  var from = samples >> 2;
  Module['qfAudio'].buffers[buffer].getChannelData(0).set(HEAPF32.subarray(from, from + count), at);
});

EM_JS(void, qf_audio_play, (int voice, int buffer, int loop, float volume), {
  var a = Module['qfAudio'];
  var src = a.ctx.createBufferSource();
  src.buffer = a.buffers[buffer];
  src.loop = !!loop;
  var gain = a.ctx.createGain();
  gain.gain.value = volume;
  src.connect(gain);
  gain.connect(a.ctx.destination);
  var v = {src: src, gain: gain};
  a.voices.set(voice, v);
  src.onended = function() {
    if (a.voices.get(voice) === v) a.voices.delete(voice);
    gain.disconnect();
  };
  src.start();
  a.log.push({name: a.names[buffer], loop: !!loop, volume: volume, at: a.ctx.currentTime, wall: performance.now(),
              length: src.buffer.duration});
  if (a.log.length > 64) a.log.shift();
});

EM_JS(int, qf_audio_playing, (int voice), {
  var a = Module['qfAudio'];
  return a && a.voices.has(voice) ? 1 : 0;
});

EM_JS(void, qf_audio_volume, (int voice, float volume), {
  var v = Module['qfAudio'].voices.get(voice);
  if (v) v.gain.gain.value = volume;
});

EM_JS(void, qf_audio_stop, (int voice), {
  var a = Module['qfAudio'];
  var v = a.voices.get(voice);
  if (!v) return;
  a.voices.delete(voice);
  try { v.src.stop(); } catch (e) {}
  v.gain.disconnect();
});

EM_JS(int, qf_audio_state, (), {
  var a = Module['qfAudio'];
  if (!a || !a.ctx) return 0;
  return ({suspended: 1, running: 2, closed: 3})[a.ctx.state] || 0;
});
// clang-format on

namespace qf {

namespace {

// How long a frame may spend playing sources into samples (longer while a sound is waited for),
// and how much one step does.
constexpr double RENDER_MS_PER_FRAME = 3.0;
constexpr double RENDER_MS_PER_FRAME_WAITED = 5.0;
constexpr size_t RENDER_STEP = 2048;
// An effect this short that is played before it is ready is finished at once rather than late.
constexpr double PLAY_AT_ONCE_SECONDS = 1.0;

struct WebSound {
  std::string file;
  double length = 0;              // seconds
  bool loop = false;              // a music loop's source
  std::unique_ptr<SynthJob> job;  // while a source is being played into samples
  std::vector<float> pcm;         // finished samples on their way into the page's buffer
  bool played = false;            // pcm came from the synthesiser (not yet rounded to 16 bits)
  size_t sent = 0;
  int rate = Synth::SAMPLE_RATE;
  int buffer = -1;  // the page's buffer
  bool ready = false;
  bool failed = false;
  bool Busy() const { return job || !pcm.empty(); }
};

struct Voice {
  WebSound* sound = nullptr;
  const void* owner = nullptr;
  bool loop = false;
  float volume = 1;
  bool waiting = false;  // for its sound's samples
  double askedMs = 0;
};

bool EndsWith(const std::string& s, const char* end) {
  const std::string e(end);
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

class WebAudioDevice : public AudioDevice {
 public:
  void* LoadSound(const std::string& file, double* lengthSeconds, std::string* why) override {
    auto& slot = sounds_[file];
    if (!slot) {
      slot = std::make_unique<WebSound>();
      slot->file = file;
      try {
        if (EndsWith(file, ".snd")) {
          SynthSong song = SynthSource::ParseFile(file);
          slot->loop = song.loop;
          slot->job = std::make_unique<SynthJob>(std::move(song));
          slot->length = double(slot->job->Length()) / Synth::SAMPLE_RATE;
        } else {
          LoadWav(*slot);
        }
      } catch (const std::exception& e) {
        slot->failed = true;
        failures_[file] = e.what();
      }
    }
    if (slot->failed) {
      *why = failures_[file];
      return nullptr;
    }
    *lengthSeconds = slot->length;
    return slot.get();
  }

  // A sound stays for the whole visit: the game loads each one once, and a clip loaded again
  // (the start-up check, then the game) finds its samples already made.
  void FreeSound(void*) override {}

  int Play(void* sound, bool loop, float volume, const void* owner) override {
    auto* s = static_cast<WebSound*>(sound);
    if (!s || s->failed || dead_) return -1;
    if (started_ && !s->ready && !loop && s->length < PLAY_AT_ONCE_SECONDS) Finish(*s);
    const int id = nextVoice_;
    nextVoice_ = nextVoice_ == INT_MAX ? 0 : nextVoice_ + 1;
    Voice v{s, owner, loop, volume, !s->ready, emscripten_get_now()};
    if (!v.waiting) qf_audio_play(id, s->buffer, loop ? 1 : 0, volume);
    voices_[id] = v;
    return id;
  }

  bool Owns(int voice, const void* owner) const override {
    auto it = voices_.find(voice);
    if (it == voices_.end() || it->second.owner != owner) return false;
    return it->second.waiting || qf_audio_playing(voice) != 0;
  }

  void SetVolume(int voice, float volume) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (!it->second.waiting) qf_audio_volume(voice, volume);
  }

  void Halt(int voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (!it->second.waiting) qf_audio_stop(voice);
    voices_.erase(it);
  }

  void Release(const void* owner) override {
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (it->second.owner == owner) {
        if (!it->second.waiting) qf_audio_stop(it->first);
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Once a frame, from the second one on: forgets the voices that have ended and plays sources
  // into samples for a few milliseconds, what is waited for first.
  void Update() {
    if (++frames_ < 2 || dead_) return;
    if (!started_) {
      if (!qf_audio_start()) {
        Log::Debug("sound is off: the page cannot make an audio context");
        dead_ = true;
        voices_.clear();
        return;
      }
      started_ = true;
    }
    const double now = emscripten_get_now();
    for (auto it = voices_.begin(); it != voices_.end();) {
      const Voice& v = it->second;
      const bool over = v.waiting ? !v.loop && now - v.askedMs > v.sound->length * 1000.0
                                  : qf_audio_playing(it->first) == 0;
      it = over ? voices_.erase(it) : std::next(it);
    }
    while (true) {
      bool waited = false;
      WebSound* next = NextToRender(&waited);
      const double budget = waited ? RENDER_MS_PER_FRAME_WAITED : RENDER_MS_PER_FRAME;
      if (!next || emscripten_get_now() - now >= budget) break;
      Render(*next, RENDER_STEP);
    }
  }

  void StopAll() {
    for (const auto& [id, v] : voices_)
      if (!v.waiting) qf_audio_stop(id);
    voices_.clear();
  }

 private:
  static void LoadWav(WebSound& s) {
    WavData w = WavFile::Read(s.file);
    if (w.channels != 1) throw std::runtime_error(s.file + ": not a mono sound");
    if (w.sampleRate <= 0 || w.samples.empty())
      throw std::runtime_error(s.file + ": no samples to play");
    s.pcm.resize(w.samples.size());
    for (size_t i = 0; i < s.pcm.size(); ++i) s.pcm[i] = float(w.samples[i]) / 32768.0f;
    s.rate = w.sampleRate;
    s.length = double(s.pcm.size()) / w.sampleRate;
  }

  WebSound* NextToRender(bool* waited) {
    *waited = true;
    for (const auto& [id, v] : voices_)
      if (v.waiting) return v.sound;
    *waited = false;
    // the effects, then the music (a run starts with it), then the rest, shortest first
    auto rank = [](const WebSound& s) {
      return s.length < PLAY_AT_ONCE_SECONDS ? 0 : s.loop ? 1 : 2;
    };
    WebSound* best = nullptr;
    for (const auto& [file, s] : sounds_)
      if (s->Busy() &&
          (!best || std::pair(rank(*s), s->length) < std::pair(rank(*best), best->length)))
        best = s.get();
    return best;
  }

  void Finish(WebSound& s) {
    while (s.Busy()) Render(s, SIZE_MAX / 16);
  }

  // One step of a source: its notes, then its samples into the page's buffer, a slice at a
  // time. Once they are all there, the voices that waited for them start.
  void Render(WebSound& s, size_t budget) {
    if (s.job) {
      try {
        if (!s.job->Step(budget)) return;
      } catch (const std::exception& e) {
        Log::Debug("sound ", s.file, ": ", e.what());
        s.job.reset();
        s.failed = true;
        std::erase_if(voices_, [&s](const auto& kv) { return kv.second.sound == &s; });
        return;
      }
      s.pcm = s.job->Take();
      s.job.reset();
      s.played = true;
      s.sent = 0;
      if (s.pcm.empty()) {
        s.failed = true;
        std::erase_if(voices_, [&s](const auto& kv) { return kv.second.sound == &s; });
      }
      return;
    }
    if (s.pcm.empty()) return;
    if (s.buffer < 0) s.buffer = qf_audio_buffer(s.file.c_str(), int(s.pcm.size()), s.rate);
    const size_t n = std::min(s.pcm.size() - s.sent, std::max<size_t>(budget, 1) * 8);
    float* part = s.pcm.data() + s.sent;
    // exactly the samples of the desktop's WAV file
    if (s.played)
      for (size_t i = 0; i < n; ++i) part[i] = float(Synth::ToPcm16(part[i])) / 32768.0f;
    qf_audio_fill(s.buffer, int(s.sent), part, int(n));
    s.sent += n;
    if (s.sent < s.pcm.size()) return;
    std::vector<float>().swap(s.pcm);
    s.ready = true;
    for (auto& [id, v] : voices_)
      if (v.waiting && v.sound == &s) {
        v.waiting = false;
        qf_audio_play(id, s.buffer, v.loop ? 1 : 0, v.volume);
      }
  }

  std::map<std::string, std::unique_ptr<WebSound>> sounds_;
  std::map<std::string, std::string> failures_;
  std::map<int, Voice> voices_;
  int nextVoice_ = 0;
  int frames_ = 0;
  bool started_ = false;  // the page's audio context is made
  bool dead_ = false;     // ... or could not be
};

WebAudioDevice* gWebAudio = nullptr;

}  // namespace

bool OpenWebAudio() {
  if (gWebAudio) return true;
  if (!qf_audio_open()) {
    Log::Debug("sound is off: the page has no Web Audio");
    return false;
  }
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    App::AddFrameHook([](float) {
      if (!gWebAudio) return;
      const double start = emscripten_get_now();
      gWebAudio->Update();
      web::CurrentFrameCost().soundMs += emscripten_get_now() - start;
    });
  }
  gWebAudio = new WebAudioDevice();
  AudioDevice::SetCurrent(gWebAudio);
  return true;
}

void CloseWebAudio() {
  if (!gWebAudio) return;
  if (AudioDevice::Current() == gWebAudio) AudioDevice::SetCurrent(nullptr);
  gWebAudio->StopAll();
  qf_audio_close();
  delete gWebAudio;
  gWebAudio = nullptr;
}

std::string WebAudioState() {
  switch (qf_audio_state()) {
    case 1: return "suspended";
    case 2: return "running";
    case 3: return "closed";
    default: return "none";
  }
}

}  // namespace qf
