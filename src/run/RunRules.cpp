/*
 * Steps one run's state through two inputs: Frame for passing time and Command for the player's
 * moves. Frame takes the phases from the title to the main phase, where PlayFrame may catch the
 * hero; Command advances the monsters' turn and then judges a move or a hop, which may also end
 * the run. Both work on the same floors, run state and action clock, and report what happened in a
 * result struct. Calls must come in the same order to repeat a run, since a turn or a finished
 * action changes what the next command meets.
 */
#include "run/RunRules.h"

#include <algorithm>
#include <cstring>

#include "core/GameCalcUtil.h"

namespace qf {

namespace {

using S = MonsterRules::STATE;
using ACT = RunRules::HERO_ACTION;

bool IsStanding(S state) {
  return state == S::STAND_LIGHT || state == S::STAND_HEAVY || state == S::STAND_GUARD;
}

// FNV-1a, fed field by field (never a struct's padding), floats by their bits.
class Hasher {
 public:
  // Takes the eight bytes from the lowest up by shifting, so the hash does not depend on the
  // machine's byte order.
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      mHash ^= (v >> (8 * i)) & 0xffu;
      mHash *= 1099511628211ull;
    }
  }
  // Sign-extends first: -1 is fed as eight 0xff bytes.
  void Add(int v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
  void Add(bool v) { Add(static_cast<uint64_t>(v ? 1 : 0)); }
  // Hashing bits is stricter than ==: 0.0f and -0.0f compare equal but give different hashes.
  void Add(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Add(static_cast<uint64_t>(bits));
  }
  void Add(const MonsterRules& m) {
    Add(static_cast<int>(m.id));
    Add(m.hp);
    Add(m.damaged);
    Add(m.turn);
  }
  void Add(const ActionClock& c) {
    Add(c.mNow);
    Add(c.mMax);
    Add(c.mIntervalTimer);
  }
  uint64_t Get() const { return mHash; }

 private:
  uint64_t mHash = 1469598103934665603ull;
};

}  // namespace

// The run starts with no magma guards; ChangePhase puts them in at GAME_START. The lottery needs
// its monsters and seed before Lay is given it.
RunRules::RunRules(const RunSetup& setup) : mSetup(setup), mRun(RunState::NewRun(0)) {
  mClock = setup.clock;
  mLottery.favoriteMonster = setup.FavoriteMonster();
  mLottery.hateMonster = setup.HateMonster();
  mLottery.random = RunRandom(setup.seed);
  mFloors.Lay(1, mLottery);
  if (setup.titleOpening) {
    mPhase = PHASE::TITLE_OPEN;
    mStateTime = mStateCount = TITLE_OPEN_TIME;
  } else {
    // The shop closed over the title's demo: it goes on hopping on its own beat.
    mPhase = PHASE::TITLE_MAIN;
    // The full beat stays the divisor of the phase ratio while the count starts part-way: with 0.2
    // s left, the first hop comes after 0.2 s.
    mStateTime = TITLE_DEMO_HOP_TIME;
    mStateCount = setup.demoTimeLeft;
  }
}

// ---------------------------------------------------------------------------------------------
// Frames

void RunRules::ChangePhase(PHASE phase) {
  mPhase = phase;
  mStateTime = 0;
  // A phase without a case here has length 0, so its count and ratio stay 0 and it does not end by
  // time.
  switch (phase) {
    case PHASE::TITLE_MAIN:
      mStateTime = TITLE_DEMO_HOP_TIME;
      mClock.Restart();
      break;
    case PHASE::GAME_START:
      mRun.mMagmaGuardNum = static_cast<float>(mSetup.magmaGuardNum);
      mStateTime = GAME_START_TIME;
      break;
    default: break;
  }
  mStateCount = mStateTime;
}

