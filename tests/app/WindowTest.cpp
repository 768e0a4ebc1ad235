// The whole game in the real SDL window (under Xvfb in `make test`), as a new player plays it,
// against the real ranking server on loopback: tutorial, title, a run, the result, the ranking
// with a sent score, the share overlay, the options, then the language switch and the same
// screens in Japanese. The game is played in stretches that each start from a fresh data folder
// (so that they run side by side); every screen is captured to
// build/<preset>/boards-window-shots/*.png, must show what that screen shows, and once every
// stretch has run, each picture must be one of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/GameProgram.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "support/Screenshots.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace qf::test {
namespace {

namespace fs = std::filesystem;

std::string ShotDir() { return BuildDir() + "/boards-window-shots"; }

class BoardsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
    fs::create_directories(ShotDir());
    fs::create_directories(dir_.Path() + "/data");
  }

  // Plays `script` from a fresh data folder; `shots` are the screenshots it takes, removed
  // beforehand so that a picture left by an earlier run never passes for this one's.
  GameRun Play(const std::string& script, const std::vector<std::string>& shots,
               const std::string& options) {
    for (const auto& s : shots) fs::remove(ShotDir() + "/" + s + ".png");
    return RunGameProgram(dir_.Path(), script,
                          "--seed 5 " + options + " --server " + server_.Url() + " --data-dir " +
                              dir_.Path() + "/data --screenshot-dir " + ShotDir(),
                          "QF_APP_KEY=" + std::string(E2E_APP_KEY) +
                              " QF_CLIENT_KEY=" + E2E_CLIENT_KEY);
  }

  static Picture Shot(const std::string& name) {
    Picture p = Picture::Load(ShotDir() + "/" + name + ".png");
    EXPECT_FALSE(p.Empty()) << name << ".png is not a picture";
    return p;
  }

  static int Count(const std::string& events, const std::string& what) {
    int n = 0;
    for (size_t at = events.find(what); at != std::string::npos; at = events.find(what, at + 1))
      ++n;
    return n;
  }

  // A title, one step forward, and the magma ends the run about 15 s after the scene starts.
  static constexpr const char* kMagmaRun = "1.2 right\n";
  // Forward all the way: plants are cut through, slimes beaten down, and the wall needle on
  // step 9 ends the run; the result is up 10.5 s after the scene starts.
  static std::string NeedleRun() {
    std::string script;
    for (int i = 0; i < 40; ++i) script += std::to_string(1.4 + 0.15 * i) + " front\n";
    return script;
  }

  // The program ran to its end, with the server beside it.
  ::testing::AssertionResult Ran(const GameRun& run) const {
    if (!server_.Running())
      return ::testing::AssertionFailure() << "the ranking server did not start";
    if (!run.exited || run.code != 0)
      return ::testing::AssertionFailure()
             << "the game ended with " << run.code << ": " << run.errors;
    return ::testing::AssertionSuccess();
  }

  TempDir dir_{"boards-window"};
  ServerProcess server_{dir_.Path()};
};

TEST_F(BoardsWindowTest, FirstLaunchPlaysTheTutorialIntoTheTitle) {
  const GameRun run = Play(
      "0.8 screenshot tutorial_en\n"
      "1.0 right\n1.4 left\n1.8 hop\n"
      "2.2 click start\n"
      "3.2 screenshot title_en\n",
      {"tutorial_en", "title_en"}, "--lang en");
  ASSERT_TRUE(Ran(run));
  EXPECT_NE(run.events.find(R"("name":"TutorialScene")"), std::string::npos);
  EXPECT_NE(run.events.find(R"("name":"MainScene")"), std::string::npos);
  EXPECT_TRUE(Shows(Shot("tutorial_en"), Screen::Tutorial));
  EXPECT_TRUE(Shows(Shot("title_en"), Screen::Tower));
}

TEST_F(BoardsWindowTest, ARunEndsInTheMagma) {
  const GameRun run = Play(std::string(kMagmaRun) +
                               "2.8 screenshot play_en\n"
                               "16.0 screenshot result_en\n",
                           {"play_en", "result_en"}, "--scene MainScene --lang en");
  ASSERT_TRUE(Ran(run));
  EXPECT_NE(run.events.find(R"("mAttackerMnsId":"MAGMA")"), std::string::npos);
  EXPECT_TRUE(Shows(Shot("play_en"), Screen::Tower));
  EXPECT_TRUE(Shows(Shot("result_en"), Screen::Result));
}

