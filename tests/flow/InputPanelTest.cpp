// The touch panels in the real main scene: the eighteen layouts and the commands their areas
// give the world, the panel each shows, the flash on every touch, and the title's demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SceneList.h"
#include "core/GameConst.h"
#include "core/RandomManager.h"
#include "flow/InputPanelManager.h"
#include "flow/WorldManager.h"
#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "support/GameFixture.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"

namespace qf {
namespace {

using STATE = WorldManager::STATE;

class InputPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameScenes();
    RandomManager::Instance().SetFixedSeed(4242);
  }

  // The main scene on its title demo, the first floor emptied so that no monster interferes.
  void OpenTitle() {
    App().LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>();
    panels = Scenes::Root().GetComponentInChildren<InputPanelManager>();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(panels, nullptr);
    App().StepSeconds(0.7);
    ASSERT_EQ(world->GetState(), STATE::TITLE_MAIN);
    ClearBase();
    commands.clear();
    world->onMoveAccepted = [this](const char* c) { commands.emplace_back(c); };
  }
  void ClearBase() {
    for (int s = 1; s <= 9; ++s) world->SetMonsterForTest(s, MonsterRules{});
  }
  void Touch(int area) {
    InputPanel* p = panels->GetActivePanel();
    ASSERT_NE(p, nullptr);
    if (area == 1) p->TouchPanel1();
    if (area == 2) p->TouchPanel2();
    if (area == 3) p->TouchPanel3();
  }
  UiImage* Screen(int area) {
    InputPanel* p = panels->GetActivePanel();
    return area == 1 ? p->IMG_SCREEN_1 : area == 2 ? p->IMG_SCREEN_2 : p->IMG_SCREEN_3;
  }
  float Alpha(int area) { return Screen(area)->GetColor().a; }
  InputPanel* PanelOf(int index) {
    InputPanel* all[4] = {panels->PANEL_A, panels->PANEL_B, panels->PANEL_C, panels->PANEL_D};
    return all[index];
  }
  HeadlessApp& App() { return game.App(); }

  test::GameFixture game{"en", 1.0f / 60.0f};
  WorldManager* world = nullptr;
  InputPanelManager* panels = nullptr;
  std::vector<std::string> commands;
};

TEST_F(InputPanelTest, EighteenLayoutsGiveTheirCommandsOnTheirPanel) {
  struct Row {
    int layout;
    char panel;
    const char* area1;
    const char* area2;
    const char* area3;
  };
  const Row rows[] = {
      {0, 'A', "hop", "left", "right"},
      {1, 'B', "hop", "left", "right"},
      {2, 'C', "hop", "left", "right"},
      {3, 'D', "hop", "left", "right"},
      {4, 'D', "left", "hop", "right"},
      {5, 'D', "left", "right", "hop"},
      {6, 'A', "hop", "back", "front"},
      {7, 'B', "hop", "back", "front"},
      {8, 'C', "hop", "back", "front"},
      {9, 'D', "hop", "back", "front"},
      {10, 'D', "back", "hop", "front"},
      {11, 'D', "back", "front", "hop"},
      {12, 'A', "hop", "front", "back"},
      {13, 'B', "hop", "front", "back"},
      {14, 'C', "hop", "front", "back"},
      {15, 'D', "hop", "front", "back"},
      {16, 'D', "front", "hop", "back"},
      {17, 'D', "front", "back", "hop"},
      // Stored values outside the table: panel D with the commands of layout 0.
      {18, 'D', "hop", "left", "right"},
      {-1, 'D', "hop", "left", "right"},
  };
  for (const Row& r : rows) {
    OpenTitle();
    panels->InitPanelManager(r.layout);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(PanelOf(i)->GetNode()->ActiveSelf(), i == r.panel - 'A') << "layout " << r.layout;
    Touch(1);
    Touch(2);
    Touch(3);
    EXPECT_EQ(commands, (std::vector<std::string>{r.area1, r.area2, r.area3}))
        << "layout " << r.layout;
  }
}

TEST_F(InputPanelTest, RealTapsReachTheAreas) {
  OpenTitle();
  panels->InitPanelManager(0);  // panel A: hop above, left and right halves below
  const float h = static_cast<float>(App().SurfaceHeight());
  App().Tap({150, h * 0.25f});
  App().Tap({40, h * 0.25f});
  App().Tap({100, h * 0.75f});
  EXPECT_EQ(commands, (std::vector<std::string>{"right", "left", "hop"}));

  panels->InitPanelManager(3);  // panel D: three rows, area 1 on top
  commands.clear();
  App().Tap({100, h * 0.9f});
  App().Tap({100, h * 0.1f});
  EXPECT_EQ(commands, (std::vector<std::string>{"hop", "right"}));
}

