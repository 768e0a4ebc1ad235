#include "flow/WorldManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/GameCalcUtil.h"
#include "core/GameConst.h"
#include "core/MyImageUtil.h"
#include "core/MyNodeUtil.h"
#include "core/RandomManager.h"
#include "flow/InputPanelManager.h"
#include "flow/StageManager.h"
#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/services/RewardedVideo.h"
#include "platform/ui/UiImage.h"
#include "ranking/RankingBoard.h"
#include "services/AdNetworkManager.h"
#include "services/AudioManager.h"
#include "services/ShareRoutine.h"
#include "shop/AdCoinButton.h"
#include "shop/AdGuardBlock.h"
#include "shop/RewardResultBar.h"
#include "shop/ShopItemId.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/UnitHero.h"
#include "tower/UnitMonster.h"
#include "tower/UnitSpriteMaster.h"
#include "ui/InfoBoard.h"
#include "ui/OptionBoard.h"
#include "ui/ResultBoard.h"
#include "ui/ScoreProgressRing.h"

namespace qf {

namespace {

SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame step

void WorldManager::CheckWiring(WiringCheck& w) const {
  w.need(INPUT_PANEL_MANAGER, "INPUT_PANEL_MANAGER");
  w.need(SCORE_PROGRESS_RING, "SCORE_PROGRESS_RING");

  w.need(INFO_BOARD, "INFO_BOARD").need(RESULT_BOARD, "RESULT_BOARD");
  w.need(RESULT_BUTTONS, "RESULT_BUTTONS").need(BTN_AD_COIN, "BTN_AD_COIN");
  w.need(REWARD_RESULT_BAR, "REWARD_RESULT_BAR").need(SHOP_BUTTON, "SHOP_BUTTON");
  w.need(SHOP_INTRODUCTION, "SHOP_INTRODUCTION").need(IMG_CURTAIN, "IMG_CURTAIN");
  w.need(STAGE_MANAGER, "STAGE_MANAGER").need(FLOOR_MANAGER, "FLOOR_MANAGER");
  w.need(UNIT_HERO, "UNIT_HERO").need(AD_GUARD_BLOCK, "AD_GUARD_BLOCK");
  w.need(OPTION_BOARD, "OPTION_BOARD").need(RANKING_BOARD, "RANKING_BOARD");
}

void WorldManager::InitWorldManager() {
  mPresenter = RunPresenter(UNIT_HERO, FLOOR_MANAGER, STAGE_MANAGER);
  ChangeState(STATE::TITLE_OPEN);
}

void WorldManager::UpdateWorldManager(float deltaTime) {
  // While the option board is open the world stands still: these are no frames of the run.
  if (OPTION_BOARD->IsOpenOptionBoard()) return;
  // The run steps in whole microseconds, as its record keeps them.
  const uint32_t micros = RunRecord::ToMicros(deltaTime);
  deltaTime = RunRecord::Seconds(micros);

  // The rules run on after the hero's death (the action clock paces the death and the next
  // run's first command), but only the frames until the death are the run's.
  const bool live = mRecordingOn;
  RunRules::FrameResult frame;
  mRules.Frame(deltaTime, &frame);
  if (live) mRecording.frameMicros.push_back(micros);
  mPresenter.ShowFrame(mRules, frame, deltaTime);
  if (IsRunState(mState)) ShowRunFrame(frame);
  else UpdateByState(deltaTime);
  if (live) FollowRun();
}

void WorldManager::UpdateWorldManagerBySec() {
  INFO_BOARD->UpdatePlayTime(Record().mTotalPlayTime);
}

void WorldManager::BackKeyAction() {
  if (OPTION_BOARD->IsOpenOptionBoard()) OPTION_BOARD->BtnCloseOptionBoard();
  else OPTION_BOARD->BtnOpenOptionBoard();
}

bool WorldManager::IsAbleResultButton() const {
  return mState == STATE::RESULT_OPEN || mState == STATE::RESULT_MAIN;
}

void WorldManager::BtnResultClose() { ChangeState(STATE::RESULT_CLOSE); }

void WorldManager::OpenRankingBoard() {
  // Once the retry runs, the result is about to be reset for the next run.
  if (!IsAbleResultButton()) return;
  RANKING_BOARD->OpenRankingBoard(mResultData, GetRunRecord());
}

void WorldManager::DoTweet() {
  if (!IsAbleResultButton()) return;
  PlaySe(SoundId::ID::SE_OK);
  Tweet();
}

// Capture the screen, wait for the picture, then hand it to the share sheet; the routine lives
// on the world's node and ends with the scene.
void WorldManager::Tweet() { ShareRoutine::Start(GetNode()); }

// ---------------------------------------------------------------------------------------------
// States

const WorldManager::StateRow& WorldManager::Row(STATE state) {
  using W = WorldManager;
  static constexpr StateRow ROWS[] = {
      {"ZERO", nullptr, nullptr},
      // The run's states step with the rules (ShowRunFrame).
      {"TITLE_OPEN", &W::EnterTitleOpen, nullptr},
      {"TITLE_MAIN", nullptr, nullptr},
      {"GAME_START", &W::EnterGameStart, nullptr},
      {"GAME_MAIN", nullptr, nullptr},
      {"GAME_DAMAGE", &W::EnterGameDamage, &W::UpdateGameDamage},
      {"GAME_OVER", &W::EnterGameOver, &W::UpdateGameOver},
      {"RESULT_OPEN", &W::EnterResultOpen, &W::UpdateResultOpen},
      {"RESULT_MAIN", nullptr, nullptr},  // waits for a button
      {"RESULT_CLOSE", &W::EnterResultClose, &W::UpdateResultClose},
      {"RETRY", &W::EnterRetry, &W::UpdateRetry},
  };
  static_assert(std::size(ROWS) == static_cast<size_t>(STATE::RETRY) + 1);
  const auto i = static_cast<size_t>(state);
  return i < std::size(ROWS) ? ROWS[i] : ROWS[0];
}

const char* WorldManager::StateName(STATE state) { return Row(state).name; }

void WorldManager::ChangeState(STATE state) {
  mState = state;
  mStateTime = 0;
  if (const auto enter = Row(state).enter) (this->*enter)();
  mStateCount = mStateTime;
  if (onStateChanged) onStateChanged(state);
}

void WorldManager::UpdateByState(float deltaTime) {
  float r = 0;
  if (mStateCount > 0) {
    mStateCount = std::max(0.0f, mStateCount - deltaTime);
    if (mStateTime > 0) r = mStateCount / mStateTime;
  }
  if (const auto update = Row(mState).update) (this->*update)(deltaTime, r);
}

// The run's states as the rules step them: the curtain and the shop button follow the phase's
// timer, and the world enters the state the rules entered.
void WorldManager::ShowRunFrame(const RunRules::FrameResult& frame) {
  const float r = frame.phaseRatio;
  switch (frame.steppedPhase) {
    case RunRules::PHASE::TITLE_OPEN:
      // The curtain opens while the shop button grows in.
      if (!frame.phaseChanged) {
        SetCurtainScaleY(r);
        const float s = r > 0.5f ? 0.0f : 1 - 2 * r;
        MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, s, s);
        return;
      }
      SetCurtainScaleY(0);
      MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, 1, 1);
      ChangeState(STATE::TITLE_MAIN);
      return;
    case RunRules::PHASE::TITLE_MAIN:
      // The title's demo: the hero hops in place, the monsters act with it and the panels flash
      // in turn, until the player's first step forward starts the run.
      if (frame.demoHop) INPUT_PANEL_MANAGER->DoDemoFlash();
      if (frame.phaseChanged) ChangeState(STATE::GAME_START);
      return;
    case RunRules::PHASE::GAME_START:
      // The shop button shrinks away.
      if (!frame.phaseChanged) {
        MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, r, r);
        return;
      }
      SHOP_BUTTON->SetActive(false);
      ChangeState(STATE::GAME_MAIN);
      return;
    case RunRules::PHASE::GAME_MAIN:
      if (frame.caughtHero) ChangeState(STATE::GAME_DAMAGE);
      return;
    case RunRules::PHASE::OVER: return;
  }
}

