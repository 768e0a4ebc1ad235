#include <gtest/gtest.h>

#include <filesystem>

#include "app/SceneList.h"
#include "debug/DemoScene.h"
#include "platform/core/App.h"
#include "platform/core/Input.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiInputField.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"

namespace qf {
namespace {

class DemoScene : public ::testing::Test {
 protected:
  // The scene has to be registered before it can be loaded by name.
  void SetUp() override {
    RegisterDemoScene();
    AppOptions o;
    o.dataDir = (std::filesystem::temp_directory_path() / "qf_demo_test").string();
    app = std::make_unique<HeadlessApp>(o);
    app->LoadScene(DemoLayout::kSceneName);
  }
  // The app goes away after each test, so no node or widget pointer may outlive the test that
  // found it.
  void TearDown() override { app.reset(); }
  // A wrong path or a node without text gives a marker string, so the comparison fails with a
  // readable message instead of a crash.
  std::string TextOf(const char* path) {
    Node* n = Scenes::Root().Find(path);
    return n && n->GetComponent<UiText>() ? n->GetComponent<UiText>()->Text() : "<missing>";
  }
  std::unique_ptr<HeadlessApp> app;
};

TEST_F(DemoScene, PressingTheButtonByPositionCountsOnlyReleasesOnIt) {
  app->Tap(DemoLayout::kButton);
  app->Tap(DemoLayout::kButton + Vec2{30, 5});
  EXPECT_EQ(TextOf("Canvas/PressCount"), "Presses: 2");
  // a press that leaves the button before release is no click
  Input::InjectPointerDown(DemoLayout::kButton);
  // A frame between down, move and up makes the scene see three separate states, as with a real
  // pointer.
  app->Step(1);
  Input::InjectPointerMove(DemoLayout::kButton + Vec2{0, 40});
  app->Step(1);
  Input::InjectPointerUp(DemoLayout::kButton + Vec2{0, 40});
  app->Step(1);
  // beside the button nothing happens
  app->Tap(DemoLayout::kButton + Vec2{45, 0});
  EXPECT_EQ(TextOf("Canvas/PressCount"), "Presses: 2");
}

// The two ways to disable the button are tried one at a time: it is active again before it is made
// non-interactable. The last tap shows that neither ignored press was stored and counted later.
TEST_F(DemoScene, HiddenAndNonInteractableButtonsIgnorePresses) {
  Node* button = Scenes::Root().Find("Canvas/Button");
  ASSERT_NE(button, nullptr);
  button->SetActive(false);
  app->Tap(DemoLayout::kButton);
  button->SetActive(true);
  button->GetComponent<UiButton>()->SetInteractable(false);
  app->Tap(DemoLayout::kButton);
  EXPECT_EQ(TextOf("Canvas/PressCount"), "Presses: 0");
  button->GetComponent<UiButton>()->SetInteractable(true);
  app->Tap(DemoLayout::kButton);
  EXPECT_EQ(TextOf("Canvas/PressCount"), "Presses: 1");
}

TEST_F(DemoScene, DraggingTheSliderChangesTheValueAndNotifiesOnlyOnChange) {
  auto* slider = Scenes::Root().Find("Canvas/Slider")->GetComponent<UiSlider>();
  int calls = 0;
  // The scene's own handler is kept and called from the counting one; without it the value label
  // would stop following the slider.
  auto inner = slider->onValueChanged;
  slider->onValueChanged = [&](float v) {
    ++calls;
    inner(v);
  };
  float left = DemoLayout::kSlider.x - DemoLayout::kSliderSize.x / 2;
  // The drag ends 120 units from the left end, and the expected 0.75 corresponds to a track 160
  // wide.
  app->Drag({left + 40, DemoLayout::kSlider.y}, {left + 120, DemoLayout::kSlider.y}, 8);
  EXPECT_NEAR(slider->Value(), 0.75f, 0.01f);
  EXPECT_EQ(TextOf("Canvas/SliderValue"), "Value 75%");
  int before = calls;
  // Setting the value it already has must not notify again.
  slider->SetValue(slider->Value());
  EXPECT_EQ(calls, before);
  // dragging past the end clamps to 1
  app->Drag({left + 120, DemoLayout::kSlider.y}, {left + 400, DemoLayout::kSlider.y}, 4);
  EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
}

TEST_F(DemoScene, ScrollingByDragAndWheelMovesTheListAndKeepsRowsPressable) {
  auto* scroll = Scenes::Root().Find("Canvas/Scroll")->GetComponent<UiScrollView>();
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f);
  float range = scroll->ScrollRange();
  ASSERT_GT(range, 0);
  // drag the content up by 100 units, starting on a row (the row's press is handed over); the
  // finger rests before it lifts, so the list stays where it was put
  app->Drag(DemoLayout::kScroll, DemoLayout::kScroll + Vec2{0, 100}, 10, 10);
  app->Step(30);
  EXPECT_NEAR(scroll->NormalizedPosition(), 1 - 100 / range, 0.01f);
  EXPECT_EQ(TextOf("Canvas/RowPicked"), "Row: none");
  // the wheel scrolls back up towards the top, and never past it
  app->Wheel(2, DemoLayout::kScroll);
  EXPECT_NEAR(scroll->NormalizedPosition(), 1 - 68 / range, 0.01f);
  app->Wheel(50, DemoLayout::kScroll);
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f);
  // to the bottom: the last row now sits at the bottom of the viewport and is pressable
  scroll->SetNormalizedPosition(0);
  app->Step(1);
  float bottom = DemoLayout::kScroll.y - DemoLayout::kScrollSize.y / 2;
  app->Tap({DemoLayout::kScroll.x, bottom + DemoLayout::kRowHeight / 2});
  EXPECT_EQ(TextOf("Canvas/RowPicked"), "Row: 30");
  // a row scrolled out of the viewport cannot be pressed where it would lie
  app->Tap({DemoLayout::kScroll.x, bottom - 4});
  EXPECT_EQ(TextOf("Canvas/RowPicked"), "Row: 30");
}

