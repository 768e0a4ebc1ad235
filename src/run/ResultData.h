#pragma once
// The outcome of one run, filled in by the world while the hero climbs and read by the result
// panel when it opens. One object lives with the world and is reused for every run.
#include "tower/MonsterId.h"

namespace qf {

class ResultData {
 public:
  ResultData() { InitResultData(); }

  void InitResultData() {
    mPlayTime = 0;
    mCoin = 0;
    mScore = 0;
    mNewRecordFlg = false;
    mMaxFloorNum = 1;
    mMaxStepNum = 0;
    mAttackerMnsId = MonsterId::ID::ZERO;
    mLastMoveDir = 0;
  }

  // Two results are equal when every field is: the ranking board tells by this whether the
  // world's result is still the run it sent.
  bool operator==(const ResultData&) const = default;

  // The score and the place where it was reached always change together.
  void SetScore(int score, int floor, int step) {
    mScore = score;
    mMaxFloorNum = floor;
    mMaxStepNum = step;
  }

  float mPlayTime = 0;  // seconds spent in play
  int mCoin = 0;        // coins collected during the run
  int mScore = 0;       // highest position reached, floor * 10 + step
  bool mNewRecordFlg = false;
  int mMaxFloorNum = 1;                                // floor of mScore
  int mMaxStepNum = 0;                                 // step of mScore
  MonsterId::ID mAttackerMnsId = MonsterId::ID::ZERO;  // what ended the run, or MAGMA
  int mLastMoveDir = 0;  // 1 walked forward into it, -1 walked back into it, 0 died in place
};

}  // namespace qf
