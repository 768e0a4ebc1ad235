// The house adverts and the ad network service: loading time, the through-count, closing and
// replacing interstitials, the rewarded video's answers, the banner, the settings file and the
// record of calls.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "core/GameConst.h"
#include "platform/core/Events.h"
#include "platform/services/Files.h"
#include "platform/services/RewardedVideo.h"
#include "platform/ui/UiText.h"
#include "support/Screens.h"
#include "support/ShopFixture.h"
#include "ui/OptionBoard.h"

namespace qf::test {
namespace {

using Result = RewardedVideo::ShowResult;
using ISTATE = InterstitialAd::STATE;

// The tests drive the adverts by stepping the app's clock rather than sleeping, then check two
// things: the state the services report, and how often a call was recorded, counted by AdCalls.
class AdsTest : public ShopTest {
 protected:
  void SetUp() override { StartApp("ads"); }
  // The sink has to go before the base teardown. CallsArePrintedAsEventLines installs one that
  // writes to a vector local to its body, and that vector is gone by the time this runs, so a late
  // event would write to a dead object.
  void TearDown() override {
    Events::SetSink(nullptr);
    ShopTest::TearDown();
  }
  // Opening the stream replaces the whole file, and the temporary closes at the end of the
  // statement, so the text is on disk before the next line runs. The tests then call
  // ReloadSettings or Initialize to have it read.
  void WriteSettings(const std::string& text) {
    std::ofstream(Files::PersistentDataPath() + "/ads_settings.json") << text;
  }
  // Reads the setting on each call, so a wait follows whatever the settings file last changed it
  // to. Tests add a small margin to step just past the moment of loading.
  float Load() const { return AdNetwork::Settings().loadSeconds; }
  AdNetworkManager& Ads() { return AdNetworkManager::Instance(); }
};

TEST_F(AdsTest, LoadingTakesTimeAndTheThroughCountSkipsShows) {
  Ads().LoadInterstitial(2);
  EXPECT_FALSE(Ads().IsLoadedInterstitial()) << "not loaded yet";
  app->StepSeconds(Load() + 0.05);
  ASSERT_TRUE(Ads().IsLoadedInterstitial());
  // With a through-count of 2, the first two shows return false although an advert is loaded, and
  // neither is recorded as a show. The third goes through, which takes the count of recorded shows
  // from 0 to 1.
  EXPECT_FALSE(Ads().ShowInterstitial());
  EXPECT_FALSE(Ads().ShowInterstitial());
  EXPECT_EQ(AdCalls("interstitial", "show"), 0);
  EXPECT_TRUE(Ads().ShowInterstitial());
  EXPECT_EQ(AdCalls("interstitial", "show"), 1);
  EXPECT_EQ(Ads().GetInterstitial()->GetState(), ISTATE::SHOWING);
  EXPECT_TRUE(AdNetwork::IsFullScreenAdShowing());

  // Nobody watches a headless advert: it is closed once it may be.
  EXPECT_FALSE(AdNetwork::CloseInterstitial()) << "too early to close";
  app->StepSeconds(AdNetwork::Settings().closeAfterSeconds + 0.05);
  EXPECT_TRUE(Ads().IsInterstitialClosed());
  EXPECT_FALSE(Ads().IsLoadedInterstitial());

  // The next request destroys the closed one and loads a fresh one.
  Ads().LoadInterstitial(0);
  // The destroy is counted as soon as the new request is made, with no step in between. The closed
  // state goes with the old advert, so the manager now answers for one that is still loading.
  EXPECT_EQ(AdCalls("interstitial", "destroy"), 1);
  EXPECT_FALSE(Ads().IsInterstitialClosed());
  app->StepSeconds(Load() + 0.05);
  EXPECT_TRUE(Ads().IsLoadedInterstitial());
}

TEST_F(AdsTest, AnAdvertOnScreenOutlivesItsReplacement) {
  Ads().LoadInterstitial(0);
  app->StepSeconds(Load() + 0.05);
  // With the overlay on, the advert waits to be closed: it is still up after closeAfterSeconds,
  // and CloseInterstitial below returns true. Without it, as in the test above, the advert closes
  // by itself.
  AdNetwork::SetOverlayEnabled(true);
  ASSERT_TRUE(Ads().ShowInterstitial());
  app->Step(1);
  Ads().LoadInterstitial(0);  // the title after the run asks for the next one at once
  app->Step(1);
  EXPECT_TRUE(AdNetwork::IsFullScreenAdShowing());
  EXPECT_NE(Scenes::PersistentRoot().Find("HouseAds/AdInterstitial"), nullptr);
  // No margin is needed here, because the two single steps above already ran with the advert on
  // screen.
  app->StepSeconds(AdNetwork::Settings().closeAfterSeconds);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("ad_interstitial_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::HouseAdvert));
  EXPECT_TRUE(AdNetwork::CloseInterstitial()) << "the close button, once shown";
  app->Step(1);
  EXPECT_FALSE(AdNetwork::IsFullScreenAdShowing());
  EXPECT_EQ(Scenes::PersistentRoot().Find("HouseAds/AdInterstitial"), nullptr);
  // The closed state belongs to the interstitial the manager holds now. Closing the older one on
  // screen must not count for its replacement, or the fresh advert would look used up.
  EXPECT_FALSE(Ads().IsInterstitialClosed()) << "the new one was never shown";
}

// With fill off, the load ends in failed_to_load instead of a ready advert. A second request then
// starts another load without a destroy, unlike the request that follows a closed advert.
TEST_F(AdsTest, AnAdvertThatNeverLoadsIsReplacedNotDestroyed) {
  WriteSettings(R"({"fill": false})");
  AdNetwork::ReloadSettings();
  Ads().LoadInterstitial(0);
  app->StepSeconds(Load() + 0.5);
  EXPECT_FALSE(Ads().IsLoadedInterstitial());
  EXPECT_EQ(AdCalls("interstitial", "failed_to_load"), 1);
  Ads().LoadInterstitial(0);
  EXPECT_EQ(AdCalls("interstitial", "destroy"), 0);
  EXPECT_EQ(AdCalls("interstitial", "load"), 2);
}

TEST_F(AdsTest, HouseAdvertsSwitchedOffKeepTheCallsAndTheirTiming) {
  WriteSettings(R"({"house_ads": false, "load_seconds": 0.25, "rewarded_answer": "skipped"})");
  // Initialize comes after the file is written, so the settings in it are in force for the loads
  // that follow.
  AdNetwork::Initialize("app");
  RewardedVideo::Initialize("game", false);
  AdNetwork::SetOverlayEnabled(true);
  EXPECT_FALSE(AdNetwork::Settings().houseAds);
  Ads().LoadBanner(true);
  Ads().LoadInterstitial(0);
  // The load time is 0.25 seconds: at 0.1 nothing is ready yet, and at 0.1 + 0.2 = 0.3 the
  // interstitial is.
  app->StepSeconds(0.1);
  EXPECT_FALSE(Ads().IsLoadedInterstitial());
  EXPECT_FALSE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID));
  app->StepSeconds(0.2);
  ASSERT_TRUE(Ads().IsLoadedInterstitial());
  EXPECT_FALSE(Ads().GetBannerView()->IsOnScreen()) << "nothing is drawn";
  EXPECT_TRUE(Ads().ShowInterstitial());
  EXPECT_TRUE(Ads().IsInterstitialClosed()) << "closed at once";
  std::optional<Result> got;
  // The callback runs before Show returns, so the answer can be checked without a step. It is the
  // rewarded_answer from the file, not the default "finished".
  RewardedVideo::Show(GameConst::REWARD_ADS_PLACEMENT_ID, [&](Result r) { got = r; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, Result::Skipped);
  // Two steps give a banner the chance to be drawn, so that its absence means something.
  app->Step(2);
  EXPECT_EQ(Scenes::PersistentRoot().Find("HouseAds/AdBanner"), nullptr);
}

// The three texts fail in different ways: the first is not JSON, the second is JSON but not an
// object, and the third is an object whose values have the wrong type or, for the negative load
// time, the wrong range. Each must leave the defaults standing.
TEST_F(AdsTest, ABrokenSettingsFileLeavesTheDefaults) {
  for (const char* text :
       {"{oops", "[1, 2]", R"({"house_ads": "no", "load_seconds": -3, "rewarded_answer": 7})"}) {
    WriteSettings(text);
    AdNetwork::ReloadSettings();
    const HouseAdSettings& s = AdNetwork::Settings();
    EXPECT_TRUE(s.houseAds) << text;
    // Compared with a freshly built HouseAdSettings, so a new default load time needs no change
    // here. The default answer below is pinned by its text.
    EXPECT_FLOAT_EQ(s.loadSeconds, HouseAdSettings{}.loadSeconds) << text;
    EXPECT_EQ(s.rewardedAnswer, "finished") << text;
  }
}

TEST_F(AdsTest, RewardedVideoAnswers) {
  std::optional<Result> got;
  auto show = [&] {
    // Clearing the last answer first keeps an old result from passing for the new one.
    got.reset();
    RewardedVideo::Show(GameConst::REWARD_ADS_PLACEMENT_ID, [&](Result r) { got = r; });
  };
  // Before the service starts, and while its first video loads: not ready, and a show fails.
  EXPECT_FALSE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID));
  show();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Result::Failed);
  RewardedVideo::Initialize(GameConst::REWARD_ADS_GAME_ID, false);
  EXPECT_TRUE(RewardedVideo::IsSupported());
  EXPECT_FALSE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID));
  app->StepSeconds(Load() + 0.05);
  ASSERT_TRUE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID));

  // The player skips it on screen.
  AdNetwork::SetOverlayEnabled(true);
  // On screen the answer waits for the player, so the callback has not run when Show returns. The
  // click on the skip button below delivers it at once, without a step.
  show();
  EXPECT_FALSE(got);
  EXPECT_FALSE(RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID)) << "one video at a time";
  app->StepSeconds(1.0);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("ad_rewarded_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::RewardedVideo));
  Node* skip = Scenes::PersistentRoot().Find("HouseAds/AdRewardedVideo/Card/ad_skip");
  ASSERT_NE(skip, nullptr);
  skip->GetComponent<UiButton>()->Click();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Result::Skipped);

  // Watched to the end on screen.
  app->StepSeconds(Load() + 0.05);
  // Each answered video is followed by another full load time, because the next one has to load
  // before it can be shown.
  show();
  app->StepSeconds(AdNetwork::Settings().videoSeconds + 0.05);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Result::Finished);

  // A script's answer while it plays.
  app->StepSeconds(Load() + 0.05);
  show();
  RewardedVideo::Answer(Result::Failed);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Result::Failed);
  // The three results are the skipped, the finished and the scripted one. The show made before the
  // service started did reach its callback with Failed, but is not counted here.
  EXPECT_EQ(AdCalls("rewarded", "result"), 3);
}

