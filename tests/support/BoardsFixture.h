#pragma once
// A headless app with the real game scenes, a fresh data folder and a fixed seed, opened on the
// main scene's title, with the two boards and the world at hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "flow/WorldManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/AudioLog.h"
#include "ranking/RankingBoard.h"
#include "services/AudioManager.h"
#include "support/GameApp.h"
#include "support/Screenshots.h"
#include "ui/OptionBoard.h"

namespace qf::test {

class BoardsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void TearDown() override {
    app.reset();
    Global::ResetInstance();
    AudioManager::ResetInstance();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  // A fresh engine in `lang`; `prepare` may fill the record before the main scene is built.
  void StartApp(const std::string& lang = "en", float dt = kDt) {
    app.reset();
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-boards-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    dir = made;
    AppOptions o;
    o.dt = dt;
    o.dataDir = dir;
    o.lang = lang;
    o.seed = 4242;
    StartGameApp(app, o, {.randomSeed = 4242});
  }

  void OpenMainScene() {
    app->LoadScene("MainScene");
    world = Scenes::Root().GetComponentInChildren<WorldManager>(true);
    option = Scenes::Root().GetComponentInChildren<OptionBoard>(true);
    ranking = Scenes::Root().GetComponentInChildren<RankingBoard>(true);
    ASSERT_NE(world, nullptr);
    ASSERT_NE(option, nullptr);
    ASSERT_NE(ranking, nullptr);
    app->Step(2);
  }

  SystemSaveData& Record() { return Global::Instance().GetSystemSD(); }
  ShareData& Share() { return Global::Instance().GetShareData(); }

  static float LocalY(const Component* c) { return c->GetNode()->LocalPosition().y; }
  static int Plays(const char* clip) { return AudioLog::CountPlays(clip); }

  std::unique_ptr<HeadlessApp> app;
  std::string dir;
  WorldManager* world = nullptr;
  OptionBoard* option = nullptr;
  RankingBoard* ranking = nullptr;
};

}  // namespace qf::test
