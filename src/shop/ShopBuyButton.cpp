/*
 * Sells one of the shop's goods: InitShopBuyButon fixes the item and its price, and BtnAction
 * charges the coins, changes the record and has the shop rebuild itself, which sets the buy
 * buttons' prices anew. The record must be changed before the rebuild, as the new list is drawn
 * from it.
 */
#include "shop/ShopBuyButton.h"

#include <vector>

#include "core/RandomManager.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/ui/UiText.h"
#include "services/AudioManager.h"
#include "shop/NewItemBoard.h"
#include "shop/ShopBoard.h"
#include "tower/ArmorId.h"
#include "tower/WeaponId.h"
#include "ui/InfoBoard.h"

namespace qf {

namespace {

constexpr int FIRST_SKIN_ID = 1;
constexpr int LAST_SKIN_ID = 36;

// The walk favours low ids. With three locked, the first is taken with 0.25 plus a third of the
// 0.42 chance that the walk takes none, about 0.39; the second gets about 0.33 and the third 0.28.
template <class IsOwned>
int SkinLottery(IsOwned isOwned) {
  RandomManager& random = RandomManager::Instance();
  std::vector<int> candidates;
  for (int id = FIRST_SKIN_ID; id <= LAST_SKIN_ID; ++id) {
    if (isOwned(id)) continue;
    if (random.GetRand() < ShopBuyButton::LOTTERY_RATIO) return id;
    candidates.push_back(id);
  }
  if (candidates.empty()) return 0;
  return candidates[static_cast<size_t>(random.GetIntRand(0, static_cast<int>(candidates.size())))];
}

}  // namespace

std::string ShopBuyButton::PriceText(int price, bool eng) {
  if (price <= 0) return eng ? "SOLD\r\nOUT" : "売り切れ";
  return std::to_string(price) + "G";
}

int ShopBuyButton::LotteryWeaponId(SystemSaveData& ssd) {
  return SkinLottery([&](int id) { return ssd.IsUnlockWeapon(static_cast<WeaponId::ID>(id)); });
}

int ShopBuyButton::LotteryArmorId(SystemSaveData& ssd) {
  return SkinLottery([&](int id) { return ssd.IsUnlockArmor(static_cast<ArmorId::ID>(id)); });
}

void ShopBuyButton::InitShopBuyButon(ShopItemId::ID id) {
  mShopItemId = id;
  mPrice = ShopItemId::CalcPrice(id, Global::Instance().GetSystemSD());
  TXT_PRICE->SetText(PriceText(mPrice, Global::Instance().IsEnglish()));
}

void ShopBuyButton::BtnAction() {
  SystemSaveData& record = Global::Instance().GetSystemSD();
  AudioManager& audio = AudioManager::Instance();
  // The lottery's 0 for a full collection is not tested further down; a skin's price has to be 0
  // or less by then, so that this line stops the purchase.
  if (mPrice <= 0 || record.mCoinNum < mPrice) {
    audio.PlayOneShotSe(SoundId::SE_NG);
    return;
  }
  audio.PlayOneShotSe(SoundId::SE_BUY);
  record.UseCoin(mPrice);
  INFO_BOARD->UpdateCoinNum(record.mCoinNum);

  NewItemBoard* announce = SHOP_BOARD->NEW_ITEM_BOARD;
  switch (mShopItemId) {
    case ShopItemId::WEAPON_SKIN: {
      const auto id = static_cast<WeaponId::ID>(LotteryWeaponId(record));
      record.SetWeaponUnlockFlg(id, true);
      record.SetNewWeaponId(id);
      // Needs the unlock and the new id set above: buttons are made for unlocked skins, and the
      // marker looks for the new id's button.
      SHOP_BOARD->OpenShopBoard(true);
      announce->OpenNewItemBoard(id);
      audio.PlayJingle(SoundId::JINGLE_NEW_ITEM);
      break;
    }
    case ShopItemId::ARMOR_SKIN: {
      const auto id = static_cast<ArmorId::ID>(LotteryArmorId(record));
      record.SetArmorUnlockFlg(id, true);
      record.SetNewArmorId(id);
      SHOP_BOARD->OpenShopBoard(true);
      announce->OpenNewItemBoard(id);
      audio.PlayJingle(SoundId::JINGLE_NEW_ITEM);
      break;
    }
    case ShopItemId::MAGMA_GUARD:
      record.mMagmaGuardNum += 1;
      SHOP_BOARD->OpenShopBoard(true);
      break;
    case ShopItemId::AD_GUARD:
      record.SetAdGuardNum(record.mAdGuardNum + 1);
      SHOP_BOARD->OpenShopBoard(true);
      break;
    default: break;
  }
}

void ShopBuyButton::CheckWiring(WiringCheck& w) const {
  w.need(INFO_BOARD, "INFO_BOARD").need(SHOP_BOARD, "SHOP_BOARD").need(TXT_PRICE, "TXT_PRICE");
}

// The two boards lie outside the copied button and stay shared; the price text is its child, so
// the copy has to point at its own.
void ShopBuyButton::OnCloned(const CloneMap& map) { TXT_PRICE = map.Get(TXT_PRICE); }

}  // namespace qf