// The banner speaks the game's language: after the player switches it, and after a data reset
// (which keeps the language the game shows), whatever the system's.
TEST_F(AdsTest, TheBannerFollowsTheGamesLanguage) {
  AdNetwork::SetOverlayEnabled(true);
  Record().mTotalPlayNum = 2;
  app->LoadScene("PreTitleScene");
  app->StepSeconds(Load() + 0.1);
  // Looks the node up afresh on each call, since the banner may have been replaced in between. A
  // missing banner gives a readable text, so the comparison fails with a clear message instead of
  // a null access.
  auto bannerText = []() -> std::string {
    Node* text = Scenes::PersistentRoot().Find("HouseAds/AdBanner/Text");
    return text ? text->GetComponent<UiText>()->Text() : "(no banner)";
  };
  const std::string english = bannerText();
  EXPECT_EQ(english, "Quilby Fardon: how high can you climb?");
  auto* options = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
  ASSERT_NE(options, nullptr);
  options->BtnLanguage();
  app->StepSeconds(Load() + 0.1);
  ASSERT_FALSE(Global::Instance().IsEnglish());
  EXPECT_EQ(bannerText(), "どこまで登れる？クイルビーファードン") << "after the switch";
  ASSERT_TRUE(app->SavePng(ScreenshotPath("ad_banner_after_switch_ja.png")));
  // The board is fetched again, so that no pointer from before the language switch is used.
  options = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
  ASSERT_NE(options, nullptr);
  options->BtnDataReset();
  app->StepSeconds(Load() + 0.1);
  // The expected text follows the language the game reports after the reset, so the check holds
  // whichever one that is.
  EXPECT_EQ(bannerText(),
            Global::Instance().IsEnglish() ? english : "どこまで登れる？クイルビーファードン")
      << "after the reset";
}

