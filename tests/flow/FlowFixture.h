#pragma once
// A headless app with the real game scenes, a fresh data folder and a fixed seed, plus helpers
// to lay out the base floor and to drive the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/RandomManager.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "support/GameApp.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf::test {

// A fresh occupant of `id` in turn `turn` (a slime's hit points drawn as the lottery draws them).
inline MonsterRules PlacedMonster(MonsterId::ID id, int turn) {
  MonsterRules m = MonsterRules::Init(id, [](int min, int max) {
    return RandomManager::Instance().GetIntRand(min, max);
  });
  m.turn = turn;
  return m;
}

class FlowTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  // Long stretches of play run at a coarser frame time (each frame draws the whole screen).
  void StartApp(const std::string& tag, float dt = kDt, int surfaceHeight = 0) {
    app.reset();  // one engine at a time
    AppOptions o;
    o.dt = dt;
    o.dataDir = FreshDataDir("flow-world-" + tag);
    o.lang = "en";
    o.seed = 12345;
    o.logicalHeight = surfaceHeight;
    StartGameApp(app, o);
  }

  SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }

  // The main scene on its title, with a record that skips the tutorial.
  void OpenMainScene() {
    app->LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>();
    ASSERT_NE(world, nullptr);
    app->Step(2);
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_OPEN);
  }

  Floor* Base() { return world->FLOOR_MANAGER->GetBaseFloor(); }

  // Puts `id` on a step of the base floor so that, once the next command has advanced every
  // monster's turn, it stands in turn `turn`.
  void Place(int step, MonsterId::ID id, int turn = 0) {
    const int interval = MonsterId::GetActionInterval(id);
    const int before = ((turn - 1) % interval + interval) % interval;
    world->SetMonsterForTest(step, PlacedMonster(id, before));
    UnitMonster* m = Base()->GetTargetMonster(step);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetActionTurn(), before);
  }

  // Empties steps 1 to 9 of the base floor (the wall needle too).
  void ClearBase() {
    for (int s = 1; s <= 9; ++s) world->SetMonsterForTest(s, MonsterRules{});
  }

  // Title open, an empty floor 1, one step forward: the run is in play at step 1.
  void StartRun() {
    app->StepSeconds(0.7);
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);
    ClearBase();
    world->BtnHeroMove(false);
    app->StepSeconds(0.4);
    ASSERT_EQ(world->GetState(), WorldManager::STATE::GAME_MAIN);
    ASSERT_EQ(world->GetStepNum(), 1);
  }

  // Walks along an empty floor until the hero stands on `step`.
  void WalkTo(int step) {
    for (int i = 0; i < 20 && world->GetStepNum() != step; ++i) {
      world->BtnHeroMoveEx(world->GetStepNum() < step);
      app->Step(1);
    }
    ASSERT_EQ(world->GetStepNum(), step);
  }

  std::unique_ptr<HeadlessApp> app;
  WorldManager* world = nullptr;
};

}  // namespace qf::test
