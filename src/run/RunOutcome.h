#pragma once
// What a run decides, as the ranking's columns carry it: the score and the place it was reached,
// the coins, the play time, what ended the run and how the hero met it. The re-play of a record
// gives this value; the server compares it with the columns an upload sent.
#include <cstdint>

#include "tower/MonsterId.h"

namespace qf {

struct RunOutcome {
  int score = 0;  // floor * 10 + step of the highest place reached
  int maxFloorNum = 1;
  int maxStepNum = 0;
  int coin = 0;        // coins the run's floors paid out
  float playTime = 0;  // seconds of play (the "time" column is this rounded)
  MonsterId::ID attacker = MonsterId::ID::ZERO;  // what ended the run, or MAGMA
  int lastMoveDir = 0;  // 1 walked forward into it, -1 walked back into it, 0 in place

  bool operator==(const RunOutcome&) const = default;
};

}  // namespace qf
