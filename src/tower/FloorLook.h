#pragma once
// How a floor looks: builds the nodes and pictures of one floor (block, wall, step, guard bar,
// the two magma picture sets, the labels and the step digits, the first monster unit and the
// coin) and sizes its bar pictures. The floor's rules live in Floor.
//
// Floor coordinates: units stand at y = 0, so the steps' surface is at BaseObj::FOOT_Y (-6.5);
// step s of an odd floor is centred on x = (s - 4) * 12; the next floor is 24 above.
#include "platform/render/SpriteRenderer.h"

namespace qf {

class Floor;
class Node;

class FloorLook {
 public:
  FloorLook() = delete;

  static void Build(Floor& floor, Node& root);

  // Width and height of a picture in stage units (its sprite's size times its node's scale).
  static void SetWidth(SpriteRenderer* img, float width);
  static void SetHeight(SpriteRenderer* img, float height);
  static float GetWidth(const SpriteRenderer* img);
  static float GetHeight(const SpriteRenderer* img);
};

}  // namespace qf
