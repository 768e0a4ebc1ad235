#pragma once
// How a floor looks: builds the nodes and pictures of one floor (block, wall, step, guard bar,
// the two magma picture sets, the labels and the step digits, the first monster unit and the
// coin) and sizes its bar pictures. The floor's rules live in Floor.
//
// Floor coordinates: units stand at y = 0, so the steps' surface is at BaseObj::FOOT_Y (-6.5);
// step s of an odd floor is centred on x = (s - 4) * 12; the next floor is 24 above.
#include "platform/render/SpriteRenderer.h"

namespace qf {

class BitmapFont;
class Floor;
class Node;

class FloorLook {
 public:
  FloorLook() = delete;

  static void Build(Floor& floor, Node& root);

  // Where the floor labels stand. The title words ("  QUILBY" on the left label of floor 3,
  // "FARDON" on the right one of floor 2) run along the wall from its two ends, over the units;
  // a floor's number stands in the sky beside the wall's end where the floor starts, clear of
  // the hero on step 0 (right-aligned on the left, left-aligned on the right).
  static void PlaceTitleLabels(Floor& floor);
  static void PlaceNumberLabel(BitmapFont& label, bool startOnLeft);

  // Width and height of a picture in stage units (its sprite's size times its node's scale).
  static void SetWidth(SpriteRenderer* img, float width);
  static void SetHeight(SpriteRenderer* img, float height);
  static float GetWidth(const SpriteRenderer* img);
  static float GetHeight(const SpriteRenderer* img);
};

}  // namespace qf
