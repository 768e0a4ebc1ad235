/*
 * Runs a countdown per component and picks a random tint whenever it drops below zero; the two
 * SetColor overloads let one template body serve images and texts.
 */
#include "ui/Kirakira.h"

#include "core/MyImageUtil.h"
#include "core/MyTextUtil.h"
#include "core/RandomManager.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace qf {

namespace {
void SetColor(UiImage* image, float r, float g, float b, float a) {
  MyImageUtil::SetColor(image, r, g, b, a);
}
void SetColor(UiText* text, float r, float g, float b, float a) {
  MyTextUtil::SetColor(text, r, g, b, a);
}
}  // namespace

template <class Widget>
void Kirakira<Widget>::SetEnableFlg(bool flg) {
  ENABLE_FLG = flg;
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  SetColor(Target(), 1, 1, 1, 1);
}

template <class Widget>
void Kirakira<Widget>::Update(float dt) {
  if (!ENABLE_FLG) return;
  mKiraKiraCount -= dt;
  if (mKiraKiraCount >= 0) return;
  // A fresh interval, not the remainder carried over: long frames simply sparkle less often.
  mKiraKiraCount = KIRAKIRA_INTERVAL;
  Widget* target = Target();

  auto& rnd = RandomManager::Instance();
  const float r = rnd.GetFloatRand(0.5f, 1.0f);
  const float g = rnd.GetFloatRand(0.5f, 1.0f);
  const float b = rnd.GetFloatRand(0.5f, 1.0f);
  // The widget's own alpha is passed back in, so a sparkle keeps a fade that other code has set.
  SetColor(target, r, g, b, target->GetColor().a);
}

// The template bodies are visible only here, so a further widget type needs its own line.
template class Kirakira<UiImage>;
template class Kirakira<UiText>;

}  // namespace qf
