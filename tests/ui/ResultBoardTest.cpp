// The result panel: score and message texts in both languages, and the hop loop of its little
// scene with the attacker's turn counter.
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "support/GameFixture.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "ui/InfoBoard.h"
#include "ui/ResultBoard.h"
#include "ui/ScoreProgressRing.h"

namespace qf {
namespace {

// The score is split into tens and units, the form the panel prints: 123 gives 12 and 3, read in
// English as "12F.3step".
ResultData RunOf(float playTime, int score, int coin, MonsterId::ID attacker, int dir, bool best) {
  ResultData r;
  r.mPlayTime = playTime;
  r.SetScore(score, score / 10, score % 10);
  r.mCoin = coin;
  r.mAttackerMnsId = attacker;
  r.mLastMoveDir = dir;
  r.mNewRecordFlg = best;
  return r;
}

// Enough of a scene for checking texts and units; there is no canvas or camera. The tests create
// their GameFixture first and keep it to the end, so the board is used only while the game is
// alive.
ResultBoard* MakeBoard() {
  Node* top = Node::Create("MOST_TOP_GROUP");
  return BuildResultBoard(*top);
}

// Two runs go through one board, so the second also checks that the message is replaced and the
// record label is hidden again. Play time rounds to the nearest second: 12.5 gives 13, 12.4 gives
// 12.
TEST(ResultBoard, EnglishTextsAndRoundedPlayTime) {
  test::GameFixture game("en");
  ResultBoard* board = MakeBoard();
  board->InitResultBoard(RunOf(12.5f, 123, 4, MonsterId::CACTUS, 1, true));
  EXPECT_EQ(board->TXT_SCORE->Text(), " 12F.3step !!");
  EXPECT_EQ(board->TXT_MESSAGE->Text(),
            " - Time : 13sec.\r\n - Coin : 4G.\r\n - Last : Cactus needle.");
  EXPECT_TRUE(board->TXT_NEW_RECORD->GetNode()->ActiveSelf());

  // The attacker stays the same and only the direction flips from 1 to -1. That alone turns the
  // needle text into the one about the back, so the message depends on both values.
  board->InitResultBoard(RunOf(12.4f, 123, 4, MonsterId::CACTUS, -1, false));
  EXPECT_EQ(board->TXT_MESSAGE->Text(),
            " - Time : 12sec.\r\n - Coin : 4G.\r\n - Last : Attack from the back.");
  EXPECT_FALSE(board->TXT_NEW_RECORD->GetNode()->ActiveSelf());
  EXPECT_EQ(board->UNIT_MONSTER->GetMonsterId(), MonsterId::CACTUS);
  EXPECT_TRUE(board->UNIT_MONSTER->IsLeft());
  EXPECT_FALSE(board->UNIT_HERO->IsLeft());
}

TEST(ResultBoard, JapaneseTexts) {
  test::GameFixture game("ja");
  ResultBoard* board = MakeBoard();
  // Direction 0 keeps the attacker's own message, as 1 does in the English test.
  board->InitResultBoard(RunOf(61.0f, 57, 12, MonsterId::MAGMA, 0, false));
  EXPECT_EQ(board->TXT_SCORE->Text(), " 5階7歩に到達！！");
  EXPECT_EQ(board->TXT_MESSAGE->Text(),
            " ・プレイ時間　61秒\r\n ・取得コイン　12Ｇ\r\n ・最後は、マグマで焼けた。");
}

// A frame lasts 0.1 s, so ten frames make the second between two hops. Turns are compared relative
// to the start value, modulo the bat's 3, so the test holds wherever the count begins.
TEST(ResultBoard, HopsOncePerSecondAndCountsTheAttackersTurn) {
  test::GameFixture game("en", 0.1f);
  ResultBoard* board = MakeBoard();
  board->InitResultBoard(RunOf(5, 15, 0, MonsterId::BAT, 1, false));  // a bat acts in 3 turns
  const int start = board->UNIT_MONSTER->GetActionTurn();
  game.App().Step();  // the timer starts at 0: the first shown frame hops at once
  EXPECT_EQ(board->UNIT_MONSTER->GetActionTurn(), (start + 1) % 3);
  // The label counts from 1 while the turn counts from 0: turn 2 reads "3", and the next hop wraps
  // to turn 0, which reads "1".
  EXPECT_EQ(board->TXT_ACTION_TURN->Text(), std::to_string((start + 1) % 3 + 1));
  // Nine frames after the hop only 0.9 s have passed, so the turn must not move; the tenth
  // completes the second.
  game.App().Step(9);
  EXPECT_EQ(board->UNIT_MONSTER->GetActionTurn(), (start + 1) % 3);
  game.App().Step(1);
  EXPECT_EQ(board->UNIT_MONSTER->GetActionTurn(), (start + 2) % 3);

  // A kind that acts every turn always reads turn 1.
  board->InitResultBoard(RunOf(5, 15, 0, MonsterId::SLIME, 1, false));
  // Ten frames a pass span one hop period, so the label is read after several hops and not just
  // after the reset.
  for (int i = 0; i < 3; ++i) {
    game.App().Step(10);
    EXPECT_EQ(board->TXT_ACTION_TURN->Text(), "1");
  }
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

// The header and the result panel as a player sees them, for people to look at.
void ShootWidgets(const std::string& lang) {
  test::GameFixture game(lang, 0.1f);
  Node* cam = Node::Create("Camera");
  cam->AddComponent<Camera>()->SetBackgroundColor({0.09f, 0.08f, 0.16f, 1});
  Node* canvas = Node::Create("Canvas");
  canvas->AddComponent<Canvas>();
  Node* top = canvas->CreateChild("TOP_GROUP");
  top->AddComponent<UiRect>(Vec2{200, 40}, Vec2{0.5f, 1}, Vec2{0.5f, 1});
  Node* header = top->CreateChild("Header");
  header->AddComponent<UiRect>()->SetStretch(true);
  InfoBoard* info = BuildInfoBoard(*header);
  info->UpdatePlayTime(3725);
  info->UpdateCoinNum(1234);
  info->UpdateBestScore(123);
  ScoreProgressRing* ring = BuildScoreProgressRing(*top);
  ring->GetNode()->SetLocalPosition({0, -2, 0});
  ring->SetProgressRatio(0.65f);

  Node* mostTop = canvas->CreateChild("MOST_TOP_GROUP");
  mostTop->AddComponent<UiRect>(Vec2{200, 240}, Vec2{0.5f, 1}, Vec2{0.5f, 1});
  ResultBoard* board = BuildResultBoard(*mostTop);
  board->InitResultBoard(RunOf(83.4f, 57, 23, MonsterId::MUSH, 1, true));
  // Eight frames are 0.8 s. The ring fills at one whole turn a second, so it has reached 0.65 and
  // stands still when the picture is taken.
  game.App().Step(8);
  // Saving comes before the pixel checks, so a failed check still leaves a picture to look at.
  EXPECT_TRUE(game.App().SavePng(test::ScreenshotPath("widgets_" + lang + ".png")));
  const test::Picture shot = test::Picture::Of(game.App());
  EXPECT_TRUE(test::Shows(shot, test::Screen::Result)) << lang;
  // The header's texts stand in white over the camera's background.
  EXPECT_GT(shot.Share(0, 0, 200, 40, {244, 244, 244}, 12), 0.02) << lang;
  EXPECT_LT(shot.Share(0, 0, 200, 40, test::kTutorialGround), 0.98) << lang;
}

TEST(WidgetScreens, HeaderAndResultPanel) {
  ShootWidgets("en");
  ShootWidgets("ja");
}

}  // namespace
}  // namespace qf
