#include "flow/WorldManager.h"

#include <algorithm>
#include <cstddef>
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

using ACTION = UnitHero::ACTION;
using MSTATE = UnitMonster::STATE;

SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }

bool IsStanding(MSTATE state) {
  return state == MSTATE::STAND_LIGHT || state == MSTATE::STAND_HEAVY ||
         state == MSTATE::STAND_GUARD;
}

// What stands on a step, as a move sees it: no monster is a passable step.
struct StepMonster {
  MonsterId::ID id;
  MSTATE state;
};

StepMonster MonsterOn(Floor* floor, int step) {
  UnitMonster* m = floor ? floor->GetTargetMonster(step) : nullptr;
  if (!m) return {MonsterId::ID::ZERO, MSTATE::THROUGH};
  return {m->GetMonsterId(), m->GetState()};
}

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

void WorldManager::InitWorldManager() { ChangeState(STATE::TITLE_OPEN); }

void WorldManager::UpdateWorldManager(float deltaTime) {
  // While the option board is open the world stands still.
  if (OPTION_BOARD->IsOpenOptionBoard()) return;
  mClock.Tick(deltaTime);
  UpdateByState(deltaTime);

  float ratio = 0;
  if (mClock.Run(deltaTime, ratio)) {
    UNIT_HERO->UpdateObj(ratio);
    FLOOR_MANAGER->UpdateFloorManager(ratio);
  }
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
  RANKING_BOARD->OpenRankingBoard(mRun.mResultData);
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
      {"TITLE_OPEN", &W::EnterTitleOpen, &W::UpdateTitleOpen},
      {"TITLE_MAIN", &W::EnterTitleMain, &W::UpdateTitleMain},
      {"GAME_START", &W::EnterGameStart, &W::UpdateGameStart},
      {"GAME_MAIN", nullptr, &W::UpdateGameMain},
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

// TITLE_OPEN: a new run is laid out behind the curtain, which opens while the shop button grows
// in.
void WorldManager::EnterTitleOpen() {
  CheckHiddenVisual();
  SetCurtainScaleY(1);
  mStateTime = TITLE_OPEN_TIME;
  StartNewRun();
  ShowTitleScreen();
}

void WorldManager::UpdateTitleOpen(float, float r) {
  if (r > 0) {
    SetCurtainScaleY(r);
    const float s = r > 0.5f ? 0.0f : 1 - 2 * r;
    MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, s, s);
    return;
  }
  SetCurtainScaleY(0);
  MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, 1, 1);
  ChangeState(STATE::TITLE_MAIN);
}

// A player named after the hidden visual gets it, checked at every title.
void WorldManager::CheckHiddenVisual() {
  const std::string& name = Record().mPlayerName;
  const bool pelmora =
      name.find("ペルモラ") != std::string::npos || name.find("胡桃餅") != std::string::npos;
  UnitSpriteMaster::SetPelmoraVisual(pelmora);
}

