#pragma once
// Short ways through a run of the real world, for tests that need a run's end rather than the
// run itself.
#include <gtest/gtest.h>

#include "flow/WorldManager.h"
#include "platform/core/App.h"
#include "platform/headless/HeadlessApp.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf::test {

// From the title's demo: one step forward onto an emptied floor, then into a cactus that
// strikes; ends on the result panel.
inline void PlayShortRun(HeadlessApp& app, WorldManager& world) {
  ASSERT_EQ(world.GetState(), WorldManager::STATE::TITLE_MAIN);
  for (int s = 1; s <= 9; ++s) world.SetMonsterForTest(s, MonsterRules{});
  world.BtnHeroMove(false);
  app.StepSeconds(0.4);
  ASSERT_EQ(world.GetState(), WorldManager::STATE::GAME_MAIN);
  const int interval = MonsterId::GetActionInterval(MonsterId::CACTUS);
  world.SetMonsterForTest(2, MonsterRules{MonsterId::CACTUS, 1, false, interval - 1});
  world.BtnHeroMoveEx(true);
  ASSERT_EQ(world.GetState(), WorldManager::STATE::GAME_DAMAGE);
  app.StepSeconds(2.4);
  ASSERT_EQ(world.GetState(), WorldManager::STATE::RESULT_MAIN);
}

}  // namespace qf::test
