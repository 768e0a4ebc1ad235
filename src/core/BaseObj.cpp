#include "core/BaseObj.h"

#include "core/GameCalcUtil.h"

namespace qf {

void BaseObj::SetLeftFlg(bool flg) {
  mLeftFlg = flg;
  if (!BODY_GROUP) return;
  Vec3 s = BODY_GROUP->LocalScale();
  s.x = flg ? -1.0f : 1.0f;
  BODY_GROUP->SetLocalScale(s);
}

void BaseObj::SetPos(int floorNum, int stepNum, float offsetY) {
  if (Node* node = GetNode()) node->SetLocalPosition({GameCalcUtil::CalcStepPosX(floorNum, stepNum), offsetY, 0});
}

}  // namespace qf
