#pragma once
// A button of the shop's skin list: shows an owned weapon or armor skin and puts it on.
#include "platform/core/Component.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

class ShopBoard;
class UiImage;

class SkinSelectButton : public Clonable<SkinSelectButton> {
 public:
  enum TYPE : int { ZERO = 0, WEAPON = 1, ARMOR = 2 };

  ShopBoard* SHOP_BOARD = nullptr;
  UiImage* IMG_SKIN = nullptr;

  void InitSkinSelectButon(WeaponId::ID id);
  void InitSkinSelectButon(ArmorId::ID id);
  WeaponId::ID GetWeaponId() const { return mWeaponId; }
  ArmorId::ID GetArmorId() const { return mArmorId; }
  TYPE GetType() const { return mType; }
  void BtnAction();

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  TYPE mType = ZERO;
  WeaponId::ID mWeaponId = WeaponId::ZERO;
  ArmorId::ID mArmorId = ArmorId::ZERO;
};

}  // namespace qf
