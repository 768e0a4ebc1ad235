/*
 * Ties one skin picture to the shop board. An init overload must run first, since it sets the type
 * that decides which id a press hands to the board; the board's answer picks the sound.
 */
#include "shop/SkinSelectButton.h"

#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiImage.h"
#include "services/AudioManager.h"
#include "shop/ShopBoard.h"
#include "tower/UnitSpriteMaster.h"

namespace qf {

void SkinSelectButton::InitSkinSelectButon(WeaponId::ID id) {
  mType = WEAPON;
  mWeaponId = id;
  IMG_SKIN->SetSprite(UnitSpriteMaster::GetWeaponSprite(id));
}

void SkinSelectButton::InitSkinSelectButon(ArmorId::ID id) {
  mType = ARMOR;
  mArmorId = id;
  IMG_SKIN->SetSprite(UnitSpriteMaster::GetArmorSprite(id));
}

void SkinSelectButton::BtnAction() {
  // Stays false while the type is still ZERO, so such a press plays the refusal sound.
  bool ok = false;
  if (mType == WEAPON) ok = SHOP_BOARD->SelectWeaponSkin(mWeaponId);
  if (mType == ARMOR) ok = SHOP_BOARD->SelectArmorSkin(mArmorId);
  AudioManager::Instance().PlayOneShotSe(ok ? SoundId::SE_OK : SoundId::SE_NG);
}

void SkinSelectButton::CheckWiring(WiringCheck& w) const {
  w.need(SHOP_BOARD, "SHOP_BOARD").need(IMG_SKIN, "IMG_SKIN");
}

// Points the copy at its own picture instead of the source button's.
void SkinSelectButton::OnCloned(const CloneMap& map) { IMG_SKIN = map.Get(IMG_SKIN); }

}  // namespace qf
