// The shop in the real SDL window (under Xvfb in `make test`): the title, the shop, a bought
// skin with its announcement, captured to PNG files for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/headless/HeadlessApp.h"
#include "support/GameProgram.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "support/ShopFixture.h"

namespace qf::test {
namespace {

// Prepares a save file, lets the real program play a timed script on it, then judges the run by
// its exit code, its pictures and its reported events.
TEST(ShopWindowTest, BuyASkinInTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
  const std::string dir = FreshDataDir("shop-window");
  const std::string data = dir + "/data";
  const std::string shots = BuildDir() + "/shop-window-shots";
  // Pictures left by an earlier run would otherwise pass for this run's.
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots);
  std::filesystem::create_directories(data);
  {
    // A player past the tutorial with 60 coins.
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    o.dataDir = data;
    // This app exists only so that the store writes its save into the data folder. The block ends
    // before the game starts, so the two never use the folder at the same time.
    HeadlessApp app(o);
    // Drops any store left by an earlier test, so that the record edited next belongs to this
    // folder.
    Global::ResetInstance();
    Global::Instance().GetSystemSD().mTotalPlayNum = 2;
    Global::Instance().GetSystemSD().mCoinNum = 60;
    Global::Instance().SaveSystemSD();
    Global::ResetInstance();
  }
  // Each picture is taken some time after the click before it, so that the screen has settled. The
  // names after `screenshot` become the file names read back below, and the 60 coins cover the 25G
  // skin.
  const GameRun run = RunGameProgram(dir,
                                     "2.0 screenshot title\n"
                                     "2.2 click shop\n"
                                     "2.8 screenshot shop\n"
                                     "3.0 click buy_weapon_skin\n"
                                     "4.0 screenshot new_item\n"
                                     "4.2 click new_item_close\n"
                                     "4.4 click shop_close\n"
                                     "5.0 screenshot closed\n",
                                     "--scene PreTitleScene --seed 5 --lang en --data-dir " + data +
                                         " --screenshot-dir " + shots);
  // Checked first, because the exit code means something only if the program was not ended by a
  // signal.
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.code, 0) << run.errors;

  // Kept in script order, so entry 0 is the title, 1 the shop and 2 the announcement. The size
  // check rejects empty or stub files.
  std::vector<std::vector<char>> pictures;
  for (const char* name : {"title", "shop", "new_item", "closed"}) {
    const auto bytes = ReadFile(shots + "/" + name + ".png");
    ASSERT_GT(bytes.size(), 1000u) << name;
    pictures.push_back(bytes);
  }
  // Differing bytes are enough to show that each click changed the screen; what the screens show
  // is checked afterwards.
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_TRUE(Shows(Picture::Load(shots + "/title.png"), Screen::Tower));
  EXPECT_TRUE(Shows(Picture::Load(shots + "/shop.png"), Screen::Board));
  EXPECT_TRUE(Shows(Picture::Load(shots + "/new_item.png"), Screen::Board));
  EXPECT_TRUE(Shows(Picture::Load(shots + "/closed.png"), Screen::Tower));

  // What the game reported: the purchase sounds and the adverts of the boot.
  const std::string& all = run.events;
  // These are plain text searches in the JSON lines, so they depend on the key order and on there
  // being no spaces.
  EXPECT_NE(all.find(R"("id":"SE_BUY")"), std::string::npos);
  EXPECT_NE(all.find(R"("id":"JINGLE_NEW_ITEM")"), std::string::npos);
  EXPECT_NE(all.find(R"("ad":"banner","call":"load")"), std::string::npos) << all.substr(0, 2000);
}

}  // namespace
}  // namespace qf::test