TEST_F(InputPanelTest, FrontOnAnEvenFloorWalksLeft) {
  OpenTitle();
  for (int i = 0; i < 8; ++i) {
    world->BtnHeroMove(false);
    App().Step();
  }
  ASSERT_EQ(world->GetStepNum(), 8);
  world->BtnHeroHop();
  App().StepSeconds(1.0);
  ASSERT_EQ(world->GetFloorNum(), 2);
  ClearBase();
  const float x0 = world->UNIT_HERO->GetNode()->LocalPosition().x;
  panels->InitPanelManager(9);
  Touch(3);  // front, which on floor 2 is to the left
  EXPECT_EQ(world->GetStepNum(), 1);
  EXPECT_LT(world->UNIT_HERO->GetNode()->LocalPosition().x, x0);
}

TEST_F(InputPanelTest, EveryTouchFlashesAndANewOneRestartsIt) {
  OpenTitle();
  panels->InitPanelManager(0);
  const ShareData& share = Global::Instance().GetShareData();
  ASSERT_FLOAT_EQ(share.mFlashTime, 0.75f);
  ASSERT_FLOAT_EQ(share.mFlashBrightness, 0.75f);

  Touch(2);
  App().Step();
  EXPECT_NEAR(Alpha(2), 0.75f * (0.75f - 1 / 60.0f) / 0.75f, 1e-3);
  EXPECT_EQ(Alpha(1), 0);
  App().StepSeconds(0.3);
  const float faded = Alpha(2);
  EXPECT_LT(faded, 0.5f);
  Touch(2);  // again within the flash: back to full brightness
  App().Step();
  EXPECT_GT(Alpha(2), faded);
  EXPECT_NEAR(Alpha(2), 0.75f * (0.75f - 1 / 60.0f) / 0.75f, 1e-3);
  Touch(3);  // another area cuts the running flash short
  App().Step();
  EXPECT_EQ(Alpha(2), 0);
  EXPECT_GT(Alpha(3), 0.7f);
  App().StepSeconds(0.8);
  EXPECT_EQ(Alpha(3), 0);
}

TEST_F(InputPanelTest, NoFlashTimeOrNoBrightnessShowsNothing) {
  OpenTitle();
  ShareData& share = Global::Instance().GetShareData();
  for (auto [time, bright] : {std::pair{0, 75}, std::pair{75, 0}}) {
    share.SetFlashSetting(time, bright);
    Touch(1);
    for (int i = 0; i < 10; ++i) {
      App().Step();
      EXPECT_EQ(Alpha(1), 0) << time << " " << bright;
    }
  }
}

TEST_F(InputPanelTest, TheTitleDemoLightsTheAreasInTurn) {
  App().LoadScene("MainScene");
  world = Scenes::Root().GetComponentInChildren<WorldManager>();
  panels = Scenes::Root().GetComponentInChildren<InputPanelManager>();
  App().StepSeconds(0.6);
  // Each 0.8 s cycle of the title flashes the next area: 1, 2, 3, 1 ...
  std::vector<int> lit;
  for (int frame = 0; frame < 60 * 4; ++frame) {
    App().Step();
    for (int a = 1; a <= 3; ++a)
      if (Alpha(a) > 0.7f && (lit.empty() || lit.back() != a)) lit.push_back(a);
  }
  ASSERT_GE(lit.size(), 4u);
  EXPECT_EQ(std::vector<int>(lit.begin(), lit.begin() + 4), (std::vector<int>{1, 2, 3, 1}));

  // A flash longer than the cycle blocks the next one, so the demo skips cycles.
  Global::Instance().GetShareData().SetFlashSetting(100, 75);
  int flashes = 0;
  float last = panels->GetActivePanel()->GetFlashCount();
  for (int frame = 0; frame < 60 * 8; ++frame) {  // ten cycles of the title
    App().Step();
    const float now = panels->GetActivePanel()->GetFlashCount();
    if (now > last) ++flashes;
    last = now;
  }
  EXPECT_GE(flashes, 4);
  EXPECT_LE(flashes, 6);
}

