// The rewarded coin bonus, its result bar and the ad-guard block, in the real main scene.
#include <gtest/gtest.h>

#include "core/BitmapFont.h"
#include "core/GameConst.h"
#include "platform/core/Node.h"
#include "platform/services/RewardedVideo.h"
#include "platform/ui/UiText.h"
#include "shop/AdCoinButton.h"
#include "shop/AdGuardBlock.h"
#include "shop/RewardResultBar.h"
#include "support/Screens.h"
#include "support/ShopFixture.h"
#include "ui/InfoBoard.h"

namespace qf::test {
namespace {

using Result = RewardedVideo::ShowResult;

// Works on the real title screen, with the coin offer and the result bar taken from the world.
// Both pointers belong to the world and are set only once the title is open; if either is missing,
// the fatal assertion in SetUp keeps the test body from running.
class RewardsTest : public ShopTest {
 protected:
  void SetUp() override {
    StartApp("rewards");
    OpenTitle();
    coin = world->BTN_AD_COIN;
    bar = world->REWARD_RESULT_BAR;
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(bar, nullptr);
  }
  // The video service started and its first video loaded.
  void ReadyVideo() {
    RewardedVideo::Initialize(GameConst::REWARD_ADS_GAME_ID, false);
    // The small extra carries the clock past the load time, since time moves in whole frames.
    app->StepSeconds(AdNetwork::Settings().loadSeconds + 0.05);
    ASSERT_TRUE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID));
  }
  // The offer shown for a run that collected `runCoins`, as the world makes it.
  void Offer(int runCoins) {
    // The offer sits among the result buttons, so they are switched on first. Its own node is
    // switched on again each time because taking an offer hides it.
    world->RESULT_BUTTONS->SetActive(true);
    coin->GetNode()->SetActive(true);
    coin->InitAdCoinButton(runCoins);
  }

  AdCoinButton* coin = nullptr;
  RewardResultBar* bar = nullptr;
};

// The ones digit is dropped before ten is added: 23 gives 20 + 10 = 30, 995 gives 990 + 10 = 1000,
// and a run without coins still earns 10.
TEST_F(RewardsTest, BonusIsTheRunsCoinsRoundedDownToTenPlusTen) {
  struct Case {
    int run, bonus;
  };
  for (const Case c : {Case{0, 10}, Case{7, 10}, Case{23, 30}, Case{30, 40}, Case{995, 1000}}) {
    Offer(c.run);
    EXPECT_EQ(coin->GetCoinNum(), c.bonus) << c.run;
  }
  // Still the text of the last case, 995 coins.
  EXPECT_EQ(coin->TXT_MESSAGE->Text(), "Watch the ads → Coin +1000G");
  EXPECT_EQ(AdCoinButton::MessageText(30, false), "動画広告を見てコイン+30Gゲット");
}

// Skipped and failed videos pay the bonus as well; just the purchase sound is kept for a finished
// one. Each round starts again from 120 coins and offers 30, so the total is 150 every time.
TEST_F(RewardsTest, EveryEndOfTheVideoPaysTheSoundOnlyForAFinishedOne) {
  ReadyVideo();
  struct Case {
    Result result;
    bool sound;
  };
  for (const Case c :
       {Case{Result::Finished, true}, Case{Result::Skipped, false}, Case{Result::Failed, false}}) {
    Record().mCoinNum = 120;
    Offer(23);
    AudioLog::Clear();
    // Set before the click, because it applies to the next video shown. With an answer waiting,
    // the result is there as soon as the click returns, without stepping the app.
    RewardedVideo::Answer(c.result);  // the player's answer to the video about to show
    coin->GetNode()->GetComponent<UiButton>()->Click();
    EXPECT_FALSE(coin->GetNode()->ActiveSelf()) << "the offer is taken once";
    EXPECT_EQ(Record().mCoinNum, 150) << RewardedVideo::ResultName(c.result);
    EXPECT_EQ(world->INFO_BOARD->TXT_COIN_NUM->Text(), "150G");
    EXPECT_EQ(Played("Sounds/se_buy"), c.sound) << RewardedVideo::ResultName(c.result);
    EXPECT_TRUE(bar->GetNode()->ActiveSelf());
    EXPECT_EQ(bar->TXT_MESSAGE->Text(), "Get the bonus!　120G → 150G");
    EXPECT_EQ(RewardResultBar::MessageText(120, 150, false), "ボーナス獲得！　120G → 150G");
    // The video just shown is used up. Without this wait the next round would find none ready, and
    // the offer would be withdrawn unpaid.
    app->StepSeconds(AdNetwork::Settings().loadSeconds + 0.05);  // the next video loads
  }
}

TEST_F(RewardsTest, TheBarSlidesUpInHalfASecond) {
  world->RESULT_BUTTONS->SetActive(true);  // the bar sits with the result buttons
  bar->ShowRewardResultBar(5, 15);
  EXPECT_FLOAT_EQ(bar->MSG_BOARD->LocalPosition().y, -200);
  app->StepSeconds(0.25);
  // Halfway through the slide from -200 to 0. At 400 units a second the tolerance of 8 allows 0.02
  // s of frame rounding; the end position below is exact, as the bar stops there and does not
  // overshoot.
  EXPECT_NEAR(bar->MSG_BOARD->LocalPosition().y, -100, 8);
  app->StepSeconds(0.3);
  EXPECT_FLOAT_EQ(bar->MSG_BOARD->LocalPosition().y, 0);
  bar->HideRewardResultBar();
  EXPECT_FALSE(bar->GetNode()->ActiveSelf());
}

