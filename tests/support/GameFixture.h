#pragma once
// A headless engine with a fresh save folder and a chosen language, for the tests that play the
// real scenes and widgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/headless/HeadlessApp.h"
#include "support/GameApp.h"
#include "support/Screenshots.h"

namespace qf::test {

class GameFixture {
 public:
  explicit GameFixture(const std::string& lang = "en", float dt = 1.0f / 60.0f) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-flow-ui-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    dir_ = made ? made : "";
    AppOptions o;
    o.dataDir = dir_;
    o.lang = lang;
    o.dt = dt;
    StartGameApp(app_, o, {.gameScenes = false});
  }
  ~GameFixture() {
    app_.reset();
    Global::ResetInstance();
    AudioManager::ResetInstance();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  GameFixture(const GameFixture&) = delete;
  GameFixture& operator=(const GameFixture&) = delete;

  HeadlessApp& App() { return *app_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  std::unique_ptr<HeadlessApp> app_;
};

}  // namespace qf::test
