/*
 * Answers what the hero meets on a step by searching one constant table for the kind and its
 * action turn, and lets a run's random stream drive the header's drawing template.
 */
#include "tower/MonsterRules.h"

#include "core/RunRandom.h"

namespace qf {

namespace {

using S = MonsterRules::STATE;
constexpr S L = MonsterRules::STAND_LIGHT;
constexpr S H = MonsterRules::STAND_HEAVY;
constexpr S G = MonsterRules::STAND_GUARD;
constexpr S A = MonsterRules::ATTACK;
constexpr S T = MonsterRules::THROUGH;

// Turn-by-turn states; a row is as long as the kind's interval.
struct StateRow {
  MonsterId::ID id;
  int count;
  // MOLER's row fills all nine entries; shorter rows are padded with ZERO, so count has to bound
  // every read.
  S turns[9];
};
constexpr StateRow STATE_TABLE[] = {
    {MonsterId::NEEDLE_SIDE, 1, {A}},
    {MonsterId::NEEDLE_UP, 4, {A, T, T, T}},
    {MonsterId::NEEDLE_DOWN, 5, {A, T, T, T, T}},
    {MonsterId::SLIME, 1, {H}},
    {MonsterId::PLANT, 1, {L}},
    {MonsterId::FLAME, 6, {L, L, T, T, T, A}},
    {MonsterId::CACTUS, 2, {A, H}},
    {MonsterId::MUSH, 7, {A, H, H, H, H, H, H}},
    {MonsterId::BAT, 3, {T, A, H}},
    {MonsterId::MOLER, 9, {A, H, T, T, T, A, T, T, T}},
    {MonsterId::GHOST, 4, {A, L, T, T}},
    {MonsterId::GLOOM, 7, {A, H, G, G, G, T, T}},
    {MonsterId::MUDEYE, 7, {T, A, H, H, T, T, T}},
    {MonsterId::MANEATER, 5, {L, L, L, L, A}},
    {MonsterId::DRILLSLIME, 6, {H, T, A, H, H, H}},
};

}  // namespace

MonsterRules MonsterRules::Init(MonsterId::ID id, RunRandom& random) {
  // The lambda selects the template overload, so this call does not recurse into itself.
  return Init(id, [&random](int min, int max) { return random.Range(min, max); });
}

MonsterRules::STATE MonsterRules::StateOf(MonsterId::ID id, int turn) {
  for (const StateRow& row : STATE_TABLE) {
    if (row.id != id) continue;
    // For BAT, turn 1 gives ATTACK, while turn 3 or -1 gives THROUGH instead of reading padding or
    // past the array.
    return turn >= 0 && turn < row.count ? row.turns[turn] : THROUGH;
  }
  return THROUGH;
}

}  // namespace qf
