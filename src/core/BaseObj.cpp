/*
 * Applies a unit's facing to its body and its place to its node; without a node, SetPos does
 * nothing.
 */
#include "core/BaseObj.h"

#include "core/GameCalcUtil.h"
#include "core/MyNodeUtil.h"

namespace qf {

void BaseObj::SetLeftFlg(bool flg) {
  mLeftFlg = flg;
  MyNodeUtil::SetLocalScaleX(BODY_GROUP, flg ? -1.0f : 1.0f);
}

void BaseObj::SetPos(int floorNum, int stepNum, float offsetY) {
  if (Node* node = GetNode())
    node->SetLocalPosition({GameCalcUtil::CalcStepPosX(floorNum, stepNum), offsetY, 0});
}

}  // namespace qf
