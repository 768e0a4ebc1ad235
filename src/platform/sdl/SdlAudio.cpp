// The SDL backend's audio device: clips are SDL_mixer chunks, each sound plays on a free mixer
// channel, and a channel remembers which source it plays for until its sound has finished.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AudioDevice.h"

namespace qf {

namespace {

int MixVolume(float v) {
  return std::clamp(int(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

class SdlMixerDevice : public AudioDevice {
 public:
  void* LoadSound(const std::string& file, double* lengthSeconds, std::string* why) override {
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) {
      *why = Mix_GetError();
      return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    *lengthSeconds = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0)
      *lengthSeconds = double(c->alen) / (double(SDL_AUDIO_BITSIZE(format) / 8) * channels * freq);
    return c;
  }

  void FreeSound(void* sound) override { Mix_FreeChunk(static_cast<Mix_Chunk*>(sound)); }

  int Play(void* sound, bool loop, float volume, const void* owner) override {
    auto* chunk = static_cast<Mix_Chunk*>(sound);
    const int loops = loop ? -1 : 0;
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0) {
      // every channel busy: make room
      int n = Mix_AllocateChannels(-1);
      Mix_AllocateChannels(n + 16);
      ch = Mix_PlayChannel(-1, chunk, loops);
    }
    if (ch >= 0) {
      Mix_Volume(ch, MixVolume(volume));
      if (owners_.size() <= size_t(ch)) owners_.resize(size_t(ch) + 1, nullptr);
      owners_[size_t(ch)] = owner;
    }
    return ch;
  }

  bool Owns(int ch, const void* owner) const override {
    return ch >= 0 && size_t(ch) < owners_.size() && owners_[size_t(ch)] == owner &&
           Mix_Playing(ch);
  }

  void SetVolume(int ch, float volume) override { Mix_Volume(ch, MixVolume(volume)); }
  void Halt(int ch) override { Mix_HaltChannel(ch); }

  void Release(const void* owner) override {
    for (size_t i = 0; i < owners_.size(); ++i)
      if (owners_[i] == owner) {
        Mix_HaltChannel(int(i));
        owners_[i] = nullptr;
      }
  }

 private:
  // Which source owns a playing channel (a channel is reused once its sound has finished).
  std::vector<const void*> owners_;
};

SdlMixerDevice& Mixer() {
  static SdlMixerDevice mixer;
  return mixer;
}

}  // namespace

bool OpenSdlAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) {
    Mix_AllocateChannels(32);
    AudioDevice::SetCurrent(&Mixer());
    return true;
  }
  Log::Debug("sound is off: ", SDL_GetError());
  return false;
}

void CloseSdlAudio() {
  if (AudioDevice::Current() != &Mixer()) return;
  Mix_CloseAudio();
  AudioDevice::SetCurrent(nullptr);
}

}  // namespace qf
