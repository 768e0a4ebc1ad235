#pragma once
// The rules of one run as one plain value: the set-up it was laid out from, the hero's place,
// score, coins and magma (RunState), the action clock, the window of eleven floors with every
// step's occupant and the lottery that lays out the floors (its row cache and the run's own
// random stream), and the phase of the run with its timer. It is advanced only by the player's
// commands and the world's frame times, and touches no engine, picture, sound or singleton, so
// the main scene, the ranking board's playback and the server's re-play all step the same rules.
//
// Each call also says what happened in it (CommandResult, FrameResult), for the scene that shows
// the run; the rules never read what the scene did with it.
#include <cstdint>

#include "run/ActionClock.h"
#include "run/RunCommand.h"
#include "run/RunOutcome.h"
#include "run/RunSetup.h"
#include "run/RunState.h"
#include "tower/FloorRules.h"
#include "tower/HeroAction.h"
#include "tower/MonsterRules.h"

namespace qf {

class RunRules {
 public:
  // The phases of a run; their values are the world's states of the same names.
  enum class PHASE : uint8_t {
    TITLE_OPEN = 1,  // the curtain opens: no commands yet
    TITLE_MAIN = 2,  // the title's demo hops; the first step forward starts the run
    GAME_START = 3,  // the run has started (the magma waits)
    GAME_MAIN = 4,   // play: the magma rises
    OVER = 5,        // the hero died: the result is decided
  };

  static constexpr float TITLE_OPEN_TIME = 0.6f;
  static constexpr float TITLE_DEMO_HOP_TIME = 0.8f;
  static constexpr float GAME_START_TIME = 0.3f;

  // What the hero does with a command or at the magma's catch.
  using HERO_ACTION = HeroAction::ID;

  // The effect a command sounds first (a fatal command then sounds the hero's damage).
  enum class SOUND : uint8_t { NONE, STEP, SLASH, GUARD, GET_COIN };

  // A floor's step digits to show up to a step (10: the floor is complete).
  struct StepMark {
    int floorNum = 0;
    int stepNum = 0;
  };

  struct CommandResult {
    bool accepted = false;
    bool finishedAction = false;  // the running action was cut short first
    HERO_ACTION action = HERO_ACTION::ZERO;
    SOUND sound = SOUND::NONE;
    bool death = false;
    bool heroMoved = false;  // the hero stands on another step (or floor)
    bool leftFloor = false;  // the exit hop: the floor below paid out `coins`, the window moved up
    int coins = 0;
    int newTopFloor = 0;  // the floor the window laid out when the hero left a floor
    StepMark marks[2];
    int markNum = 0;
  };

  struct FrameResult {
    PHASE steppedPhase = PHASE::TITLE_OPEN;  // the phase whose step ran in this frame
    float phaseRatio = 0;                    // its timer's ratio, 1 down to 0
    bool phaseChanged = false;               // the frame entered another phase (Phase())
    bool demoHop = false;                    // the title's demo hopped: every monster turned
    bool magmaCrossed = false;               // the magma reached another whole step
    int magmaHeight = 0;
    float magmaSpeed = 1;
    bool caughtHero = false;  // the magma caught the hero: DEATH_MAGMA, the run is over
    bool actionRan = false;   // an action was running: everything poses for `actionRatio`
    float actionRatio = 0;    // 0: the action ended (the slain left their steps)
  };

  explicit RunRules(const RunSetup& setup);

  // One of the hero's commands; false when the phase takes none (before the title's demo, and
  // once the hero has died). The running action is finished first, every monster advances one
  // turn, then the move is judged against the occupant of the target step.
  bool Command(RunCommand command, CommandResult* result = nullptr);
  // One world frame of `deltaTime` seconds (already whole microseconds: RunRecord::Seconds).
  void Frame(float deltaTime, FrameResult* result = nullptr);

  bool IsOver() const { return mPhase == PHASE::OVER; }
  RunOutcome Outcome() const;
  // A hash of the whole state (FNV-1a over every field, floats by their bits).
  uint64_t StateHash() const;

  // Read-only views for the scene that shows the run, and for tests.
  const RunSetup& Setup() const { return mSetup; }
  PHASE Phase() const { return mPhase; }
  float PhaseCount() const { return mStateCount; }
  float PhaseTime() const { return mStateTime; }
  const RunState& State() const { return mRun; }
  const ActionClock& Clock() const { return mClock; }
  const FloorWindow& Floors() const { return mFloors; }
  const FloorLottery& Lottery() const { return mLottery; }
  int FloorNum() const { return mRun.mFloorNum; }
  int StepNum() const { return mRun.mStepNum; }

  // Tests set a step's occupant on the hero's floor (the scene re-poses it).
  void SetMonsterForTest(int floorNum, int stepNum, const MonsterRules& rules);

 private:
  void ChangePhase(PHASE phase);
  MonsterRules::STATE StateOn(int stepNum, MonsterId::ID* id) const;
  void Move(bool goFront, CommandResult& r);
  void Hop(CommandResult& r);
  bool BounceOff(CommandResult& r);
  void AfterCommand(bool death, bool goFront, CommandResult& r);
  void Mark(CommandResult& r, int floorNum, int stepNum);

  RunSetup mSetup;
  RunState mRun;
  ActionClock mClock;
  FloorWindow mFloors;
  FloorLottery mLottery;
  PHASE mPhase = PHASE::TITLE_OPEN;
  float mStateCount = 0;
  float mStateTime = 0;
};

}  // namespace qf