TEST_F(InputPanelTest, TouchesOnTheResultFlashButMoveNothing) {
  OpenTitle();
  // Into a striking cactus: the run ends, and the result opens.
  world->SetMonsterForTest(1, MonsterRules{MonsterId::CACTUS, 1, false, 1});  // strikes next turn
  world->BtnHeroMove(false);
  App().StepSeconds(3.0);
  ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
  commands.clear();
  const int step = world->GetStepNum();
  Touch(1);
  Touch(3);
  App().Step();
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(world->GetStepNum(), step);
  EXPECT_GT(Alpha(3), 0.7f);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The share button of the result: the screen with the result is captured, and the share sheet
// gets it with the hashtags and the link. Pictures of the title's panels and of the share sheet
// are left for people to look at.
TEST_F(InputPanelTest, ShareButtonHandsTheResultScreenToTheShareSheet) {
  OpenTitle();
  panels->InitPanelManager(3);
  Touch(2);
  App().Step(6);
  EXPECT_TRUE(App().SavePng(test::ScreenshotPath("title_panel_d_en.png")));
  {
    // Layout D lights its middle area, across the tower, in grey.
    const test::Picture title = test::Picture::Of(App());
    const double lit = title.Share(0, 110, 200, 110, {174, 173, 180}) +
                       title.Share(0, 110, 200, 110, {184, 187, 196});
    EXPECT_GT(lit, 0.2);
    EXPECT_LT(title.Share(0, 250, 200, 100, {174, 173, 180}), 0.02)
        << "only the touched area lights";
  }

  world->SetMonsterForTest(1, MonsterRules{MonsterId::BAT, 1, false, 0});  // strikes on turn 1
  world->BtnHeroMove(false);
  App().StepSeconds(3.0);
  ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);

  ShareSheet::ClearCalls();
  ShareSheet::SetOverlayEnabled(true);
  Node* share = Scenes::Root().Find("Canvas/MOST_BOTTOM_GROUP/RESULT_BUTTONS/share");
  ASSERT_NE(share, nullptr);
  share->GetComponent<UiButton>()->Click();
  App().Step(6);
  ASSERT_EQ(ShareSheet::Calls().size(), 1u);
  const ShareRequest& r = ShareSheet::Calls()[0];
  EXPECT_EQ(r.text, "#QuilbyFardon\r\n\r\n[DL]");
  EXPECT_EQ(r.url, GameConst::APP_URL_REDIRECT_SHORT);
  EXPECT_EQ(r.imagePath, game.Dir() + "/quilbyfardon_ss.png");
  EXPECT_TRUE(r.imageFound);
  EXPECT_TRUE(test::Shows(test::Picture::Load(r.imagePath), test::Screen::Result))
      << "the shared picture";
  EXPECT_TRUE(ShareSheet::IsOverlayOpen());
  App().Step();
  EXPECT_TRUE(App().SavePng(test::ScreenshotPath("share_sheet_en.png")));
  EXPECT_TRUE(test::Shows(test::Picture::Of(App()), test::Screen::Share));
  // Space waits while the sheet is up; Enter closes it and does not retry behind it.
  Input::InjectCommand(InputCommand::Up, true);
  App().Step();
  Input::InjectCommand(InputCommand::Up, false);
  EXPECT_TRUE(ShareSheet::IsOverlayOpen());
  Input::InjectCommand(InputCommand::Confirm, true);
  App().Step();
  Input::InjectCommand(InputCommand::Confirm, false);
  App().Step();
  EXPECT_FALSE(ShareSheet::IsOverlayOpen());
  EXPECT_EQ(world->GetState(), STATE::RESULT_MAIN);
  ShareSheet::SetOverlayEnabled(false);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// A flash without a target sweeps the three areas in turn over four flash times, each fading
// from the brightness to nothing; before the sweep reaches area 1 the overlays are left alone.
TEST(InputPanelSweep, LightsTheAreasOneAfterAnother) {
  test::GameFixture game("en", 0.05f);
  Global::Instance().GetShareData().SetFlashSetting(75, 80);  // 0.75 s, opacity 0.8
  Node* n = Node::Create("Panel");
  auto* panel = n->AddComponent<InputPanel>();
  UiImage** screens[3] = {&panel->IMG_SCREEN_1, &panel->IMG_SCREEN_2, &panel->IMG_SCREEN_3};
  for (UiImage** s : screens) *s = n->CreateChild("Screen")->AddComponent<UiImage>();

  panel->DoFlash(nullptr);
  EXPECT_FLOAT_EQ(panel->GetFlashCount(), 3.0f);
  panel->IMG_SCREEN_2->SetColor({1, 1, 1, 0.3f});  // left alone until the sweep gets there
  struct Row {
    int frames;  // frames of 0.05 s since the flash, in total
    float a1, a2, a3;
  };
  // s = count / (3 * 0.75): 1.11, 0.89, 0.67, 0.56, 0.22, 0.04, then the flash is over.
  const Row rows[] = {
      {10, 0, 0.3f, 0},
      {20, 0, 0.3f, 0},
      {30, 0.8f * (1.5f / 2.25f - 0.6f) * 4, 0, 0},
      {35, 0, 0.8f * (1.25f / 2.25f - 0.35f) * 4, 0},
      {50, 0, 0, 0.8f * (0.5f / 2.25f - 0.1f) * 4},
      {58, 0, 0, 0},
      {70, 0, 0, 0},
  };
  int done = 0;
  for (const Row& r : rows) {
    game.App().Step(r.frames - done);
    done = r.frames;
    EXPECT_NEAR(panel->IMG_SCREEN_1->GetColor().a, r.a1, 1e-4) << r.frames;
    EXPECT_NEAR(panel->IMG_SCREEN_2->GetColor().a, r.a2, 1e-4) << r.frames;
    EXPECT_NEAR(panel->IMG_SCREEN_3->GetColor().a, r.a3, 1e-4) << r.frames;
  }
  EXPECT_EQ(panel->GetFlashCount(), 0);
}

}  // namespace
}  // namespace qf
