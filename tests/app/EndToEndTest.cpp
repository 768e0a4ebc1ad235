// The whole game as a new player meets it, headless, frame by frame: the first launch into the
// tutorial, a run, the result, the ranking board with a score sent to the real server on
// loopback and the player's own run watched back from it, the share sheet, the options with a
// layout change and a language switch, and more runs in Japanese up to the full-screen advert.
// Every screen is written to build/<preset>/screenshots/e2e_*.png for people to look at.
#include <cstdlib>
#include <string>

#include "flow/InputPanelManager.h"
#include "flow/ReplayBoard.h"
#include "flow/TutorialSceneManager.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/BackendService.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiText.h"
#include "ranking/RankingRecordPanel.h"
#include "shop/ShopBoard.h"
#include "support/BoardsFixture.h"
#include "support/Screens.h"
#include "support/ServerProcess.h"
#include "ui/InputPatternButton.h"

namespace qf::test {
namespace {

// A shown button with this node name, depth first (as a finger finds it on the screen).
UiButton* FindButton(const Node& n, const std::string& name) {
  if (!n.ActiveSelf()) return nullptr;
  if (n.Name() == name)
    if (auto* b = n.GetComponent<UiButton>()) return b;
  for (auto& ch : n.Children())
    if (auto* b = FindButton(*ch, name)) return b;
  return nullptr;
}

class EndToEndTest : public BoardsTest {
 protected:
  static constexpr float kE2eDt = 1.0f / 30.0f;

  void Click(const std::string& name) {
    UiButton* b = FindButton(Scenes::Root(), name);
    ASSERT_NE(b, nullptr) << "no shown button " << name;
    b->Click();
    app->Step(1);
  }
  // Writes the screen for people to look at; it must show what `shows` says.
  void Shot(const std::string& screen, Screen shows) {
    ASSERT_TRUE(app->SavePng(ScreenshotPath("e2e_" + screen + "_" + lang + ".png")));
    EXPECT_TRUE(Shows(Picture::Of(*app), shows)) << screen << " (" << lang << ")";
  }
  // Steps until `done` holds, at most `seconds` of game time.
  template <class F>
  bool StepUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kE2eDt) && !done(); ++i) app->Step(1);
    return done();
  }
  void FindBoards() {
    world = Scenes::Root().GetComponentInChildren<WorldManager>(true);
    option = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
    ranking = Scenes::Root().GetComponentInChildren<RankingBoard>(true);
    replay = Scenes::Root().GetComponentInChildren<ReplayBoard>(true);
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(option, nullptr);
    ASSERT_NE(ranking, nullptr);
  }

  // The tutorial's three moves and its start button; ends on the main scene's title.
  void PlayTutorial() {
    ASSERT_TRUE(StepUntil([] { return Scenes::Current() == "TutorialScene"; }, 2));
    app->StepSeconds(0.5);
    Shot("tutorial", Screen::Tutorial);
    for (const char* b : {"right", "left", "hop", "right"}) {
      Click(b);
      app->StepSeconds(0.4);
    }
    Click("start");
    ASSERT_TRUE(StepUntil([] { return Scenes::Current() == "MainScene"; }, 2));
    app->Step(2);
    FindBoards();
    ASSERT_TRUE(StepUntil([&] { return world->GetState() == WorldManager::STATE::TITLE_MAIN; }, 2));
  }

  // One step forward, then the magma; ends on the result.
  void PlayRun() {
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);
    world->BtnHeroMove(false);
    app->StepSeconds(1);
    ASSERT_NE(world->GetState(), WorldManager::STATE::TITLE_MAIN);
    ASSERT_TRUE(
        StepUntil([&] { return world->GetState() == WorldManager::STATE::RESULT_MAIN; }, 90));
  }

  void Retry() {
    Click("retry");
    ASSERT_TRUE(StepUntil([&] { return world->GetState() == WorldManager::STATE::TITLE_MAIN; }, 4));
  }

  int CountAdCalls(const char* ad, const char* call) {
    int n = 0;
    for (const auto& c : AdNetwork::Calls())
      if (c.value("ad", "") == ad && c.value("call", "") == call) ++n;
    return n;
  }

  std::string lang = "en";
  ReplayBoard* replay = nullptr;
};

