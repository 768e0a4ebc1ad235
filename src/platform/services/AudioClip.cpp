// Sound clips: loaded by the audio device when there is one, else only measured.
#include "platform/services/AudioClip.h"

#include "platform/core/Log.h"
#include "platform/services/AudioDevice.h"

namespace qf {

std::shared_ptr<AudioClip> LoadClipFile(const std::string& resourcePath, const std::string& file) {
  double length = 0;
  void* sound = nullptr;
  if (AudioDevice* device = AudioDevice::Current()) {
    std::string why;
    sound = device->LoadSound(file, &length, &why);
    if (!sound) {
      Log::Debug("sound ", resourcePath, ": ", why);
      return nullptr;
    }
  } else {
    // Without sound: the length from the WAV header, if it is one.
    length = WavLength(file);
  }
  return std::make_shared<AudioClip>(resourcePath, length, sound);
}

AudioClip::AudioClip(std::string path, double lengthSeconds, void* chunk)
    : path_(std::move(path)), length_(lengthSeconds), chunk_(chunk) {}

AudioClip::~AudioClip() {
  if (AudioDevice* device = AudioDevice::Current(); chunk_ && device) device->FreeSound(chunk_);
}

}  // namespace qf
