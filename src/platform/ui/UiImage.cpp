/*
 * Gives the node's UiRect the sprite's size, adding the rectangle if missing; without a sprite
 * nothing changes.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/Node.h"
#include "platform/ui/UiRect.h"

namespace qf {

void UiImage::SetNativeSize() {
  if (!sprite_) return;
  UiRect* r = GetNode()->GetComponent<UiRect>();
  if (!r) r = GetNode()->AddComponent<UiRect>();
  r->SetSize(sprite_->Size());
}

}  // namespace qf
