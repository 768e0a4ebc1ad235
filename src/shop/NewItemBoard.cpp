/*
 * Presents one weapon or armor skin on a board with an opening animation. Both OpenNewItemBoard
 * overloads choose the picture and name, then share one routine that restarts the countdown.
 * Update drives the fade, the swell and the turning burst from that countdown and the frame time.
 */
#include "shop/NewItemBoard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/MyTextUtil.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "services/AudioManager.h"
#include "tower/UnitSpriteMaster.h"

namespace qf {

void NewItemBoard::OpenNewItemBoard(WeaponId::ID id) {
  IMG_WEAPON->GetNode()->SetActive(true);
  IMG_WEAPON->SetSprite(UnitSpriteMaster::GetWeaponSprite(id));
  // Both pictures stay on the board between openings, so the other kind has to be hidden or an
  // earlier item would still show.
  IMG_ARMOR->GetNode()->SetActive(false);
  TXT_ITEM_NAME->SetText(WeaponId::GetName(id, Global::Instance().IsEnglish()));
  OpenNewItemBoardCommon();
}

void NewItemBoard::OpenNewItemBoard(ArmorId::ID id) {
  IMG_ARMOR->GetNode()->SetActive(true);
  IMG_ARMOR->SetSprite(UnitSpriteMaster::GetArmorSprite(id));
  IMG_WEAPON->GetNode()->SetActive(false);
  TXT_ITEM_NAME->SetText(ArmorId::GetName(id, Global::Instance().IsEnglish()));
  OpenNewItemBoardCommon();
}

void NewItemBoard::OpenNewItemBoardCommon() {
  mOpenCount = OPEN_TIME;
  // A step of zero time applies the starting pose, fully transparent and at normal scale, before
  // the node is shown; otherwise the pose of the last opening could appear first.
  UpdateAnimation(0);
  GetNode()->SetActive(true);
}

void NewItemBoard::ClosetNewItemBoard() {
  AudioManager::Instance().PlayOneShotSe(SoundId::SE_CANCEL);
  GetNode()->SetActive(false);
}

bool NewItemBoard::IsOpen() const { return GetNode()->ActiveSelf(); }

void NewItemBoard::Update(float dt) { UpdateAnimation(dt); }

void NewItemBoard::UpdateAnimation(float dt) {
  if (mOpenCount > 0) {
    // The clamp makes the last animated frame land exactly on 0, which gives full opacity.
    mOpenCount = std::max(0.0f, mOpenCount - dt);
    const float o = 1 - 2 * mOpenCount;
    for (UiImage* img : {IMG_BACK, IMG_WEAPON, IMG_ARMOR}) MyImageUtil::SetOpacity(img, o);
    for (UiText* txt : {TXT_NEW, TXT_ITEM_NAME}) MyTextUtil::SetOpacity(txt, o);
    MyImageUtil::SetOpacity(IMG_KURUKURU, o * 0.5f);
    // Half a sine wave on top of scale 1. With 0.25 s left, o = 0.5, so the scale is 1.5 and the
    // burst's opacity 0.25; at the end the scale is back at 1.
    const float s = std::sin(o * std::numbers::pi_v<float>) * 0.5f + 1;
    ITEM_GROUP->SetLocalScale({s, s, 1});
  }
  // Outside the countdown, so the burst goes on turning after the fade: 0.1 s turns it by 12
  // degrees.
  MyNodeUtil::AddLocalEulerZ(IMG_KURUKURU->GetNode(), -KURUKURU_SPEED * dt);
}

void NewItemBoard::CheckWiring(WiringCheck& w) const {
  w.need(IMG_BACK, "IMG_BACK").need(ITEM_GROUP, "ITEM_GROUP").need(IMG_WEAPON, "IMG_WEAPON");
  w.need(IMG_ARMOR, "IMG_ARMOR").need(TXT_NEW, "TXT_NEW").need(TXT_ITEM_NAME, "TXT_ITEM_NAME");
  w.need(IMG_KURUKURU, "IMG_KURUKURU");
}

}  // namespace qf
