#include "ui/KirakiraImage.h"

#include "core/RandomManager.h"
#include "core/MyImageUtil.h"

namespace qf {

void KirakiraImage::SetEnableFlg(bool flg) {
  ENABLE_FLG = flg;
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  MyImageUtil::SetColor(IMG_TARGET, 1, 1, 1, 1);
}

void KirakiraImage::Update(float dt) {
  if (!ENABLE_FLG) return;
  mKiraKiraCount -= dt;
  if (mKiraKiraCount >= 0) return;
  // A fresh interval, not the remainder carried over: long frames simply sparkle less often.
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  if (!IMG_TARGET) return;
  auto& rnd = RandomManager::Instance();
  const float r = rnd.GetFloatRand(0.5f, 1.0f);
  const float g = rnd.GetFloatRand(0.5f, 1.0f);
  const float b = rnd.GetFloatRand(0.5f, 1.0f);
  MyImageUtil::SetColor(*IMG_TARGET, r, g, b, IMG_TARGET->GetColor().a);
}

}  // namespace qf
