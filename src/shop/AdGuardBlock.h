#pragma once
// The block on the title that counts the runs left before the next full-screen advert. When a
// run starts the hero throws it away: it flies 24 units to the right along an arc 12 high,
// turning once clockwise, and is gone after half a second.
//
// BuildAdGuardBlock(parent, pos) makes it in the world under `parent` (the stage), standing at
// `pos`; the number is drawn over the block's picture.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

class BitmapFont;
class Node;

class AdGuardBlock : public Component {
 public:
  static constexpr float ACTION_TIME = 0.5f;

  BitmapFont* BF_NUM = nullptr;

  void InitAdGuardBlock(int restNum);
  void DoAction();
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;
  float GetActionCount() const { return mActionCount; }

 private:
  float mActionCount = 0;
};

AdGuardBlock* BuildAdGuardBlock(Node& parent, Vec3 pos);

}  // namespace qf
