// The tutorial scene as the game builds it: moves, the warning at the back end, the fade into
// the main scene and the ways out at once.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SceneList.h"
#include "core/GameConst.h"
#include "flow/TutorialSceneManager.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Resources.h"
#include "platform/services/AudioLog.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "services/SoundId.h"
#include "support/GameFixture.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "tower/MonsterId.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"

namespace qf {
namespace {

class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameScenes();
    // Until the main scene is registered by the game, a bare stand-in lets the tutorial leave.
    if (!Scenes::IsRegistered("MainScene")) Scenes::Register("MainScene", [](Node&) {});
    game_.App().LoadScene("TutorialScene");
    game_.App().Step();
    tutorial_ = Scenes::Root().GetComponentInChildren<TutorialSceneManager>();
    ASSERT_NE(tutorial_, nullptr);
  }

  TutorialSceneManager& T() { return *tutorial_; }
  HeadlessApp& App() { return game_.App(); }
  static int Plays(SoundId::ID id) { return AudioLog::CountPlays(SoundId::GetResourcePath(id)); }
  // The sounds are recorded by clip; a build without the generated sounds records none.
  static bool HaveSounds() {
    return Resources::LoadAudioClip(SoundId::GetResourcePath(SoundId::SE_OK)) != nullptr;
  }

  test::GameFixture game_{"en", 0.1f};
  TutorialSceneManager* tutorial_ = nullptr;
};

TEST_F(TutorialTest, StartsWithThreeSamplesAndTheTitleMusic) {
  ASSERT_EQ(T().LIST_UNIT_MONSTER.size(), 3u);
  EXPECT_EQ(T().LIST_UNIT_MONSTER[0]->GetMonsterId(), MonsterId::BAT);
  EXPECT_EQ(T().LIST_UNIT_MONSTER[1]->GetMonsterId(), MonsterId::SLIME);
  EXPECT_EQ(T().LIST_UNIT_MONSTER[2]->GetMonsterId(), MonsterId::FLAME);
  EXPECT_FALSE(T().LIST_UNIT_MONSTER[0]->IsLeft());
  EXPECT_FALSE(T().LIST_UNIT_MONSTER[1]->IsLeft());
  EXPECT_TRUE(T().LIST_UNIT_MONSTER[2]->IsLeft());
  EXPECT_EQ(T().GetHeroPos(), 0);
  EXPECT_EQ(T().IMG_CURTAIN->GetColor().a, 0);
  if (HaveSounds()) {
    EXPECT_EQ(Plays(SoundId::BGM_TITLE), 1);
  }
}

TEST_F(TutorialTest, FifthRightPressFadesIntoTheMainSceneOneSecondLater) {
  const int turn = T().LIST_UNIT_MONSTER[2]->GetActionTurn();
  for (int i = 1; i <= 4; ++i) {
    T().BtnRight();
    EXPECT_EQ(T().GetHeroPos(), i);
    EXPECT_EQ(T().GetCurtainCount(), 0) << "no fade before the end of the stretch";
    App().Step(2);
  }
  // Each press moves every sample one turn on (a flame acts over six turns).
  EXPECT_EQ(T().LIST_UNIT_MONSTER[2]->GetActionTurn(), (turn + 4) % 6);
  EXPECT_EQ(T().UNIT_HERO->GetAction(), UnitHero::STEP_FRONT);

  T().BtnRight();
  EXPECT_EQ(T().GetHeroPos(), 5);
  EXPECT_FLOAT_EQ(T().GetCurtainCount(), 1.0f);
  App().Step(5);  // half way: the screen is half dark
  EXPECT_EQ(Scenes::Current(), "TutorialScene");
  EXPECT_NEAR(T().IMG_CURTAIN->GetColor().a, 0.5f, 1e-4);
  T().BtnLeft();  // walking on during the fade does not restart it
  EXPECT_EQ(T().GetHeroPos(), 6);
  EXPECT_NEAR(T().GetCurtainCount(), 0.5f, 1e-4);
  App().Step(4);
  EXPECT_EQ(Scenes::Current(), "TutorialScene");
  App().Step(2);
  EXPECT_EQ(Scenes::Current(), "MainScene");
}

TEST_F(TutorialTest, HopStartsTheFadeOnlyFromTheEnd) {
  for (int i = 0; i < 3; ++i) T().BtnRight();
  T().BtnTop();
  EXPECT_EQ(T().GetHeroPos(), 3);
  EXPECT_EQ(T().UNIT_HERO->GetAction(), UnitHero::HOP);
  EXPECT_EQ(T().GetCurtainCount(), 0);
  T().BtnRight();
  T().BtnTop();  // from 4 a hop walks on instead
  EXPECT_EQ(T().GetHeroPos(), 5);
  EXPECT_EQ(T().UNIT_HERO->GetAction(), UnitHero::STEP_FRONT);
  EXPECT_GT(T().GetCurtainCount(), 0);
}