TEST_F(BoardsWindowTest, TheScoreOfARunIsSentToTheRanking) {
  const GameRun run = Play(NeedleRun() +
                               "10.5 click ranking\n"
                               "10.9 type くるみ\n"
                               "11.2 screenshot ranking_form_en\n"
                               "11.3 click send\n"
                               "13.8 screenshot ranking_en\n"
                               "14.0 click rankingclose\n",
                           {"ranking_form_en", "ranking_en"}, "--scene MainScene --lang en");
  ASSERT_TRUE(Ran(run));
  EXPECT_TRUE(Shows(Shot("ranking_form_en"), Screen::RankingForm));
  EXPECT_TRUE(Shows(Shot("ranking_en"), Screen::RankingList))
      << "the form did not give way to the list";
}

TEST_F(BoardsWindowTest, TheResultIsSharedThenTheOptionsOpenAndTheRetryReturnsToTheTitle) {
  const std::string script = NeedleRun() +
                             "10.5 click share\n"
                             "12.1 screenshot share_en\n"
                             "12.3 backkey\n"
                             "12.7 click option\n"
                             "13.1 screenshot option_en\n"
                             "13.3 click optionclose\n"
                             "13.5 click retry\n"
                             "16.0 screenshot retry_en\n";
  const GameRun run =
      Play(script, {"share_en", "option_en", "retry_en"}, "--scene MainScene --lang en");
  ASSERT_TRUE(Ran(run));
  EXPECT_NE(run.events.find(R"("event":"share")"), std::string::npos);
  EXPECT_EQ(Count(run.events, R"("state":"TITLE_OPEN")"), 2) << "the retry did not reach the title";
  EXPECT_TRUE(Shows(Shot("share_en"), Screen::Share));
  EXPECT_TRUE(Shows(Shot("option_en"), Screen::OptionTop));
  EXPECT_TRUE(Shows(Shot("retry_en"), Screen::Tower));
}

TEST_F(BoardsWindowTest, TheLanguageSwitchRestartsInJapaneseFromTheTutorial) {
  const GameRun run = Play(
      "1.0 click option\n"
      "1.2 click language\n"
      "2.4 screenshot tutorial_ja\n"
      "2.6 click start\n"
      "3.6 screenshot title_ja\n",
      {"tutorial_ja", "title_ja"}, "--scene MainScene --lang en");
  ASSERT_TRUE(Ran(run));
  EXPECT_NE(run.events.find(R"("name":"TutorialScene")"), std::string::npos);
  EXPECT_TRUE(Shows(Shot("tutorial_ja"), Screen::Tutorial));
  EXPECT_TRUE(Shows(Shot("title_ja"), Screen::Tower));
}

TEST_F(BoardsWindowTest, AJapaneseRunEndsInTheMagma) {
  const GameRun run = Play(std::string(kMagmaRun) + "16.0 screenshot result_ja\n", {"result_ja"},
                           "--scene MainScene --lang ja");
  ASSERT_TRUE(Ran(run));
  EXPECT_NE(run.events.find(R"("mAttackerMnsId":"MAGMA")"), std::string::npos);
  EXPECT_TRUE(Shows(Shot("result_ja"), Screen::Result));
}

TEST_F(BoardsWindowTest, AfterAJapaneseRunTheBoardsAreJapanese) {
  const GameRun run = Play(NeedleRun() +
                               "10.5 click ranking\n"
                               "10.9 type くるみ\n"
                               "11.2 click send\n"
                               "13.7 screenshot ranking_ja\n"
                               "13.9 click rankingclose\n"
                               "14.1 click option\n"
                               "14.5 screenshot option_ja\n"
                               "14.7 click optionclose\n",
                           {"ranking_ja", "option_ja"}, "--scene MainScene --lang ja");
  ASSERT_TRUE(Ran(run));
  EXPECT_TRUE(Shows(Shot("ranking_ja"), Screen::RankingList))
      << "the form did not give way to the list";
  EXPECT_TRUE(Shows(Shot("option_ja"), Screen::OptionTop));
}

// Runs after every stretch above (a CTest fixture; in one run of the binary, after them too).
TEST(BoardsWindowShotsTest, EveryScreenIsAPictureOfItsOwn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (make test runs this under Xvfb)";
  std::vector<std::vector<char>> pictures;
  for (const char* name : {"tutorial_en", "title_en", "play_en", "result_en", "ranking_form_en",
                           "ranking_en", "share_en", "option_en", "tutorial_ja", "title_ja",
                           "result_ja", "ranking_ja", "option_ja"}) {
    const auto bytes = ReadFile(ShotDir() + "/" + name + ".png");
    ASSERT_GT(bytes.size(), 1000u) << name;
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG") << name;
    for (const auto& other : pictures) EXPECT_NE(other, bytes) << name;
    pictures.push_back(bytes);
  }
}

}  // namespace
}  // namespace qf::test
