#pragma once
// What the hero does: with a command (a hop, a step, the exit hop, a strike through or thrown
// back, a death by walking, backing or hopping into a monster or by being struck) or at the
// magma's catch. The rules of a run decide it; the hero unit plays its animation.
namespace qf {

struct HeroAction {
  enum ID : int {
    ZERO = 0,
    HOP = 1,
    STEP_FRONT = 2,
    STEP_BACK = 3,
    GO_NEXT_FLOOR = 4,
    DEATH_FRONT = 5,
    DEATH_BACK = 6,
    DEATH_HOP = 7,
    DEATH_ATTACK = 8,
    DEATH_MAGMA = 9,
    ATTACK_THROUGH = 10,
    ATTACK_REFLECT = 11,
  };
};

}  // namespace qf
