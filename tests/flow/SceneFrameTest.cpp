// The frame skeleton, the boot choice, the tall-phone offsets, the camera fit and the stage
// scroll.
#include <gtest/gtest.h>

#include <filesystem>

#include "FlowFixture.h"
#include "debug/SampleSceneManager.h"
#include "flow/BaseSceneManager.h"
#include "flow/MainCamera.h"
#include "flow/MainSceneManager.h"
#include "flow/PreTitleSceneManager.h"
#include "flow/StageManager.h"
#include "platform/core/Input.h"
#include "platform/services/Files.h"

namespace qf::test {
namespace {

// Raises a counter in each hook the base class calls and exposes the protected meter, so a test
// can tell how often the frame skeleton ran a hook from outside the scene.
class CountingScene : public BaseSceneManager {
 public:
  int starts = 0, ticks = 0, backs = 0, pauses = 0, resumes = 0;
  float meter() const { return mTimeMeter; }

 protected:
  void SubStart() override { ++starts; }
  void SubUpdateBySec() override { ++ticks; }
  void SubBackKeyAction() override { ++backs; }
  void SubOnPauseAction() override { ++pauses; }
  void SubOnResumeAction() override { ++resumes; }
};

class SceneFrameTest : public FlowTest {
 protected:
  // The one frame stepped here already runs SubStart and the first tick, so a test begins with
  // starts and ticks at 1 and has to count from there.
  void SetUp() override {
    StartApp("frame");
    Scenes::Register("FrameTestScene", [](Node& root) {
      root.CreateChild("manager")->AddComponent<CountingScene>();
    });
    app->LoadScene("FrameTestScene");
    app->Step(1);
    scene = Scenes::Root().GetComponentInChildren<CountingScene>();
    ASSERT_NE(scene, nullptr);
  }
  CountingScene* scene = nullptr;
};

TEST_F(SceneFrameTest, OneSecondTickAndPlayTime) {
  // The first frame fills the per-second displays once.
  EXPECT_EQ(scene->starts, 1);
  EXPECT_EQ(scene->ticks, 1);
  // Read after the first frame's tick, so the sums below hold only the ticks made by the direct
  // Update calls.
  const int played = Record().mTotalPlayTime;

  // A single long frame yields one tick only and the meter restarts from 0.
  scene->Update(2.5f);
  EXPECT_EQ(scene->ticks, 2);
  // Play time counts ticks and not elapsed time: the 2.5 s frame adds 1, and the 1.5 s left over
  // is dropped, not carried into the next second.
  EXPECT_EQ(Record().mTotalPlayTime, played + 1);
  EXPECT_FLOAT_EQ(scene->meter(), 0.0f);

  // Exactly 1.0 ticks.
  scene->Update(0.5f);
  // Two halves add up to exactly 1.0 in a float and the meter stood at 0, so this shows that the
  // limit itself ticks, not just values above it.
  scene->Update(0.5f);
  EXPECT_EQ(scene->ticks, 3);
  EXPECT_EQ(Record().mTotalPlayTime, played + 2);
}

TEST_F(SceneFrameTest, BackKeyFiresOncePerPress) {
  Input::InjectBackKey(true);
  // The key stays down for ten frames, which must still count as a single press.
  app->Step(10);
  EXPECT_EQ(scene->backs, 1);
  Input::InjectBackKey(false);
  // A frame with the key up has to pass between the presses, so that the second one is seen as
  // new.
  app->Step(1);
  Input::InjectBackKey(true);
  app->Step(1);
  EXPECT_EQ(scene->backs, 2);
  Input::InjectBackKey(false);
  app->Step(1);
}

TEST_F(SceneFrameTest, PauseAndResumeAreReportedOnce) {
  App::SetPaused(false);  // a resume without a pause
  EXPECT_EQ(scene->resumes, 0);
  App::SetPaused(true);
  EXPECT_EQ(scene->pauses, 1);
  // Called on the scene itself, so the repeat reaches the handler whatever App does with a state
  // it already has.
  scene->OnApplicationPause(true);  // a second pause in a row pauses again
  EXPECT_EQ(scene->pauses, 2);
  App::SetPaused(false);
  // Two pauses are matched by one resume: the first resume uses up the pending pause, so this
  // repeat leaves the count at 1.
  scene->OnApplicationPause(false);
  EXPECT_EQ(scene->resumes, 1);
}

class BootTest : public FlowTest {};

// Walks the boot scene through both sides of its limit: with 0 or 1 runs started it goes on to the
// tutorial, with 2 to the main scene.
TEST_F(BootTest, TutorialUntilTheSecondRun) {
  StartApp("boot");
  // Loading needs a registered name, so an empty scene takes the tutorial's place when there is
  // none.
  if (!Scenes::IsRegistered("TutorialScene")) Scenes::Register("TutorialScene", [](Node&) {});
  struct Case {
    int plays;
    const char* scene;
  };
  for (const Case& c : {Case{0, "TutorialScene"}, Case{1, "TutorialScene"}, Case{2, "MainScene"}}) {
    Record().mTotalPlayNum = c.plays;
    app->LoadScene("PreTitleScene");
    app->Step(2);
    EXPECT_EQ(Scenes::Current(), c.scene) << c.plays << " runs started";
  }
  EXPECT_FALSE(Input::MultiTouch());
}

TEST_F(BootTest, LeavingTheMainSceneSavesTheRecord) {
  StartApp("save");
  Record().mTotalPlayNum = 5;
  app->LoadScene("MainScene");
  app->Step(2);
  const auto file =
      std::filesystem::path(Files::PersistentDataPath()) / "quilbyfardon_system.bytes";
  // The data folder is fresh, so finding no file here proves that the pause below writes it, not
  // the scene load.
  EXPECT_FALSE(std::filesystem::exists(file));
  App::SetPaused(true);
  EXPECT_TRUE(std::filesystem::exists(file));
  App::SetPaused(false);
}

TEST_F(BootTest, LeavingTheTutorialSavesNothing) {
  StartApp("tutorial-save");
  app->LoadScene("TutorialScene");
  // Long enough to pass a one-second tick, so there is play time in memory that a save would have
  // written.
  app->StepSeconds(1.5);
  App::SetPaused(true);
  App::SetPaused(false);
  const auto dir = std::filesystem::path(Files::PersistentDataPath());
  EXPECT_FALSE(std::filesystem::exists(dir / "quilbyfardon_system.bytes"));
  EXPECT_GE(Record().mTotalPlayTime, 1) << "its seconds wait in memory for the next save";
}

TEST_F(BootTest, TallPhoneMovesTheEdgeGroups) {
  struct Case {
    int height;
    float top, bottom;
  };
  // The heights sit on both sides of the tall-phone limit: at 400 the top groups move by -8 and
  // the bottom groups by 14, and one unit less leaves them all at 0.
  for (const Case& c : {Case{400, -8, 14}, Case{399, 0, 0}}) {
    // The surface height is an option given at start, so each case needs a new app; StartApp drops
    // the previous one first.
    StartApp("tall", kDt, c.height);
    app->LoadScene("MainScene");
    app->Step(2);
    auto* scene = Scenes::Root().GetComponentInChildren<MainSceneManager>();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->TOP_GROUP->LocalPosition().y, c.top) << c.height;
    EXPECT_FLOAT_EQ(scene->MOST_TOP_GROUP->LocalPosition().y, c.top) << c.height;
    EXPECT_FLOAT_EQ(scene->BOTTOM_GROUP->LocalPosition().y, c.bottom) << c.height;
    EXPECT_FLOAT_EQ(scene->MOST_BOTTOM_GROUP->LocalPosition().y, c.bottom) << c.height;

    // The sample scene moves its two groups the same way.
    app->LoadScene("SampleScene");
    app->Step(2);
    auto* sample = Scenes::Root().GetComponentInChildren<SampleSceneManager>();
    ASSERT_NE(sample, nullptr);
    EXPECT_FLOAT_EQ(sample->TOP_GROUP->LocalPosition().y, c.top) << c.height;
    EXPECT_FLOAT_EQ(sample->BOTTOM_GROUP->LocalPosition().y, c.bottom) << c.height;
  }
}

TEST(SceneShapeTest, TallPhonesAndTheCamera) {
  // The limit is a height of twice the width and includes it: 2160 / 1080 is exactly 2, while 2159
  // falls just short.
  EXPECT_TRUE(BaseSceneManager::IsLongPhone(1080, 2160));
  EXPECT_FALSE(BaseSceneManager::IsLongPhone(1080, 2159));
  // The expected half height is a tenth of height over width: 1920 / 1080 = 1.778 gives 0.1778,
  // and 2400 / 1080 = 2.222 gives 0.2222.
  EXPECT_NEAR(MainCamera::CalcHalfHeight(1080, 1920), 0.1778f, 0.0005f);
  EXPECT_NEAR(MainCamera::CalcHalfHeight(1080, 2400), 0.2222f, 0.0005f);
  EXPECT_EQ(PreTitleSceneManager::NextSceneName(1), "TutorialScene");
}

class StageTest : public FlowTest {
 protected:
  void SetUp() override {
    StartApp("stage");
    Scenes::Register("StageTestScene",
                     [](Node& root) { root.CreateChild("stage")->AddComponent<StageManager>(); });
    app->LoadScene("StageTestScene");
    // No frame is stepped after the load: the test passes its own times to UpdateStageManager, so
    // the scroll advances by exactly those amounts.
    stage = Scenes::Root().GetComponentInChildren<StageManager>();
  }
  float Y() { return stage->GetNode()->LocalPosition().y; }
  StageManager* stage = nullptr;
};

TEST_F(StageTest, ScrollHoldsThenSlides) {
  stage->DoScroll();
  EXPECT_FLOAT_EQ(Y(), 24);
  stage->UpdateStageManager(0.2f);
  EXPECT_FLOAT_EQ(Y(), 24) << "holds while the hero climbs";
  stage->DoScroll();  // a second climb restarts at full height and time
  EXPECT_FLOAT_EQ(stage->GetScrollCount(), StageManager::SCROLL_TIME);
  // Without the restart, 0.2 + 0.45 s would already exceed the 0.6 s scroll and Y would be 0 here.
  stage->UpdateStageManager(0.45f);
  // 0.15 s of 0.6 s is left, a quarter, and twice that times 24 gives 12. The doubling is what
  // makes the hold: until half the time is gone the product is 24 or more, and Y stays at 24.
  EXPECT_NEAR(Y(), 2 * (0.15f / 0.6f) * 24, 1e-4);
  stage->DoScroll();
  stage->UpdateStageManager(0.6f);  // one long frame finishes it
  EXPECT_FLOAT_EQ(Y(), 0);
  EXPECT_FLOAT_EQ(stage->GetScrollCount(), 0);
}

}  // namespace
}  // namespace qf::test
