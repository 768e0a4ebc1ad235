#pragma once
// The heart of the main scene: title, start, play, death, the game-over curtain, the result
// panel and the retry. The run itself is one RunRules (the hero's place, the magma, the floors
// and their monsters, the action clock; laid out afresh at every title and when the shop
// closes): the world sends it the hero's three commands and every frame's time, shows what it
// reports through a RunPresenter, and records the run (RunRecord) from the layout to the hero's
// death. What is not the run stays here: curtain, result panel, shop button, adverts, music and
// the player's record.
//
// Sections of WorldManager.cpp: frame step, states (the table of states, then each state's
// entry and per-frame step side by side), hero commands, the run (layout, record), helpers.
#include <functional>
#include <string>

#include "flow/RunPresenter.h"
#include "platform/core/Component.h"
#include "run/ActionClock.h"
#include "run/ResultData.h"
#include "run/RunRecord.h"
#include "run/RunRules.h"
#include "shop/ShopWorld.h"

namespace qf {

class AdCoinButton;
class AdGuardBlock;
class Floor;
class FloorManager;
class InfoBoard;
class InputPanelManager;
class OptionBoard;
class RankingBoard;
class Node;
class ResultBoard;
class RewardResultBar;
class ScoreProgressRing;
class StageManager;
class UiImage;
class UnitHero;

class WorldManager : public Component, public ShopWorld {
 public:
  enum class STATE : int {
    ZERO = 0,
    TITLE_OPEN = 1,
    TITLE_MAIN = 2,
    GAME_START = 3,
    GAME_MAIN = 4,
    GAME_DAMAGE = 5,
    GAME_OVER = 6,
    RESULT_OPEN = 7,
    RESULT_MAIN = 8,
    RESULT_CLOSE = 9,
    RETRY = 10,
  };

  static constexpr float CURTAIN_MOVE_SPEED = 0.6f;
  static constexpr float RESULT_CURTAIN_OPACITY = 0.5f;
  static constexpr float MAX_ACTION_TIME = ActionClock::MAX_ACTION_TIME;
  static constexpr float MIN_ACTION_TIME = ActionClock::MIN_ACTION_TIME;

  // How long each state's timer runs, in seconds (the states without one wait for the hero or a
  // button).
  static constexpr float TITLE_OPEN_TIME = CURTAIN_MOVE_SPEED;         // the curtain opens
  static constexpr float TITLE_DEMO_HOP_TIME = 0.8f;                   // one hop of the demo
  static constexpr float GAME_START_TIME = 0.3f;                       // the shop button shrinks
  static constexpr float GAME_DAMAGE_TIME = 1.0f;                      // the hero's death
  static constexpr float GAME_OVER_CURTAIN_TIME = CURTAIN_MOVE_SPEED;  // the curtain closes
  static constexpr float RESULT_OPEN_TIME = 0.6f;    // the result board, then its buttons
  static constexpr float RESULT_CLOSE_TIME = 0.1f;   // board and buttons shrink away
  static constexpr float RETRY_CURTAIN_TIME = 1.0f;  // the curtain darkens

  // Wired by the scene.
  InputPanelManager* INPUT_PANEL_MANAGER = nullptr;
  ScoreProgressRing* SCORE_PROGRESS_RING = nullptr;
  InfoBoard* INFO_BOARD = nullptr;
  ResultBoard* RESULT_BOARD = nullptr;
  Node* RESULT_BUTTONS = nullptr;
  AdCoinButton* BTN_AD_COIN = nullptr;
  RewardResultBar* REWARD_RESULT_BAR = nullptr;
  Node* SHOP_BUTTON = nullptr;
  Node* SHOP_INTRODUCTION = nullptr;
  UiImage* IMG_CURTAIN = nullptr;
  StageManager* STAGE_MANAGER = nullptr;
  FloorManager* FLOOR_MANAGER = nullptr;
  UnitHero* UNIT_HERO = nullptr;
  AdGuardBlock* AD_GUARD_BLOCK = nullptr;
  OptionBoard* OPTION_BOARD = nullptr;
  RankingBoard* RANKING_BOARD = nullptr;

  STATE GetState() const { return mState; }

  // What the shop asks of the world.
  bool IsShopAllowed() const override { return mState == STATE::TITLE_MAIN; }
  UnitHero* GetShopHero() const override { return UNIT_HERO; }
  void RelayAfterShop(int restPlayNumForAd) override;
  void CheckWiring(WiringCheck& w) const override;
  void InitWorldManager();
  void UpdateWorldManager(float deltaTime);
  void UpdateWorldManagerBySec();
  void BackKeyAction();

  // The hero's commands, bound to the touch areas.
  void BtnHeroMoveEx(bool frontFlg);
  void BtnHeroMove(bool leftFlg);
  void BtnHeroHop();

