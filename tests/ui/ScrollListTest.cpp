// Scrolling the option and shop lists as a touch player does: a drag that starts anywhere in the
// list (a label, a gap, a button, a slider moved up or down) scrolls it, the wheel anywhere over
// it too, a slider takes only a sideways drag, and a flick glides on and rests within half a
// second of game time.
#include <cmath>
#include <string>

#include "platform/core/Input.h"
#include "platform/core/Scenes.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "shop/ShopBoard.h"
#include "support/BoardsFixture.h"
#include "support/Picture.h"
#include "support/Screens.h"
#include "ui/InputPatternButton.h"

namespace qf::test {
namespace {

Vec2 CentreOf(const Node& n) {
  Vec2 c[4];
  n.GetComponent<UiRect>()->WorldCorners(c);
  return (c[0] + c[2]) * 0.5f;
}

class ScrollListTest : public BoardsTest {
 protected:
  void SetUp() override {
    StartApp();
    OpenMainScene();
    option->BtnOpenOptionBoard();
    app->Step(2);
    scroll = option->SCROLL_VIEW;
    range = scroll->ScrollRange();
    ASSERT_GT(range, 200);
  }

  // How far the content has moved up from the top of the list, in canvas units.
  float Offset() const { return (1 - scroll->NormalizedPosition()) * range; }

  // Scrolls so that the node's centre stands `above` units above the viewport's centre.
  void Show(const Node& n, float above = 0) {
    const float want = Offset() + CentreOf(*scroll->GetNode()).y + above - CentreOf(n).y;
    scroll->SetNormalizedPosition(1 - want / range);
    app->Step(1);
  }

