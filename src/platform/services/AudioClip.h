#pragma once
// A sound clip loaded from the resources (Resources::LoadAudioClip).
#include <memory>
#include <string>

namespace qf {

class AudioClip {
 public:
  AudioClip(std::string path, double lengthSeconds, void* chunk);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;
  const std::string& Path() const { return path_; }  // resource path, e.g. "Sounds/se_ok"
  double Length() const { return length_; }          // seconds
  void* Native() const { return chunk_; }            // the mixer's chunk; nullptr headless

 private:
  std::string path_;
  double length_ = 0;
  void* chunk_ = nullptr;
};

}  // namespace qf
