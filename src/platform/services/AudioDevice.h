#pragma once
// The sound output of a backend (internal to the platform layer). The SDL backend plays through
// SDL_mixer while it has a sound device; without a device (headless runs, a machine without
// sound) audio sources only record what they would play, and a clip's length comes from its
// WAV header.
#include <string>

namespace qf {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // The device's own form of a sound file and its length; nullptr, with the reason, when the
  // file cannot be loaded.
  virtual void* LoadSound(const std::string& file, double* lengthSeconds, std::string* why) = 0;
  virtual void FreeSound(void* sound) = 0;
  // Plays a sound for an owner (looping: for ever) at a volume of 0..1. Returns the voice that
  // plays it, or -1.
  virtual int Play(void* sound, bool loop, float volume, const void* owner) = 0;
  // The voice still plays a sound of this owner.
  virtual bool Owns(int voice, const void* owner) const = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void Halt(int voice) = 0;
  // The owner goes: every voice that still plays for it stops.
  virtual void Release(const void* owner) = 0;

  // The device in use; nullptr when there is no sound.
  static AudioDevice* Current();
  static void SetCurrent(AudioDevice* device);
};

// Length in seconds of a WAV file, from its header: 0 when it is no WAV file of plain or float
// samples.
double WavLength(const std::string& file);

}  // namespace qf
