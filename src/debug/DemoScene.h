#pragma once
// The widget demo scene ("DemoScene"): every kind of widget and a few world sprites. The layout
// is fixed in canvas units (200 x 356, origin bottom-left) so that tests can press by position.
#include "platform/core/Math.h"

namespace qf {

class Node;

struct DemoLayout {
  static constexpr const char* kSceneName = "DemoScene";
  // Centres and sizes, canvas units.
  static constexpr Vec2 kButton{50, 246}, kButtonSize{80, 18};
  static constexpr Vec2 kSlider{100, 224}, kSliderSize{160, 8};
  static constexpr Vec2 kScroll{100, 135}, kScrollSize{180, 110};
  static constexpr float kRowHeight = 16;
  static constexpr int kRows = 30;
  static constexpr Vec2 kField{100, 52}, kFieldSize{160, 14};
  static constexpr int kFieldLimit = 10;
  // Solid marker squares (8 x 8) in two corners, for pixel checks.
  static constexpr Vec2 kRedMarker{4, 4};      // bottom-left, pure red
  static constexpr Vec2 kGreenMarker{196, 4};  // bottom-right, pure green
  static constexpr Color kBackground{0.10f, 0.12f, 0.20f, 1};
};

// Extra load for the frame benchmark: this many world sprites and texts more.
struct DemoOptions {
  int extraSprites = 0;
  int extraTexts = 0;
};

void BuildDemoScene(Node& root, const DemoOptions& options = {});
// The sheet the demo draws with, made in code: 4 cells of 12 x 12 (red, green, blue, yellow).
void MakeDemoSheet();

// Registers the widget demo ("DemoScene").
void RegisterDemoScene();

}  // namespace qf
