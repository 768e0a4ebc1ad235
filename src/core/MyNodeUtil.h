/*
 * Declares static helpers in pairs, one taking a node by reference and one taking a pointer. The
 * reference versions, defined in the source file, do the read, change and write; the pointer
 * versions test for null and forward to them. Code that holds a valid node can use the reference
 * form, and a lookup that may find nothing can pass its result straight in.
 */
#pragma once
// One-line changes of one component of a node's local position, rotation or scale; the other
// components keep their values. Rotations are Euler angles in degrees, z being the view axis.
#include "platform/core/Node.h"

namespace qf {

class MyNodeUtil {
 public:
  // There is no state to hold: all helpers are static, so no object can be created.
  MyNodeUtil() = delete;

  static void SetLocalPosition(Node& node, float x, float y, float z);
  static void SetLocalPositionXY(Node& node, float x, float y);
  static void SetLocalPositionX(Node& node, float x);
  static void SetLocalPositionY(Node& node, float y);
  static void SetLocalPositionZ(Node& node, float z);

  static void SetLocalEuler(Node& node, float degX, float degY, float degZ);
  static void SetLocalEulerX(Node& node, float deg);
  static void SetLocalEulerY(Node& node, float deg);
  static void SetLocalEulerZ(Node& node, float deg);
  static void AddLocalEulerZ(Node& node, float addDegZ);

  static void SetLocalScale(Node& node, float x, float y, float z);
  static void SetLocalScaleXY(Node& node, float x, float y);
  static void SetLocalScaleX(Node& node, float x);
  static void SetLocalScaleY(Node& node, float y);

  // The same on a pointer; a missing node or widget is skipped.
  static void SetLocalPosition(Node* node, float x, float y, float z) {
    // Dereferencing selects the reference overload above, so this forwards instead of calling
    // itself; the same holds for the pointer forms below.
    if (node) SetLocalPosition(*node, x, y, z);
  }
  static void SetLocalPositionXY(Node* node, float x, float y) {
    if (node) SetLocalPositionXY(*node, x, y);
  }
  static void SetLocalPositionX(Node* node, float x) {
    if (node) SetLocalPositionX(*node, x);
  }
  static void SetLocalPositionY(Node* node, float y) {
    if (node) SetLocalPositionY(*node, y);
  }
  static void SetLocalPositionZ(Node* node, float z) {
    if (node) SetLocalPositionZ(*node, z);
  }
  static void SetLocalEuler(Node* node, float degX, float degY, float degZ) {
    if (node) SetLocalEuler(*node, degX, degY, degZ);
  }
  static void SetLocalEulerX(Node* node, float deg) {
    if (node) SetLocalEulerX(*node, deg);
  }
  static void SetLocalEulerY(Node* node, float deg) {
    if (node) SetLocalEulerY(*node, deg);
  }
  static void SetLocalEulerZ(Node* node, float deg) {
    if (node) SetLocalEulerZ(*node, deg);
  }
  // Unlike with the setters, repeating a call changes the result: each one turns the node further
  // by addDegZ.
  static void AddLocalEulerZ(Node* node, float addDegZ) {
    if (node) AddLocalEulerZ(*node, addDegZ);
  }
  static void SetLocalScale(Node* node, float x, float y, float z) {
    if (node) SetLocalScale(*node, x, y, z);
  }
  static void SetLocalScaleXY(Node* node, float x, float y) {
    if (node) SetLocalScaleXY(*node, x, y);
  }
  static void SetLocalScaleX(Node* node, float x) {
    if (node) SetLocalScaleX(*node, x);
  }
  static void SetLocalScaleY(Node* node, float y) {
    if (node) SetLocalScaleY(*node, y);
  }
};

}  // namespace qf
