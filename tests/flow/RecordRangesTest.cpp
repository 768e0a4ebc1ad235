// A record whose numbers lie at the edges of what a file can hold, played through the whole
// game under the sanitizers: the boot, the title, the shop, the options, a run and a save. What
// is read is brought into the game's ranges, nothing overflows, and what is saved reads back in
// range.
#include <climits>
#include <filesystem>

#include "core/GameConst.h"
#include "flow/FlowFixture.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/App.h"
#include "platform/services/Files.h"
#include "shop/ShopBoard.h"
#include "shop/ShopBuyButton.h"
#include "support/GameRuns.h"
#include "ui/OptionBoard.h"

namespace qf::test {
namespace {

constexpr int MAX = GameConst::MAX_INT_VALUE;

class RecordRangesTest : public FlowTest {};

// Every number of the record with every edge value: in case k, member i takes value
// (i + k) mod 4, so that each member meets each value beside different neighbours.
TEST_F(RecordRangesTest, EdgeValuesPlayThroughTheWholeGame) {
  int SystemSaveData::*const members[] = {
      &SystemSaveData::mBackendUuid1,    &SystemSaveData::mBackendUuid2,
      &SystemSaveData::mPenaltyLevel,    &SystemSaveData::mLanguage,
      &SystemSaveData::mTotalPlayTime,   &SystemSaveData::mTotalPlayNum,
      &SystemSaveData::mBgmVolume,       &SystemSaveData::mSeVolume,
      &SystemSaveData::mBestScore,       &SystemSaveData::mSentScore,
      &SystemSaveData::mInputTypeIndex,  &SystemSaveData::mFlashTime,
      &SystemSaveData::mFlashBrightness, &SystemSaveData::mSkinWeaponId,
      &SystemSaveData::mSkinArmorId,     &SystemSaveData::mNewWeaponId,
      &SystemSaveData::mNewArmorId,      &SystemSaveData::mCoinNum,
      &SystemSaveData::mTotalCoinNum,    &SystemSaveData::mMagmaGuardNum,
      &SystemSaveData::mAdGuardNum,
  };
  const int values[] = {INT_MIN, -1, MAX, INT_MAX};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("case " + std::to_string(k));
    StartApp("ranges-" + std::to_string(k), 1.0f / 30.0f);
    SystemSaveData edge;
    edge.InitSystemSaveData();
    for (size_t i = 0; i < std::size(members); ++i) edge.*members[i] = values[(i + k) % 4];
    const std::string main =
        (std::filesystem::path(Files::PersistentDataPath()) / "quilbyfardon_system.bytes").string();
    ASSERT_TRUE(Files::WriteAll(main, SaveDataCodec::Encode(edge)));
    Global::ResetInstance();

    // Boot: to the tutorial or the main scene, as the play count says.
    app->LoadScene("PreTitleScene");
    app->Step(2);
    if (Scenes::Current() != "MainScene") app->LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>();
    ASSERT_NE(world, nullptr);
    app->StepSeconds(2.5);  // the title, with two ticks of the play-time meter
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);

    // The shop: every good offered, bought as far as the coins go.
    ShopBoard* shop = Scenes::Root().GetComponentInChildren<ShopBoard>(true);
    ASSERT_NE(shop, nullptr);
    shop->BtnOpenShopBoard();
    app->Step(5);
    for (ShopBuyButton* b : shop->LIST_SHOP_BUY_BTN) {
      b->BtnAction();
      app->Step(1);
    }
    shop->SelectWeaponSkin(WeaponId::BRONZESWORD);
    shop->BtnCloseShopBoard();
    app->Step(5);

    // The options, opened and closed.
    OptionBoard* option = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
    ASSERT_NE(option, nullptr);
    option->BtnOpenOptionBoard();
    app->Step(5);
    option->BtnCloseOptionBoard();
    app->StepSeconds(0.7);

    // A run to its result, and the save of the paused main scene.
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);
    PlayShortRun(*app, *world);
    App::SetPaused(true);
    App::SetPaused(false);

    SystemSaveData saved;
    std::string error;
    const auto bytes = Files::ReadAll(main);
    ASSERT_TRUE(bytes && SaveDataCodec::Decode(*bytes, saved, error)) << error;
    for (int SystemSaveData::*m :
         {&SystemSaveData::mPenaltyLevel, &SystemSaveData::mTotalPlayTime,
          &SystemSaveData::mTotalPlayNum, &SystemSaveData::mBestScore, &SystemSaveData::mSentScore,
          &SystemSaveData::mCoinNum, &SystemSaveData::mTotalCoinNum}) {
      EXPECT_GE(saved.*m, 0);
      EXPECT_LE(saved.*m, MAX);
    }
    EXPECT_TRUE(saved.mBackendUuid1 == 0 ||
                (saved.mBackendUuid1 >= 1000000000 && saved.mBackendUuid1 <= 1999999999));
    EXPECT_GE(saved.mBackendUuid2, 1000000000);
    EXPECT_LE(saved.mBackendUuid2, 1999999999);
    EXPECT_GE(saved.mLanguage, 0);
    EXPECT_LE(saved.mLanguage, 2);
    for (int v : {saved.mBgmVolume, saved.mSeVolume, saved.mFlashTime, saved.mFlashBrightness}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 100);
    }
    EXPECT_GE(saved.mInputTypeIndex, 0);
    EXPECT_LT(saved.mInputTypeIndex, 18);
    EXPECT_GE(saved.mSkinWeaponId, 1);
    EXPECT_LE(saved.mSkinWeaponId, 36);
    EXPECT_GE(saved.mSkinArmorId, 1);
    EXPECT_LE(saved.mSkinArmorId, 36);
    EXPECT_GE(saved.mNewWeaponId, 0);
    EXPECT_LE(saved.mNewWeaponId, 36);
    EXPECT_GE(saved.mNewArmorId, 0);
    EXPECT_LE(saved.mNewArmorId, 36);
    EXPECT_GE(saved.mMagmaGuardNum, 0);
    EXPECT_LE(saved.mMagmaGuardNum, 10);
    EXPECT_GE(saved.mAdGuardNum, 0);
    EXPECT_LE(saved.mAdGuardNum, 2);
    // The meter ticked on a total that started at the cap or below 0.
    EXPECT_GT(saved.mTotalPlayTime, 0);
  }
}

}  // namespace
}  // namespace qf::test
