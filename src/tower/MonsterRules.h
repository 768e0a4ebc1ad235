#pragma once
// What the occupant of one step is to the rules of a run: its kind, its hit points, whether a
// strike hit it during the running action, and its action turn, which cycles once per hero
// action and decides what the hero meets on the step. Plain state: the unit that shows it
// poses itself from these values.
#include <algorithm>
#include <cstdint>

#include "tower/MonsterId.h"

namespace qf {

class RunRandom;

struct MonsterRules {
  enum STATE : int32_t {
    ZERO = 0,
    STAND_LIGHT = 1,  // a forward step cuts through it: the hero moves on and strikes it
    STAND_HEAVY = 2,  // struck without passing: the hero stays
    STAND_GUARD = 3,  // blocks the strike: no damage, the hero stays
    ATTACK = 4,       // entering the step, or standing on it now, kills the hero
    THROUGH = 5,      // nothing in the way
  };

  // What the hero meets on a step holding `id` on `turn` (THROUGH for every kind without a table).
  static STATE StateOf(MonsterId::ID id, int turn);

  // A fresh occupant of a step: monsters of one kind start out of step with each other (a
  // drawn turn), and a slime has one hit point in 60 %, two in 30 %, three in 10 %. `drawInt(min,
  // max)` gives min <= value < max and takes no draw for a range of one.
  template <class DrawInt>
  static MonsterRules Init(MonsterId::ID id, DrawInt&& drawInt) {
    MonsterRules rules;
    rules.id = id;
    rules.turn = drawInt(0, MonsterId::GetActionInterval(id));
    if (id == MonsterId::SLIME) {
      const int k = drawInt(0, 10);
      rules.hp = k <= 5 ? 1 : (k <= 8 ? 2 : 3);
    }
    return rules;
  }
  static MonsterRules Init(MonsterId::ID id, RunRandom& random);

  STATE State() const { return StateOf(id, turn); }

  // The monsters act: the turn moves on, back to 0 after the kind's interval.
  void NextTurn() {
    ++turn;
    if (turn >= MonsterId::GetActionInterval(id)) turn = 0;
  }

  void Strike(int damage) {
    damaged = true;
    hp = std::max(0, hp - damage);
  }

  // The end of an action: the damage flag clears and a coin's collection effect is over. True
  // when the occupant has no hit points left and so leaves its step.
  bool FinishAction() {
    damaged = false;
    if (id == MonsterId::COIN_EFFECT) hp = 0;
    return hp <= 0;
  }

  MonsterId::ID id = MonsterId::ZERO;
  int hp = 1;
  bool damaged = false;
  int turn = 0;

  bool operator==(const MonsterRules&) const = default;
};

}  // namespace qf
