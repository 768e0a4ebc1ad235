#pragma once
// The root of a UI tree. Its node gets a UiRect the size of the logical screen (200 units wide in
// portrait, height from the aspect); canvas units are logical pixels, origin bottom-left, y up.
// Canvases draw over the world, in order of their sort order, then hierarchy.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

class Canvas : public Component {
 public:
  void Awake() override;
  void Update(float dt) override;  // keeps the root rectangle the size of the screen
  float Width() const;
  float Height() const;
  void SetSortOrder(int order) { sortOrder_ = order; }
  int SortOrder() const { return sortOrder_; }

 private:
  int sortOrder_ = 0;
};

}  // namespace qf
