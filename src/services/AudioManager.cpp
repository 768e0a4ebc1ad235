/*
 * Turns sound ids into playback on audio sources that are made on demand and kept in three maps,
 * for effects, music and jingles. Play calls go through Add, which finds or creates the source
 * under one persistent carrier node. An Anchor component on that node clears the maps when the
 * node is destroyed, and the next Add builds a new carrier. Volumes live in the service and are
 * pushed to existing sources when they change, while three music ids track what is current, last
 * started and set aside by a switch.
 */
#include "services/AudioManager.h"

#include <cmath>

#include "persistence/Global.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"
#include "platform/render/Resources.h"
#include "platform/services/AudioSource.h"

namespace qf {

namespace {
constexpr float SE_REPEAT_WINDOW = 0.03f;  // seconds of game time

// The volumes follow the record whenever it is read (boot, data reset, a new language).
void ApplyRecordVolumes(const SystemSaveData& record) {
  // The record holds whole percentages and the service takes fractions: 80 becomes 0.8.
  AudioManager& audio = AudioManager::Instance();
  audio.SetSeVolume(static_cast<float>(record.mSeVolume) / 100.0f);
  audio.SetBgmVolume(static_cast<float>(record.mBgmVolume) / 100.0f);
}
// The comma expression registers the hook while static objects are initialised, so no start-up
// code has to call it; the constant itself is just a carrier for that side effect.
[[maybe_unused]] const bool kVolumesFollowTheRecord =
    (Global::SetRecordLoadedHook(&ApplyRecordVolumes), true);
}  // namespace

// Sits on the carrier node and tells the service when the node is destroyed, so that the
// service never keeps pointers into a tree that is gone.
class AudioManager::Anchor : public Component {
 public:
  AudioManager* owner = nullptr;
  void OnDestroy() override {
    if (owner) owner->ForgetSources();
  }
};

std::unique_ptr<AudioManager> AudioManager::mInstance;

AudioManager& AudioManager::Instance() {
  if (!mInstance) mInstance.reset(new AudioManager());
  return *mInstance;
}

void AudioManager::ResetInstance() {
  if (mInstance && mInstance->mAudioManager) {
    // The node is kept in a local because ForgetSources clears the member. The owner is cut first,
    // so the Anchor's OnDestroy does not call back into a service that is being torn down.
    Node* node = mInstance->mAudioManager;
    mInstance->mAnchor->owner = nullptr;
    mInstance->ForgetSources();
    node->Destroy();
  }
  mInstance.reset();
}

AudioManager::~AudioManager() {
  // The carrier can outlive the service, and its Anchor would otherwise call ForgetSources on a
  // freed object.
  if (mAnchor) mAnchor->owner = nullptr;
}

// Drops pointers only and destroys nothing. The volumes stay, so sources made afterwards start at
// the same loudness.
void AudioManager::ForgetSources() {
  mAudioManager = nullptr;
  mAnchor = nullptr;
  mSeDictionary.clear();
  mBgmDictionary.clear();
  mJingleDictionary.clear();
}

Node* AudioManager::Carrier() {
  if (!mAudioManager) {
    mAudioManager = Scenes::PersistentRoot().CreateChild("AudioManager");
    mAnchor = mAudioManager->AddComponent<Anchor>();
    mAnchor->owner = this;
  }
  return mAudioManager;
}

AudioSource* AudioManager::Find(const Dictionary& dictionary, SoundId::ID id) {
  const auto it = dictionary.find(id);
  return it == dictionary.end() ? nullptr : it->second;
}

AudioSource* AudioManager::Add(Dictionary& dictionary, SoundId::ID id, float volume) {
  // At most one source exists per id in a dictionary. The volume argument matters only for a new
  // source; existing ones are kept up to date by the volume setters.
  if (AudioSource* existing = Find(dictionary, id)) return existing;
  AudioSource* source = Carrier()->AddComponent<AudioSource>();
  const std::string path = SoundId::GetResourcePath(id);
  // A sound that cannot be loaded keeps a source without a clip: silent, no error.
  if (!path.empty()) source->SetClip(Resources::LoadAudioClip(path));
  source->SetVolume(volume);
  dictionary.emplace(id, source);
  return source;
}

void AudioManager::AddSe(SoundId::ID id) { Add(mSeDictionary, id, mSeVolume); }
void AudioManager::AddBgm(SoundId::ID id) { Add(mBgmDictionary, id, mBgmVolume); }
void AudioManager::AddJingle(SoundId::ID id) { Add(mJingleDictionary, id, mBgmVolume); }

void AudioManager::PlayOneShotSe(SoundId::ID id) {
  // Leaving before Add means a muted effect neither creates a source nor starts the repeat window.
  if (id == SoundId::SE_ZERO || mSeVolume <= 0) return;
  const float now = Time::GameTime();
  // The window runs from the last effect that played, as a dropped call does not move the time:
  // plays at 0.00 and 0.02 s give one sound, and a third at 0.04 s is heard. Only the latest id is
  // remembered, so another effect in between lets the first one play again at once.
  if (id == mLastPlaySeId && std::fabs(now - mLastPlaySeTime) < SE_REPEAT_WINDOW) return;
  mLastPlaySeId = id;
  mLastPlaySeTime = now;
  Add(mSeDictionary, id, mSeVolume)->PlayOneShot();
}

void AudioManager::PlayBgm(SoundId::ID id, bool loopFlg) {
  // A request for the current id changes nothing, not even its loop flag.
  if (id == mCurrentBGM) return;
  mPrevBGM = id;
  if (AudioSource* current = Find(mBgmDictionary, mCurrentBGM)) current->Stop();
  AudioSource* source = Add(mBgmDictionary, id, mBgmVolume);
  source->SetLoop(loopFlg);
  source->Play();
  mCurrentBGM = id;
}

void AudioManager::PlayBgm() {
  if (mPrevBGM != SoundId::NUM) PlayBgm(mPrevBGM, true);
}

void AudioManager::PlayJingle(SoundId::ID id) {
  if (id == SoundId::SE_ZERO || mBgmVolume <= 0) return;
  Add(mJingleDictionary, id, mBgmVolume)->PlayOneShot();
}

void AudioManager::StopSe(SoundId::ID id) {
  if (AudioSource* source = Find(mSeDictionary, id)) source->Stop();
}

void AudioManager::StopBgm(SoundId::ID id) {
  if (AudioSource* source = Find(mBgmDictionary, id)) source->Stop();
}

void AudioManager::StopBgm() {
  StopBgm(mCurrentBGM);
  mCurrentBGM = SoundId::NUM;
}

void AudioManager::PauseBgm(bool stop) {
  if (stop) {
    StopBgm(mCurrentBGM);
    return;
  }
  // Clearing the current id gets past the same-id check in PlayBgm, which would otherwise ignore
  // the restart. With no current music the id is NUM on both sides and PlayBgm returns at once.
  const SoundId::ID old = mCurrentBGM;
  mCurrentBGM = SoundId::NUM;
  PlayBgm(old, true);
}

void AudioManager::SwitchBgm(SoundId::ID id) {
  if (id != SoundId::NUM) {
    // Only one id is remembered, so a second switch before switching back replaces the first.
    mSwitchBgm = mCurrentBGM;
    PlayBgm(id, true);
  } else {
    const SoundId::ID remembered = mSwitchBgm;
    mSwitchBgm = SoundId::NUM;
    PlayBgm(remembered, true);
  }
}

void AudioManager::SetSeVolume(float volume) {
  mSeVolume = volume;
  for (auto& [id, source] : mSeDictionary) source->SetVolume(volume);
}

void AudioManager::SetBgmVolume(float volume) {
  mBgmVolume = volume;
  for (auto& [id, source] : mBgmDictionary) source->SetVolume(volume);
  // Jingles share the music volume, so both maps must be updated here.
  for (auto& [id, source] : mJingleDictionary) source->SetVolume(volume);
}

}  // namespace qf
