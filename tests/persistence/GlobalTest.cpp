/*
 * These tests drive the Global singleton through first start, saving, fallback to a backup,
 * language choice and data reset, checking both its memory and the files it leaves. The first
 * Instance() call after ResetInstance() loads the store, so a test puts its files and the system
 * language in place before that call. Loading also passes the stored volumes on to AudioManager,
 * which is why the tests read them there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "StoreFixture.h"
#include "persistence/Global.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/System.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/Files.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"

namespace qf {
namespace {

class GlobalTest : public test::StoreFixture {
 protected:
  // ASSERT_TRUE returns from this helper alone, so after a failed write the calling test is marked
  // failed but still runs on.
  void WriteRecord(const char* name, int playTime) const {
    SystemSaveData d;
    d.InitSystemSaveData();
    d.mTotalPlayTime = playTime;
    ASSERT_TRUE(Files::WriteAll(PathOf(name), SaveDataCodec::Encode(d)));
  }
  static bool LogHas(const std::string& part) {
    const auto& lines = Log::Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

TEST_F(GlobalTest, FirstStartGivesDefaultsAndWritesNothing) {
  Global& g = Global::Instance();
  const SystemSaveData& d = g.GetSystemSD();
  EXPECT_EQ(d.mTotalPlayNum, 0);
  EXPECT_EQ(d.mBgmVolume, 50);
  EXPECT_EQ(d.mFlashTime, 75);
  EXPECT_EQ(d.mBackendUuid1, 0);
  EXPECT_EQ(g.GetRankingTop10SD().mMaxRecordNum, 10);
  EXPECT_EQ(g.GetRankingAroundSD().mMaxRecordNum, 30);
  // The record holds whole percentages and the shared data holds fractions, so the default 75
  // arrives as 0.75; the volume of 50 becomes 0.5 in the same way.
  EXPECT_FLOAT_EQ(g.GetShareData().mFlashTime, 0.75f);
  EXPECT_EQ(g.GetShareData().mHateMonsterId, WeaponId::GetHateMonster(WeaponId::BRONZESWORD));
  EXPECT_EQ(g.GetShareData().mFavariteMonsterId, ArmorId::GetFavoriteMonster(ArmorId::BRONZEARMOR));
  EXPECT_FLOAT_EQ(AudioManager::Instance().GetSeVolume(), 0.5f);
  EXPECT_TRUE(g.IsEnglish());
  EXPECT_FALSE(g.IsDebug());
  g.SetDebugFlg(true);
  EXPECT_FALSE(g.IsDebug());
  EXPECT_TRUE(std::filesystem::is_empty(mDir.Path()) || !Exists("quilbyfardon_system.bytes"));
  EXPECT_EQ(g.SystemSavePath(), PathOf("quilbyfardon_system.bytes"));
  EXPECT_EQ(g.RankingTop10SaveBkPath(), PathOf("quilbyfardon_top10_bk.bytes"));
  EXPECT_EQ(g.RankingAroundSavePath(), PathOf("quilbyfardon_around.bytes"));
}

TEST_F(GlobalTest, SavesRotateTheMainFileIntoTheBackup) {
  Global& g = Global::Instance();
  g.GetSystemSD().mTotalPlayTime = 1;
  g.SaveSystemSD();
  EXPECT_TRUE(Exists("quilbyfardon_system.bytes"));
  EXPECT_FALSE(Exists("quilbyfardon_system_bk.bytes"));  // the first write leaves no backup
  g.GetSystemSD().mTotalPlayTime = 2;
  g.SaveSystemSD();
  EXPECT_EQ(ReadRecord("quilbyfardon_system.bytes").mTotalPlayTime, 2);
  EXPECT_EQ(ReadRecord("quilbyfardon_system_bk.bytes").mTotalPlayTime, 1);
  // No temporary file may remain beside the main one once a save has returned.
  EXPECT_FALSE(Exists("quilbyfardon_system.bytes.tmp"));

  // The top list gets a row while the around list is saved without one, so the reload covers both
  // a filled and an unfilled list.
  g.GetRankingTop10SD().SetRecordData(0, RankingRecordData{});
  g.SaveRankingTop10SD();
  g.SaveRankingAroundSD();
  // Dropping the instance forces the next one to read from disk; g belongs to the dropped one, so
  // the checks below go through a newly fetched reference.
  Global::ResetInstance();
  Global& again = Global::Instance();
  EXPECT_EQ(again.GetSystemSD().mTotalPlayTime, 2);
  // This must stop the test on failure, as the next line dereferences the optional array.
  ASSERT_TRUE(again.GetRankingTop10SD().mUuid1Array);
  EXPECT_EQ(again.GetRankingTop10SD().mUuid1Array->size(), 10u);
  EXPECT_EQ(again.GetRankingAroundSD().mMaxRecordNum, 30);
}

// Each case: what lies in the folder at start-up, and which play time must be loaded.
TEST_F(GlobalTest, UnreadableMainFallsBackToTheBackupAndNeverReplacesIt) {
  struct Case {
    const char* what;
    std::vector<uint8_t> mainBytes;  // empty = no main file
    // Whether loading must add to the log: a missing main file is passed over silently, an
    // unreadable one is reported.
    bool logged;
  };
  // Encodes to a well-formed stream that holds the wrong class, so parsing alone cannot reject it
  // as a system record.
  RankingSaveData otherClass;
  otherClass.InitRankingSaveData(10);
  SystemSaveData good;
  good.InitSystemSaveData();
  std::vector<uint8_t> truncated = SaveDataCodec::Encode(good);
  truncated.resize(truncated.size() / 2);
  const Case cases[] = {
      {"missing main", {}, false},
      {"garbage main", {1, 2, 3, 4, 5}, true},
      {"truncated main", truncated, true},
      {"main of another class", SaveDataCodec::Encode(otherClass), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Global::ResetInstance();
    // This removes the folder itself as well as the last case's files, hence the call that creates
    // it again.
    std::filesystem::remove_all(mDir.Path());
    std::filesystem::create_directories(mDir.Path());
    WriteRecord("quilbyfardon_system_bk.bytes", 77);
    if (!c.mainBytes.empty()) {
      ASSERT_TRUE(Files::WriteAll(PathOf("quilbyfardon_system.bytes"), c.mainBytes));
    }
    // Log lines pile up over the cases, so only growth from this count tells whether this load
    // logged something.
    const size_t logBefore = Log::Lines().size();

    Global& g = Global::Instance();
    EXPECT_EQ(g.GetSystemSD().mTotalPlayTime, 77);
    EXPECT_EQ(Log::Lines().size() > logBefore, c.logged);

    // Two saves in a row: the good backup must survive the first, as the broken main never
    // becomes the backup.
    g.GetSystemSD().mTotalPlayTime = 78;
    g.SaveSystemSD();
    EXPECT_EQ(ReadRecord("quilbyfardon_system.bytes").mTotalPlayTime, 78);
    EXPECT_EQ(ReadRecord("quilbyfardon_system_bk.bytes").mTotalPlayTime, 77);
    // The main file now holds the readable 78, so this save rotates it: 79 becomes the main and 78
    // replaces 77 as the backup.
    g.GetSystemSD().mTotalPlayTime = 79;
    g.SaveSystemSD();
    EXPECT_EQ(ReadRecord("quilbyfardon_system.bytes").mTotalPlayTime, 79);
    EXPECT_EQ(ReadRecord("quilbyfardon_system_bk.bytes").mTotalPlayTime, 78);
  }
}

TEST_F(GlobalTest, BothFilesBrokenGiveDefaults) {
  ASSERT_TRUE(Files::WriteAll(PathOf("quilbyfardon_system.bytes"), std::string("not a save")));
  ASSERT_TRUE(Files::WriteAll(PathOf("quilbyfardon_system_bk.bytes"), std::string("")));
  // The explicit length keeps both bytes; without it the string would end at the leading zero byte
  // and be empty.
  ASSERT_TRUE(Files::WriteAll(PathOf("quilbyfardon_top10.bytes"), std::string("\x00\x01", 2)));
  Global& g = Global::Instance();
  EXPECT_EQ(g.GetSystemSD().mBgmVolume, 50);
  EXPECT_EQ(g.GetSystemSD().CalcHasWeaponNum(), 1);
  EXPECT_EQ(g.GetRankingTop10SD().mMaxRecordNum, 10);
  EXPECT_TRUE(LogHas("quilbyfardon_system.bytes"));
}

TEST_F(GlobalTest, StoredLanguageOverridesTheSystemOne) {
  struct Case {
    const char* system;
    int stored;
    bool english;
  };
  // A stored 1 forces English and 2 forces Japanese whatever the system says, while 0 follows the
  // system. The unknown value 7 on a "ja-JP" system must also come out as not English.
  const Case cases[] = {
      {"en", 2, false}, {"en", 0, true}, {"ja", 0, false}, {"ja", 1, true}, {"ja-JP", 7, false}};
  for (const Case& c : cases) {
    Global::ResetInstance();
    SystemSaveData d;
    d.InitSystemSaveData();
    d.mLanguage = c.stored;
    d.mSeVolume = 20;
    d.mBgmVolume = 0;
    ASSERT_TRUE(Files::WriteAll(PathOf("quilbyfardon_system.bytes"), SaveDataCodec::Encode(d)));
    System::SetLanguage(c.system);
    EXPECT_EQ(Global::Instance().IsEnglish(), c.english) << c.system << " " << c.stored;
    EXPECT_FLOAT_EQ(AudioManager::Instance().GetSeVolume(), 0.2f);
    // A stored volume of 0 is a valid choice and must not be replaced by the default of 50.
    EXPECT_FLOAT_EQ(AudioManager::Instance().GetBgmVolume(), 0.0f);
  }
}

TEST_F(GlobalTest, DataResetDeletesFilesAndKeepsListsInMemory) {
  Global& g = Global::Instance();
  RankingRecordData row;
  row.InitRankingRecordData(1234, 5678, 1, "top", 300, 60, 12, 1010108301);
  g.GetRankingTop10SD().SetRecordData(0, row);
  g.GetSystemSD().AddCoin(500);
  g.GetSystemSD().mLanguage = 2;
  g.SaveSystemSD();
  // A first save leaves no backup, so the record and the top list are each saved twice to give the
  // reset both files to delete.
  g.SaveSystemSD();
  g.SaveRankingTop10SD();
  g.SaveRankingTop10SD();
  g.SaveRankingAroundSD();
  g.SetEnglishFlg(false);

  g.DeleteAllSaveData();
  EXPECT_TRUE(std::filesystem::is_empty(mDir.Path()) || !Exists("quilbyfardon_system.bytes"));
  for (const char* f :
       {"quilbyfardon_system.bytes", "quilbyfardon_system_bk.bytes", "quilbyfardon_top10.bytes",
        "quilbyfardon_top10_bk.bytes", "quilbyfardon_around.bytes", "quilbyfardon_around_bk.bytes"})
    EXPECT_FALSE(Exists(f)) << f;
  EXPECT_EQ(g.GetSystemSD().mCoinNum, 0);
  EXPECT_EQ(g.GetSystemSD().mLanguage, 0);
  EXPECT_FALSE(g.IsEnglish());  // the flag stays until the next start
  // Only the files of the lists are deleted: the row set before the reset can still be read from
  // memory.
  RankingRecordData back;
  g.GetRankingTop10SD().GetRecordData(0, back);
  EXPECT_EQ(back.mName, "top");
}

}  // namespace
}  // namespace qf