// TITLE_OPEN: a new run is laid out behind the curtain.
void WorldManager::EnterTitleOpen() {
  CheckHiddenVisual();
  SetCurtainScaleY(1);
  StartNewRun();
  ShowTitleScreen();
}

// A player named after the hidden visual gets it, checked at every title.
void WorldManager::CheckHiddenVisual() {
  const std::string& name = Record().mPlayerName;
  const bool pelmora =
      name.find("ペルモラ") != std::string::npos || name.find("胡桃餅") != std::string::npos;
  UnitSpriteMaster::SetPelmoraVisual(pelmora);
}

// A new tower: the hero in the worn skins at floor 1, step 0, a fresh result and no magma.
void WorldManager::StartNewRun() {
  mProgressBunbo = RunState::NewRun(Record().mBestScore).mProgressBunbo;
  LayOut(MakeSetup(true, 0));
  mPresenter.ShowLayout(mRules);
  if (onFloorsInitialised) onFloorsInitialised(1 - 5, 1 + 5);
}

// The title's widgets: the header texts from the record, the result panel hidden, the shop
// button (still at scale 0) with its hint, and the runs left until the next full-screen advert.
void WorldManager::ShowTitleScreen() {
  SystemSaveData& record = Record();
  SCORE_PROGRESS_RING->InitProgressRing();
  INFO_BOARD->UpdatePlayTime(record.mTotalPlayTime);
  INFO_BOARD->UpdateBestScore(record.mBestScore);
  INFO_BOARD->UpdateCoinNum(record.mCoinNum);
  RESULT_BOARD->GetNode()->SetActive(false);
  RESULT_BUTTONS->SetActive(false);
  SHOP_BUTTON->SetActive(true);
  UpdateShopIntroduction();
  MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, 0, 0);
  AD_GUARD_BLOCK->InitAdGuardBlock(record.CalcRestPlayNumForAd());
  // The next full-screen advert loads in the background during the run.
  AdNetworkManager& ads = AdNetworkManager::Instance();
  if (!ads.IsLoadedInterstitial()) ads.LoadInterstitial(0);
}

