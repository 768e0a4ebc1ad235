// What the store accepts from the save files: numbers brought into the game's ranges, records
// that lack a member refused (and their backup kept), names cut to what the ranking server
// takes, a state that would not read back never written, and lists cut to their own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>

#include "StoreFixture.h"
#include "core/GameConst.h"
#include "persistence/Global.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/Files.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"

namespace qf {
namespace {

constexpr int MAX = GameConst::MAX_INT_VALUE;
constexpr const char* MAIN = "quilbyfardon_system.bytes";
constexpr const char* BACKUP = "quilbyfardon_system_bk.bytes";

class LoadRulesTest : public test::StoreFixture {
 protected:
  void Write(const char* name, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(Files::WriteAll(PathOf(name), bytes)) << name;
  }
  static std::vector<uint8_t> Bytes(const NrbfObject& object) {
    NrbfWriter::Result r = NrbfWriter::Write(object);
    EXPECT_TRUE(r.bytes) << r.error;
    return r.bytes ? *r.bytes : std::vector<uint8_t>{};
  }
  // Starts the store afresh on what lies in the folder.
  Global& Boot() {
    Global::ResetInstance();
    return Global::Instance();
  }
  static bool LogHas(size_t from, const std::string& part) {
    const auto& lines = Log::Lines();
    return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                       lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }

  // A player with something to lose.
  static SystemSaveData GoodRecord() {
    SystemSaveData d;
    d.InitSystemSaveData();
    d.mBackendUuid1 = 1234567890;
    d.mCoinNum = 4242;
    d.mBestScore = 77;
    d.mTotalPlayNum = 5;
    d.mSeVolume = 30;
    d.SetWeaponUnlockFlg(WeaponId::AXE, true);
    d.mSkinWeaponId = WeaponId::AXE;
    return d;
  }
};

// Every number of the record, with the four values at the edges of what a file can hold.
TEST_F(LoadRulesTest, EveryNumberOfTheRecordIsBroughtIntoItsRange) {
  enum Kind { COUNT, CLAMP, CHOICE };
  struct Member {
    const char* name;
    int SystemSaveData::*field;
    Kind kind;
    int hi;       // CLAMP: the top of the range
    int initial;  // CHOICE: the value an unknown one goes back to
  };
  const Member members[] = {
      {"mPenaltyLevel", &SystemSaveData::mPenaltyLevel, COUNT, 0, 0},
      {"mLanguage", &SystemSaveData::mLanguage, CHOICE, 0, 0},
      {"mTotalPlayTime", &SystemSaveData::mTotalPlayTime, COUNT, 0, 0},
      {"mTotalPlayNum", &SystemSaveData::mTotalPlayNum, COUNT, 0, 0},
      {"mBgmVolume", &SystemSaveData::mBgmVolume, CLAMP, 100, 0},
      {"mSeVolume", &SystemSaveData::mSeVolume, CLAMP, 100, 0},
      {"mBestScore", &SystemSaveData::mBestScore, COUNT, 0, 0},
      {"mSentScore", &SystemSaveData::mSentScore, COUNT, 0, 0},
      {"mInputTypeIndex", &SystemSaveData::mInputTypeIndex, CHOICE, 0, 0},
      {"mFlashTime", &SystemSaveData::mFlashTime, CLAMP, 100, 0},
      {"mFlashBrightness", &SystemSaveData::mFlashBrightness, CLAMP, 100, 0},
      {"mSkinWeaponId", &SystemSaveData::mSkinWeaponId, CHOICE, 0, WeaponId::BRONZESWORD},
      {"mSkinArmorId", &SystemSaveData::mSkinArmorId, CHOICE, 0, ArmorId::BRONZEARMOR},
      {"mNewWeaponId", &SystemSaveData::mNewWeaponId, CHOICE, 0, WeaponId::ZERO},
      {"mNewArmorId", &SystemSaveData::mNewArmorId, CHOICE, 0, ArmorId::ZERO},
      {"mCoinNum", &SystemSaveData::mCoinNum, COUNT, 0, 0},
      {"mTotalCoinNum", &SystemSaveData::mTotalCoinNum, COUNT, 0, 0},
      {"mMagmaGuardNum", &SystemSaveData::mMagmaGuardNum, CLAMP, 10, 0},
      {"mAdGuardNum", &SystemSaveData::mAdGuardNum, CLAMP, 2, 0},
  };
  for (const Member& m : members) {
    for (const int v : {INT_MIN, -1, MAX, INT_MAX}) {
      SCOPED_TRACE(std::string(m.name) + " = " + std::to_string(v));
      SystemSaveData d = GoodRecord();
      d.*m.field = v;
      Write(MAIN, SaveDataCodec::Encode(d));
      const SystemSaveData& got = Boot().GetSystemSD();
      int want = 0;
      switch (m.kind) {
        case COUNT: want = v < 0 ? 0 : MAX; break;
        case CLAMP: want = v < 0 ? 0 : m.hi; break;
        case CHOICE: want = m.initial; break;
      }
      EXPECT_EQ(got.*m.field, want);
      // The rest of the record is untouched.
      if (m.field != &SystemSaveData::mCoinNum) {
        EXPECT_EQ(got.mCoinNum, 4242);
      }
      EXPECT_EQ(got.mBackendUuid1, 1234567890);
    }
  }
  // Values inside their ranges stay as they are.
  SystemSaveData edge = GoodRecord();
  edge.mLanguage = 2;
  edge.mInputTypeIndex = 17;
  edge.mSkinArmorId = 36;
  edge.mNewWeaponId = 36;
  edge.mMagmaGuardNum = 10;
  edge.mAdGuardNum = 2;
  edge.mTotalPlayTime = MAX;
  Write(MAIN, SaveDataCodec::Encode(edge));
  const SystemSaveData& got = Boot().GetSystemSD();
  EXPECT_EQ(got.mLanguage, 2);
  EXPECT_EQ(got.mInputTypeIndex, 17);
  EXPECT_EQ(got.mSkinArmorId, 36);
  EXPECT_EQ(got.mNewWeaponId, 36);
  EXPECT_EQ(got.mMagmaGuardNum, 10);
  EXPECT_EQ(got.mAdGuardNum, 2);
  EXPECT_EQ(got.mTotalPlayTime, MAX);
}

// An identity the ranking service never gives is dropped: the player is unregistered and never
// takes over someone else's row.
TEST_F(LoadRulesTest, IdentityOutOfRangeBecomesUnregistered) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const int fresh = SystemSaveData::CalcBackendUuid2(utc);
  struct Case {
    int uuid1, uuid2;
    int wantUuid1;
    bool freshUuid2;
  };
  const Case cases[] = {
      {INT_MIN, 1021030507, 0, false},
      {-1, 1021030507, 0, false},
      {MAX, 1021030507, 0, false},
      {INT_MAX, 1021030507, 0, false},
      {1234567890, INT_MIN, 0, true},
      {1234567890, -1, 0, true},
      {1234567890, MAX, 0, true},
      {1234567890, INT_MAX, 0, true},
      {1000000000, 1999999999, 1000000000, false},
      {0, 1021030507, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uuid1) + " " + std::to_string(c.uuid2));
    SystemSaveData d = GoodRecord();
    d.mBackendUuid1 = c.uuid1;
    d.mBackendUuid2 = c.uuid2;
    Write(MAIN, SaveDataCodec::Encode(d));
    const SystemSaveData& got = Boot().GetSystemSD();
    EXPECT_EQ(got.mBackendUuid1, c.wantUuid1);
    // A new second half comes from the clock, as for a new record (the hour may just turn).
    if (c.freshUuid2) {
      EXPECT_NEAR(got.mBackendUuid2, fresh, 100);
    } else {
      EXPECT_EQ(got.mBackendUuid2, c.uuid2);
    }
  }
}

