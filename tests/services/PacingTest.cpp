// The advert pacing of the world: a full-screen advert after every third run (fourth with one
// ad guard, fifth with two) when one has loaded, never a coin offer on those runs, and the title
// music instead when the advert is not ready.
#include <gtest/gtest.h>

#include "core/GameConst.h"
#include "platform/services/RewardedVideo.h"
#include "shop/AdCoinButton.h"
#include "support/ShopFixture.h"

namespace qf::test {
namespace {

class PacingTest : public ShopTest {
 protected:
  void SetUp() override {
    StartApp("pacing", "en", 1.0f / 30.0f);
    OpenTitle();
    RewardedVideo::Initialize(GameConst::REWARD_ADS_GAME_ID, false);
  }

  // Plays run number `n` (counting started runs) and retries; whether an advert showed.
  bool RunNumber(int n, bool* offered = nullptr) {
    Record().mTotalPlayNum = n - 1;
    app->StepSeconds(AdNetwork::Settings().loadSeconds);  // the title's advert has loaded
    if (world->GetState() != WorldManager::STATE::TITLE_MAIN) app->StepSeconds(0.7);
    const int shows = AdCalls("interstitial", "show");
    AudioLog::Clear();
    PlayShortRun();
    EXPECT_EQ(Record().mTotalPlayNum, n);
    if (offered) *offered = world->BTN_AD_COIN->GetNode()->ActiveSelf();
    Retry();
    const bool shown = AdCalls("interstitial", "show") > shows;
    EXPECT_NE(shown, Played("Sounds/bgm_title")) << "the title music plays when no advert does";
    app->StepSeconds(AdNetwork::Settings().closeAfterSeconds + 0.1);  // the advert closes
    return shown;
  }
};

// One engine per count of ad guards, so that the long stretches of play run side by side.
class PacingByGuardsTest : public PacingTest, public ::testing::WithParamInterface<int> {};

TEST_P(PacingByGuardsTest, EveryThirdFourthOrFifthRunEndsWithAnAdvert) {
  struct Case {
    int guards;
    int run;
    bool advert;
  };
  const Case cases[] = {
      {0, 3, true}, {0, 4, false}, {0, 6, true},  {0, 9, true}, {1, 3, false},
      {1, 4, true}, {1, 8, true},  {2, 4, false}, {2, 5, true}, {2, 10, true},
  };
  int played = 0;
  for (const Case& c : cases) {
    if (c.guards != GetParam()) continue;
    ++played;
    Record().mAdGuardNum = c.guards;
    bool offered = true;
    EXPECT_EQ(RunNumber(c.run, &offered), c.advert) << c.guards << " guards, run " << c.run;
    if (c.advert) {
      EXPECT_FALSE(offered) << "an advert run never offers the video";
    }
  }
  EXPECT_GE(played, 3);
}

INSTANTIATE_TEST_SUITE_P(Guards, PacingByGuardsTest, ::testing::Values(0, 1, 2));

TEST_F(PacingTest, OtherRunsSometimesOfferTheCoinBonus) {
  int offers = 0;
  for (int run = 1; run <= 8; ++run) {
    if (run % 3 == 0) continue;
    bool offered = false;
    EXPECT_FALSE(RunNumber(run, &offered));
    offers += offered;
  }
  EXPECT_GT(offers, 0);
  EXPECT_LT(offers, 6);
}

TEST_F(PacingTest, AnAdvertStillLoadingPassesAndIsRequestedAgain) {
  app->StepSeconds(AdNetwork::Settings().loadSeconds);
  // A slow network: the title's advert is still loading when the run is over.
  AdNetwork::Settings().loadSeconds = 60;
  AdNetworkManager::Instance().LoadInterstitial(0);
  Record().mTotalPlayNum = 2;
  AudioLog::Clear();
  PlayShortRun();
  Retry();
  EXPECT_EQ(AdCalls("interstitial", "show"), 0);
  EXPECT_TRUE(Played("Sounds/bgm_title"));
  // The unfinished one counts as not loaded: the new title asked for another.
  EXPECT_EQ(AdCalls("interstitial", "load"), 3);
}

}  // namespace
}  // namespace qf::test