// The hero in the worn skins at floor 1, step 0, a fresh result and no magma.
void WorldManager::StartNewRun() {
  SystemSaveData& record = Record();
  UNIT_HERO->InitObj();
  UNIT_HERO->SetWeaponSkin(static_cast<WeaponId::ID>(record.mSkinWeaponId));
  UNIT_HERO->SetArmorSkin(static_cast<ArmorId::ID>(record.mSkinArmorId));
  UNIT_HERO->SetLeftFlg(false);  // floor 1 is walked to the right

  mRun = RunState::NewRun(record.mBestScore);
  FLOOR_MANAGER->InitFloorManager(1);
  if (onFloorsInitialised) onFloorsInitialised(1 - 5, 1 + 5);
  UNIT_HERO->SetPos(1, 0, 0);
  STAGE_MANAGER->InitStageManager();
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

// TITLE_MAIN, the title's demo: the hero hops in place, the monsters act with it and the panels
// flash in turn, until the player's first step forward starts the run.
void WorldManager::EnterTitleMain() {
  mStateTime = TITLE_DEMO_HOP_TIME;
  mClock.Restart();
}

void WorldManager::UpdateTitleMain(float, float) {
  if (mRun.mStepNum > 0) {
    ChangeState(STATE::GAME_START);
    return;
  }
  if (mStateCount > 0) return;
  mStateCount = mStateTime = TITLE_DEMO_HOP_TIME;
  FLOOR_MANAGER->UpdateMagmaVolume(0, 0, TITLE_DEMO_HOP_TIME);
  UNIT_HERO->SetAction(ACTION::HOP);
  FLOOR_MANAGER->UpdateMonstersActionTurn();
  mClock.Restart();
  INPUT_PANEL_MANAGER->DoDemoFlash();
}

// GAME_START: the run counts as started; the shop button shrinks away.
void WorldManager::EnterGameStart() {
  SystemSaveData& record = Record();
  mRun.mMagmaGuardNum = static_cast<float>(record.mMagmaGuardNum);
  mStateTime = GAME_START_TIME;
  AD_GUARD_BLOCK->DoAction();
  PlaySe(SoundId::ID::SE_THROW_BLOCK);
  record.AddTotalPlayNum();
  AudioManager::Instance().PlayBgm(SoundId::ID::BGM_BATTLE, true);
}

void WorldManager::UpdateGameStart(float, float r) {
  if (r > 0) {
    MyNodeUtil::SetLocalScaleXY(SHOP_BUTTON, r, r);
    return;
  }
  SHOP_BUTTON->SetActive(false);
  ChangeState(STATE::GAME_MAIN);
}

// GAME_MAIN: play time and magma run until the hero dies (a command or the magma enters
// GAME_DAMAGE).
void WorldManager::UpdateGameMain(float deltaTime, float) { UpdateMagma(deltaTime); }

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
  if (record.UpdateBestScore(mRun.mResultData.mScore)) {
    INFO_BOARD->UpdateBestScore(mRun.mResultData.mScore);
    mRun.mResultData.mNewRecordFlg = true;
  }
  RESULT_BOARD->InitResultBoard(mRun.mResultData);
  RESULT_BUTTONS->SetActive(true);
  REWARD_RESULT_BAR->HideRewardResultBar();
  OfferAdCoinBonus();
  MyNodeUtil::SetLocalScaleXY(RESULT_BUTTONS, 1, 0);
  if (onResultOpened) onResultOpened(mRun.mResultData);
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
  if (offer) BTN_AD_COIN->InitAdCoinButton(mRun.mResultData.mCoin);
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
  BtnHeroMove(frontFlg == GameCalcUtil::IsLeftDirFloor(mRun.mFloorNum));
  mPendingCommand = nullptr;
}

bool WorldManager::BtnBeforeProcess() {
  if (mState != STATE::TITLE_MAIN && mState != STATE::GAME_START && mState != STATE::GAME_MAIN)
    return true;
  if (mClock.IsRunning()) {
    // Finish the running animation first; this also clears monsters slain by it, so a fast
    // tap is judged against what the screen is about to show.
    UNIT_HERO->UpdateObj(0);
    FLOOR_MANAGER->UpdateFloorManager(0);
  }
  FLOOR_MANAGER->UpdateMonstersActionTurn();
  return false;
}

