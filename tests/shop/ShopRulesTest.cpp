// Goods, prices and the skin lottery, on a plain record.
#include <gtest/gtest.h>

#include <map>

#include "core/RandomManager.h"
#include "persistence/SystemSaveData.h"
#include "shop/ShopBuyButton.h"
#include "shop/ShopItemId.h"

namespace qf {
namespace {

// Returned by value, so each test changes a record of its own and the process-wide store is not
// involved.
SystemSaveData NewRecord() {
  SystemSaveData r;
  r.InitSystemSaveData();
  return r;
}

// Writes all 36 flags, so it locks as well as unlocks: a count of 4 leaves 1 to 4 owned and 5 to
// 36 locked, whatever was owned before.
void OwnWeapons(SystemSaveData& r, int count) {
  for (int id = 1; id <= 36; ++id) r.SetWeaponUnlockFlg(static_cast<WeaponId::ID>(id), id <= count);
}

TEST(ShopItemId, NamesInBothLanguages) {
  struct Case {
    ShopItemId::ID id;
    const char* eng;
    const char* jpn;
  };
  const Case cases[] = {
      {ShopItemId::WEAPON_SKIN, "+ WEAPON SKIN", "武器スキン追加"},
      {ShopItemId::ARMOR_SKIN, "+ ARMOR SKIN", "防具スキン追加"},
      {ShopItemId::MAGMA_GUARD, "+ MAGMA GUARD", "マグマガード追加"},
      {ShopItemId::AD_GUARD, "+ ADS GUARD", "広告ガード追加"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShopItemId::GetName(c.id, true), c.eng);
    EXPECT_EQ(ShopItemId::GetName(c.id, false), c.jpn);
  }
  // 0 and 5 are the nearest ids outside the four goods, one on each side.
  for (int bad : {0, 5, -1, 99})
    EXPECT_EQ(ShopItemId::GetName(static_cast<ShopItemId::ID>(bad), true), "???");
}

TEST(ShopItemId, PricesAndSoldOut) {
  struct Case {
    const char* what;
    int weapons, armors, magma, ad;
    int weaponPrice, armorPrice, magmaPrice, adPrice;
  };
  // A skin costs 25 for each one owned, the next magma guard 200 x (owned + 1) and the next ad
  // guard 500 x (owned + 1). In the second row that gives 4 x 25 = 100, 2 x 25 = 50, 4 x 200 = 800
  // and 2 x 500 = 1000. At the caps of 36, 10 and 2, or above the guard caps, the price is 0.
  const Case cases[] = {
      {"new record", 1, 1, 0, 0, 25, 25, 200, 500},
      {"some bought", 4, 2, 3, 1, 100, 50, 800, 1000},
      {"last skin", 35, 35, 9, 1, 875, 875, 2000, 1000},
      {"everything", 36, 36, 10, 2, 0, 0, 0, 0},
      {"over the caps (a broken record)", 36, 36, 11, 3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SystemSaveData r = NewRecord();
    OwnWeapons(r, c.weapons);
    for (int id = 1; id <= 36; ++id)
      r.SetArmorUnlockFlg(static_cast<ArmorId::ID>(id), id <= c.armors);
    r.mMagmaGuardNum = c.magma;
    r.mAdGuardNum = c.ad;
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::WEAPON_SKIN, r), c.weaponPrice) << c.what;
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::ARMOR_SKIN, r), c.armorPrice) << c.what;
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::MAGMA_GUARD, r), c.magmaPrice) << c.what;
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::AD_GUARD, r), c.adPrice) << c.what;
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::ZERO, r), 0);
    EXPECT_EQ(ShopItemId::CalcPrice(ShopItemId::NUM, r), 0);
  }
}

// A price of 0 is how CalcPrice reports a good with nothing left to sell, so the text for it is a
// notice, not "0G". A negative price reads the same.
TEST(ShopBuyButton, PriceTexts) {
  EXPECT_EQ(ShopBuyButton::PriceText(25, true), "25G");
  EXPECT_EQ(ShopBuyButton::PriceText(0, true), "SOLD\r\nOUT");
  EXPECT_EQ(ShopBuyButton::PriceText(0, false), "売り切れ");
  EXPECT_EQ(ShopBuyButton::PriceText(-5, true), "SOLD\r\nOUT");
}

TEST(SkinLottery, LastLockedSkinAndNothingLeft) {
  RandomManager::Instance().SetFixedSeed(3);
  SystemSaveData r = NewRecord();
  for (int id = 1; id <= 36; ++id) r.SetWeaponUnlockFlg(static_cast<WeaponId::ID>(id), id != 17);
  // Repeated because each draw is random: with one skin locked, no path through the lottery may
  // give anything else.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ShopBuyButton::LotteryWeaponId(r), 17);
  OwnWeapons(r, 36);
  // With nothing locked the result is 0, which is no skin's id.
  EXPECT_EQ(ShopBuyButton::LotteryWeaponId(r), 0);
}

// Armor 3 is owned, so the locked ids run 2, 4, 5 and so on, and id 4 is the second candidate:
// 0.75 x 0.25 = 0.1875. The fixed seed makes the counts the same on each run.
TEST(SkinLottery, FavoursLowLockedIdsAndNeverAnOwnedOne) {
  RandomManager::Instance().SetFixedSeed(11);
  SystemSaveData r = NewRecord();  // owns armor 1 only; armor 2 is the first locked id
  r.SetArmorUnlockFlg(static_cast<ArmorId::ID>(3), true);
  std::map<int, int> counts;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    const int id = ShopBuyButton::LotteryArmorId(r);
    ASSERT_GE(id, 2);
    ASSERT_LE(id, 36);
    ASSERT_NE(id, 3) << "owned";
    ++counts[id];
  }
  // The first locked id is taken one time in four (and a little more from the fallback draw),
  // the next one three quarters of that.
  EXPECT_NEAR(counts[2] / double(kDraws), 0.25, 0.03);
  EXPECT_NEAR(counts[4] / double(kDraws), 0.1875, 0.03);
  EXPECT_GT(counts[4], counts[5]);
}

}  // namespace
}  // namespace qf
