#pragma once
// A headless engine with a fresh save folder and a chosen language, for the tests that play the
// real scenes and widgets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "persistence/Global.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "services/AudioManager.h"

namespace qf::test {

// Where the tests leave pictures for people to look at: <build>/screenshots/<name>.
inline std::string ScreenshotPath(const std::string& name) {
  const char* bin = std::getenv("QF_BINARY_DIR");
  const std::filesystem::path dir =
      std::filesystem::path(bin ? bin : std::filesystem::current_path().string()) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

class GameFixture {
 public:
  explicit GameFixture(const std::string& lang = "en", float dt = 1.0f / 60.0f) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qf-flow-ui-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    dir_ = made ? made : "";
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    o.dataDir = dir_;
    o.lang = lang;
    o.dt = dt;
    app_ = std::make_unique<HeadlessApp>(o);
    Global::ResetInstance();
    AudioManager::ResetInstance();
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
