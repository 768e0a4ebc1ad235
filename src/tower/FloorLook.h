#pragma once
// How a floor looks: builds the nodes and pictures of one floor (block, wall, step, guard bar,
// the two magma picture sets, the labels and the step digits, the first monster unit and the
// coin) and sizes its bar pictures. The floor's rules live in Floor.
//
// Floor coordinates: the steps' surface is y = 0; step s of an odd floor is centred on
// x = (s - 4) * 12; the storey reaches up to the next floor's surface at y = 24.
#include "platform/SpriteRenderer.h"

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