// GAME_START: the run counts as started (the rules put the magma guards in force).
void WorldManager::EnterGameStart() {
  AD_GUARD_BLOCK->DoAction();
  PlaySe(SoundId::ID::SE_THROW_BLOCK);
  Record().AddTotalPlayNum();
  AudioManager::Instance().PlayBgm(SoundId::ID::BGM_BATTLE, true);
}

// GAME_MAIN: play time and magma run until the hero dies (a command or the magma enters
// GAME_DAMAGE).

// GAME_DAMAGE: the hero's death plays out; a death on the title takes the shop button too.
void WorldManager::EnterGameDamage() {
  mStateTime = GAME_DAMAGE_TIME;
  AudioManager::Instance().StopBgm();
  SHOP_BUTTON->SetActive(false);
}

void WorldManager::UpdateGameDamage(float, float r) {
  if (!(r > 0)) ChangeState(STATE::GAME_OVER);
}

// GAME_OVER: the half-dark curtain closes to the game-over jingle.
void WorldManager::EnterGameOver() {
  SetCurtainScaleY(0);
  SetCurtainOpacity(RESULT_CURTAIN_OPACITY);
  mStateTime = GAME_OVER_CURTAIN_TIME;
  AudioManager::Instance().PlayBgm(SoundId::ID::JINGLE_GAME_OVER, false);
}

void WorldManager::UpdateGameOver(float, float r) {
  if (r > 0) {
    SetCurtainScaleY(1 - r);
    return;
  }
  SetCurtainScaleY(1);
  ChangeState(STATE::RESULT_OPEN);
}

// RESULT_OPEN: the best score is settled and the result panel opens, then its buttons.
void WorldManager::EnterResultOpen() {
  SystemSaveData& record = Record();
  mStateTime = RESULT_OPEN_TIME;
  RESULT_BOARD->GetNode()->SetActive(true);
  MyNodeUtil::SetLocalScaleXY(RESULT_BOARD->GetNode(), 1, 0);
  if (record.UpdateBestScore(mResultData.mScore)) {
    INFO_BOARD->UpdateBestScore(mResultData.mScore);
    mResultData.mNewRecordFlg = true;
  }
  RESULT_BOARD->InitResultBoard(mResultData);
  RESULT_BUTTONS->SetActive(true);
  REWARD_RESULT_BAR->HideRewardResultBar();
  OfferAdCoinBonus();
  MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 0);
  if (onResultOpened) onResultOpened(mResultData);
}

