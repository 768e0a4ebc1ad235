// Audio sources. Every call is also recorded in AudioLog; without an audio device (headless
// runs, windows without a sound device) they only record.
#include "platform/services/AudioSource.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/services/AudioDevice.h"
#include "platform/services/AudioLog.h"

namespace qf {

namespace {
// Without an engine the time is fixed at 0, so timing by the clock in IsPlaying stands still.
double Now() { return Engine::Exists() ? Engine::Get().gameTime : 0.0; }
}  // namespace

// The device knows a source by the pointer handed to its Play and Owns, so it has to hear of the
// destruction while that pointer still means this object.
AudioSource::~AudioSource() {
  if (AudioDevice* device = AudioDevice::Current()) device->Release(this);
}

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Stop comes before the swap so that its log record still carries the old clip's path. Setting
  // the same clip again lets it play on.
  if (clip_ != clip) Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice* device = AudioDevice::Current()) {
    if (device->Owns(channel_, this)) device->SetVolume(channel_, volume_);
    // A remembered channel may no longer belong to this source, so ownership is checked before
    // each one is touched.
    for (int ch : oneShotChannels_)
      if (device->Owns(ch, this)) device->SetVolume(ch, volume_);
  }
  AudioLog::Record({AudioEvent::Kind::Volume, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
}

void AudioSource::Play() {
  // Recorded before the clip test: a call without a clip still leaves a record, with an empty
  // path, but changes nothing else.
  AudioLog::Record({AudioEvent::Kind::Play, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
  if (!clip_) return;
  playStarted_ = Now();
  AudioDevice* device = AudioDevice::Current();
  if (device && clip_->Native()) {
    // Only one channel number is kept for Play, so the old run must be halted before the number is
    // overwritten.
    if (device->Owns(channel_, this)) device->Halt(channel_);
    channel_ = device->Play(clip_->Native(), loop_, volume_, this);
  }
}

void AudioSource::PlayOneShot() {
  AudioLog::Record({AudioEvent::Kind::OneShot, Now(), clip_ ? clip_->Path() : "", volume_, false});
  if (!clip_) return;
  AudioDevice* device = AudioDevice::Current();
  if (device && clip_->Native()) {
    // Forgets the one-shots that have lost their channel, so the list does not grow with each
    // shot.
    std::erase_if(oneShotChannels_, [this, device](int ch) { return !device->Owns(ch, this); });
    int ch = device->Play(clip_->Native(), false, volume_, this);
    if (ch >= 0) oneShotChannels_.push_back(ch);
  }
}

void AudioSource::Stop() {
  // Must be read before the channel and start time are reset below.
  bool wasPlaying = IsPlaying();
  if (AudioDevice* device = AudioDevice::Current()) {
    if (device->Owns(channel_, this)) device->Halt(channel_);
    for (int ch : oneShotChannels_)
      if (device->Owns(ch, this)) device->Halt(ch);
  }
  channel_ = -1;
  oneShotChannels_.clear();
  playStarted_ = -1;
  if (wasPlaying || clip_)
    AudioLog::Record({AudioEvent::Kind::Stop, Now(), clip_ ? clip_->Path() : "", volume_, loop_});
}

bool AudioSource::IsPlaying() const {
  if (!clip_) return false;
  AudioDevice* device = AudioDevice::Current();
  // With sound, playing means that Play's channel is still ours; one-shots do not count.
  if (device && clip_->Native()) return device->Owns(channel_, this);
  // Without sound: Play() lasts the clip's length, or for ever when looping.
  if (playStarted_ < 0) return false;
  // A clip of 2.5 seconds started at 10.0 counts as playing until just before 12.5.
  return loop_ || Now() < playStarted_ + clip_->Length();
}

}  // namespace qf
