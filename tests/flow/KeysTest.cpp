// Desktop keys: which touch area a key presses under each family of layouts, and a key press
// in the real main scene moving the hero as a tap would.
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "flow/DesktopKeyInput.h"
#include "flow/InputPanelManager.h"
#include "platform/core/Input.h"

namespace qf::test {
namespace {

TEST(KeyMapTest, KeysFollowTheLayout) {
  struct Case {
    int layout;
    int up, left, right;
  };
  // Areas: 0 Hop/Left/Right, 4 Left/Hop/Right, 5 Left/Right/Hop, 6 Hop/Back/Front,
  // 11 Back/Front/Hop, 16 Front/Hop/Back; out of the table acts as layout 0.
  for (const Case& c :
       {Case{0, 1, 2, 3}, Case{4, 2, 1, 3}, Case{5, 3, 1, 2}, Case{6, 1, 2, 3}, Case{11, 3, 1, 2},
        Case{16, 2, 3, 1}, Case{18, 1, 2, 3}, Case{-1, 1, 2, 3}}) {
    EXPECT_EQ(DesktopKeyInput::AreaForCommand(c.layout, InputCommand::Up), c.up) << c.layout;
    EXPECT_EQ(DesktopKeyInput::AreaForCommand(c.layout, InputCommand::Left), c.left) << c.layout;
    EXPECT_EQ(DesktopKeyInput::AreaForCommand(c.layout, InputCommand::Right), c.right) << c.layout;
  }
  EXPECT_EQ(DesktopKeyInput::AreaForCommand(0, InputCommand::Down), 0);
}

class KeysTest : public FlowTest {
 protected:
  void SetUp() override { StartApp("keys"); }
  void Press(InputCommand c) {
    Input::InjectCommand(c, true);
    app->Step(1);
    Input::InjectCommand(c, false);
    app->Step(1);
  }
};

TEST_F(KeysTest, ArrowsStepAndEnterRetries) {
  Record().mInputTypeIndex = 9;  // Hop / Back / Front on panel D
  OpenMainScene();
  app->StepSeconds(0.7);
  ClearBase();
  Press(InputCommand::Right);  // front: the run starts
  EXPECT_EQ(world->GetStepNum(), 1);
  EXPECT_GT(world->INPUT_PANEL_MANAGER->GetActivePanel()->GetFlashCount(), 0.0f);
  app->StepSeconds(0.5);
  Press(InputCommand::Up);
  EXPECT_EQ(world->GetStepNum(), 1);
  Press(InputCommand::Left);  // back
  EXPECT_EQ(world->GetStepNum(), 0);

  // Stand still until the magma ends the run, then Enter on the result retries.
  for (int i = 0; i < 60 * 20 && world->GetState() != WorldManager::STATE::RESULT_MAIN; ++i)
    app->Step(1);
  ASSERT_EQ(world->GetState(), WorldManager::STATE::RESULT_MAIN);
  Press(InputCommand::Confirm);
  EXPECT_EQ(world->GetState(), WorldManager::STATE::RESULT_CLOSE);
}

}  // namespace
}  // namespace qf::test
