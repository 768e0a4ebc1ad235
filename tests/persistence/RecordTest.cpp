/*
 * Checks the save records as plain objects in memory, without files or singletons. The system
 * record is tested for its defaults, counters, advert pacing and unlock flags, the shared data for
 * its flash settings, and the ranking classes for packing and row access. A ranking row travels as
 * a RankingRecordData, while RankingSaveData spreads it over parallel column arrays that may be
 * absent or too short until a row is accessed. Several tests set fields directly to values the
 * methods would not produce, because a loaded file can hold them.
 */
#include <gtest/gtest.h>

#include "persistence/RankingRecordData.h"
#include "persistence/RankingSaveData.h"
#include "persistence/ShareData.h"
#include "persistence/SystemSaveData.h"

namespace qf {
namespace {

// Construction alone does not fill the defaults or the unlock arrays. Tests that need a record
// without them build a SystemSaveData directly.
SystemSaveData Fresh() {
  SystemSaveData d;
  d.InitSystemSaveData();
  return d;
}

TEST(SystemSaveData, FreshRecordHasDefaultsAndOneSkinOfEach) {
  SystemSaveData d = Fresh();
  EXPECT_EQ(d.mBackendUuid1, 0);
  // The value depends on the clock, so a fresh record can only be checked against its lower bound.
  EXPECT_GE(d.mBackendUuid2, 1000000000);
  EXPECT_EQ(d.mTotalPlayNum, 0);
  EXPECT_EQ(d.mBgmVolume, 50);
  EXPECT_EQ(d.mSeVolume, 50);
  EXPECT_EQ(d.mFlashTime, 75);
  EXPECT_EQ(d.mFlashBrightness, 75);
  EXPECT_EQ(d.GetSkinWeaponId(), WeaponId::BRONZESWORD);
  EXPECT_EQ(d.GetSkinArmorId(), ArmorId::BRONZEARMOR);
  EXPECT_EQ(d.mPlayerName, "");
  EXPECT_EQ(d.CalcHasWeaponNum(), 1);
  EXPECT_EQ(d.CalcHasArmorNum(), 1);
  EXPECT_TRUE(d.IsUnlockWeapon(WeaponId::BRONZESWORD));
  EXPECT_FALSE(d.IsUnlockWeapon(WeaponId::ZERO));
  EXPECT_TRUE(d.IsUnlockArmor(ArmorId::BRONZEARMOR));
  ASSERT_TRUE(d.mWeaponUnlockFlgArray);
  EXPECT_EQ(d.mWeaponUnlockFlgArray->size(), 37u);
}

TEST(SystemSaveData, IdentityComesFromTheUtcHour) {
  std::tm t{};
  t.tm_year = 2021 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  // 1000000000 plus 21 for the year, then two digits each for month, day and hour: 1 0 21 03 05
  // 07. tm_mon counts from 0, so 2 is written as 03.
  EXPECT_EQ(SystemSaveData::CalcBackendUuid2(t), 1021030507);
}

// The record is not initialised, so the armor array is missing while the weapon array has 20
// entries, as a loaded file might leave them.
TEST(SystemSaveData, ShortUnlockArrayKeepsItsEntriesAndGrows) {
  SystemSaveData d;
  d.mWeaponUnlockFlgArray = std::vector<bool>(20, false);
  (*d.mWeaponUnlockFlgArray)[1] = true;
  (*d.mWeaponUnlockFlgArray)[5] = true;
  // The count itself grows the array to 37, so it has to run before the size check. The new
  // entries must be false, or the count would exceed 2.
  EXPECT_EQ(d.CalcHasWeaponNum(), 2);
  ASSERT_EQ(d.mWeaponUnlockFlgArray->size(), 37u);
  for (int i = 0; i < 37; ++i) EXPECT_EQ((*d.mWeaponUnlockFlgArray)[i], i == 1 || i == 5) << i;
  // A missing array is made whole too.
  EXPECT_FALSE(d.IsUnlockArmor(ArmorId::BRONZEARMOR));
  EXPECT_EQ(d.mArmorUnlockFlgArray->size(), 37u);
}

// The period is three plays plus one for each guard. Without guards the rest is 3 - n % 3, so n =
// 4 leaves 2, and an advert is due when n is a multiple of 3. With two guards the multiples of 5
// are due.
TEST(SystemSaveData, AdvertPacing) {
  SystemSaveData d = Fresh();
  const int rest[] = {3, 2, 1, 3, 2, 1};
  for (int n = 0; n < 6; ++n) {
    d.mTotalPlayNum = n;
    EXPECT_EQ(d.CalcRestPlayNumForAd(), rest[n]) << n;
    EXPECT_EQ(d.IsShowAdPlayNum(), n % 3 == 0) << n;
  }
  d.mAdGuardNum = 2;
  for (int n : {0, 5, 10, 15}) {
    d.mTotalPlayNum = n;
    EXPECT_TRUE(d.IsShowAdPlayNum()) << n;
  }
  d.mTotalPlayNum = 7;
  // One guard makes the period four. The play count moves from 7 down to 4, a multiple of four, so
  // a full period of 4 remains.
  d.SetAdGuardNum(1);
  EXPECT_EQ(d.mTotalPlayNum, 4);
  EXPECT_EQ(d.CalcRestPlayNumForAd(), 4);
  // A damaged count from a file must not divide by zero.
  d.mAdGuardNum = -3;
  // Three plus -3 would be a period of 0. The expected results are those of a period of one: an
  // advert is due and one play is left.
  EXPECT_TRUE(d.IsShowAdPlayNum());
  EXPECT_EQ(d.CalcRestPlayNumForAd(), 1);
}

// The play counter starts again at 0 after 999999999, whereas the coin counters stay at that cap.
TEST(SystemSaveData, CountersStopOrWrapAtTheCap) {
  SystemSaveData d = Fresh();
  d.mTotalPlayNum = 999999999;
  d.AddTotalPlayNum();
  EXPECT_EQ(d.mTotalPlayNum, 0);
  d.mCoinNum = 999999995;
  d.mTotalCoinNum = 999999995;
  // 999999995 + 10 would be 1000000005, so both the balance and the lifetime total are cut to
  // 999999999.
  d.AddCoin(10);
  EXPECT_EQ(d.mCoinNum, 999999999);
  EXPECT_EQ(d.mTotalCoinNum, 999999999);
  // The plain sum of 2999999999 does not fit a 32-bit int, so the cap must be applied without
  // forming it.
  d.AddCoin(2000000000);  // no overflow on the way to the cap
  EXPECT_EQ(d.mCoinNum, 999999999);
  d.mCoinNum = 30;
  // A refused payment leaves the balance untouched, while spending exactly the whole balance is
  // allowed.
  EXPECT_FALSE(d.UseCoin(31));
  EXPECT_EQ(d.mCoinNum, 30);
  EXPECT_TRUE(d.UseCoin(30));
  EXPECT_EQ(d.mCoinNum, 0);
}

TEST(SystemSaveData, BestScoreAndIdentityChecks) {
  SystemSaveData d = Fresh();
  EXPECT_TRUE(d.UpdateBestScore(42));
  // An equal score is no new best, so repeating 42 reports false.
  EXPECT_FALSE(d.UpdateBestScore(42));
  EXPECT_FALSE(d.UpdateBestScore(41));
  EXPECT_EQ(d.mBestScore, 42);
  d.mBackendUuid1 = 1234567890;
  EXPECT_TRUE(d.CheckUuid(1234567890, d.mBackendUuid2));
  // The first number matches here, so one differing half is enough to fail the check.
  EXPECT_FALSE(d.CheckUuid(1234567890, d.mBackendUuid2 + 1));
}

TEST(ShareData, CreationValuesAndFlash) {
  ShareData s;
  EXPECT_FLOAT_EQ(s.mFlashTime, 0.5f);
  EXPECT_EQ(s.mFavariteMonsterId, MonsterId::PLANT);
  EXPECT_EQ(s.mHateMonsterId, MonsterId::ZERO);
  // Takes percentages and stores fractions, so 0 and 100 are the two ends, 0.0 and 1.0.
  s.SetFlashSetting(0, 100);
  EXPECT_FLOAT_EQ(s.mFlashTime, 0.0f);
  EXPECT_FLOAT_EQ(s.mFlashBrightness, 1.0f);
  s.mRankingDataDownloadFinishFlg = true;
  // Must undo both changes made above: the brightness goes back to 0.5 and the download flag is
  // cleared.
  s.InitShareData();
  EXPECT_FLOAT_EQ(s.mFlashBrightness, 0.5f);
  EXPECT_FALSE(s.mRankingDataDownloadFinishFlg);
}

TEST(RankingRecordData, PlayerInfoPacksAndDecodes) {
  struct Case {
    int info;
    WeaponId::ID weapon;
    ArmorId::ID armor;
    MonsterId::ID monster;
    int guards, layout;
  };
  const int made = RankingRecordData::CreatePlayerInfo(WeaponId::BRONZESWORD, ArmorId::BRONZEARMOR,
                                                       MonsterId::SLIME, 3, 1);
  // Read the digits as 1 01 01 08 3 01: a leading 1, two digits each for weapon, armor and
  // monster, one for the guards and two for the layout.
  EXPECT_EQ(made, 1010108301);
  // The guard count has a single digit, so 12 is cut to 9. Unclamped it would spill into the
  // monster's digits.
  EXPECT_EQ(RankingRecordData::CreatePlayerInfo(WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 12,
                                                0),
            1000000900);
  // Pairs beyond the catalogue decode to ZERO without spoiling the other fields. The last two rows
  // mark the edge: 37, 37 and 20 are refused, 36, 36 and 19 are accepted, and both keep 5 guards
  // and layout 17.
  const Case cases[] = {
      {1010108301, WeaponId::BRONZESWORD, ArmorId::BRONZEARMOR, MonsterId::SLIME, 3, 1},
      {1999999999, WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 9, 99},
      {1000000000, WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 0, 0},
      {0, WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 0, 0},
      // A damaged row: negative pairs are no catalogue entries, the counts stay in range.
      {-1010108301, WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 3, 1},
      {1373720517, WeaponId::ZERO, ArmorId::ZERO, MonsterId::ZERO, 5, 17},
      {1363619517, static_cast<WeaponId::ID>(36), static_cast<ArmorId::ID>(36),
       static_cast<MonsterId::ID>(19), 5, 17},
  };
  for (const Case& c : cases) {
    RankingRecordData r;
    r.mPlayerInfo = c.info;
    EXPECT_EQ(r.GetWeaponId(), c.weapon) << c.info;
    EXPECT_EQ(r.GetArmorId(), c.armor) << c.info;
    EXPECT_EQ(r.GetMonsterId(), c.monster) << c.info;
    EXPECT_EQ(r.GetMagmaGuardNum(), c.guards) << c.info;
    EXPECT_EQ(r.GetInputTypeIndex(), c.layout) << c.info;
  }
}

TEST(RankingSaveData, RowsOfANewListAreEmptyAndOutOfRangeIsIgnored) {
  RankingSaveData list;
  list.InitRankingSaveData(10);
  // A new list has no columns yet. The first row access below creates them, even though it only
  // reads.
  EXPECT_FALSE(list.mUuid1Array);
  RankingRecordData row;
  // Filled with other values first, so the blanks checked below prove that the read overwrites the
  // whole row.
  row.InitRankingRecordData(5, 6, 7, "x", 8, 9, 10, 1010108301);
  list.GetRecordData(0, row);
  EXPECT_EQ(row.mUuid1, 0);
  EXPECT_EQ(row.mRank, 0);
  EXPECT_EQ(row.mName, "");
  EXPECT_EQ(row.mPlayerInfo, 0);
  ASSERT_TRUE(list.mNameArray);
  EXPECT_EQ(list.mNameArray->size(), 10u);

  RankingRecordData other;
  other.InitRankingRecordData(1, 2, 3, "Quilby", 4, 5, 6, 1010108301);
  // 10 is one past the last row and -1 one before the first. Both writes must be dropped, and a
  // read at 10 must leave the caller's row as it was.
  list.SetRecordData(10, other);
  list.SetRecordData(-1, other);
  RankingRecordData untouched = other;
  list.GetRecordData(10, untouched);
  EXPECT_EQ(untouched.mName, "Quilby");
  // Goes through all rows, so a stray write that landed at another index would show up.
  for (int i = 0; i < 10; ++i) {
    list.GetRecordData(i, row);
    EXPECT_EQ(row.mUuid1, 0) << i;
  }
  list.SetRecordData(3, other);
  list.GetRecordData(3, row);
  EXPECT_EQ(row.mName, "Quilby");
  EXPECT_EQ(row.mPlayerInfo, 1010108301);
  list.ResetRecordData(3);
  list.GetRecordData(3, row);
  EXPECT_EQ(row.mName, "");
  EXPECT_EQ(row.mPlayerInfo, 0);
}

TEST(RankingSaveData, ShortOrPartlyMissingColumnsAreGrown) {
  RankingSaveData list;
  // Set by hand without InitRankingSaveData, this is the length that row access brings every
  // column to.
  list.mMaxRecordNum = 10;
  list.mUuid1Array = std::vector<int>{1, 2, 3, 4, 5};
  list.mUuid2Array = std::vector<int>{1, 2, 3, 4, 5};
  list.mRankArray = std::vector<int>{1, 2, 3, 4, 5};
  list.mNameArray = std::vector<std::string>{"a", "b", "c", "d", "e"};
  list.mScoreArray = std::vector<int>{9, 8, 7, 6, 5};
  // time, coin and info columns missing altogether: a row access must not run off their end
  RankingRecordData row;
  // Row 4 is the last one the short columns hold. Its name and score must survive the growing,
  // while the time comes from a column that did not exist and reads 0.
  list.GetRecordData(4, row);
  EXPECT_EQ(row.mName, "e");
  EXPECT_EQ(row.mScore, 5);
  EXPECT_EQ(row.mTime, 0);
  // Row 9 lies beyond the five stored entries and must read as blank. Afterwards short and missing
  // columns alike have 10 entries.
  list.GetRecordData(9, row);
  EXPECT_EQ(row.mUuid1, 0);
  EXPECT_EQ(list.mPlayerInfoArray->size(), 10u);
  EXPECT_EQ(list.mUuid1Array->size(), 10u);
}

}  // namespace
}  // namespace qf
