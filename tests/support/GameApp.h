#pragma once
// A fresh headless engine for the real game, as every game test folder starts one.
#include <memory>
#include <optional>

#include "app/SceneList.h"
#include "core/RandomManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "services/AudioManager.h"

namespace qf::test {

struct GameAppSetup {
  bool gameScenes = true;         // register the game's scenes (a test may register its own)
  std::optional<int> randomSeed;  // fix the game's random service to this seed
};

// Ends the engine in `app` (one at a time), starts one with `options` and a quiet log, and starts
// the process-wide store and audio afresh, so that they read this engine's data folder.
inline void StartGameApp(std::unique_ptr<HeadlessApp>& app, AppOptions options,
                         GameAppSetup setup = {}) {
  Log::SetQuiet(true);
  app.reset();
  options.headless = true;
  app = std::make_unique<HeadlessApp>(options);
  if (setup.gameScenes) {
    Scenes::ClearRegistry();
    RegisterGameScenes();
  }
  Global::ResetInstance();
  AudioManager::ResetInstance();
  if (setup.randomSeed) RandomManager::Instance().SetFixedSeed(*setup.randomSeed);
}

}  // namespace qf::test
