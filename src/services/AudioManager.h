#pragma once

#include <map>
#include <memory>

#include "services/SoundId.h"

namespace qf {

class AudioSource;
class Node;

// The sound service: effects, one piece of music at a time, and jingles, each on an audio
// source of its own that is made at the sound's first use and kept for the process. The
// sources hang on one node that survives scene loads. Main thread only.
class AudioManager {
 public:
  static AudioManager& Instance();
  // Forgets the service and its sources (tests that restart the engine).
  static void ResetInstance();

  // Make a sound's source ahead of its first play.
  void AddSe(SoundId::ID id);
  void AddBgm(SoundId::ID id);
  void AddJingle(SoundId::ID id);

  // Plays an effect on top of whatever plays; the same effect again within 0.03 s of game
  // time is dropped (two handlers of one tap sound once).
  void PlayOneShotSe(SoundId::ID id);

  SoundId::ID GetBgm() const { return mCurrentBGM; }
  // Music that already plays is not restarted.
  void PlayBgm(SoundId::ID id, bool loopFlg);
  // The music most recently started, looping.
  void PlayBgm();
  // Over the music, at the music volume; nothing at volume 0.
  void PlayJingle(SoundId::ID id);

  void StopSe(SoundId::ID id);
  void StopBgm(SoundId::ID id);  // leaves the current id as it is
  void StopBgm();                // stops the current music: none plays afterwards
  // true: silence the current music but keep its id; false: start it again from the beginning.
  void PauseBgm(bool stop);
  // An id: remember the current music and play id; NUM: play the remembered music again.
  void SwitchBgm(SoundId::ID id);

  void SetSeVolume(float volume);
  void SetBgmVolume(float volume);
  float GetSeVolume() const { return mSeVolume; }
  float GetBgmVolume() const { return mBgmVolume; }

  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;
  ~AudioManager();

 private:
  class Anchor;
  friend class Anchor;
  using Dictionary = std::map<SoundId::ID, AudioSource*>;

  AudioManager() = default;
  Node* Carrier();
  AudioSource* Add(Dictionary& dictionary, SoundId::ID id, float volume);
  static AudioSource* Find(const Dictionary& dictionary, SoundId::ID id);
  void ForgetSources();  // the carrier node went away with the engine

  static std::unique_ptr<AudioManager> mInstance;

  Node* mAudioManager = nullptr;
  Anchor* mAnchor = nullptr;
  Dictionary mSeDictionary;
  Dictionary mBgmDictionary;
  Dictionary mJingleDictionary;
  float mSeVolume = 0.5f;
  float mBgmVolume = 0.5f;
  SoundId::ID mCurrentBGM = SoundId::NUM;
  SoundId::ID mPrevBGM = SoundId::NUM;
  SoundId::ID mSwitchBgm = SoundId::NUM;
  SoundId::ID mLastPlaySeId = SoundId::SE_ZERO;
  float mLastPlaySeTime = 0;
};

// A one-shot effect through the audio service: the button sound of a Btn operation, or a sound
// of the play.
inline void PlaySe(SoundId::ID id) { AudioManager::Instance().PlayOneShotSe(id); }

}  // namespace qf
