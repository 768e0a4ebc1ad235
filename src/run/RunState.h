#pragma once
// The state of one run: where the hero stands, how far the magma has risen, how far the best
// score lies and the run's result. The world holds one value of it and replaces the whole value
// when a title opens, so nothing of a run is carried into the next by a forgotten reset.
//
// No engine here: the world moves the hero's pictures and the floors, this is what they show.
// The rules of the hero's place, the score, the coins and the magma are its own methods, so a
// run steps the same wherever it is stepped.
#include <algorithm>

#include "core/GameConst.h"
#include "run/ResultData.h"
#include "tower/MonsterId.h"

namespace qf {

struct RunState {
  // The start of a run: floor 1, step 0 (position 10), no magma, a fresh result, and the
  // progress ring's denominator from the best score so far.
  static RunState NewRun(int bestScore) {
    RunState run;
    run.mProgressBunbo = static_cast<float>(std::max(MIN_PROGRESS_BUNBO, bestScore - 10));
    return run;
  }

  // The hero's place as one number, floor * 10 + step: the measure of the score and the magma.
  int HeroPosition() const { return mFloorNum * 10 + mStepNum; }

  // The step a move aims at: one forward or back, or the hero's own step at an end of the floor.
  int TargetStep(bool goFront) const {
    if (goFront) return mStepNum < 9 ? mStepNum + 1 : mStepNum;
    return mStepNum > 0 ? mStepNum - 1 : mStepNum;
  }

  // The score follows the highest place reached; true when this place raised it.
  bool ReachPosition(int floorNum, int stepNum) {
    const int p = floorNum * 10 + stepNum;
    if (!(mResultData.mScore < p)) return false;
    mResultData.SetScore(p, floorNum, stepNum);
    return true;
  }

  // What ended the run: a monster (or MAGMA) and how the hero met it (1 walked forward into it,
  // -1 walked back into it, 0 in place).
  void EndBy(MonsterId::ID attacker, int moveDir) {
    mResultData.mAttackerMnsId = attacker;
    mResultData.mLastMoveDir = moveDir;
  }

  // Coins paid out by a floor the hero left; the run's count stops at the game's largest value.
  void AddCoin(int n) {
    mResultData.mCoin = std::min(GameConst::MAX_INT_VALUE, mResultData.mCoin + n);
  }

  // One frame of the magma: the height it reached, whether it crossed into another whole step
  // (then the floors show it, taking 1 / speed seconds a step) and whether that caught the hero.
  struct MagmaRise {
    bool crossed = false;
    int height = 0;  // whole steps, floor * 10 + step
    float speed = 1;
    bool caughtHero = false;
  };

  // One frame of play: the play time runs and the magma rises, faster the longer the run lasts,
  // and slowly over the magma guards on the first steps. The hero is only tested when the magma
  // crosses a whole step; a caught hero ends the run by MAGMA.
  MagmaRise PlayFrame(float deltaTime) {
    mResultData.mPlayTime += deltaTime;
    MagmaRise rise;
    float v = 1.0f + 0.01f * mResultData.mPlayTime;
    if (mMagmaPosition < mMagmaGuardNum) v *= 0.25f;
    mMagmaPosition += v * deltaTime;
    rise.speed = v;
    rise.height = static_cast<int>(mMagmaPosition + 0.5f);
    if (rise.height == mMagmaCache) return rise;
    mMagmaCache = rise.height;
    rise.crossed = true;
    if (HeroPosition() < rise.height) {
      rise.caughtHero = true;
      EndBy(MonsterId::ID::MAGMA, 0);
    }
    return rise;
  }

  // A best score close to the start still leaves the ring a few steps to fill.
  static constexpr int MIN_PROGRESS_BUNBO = 8;

  // The run's result, read by the result panel and the ranking board. Replacing the run assigns
  // into this object, so a board that keeps its address reads the new run's result.
  ResultData mResultData;
  float mMagmaGuardNum = 0;  // magma guards in force, copied from the record when play starts
  float mMagmaPosition = 0;  // magma height in steps, the measure of HeroPosition
  int mMagmaCache = 0;       // magma height last pushed to the floors, in whole steps
  int mFloorNum = 1;         // the hero's floor, from 1
  int mStepNum = 0;          // the hero's step on that floor, 0 to 9
  float mProgressBunbo = 1;  // denominator of the progress ring: best score - 10, at least 8
};

}  // namespace qf
