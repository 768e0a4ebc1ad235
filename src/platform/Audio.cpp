// Audio sources on SDL_mixer. Every call is also recorded in AudioLog; headless runs (and windows
// without a sound device) only record.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/AudioClip.h"
#include "platform/AudioLog.h"
#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qf {

// Set by the SDL backend once Mix_OpenAudio succeeded.
bool gMixerOpen = false;

namespace {
// Calls made while no engine exists are stamped 0.
double Now() { return Engine::Exists() ? Engine::Get().gameTime : 0.0; }

int MixVolume(float v) { return std::clamp(int(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

// Which source owns a playing channel (a channel is reused once its sound has finished).
std::vector<const AudioSource*>& ChannelOwners() {
  // Indexed by channel number. The pointers do not keep a source alive, so its destructor has to
  // clear them.
  static std::vector<const AudioSource*> owners;
  return owners;
}

int PlayOnFreeChannel(Mix_Chunk* chunk, int loops, float volume, const AudioSource* owner) {
  int ch = Mix_PlayChannel(-1, chunk, loops);
  if (ch < 0) {
    // every channel busy: make room
    int n = Mix_AllocateChannels(-1);
    // Adding channels keeps the running sounds, where taking one over would cut a sound off. If
    // the second try fails too, the caller gets a negative number.
    Mix_AllocateChannels(n + 16);
    ch = Mix_PlayChannel(-1, chunk, loops);
  }
  if (ch >= 0) {
    // Set on every success, because a reused channel keeps the volume and owner of its previous
    // sound.
    Mix_Volume(ch, MixVolume(volume));
    auto& owners = ChannelOwners();
    if (owners.size() <= size_t(ch)) owners.resize(size_t(ch) + 1, nullptr);
    owners[size_t(ch)] = owner;
  }
  return ch;
}

// A stored channel number goes stale when its sound ends, and another source may then take the
// channel; hence the owner and Mix_Playing are both checked.
bool Owns(int ch, const AudioSource* s) {
  auto& owners = ChannelOwners();
  return ch >= 0 && size_t(ch) < owners.size() && owners[size_t(ch)] == s && Mix_Playing(ch);
}
}  // namespace

// With the mixer open a failed load returns null. Without it an unreadable file still gives a
// clip, with length 0 and no chunk.
std::shared_ptr<AudioClip> LoadClipFile(const std::string& resourcePath, const std::string& file) {
  double length = 0;
  void* chunk = nullptr;
  if (gMixerOpen) {
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) {
      Log::Debug("sound ", resourcePath, ": ", Mix_GetError());
      return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The chunk is already in the output format, so its bytes are divided by that format's rate:
    // 176400 bytes of 16-bit stereo at 44100 Hz last 1 s.
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0)
      length = double(c->alen) / (double(SDL_AUDIO_BITSIZE(format) / 8) * channels * freq);
    chunk = c;
  } else {
    // Headless: the length from the WAV header, if it is one.
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (SDL_LoadWAV(file.c_str(), &wav, &buf, &len)) {
      double bytesPerSec = double(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels * wav.freq;
      if (bytesPerSec > 0) length = len / bytesPerSec;
      SDL_FreeWAV(buf);
    }
  }
  return std::make_shared<AudioClip>(resourcePath, length, chunk);
}

AudioClip::AudioClip(std::string path, double lengthSeconds, void* chunk)
    : path_(std::move(path)), length_(lengthSeconds), chunk_(chunk) {}

AudioClip::~AudioClip() {
  // The clip owns its chunk.
  if (chunk_ && gMixerOpen) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

AudioSource::~AudioSource() {
  if (gMixerOpen) {
    auto& owners = ChannelOwners();
    for (size_t i = 0; i < owners.size(); ++i)
      if (owners[i] == this) {
        Mix_HaltChannel(int(i));
        // A later source at the same address would otherwise seem to own this channel.
        owners[i] = nullptr;
      }
  }
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Stops before the assignment, so the Stop event carries the old clip's path.
  if (clip_ != clip) Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (gMixerOpen) {
    if (Owns(channel_, this)) Mix_Volume(channel_, MixVolume(volume_));
    for (int ch : oneShotChannels_)
      if (Owns(ch, this)) Mix_Volume(ch, MixVolume(volume_));
  }
  AudioLog::Record({AudioEvent::Kind::Volume, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
}

void AudioSource::Play() {
  AudioLog::Record({AudioEvent::Kind::Play, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
  // The call is logged above even without a clip, with an empty path.
  if (!clip_) return;
  playStarted_ = Now();
  if (gMixerOpen && clip_->Native()) {
    // The earlier sound would otherwise play on with its channel number lost, beyond the reach of
    // Stop.
    if (Owns(channel_, this)) Mix_HaltChannel(channel_);
    channel_ = PlayOnFreeChannel(static_cast<Mix_Chunk*>(clip_->Native()), loop_ ? -1 : 0, volume_, this);
  }
}

void AudioSource::PlayOneShot() {
  AudioLog::Record({AudioEvent::Kind::OneShot, Now(), clip_ ? clip_->Path() : "", volume_, false});
  if (!clip_) return;
  if (gMixerOpen && clip_->Native()) {
    // Drops ended one-shots, so the list does not grow with every call.
    std::erase_if(oneShotChannels_, [this](int ch) { return !Owns(ch, this); });
    int ch = PlayOnFreeChannel(static_cast<Mix_Chunk*>(clip_->Native()), 0, volume_, this);
    if (ch >= 0) oneShotChannels_.push_back(ch);
  }
}

void AudioSource::Stop() {
  // Asked first, because IsPlaying reads the fields cleared below.
  bool wasPlaying = IsPlaying();
  if (gMixerOpen) {
    if (Owns(channel_, this)) Mix_HaltChannel(channel_);
    for (int ch : oneShotChannels_)
      if (Owns(ch, this)) Mix_HaltChannel(ch);
  }
  channel_ = -1;
  oneShotChannels_.clear();
  // Negative means not started, since 0 is a valid start time.
  playStarted_ = -1;
  if (wasPlaying || clip_) AudioLog::Record({AudioEvent::Kind::Stop, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
}

bool AudioSource::IsPlaying() const {
  if (!clip_) return false;
  // Running one-shots do not count; only the channel of Play() is asked.
  if (gMixerOpen && clip_->Native()) return Owns(channel_, this);
  // Headless: Play() lasts the clip's length, or for ever when looping.
  if (playStarted_ < 0) return false;
  // A clip of 2 s started at 3 plays until game time 5; one of length 0 is over at once unless it
  // loops.
  return loop_ || Now() < playStarted_ + clip_->Length();
}

}  // namespace qf
