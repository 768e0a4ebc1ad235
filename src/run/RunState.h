#pragma once
// The state of one run: where the hero stands, how far the magma has risen, how far the best
// score lies and the run's result. The world holds one value of it and replaces the whole value
// when a title opens, so nothing of a run is carried into the next by a forgotten reset.
//
// No engine here: the world moves the hero's pictures and the floors, this is what they show.
#include <algorithm>

#include "run/ResultData.h"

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
