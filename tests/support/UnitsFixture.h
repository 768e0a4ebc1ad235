#pragma once
// A headless engine with small picture sheets made in code, so that every picture a unit or a
// label shows can be told apart by its cell index.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/OtherSpriteMaster.h"
#include "core/RandomManager.h"
#include "persistence/Global.h"
#include "platform/core/App.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Resources.h"
#include "tower/UnitSpriteMaster.h"

namespace qf::test {

// A sheet of `count` cells of w x h; every cell is filled with its own colour.
inline std::vector<const Sprite*> MakeSheet(const std::string& path, int w, int h, int count) {
  const int columns = 16;
  const int rows = (count + columns - 1) / columns;
  Image img;
  img.width = columns * w;
  img.height = rows * h;
  img.pixels.assign(size_t(img.width) * size_t(img.height), 0);
  for (int i = 0; i < count; ++i) {
    const uint32_t colour = 0xff000000u | uint32_t(i * 2654435761u & 0xffffffu);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        img.pixels[size_t((i / columns) * h + y) * size_t(img.width) +
                   size_t((i % columns) * w + x)] = colour;
  }
  return Resources::AddSheet(path, std::move(img), w, h, count, columns);
}

class UnitsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::temp_directory_path() /
               (std::string("qf_units_") + info->test_suite_name() + "_" + info->name() + "_" +
                std::to_string(::getpid()));  // runs of other checkouts may be going on at once
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    AppOptions options;
    options.dataDir = dataDir_.string();
    options.assets = (dataDir_ / "no-assets").string();  // only the sheets made below exist
    Configure(options);
    app_ = std::make_unique<HeadlessApp>(options);
    Global::ResetInstance();  // the record of this test's own data folder
    Resources::ClearCache();
    UnitSpriteMaster::ClearCache();
    OtherSpriteMaster::ClearCache();
    if (withSheets_) {
      monsterSheet_ = MakeSheet("Sprites/Unit/monster13x13", 13, 13, 65);
      weaponSheet_ = MakeSheet("Sprites/Unit/weapon16x16", 16, 16, 37);
      armorSheet_ = MakeSheet("Sprites/Unit/armor16x16", 16, 16, 64);
      font8_ = MakeSheet("Sprites/Ui/font_8x9", 8, 9, 160);
      font9_ = MakeSheet("Sprites/Ui/font_9x9", 9, 9, 160);
      font10_ = MakeSheet("Sprites/Ui/font_10x12", 10, 12, 160);
    }
    RandomManager::Instance().SetFixedSeed(1234);
    root_ = &Scenes::Root();
  }
  void TearDown() override {
    UnitSpriteMaster::ClearCache();
    OtherSpriteMaster::ClearCache();
    Global::ResetInstance();
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  virtual void Configure(AppOptions& options) { (void)options; }

  bool withSheets_ = true;
  std::filesystem::path dataDir_;
  std::unique_ptr<HeadlessApp> app_;
  Node* root_ = nullptr;
  std::vector<const Sprite*> monsterSheet_, weaponSheet_, armorSheet_, font8_, font9_, font10_;
};

}  // namespace qf::test
