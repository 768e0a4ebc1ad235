/*
 * Runs the save tool as a child process and checks its exit code, its standard output and its
 * error text. Each test writes its input into the fixture's temporary folder, passes the paths to
 * Tool, and compares the files or text that come back with what SaveDataCodec gives for the same
 * data. One test skips the process and calls SaveJson and NrbfReader directly. The folder belongs
 * to the fixture, so tests share no files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "SaveJson.h"
#include "persistence/NrbfReader.h"
#include "persistence/SaveDataCodec.h"
#include "platform/services/Files.h"
#include "support/TempDir.h"

namespace qf {
namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SaveToolTest : public ::testing::Test {
 protected:
  ToolRun Tool(const std::string& args) {
    // The shell splits the command at spaces, so args holds the subcommand and its paths as
    // separate words. Both output files have fixed names and are overwritten by the next run,
    // which is why the result keeps their text and not their paths.
    const std::string cmd = std::string(QF_SAVE_TOOL) + " " + args + " > " + mDir.File("out") +
                            " 2> " + mDir.File("err");
    const int status = std::system(cmd.c_str());
    // std::system waits for the command, so both files are complete when they are read. It returns
    // a wait status, not the exit code, and WEXITSTATUS takes the code out of it.
    return {WEXITSTATUS(status), Slurp(mDir.File("out")), Slurp(mDir.File("err"))};
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed to a child process.
    std::ofstream(mDir.File(name), std::ios::binary) << text;
    return mDir.File(name);
  }
  test::TempDir mDir;
};

TEST_F(SaveToolTest, DumpAndEncodeRoundTripAnEditedRecord) {
  SystemSaveData d;
  d.InitSystemSaveData();
  d.mPlayerName = "クイルビー";
  d.mCoinNum = 120;
  const std::vector<uint8_t> original = SaveDataCodec::Encode(d);
  ASSERT_TRUE(Files::WriteAll(mDir.File("system.bytes"), original));

  ToolRun dump = Tool("dump " + mDir.File("system.bytes"));
  ASSERT_EQ(dump.code, 0) << dump.err;
  SaveJson::Json json = SaveJson::Json::parse(dump.out);
  EXPECT_EQ(json["class"], "SystemSaveData");
  EXPECT_EQ(json["members"]["mPlayerName"], "クイルビー");
  EXPECT_EQ(json["members"]["mWeaponUnlockFlgArray"].size(), 37u);
  EXPECT_EQ(json["members"]["mWeaponUnlockFlgArray"][1], true);
  EXPECT_EQ(json["members"].begin().key(), "mBackendUuid1");  // the file's member order

  // An unedited dump has to encode to the very same bytes, so the JSON may lose nothing: neither
  // the order of members nor the difference between a null and an empty array.
  Write("same.json", dump.out);
  ToolRun same = Tool("encode " + mDir.File("same.json") + " " + mDir.File("same.bytes"));
  ASSERT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(*Files::ReadAll(mDir.File("same.bytes")), original);

  json["members"]["mCoinNum"] = 5000;
  // A JSON null stands for an array that is not there. After decoding, the member tests false; it
  // does not become an array of length 0.
  json["members"]["mArmorUnlockFlgArray"] = nullptr;
  Write("edited.json", json.dump());
  ASSERT_EQ(Tool("encode " + mDir.File("edited.json") + " " + mDir.File("edited.bytes")).code, 0);
  SystemSaveData back;
  std::string error;
  ASSERT_TRUE(SaveDataCodec::Decode(*Files::ReadAll(mDir.File("edited.bytes")), back, error))
      << error;
  EXPECT_EQ(back.mCoinNum, 5000);
  EXPECT_FALSE(back.mArmorUnlockFlgArray);
  EXPECT_EQ(back.mPlayerName, "クイルビー");
}

// The name array holds null between two equal strings. The null has to come back as null and not
// as "", and the second "a" as a full string even if the stream stores it as a reference.
TEST_F(SaveToolTest, NullNamesSurviveTheRoundTrip) {
  const std::string text = R"({"class":"RankingSaveData","members":{"mMaxRecordNum":3,
    "mUuid1Array":[1,2,3],"mUuid2Array":null,"mRankArray":[1,2,3],"mNameArray":["a",null,"a"],
    "mScoreArray":[3,2,1],"mTimeArray":null,"mCoinArray":null,"mPlayerInfoArray":[0,0,1999999999]}})";
  SaveJson::Result r = SaveJson::Encode(SaveJson::Json::parse(text));
  ASSERT_TRUE(r.bytes) << r.error;
  NrbfReader::Result back = NrbfReader::Read(*r.bytes);
  ASSERT_TRUE(back.root) << back.error;
  EXPECT_EQ(SaveJson::ToJson(*back.root), SaveJson::Json::parse(text));
}

TEST_F(SaveToolTest, UnreadableInputGivesOneLineAndExitOne) {
  struct Case {
    std::string args;
    std::string error;
  };
  const std::string missing = mDir.File("nope.bytes");
  const std::string garbage = Write("garbage.bytes", "hello");
  const std::string notJson = Write("bad.json", "{\"class\": ");
  const std::string otherClass = Write("other.json", R"({"class":"Hero","members":{}})");
  const std::string missingMember =
      Write("short.json", R"({"class":"RankingSaveData","members":{"mMaxRecordNum":3}})");
  const std::string wrongType =
      Write("type.json", R"({"class":"RankingSaveData","members":{"mMaxRecordNum":"ten"}})");
  // 4294967296 is 2 to the power 32, one more than the largest unsigned 32-bit value, so it must
  // be refused and not wrap to 0.
  const std::string tooBig =
      Write("big.json", R"({"class":"RankingSaveData","members":{"mMaxRecordNum":4294967296}})");
  // 2000000000 fits in 32 bits and no member is missing, so only the check that the result could
  // be loaded again can refuse this file.
  const std::string rows =
      Write("rows.json", R"({"class":"RankingSaveData","members":{"mMaxRecordNum":2000000000,
    "mUuid1Array":null,"mUuid2Array":null,"mRankArray":null,"mNameArray":null,"mScoreArray":null,
    "mTimeArray":null,"mCoinArray":null,"mPlayerInfoArray":null}})");
  // The known members are missing here as well, yet the expected message is about the unknown one.
  const std::string extra =
      Write("extra.json", R"({"class":"RankingSaveData","members":{"mLives":3}})");
  // The last case has two faults, an object without a class and an output folder that does not
  // exist. The expected text is about the class.
  const Case cases[] = {
      {"dump " + missing, "cannot read"},
      {"dump " + garbage, "not a readable save file"},
      {"dump " + mDir.Path(), "not a file"},
      {"encode " + missing + " " + mDir.File("o"), "cannot read"},
      {"encode " + notJson + " " + mDir.File("o"), "not valid JSON"},
      {"encode " + otherClass + " " + mDir.File("o"), "unknown class"},
      {"encode " + missingMember + " " + mDir.File("o"), "mUuid1Array is missing"},
      {"encode " + wrongType + " " + mDir.File("o"), "mMaxRecordNum must be an integer"},
      {"encode " + tooBig + " " + mDir.File("o"), "32-bit"},
      {"encode " + extra + " " + mDir.File("o"), "unknown member mLives"},
      {"encode " + rows + " " + mDir.File("o"), "would not load"},
      {"encode " + Write("ok.json", "{}") + " " + mDir.Path() + "/no/such/dir/o", "class"},
  };
  for (const Case& c : cases) {
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    // Exactly one newline: a failure without a message fails here, and so does one with extra
    // lines.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // An unknown subcommand exits with 2, which keeps wrong usage apart from the 1 given for bad
  // input.
  EXPECT_EQ(Tool("frobnicate").code, 2);
}

}  // namespace
}  // namespace qf
