// Our save files against an independent implementation: the Mono runtime's binary formatter
// (packages mono-mcs and mono-runtime) compiles interop/Interop.cs, which declares the two
// stored classes as the game does. Mono writes files that we read, and reads files that we
// write. Everything happens offline in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "persistence/NrbfReader.h"
#include "persistence/NrbfWriter.h"
#include "persistence/SaveDataCodec.h"
#include "platform/services/Files.h"
#include "support/TempDir.h"

namespace qf {
namespace {

// The cases of Interop.cs, built the same way.
SystemSaveData Record(int variant) {
  SystemSaveData d;
  d.mBackendUuid1 = 1234567890;
  d.mBackendUuid2 = 1021030507;
  d.mPenaltyLevel = 1;
  d.mLanguage = 2;
  d.mPlayerName = "クイルビー・ファードン";
  d.mTotalPlayTime = 3600;
  d.mTotalPlayNum = 42;
  d.mBgmVolume = 30;
  d.mSeVolume = 70;
  d.mBestScore = 1234;
  d.mSentScore = 1200;
  d.mInputTypeIndex = 17;
  d.mFlashTime = 75;
  d.mFlashBrightness = 100;
  d.mSkinWeaponId = 36;
  d.mSkinArmorId = 5;
  d.mNewWeaponId = 36;
  d.mNewArmorId = 0;
  d.mCoinNum = 999999999;
  d.mTotalCoinNum = -7;
  d.mWeaponUnlockFlgArray = std::vector<bool>(37, false);
  d.mArmorUnlockFlgArray = std::vector<bool>(37, false);
  (*d.mWeaponUnlockFlgArray)[1] = (*d.mWeaponUnlockFlgArray)[36] = true;
  (*d.mArmorUnlockFlgArray)[1] = (*d.mArmorUnlockFlgArray)[5] = true;
  d.mMagmaGuardNum = 10;
  d.mAdGuardNum = 2;
  switch (variant) {
    case 1:
    case 2:  // a missing name reads as the empty name
      d.mPlayerName = "";
      break;
    case 3:
      d.mWeaponUnlockFlgArray.reset();
      d.mArmorUnlockFlgArray.reset();
      break;
    case 4:
      d.mWeaponUnlockFlgArray = std::vector<bool>(20, false);
      (*d.mWeaponUnlockFlgArray)[1] = (*d.mWeaponUnlockFlgArray)[5] = true;
      break;
  }
  return d;
}

RankingSaveData List(int variant) {
  RankingSaveData d;
  const int n = variant == 0 ? 10 : 30;
  d.InitRankingSaveData(n);
  if (variant == 2) return d;
  for (int i = 0; i < n; ++i) {
    RankingRecordData row;
    row.InitRankingRecordData(1000000000 + i, 1021030500 + i, i + 1,
                              i % 3 == 0   ? "twin"
                              : i % 3 == 1 ? "ゆうしゃ"
                                           : "Q" + std::to_string(i),
                              2000 - i * 7, 60 + i, i * 3, 1010108301 + i);
    d.SetRecordData(i, row);
  }
  if (variant == 1) {  // nulls in the name array read as empty names
    (*d.mNameArray)[0] = "";
    for (int i = 3; i < 8; ++i) (*d.mNameArray)[static_cast<size_t>(i)] = "";
    (*d.mNameArray)[static_cast<size_t>(n - 1)] = "";
  }
  return d;
}

// The list with real nulls in its name array, which only the general writer can express.
NrbfObject ListWithNulls() {
  NrbfObject obj = SaveDataCodec::ToObject(List(1));
  for (NrbfMember& m : obj.members) {
    if (m.name != "mNameArray") continue;
    auto names = std::make_shared<NrbfArray>(*m.value.array);
    for (size_t i : {0, 3, 4, 5, 6, 7, 29}) names->items[i] = NrbfValue::Null();
    m.value.array = names;
  }
  return obj;
}

// The text Interop.cs writes for an object: class name, then member=value lines.
std::string Text(const NrbfValue& v) {
  switch (v.kind) {
    case NrbfValue::Kind::Null: return "(null)";
    case NrbfValue::Kind::String: return "\"" + v.text + "\"";
    case NrbfValue::Kind::Primitive: return std::to_string(v.i);
    case NrbfValue::Kind::Array: {
      std::string s = "[";
      for (size_t k = 0; k < v.array->items.size(); ++k)
        s += (k ? "," : "") + Text(v.array->items[k]);
      return s + "]";
    }
    case NrbfValue::Kind::Object: return "(object)";
  }
  return "?";
}

std::string Dump(const NrbfObject& obj) {
  std::string s = obj.className + "\n";
  for (const NrbfMember& m : obj.members) s += m.name + "=" + Text(m.value) + "\n";
  return s;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool OnPath(const char* tool) {
  const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

class InteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("mcs") || !OnPath("mono"))
      GTEST_SKIP()
          << "mcs and mono are missing (packages mono-mcs, mono-runtime: scripts/install-deps --test)";
    // Mono keeps its per-user files under HOME; keep them in the temporary folder too.
    const std::string env = "HOME=" + mDir.Path() + " ";
    mMono = env + "mono " + mDir.File("QuilbyFardon.exe");
    const std::string compile = env + "mcs -nologo -out:" + mDir.File("QuilbyFardon.exe") + " " +
                                QF_INTEROP_SOURCE + " > " + mDir.File("mcs.log") + " 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << Slurp(mDir.File("mcs.log"));
  }

