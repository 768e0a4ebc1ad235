#pragma once
// The heart of the main scene: title, start, play, death, the game-over curtain, the result
// panel and the retry, with the run's state (one RunState: the hero's place, the magma, the
// run's ResultData; replaced whole at every title), the action clock that paces every animation
// and the hero's three commands.
//
// Sections of WorldManager.cpp: frame step, states (the table of states, then each state's
// entry and per-frame step side by side), hero commands, magma, helpers.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "run/ActionClock.h"
#include "run/ResultData.h"
#include "run/RunState.h"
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
  const ResultData& GetResultData() const { return mRun.mResultData; }
  int GetFloorNum() const { return mRun.mFloorNum; }
  int GetStepNum() const { return mRun.mStepNum; }
  float GetMagmaPosition() const { return mRun.mMagmaPosition; }
  float GetActionTimeMax() const { return mClock.mMax; }
  float GetActionTimeNow() const { return mClock.mNow; }
  float GetStateCount() const { return mStateCount; }
  float GetProgressBunbo() const { return mRun.mProgressBunbo; }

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

  void ChangeState(STATE state);
  void UpdateByState(float deltaTime);

  void EnterTitleOpen();
  void UpdateTitleOpen(float deltaTime, float r);
  void EnterTitleMain();
  void UpdateTitleMain(float deltaTime, float r);
  void EnterGameStart();
  void UpdateGameStart(float deltaTime, float r);
  void UpdateGameMain(float deltaTime, float r);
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
  void UpdateMagma(float deltaTime);
  void UpdateShopIntroduction();

  bool BtnBeforeProcess();
  void BtnAfterProcess(bool deathFlg, bool goFront);
  bool BounceOff(Floor* floor);
  void DieWalkingInto(MonsterId::ID id, bool goFront);
  void StepTo(int t, bool goFront);
  void LeaveFloor();
  void SetHeroPos(int floorNum, int stepNum);
  void UpdateBackgroundStepVolume(int floorNum, int stepNum);
  void ReportMove(const char* command);

  void SetCurtainScaleY(float y);
  void SetCurtainOpacity(float a);

  STATE mState = STATE::ZERO;
  RunState mRun;  // replaced whole when a title opens
  float mStateCount = 0;
  float mStateTime = 0;
  ActionClock mClock;  // paces every animation; it runs on across runs

  const char* mPendingCommand = nullptr;  // set by BtnHeroMoveEx for the report
};

}  // namespace qf