TEST_F(EndToEndTest, NewPlayerPlaysTheWholeGame) {
  StartApp("en", kE2eDt);
  ServerProcess server(dir);
  ASSERT_TRUE(server.Running()) << "the ranking server did not start (see " << dir
                                << "/server.log)";
  BackendService::Settings settings;
  settings.url = server.Url();
  settings.applicationKey = E2E_APP_KEY;
  settings.clientKey = E2E_CLIENT_KEY;
  BackendService::Instance().Configure(settings);

  // First launch: the boot scene sends a new player to the tutorial.
  app->LoadScene("PreTitleScene");
  PlayTutorial();
  app->StepSeconds(0.6);
  Shot("title", Screen::Tower);

  // A run, its result.
  PlayRun();
  Shot("result", Screen::Result);
  const ResultData& run = world->GetResultData();
  EXPECT_TRUE(run.mNewRecordFlg);
  EXPECT_EQ(Record().mTotalPlayNum, 1);

  // The ranking: the form offers the new best; a Japanese name is typed and sent.
  Click("ranking");
  ASSERT_TRUE(ranking->IsOpenRankingBoard());
  ASSERT_TRUE(ranking->IsScoreSendBoardShown());
  EXPECT_EQ(ranking->TXT_OLD_SCORE->Text(), "－");
  ranking->IF_PLAYER_NAME->Focus();
  app->Type("くるみ");
  EXPECT_EQ(ranking->IF_PLAYER_NAME->Text(), "くるみ");
  Shot("ranking_form", Screen::RankingForm);
  Click("send");
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  // Registration, the save, then the download chain, all on the real server; the record takes
  // the name once the server has confirmed the row.
  ASSERT_TRUE(StepUntil([&] { return ranking->GetTopRowNum() >= 1; }, 20))
      << "no ranking rows came back (server log in " << dir << ")";
  EXPECT_EQ(Record().mPlayerName, "くるみ");
  EXPECT_EQ(Record().mSentScore, run.mScore);
  EXPECT_FALSE(ranking->IsScoreSendBoardShown());
  EXPECT_NE(Record().mBackendUuid1, 0);
  EXPECT_EQ(ranking->TXT_MY_RANK->Text(), "1");
  EXPECT_TRUE(ranking->IMG_BLINK_PANEL->GetNode()->ActiveSelf());
  EXPECT_NE(ranking->LIST_RANKING_RECORD[0]->TXT_LABEL->Text().find("くるみ"), std::string::npos);
  app->StepSeconds(0.5);
  Shot("ranking", Screen::RankingList);

  // The player's own row: its run, as the server keeps it, plays back to the run's result.
  const ResultData sent = run;
  Click("RankingRecordPanel");
  ASSERT_TRUE(StepUntil([&] { return replay->IsOpenReplayBoard(); }, 10))
      << "the run did not come back (" << ranking->TXT_RUN_HINT->Text() << ")";
  app->StepSeconds(1);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("e2e_replay_" + lang + ".png")));
  EXPECT_GT(Picture::Of(*app).Share(0, 0, 200, 356, IsTowerBrick), 0.12);
  ASSERT_TRUE(StepUntil([&] { return replay->IsReplayOver(); }, 120));
  app->StepSeconds(0.5);
  Shot("replay_result", Screen::Result);
  const RunOutcome watched = replay->GetReplayOutcome();
  EXPECT_EQ(watched.score, sent.mScore);
  EXPECT_EQ(watched.coin, sent.mCoin);
  EXPECT_EQ(watched.playTime, sent.mPlayTime);
  EXPECT_EQ(watched.attacker, sent.mAttackerMnsId);
  EXPECT_EQ(watched.lastMoveDir, sent.mLastMoveDir);
  Click("replayclose");
  EXPECT_FALSE(replay->IsOpenReplayBoard());
  EXPECT_TRUE(ranking->IsOpenRankingBoard());
  EXPECT_EQ(world->GetResultData(), sent);

  Click("rankingclose");
  EXPECT_FALSE(ranking->IsOpenRankingBoard());

  // Sharing from the result.
  ShareSheet::SetOverlayEnabled(true);
  const size_t shares = ShareSheet::Calls().size();
  Click("share");
  ASSERT_TRUE(StepUntil([&] { return ShareSheet::Calls().size() > shares; }, 6));
  app->Step(2);
  Shot("share", Screen::Share);
  ShareSheet::CloseOverlay();
  app->Step(1);

  // Options: a new layout takes effect when the board closes.
  Click("option");
  ASSERT_TRUE(option->IsOpenOptionBoard());
  Shot("option", Screen::OptionTop);
  option->LIST_INPUT_PATTERN_BTN[7]->GetNode()->GetComponent<UiButton>()->Click();
  Click("optionclose");
  auto* panels = Scenes::Root().GetComponentInChildren<InputPanelManager>(true);
  EXPECT_EQ(panels->GetTypeIndex(), 7);
  EXPECT_EQ(Record().mInputTypeIndex, 7);

  // Retry; on the title the shop sells a weapon skin (the coins are a gift of the test: a
  // first run on the first floor earns none).
  Record().AddCoin(1000);
  Retry();
  auto* shop = Scenes::Root().GetComponentInChildren<ShopBoard>(true);
  ASSERT_NE(shop, nullptr);
  Click("shop");
  ASSERT_TRUE(shop->IsOpenShopBoard());
  const int weapons = Record().CalcHasWeaponNum();
  Click("buy_weapon_skin");
  app->StepSeconds(1);
  EXPECT_EQ(Record().CalcHasWeaponNum(), weapons + 1);
  EXPECT_LT(Record().mCoinNum, 1000);
  Shot("shop", Screen::Board);
  // Whatever the new-item announcement shows, the back key opens the options over the shop.
  world->BackKeyAction();
  EXPECT_TRUE(option->IsOpenOptionBoard());
  world->BackKeyAction();
  shop->BtnCloseShopBoard();
  app->Step(2);
  EXPECT_FALSE(shop->IsOpenShopBoard());

  // Then switch to Japanese from the title: the game boots again, and with one run started the
  // tutorial comes once more.
  Click("option");
  Click("language");
  EXPECT_FALSE(Global::Instance().IsEnglish());
  EXPECT_EQ(Record().mLanguage, 2);
  lang = "ja";
  PlayTutorial();
  app->StepSeconds(0.6);
  Shot("title", Screen::Tower);

  // Runs two and three; the third is followed by the full-screen advert.
  PlayRun();
  Shot("result", Screen::Result);
  Click("ranking");
  app->StepSeconds(0.5);
  Shot("ranking", Screen::RankingList);
  Click("rankingclose");
  Click("option");
  Shot("option", Screen::OptionTop);
  Click("optionclose");
  Retry();
  EXPECT_EQ(Record().mTotalPlayNum, 2);
  PlayRun();
  EXPECT_EQ(Record().mTotalPlayNum, 3);
  EXPECT_TRUE(Record().IsShowAdPlayNum());
  AdNetwork::SetOverlayEnabled(true);
  const int shown = CountAdCalls("interstitial", "show");
  Click("retry");
  ASSERT_TRUE(StepUntil([&] { return CountAdCalls("interstitial", "show") > shown; }, 4))
      << "no full-screen advert after the third run";
  app->Step(2);
  Shot("interstitial", Screen::HouseAdvert);
  // The advert run asks the ranking board for fresh lists.
  EXPECT_TRUE(Share().mRankingDataDownloadReserveFlg);
  app->StepSeconds(2.5);
  AdNetwork::CloseInterstitial();
  EXPECT_TRUE(StepUntil([&] { return world->GetState() == WorldManager::STATE::TITLE_MAIN; }, 10));
}

}  // namespace
}  // namespace qf::test