// The coin bonus button shows now and then when a rewarded video is ready. A run followed by a
// full-screen advert never offers the video too.
void WorldManager::OfferAdCoinBonus() {
  bool offer = RewardedVideo::IsSupported() &&
               RewardedVideo::IsReady(GameConst::REWARD_ADS_PLACEMENT_ID) &&
               !Record().IsShowAdPlayNum();
  if (offer) {
    RandomManager::Instance().CheckSeed();
    offer = RandomManager::Instance().GetRand() < GameConst::REWARD_ADS_RATIO;
  }
  BTN_AD_COIN->GetNode()->SetActive(offer);
  if (offer) BTN_AD_COIN->InitAdCoinButton(mResultData.mCoin);
}

void WorldManager::UpdateResultOpen(float, float r) {
  Node* board = RESULT_BOARD->GetNode();
  // 0.15 s still, 0.15 s the board opens, 0.15 s still, 0.15 s the buttons open.
  if (r > 0.75f) return;
  if (r > 0.5f) {
    MyNodeUtil::SetLocalScaleXY(board, 1, 1 - (r - 0.5f) * 4);
    MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 0);
  } else if (r > 0.25f) {
    MyNodeUtil::SetLocalScaleXY(board, 1, 1);
    MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 0);
  } else if (r > 0) {
    MyNodeUtil::SetLocalScaleXY(board, 1, 1);
    MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 1 - 4 * r);
  } else {
    MyNodeUtil::SetLocalScaleXY(board, 1, 1);
    MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 1);
    ChangeState(STATE::RESULT_MAIN);
  }
}

// RESULT_CLOSE (the retry button): board and buttons shrink away.
void WorldManager::EnterResultClose() {
  mStateTime = RESULT_CLOSE_TIME;
  MyNodeUtil::SetLocalScaleXY(RESULT_BOARD->GetNode(), 1, 1);
  SCORE_PROGRESS_RING->SetProgressRatio(0);
}

void WorldManager::UpdateResultClose(float, float r) {
  Node* board = RESULT_BOARD->GetNode();
  MyNodeUtil::SetLocalScaleXY(board, 1, r);  // r ends at 0: both closed
  MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, r);
  if (!(r > 0)) ChangeState(STATE::RETRY);
}

// RETRY: the curtain darkens; then every few runs a full-screen advert, when one has loaded,
// else the title music, and the next title opens.
void WorldManager::EnterRetry() { mStateTime = RETRY_CURTAIN_TIME; }

void WorldManager::UpdateRetry(float, float r) {
  if (r > 0) {
    SetCurtainOpacity(0.5f + 0.5f * (1 - r));
    return;
  }
  AdNetworkManager& ads = AdNetworkManager::Instance();
  if (Record().IsShowAdPlayNum() && ads.IsLoadedInterstitial()) {
    Global::Instance().GetShareData().mRankingDataDownloadReserveFlg = true;
    ads.ShowInterstitial();
  } else {
    AudioManager::Instance().PlayBgm(SoundId::ID::BGM_TITLE, true);
  }
  SetCurtainOpacity(1);
  ChangeState(STATE::TITLE_OPEN);
}

