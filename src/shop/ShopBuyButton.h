#pragma once
// A buy button of the shop: one of the four goods with its current price, or "SOLD OUT".
// A purchase takes the coins, then gives a random new skin (announced with its jingle), one more
// magma guard or one more ad guard, and rebuilds the shop. Nothing is saved here; the record is
// written at the save store's save points.
#include "platform/core/Component.h"
#include "shop/ShopItemId.h"

namespace qf {

class InfoBoard;
class ShopBoard;
class SystemSaveData;
class UiText;

class ShopBuyButton : public Clonable<ShopBuyButton> {
 public:
  static constexpr float LOTTERY_RATIO = 0.25f;

  InfoBoard* INFO_BOARD = nullptr;
  ShopBoard* SHOP_BOARD = nullptr;
  UiText* TXT_PRICE = nullptr;

  void InitShopBuyButon(ShopItemId::ID id);
  void BtnAction();
  ShopItemId::ID GetShopItemId() const { return mShopItemId; }
  int GetPrice() const { return mPrice; }

  // "25G", or "SOLD\r\nOUT" / "売り切れ" for a price of 0 or less.
  static std::string PriceText(int price, bool eng);
  // The skin lottery: walks the locked ids 1 to 36 upwards, taking each with a chance of one in
  // four; when none is taken, one of them at random. 0 when every skin is owned.
  static int LotteryWeaponId(SystemSaveData& ssd);
  static int LotteryArmorId(SystemSaveData& ssd);

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  ShopItemId::ID mShopItemId = ShopItemId::ZERO;
  int mPrice = 0;
};

}  // namespace qf