// The order is fixed: the clock's interval grows, the phase timer counts down, the phase acts, and
// last the running action counts down.
void RunRules::Frame(float deltaTime, FrameResult* result) {
  FrameResult local;
  FrameResult& r = result ? *result : local;
  r = FrameResult{};
  mClock.Tick(deltaTime);

  r.steppedPhase = mPhase;
  float ratio = 0;
  // Runs from 1 towards 0: with a length of 0.8, 0.2 left and a frame of 0.05, the ratio is 0.15 /
  // 0.8 = 0.1875.
  if (mStateCount > 0) {
    mStateCount = std::max(0.0f, mStateCount - deltaTime);
    if (mStateTime > 0) ratio = mStateCount / mStateTime;
  }
  r.phaseRatio = ratio;

  switch (mPhase) {
    case PHASE::TITLE_OPEN:
      if (!(ratio > 0)) ChangePhase(PHASE::TITLE_MAIN);
      break;
    case PHASE::TITLE_MAIN:
      // The game starts once the hero has left step 0, so hopping in place stays on the title.
      // Command only moves the hero; the phase changes here, in the next frame.
      if (mRun.mStepNum > 0) {
        ChangePhase(PHASE::GAME_START);
      } else if (!(mStateCount > 0)) {
        // The demo hops: the monsters act with it.
        mStateCount = mStateTime = TITLE_DEMO_HOP_TIME;
        mFloors.NextTurn();
        mClock.Restart();
        r.demoHop = true;
      }
      break;
    case PHASE::GAME_START:
      if (!(ratio > 0)) ChangePhase(PHASE::GAME_MAIN);
      break;
    case PHASE::GAME_MAIN: {
      // PlayFrame is called in no other phase, so the magma step waits until GAME_START has run
      // out.
      const RunState::MagmaRise rise = mRun.PlayFrame(deltaTime);
      r.magmaCrossed = rise.crossed;
      r.magmaHeight = rise.height;
      r.magmaSpeed = rise.speed;
      if (rise.caughtHero) {
        r.caughtHero = true;
        // Restart, not Command: the catch keeps the current action length and leaves the interval
        // timer alone.
        mClock.Restart();
        ChangePhase(PHASE::OVER);
      }
      break;
    }
    case PHASE::OVER: break;
  }
  r.phaseChanged = mPhase != r.steppedPhase;

  // The running action counts down; at its end the slain leave their steps.
  float actionRatio = 0;
  // Comes after the phase step, so an action restarted in this frame already loses this frame's
  // time: a length of 0.75 and a frame of 0.05 give a first ratio of 0.7 / 0.75, about 0.93. It
  // also runs in OVER, which lets the last action finish.
  if (mClock.Run(deltaTime, actionRatio)) {
    r.actionRan = true;
    r.actionRatio = actionRatio;
    // Reached once per action: when the time left hits 0, Run returns false from the next frame
    // on.
    if (actionRatio <= 0) mFloors.FinishAction();
  }
}

// ---------------------------------------------------------------------------------------------
// Commands

bool RunRules::Command(RunCommand command, CommandResult* result) {
  CommandResult local;
  CommandResult& r = result ? *result : local;
  r = CommandResult{};
  // A refused command leaves only a cleared result; neither the turn nor the clock moves.
  if (mPhase != PHASE::TITLE_MAIN && mPhase != PHASE::GAME_START && mPhase != PHASE::GAME_MAIN)
    return false;
  r.accepted = true;
  // The time left is not cleared here; AfterCommand starts the clock afresh, which keeps the old
  // action from finishing twice.
  if (mClock.IsRunning()) {
    // Finish the running action first: a monster slain by it has left its step before a fast
    // tap is judged.
    r.finishedAction = true;
    mFloors.FinishAction();
  }
  // The turn passes before the command is judged, so the hero meets the states of the new turn.
  mFloors.NextTurn();

  switch (command) {
    case RunCommand::HOP: Hop(r); break;
    case RunCommand::LEFT:
    case RunCommand::RIGHT: {
      const bool leftFlg = command == RunCommand::LEFT;
      // Forward means the key matches the floor's direction: on a left floor LEFT gives true ==
      // true, forward, and RIGHT gives false == true, back; on a right floor RIGHT gives false ==
      // false, forward.
      Move(leftFlg == GameCalcUtil::IsLeftDirFloor(mRun.mFloorNum), r);
      break;
    }
  }
  return true;
}

// A step outside the floor, or a floor outside the window, reads as THROUGH with no monster, so
// callers need no bounds check of their own.
MonsterRules::STATE RunRules::StateOn(int stepNum, MonsterId::ID* id) const {
  const FloorRules* floor = mFloors.Get(mRun.mFloorNum);
  if (!floor || stepNum < 0 || stepNum >= FloorRules::STEP_NUM) {
    *id = MonsterId::ZERO;
    return S::THROUGH;
  }
  const MonsterRules& m = floor->steps[static_cast<size_t>(stepNum)];
  *id = m.id;
  return m.State();
}