void WorldManager::BtnHeroMove(bool leftFlg) {
  const char* command = mPendingCommand ? mPendingCommand : (leftFlg ? "left" : "right");
  if (BtnBeforeProcess()) return;

  const bool goFront = leftFlg == GameCalcUtil::IsLeftDirFloor(mRun.mFloorNum);
  const int t = mRun.TargetStep(goFront);
  Floor* floor = FLOOR_MANAGER->GetBaseFloor();
  const StepMonster target = MonsterOn(floor, t);
  MSTATE state = target.state;
  if (!goFront && IsStanding(state)) state = MSTATE::ATTACK;  // backing into a monster is fatal

  bool death = false;
  switch (state) {
    case MSTATE::STAND_LIGHT:
      PlaySe(SoundId::ID::SE_SLASH);
      UNIT_HERO->SetAction(ACTION::ATTACK_THROUGH);
      SetHeroPos(mRun.mFloorNum, t);
      if (floor) floor->AttackToTargetMonster(t);
      break;
    case MSTATE::STAND_HEAVY:
      PlaySe(SoundId::ID::SE_SLASH);
      if (floor) floor->AttackToTargetMonster(t);
      death = BounceOff(floor);
      break;
    case MSTATE::STAND_GUARD:
      PlaySe(SoundId::ID::SE_GUARD);
      death = BounceOff(floor);
      break;
    case MSTATE::ATTACK:
      DieWalkingInto(target.id, goFront);
      death = true;
      break;
    default: StepTo(t, goFront); break;
  }

  BtnAfterProcess(death, goFront);
  ReportMove(command);
}

// A heavy or guarding monster throws the hero back onto its own step, which is fatal while the
// monster there strikes. True when the hero dies.
bool WorldManager::BounceOff(Floor* floor) {
  const StepMonster own = MonsterOn(floor, mRun.mStepNum);
  if (own.state != MSTATE::ATTACK) {
    UNIT_HERO->SetAction(ACTION::ATTACK_REFLECT);
    return false;
  }
  mRun.EndBy(own.id, 0);
  UNIT_HERO->SetAction(ACTION::DEATH_ATTACK);
  return true;
}

// Walking into a striking monster, or backing into any that stands. The hero dies where it
// stood; walking forward, the step it tried to enter counts for the score.
void WorldManager::DieWalkingInto(MonsterId::ID id, bool goFront) {
  UNIT_HERO->SetAction(goFront ? ACTION::DEATH_FRONT : ACTION::DEATH_BACK);
  mRun.EndBy(id, goFront ? 1 : -1);
  if (!goFront) return;
  if (mRun.ReachPosition(mRun.mFloorNum, mRun.mStepNum + 1))
    UpdateBackgroundStepVolume(mRun.mFloorNum, mRun.mStepNum + 1);
}

// A free step, or at an end of the floor a hop in place.
void WorldManager::StepTo(int t, bool goFront) {
  PlaySe(SoundId::ID::SE_STEP);
  if (t == mRun.mStepNum) {
    UNIT_HERO->SetAction(ACTION::HOP);
    return;
  }
  UNIT_HERO->SetAction(goFront ? ACTION::STEP_FRONT : ACTION::STEP_BACK);
  SetHeroPos(mRun.mFloorNum, t);
}

void WorldManager::BtnHeroHop() {
  if (BtnBeforeProcess()) return;

  const StepMonster own = MonsterOn(FLOOR_MANAGER->GetBaseFloor(), mRun.mStepNum);
  if (mRun.mStepNum == 8) {
    LeaveFloor();
    BtnAfterProcess(false, false);
  } else if (own.state == MSTATE::ATTACK) {
    mRun.EndBy(own.id, 0);
    UNIT_HERO->SetAction(ACTION::DEATH_HOP);
    BtnAfterProcess(true, false);
  } else {
    UNIT_HERO->SetAction(ACTION::HOP);
    PlaySe(SoundId::ID::SE_STEP);
    BtnAfterProcess(false, false);
  }
  ReportMove("hop");
}