// A headless run draws the adverts as the window does, so its pictures show them; nobody taps
// them there, so the card still closes by itself once it may.
TEST_F(AdsTest, HeadlessPicturesShowTheAdverts) {
  Ads().LoadBanner(true);
  Ads().LoadInterstitial(0);
  app->StepSeconds(Load() + 0.05);
  EXPECT_TRUE(Ads().GetBannerView()->IsOnScreen());
  ASSERT_NE(Scenes::PersistentRoot().Find("HouseAds/AdBanner"), nullptr);
  // The banner stands in the window's own strip below the game's picture: in what the window
  // shows, not in the game's picture.
  ASSERT_TRUE(app->SavePng(ScreenshotPath("ad_banner_headless_en.png")));
  const Picture banner = Picture::Load(ScreenshotPath("ad_banner_headless_en.png"));
  const int h = banner.Height();
  EXPECT_EQ(h, app->SurfaceHeight() + 16);
  // The strip is the bottom 16 rows. The sample takes 12 of them, from h - 14 to h - 3, which
  // leaves two rows clear at either edge. Only half has to match the background colour, as the
  // banner's text covers some of it.
  EXPECT_GT(banner.Share(0, h - 14, 200, 12, Rgb{26, 41, 87}, 8), 0.5) << "the banner's strip";
  ASSERT_TRUE(Ads().ShowInterstitial());
  app->Step(2);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("ad_interstitial_headless_en.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::HouseAdvert));
  app->StepSeconds(AdNetwork::Settings().closeAfterSeconds + 0.05);
  EXPECT_FALSE(AdNetwork::IsFullScreenAdShowing()) << "closed as a player would";
  EXPECT_TRUE(Ads().IsInterstitialClosed());
}

TEST_F(AdsTest, TheBannerShowsOnceLoadedUntilHidden) {
  AdNetwork::SetOverlayEnabled(true);
  Ads().LoadBanner(true);
  BannerView* banner = Ads().GetBannerView();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->Size(), AdSize::AdaptiveBanner);
  EXPECT_FALSE(banner->IsOnScreen());
  app->StepSeconds(Load() + 0.05);
  EXPECT_TRUE(banner->IsOnScreen());
  EXPECT_NE(Scenes::PersistentRoot().Find("HouseAds/AdBanner"), nullptr);
  Ads().HideBanner();
  app->Step(2);
  EXPECT_EQ(Scenes::PersistentRoot().Find("HouseAds/AdBanner"), nullptr);
  // Two steps are enough to bring the banner back, with no new load time: hiding it keeps what was
  // loaded.
  Ads().ShowBanner();
  app->Step(2);
  EXPECT_NE(Scenes::PersistentRoot().Find("HouseAds/AdBanner"), nullptr);
  // A second boot replaces the banner: only one strip stays.
  Ads().LoadBanner(false);
  app->StepSeconds(Load() + 0.05);
  int strips = 0;
  // Counts the children by name, because Find returns a single node and could not reveal a second
  // strip. The wait above lets the new banner load first, so an old one left behind would be
  // counted beside it.
  for (const auto& ch : Scenes::PersistentRoot().Find("HouseAds")->Children())
    strips += ch->Name() == "AdBanner";
  EXPECT_EQ(strips, 1);
}

