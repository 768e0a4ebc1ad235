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
  void Update(float dt) override;                 // keeps the root rectangle the size of the screen
  void OnScreenResized() override { Update(0); }  // at once, before the nodes under it hear
  float Width() const;
  float Height() const;
  void SetSortOrder(int order) { sortOrder_ = order; }
  int SortOrder() const { return sortOrder_; }
  // Whether this canvas may draw in the banner's strip below the game's picture (canvas y
  // below 0); the game's canvases are clipped to the picture. The adverts' canvas does.
  void SetDrawsInBannerStrip(bool on) { inStrip_ = on; }
  bool DrawsInBannerStrip() const { return inStrip_; }

 private:
  int sortOrder_ = 0;
  bool inStrip_ = false;
};

}  // namespace qf
