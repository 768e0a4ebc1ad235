#pragma once
// A headless app with the real game scenes, a fresh data folder and a fixed seed; the main scene
// on its title, and helpers to play a run to its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/RandomManager.h"
#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioLog.h"
#include "platform/ui/UiButton.h"
#include "services/AdNetworkManager.h"
#include "services/AudioManager.h"
#include "shop/ShopBoard.h"
#include "support/GameApp.h"
#include "support/GameRuns.h"
#include "support/Screenshots.h"
#include "support/TempDir.h"
#include "tower/Floor.h"
#include "tower/FloorManager.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf::test {

class ShopTest : public ::testing::Test {
 protected:
  void TearDown() override { app.reset(); }

  void StartApp(const std::string& tag, const std::string& lang = "en", float dt = 1.0f / 60.0f) {
    AppOptions o;
    o.dt = dt;
    o.dataDir = FreshDataDir("shop-" + tag);
    o.lang = lang;
    o.seed = 777;
    StartGameApp(app, o, {.randomSeed = 777});
  }

  SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }

  // The main scene, past its curtain, on the title's demo.
  void OpenTitle() {
    app->LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>();
    ASSERT_NE(world, nullptr);
    shop = Scenes::Root().GetComponentInChildren<ShopBoard>(true);
    ASSERT_NE(shop, nullptr);
    app->StepSeconds(0.7);
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_MAIN);
  }

  Floor* Base() { return world->FLOOR_MANAGER->GetBaseFloor(); }

  // One step forward onto an empty floor, then into a cactus that strikes: the run ends.
  void PlayShortRun() { test::PlayShortRun(*app, *world); }

  // The retry button, through the curtain to the next title.
  void Retry() {
    world->RESULT_BUTTONS->Find("retry")->GetComponent<UiButton>()->Click();
    app->StepSeconds(1.15);
    ASSERT_EQ(world->GetState(), WorldManager::STATE::TITLE_OPEN);
  }

  bool Played(const std::string& clip) const {
    for (const AudioEvent& e : AudioLog::Events())
      if (e.clip == clip &&
          (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::OneShot))
        return true;
    return false;
  }

  // Recorded advert calls of this kind ("show", "closed", ...).
  static int AdCalls(const std::string& ad, const std::string& call) {
    int n = 0;
    for (const auto& c : AdNetwork::Calls())
      if (c.value("ad", "") == ad && c.value("call", "") == call) ++n;
    return n;
  }

  std::unique_ptr<HeadlessApp> app;
  WorldManager* world = nullptr;
  ShopBoard* shop = nullptr;
};

}  // namespace qf::test