void RunRules::Move(bool goFront, CommandResult& r) {
  const int t = mRun.TargetStep(goFront);
  MonsterId::ID id = MonsterId::ZERO;
  S state = StateOn(t, &id);
  if (!goFront && IsStanding(state)) state = S::ATTACK;  // backing into a monster is fatal
  FloorRules* floor = mFloors.Get(mRun.mFloorNum);
  // Called only for a standing monster, a state StateOn reports only for a real step of an
  // existing floor, so t is a valid index there.
  auto strike = [&] {
    if (floor) floor->steps[static_cast<size_t>(t)].Strike(1);
  };

  bool death = false;
  switch (state) {
    case S::STAND_LIGHT:
      r.sound = SOUND::SLASH;
      r.action = ACT::ATTACK_THROUGH;
      mRun.mStepNum = t;
      r.heroMoved = true;
      strike();
      break;
    case S::STAND_HEAVY:
      r.sound = SOUND::SLASH;
      // The blow lands before the bounce is judged, so it counts even when the bounce kills the
      // hero. A guarding monster takes no blow.
      strike();
      death = BounceOff(r);
      break;
    case S::STAND_GUARD:
      r.sound = SOUND::GUARD;
      death = BounceOff(r);
      break;
    case S::ATTACK:
      // The hero dies where it stood; walking forward, the step it tried counts for the score.
      r.action = goFront ? ACT::DEATH_FRONT : ACT::DEATH_BACK;
      mRun.EndBy(id, goFront ? 1 : -1);
      // The hero stays on its step while the score may take the next one: dying on the way from
      // step 4 to 5 of floor 3 offers 3 * 10 + 5 = 35.
      if (goFront && mRun.ReachPosition(mRun.mFloorNum, mRun.mStepNum + 1))
        Mark(r, mRun.mFloorNum, mRun.mStepNum + 1);
      death = true;
      break;
    default:
      // A free step, or at an end of the floor a hop in place.
      r.sound = SOUND::STEP;
      if (t == mRun.mStepNum) {
        r.action = ACT::HOP;
      } else {
        r.action = goFront ? ACT::STEP_FRONT : ACT::STEP_BACK;
        mRun.mStepNum = t;
        r.heroMoved = true;
      }
      break;
  }
  AfterCommand(death, goFront, r);
}

// A heavy or guarding monster throws the hero back onto its own step, which is fatal while the
// monster there strikes.
bool RunRules::BounceOff(CommandResult& r) {
  MonsterId::ID id = MonsterId::ZERO;
  if (StateOn(mRun.mStepNum, &id) != S::ATTACK) {
    r.action = ACT::ATTACK_REFLECT;
    return false;
  }
  // Direction 0, because the killer is on the hero's own step and not the one it walked at. The
  // sound Move chose stays.
  mRun.EndBy(id, 0);
  r.action = ACT::DEATH_ATTACK;
  return true;
}

void RunRules::Hop(CommandResult& r) {
  MonsterId::ID id = MonsterId::ZERO;
  const S own = StateOn(mRun.mStepNum, &id);
  if (mRun.mStepNum == 8) {
    // The exit hop: whatever stands on step 8, the hero leaves, the floor pays out and the
    // window moves up a floor.
    const int f = mRun.mFloorNum;
    // The coins are taken before MoveUp shifts the window, and this pointer must not be used after
    // it.
    if (FloorRules* here = mFloors.Get(f)) {
      r.coins = here->ChangeMonster2Coin();
      mRun.AddCoin(r.coins);
      r.sound = SOUND::GET_COIN;
    }
    // Step 10 of this floor and step 0 of the next are the same height in the score: 2 * 10 + 10 =
    // 3 * 10 + 0.
    Mark(r, f, 10);
    mRun.mFloorNum = f + 1;
    mRun.mStepNum = 0;
    r.heroMoved = true;
    mFloors.MoveUp(mLottery);
    r.leftFloor = true;
    r.newTopFloor = mFloors.baseFloor + FloorWindow::SPARE_NUM;
    r.action = ACT::GO_NEXT_FLOOR;
    AfterCommand(false, false, r);
  } else if (own == S::ATTACK) {
    mRun.EndBy(id, 0);
    r.action = ACT::DEATH_HOP;
    AfterCommand(true, false, r);
  } else {
    // Costs a turn without moving: the monsters have already changed state in Command.
    r.action = ACT::HOP;
    r.sound = SOUND::STEP;
    AfterCommand(false, false, r);
  }
}

