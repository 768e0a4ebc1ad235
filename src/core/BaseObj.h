#pragma once
// Base of every figure on the tower (the hero and the monster units): placement on a floor and
// step, facing, and the per-frame pose for the action ratio, which the concrete unit supplies.
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"

namespace qf {

class BaseObj : public Component {
 public:
  // A unit's node sits at the middle of a 13-unit monster picture: its feet, and the surface of
  // the step it stands on, are this far below its origin. The floor coin (offset 12) thus
  // floats just over the monster on step 8, and a fallen hero lies on the step.
  static constexpr float FOOT_Y = -6.5f;

  // The unit's body; mirrored horizontally (X scale -1) to face left.
  Node* BODY_GROUP = nullptr;

  void InitObj() { SubInitObj(); }
  // actionRatio: the part of the running hero action still to go, 1 at its start, 0 at its end.
  void UpdateObj(float actionRatio) { SubUpdateObj(actionRatio); }

  // Sets (never toggles) the facing: X scale of the body -1 when flg, else 1.
  void SetLeftFlg(bool flg);
  bool IsLeft() const { return mLeftFlg; }

  // Puts the unit's node on a step of a floor; the floor's height comes from the node the unit
  // hangs under, offsetY lifts it above the step (the floor coin floats 12 up).
  void SetPos(int floorNum, int stepNum, float offsetY);

  virtual void SubInitObj() {}
  virtual void SubUpdateObj(float actionRatio) { (void)actionRatio; }

  void CheckWiring(WiringCheck& w) const override { w.need(BODY_GROUP, "BODY_GROUP"); }
  void OnCloned(const CloneMap& map) override { BODY_GROUP = map.Get(BODY_GROUP); }

 protected:
  bool mLeftFlg = false;
};

}  // namespace qf