  void Mono(const std::string& verb) {
    const std::string cmd =
        mMono + " " + verb + " " + mDir.Path() + " > " + mDir.File("mono.log") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(mDir.File("mono.log"));
  }

  test::TempDir mDir;
  std::string mMono;
};

TEST_F(InteropTest, WeReadWhatMonoWrites) {
  Mono("write");
  const char* records[] = {"japanese", "empty_name", "null_name", "no_arrays", "short_array"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(records[i]);
    const auto bytes = Files::ReadAll(mDir.File(std::string("m_record_") + records[i] + ".bytes"));
    ASSERT_TRUE(bytes);
    SystemSaveData d;
    std::string error;
    ASSERT_TRUE(SaveDataCodec::Decode(*bytes, d, error)) << error;
    const SystemSaveData expected = Record(i);
    EXPECT_EQ(Dump(SaveDataCodec::ToObject(d)), Dump(SaveDataCodec::ToObject(expected)));
    // Where our classes can hold the same graph, our writer makes the same bytes.
    if (i != 2) {
      EXPECT_EQ(SaveDataCodec::Encode(expected), *bytes);
    }
  }
  // The 20-entry array keeps its flags and grows on first use.
  {
    SystemSaveData d;
    std::string error;
    ASSERT_TRUE(
        SaveDataCodec::Decode(*Files::ReadAll(mDir.File("m_record_short_array.bytes")), d, error));
    EXPECT_EQ(d.CalcHasWeaponNum(), 2);
    EXPECT_TRUE(d.IsUnlockWeapon(WeaponId::ID(5)));
    EXPECT_EQ(d.mWeaponUnlockFlgArray->size(), 37u);
  }
  const char* lists[] = {"top10", "nulls", "never_filled"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(lists[i]);
    const auto bytes = Files::ReadAll(mDir.File(std::string("m_list_") + lists[i] + ".bytes"));
    ASSERT_TRUE(bytes);
    RankingSaveData d;
    std::string error;
    ASSERT_TRUE(SaveDataCodec::Decode(*bytes, d, error)) << error;
    EXPECT_EQ(Dump(SaveDataCodec::ToObject(d)), Dump(SaveDataCodec::ToObject(List(i))));
    // (Lists are not compared byte for byte: Mono numbers the strings of an array by entry
    // index, so its object ids differ from ours while the graph is the same.)
  }
}

TEST_F(InteropTest, MonoReadsWhatWeWrite) {
  struct Case {
    std::string name;
    NrbfObject object;
  };
  std::vector<Case> cases = {
      {"record_japanese", SaveDataCodec::ToObject(Record(0))},
      {"record_empty_name", SaveDataCodec::ToObject(Record(1))},
      {"record_no_arrays", SaveDataCodec::ToObject(Record(3))},
      {"record_short_array", SaveDataCodec::ToObject(Record(4))},
      {"list_top10", SaveDataCodec::ToObject(List(0))},
      {"list_around", SaveDataCodec::ToObject(List(1))},
      {"list_nulls", ListWithNulls()},
      {"list_never_filled", SaveDataCodec::ToObject(List(2))},
  };
  for (const Case& c : cases) {
    NrbfWriter::Result w = NrbfWriter::Write(c.object);
    ASSERT_TRUE(w.bytes) << c.name << ": " << w.error;
    ASSERT_TRUE(Files::WriteAll(mDir.File("c_" + c.name + ".bytes"), *w.bytes));
  }
  Mono("read");
  for (const Case& c : cases) {
    EXPECT_EQ(Slurp(mDir.File("c_" + c.name + ".txt")), Dump(c.object)) << c.name;
  }
}

}  // namespace
}  // namespace qf
