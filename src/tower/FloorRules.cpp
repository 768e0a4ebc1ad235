/*
 * Lays out floors from one shared lottery and carries their occupants through a run's turns.
 * FloorWindow::Lay must fill the window before MoveUp can shift it, since MoveUp replaces a single
 * slot; NextTurn and FinishAction then pass over all its floors.
 */
#include "tower/FloorRules.h"

namespace qf {

// Each draw receives the previous step's occupant, so the steps must be laid in ascending order.
// Floors below 1 return before the lottery is used.
FloorRules FloorRules::Lay(int floorNum, FloorLottery& lottery) {
  FloorRules floor;
  floor.floorNum = floorNum;
  if (floorNum < 1) {
    for (MonsterRules& step : floor.steps) step = MonsterRules{};
    floor.coin = MonsterRules{};
    return floor;
  }
  MonsterId::ID prev = MonsterId::ZERO;
  for (int i = 0; i < STEP_NUM; ++i) {
    const MonsterId::ID id =
        (floorNum == 1 && i == 1)
            ? MonsterId::ZERO
            : EncountMaster::LotteryMonsterId(floorNum, i, prev, lottery.favoriteMonster,
                                              lottery.hateMonster, lottery.cache, lottery.random);
    floor.steps[static_cast<size_t>(i)] = MonsterRules::Init(id, lottery.random);
    prev = id;
  }
  floor.coin = MonsterRules::Init(MonsterId::COIN, lottery.random);
  return floor;
}

void FloorRules::NextTurn() {
  for (MonsterRules& step : steps) step.NextTurn();
  coin.NextTurn();
}

void FloorRules::FinishAction() {
  for (MonsterRules& step : steps)
    if (step.FinishAction()) step = MonsterRules{};
  if (coin.FinishAction()) coin = MonsterRules{};
}

// With three convertible monsters the result is 4; a step that fails the check keeps its occupant.
int FloorRules::ChangeMonster2Coin() {
  int count = 1;  // the floor coin
  for (MonsterRules& step : steps) {
    if (!MonsterId::IsAbleChangeCoin(step.id)) continue;
    step = MonsterRules{MonsterId::COIN_EFFECT, 1, false, 0};
    ++count;
  }
  coin = MonsterRules{MonsterId::COIN_EFFECT, 1, false, 0};
  return count;
}

void FloorWindow::Lay(int base, FloorLottery& lottery) {
  baseFloor = base;
  for (int n = base - SPARE_NUM; n <= base + SPARE_NUM; ++n)
    floors[Slot(n)] = FloorRules::Lay(n, lottery);
}

// Going from base 7 to 8 lays floor 13 in slot 2, over floor 2, which has just left the window.
void FloorWindow::MoveUp(FloorLottery& lottery) {
  ++baseFloor;
  const int top = baseFloor + SPARE_NUM;
  floors[Slot(top)] = FloorRules::Lay(top, lottery);
}

// Floors 2 and 13 share a slot, so the stored number decides whether the wanted one is held.
FloorRules* FloorWindow::Get(int floorNum) {
  FloorRules& floor = floors[Slot(floorNum)];
  return floor.floorNum == floorNum ? &floor : nullptr;
}

const FloorRules* FloorWindow::Get(int floorNum) const {
  const FloorRules& floor = floors[Slot(floorNum)];
  return floor.floorNum == floorNum ? &floor : nullptr;
}

void FloorWindow::NextTurn() {
  for (FloorRules& floor : floors) floor.NextTurn();
}

void FloorWindow::FinishAction() {
  for (FloorRules& floor : floors) floor.FinishAction();
}

}  // namespace qf
