// The header's ring and sparkles, the header texts, and the node and colour helpers, on the
// headless engine.
#include <gtest/gtest.h>

#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/MySpriteUtil.h"
#include "core/MyTextUtil.h"
#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "support/GameFixture.h"
#include "ui/DebugBanner.h"
#include "ui/InfoBoard.h"
#include "ui/InitEngText.h"
#include "ui/KirakiraText.h"
#include "ui/ScoreProgressRing.h"

namespace qf {
namespace {

// Each Step advances the engine by the same dt seconds whatever the real clock says, so the frame
// counts in these tests translate exactly into time.
AppOptions Fixed(float dt) {
  AppOptions o;
  o.headless = true;
  o.dt = dt;
  return o;
}

// Exact comparison is meant here: white is stored as plain ones, and a sparkle colour should
// differ from it in at least one channel. Alpha counts too, so a faded white is not white.
bool IsWhite(Color c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }

// With 0.1 s frames the ring moves 0.1 a frame. It reaches 0.2 in two frames and the third changes
// nothing; five more bring it from 0.2 to 0.7, the next one to 0.8, and three further frames must
// not carry it past.
TEST(ScoreProgressRing, MovesOneRingPerSecondAndStops) {
  HeadlessApp app(Fixed(0.1f));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<Canvas>();
  ScoreProgressRing* ring = BuildScoreProgressRing(*canvas);
  app.Step();

  ring->SetProgressRatio(0.2f);
  app.Step(3);
  EXPECT_FLOAT_EQ(ring->GetCurrentAmount(), 0.2f);
  ring->SetProgressRatio(0.8f);
  app.Step(5);
  // This value is a running sum of float steps caught in mid-move, so it gets a wider tolerance
  // than the resting values.
  EXPECT_NEAR(ring->GetCurrentAmount(), 0.7f, 1e-5);
  app.Step(1);
  EXPECT_FLOAT_EQ(ring->GetCurrentAmount(), 0.8f);
  app.Step(3);
  EXPECT_FLOAT_EQ(ring->GetCurrentAmount(), 0.8f);
  EXPECT_FLOAT_EQ(ring->IMG_RING->FillAmount(), 0.8f);

  // Draining back to 0 takes its time too; InitProgressRing empties only the picture.
  ring->SetProgressRatio(0);
  // Two frames take 0.2 off the 0.8 the ring stood at.
  app.Step(2);
  EXPECT_NEAR(ring->GetCurrentAmount(), 0.6f, 1e-5);
  ring->InitProgressRing();
  EXPECT_FLOAT_EQ(ring->IMG_RING->FillAmount(), 0);
  EXPECT_NEAR(ring->GetCurrentAmount(), 0.6f, 1e-5);
}

// Sparkling depends on the clamped target, not on the amount the ring has reached: it switches on
// as soon as 1.7 is set, before a frame has run. Setting a ratio below 1 switches it off and
// restores white at once, again without a frame.
TEST(ScoreProgressRing, SparklesOnlyAtTheBest) {
  HeadlessApp app(Fixed(0.1f));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<Canvas>();
  ScoreProgressRing* ring = BuildScoreProgressRing(*canvas);
  app.Step();

  ring->SetProgressRatio(1.7f);
  EXPECT_FLOAT_EQ(ring->GetTargetAmount(), 1);
  EXPECT_TRUE(ring->KIRAKIRA_RING->GetEnableFlg());
  EXPECT_TRUE(IsWhite(ring->IMG_RING->GetColor()));
  app.Step(2);  // past 0.15 s: a new light colour, alpha kept
  const Color c = ring->IMG_RING->GetColor();
  EXPECT_FALSE(IsWhite(c));
  for (float v : {c.r, c.g, c.b}) {
    EXPECT_GE(v, 0.5f);
    EXPECT_LE(v, 1.0f);
  }
  EXPECT_EQ(c.a, 1);

  ring->SetProgressRatio(0.99f);
  EXPECT_FALSE(ring->KIRAKIRA_RING->GetEnableFlg());
  EXPECT_TRUE(IsWhite(ring->IMG_RING->GetColor()));
  // Half a second is more than three sparkle intervals of 0.15 s, so a sparkle that was still
  // running would have changed the colour by now.
  app.Step(5);
  EXPECT_TRUE(IsWhite(ring->IMG_RING->GetColor()));
}

TEST(KirakiraText, SparklesWhileSetInTheScene) {
  HeadlessApp app(Fixed(0.05f));
  Node* n = Node::Create("Text");
  auto* text = n->AddComponent<UiText>();
  // An alpha other than 1 makes it visible whether the sparkle replaces the whole colour or, as it
  // must, only red, green and blue.
  text->SetColor({1, 1, 1, 0.4f});
  auto* kira = n->AddComponent<KirakiraText>();
  kira->TXT_TARGET = text;
  app.Step(10);
  EXPECT_EQ(text->GetColor().r, 1);  // not enabled: untouched
  kira->ENABLE_FLG = true;
  app.Step(1);  // the count starts at 0, so the first frame already sparkles
  EXPECT_FLOAT_EQ(text->GetColor().a, 0.4f);
  const Color first = text->GetColor();
  app.Step(2);  // 0.1 s: too soon for the next colour
  EXPECT_EQ(text->GetColor().r, first.r);
  // Now 0.2 s have passed since the first colour, beyond the 0.15 s interval, so a second one is
  // due.
  app.Step(2);
  EXPECT_NE(text->GetColor().r, first.r);
}

// 3725 seconds are 1 hour, 2 minutes and 5 seconds; minutes and seconds are padded to two digits,
// the hour is not. The best score 123 is shown as floor 12, step 3.
TEST(InfoBoard, HeaderTexts) {
  HeadlessApp app(Fixed(0.1f));
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<Canvas>();
  InfoBoard* board = BuildInfoBoard(*canvas);
  board->UpdatePlayTime(3725);
  board->UpdateCoinNum(120);
  board->UpdateBestScore(123);
  EXPECT_EQ(board->TXT_PLAY_TIME->Text(), "1:02:05");
  EXPECT_EQ(board->TXT_COIN_NUM->Text(), "120G");
  EXPECT_EQ(board->TXT_BEST_SCORE->Text(), "BEST SCORE 12F.3");
}

// The axes start with different values, so a helper that wrote to the wrong one would be noticed.
// The calls mix references and pointers because the helpers accept both.
TEST(NodeHelpers, ChangeOneComponentAndKeepTheRest) {
  HeadlessApp app(Fixed(0.1f));
  Node* n = Node::Create("n");
  MyNodeUtil::SetLocalPosition(*n, 1, 2, 3);
  MyNodeUtil::SetLocalPositionX(*n, 9);
  MyNodeUtil::SetLocalPositionZ(n, 7);
  EXPECT_EQ(n->LocalPosition().x, 9);
  EXPECT_EQ(n->LocalPosition().y, 2);
  EXPECT_EQ(n->LocalPosition().z, 7);
  MyNodeUtil::SetLocalPositionXY(*n, 4, 5);
  EXPECT_EQ(n->LocalPosition().z, 7);

  MyNodeUtil::SetLocalEuler(*n, 10, 20, 30);
  MyNodeUtil::SetLocalEulerY(*n, 25);
  // Adding builds on the current angle, 30 + 15 = 45, while the Y call before it replaced 20 by
  // 25.
  MyNodeUtil::AddLocalEulerZ(*n, 15);
  EXPECT_EQ(n->LocalEuler().x, 10);
  EXPECT_EQ(n->LocalEuler().y, 25);
  EXPECT_EQ(n->LocalEuler().z, 45);

  MyNodeUtil::SetLocalScale(*n, 2, 3, 4);
  MyNodeUtil::SetLocalScaleY(*n, -1);
  EXPECT_EQ(n->LocalScale().x, 2);
  EXPECT_EQ(n->LocalScale().y, -1);
  EXPECT_EQ(n->LocalScale().z, 4);
  MyNodeUtil::SetLocalScaleXY(*n, 1, 1);
  EXPECT_EQ(n->LocalScale().z, 4);

  Node* none = nullptr;
  MyNodeUtil::SetLocalScaleX(none, 3);  // a missing node is skipped

  auto* img = n->AddComponent<UiImage>();
  MyImageUtil::SetColor(*img, 0.1f, 0.2f, 0.3f, 0.4f);
  // Only alpha goes from 0.4 to 0.9; green keeps its 0.2.
  MyImageUtil::SetOpacity(*img, 0.9f);
  EXPECT_FLOAT_EQ(img->GetColor().g, 0.2f);
  EXPECT_FLOAT_EQ(img->GetColor().a, 0.9f);
  auto* spr = n->AddComponent<SpriteRenderer>();
  MySpriteUtil::SetColor(*spr, 1, 0, 0, 1);
  MySpriteUtil::SetOpacity(spr, 0);
  EXPECT_EQ(spr->GetColor().r, 1);
  EXPECT_EQ(spr->GetColor().a, 0);
  auto* txt = n->AddComponent<UiText>();
  MyTextUtil::SetOpacity(*txt, 0.5f);
  // No colour was set on this text, so blue is still the 1 a new text starts with.
  EXPECT_EQ(txt->GetColor().b, 1);
  EXPECT_EQ(txt->GetColor().a, 0.5f);
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The label holds its Japanese text before InitEngText is added, and one frame is enough for the
// swap. In a Japanese game that text must survive. Each pass has its own fixture, so the first
// language does not leak into the second.
TEST(InitEngText, EnglishGamesShowTheEnglishText) {
  for (const char* lang : {"en", "ja"}) {
    test::GameFixture game(lang);
    Node* n = Node::Create("Label");
    auto* text = n->AddComponent<UiText>();
    text->SetText("ショップ");
    n->AddComponent<InitEngText>("SHOP");
    game.App().Step();
    // The std::string makes this a comparison of characters; two bare char pointers would be
    // compared by address.
    EXPECT_EQ(text->Text(), std::string(lang) == "en" ? "SHOP" : "ショップ") << lang;
  }
}

// The fixture is left in its default mode, and within three frames the banner must have switched
// off its own node without writing to the text.
TEST(DebugBanner, HidesItselfOutsideDebugMode) {
  test::GameFixture game("en");
  Node* n = Node::Create("DebugBanner");
  auto* text = n->AddComponent<UiText>();
  n->AddComponent<DebugBanner>()->TEXT_DEBUG = text;
  game.App().Step(3);
  EXPECT_FALSE(n->ActiveSelf());
  EXPECT_EQ(text->Text(), "");
}

}  // namespace
}  // namespace qf
