// The game's resources: every one of them is checked when the program starts, a missing or
// broken one stops it with one line naming the file, and a sheet that fails is tried once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "app/GameAssets.h"
#include "platform/core/Log.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Resources.h"
#include "support/TempDir.h"

namespace qf::test {
namespace {

namespace fs = std::filesystem;

std::string AssetDir() { return std::getenv("QF_ASSET_DIR"); }

// Runs the game program on a resource folder; its status and what it printed on stderr.
int RunWithAssets(const std::string& assets, std::string* err) {
  const std::string dir = FreshDataDir("app-assets-run");
  const std::string cmd = std::string(std::getenv("QF_BINARY_DIR")) +
                          "/quilbyfardon --headless --max-seconds 0.5 --data-dir " + dir +
                          "/data --assets " + assets + " >/dev/null 2>" + dir + "/err.txt";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(dir + "/err.txt");
  err->assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A copy of the built resource tree, with one file replaced or removed.
std::string DamagedCopy(const std::string& name, const std::string& file,
                        const std::string* bytes) {
  const std::string dir = FreshDataDir("app-assets-" + name);
  fs::copy(AssetDir(), dir + "/assets", fs::copy_options::recursive);
  if (bytes) std::ofstream(dir + "/assets/" + file, std::ios::binary) << *bytes;
  else fs::remove(dir + "/assets/" + file);
  return dir + "/assets";
}

TEST(GameAssetsTest, TheListHoldsEveryKindAndTheBuiltTreePasses) {
  const auto assets = GameAssets();
  auto has = [&](GameAsset::Kind k, const std::string& path) {
    return std::any_of(assets.begin(), assets.end(),
                       [&](const GameAsset& a) { return a.kind == k && a.path == path; });
  };
  EXPECT_TRUE(has(GameAsset::SHEET, "Sprites/Unit/monster13x13"));
  EXPECT_TRUE(has(GameAsset::SOUND, "Sounds/se_step"));
  EXPECT_TRUE(has(GameAsset::GLYPHS, "Fonts/misaki_gothic.atlas"));
  Resources::SetRoot(AssetDir());
  EXPECT_EQ(CheckGameAssets(assets), "");
  Resources::ClearCache();
}

TEST(GameAssetsTest, AMissingOrBrokenResourceStopsTheProgramWithOneLine) {
  const std::string corrupt = "\x89PNG\r\n\x1a\n not a picture";
  // A PNG header that claims 16000x16000: refused from its header, never decoded.
  std::vector<uint8_t> rgba(4 * 4 * 4, 0xff);
  std::vector<uint8_t> small = EncodePng(4, 4, rgba.data());
  std::string huge(small.begin(), small.end());
  for (int at : {16, 20}) {  // IHDR width and height, big-endian
    huge[size_t(at)] = 0;
    huge[size_t(at) + 1] = 0;
    huge[size_t(at) + 2] = char(16000 >> 8);
    huge[size_t(at) + 3] = char(16000 & 0xff);
  }
  struct Case {
    std::string folder, names;
  } cases[] = {
      {FreshDataDir("app-assets-empty"), "Fonts/misaki_gothic.atlas"},
      {FreshDataDir("app-assets-none") + "/nowhere", "Fonts/misaki_gothic.atlas"},
      {DamagedCopy("no-monsters", "Sprites/Unit/monster13x13.png", nullptr), "monster13x13.png"},
      {DamagedCopy("bad-monsters", "Sprites/Unit/monster13x13.png", &corrupt), "monster13x13.png"},
      {DamagedCopy("huge", "Sprites/Ui/btn_buy.png", &huge), "larger than 4096x4096"},
      {DamagedCopy("no-step", "Sounds/se_step.wav", nullptr), "se_step.wav"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunWithAssets(c.folder, &err), 1) << c.folder << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("quilbyfardon: the game's resource "), std::string::npos) << err;
    EXPECT_NE(err.find(c.names), std::string::npos) << err;
  }
}

TEST(GameAssetsTest, ASheetThatFailsIsTriedAndLoggedOnce) {
  Resources::SetRoot(FreshDataDir("app-assets-tried"));
  Log::SetQuiet(true);
  const size_t before = Log::Lines().size();
  for (int i = 0; i < 1000; ++i)
    EXPECT_TRUE(Resources::LoadAllSprites("Sprites/Unit/gone").empty());
  const auto& lines = Log::Lines();
  const auto logged = std::count_if(lines.begin() + long(before), lines.end(), [](auto& l) {
    return l.find("Sprites/Unit/gone") != std::string::npos;
  });
  EXPECT_EQ(logged, 1);
  EXPECT_NE(Resources::SheetError("Sprites/Unit/gone").find("no "), std::string::npos);
  // Another folder is another chance.
  Resources::SetRoot(AssetDir());
  EXPECT_EQ(Resources::SheetError("Sprites/Unit/gone"), "");
  EXPECT_FALSE(Resources::LoadAllSprites("Sprites/Unit/monster13x13").empty());
  Resources::ClearCache();
}

}  // namespace
}  // namespace qf::test