// The exit hop: whatever stands on step 8, the hero leaves, the floor pays out, the pool moves
// up a floor and the stage scrolls.
void WorldManager::LeaveFloor() {
  if (Floor* here = FLOOR_MANAGER->GetFloor(mRun.mFloorNum)) {
    const int n = here->ChangeMonster2Coin();
    mRun.AddCoin(n);
    SystemSaveData& record = Record();
    record.AddCoin(n);
    INFO_BOARD->UpdateCoinNum(record.mCoinNum);
    PlaySe(SoundId::ID::SE_GET_COIN);
  }
  if (Floor* next = FLOOR_MANAGER->GetFloor(mRun.mFloorNum + 1)) next->SetFloorVisible(true);
  UpdateBackgroundStepVolume(mRun.mFloorNum, 10);
  SetHeroPos(mRun.mFloorNum + 1, 0);
  FLOOR_MANAGER->RefleshFloorManager(mRun.mFloorNum);
  if (onFloorsInitialised) onFloorsInitialised(mRun.mFloorNum + 5, mRun.mFloorNum + 5);
  STAGE_MANAGER->DoScroll();
  UNIT_HERO->SetLeftFlg(GameCalcUtil::IsLeftDirFloor(mRun.mFloorNum));
  UNIT_HERO->SetAction(ACTION::GO_NEXT_FLOOR);
}

void WorldManager::BtnAfterProcess(bool deathFlg, bool goFront) {
  if (deathFlg) {
    PlaySe(SoundId::ID::SE_DAMAGE);
    ChangeState(STATE::GAME_DAMAGE);
  }
  // The action's pace follows the player's tempo (a death plays at the slowest).
  mClock.Command(deathFlg);

  if (mRun.ReachPosition(mRun.mFloorNum, mRun.mStepNum)) {
    UpdateBackgroundStepVolume(mRun.mFloorNum, mRun.mStepNum - 1);
  } else if (!goFront) {
    UpdateBackgroundStepVolume(mRun.mResultData.mMaxFloorNum, mRun.mResultData.mMaxStepNum);
  }
}

void WorldManager::SetHeroPos(int floorNum, int stepNum) {
  mRun.mFloorNum = floorNum;
  mRun.mStepNum = stepNum;
  UNIT_HERO->SetPos(floorNum, stepNum, 0);
  SCORE_PROGRESS_RING->SetProgressRatio(static_cast<float>(floorNum * 10 + stepNum - 10) /
                                        mRun.mProgressBunbo);
}

void WorldManager::UpdateBackgroundStepVolume(int floorNum, int stepNum) {
  if (Floor* floor = FLOOR_MANAGER->GetFloor(floorNum)) floor->SetStepVolume(stepNum);
}

void WorldManager::ReportMove(const char* command) {
  if (onMoveAccepted) onMoveAccepted(command);
}

// ---------------------------------------------------------------------------------------------
// Magma

// The play time runs and the magma rises (the guards are blocks on the first steps of the
// ground that it crosses slowly); the floors show each whole step it crosses.
void WorldManager::UpdateMagma(float deltaTime) {
  const RunState::MagmaRise rise = mRun.PlayFrame(deltaTime);
  if (rise.crossed) {
    const int c = rise.height;
    FLOOR_MANAGER->UpdateMagmaVolume(c / 10, c % 10, 1.0f / rise.speed);
    if (rise.caughtHero) {
      PlaySe(SoundId::ID::SE_DEATH);
      UNIT_HERO->SetAction(ACTION::DEATH_MAGMA);
      mClock.Restart();
      ChangeState(STATE::GAME_DAMAGE);
    }
  }

  if (STAGE_MANAGER->GetScrollCount() > 0) STAGE_MANAGER->UpdateStageManager(deltaTime);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void WorldManager::SetCurtainScaleY(float y) {
  MyNodeUtil::SetLocalScaleY(IMG_CURTAIN->GetNode(), y);
}

void WorldManager::SetCurtainOpacity(float a) { MyImageUtil::SetOpacity(IMG_CURTAIN, a); }

void WorldManager::RelayAfterShop(int restPlayNumForAd) {
  FLOOR_MANAGER->InitFloorManager(1);
  if (onFloorsInitialised) onFloorsInitialised(1 - 5, 1 + 5);
  AD_GUARD_BLOCK->InitAdGuardBlock(restPlayNumForAd);
  SHOP_INTRODUCTION->SetActive(false);
}

}  // namespace qf
