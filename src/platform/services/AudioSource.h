#pragma once
// Plays one clip. Play() restarts it; PlayOneShot() plays it once more on top of whatever is
// playing. A source without a clip is silent and raises nothing. Headless runs record each call
// in AudioLog instead of playing.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/AudioClip.h"

namespace qf {

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetVolume(float volume);  // 0..1
  float Volume() const { return volume_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  void Play();
  void PlayOneShot();
  void Stop();
  bool IsPlaying() const;
  void OnDestroy() override;

 private:
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  int channel_ = -1;  // channel of Play()
  std::vector<int> oneShotChannels_;
  double playStarted_ = -1;  // headless: game time of the last Play()
};

}  // namespace qf
