// A short scripted run in the real SDL window (under Xvfb in `make test`): title, play and
// result are captured to PNG files, which must be distinct pictures of those screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "support/GameProgram.h"
#include "support/Picture.h"
#include "support/Screens.h"

namespace qf::test {
namespace {

TEST(WindowTest, ScriptedRunInTheWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
  const std::string dir = FreshDataDir("flow-world-window");
  const std::string shots = BuildDir() + "/window-shots";
  std::filesystem::remove_all(shots);
  std::filesystem::create_directories(shots);
  std::filesystem::create_directories(dir + "/data");
  // Forward all the way: plants are cut through, slimes beaten down, and the wall needle on
  // step 9 ends the run.
  std::string script = "1.2 screenshot title\n";
  for (int i = 0; i < 40; ++i) script += std::to_string(1.4 + 0.15 * i) + " front\n";
  script +=
      "2.5 screenshot play\n"
      "10.5 screenshot result\n";
  const GameRun run = RunGameProgram(dir, script,
                                     "--scene MainScene --seed 5 --lang en --data-dir " + dir +
                                         "/data --screenshot-dir " + shots);
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.code, 0) << run.errors;

  std::vector<std::vector<char>> pictures;
  for (const char* name : {"title", "play", "result"}) {
    const auto bytes = ReadFile(shots + "/" + name + ".png");
    ASSERT_GT(bytes.size(), 1000u) << name;
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << name;
    pictures.push_back(bytes);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_TRUE(Shows(Picture::Load(shots + "/title.png"), Screen::Tower));
  EXPECT_TRUE(Shows(Picture::Load(shots + "/play.png"), Screen::Tower));
  EXPECT_TRUE(Shows(Picture::Load(shots + "/result.png"), Screen::Result));
  EXPECT_NE(run.events.find(R"("mAttackerMnsId":"NEEDLE)"), std::string::npos)
      << "the needle ends the run";
}

}  // namespace
}  // namespace qf::test