TEST_F(LoadRulesTest, PlayTimeStopsAtTheCap) {
  SystemSaveData d;
  d.mTotalPlayTime = 2147483646;  // as a file may hold it, before the load clamps it
  d.AddTotalPlayTime();
  EXPECT_EQ(d.mTotalPlayTime, MAX);
  d.mTotalPlayTime = MAX - 1;
  d.AddTotalPlayTime();
  d.AddTotalPlayTime();
  EXPECT_EQ(d.mTotalPlayTime, MAX);
  d.mTotalPlayTime = -5;
  d.AddTotalPlayTime();
  EXPECT_EQ(d.mTotalPlayTime, 1);
}

// The damaged copy is refused with a log line, the backup is read, and the next two saves
// keep the good state in the backup.
TEST_F(LoadRulesTest, RecordMissingAMemberIsUnreadableAndTheBackupSurvives) {
  const auto rename = [](const char* from, const char* to) {
    return [from, to](NrbfObject& o) {
      for (NrbfMember& m : o.members)
        if (m.name == from) m.name = to;
    };
  };
  const auto only = [](const char* keep) {
    return [keep](NrbfObject& o) {
      std::erase_if(o.members, [keep](const NrbfMember& m) { return m.name != keep; });
    };
  };
  struct Case {
    const char* what;
    std::function<void(NrbfObject&)> damage;
  };
  const Case cases[] = {
      {"a flipped bit in a number's name", rename("mCoinNum", "mCoinNul")},
      {"a flipped bit in the name's name", rename("mPlayerName", "mPlayerNbme")},
      {"only the coins", only("mCoinNum")},
      {"a flipped bit in the weapon array's name",
       rename("mWeaponUnlockFlgArray", "mWeaponUnlockFlgArrax")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(mDir.Path());
    std::filesystem::create_directories(mDir.Path());
    SystemSaveData damaged = GoodRecord();
    damaged.mCoinNum = 10;
    NrbfObject o = SaveDataCodec::ToObject(damaged);
    c.damage(o);
    Write(MAIN, Bytes(o));
    Write(BACKUP, SaveDataCodec::Encode(GoodRecord()));
    const size_t logFrom = Log::Lines().size();

    Global& g = Boot();
    EXPECT_TRUE(LogHas(logFrom, MAIN));
    EXPECT_EQ(g.GetSystemSD().mCoinNum, 4242);
    EXPECT_EQ(g.GetSystemSD().mBestScore, 77);
    EXPECT_TRUE(g.GetSystemSD().IsUnlockWeapon(WeaponId::AXE));
    g.GetSystemSD().mCoinNum = 4300;
    g.SaveSystemSD();
    EXPECT_EQ(ReadRecord(BACKUP).mCoinNum, 4242);
    EXPECT_EQ(ReadRecord(MAIN).mCoinNum, 4300);
  }
}

// Only the unlock arrays may be missing or short: older records load as they always did.
TEST_F(LoadRulesTest, OlderRecordsWithoutOrWithShortUnlockArraysStillLoad) {
  SystemSaveData old = GoodRecord();
  old.mWeaponUnlockFlgArray.reset();
  old.mArmorUnlockFlgArray.reset();
  NrbfObject o = SaveDataCodec::ToObject(old);
  std::erase_if(o.members, [](const NrbfMember& m) { return m.name.ends_with("UnlockFlgArray"); });
  Write(MAIN, Bytes(o));
  {
    SystemSaveData& got = Boot().GetSystemSD();
    EXPECT_EQ(got.mCoinNum, 4242);
    EXPECT_EQ(got.CalcHasWeaponNum(), 0);
    ASSERT_TRUE(got.mWeaponUnlockFlgArray);
    EXPECT_EQ(got.mWeaponUnlockFlgArray->size(), 37u);
  }

  SystemSaveData shortArrays = GoodRecord();
  shortArrays.mWeaponUnlockFlgArray = std::vector<bool>(20, false);
  (*shortArrays.mWeaponUnlockFlgArray)[1] = true;
  (*shortArrays.mWeaponUnlockFlgArray)[5] = true;
  shortArrays.mArmorUnlockFlgArray = std::vector<bool>(3, true);
  Write(MAIN, SaveDataCodec::Encode(shortArrays));
  SystemSaveData& got = Boot().GetSystemSD();
  EXPECT_EQ(got.mCoinNum, 4242);
  EXPECT_EQ(got.CalcHasWeaponNum(), 2);
  EXPECT_TRUE(got.IsUnlockWeapon(WeaponId::KITCHENKNIFE));
  EXPECT_EQ(got.mWeaponUnlockFlgArray->size(), 37u);
  EXPECT_EQ(got.CalcHasArmorNum(), 2);
}

TEST_F(LoadRulesTest, ListMissingItsRowCountIsUnreadable) {
  RankingSaveData list;
  list.InitRankingSaveData(10);
  RankingRecordData row;
  row.InitRankingRecordData(1234567890, 1021030507, 1, "kept", 300, 60, 12, 1010108301);
  list.SetRecordData(0, row);
  Write("quilbyfardon_top10_bk.bytes", SaveDataCodec::Encode(list));
  NrbfObject o = SaveDataCodec::ToObject(list);
  o.members.front().name = "mMaxRecordNul";
  Write("quilbyfardon_top10.bytes", Bytes(o));
  RankingRecordData back;
  Boot().GetRankingTop10SD().GetRecordData(0, back);
  EXPECT_EQ(back.mName, "kept");
}

TEST_F(LoadRulesTest, NamesAreCutToThirtyTwoCharactersAtACharacterBoundary) {
  const std::string kana = "\xE3\x81\x82";         // one 3-byte character
  const std::string emoji = "\xF0\x9F\x98\x80";    // one 4-byte character
  const std::string replacement = "\xEF\xBF\xBD";  // what a broken byte reads as
  struct Case {
    std::string in, out;
  };
  std::string kana33, kana32, mixed, mixedCut;
  for (int i = 0; i < 33; ++i) kana33 += kana;
  for (int i = 0; i < 32; ++i) kana32 += kana;
  for (int i = 0; i < 16; ++i) mixed += "a" + emoji;
  mixedCut = mixed;
  mixed += emoji;
  const Case cases[] = {
      {"", ""},
      {"Quilby", "Quilby"},
      {std::string(32, 'x'), std::string(32, 'x')},
      {std::string(40, 'x'), std::string(32, 'x')},
      {kana33, kana32},
      {mixed, mixedCut},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemSaveData::CutPlayerName(c.in), c.out) << c.in;

  // A readable record whose name is 1.5 MB of broken bytes: each byte reads as a 3-byte
  // character, which would make a 4.5 MB file the reader refuses at every later start.
  SystemSaveData d = GoodRecord();
  d.mPlayerName = std::string(1500000, '\xFF');
  Write(MAIN, SaveDataCodec::Encode(d));
  std::string want;
  for (int i = 0; i < 32; ++i) want += replacement;
  for (int session = 0; session < 3; ++session) {
    Global& g = Boot();
    EXPECT_EQ(g.GetSystemSD().mPlayerName, want);
    EXPECT_EQ(g.GetSystemSD().mTotalPlayNum, 5 + session);
    g.GetSystemSD().AddTotalPlayNum();
    g.SaveSystemSD();
    EXPECT_LT(std::filesystem::file_size(PathOf(MAIN)), 4096u);
  }

  // A name set in memory is cut when it is saved.
  Global& g = Boot();
  g.GetSystemSD().mPlayerName = std::string(100, 'n');
  g.SaveSystemSD();
  EXPECT_EQ(ReadRecord(MAIN).mPlayerName, std::string(32, 'n'));
}

// A state the reader would refuse is not written; both files keep the state before it.
TEST_F(LoadRulesTest, StateThatWouldNotReadBackIsNotSaved) {
  Global& g = Boot();
  g.GetSystemSD() = GoodRecord();
  g.SaveSystemSD();
  g.GetSystemSD().mCoinNum = 4300;
  g.SaveSystemSD();
  // More entries than the reader takes from any file.
  g.GetSystemSD().mWeaponUnlockFlgArray = std::vector<bool>(300000, true);
  g.GetSystemSD().mCoinNum = 9999;
  const size_t logFrom = Log::Lines().size();
  g.SaveSystemSD();
  EXPECT_TRUE(LogHas(logFrom, "not saved"));
  EXPECT_EQ(ReadRecord(MAIN).mCoinNum, 4300);
  EXPECT_EQ(ReadRecord(BACKUP).mCoinNum, 4242);
  EXPECT_FALSE(Files::Exists(PathOf("quilbyfardon_system.bytes.tmp")));
  EXPECT_EQ(Boot().GetSystemSD().mCoinNum, 4300);
}

// The lists hold 10 and 30 rows; a file with more keeps only those.
TEST_F(LoadRulesTest, ListsDropTheRowsPastTheirSize) {
  const auto oversized = [](int rows) {
    RankingSaveData list;
    list.InitRankingSaveData(rows);
    for (int i = 0; i < rows; ++i) {
      RankingRecordData row;
      row.InitRankingRecordData(1000000000 + i, 1021030507, i + 1, std::string(40, 'r'), 9000 - i,
                                60, 12, 1010108301);
      list.SetRecordData(i, row);
    }
    return SaveDataCodec::Encode(list);
  };
  Write("quilbyfardon_top10.bytes", oversized(1000));
  Write("quilbyfardon_around.bytes", oversized(1000));
  Global& g = Boot();
  for (auto [list, size] :
       {std::pair{&g.GetRankingTop10SD(), 10}, std::pair{&g.GetRankingAroundSD(), 30}}) {
    EXPECT_EQ(list->mMaxRecordNum, size);
    for (const auto* column :
         {&list->mUuid1Array, &list->mUuid2Array, &list->mRankArray, &list->mScoreArray,
          &list->mTimeArray, &list->mCoinArray, &list->mPlayerInfoArray}) {
      ASSERT_TRUE(*column);
      EXPECT_EQ((*column)->size(), static_cast<size_t>(size));
    }
    ASSERT_TRUE(list->mNameArray);
    EXPECT_EQ(list->mNameArray->size(), static_cast<size_t>(size));
    RankingRecordData last;
    list->GetRecordData(size - 1, last);
    EXPECT_EQ(last.mRank, size);
    EXPECT_EQ(last.mName, std::string(32, 'r'));
  }

  // A shorter list keeps its rows and is grown by the repair, as before.
  RankingSaveData shortList;
  shortList.InitRankingSaveData(5);
  RankingRecordData row;
  row.InitRankingRecordData(1000000001, 1021030507, 1, "five", 50, 6, 1, 1010108301);
  for (int i = 0; i < 5; ++i) shortList.SetRecordData(i, row);
  Write("quilbyfardon_top10.bytes", SaveDataCodec::Encode(shortList));
  RankingSaveData& top = Boot().GetRankingTop10SD();
  RankingRecordData back;
  top.GetRecordData(4, back);
  EXPECT_EQ(back.mName, "five");
  top.GetRecordData(9, back);
  EXPECT_EQ(back.mUuid1, 0);
  EXPECT_EQ(top.mUuid1Array->size(), 10u);
}

}  // namespace
}  // namespace qf
