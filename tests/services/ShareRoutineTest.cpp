// Sharing a result: the screen is captured after the frame is drawn, the share sheet gets the
// hashtags, the download link and the picture once the picture is there (from the fifth frame),
// or after 120 frames without it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameConst.h"
#include "platform/core/Node.h"
#include "platform/core/Routine.h"
#include "platform/services/Files.h"
#include "platform/services/ShareSheet.h"
#include "services/ShareRoutine.h"
#include "support/GameFixture.h"

namespace qf {
namespace {

TEST(ShareRoutine, CapturesThenSharesTextLinkAndPictureOnTheFifthFrame) {
  test::GameFixture game("en");
  ShareSheet::ClearCalls();
  Node::Create("Backdrop");  // something on screen
  const std::string path = game.Dir() + "/quilbyfardon_ss.png";
  EXPECT_EQ(ShareRoutine::ImagePath(), path);
  ASSERT_FALSE(Files::Exists(path));

  const RoutineId id = ShareRoutine::Start(nullptr);
  game.App().Step();  // the capture is asked for after this frame is drawn, and written
  EXPECT_TRUE(Files::Exists(path));
  game.App().Step(4);
  EXPECT_TRUE(ShareSheet::Calls().empty()) << "not before the fifth frame";
  game.App().Step();
  ASSERT_EQ(ShareSheet::Calls().size(), 1u);
  const ShareRequest& r = ShareSheet::Calls()[0];
  EXPECT_EQ(r.text, "#QuilbyFardon\r\n\r\n[DL]");
  EXPECT_EQ(r.url, GameConst::APP_URL_REDIRECT_SHORT);
  EXPECT_EQ(r.imagePath, path);
  EXPECT_TRUE(r.imageFound);
  EXPECT_FALSE(Routines::IsRunning(id));
  game.App().Step(10);
  EXPECT_EQ(ShareSheet::Calls().size(), 1u);
}

TEST(ShareRoutine, JapaneseTagsAndTheLinkApart) {
  test::GameFixture game("ja");
  ShareSheet::ClearCalls();
  ShareRoutine::Start(nullptr);
  game.App().Step(6);
  ASSERT_EQ(ShareSheet::Calls().size(), 1u);
  EXPECT_EQ(ShareSheet::Calls()[0].text, "#QuilbyFardon #クイルビーファードン\r\n\r\n[DL]");
  EXPECT_EQ(ShareSheet::Calls()[0].text.find("http"), std::string::npos);
}

TEST(ShareRoutine, WaitsAtMost120FramesForThePicture) {
  test::GameFixture game("en");
  ShareSheet::ClearCalls();
  // Stepped by hand, with no frame drawn, so the capture is never written.
  ShareRoutine r;
  EXPECT_TRUE(r.Step());
  int frames = 0;
  while (r.Step()) ++frames;
  EXPECT_EQ(frames + 1, GameConst::SS_WAIT_COUNT);
  ASSERT_EQ(ShareSheet::Calls().size(), 1u);
  EXPECT_FALSE(ShareSheet::Calls()[0].imageFound);
  EXPECT_EQ(ShareSheet::Calls()[0].imagePath, ShareRoutine::ImagePath());
}

TEST(ShareRoutine, AnOldPictureLetsTheShareGoOnTheFifthFrame) {
  test::GameFixture game("en");
  ShareSheet::ClearCalls();
  ASSERT_TRUE(Files::WriteAll(ShareRoutine::ImagePath(), std::string("old")));
  ShareRoutine r;
  int steps = 0;
  while (r.Step()) ++steps;
  EXPECT_EQ(steps, ShareRoutine::MIN_WAIT_COUNT);
  EXPECT_EQ(ShareSheet::Calls().size(), 1u);
}

TEST(ShareRoutine, EndsWithItsOwner) {
  test::GameFixture game("en");
  ShareSheet::ClearCalls();
  Node* world = Node::Create("World");
  const RoutineId id = ShareRoutine::Start(world);
  game.App().Step(2);
  world->Destroy();
  game.App().Step(10);
  EXPECT_FALSE(Routines::IsRunning(id));
  EXPECT_TRUE(ShareSheet::Calls().empty());
}

}  // namespace
}  // namespace qf