// The hint beside the shop button shows when the player can just afford something: coins at
// least the price and at most 50 over it, for the first good on sale that qualifies.
void WorldManager::UpdateShopIntroduction() {
  SystemSaveData& record = Record();
  for (int i = ShopItemId::WEAPON_SKIN; i <= ShopItemId::AD_GUARD; ++i) {
    const int price = ShopItemId::CalcPrice(static_cast<ShopItemId::ID>(i), record);
    if (price < 1) continue;
    if (record.mCoinNum >= price && record.mCoinNum - price <= 50) {
      SHOP_INTRODUCTION->SetActive(true);
      return;
    }
  }
  SHOP_INTRODUCTION->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Hero commands

void WorldManager::BtnHeroMoveEx(bool frontFlg) {
  mPendingCommand = frontFlg ? "front" : "back";
  BtnHeroMove(frontFlg == GameCalcUtil::IsLeftDirFloor(mRules.FloorNum()));
  mPendingCommand = nullptr;
}

void WorldManager::BtnHeroMove(bool leftFlg) {
  const char* name = mPendingCommand ? mPendingCommand : (leftFlg ? "left" : "right");
  HeroCommand(leftFlg ? RunCommand::LEFT : RunCommand::RIGHT, name);
}

void WorldManager::BtnHeroHop() { HeroCommand(RunCommand::HOP, "hop"); }

// The rules judge the command (refused outside the title's demo and play); the world records
// it, shows it, and pays what the run paid into the record.
void WorldManager::HeroCommand(RunCommand command, const char* name) {
  const bool live = mRecordingOn;
  RunRules::CommandResult result;
  if (!mRules.Command(command, &result)) return;
  if (live) {
    const auto frame = static_cast<uint32_t>(mRecording.frameMicros.size());
    mRecording.commands.push_back({frame, command});
  }
  mPresenter.ShowCommand(mRules, result);

  if (result.leftFloor) {
    SystemSaveData& record = Record();
    record.AddCoin(result.coins);
    INFO_BOARD->UpdateCoinNum(record.mCoinNum);
    if (onFloorsInitialised) onFloorsInitialised(result.newTopFloor, result.newTopFloor);
  }
  if (result.heroMoved) {
    const int position = mRules.FloorNum() * 10 + mRules.StepNum();
    SCORE_PROGRESS_RING->SetProgressRatio(static_cast<float>(position - 10) / mProgressBunbo);
  }
  if (result.death) ChangeState(STATE::GAME_DAMAGE);
  if (live) FollowRun();
  ReportMove(name);
}

void WorldManager::ReportMove(const char* command) {
  if (onMoveAccepted) onMoveAccepted(command);
}

// ---------------------------------------------------------------------------------------------
// The run

// What the rules of the next run read: a seed drawn from the game's random service (so a
// --seed run repeats), the record's guards and worn skins, and the action clock as the last run
// left it.
RunSetup WorldManager::MakeSetup(bool titleOpening, float demoTimeLeft) const {
  const SystemSaveData& record = Record();
  RandomManager& random = RandomManager::Instance();
  const auto high = static_cast<uint32_t>(random.GetIntRand(INT32_MIN, INT32_MAX));
  const auto low = static_cast<uint32_t>(random.GetIntRand(INT32_MIN, INT32_MAX));
  RunSetup setup;
  setup.seed = (static_cast<uint64_t>(high) << 32) | low;
  setup.magmaGuardNum = record.mMagmaGuardNum;
  setup.weaponSkin = record.GetSkinWeaponId();
  setup.armorSkin = record.GetSkinArmorId();
  setup.clock = mRules.Clock();
  setup.titleOpening = titleOpening;
  setup.demoTimeLeft = demoTimeLeft;
  return setup;
}

// A new tower: fresh rules, a fresh record of the run, and no record of an ended run.
void WorldManager::LayOut(const RunSetup& setup) {
  mRules = RunRules(setup);
  mResultData = mRules.State().mResultData;
  mRecording = RunRecord{};
  mRecording.setup = setup;
  mRecording.frameMicros.reserve(4096);
  mRecordingOn = true;
  mRunRecord = RunRecord{};
  mHasRunRecord = false;
  mRunEndHash = 0;
}

// After each frame and command of the run: the result follows the rules, and the hero's death
// closes the run's record.
void WorldManager::FollowRun() {
  mResultData = mRules.State().mResultData;
  if (!mRules.IsOver()) return;
  mRunRecord = std::move(mRecording);
  mRecording = RunRecord{};
  mHasRunRecord = true;
  mRunEndHash = mRules.StateHash();
  mRecordingOn = false;
}

void WorldManager::SetMonsterForTest(int stepNum, const MonsterRules& rules) {
  mRules.SetMonsterForTest(mRules.FloorNum(), stepNum, rules);
  if (Floor* base = FLOOR_MANAGER->GetBaseFloor())
    if (UnitMonster* unit = base->GetTargetMonster(stepNum)) unit->ShowRules(rules);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void WorldManager::SetCurtainScaleY(float y) {
  MyNodeUtil::SetLocalScaleY(IMG_CURTAIN->GetNode(), y);
}

void WorldManager::SetCurtainOpacity(float a) { MyImageUtil::SetOpacity(IMG_CURTAIN, a); }

// The shop closed over the title's demo: the tower is laid out again with the record's new
// skins and guards, and the demo hops on to its beat.
void WorldManager::RelayAfterShop(int restPlayNumForAd) {
  LayOut(MakeSetup(false, mRules.PhaseCount()));
  mPresenter.ShowRelayout(mRules);
  if (onFloorsInitialised) onFloorsInitialised(1 - 5, 1 + 5);
  AD_GUARD_BLOCK->InitAdGuardBlock(restPlayNumForAd);
  SHOP_INTRODUCTION->SetActive(false);
}

}  // namespace qf