// The bonus is 510, which would make 1000000505, so the total is held at nine digits.
TEST_F(RewardsTest, CoinsStopAtTheCap) {
  ReadyVideo();
  Record().mCoinNum = 999999995;
  Offer(500);
  RewardedVideo::Answer(Result::Finished);
  coin->BtnAction();
  EXPECT_EQ(Record().mCoinNum, 999999999);
}

TEST_F(RewardsTest, AVideoThatIsNotReadyWithdrawsTheOffer) {
  Record().mCoinNum = 40;
  Offer(10);
  // Cleared so that the count of shows below starts from the button press.
  AdNetwork::ClearCalls();
  coin->BtnAction();  // the service never started: nothing is ready
  EXPECT_FALSE(coin->GetNode()->ActiveSelf());
  EXPECT_EQ(Record().mCoinNum, 40);
  EXPECT_FALSE(bar->GetNode()->ActiveSelf());
  EXPECT_EQ(AdCalls("rewarded", "show"), 0);
}

// With no answer given, the video runs its full length. Half a second before the end nothing is
// paid yet; just after it the minimum bonus of 10 arrives, from a single result.
TEST_F(RewardsTest, AnUnattendedVideoEndsAfterItsLength) {
  ReadyVideo();
  Record().mCoinNum = 0;
  Offer(0);
  coin->BtnAction();
  EXPECT_TRUE(RewardedVideo::IsShowing());
  EXPECT_TRUE(AdNetwork::IsFullScreenAdShowing());
  app->StepSeconds(AdNetwork::Settings().videoSeconds - 0.5);
  EXPECT_EQ(Record().mCoinNum, 0);
  app->StepSeconds(0.6);
  EXPECT_FALSE(RewardedVideo::IsShowing());
  EXPECT_EQ(Record().mCoinNum, 10);
  EXPECT_EQ(AdCalls("rewarded", "result"), 1);
}

// The block shows the interval of 3 plus the guards, less the runs already played into it. Nine
// plays with two guards leave 5 - 9 % 5 = 1. On an exact multiple the full interval shows again,
// so 0 never appears.
TEST_F(RewardsTest, AdGuardBlockCountsTheRunsLeft) {
  struct Case {
    int guards, plays, shown;
  };
  for (const Case c : {Case{0, 7, 2}, Case{0, 9, 3}, Case{2, 9, 1}, Case{0, 0, 3}, Case{1, 4, 4}}) {
    // The record is filled in first, because the number is worked out when the title is set up.
    Record().mAdGuardNum = c.guards;
    Record().mTotalPlayNum = c.plays;
    world->InitWorldManager();  // a new title
    EXPECT_EQ(world->AD_GUARD_BLOCK->BF_NUM->GetText(), std::to_string(c.shown))
        << c.guards << "/" << c.plays;
    EXPECT_FLOAT_EQ(world->AD_GUARD_BLOCK->BF_NUM->GetOpacity(), 0.25f);
  }
}

TEST_F(RewardsTest, TheHeroThrowsTheBlockWhenTheRunStarts) {
  AdGuardBlock* block = world->AD_GUARD_BLOCK;
  // Moved away on purpose, to show that InitAdGuardBlock puts the block back in place.
  block->GetNode()->SetLocalPosition({5, 5, 0});
  block->InitAdGuardBlock(3);
  EXPECT_FLOAT_EQ(block->GetNode()->LocalPosition().x, 0);
  EXPECT_TRUE(block->GetNode()->ActiveSelf());
  block->DoAction();
  // About the middle of the throw: the block is up and to the right and has turned half a circle.
  // By 0.55 s it has hidden itself.
  app->StepSeconds(0.25);
  const Vec3 p = block->GetNode()->LocalPosition();
  EXPECT_NEAR(p.x, 12, 0.5);
  EXPECT_NEAR(p.y, 12, 0.5);
  EXPECT_NEAR(block->GetNode()->LocalEuler().z, -180, 8);
  app->StepSeconds(0.3);
  EXPECT_FALSE(block->GetNode()->ActiveSelf());

  // In the game: the first step forward starts the run, and with it the throw.
  world->InitWorldManager();
  app->StepSeconds(0.7);
  EXPECT_TRUE(block->GetNode()->ActiveSelf());
  // Cleared after the wait, so the throw heard below belongs to the run and not to the direct call
  // above.
  AudioLog::Clear();
  PlayShortRun();
  EXPECT_FALSE(block->GetNode()->ActiveSelf());
  EXPECT_TRUE(Played("Sounds/se_throw_block"));
}

// The result with the offer, and with the bar once the video is over, for people to look at.
TEST_F(RewardsTest, ResultScreens) {
  ReadyVideo();
  Record().mCoinNum = 120;
  PlayShortRun();
  // Whether a run brings an offer is drawn at random, so the offer is forced here, with a fixed 23
  // coins, to keep the picture the same each time.
  coin->GetNode()->SetActive(true);  // as when the draw falls below 0.4
  coin->InitAdCoinButton(23);
  app->Step(1);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("result_offer_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Result));
  RewardedVideo::Answer(Result::Finished);
  coin->GetNode()->GetComponent<UiButton>()->Click();
  // Longer than the half-second slide, so the bar is at rest when the picture is taken.
  app->StepSeconds(0.6);
  EXPECT_FLOAT_EQ(bar->MSG_BOARD->LocalPosition().y, 0);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("result_bonus_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Result));
}

}  // namespace
}  // namespace qf::test