TEST_F(TutorialTest, TheBackEndWarnsWithoutMoving) {
  T().BtnLeft();
  T().BtnLeft();
  EXPECT_EQ(T().GetHeroPos(), -2);
  const int damage = Plays(SoundId::SE_DAMAGE);
  T().BtnLeft();  // -2 still steps back
  EXPECT_EQ(T().GetHeroPos(), -3);
  EXPECT_EQ(T().UNIT_HERO->GetAction(), UnitHero::STEP_BACK);
  EXPECT_EQ(Plays(SoundId::SE_DAMAGE), damage);
  T().BtnLeft();  // -3 is the end: a fall backward and the damage sound, nothing else
  EXPECT_EQ(T().GetHeroPos(), -3);
  EXPECT_EQ(T().UNIT_HERO->GetAction(), UnitHero::DEATH_BACK);
  if (HaveSounds()) {
    EXPECT_EQ(Plays(SoundId::SE_DAMAGE), damage + 1);
  }
  App().Step(20);
  EXPECT_EQ(Scenes::Current(), "TutorialScene");
  EXPECT_EQ(T().GetCurtainCount(), 0);
  // The hero stands where its position says.
  EXPECT_FLOAT_EQ(T().UNIT_HERO->GetNode()->LocalPosition().x, -36);
}

TEST_F(TutorialTest, BackKeyDuringTheFadeOpensTheMainSceneAtOnce) {
  for (int i = 0; i < 5; ++i) T().BtnRight();
  App().Step(2);
  Input::InjectBackKey(true);
  App().Step();
  Input::InjectBackKey(false);
  App().Step();
  EXPECT_EQ(Scenes::Current(), "MainScene");
}

// The share sheet sits over every scene; the back key pressed on it closes it and reaches no
// scene (here it would open the main scene, in the main scene the options).
TEST_F(TutorialTest, BackKeyOnTheShareSheetOnlyClosesIt) {
  ShareSheet::SetOverlayEnabled(true);
  ASSERT_TRUE(ShareSheet::Share("#QuilbyFardon\r\n\r\n[DL]", "https://example.org/dl", ""));
  App().Step();
  ASSERT_TRUE(ShareSheet::IsOverlayOpen());
  for (int press = 0; press < 2; ++press) {
    Input::InjectBackKey(true);
    App().Step();
    Input::InjectBackKey(false);
    App().Step();
    if (press == 0) {
      EXPECT_FALSE(ShareSheet::IsOverlayOpen());
      EXPECT_EQ(Scenes::Current(), "TutorialScene");
    }
  }
  EXPECT_EQ(Scenes::Current(), "MainScene") << "with the sheet gone the back key works again";
  ShareSheet::SetOverlayEnabled(false);
}

TEST_F(TutorialTest, StartButtonOpensTheMainSceneAndLeavesTheRecordAlone) {
  const int runs = Global::Instance().GetSystemSD().mTotalPlayNum;
  const int ok = Plays(SoundId::SE_OK);
  Node* start = Scenes::Root().Find("Canvas/start");
  ASSERT_NE(start, nullptr);
  start->GetComponent<UiButton>()->Click();
  if (HaveSounds()) {
    EXPECT_EQ(Plays(SoundId::SE_OK), ok + 1);
  }
  App().Step();
  EXPECT_EQ(Scenes::Current(), "MainScene");
  EXPECT_EQ(Global::Instance().GetSystemSD().mTotalPlayNum, runs);
}

TEST_F(TutorialTest, Screenshot) {
  for (int i = 0; i < 2; ++i) {
    T().BtnRight();
    App().Step(3);
  }
  EXPECT_TRUE(App().SavePng(test::ScreenshotPath("tutorial_en.png")));
  EXPECT_TRUE(test::Shows(test::Picture::Of(App()), test::Screen::Tutorial));
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(TutorialScreens, JapaneseTexts) {
  RegisterGameScenes();
  test::GameFixture game("ja", 0.1f);
  game.App().LoadScene("TutorialScene");
  game.App().Step(3);
  EXPECT_NE(Scenes::Root().Find("Canvas/start"), nullptr);
  EXPECT_TRUE(game.App().SavePng(test::ScreenshotPath("tutorial_ja.png")));
  EXPECT_TRUE(test::Shows(test::Picture::Of(game.App()), test::Screen::Tutorial));
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The tutorial says how to climb, in both languages, inside its text box.
TEST(TutorialScreens, SaysHowToClimb) {
  RegisterGameScenes();
  for (const char* lang : {"en", "ja"}) {
    test::GameFixture game(lang, 0.1f);
    game.App().LoadScene("TutorialScene");
    game.App().Step(3);
    Node* hint = Scenes::Root().Find("Canvas/TopGroup/TxtHint");
    ASSERT_NE(hint, nullptr);
    const UiText& t = *hint->GetComponent<UiText>();
    const std::string climb =
        std::string(lang) == "en" ? GameConst::CLIMB_HINT_ENG : GameConst::CLIMB_HINT_JPN;
    EXPECT_TRUE(t.Text().ends_with(climb)) << t.Text();
    const Vec2 box = hint->GetComponent<UiRect>()->Size();
    EXPECT_LE(t.PreferredSize().x, box.x) << lang;
    EXPECT_LE(t.PreferredSize().y, box.y) << lang;
    // The lines, from the top of the box down, end above the start button.
    Vec2 hintCorners[4], startCorners[4];
    hint->GetComponent<UiRect>()->WorldCorners(hintCorners);
    Scenes::Root().Find("Canvas/start")->GetComponent<UiRect>()->WorldCorners(startCorners);
    const float textBottom = hintCorners[1].y - t.PreferredSize().y;
    EXPECT_GT(textBottom, startCorners[1].y) << lang;
    EXPECT_TRUE(
        game.App().SavePng(test::ScreenshotPath(std::string("tutorial_climb_") + lang + ".png")));
  }
}

}  // namespace
}  // namespace qf
