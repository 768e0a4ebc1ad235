// The texts and the playfield of the title, the run and the result, as a player reads them: no
// text under a button, every text inside its box, no seam across the tower, and the stage at
// rest when a title opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FlowFixture.h"
#include "core/GameConst.h"
#include "core/RandomManager.h"
#include "flow/InputPanel.h"
#include "flow/InputPanelManager.h"
#include "flow/StageManager.h"
#include "flow/WorldManager.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "shop/AdCoinButton.h"
#include "support/Picture.h"
#include "support/TempDir.h"

namespace qf::test {
namespace {

using STATE = WorldManager::STATE;

// A node's rectangle on the canvas (units, y up).
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(const Box& o) const {
    return x0 >= o.x0 - 0.01f && x1 <= o.x1 + 0.01f && y0 >= o.y0 - 0.01f && y1 <= o.y1 + 0.01f;
  }
};

Box BoxOf(const Node& n) {
  Vec2 c[4];
  n.GetComponent<UiRect>()->WorldCorners(c);
  Box b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vec2& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

Node* FindDeep(Node& n, const std::string& name) {
  for (const auto& c : n.Children()) {
    if (c->Name() == name) return c.get();
    if (Node* found = FindDeep(*c, name)) return found;
  }
  return nullptr;
}

std::string Describe(const Box& b) {
  return "(" + std::to_string(b.x0) + "," + std::to_string(b.y0) + ")-(" + std::to_string(b.x1) +
         "," + std::to_string(b.y1) + ")";
}

// The text fits its rectangle: its laid-out width and height are not above the box's.
::testing::AssertionResult FitsItsBox(const UiText& t) {
  const Vec2 want = t.PreferredSize();
  const Vec2 box = t.GetNode()->GetComponent<UiRect>()->Size();
  if (want.x <= box.x + 0.01f && want.y <= box.y + 0.01f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << t.Text() << "\" needs " << want.x << "x" << want.y
                                       << " in a box of " << box.x << "x" << box.y;
}

class TitleTextsTest : public FlowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void Start(const std::string& lang) {
    app.reset();
    AppOptions o;
    o.dt = kDt;
    o.dataDir = FreshDataDir("flow-texts-" + lang);
    o.lang = lang;
    o.seed = 12345;
    StartGameApp(app, o);
    Record().mTotalPlayNum = 2;
  }
  std::string Lang() const { return GetParam(); }
  Node* Find(const char* name) {
    Node* n = FindDeep(Scenes::Root(), name);
    EXPECT_NE(n, nullptr) << name;
    return n;
  }
  // From the title to the open result: one step, then a cactus in the way.
  void DieAndOpenResult() {
    StartRun();
    Place(2, MonsterId::CACTUS, 0);
    world->BtnHeroMoveEx(true);
    ASSERT_EQ(world->GetState(), STATE::GAME_DAMAGE);
    app->StepSeconds(1.05 + 0.6 + 0.65);
    ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
  }
};

// The key hint names the keys of every layout in full, clear of the shop button and its bubble,
// and so does the climbing hint below it.
TEST_P(TitleTextsTest, KeyHintsClearOfTheShopButtonInEveryLayout) {
  Start(Lang());
  Record().mCoinNum = 210;  // the bubble shows: a skin costs 200
  OpenMainScene();
  app->StepSeconds(0.7);
  ASSERT_EQ(world->GetState(), STATE::TITLE_MAIN);
  ASSERT_TRUE(world->SHOP_INTRODUCTION->ActiveInHierarchy());
  auto* keys = Find("TXT_KEYS")->GetComponent<UiText>();
  Node* climb = Find("CLIMB_HINT");
  ASSERT_TRUE(climb->ActiveInHierarchy()) << "a new player's best is below 20";
  const Box shop = BoxOf(*world->SHOP_BUTTON);
  const Box bubble = BoxOf(*world->SHOP_INTRODUCTION);
  const Box screen{0, 0, 200, 356};
  for (int layout = 0; layout < InputPanelManager::LAYOUT_NUM; ++layout) {
    world->INPUT_PANEL_MANAGER->InitPanelManager(layout);
    app->Step(1);
    const Box k = BoxOf(*keys->GetNode());
    EXPECT_FALSE(k.Intersects(shop)) << "layout " << layout << ": " << Describe(k);
    EXPECT_FALSE(k.Intersects(bubble)) << "layout " << layout;
    EXPECT_TRUE(k.Inside(screen)) << "layout " << layout;
    EXPECT_TRUE(FitsItsBox(*keys)) << "layout " << layout;
    if (layout == 12) {
      ASSERT_TRUE(app->SavePng(ScreenshotPath("title_keys_layout12_" + Lang() + ".png")));
    }
  }
  const Box c = BoxOf(*climb);
  EXPECT_FALSE(c.Intersects(shop)) << Describe(c);
  EXPECT_FALSE(c.Intersects(bubble));
  EXPECT_FALSE(c.Intersects(BoxOf(*keys->GetNode())));
  auto* climbText = climb->Find("Text")->GetComponent<UiText>();
  EXPECT_EQ(climbText->Text(),
            Lang() == "en" ? GameConst::CLIMB_HINT_ENG : GameConst::CLIMB_HINT_JPN);
  EXPECT_TRUE(FitsItsBox(*climbText));
}

// The climbing hint is for players who have not yet reached floor 2.
TEST_P(TitleTextsTest, ClimbHintUntilTheBestScoreReachesTwenty) {
  Start(Lang());
  for (const auto& [best, shown] : {std::pair{0, true}, {19, true}, {20, false}, {57, false}}) {
    Record().mBestScore = best;
    OpenMainScene();
    app->StepSeconds(0.7);
    EXPECT_EQ(Find("CLIMB_HINT")->ActiveInHierarchy(), shown) << "best " << best;
  }
  // It goes with the rest of the title when the run starts.
  Record().mBestScore = 0;
  OpenMainScene();
  StartRun();
  EXPECT_FALSE(Find("CLIMB_HINT")->ActiveInHierarchy());
}

// The shop's bubble is the title's: it goes with the shop button when the run starts and stays
// away through the result and the retry curtain.
TEST_P(TitleTextsTest, ShopBubbleOnTheTitleOnly) {
  Start(Lang());
  Record().mCoinNum = 210;
  OpenMainScene();
  app->StepSeconds(0.7);
  ASSERT_TRUE(world->SHOP_INTRODUCTION->ActiveInHierarchy());
  DieAndOpenResult();
  EXPECT_FALSE(world->SHOP_INTRODUCTION->ActiveInHierarchy()) << "on the result";

  // The offer of the coin bonus: the whole text inside the button, the button on the screen.
  AdCoinButton* coin = world->BTN_AD_COIN;
  coin->GetNode()->SetActive(true);
  coin->InitAdCoinButton(23);
  app->Step(1);
  const Box button = BoxOf(*coin->GetNode());
  const Box text = BoxOf(*coin->TXT_MESSAGE->GetNode());
  EXPECT_TRUE(FitsItsBox(*coin->TXT_MESSAGE));
  EXPECT_TRUE(text.Inside(button)) << Describe(text) << " in " << Describe(button);
  EXPECT_TRUE(button.Inside({0, 0, 200, 356})) << Describe(button);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("result_offer_texts_" + Lang() + ".png")));
  coin->InitAdCoinButton(123456780);  // the widest offer still fits the screen
  EXPECT_TRUE(BoxOf(*coin->GetNode()).Inside({0, 0, 200, 356}));