void RunRules::AfterCommand(bool death, bool goFront, CommandResult& r) {
  if (death) {
    r.death = true;
    ChangePhase(PHASE::OVER);
  }
  // The action's pace follows the player's tempo (a death plays at the slowest).
  mClock.Command(death);

  // A reference, so the second branch reads the best place as it stands after ReachPosition.
  const ResultData& result = mRun.mResultData;
  if (mRun.ReachPosition(mRun.mFloorNum, mRun.mStepNum)) {
    Mark(r, mRun.mFloorNum, mRun.mStepNum - 1);
  } else if (!goFront) {
    Mark(r, result.mMaxFloorNum, result.mMaxStepNum);
  }
}

void RunRules::Mark(CommandResult& r, int floorNum, int stepNum) {
  // Marks beyond the array are dropped. A command makes at most two: one in Move or Hop and one in
  // AfterCommand.
  if (r.markNum >= static_cast<int>(std::size(r.marks))) return;
  r.marks[r.markNum++] = StepMark{floorNum, stepNum};
}

// ---------------------------------------------------------------------------------------------
// Views

RunOutcome RunRules::Outcome() const {
  const ResultData& r = mRun.mResultData;
  RunOutcome o;
  o.score = r.mScore;
  o.maxFloorNum = r.mMaxFloorNum;
  o.maxStepNum = r.mMaxStepNum;
  o.coin = r.mCoin;
  o.playTime = r.mPlayTime;
  o.attacker = r.mAttackerMnsId;
  o.lastMoveDir = r.mLastMoveDir;
  return o;
}

// The order and width of the fields are part of the value, so adding, dropping or moving one
// changes the hash of every run. The set-up's clock is hashed as well as the live one.
uint64_t RunRules::StateHash() const {
  Hasher h;
  h.Add(mSetup.seed);
  h.Add(mSetup.magmaGuardNum);
  h.Add(static_cast<int>(mSetup.weaponSkin));
  h.Add(static_cast<int>(mSetup.armorSkin));
  h.Add(mSetup.clock);
  h.Add(mSetup.titleOpening);
  h.Add(mSetup.demoTimeLeft);

  const ResultData& r = mRun.mResultData;
  h.Add(r.mPlayTime);
  h.Add(r.mCoin);
  h.Add(r.mScore);
  h.Add(r.mNewRecordFlg);
  h.Add(r.mMaxFloorNum);
  h.Add(r.mMaxStepNum);
  h.Add(static_cast<int>(r.mAttackerMnsId));
  h.Add(r.mLastMoveDir);
  h.Add(mRun.mMagmaGuardNum);
  h.Add(mRun.mMagmaPosition);
  h.Add(mRun.mMagmaCache);
  h.Add(mRun.mFloorNum);
  h.Add(mRun.mStepNum);
  h.Add(mRun.mProgressBunbo);

  h.Add(mClock);
  h.Add(mFloors.baseFloor);
  for (const FloorRules& floor : mFloors.floors) {
    h.Add(floor.floorNum);
    for (const MonsterRules& m : floor.steps) h.Add(m);
    h.Add(floor.coin);
  }
  h.Add(static_cast<int>(mLottery.favoriteMonster));
  h.Add(static_cast<int>(mLottery.hateMonster));
  h.Add(mLottery.cache.floor);
  h.Add(mLottery.cache.optionIdx);
  h.Add(mLottery.cache.rowIdx);
  for (MonsterId::ID id : mLottery.cache.monsters) h.Add(static_cast<int>(id));
  // Includes the generator's state, so two runs that look alike but would draw different floors
  // later still differ.
  h.Add(mLottery.random.State());

  h.Add(static_cast<int>(mPhase));
  h.Add(mStateCount);
  h.Add(mStateTime);
  return h.Get();
}

// Replaces the monster outright and does nothing for a floor outside the window or a step outside
// the floor.
void RunRules::SetMonsterForTest(int floorNum, int stepNum, const MonsterRules& rules) {
  FloorRules* floor = mFloors.Get(floorNum);
  if (!floor || stepNum < 0 || stepNum >= FloorRules::STEP_NUM) return;
  floor->steps[static_cast<size_t>(stepNum)] = rules;
}

}  // namespace qf
