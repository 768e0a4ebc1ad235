#include "ui/KirakiraText.h"

#include "core/RandomManager.h"
#include "core/MyTextUtil.h"

namespace qf {

void KirakiraText::SetEnableFlg(bool flg) {
  ENABLE_FLG = flg;
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  MyTextUtil::SetColor(TXT_TARGET, 1, 1, 1, 1);
}

void KirakiraText::Update(float dt) {
  if (!ENABLE_FLG) return;
  mKiraKiraCount -= dt;
  if (mKiraKiraCount >= 0) return;
  // A fresh interval, not the remainder carried over: long frames simply sparkle less often.
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  if (!TXT_TARGET) return;
  auto& rnd = RandomManager::Instance();
  const float r = rnd.GetFloatRand(0.5f, 1.0f);
  const float g = rnd.GetFloatRand(0.5f, 1.0f);
  const float b = rnd.GetFloatRand(0.5f, 1.0f);
  MyTextUtil::SetColor(*TXT_TARGET, r, g, b, TXT_TARGET->GetColor().a);
}

}  // namespace qf