  UiScrollView* scroll = nullptr;
  float range = 0;
};

TEST_F(ScrollListTest, AnUpwardDragFromAnywhereInTheListScrollsItAndPressesNothing) {
  const int layout = Record().mInputTypeIndex;
  const float values[] = {option->SLIDER_FLASH_TIME->Value(), option->SLIDER_VOLUME_BGM->Value()};
  struct Case {
    const char* what;
    Node* node;
    Vec2 nudge;  // from the node's centre
  } cases[] = {
      {"a credit label", option->LIST_TXT_LINE_LEFT[6]->GetNode(), {0, 0}},
      {"the legend line", option->LIST_TXT_LINE_LEFT[0]->GetNode(), {0, 0}},
      {"empty space beside the layouts", option->LIST_INPUT_PATTERN_BTN[5]->GetNode(), {40, 0}},
      {"a layout button", option->LIST_INPUT_PATTERN_BTN[4]->GetNode(), {0, 0}},
      {"a slider's bar", option->SLIDER_FLASH_TIME->GetNode(), {-30, 0}},
      {"a slider's knob", option->SLIDER_VOLUME_BGM->GetNode()->Find("Knob"), {0, 4}},
      {"a link button", option->BTN_REVIEW->GetNode(), {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.node, nullptr);
    Show(*c.node, -40);
    const Vec2 from = CentreOf(*c.node) + c.nudge;
    ASSERT_TRUE(scroll->GetNode()->GetComponent<UiRect>()->Contains(from));
    const float before = Offset();
    app->Drag(from, from + Vec2{0, 60}, 10, 10);  // placed: the finger rests before it lifts
    app->Step(40);
    EXPECT_NEAR(Offset() - before, 60, 0.5f);
  }
  ASSERT_TRUE(app->SavePng(ScreenshotPath("view-option-scrolled-by-label.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board));
  EXPECT_EQ(Record().mInputTypeIndex, layout);
  EXPECT_EQ(option->IMG_INPUT_PATTERN_FRAME->LocalPosition(),
            option->LIST_INPUT_PATTERN_BTN[size_t(layout)]->GetNode()->LocalPosition());
  EXPECT_FLOAT_EQ(option->SLIDER_FLASH_TIME->Value(), values[0]);
  EXPECT_FLOAT_EQ(option->SLIDER_VOLUME_BGM->Value(), values[1]);
  // And a gap is a gap: nothing but the list itself lies beside the layouts.
  Show(*option->LIST_INPUT_PATTERN_BTN[5]->GetNode());
  EXPECT_EQ(UiRaycast(CentreOf(*option->LIST_INPUT_PATTERN_BTN[5]->GetNode()) + Vec2{40, 0}),
            scroll->GetNode());
}

TEST_F(ScrollListTest, ASliderTakesASidewaysDragOrATapAndTheListStaysPut) {
  UiSlider* slider = option->SLIDER_VOLUME_SE;
  Show(*slider->GetNode());
  const float before = Offset();
  Vec2 c[4];
  slider->GetNode()->GetComponent<UiRect>()->WorldCorners(c);
  const float left = c[0].x, width = c[2].x - c[0].x, y = (c[0].y + c[2].y) / 2;
  // sideways, starting on the knob (at 0.5 for a new record)
  ASSERT_FLOAT_EQ(slider->Value(), 0.5f);
  app->Drag({left + width * 0.5f, y + 4}, {left + width * 0.8f, y + 6}, 8, 2);
  EXPECT_NEAR(slider->Value(), 0.8f, 0.02f);
  EXPECT_EQ(Record().mSeVolume, int(slider->Value() * 100 + 0.5f));
  EXPECT_FLOAT_EQ(Offset(), before);
  // a tap sets the value where it lands
  app->Tap({left + width * 0.25f, y});
  EXPECT_NEAR(slider->Value(), 0.25f, 0.02f);
  EXPECT_FLOAT_EQ(Offset(), before);
  // a drag downwards from the bar scrolls the list back and keeps the value
  app->Drag({left + width * 0.6f, y}, {left + width * 0.6f + 5, y - 30}, 6, 6);
  app->Step(40);
  EXPECT_NEAR(slider->Value(), 0.25f, 0.02f);
  EXPECT_NEAR(Offset(), before - 30, 0.5f);
}

TEST_F(ScrollListTest, TheWheelScrollsFromAnywhereOverTheList) {
  Show(*option->LIST_TXT_LINE_LEFT[3]->GetNode());
  const Node* label = option->LIST_TXT_LINE_LEFT[3]->GetNode();
  const Vec2 gap = CentreOf(*scroll->GetNode()) + Vec2{80, 0};  // the list's right margin
  for (Vec2 at : {CentreOf(*label), gap}) {
    const float before = Offset();
    app->Wheel(-2, at);  // towards the user: down the list
    EXPECT_NEAR(Offset() - before, 32, 0.5f);
  }
  // outside the list, the wheel does nothing to it
  const float before = Offset();
  app->Wheel(-2, {2, 2});
  EXPECT_FLOAT_EQ(Offset(), before);
}

TEST_F(ScrollListTest, AFlickGlidesOnAndRestsWithinHalfASecond) {
  const Vec2 from = CentreOf(*scroll->GetNode()) + Vec2{80, -60};
  // 60 units in 5 frames (720 units a second), and the finger lifts while moving
  app->Drag(from, from + Vec2{0, 60}, 5);
  const float released = Offset();  // the frame the finger lifted in has glided a little
  EXPECT_GT(released, 60.5f);
  EXPECT_TRUE(scroll->Gliding());
  app->StepSeconds(0.1);
  const float early = Offset();
  EXPECT_GT(early, released + 10);
  app->StepSeconds(0.4);  // half a second after the finger lifted
  const float rest = Offset();
  EXPECT_FALSE(scroll->Gliding());
  EXPECT_GT(rest, early);
  app->StepSeconds(1);
  EXPECT_FLOAT_EQ(Offset(), rest);
  // A slow drag lets go without gliding, and a touch stops a gliding list where it is.
  app->Drag(from, from + Vec2{0, 10}, 30);
  EXPECT_FALSE(scroll->Gliding());
  app->Drag(from, from + Vec2{0, 60}, 5);
  ASSERT_TRUE(scroll->Gliding());
  Input::InjectPointerDown(from);
  app->Step(1);
  const float held = Offset();
  app->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(Offset(), held);
  Input::InjectPointerUp(from);
  app->Step(1);
  // A flick towards the end stops there.
  app->Drag(from, from + Vec2{0, 200}, 3);
  app->StepSeconds(0.5);
  EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 0);
  EXPECT_FALSE(scroll->Gliding());
}

TEST_F(ScrollListTest, ATapOnAButtonInTheListStillPressesIt) {
  Show(*option->LIST_INPUT_PATTERN_BTN[7]->GetNode());
  app->Tap(CentreOf(*option->LIST_INPUT_PATTERN_BTN[7]->GetNode()));
  EXPECT_EQ(option->IMG_INPUT_PATTERN_FRAME->LocalPosition(),
            option->LIST_INPUT_PATTERN_BTN[7]->GetNode()->LocalPosition());
}

TEST_F(ScrollListTest, TheShopListScrollsFromItsLabels) {
  option->BtnCloseOptionBoard();
  app->StepSeconds(1);  // the title opens
  auto* shop = Scenes::Root().GetComponentInChildren<ShopBoard>(true);
  ASSERT_NE(shop, nullptr);
  shop->BtnOpenShopBoard();
  app->Step(2);
  ASSERT_TRUE(shop->IsOpenShopBoard());
  UiScrollView* list = shop->SCROLL_VIEW;
  ASSERT_GT(list->ScrollRange(), 60);
  // the "ARMOR SKIN" header's neighbour: the first description line of the items
  const Node* label = shop->LIST_TXT_LINE_LEFT[1]->GetNode();
  const Vec2 at = CentreOf(*label);
  ASSERT_TRUE(list->GetNode()->GetComponent<UiRect>()->Contains(at));
  app->Drag(at, at + Vec2{0, 50}, 10, 10);
  EXPECT_NEAR((1 - list->NormalizedPosition()) * list->ScrollRange(), 50, 0.5f);
  app->Wheel(2, CentreOf(*list->GetNode()) + Vec2{60, 0});
  EXPECT_NEAR((1 - list->NormalizedPosition()) * list->ScrollRange(), 18, 0.5f);
  ASSERT_TRUE(app->SavePng(ScreenshotPath("view-shop-scrolled-by-label.png")));
  EXPECT_TRUE(Shows(Picture::Of(*app), Screen::Board));
}

}  // namespace
}  // namespace qf::test
