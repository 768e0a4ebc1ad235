/*
 * Writes a node's local position, Euler rotation and scale. The full setters hand over a fresh
 * vector; the partial ones read the current vector, change the named components and write it back,
 * so successive calls on different axes combine.
 */
#include "core/MyNodeUtil.h"

namespace qf {

void MyNodeUtil::SetLocalPosition(Node& node, float x, float y, float z) {
  node.SetLocalPosition({x, y, z});
}
void MyNodeUtil::SetLocalPositionXY(Node& node, float x, float y) {
  Vec3 p = node.LocalPosition();
  p.x = x;
  p.y = y;
  node.SetLocalPosition(p);
}
void MyNodeUtil::SetLocalPositionX(Node& node, float x) {
  Vec3 p = node.LocalPosition();
  p.x = x;
  node.SetLocalPosition(p);
}
void MyNodeUtil::SetLocalPositionY(Node& node, float y) {
  Vec3 p = node.LocalPosition();
  p.y = y;
  node.SetLocalPosition(p);
}
void MyNodeUtil::SetLocalPositionZ(Node& node, float z) {
  Vec3 p = node.LocalPosition();
  p.z = z;
  node.SetLocalPosition(p);
}

void MyNodeUtil::SetLocalEuler(Node& node, float degX, float degY, float degZ) {
  node.SetLocalEuler({degX, degY, degZ});
}
void MyNodeUtil::SetLocalEulerX(Node& node, float deg) {
  Vec3 e = node.LocalEuler();
  e.x = deg;
  node.SetLocalEuler(e);
}
void MyNodeUtil::SetLocalEulerY(Node& node, float deg) {
  Vec3 e = node.LocalEuler();
  e.y = deg;
  node.SetLocalEuler(e);
}
void MyNodeUtil::SetLocalEulerZ(Node& node, float deg) {
  Vec3 e = node.LocalEuler();
  e.z = deg;
  node.SetLocalEuler(e);
}
// Turns relative to the current angle, so calls add up: from z 30, two calls with 15 write 45 and
// then 60. The sum is not wrapped to one turn here.
void MyNodeUtil::AddLocalEulerZ(Node& node, float addDegZ) {
  Vec3 e = node.LocalEuler();
  e.z += addDegZ;
  node.SetLocalEuler(e);
}

void MyNodeUtil::SetLocalScale(Node& node, float x, float y, float z) {
  node.SetLocalScale({x, y, z});
}
// z keeps its value, so a flat node can be resized without touching its depth scale.
void MyNodeUtil::SetLocalScaleXY(Node& node, float x, float y) {
  Vec3 s = node.LocalScale();
  s.x = x;
  s.y = y;
  node.SetLocalScale(s);
}
void MyNodeUtil::SetLocalScaleX(Node& node, float x) {
  Vec3 s = node.LocalScale();
  s.x = x;
  node.SetLocalScale(s);
}
void MyNodeUtil::SetLocalScaleY(Node& node, float y) {
  Vec3 s = node.LocalScale();
  s.y = y;
  node.SetLocalScale(s);
}

}  // namespace qf