  world->RESULT_BUTTONS->Find("retry")->GetComponent<UiButton>()->Click();
  for (int i = 0; i < 90; ++i) {
    app->Step(1);
    if (world->GetState() == STATE::TITLE_OPEN) break;
    EXPECT_FALSE(world->SHOP_INTRODUCTION->ActiveInHierarchy())
        << WorldManager::StateName(world->GetState());
  }
  ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
  app->StepSeconds(0.7);
  EXPECT_TRUE(world->SHOP_INTRODUCTION->ActiveInHierarchy()) << "back on the title";
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TitleTextsTest, ::testing::Values("en", "ja"),
                         [](const auto& param) { return std::string(param.param); });

class PlayfieldTest : public FlowTest {};

// Where two touch areas meet over the tower, their resting tints leave no seam: the pixels on
// either side of the edge differ by at most 8 levels wherever the tower itself is even there.
TEST_F(PlayfieldTest, NoSeamWhereTheTouchAreasMeet) {
  StartApp("seam");
  // The same tower every time, so that the same stretch of the edge is compared.
  RandomManager::Instance().SetFixedSeed(4242);
  Record().mTotalPlayNum = 2;
  OpenMainScene();
  // No flash (its brightness is the player's), and a moment between two demo hops when the hero
  // and the monsters stand still, so that two frames differ only by what is hidden.
  Global::Instance().GetShareData().mFlashBrightness = 0;
  app->StepSeconds(0.7);
  ASSERT_EQ(world->GetState(), STATE::TITLE_MAIN);
  for (int i = 0; i < 120 && !(world->GetActionTimeNow() == 0 && world->GetStateCount() > 0.04f);
       ++i)
    app->Step(1);
  ASSERT_EQ(world->GetActionTimeNow(), 0);
  const Picture shown = Picture::Of(*app);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("title_seam_en.png")));
  world->INPUT_PANEL_MANAGER->GetNode()->SetActive(false);
  app->Step(1);
  const Picture bare = Picture::Of(*app);
  world->INPUT_PANEL_MANAGER->GetNode()->SetActive(true);

  // Panel A: the hop area is the top half; the edge lies at the middle row.
  const int edge = shown.Height() / 2;
  int compared = 0;
  for (int x = 50; x < 150; ++x) {
    const Rgb a0 = bare.At(x, edge - 1), b0 = bare.At(x, edge);
    if (a0.r != b0.r || a0.g != b0.g || a0.b != b0.b) continue;  // the tower's own edge
    const Rgb a = shown.At(x, edge - 1), b = shown.At(x, edge);
    const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    EXPECT_LE(d, 8) << "column " << x;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// A death within the stage's climbing scroll does not leave the tower hanging high: the next
// title opens with the stage at rest.
TEST_F(PlayfieldTest, TitleOpensWithTheStageAtRest) {
  StartApp("stage-rest");
  Record().mTotalPlayNum = 2;
  OpenMainScene();
  StartRun();
  WalkTo(8);
  app->StepSeconds(0.5);
  world->BtnHeroHop();
  ASSERT_EQ(world->GetFloorNum(), 2);
  ASSERT_FLOAT_EQ(world->STAGE_MANAGER->GetNode()->LocalPosition().y, 24.0f);
  // Straight into a cactus on floor 2, before the scroll has come down.
  ClearBase();
  Place(1, MonsterId::CACTUS, 0);
  app->StepSeconds(0.1);
  world->BtnHeroMoveEx(true);
  ASSERT_EQ(world->GetState(), STATE::GAME_DAMAGE);
  ASSERT_GT(world->STAGE_MANAGER->GetScrollCount(), 0);
  app->StepSeconds(1.05 + 0.6 + 0.65);
  ASSERT_EQ(world->GetState(), STATE::RESULT_MAIN);
  world->RESULT_BUTTONS->Find("retry")->GetComponent<UiButton>()->Click();
  app->StepSeconds(0.12 + 1.0);
  ASSERT_EQ(world->GetState(), STATE::TITLE_OPEN);
  EXPECT_FLOAT_EQ(world->STAGE_MANAGER->GetNode()->LocalPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(world->STAGE_MANAGER->GetScrollCount(), 0.0f);
  app->StepSeconds(0.7);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("title_after_climb_death_en.png")));
}

}  // namespace
}  // namespace qf::test