TEST_F(AdsTest, CallsArePrintedAsEventLines) {
  std::vector<nlohmann::json> lines;
  // The sink is set before events are switched on, so the first call is caught too. A line that is
  // not valid JSON makes parse throw, which fails the test.
  Events::SetSink([&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
  AdNetwork::SetEventsEnabled(true);
  Ads().LoadInterstitial(0);
  app->StepSeconds(Load() + 0.05);
  Ads().ShowInterstitial();
  std::vector<std::string> calls;
  for (const auto& l : lines) {
    EXPECT_EQ(l["event"], "ad");
    EXPECT_TRUE(l.contains("t"));
    // Other kinds of advert may write lines as well, so only the interstitial's calls are put in
    // order.
    if (l["ad"] == "interstitial") calls.push_back(l["call"]);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "load", "loaded", "show"}));
  EXPECT_EQ(lines.back()["unit"], AdNetworkManager::InterId());
}

}  // namespace
}  // namespace qf::test

#include "flow/ScriptRunner.h"

namespace qf::test {
namespace {

TEST_F(AdsTest, ScriptsAnswerTheAdverts) {
  std::string error;
  std::istringstream bad("1 ad maybe\n");
  // An unknown answer makes the whole parse fail, and the error lists the words that are accepted.
  EXPECT_FALSE(ScriptRunner::Parse(bad, &error));
  EXPECT_NE(error.find("finished, skipped, failed or close"), std::string::npos) << error;
  std::istringstream good("1 ad skipped\n2 ad close\n");
  auto commands = ScriptRunner::Parse(good, &error);
  ASSERT_TRUE(commands) << error;

  RewardedVideo::Initialize(GameConst::REWARD_ADS_GAME_ID, false);
  app->StepSeconds(Load() + 0.05);
  EXPECT_TRUE(ScriptRunner::Apply((*commands)[0]));  // kept for the next video
  std::optional<Result> got;
  // The video has loaded by now, so the show does not fail for want of one. The kept "skipped" is
  // its answer, and it arrives before Show returns.
  RewardedVideo::Show(GameConst::REWARD_ADS_PLACEMENT_ID, [&](Result r) { got = r; });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Result::Skipped);
  EXPECT_FALSE(ScriptRunner::Apply((*commands)[1])) << "no interstitial on screen";
}

}  // namespace
}  // namespace qf::test