TEST_F(DemoScene, TypingIntoTheFieldHonoursTheLimitCompositionAndEndEdit) {
  auto* field = Scenes::Root().Find("Canvas/Field")->GetComponent<UiInputField>();
  app->Tap(DemoLayout::kField);
  ASSERT_TRUE(field->IsFocused());
  EXPECT_TRUE(Input::TextInputActive());
  app->Type("Quil");
  Input::InjectComposition("くい");
  // Text still being composed is held apart from the field's text until it is committed.
  app->Step(1);
  EXPECT_EQ(field->Composition(), "くい");
  EXPECT_EQ(field->Text(), "Quil");
  app->Type("クイルビー");  // the IME commits
  EXPECT_EQ(field->Composition(), "");
  EXPECT_EQ(field->Text(), "Quilクイルビー");
  app->Type("ファードン");  // 14 characters typed, the limit is 10
  // Nine characters are in the field already, so only the first of the five new ones fits; the
  // rest are dropped.
  EXPECT_EQ(field->Text(), "Quilクイルビーフ");
  // The limit counts characters, not bytes: 4 letters and 6 kana are 10 characters but 22 bytes in
  // UTF-8.
  EXPECT_EQ(UiInputField::CharCount(field->Text()), DemoLayout::kFieldLimit);
  Input::InjectBackspace();
  // Two backspaces within one frame both count, and each removes a whole character, not a byte.
  Input::InjectBackspace();
  app->Step(1);
  EXPECT_EQ(field->Text(), "Quilクイルビ");
  // Return ends the edit: the field loses focus, text input is switched off and the name is
  // echoed.
  Input::InjectReturn();
  app->Step(1);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_FALSE(Input::TextInputActive());
  EXPECT_EQ(TextOf("Canvas/NameEcho"), "Name: Quilクイルビ");
}

TEST_F(DemoScene, ScreenHasTheMarkersAndTheBackground) {
  app->Step(2);
  int h = app->SurfaceHeight();
  EXPECT_EQ(app->SurfaceWidth(), 200);
  // Raw rows count from the top, so h - 1 - 4 is 4 pixels above the bottom row. Raw pixels hold
  // red in the lowest byte and alpha in the highest.
  EXPECT_EQ(app->RawPixelAt(4, h - 1 - 4), 0xff0000ffu);    // red marker, bottom-left
  EXPECT_EQ(app->RawPixelAt(196, h - 1 - 4), 0xff00ff00u);  // green marker, bottom-right
  Color bg = app->PixelAt(100, 2);
  // The tolerance covers the rounding to 8-bit channels, whose steps are about 0.004.
  EXPECT_NEAR(bg.r, DemoLayout::kBackground.r, 0.01f);
  EXPECT_NEAR(bg.b, DemoLayout::kBackground.b, 0.01f);
}

}  // namespace
}  // namespace qf
