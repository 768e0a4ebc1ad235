#pragma once
// The save store on a headless engine with a data folder of its own, fresh for every test: the
// store and the audio manager start anew on what lies in the folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "persistence/Global.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/services/Files.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"

namespace qf::test {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    AppOptions o;
    o.headless = true;
    o.dataDir = mDir.Path();
    o.lang = "en";
    mApp = std::make_unique<HeadlessApp>(o);
    Global::ResetInstance();
    AudioManager::ResetInstance();
  }
  void TearDown() override {
    Global::ResetInstance();
    AudioManager::ResetInstance();
    mApp.reset();
  }

  std::string PathOf(const char* name) const { return mDir.File(name); }
  bool Exists(const char* name) const { return Files::Exists(PathOf(name)); }
  // The record in a file of the folder, as the codec reads it.
  SystemSaveData ReadRecord(const char* name) const {
    SystemSaveData d;
    std::string error;
    const auto bytes = Files::ReadAll(PathOf(name));
    EXPECT_TRUE(bytes) << name;
    if (bytes) {
      EXPECT_TRUE(SaveDataCodec::Decode(*bytes, d, error)) << name << ": " << error;
    }
    return d;
  }

  TempDir mDir;
  std::unique_ptr<HeadlessApp> mApp;
};

}  // namespace qf::test
