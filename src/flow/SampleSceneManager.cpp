/*
 * Places two edge groups by screen shape and plays one of two sounds at random when its button is
 * pressed.
 */
#include "flow/SampleSceneManager.h"

#include "flow/GameConst.h"
#include "platform/Node.h"
#include "platform/Screen.h"
#include "services/AudioManager.h"
#include "tower/RandomManager.h"

namespace qf {

void SampleSceneManager::CheckAspect() {
  const bool longPhone = IsLongPhone(Screen::Width(), Screen::Height());
  // Either group may be left unset and is then skipped; x and z are read back first so that only y
  // changes.
  if (TOP_GROUP) {
    Vec3 p = TOP_GROUP->LocalPosition();
    p.y = longPhone ? GameConst::LONG_PHONE_TOP : 0.0f;
    TOP_GROUP->SetLocalPosition(p);
  }
  if (BOTTOM_GROUP) {
    Vec3 p = BOTTOM_GROUP->LocalPosition();
    p.y = longPhone ? GameConst::LONG_PHONE_BOTTOM : 0.0f;
    BOTTOM_GROUP->SetLocalPosition(p);
  }
}

void SampleSceneManager::BtnAction() {
  RandomManager& random = RandomManager::Instance();
  random.CheckSeed();
  const bool ok = random.GetRand() < 0.5f;
  AudioManager::Instance().PlayOneShotSe(ok ? SoundId::ID::SE_OK : SoundId::ID::SE_NG);
}

}  // namespace qf
