#pragma once
// What one storey of the tower is to the rules of a run: its number, the occupant of each of its
// ten steps and the floor coin over step 8; and the window of eleven such floors around the
// hero's floor that a run keeps (five below, the hero's floor, five above). Plain values: the
// floor and pool components show them.
#include <array>
#include <cstdint>

#include "core/RunRandom.h"
#include "tower/EncountMaster.h"
#include "tower/MonsterId.h"
#include "tower/MonsterRules.h"

namespace qf {

// The draws a floor is laid out with: the worn skins' favourite and disliked monsters, the
// lottery's row cache and the random stream.
struct FloorLottery {
  MonsterId::ID favoriteMonster = MonsterId::ZERO;
  MonsterId::ID hateMonster = MonsterId::ZERO;
  EncountMaster::LotteryCache cache;
  RunRandom random;

  bool operator==(const FloorLottery&) const = default;
};

struct FloorRules {
  static constexpr int STEP_NUM = 10;

  // A floor laid out afresh: on a playable floor step 0 is empty, step 1 of floor 1 too (the
  // first move is never a fight), the rest from the encounter lottery, and the floor coin; the
  // ground (floor 0 and below) holds nothing.
  static FloorRules Lay(int floorNum, FloorLottery& lottery);

  // Every occupant advances one turn, in step order, then the coin.
  void NextTurn();
  // The end of an action: damage flags clear, the slain and the spent coin effects leave.
  void FinishAction();
  // The exit hop: the coin and every monster other than the needle traps turn into collected
  // coins (their effect plays for one action); how many coins that makes.
  int ChangeMonster2Coin();

  int floorNum = -999;
  std::array<MonsterRules, STEP_NUM> steps{};
  MonsterRules coin;

  bool operator==(const FloorRules&) const = default;
};

// Eleven consecutive floors around a base floor, each kept at index floorNum mod 11, so moving
// the window up a floor lays out only the one floor that enters at the top.
struct FloorWindow {
  static constexpr int FLOOR_NUM = 11;
  static constexpr int SPARE_NUM = 5;  // floors on each side of the base floor

  // Every floor laid out afresh around `baseFloor`, lowest first.
  void Lay(int baseFloor, FloorLottery& lottery);
  // The base floor moves up by one: the floor five above it is laid out.
  void MoveUp(FloorLottery& lottery);

  // The floor with that number, or null when it is outside the window.
  FloorRules* Get(int floorNum);
  const FloorRules* Get(int floorNum) const;

  void NextTurn();
  void FinishAction();

  int baseFloor = 1;
  std::array<FloorRules, FLOOR_NUM> floors{};

  bool operator==(const FloorWindow&) const = default;

 private:
  static size_t Slot(int floorNum) {
    const int m = floorNum % FLOOR_NUM;
    return static_cast<size_t>(m < 0 ? m + FLOOR_NUM : m);
  }
};

}  // namespace qf