  // The result's buttons (retry, ranking, share) take taps from the moment they open until the
  // retry has been accepted; the ranking board and the share do nothing at other times (the
  // retry itself is the scene's button, which asks first).
  bool IsAbleResultButton() const;
  void BtnResultClose();
  void OpenRankingBoard();
  void DoTweet();
  void Tweet();

  // Read-only views for the scene, the scripted runner and tests.
  const ResultData& GetResultData() const { return mResultData; }
  int GetFloorNum() const { return mRules.FloorNum(); }
  int GetStepNum() const { return mRules.StepNum(); }
  float GetMagmaPosition() const { return mRules.State().mMagmaPosition; }
  float GetActionTimeMax() const { return mRules.Clock().mMax; }
  float GetActionTimeNow() const { return mRules.Clock().mNow; }
  float GetStateCount() const { return IsRunState(mState) ? mRules.PhaseCount() : mStateCount; }
  float GetProgressBunbo() const { return mProgressBunbo; }
  const RunRules& GetRules() const { return mRules; }
  // The record of the run whose result shows (from its layout to the hero's death), and the
  // rules' state hash at that death; null when no run has ended since the last layout.
  const RunRecord* GetRunRecord() const { return mHasRunRecord ? &mRunRecord : nullptr; }
  uint64_t GetRunEndHash() const { return mRunEndHash; }

  // Tests put an occupant on a step of the hero's floor; the unit shows it at once. (The run's
  // record then no longer re-plays: its tower was not the seed's.)
  void SetMonsterForTest(int stepNum, const MonsterRules& rules);

  // Observers for the scripted runner: a state was entered, a command was accepted (its name:
  // "hop", "left", "right", "front" or "back"), the floor pool initialised floors, the result
  // panel opened.
  std::function<void(STATE)> onStateChanged;
  std::function<void(const char* command)> onMoveAccepted;
  std::function<void(int firstFloor, int lastFloor)> onFloorsInitialised;
  std::function<void(const ResultData&)> onResultOpened;

  static const char* StateName(STATE state);

 private:
  // One row per state, in the order of STATE: its name, its entry actions (run by ChangeState)
  // and its per-frame step (run by UpdateByState with the frame time and r, the state timer's
  // ratio from 1 down to 0; not above 0 means the timer has finished). Either may be empty.
  struct StateRow {
    const char* name;
    void (WorldManager::*enter)();
    void (WorldManager::*update)(float deltaTime, float r);
  };
  static const StateRow& Row(STATE state);

  // The states the run's rules step (RunRules::PHASE); the world only shows them.
  static bool IsRunState(STATE state) {
    return state >= STATE::TITLE_OPEN && state <= STATE::GAME_MAIN;
  }

  void ChangeState(STATE state);
  void UpdateByState(float deltaTime);
  void ShowRunFrame(const RunRules::FrameResult& frame);

  void EnterTitleOpen();
  void UpdateTitleOpen(float deltaTime, float r);
  void EnterGameStart();
  void EnterGameDamage();
  void UpdateGameDamage(float deltaTime, float r);
  void EnterGameOver();
  void UpdateGameOver(float deltaTime, float r);
  void EnterResultOpen();
  void UpdateResultOpen(float deltaTime, float r);
  void EnterResultClose();
  void UpdateResultClose(float deltaTime, float r);
  void EnterRetry();
  void UpdateRetry(float deltaTime, float r);

  void CheckHiddenVisual();
  void StartNewRun();
  void ShowTitleScreen();
  void OfferAdCoinBonus();
  void UpdateShopIntroduction();

  void HeroCommand(RunCommand command, const char* name);
  void ReportMove(const char* command);

  RunSetup MakeSetup(bool titleOpening, float demoTimeLeft) const;
  void LayOut(const RunSetup& setup);
  void FollowRun();

  void SetCurtainScaleY(float y);
  void SetCurtainOpacity(float a);

  STATE mState = STATE::ZERO;
  RunRules mRules{RunSetup{}};  // laid out afresh at every title and when the shop closes
  RunPresenter mPresenter;
  // The run's result as the panels read it: followed from the rules while the run lasts, then
  // the world adds the new-record flag. Always this one object.
  ResultData mResultData;
  float mProgressBunbo = 1;  // the progress ring's denominator: best score - 10, at least 8
  float mStateCount = 0;     // the timer of the states after the run
  float mStateTime = 0;

  RunRecord mRecording;  // the run being played, from its layout
  bool mRecordingOn = false;
  RunRecord mRunRecord;  // the run whose result shows
  bool mHasRunRecord = false;
  uint64_t mRunEndHash = 0;

  const char* mPendingCommand = nullptr;  // set by BtnHeroMoveEx for the report
};

}  // namespace qf
