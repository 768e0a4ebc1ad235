/*
 * Flattens a unit's sprite tree into a row of UI pictures. Each Refresh collects the visible
 * sprites with their transforms, sorts them into drawing order and writes them to a pool of child
 * images.
 */
#include "ui/UnitImageMirror.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiRect.h"

namespace qf {

namespace {

struct Item {
  const SpriteRenderer* sprite;
  Affine2 m;  // from the sprite's node to the unit's parent
};

void Collect(const Node& n, const Affine2& parent, std::vector<Item>& out) {
  // A hidden node takes its whole subtree with it, so its children are not visited.
  if (!n.ActiveSelf() || n.IsDestroyed()) return;
  const Affine2 m = parent * n.LocalMatrix();
  for (auto& c : n.Components()) {
    if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get());
        sr && sr->Enabled() && sr->GetSprite())
      out.push_back({sr, m});
  }
  for (auto& ch : n.Children()) Collect(*ch, m, out);
}

}  // namespace

void UnitImageMirror::Update(float) { Refresh(); }

void UnitImageMirror::CheckWiring(WiringCheck& w) const { w.need(SOURCE, "SOURCE"); }

void UnitImageMirror::Refresh() {
  std::vector<Item> items;
  Collect(*SOURCE, Affine2{}, items);
  // Sprites draw by their sort order first, then in tree order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // The sort must be stable: sprites of equal order keep the tree order in which Collect found
    // them.
    return a.sprite->SortOrder() < b.sprite->SortOrder();
  });

  Node* self = GetNode();
  // The pool grows and never shrinks; after five sprites drop to three, images 3 and 4 are hidden
  // below and kept for reuse.
  while (mImages.size() < items.size()) {
    Node* n = self->CreateChild("Mirror" + std::to_string(mImages.size()));
    n->AddComponent<UiRect>();
    auto* img = n->AddComponent<UiImage>();
    img->SetRaycastTarget(false);
    mImages.push_back(img);
  }

  for (size_t i = 0; i < mImages.size(); ++i) {
    Node* n = mImages[i]->GetNode();
    if (i >= items.size()) {
      n->SetActive(false);
      continue;
    }
    const Item& it = items[i];
    const Sprite* s = it.sprite->GetSprite();
    n->SetActive(true);
    mImages[i]->SetSprite(s);
    mImages[i]->SetColor(it.sprite->GetColor());
    auto* rect = n->GetComponent<UiRect>();
    rect->SetSize(s->Size());
    rect->SetPivot(s->Pivot());

    // Split the sprite's transform into place, turn and scale (a unit has no shear to speak of).
    const Affine2& m = it.m;
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    const float det = m.a * m.d - m.b * m.c;
    // The determinant's sign goes into sy. A unit mirrored by x scale -1 gives sx 1, sy -1 and a
    // turn of 180 degrees, which together make the same mirroring. A zero sx skips the division.
    const float sy = sx > 0 ? det / sx : 0;
    const float deg = sx > 0 ? std::atan2(m.b, m.a) * 57.29578f : 0;
    // Flipped after the angle is taken, so the mirroring does not change the turn.
    if (it.sprite->FlipX()) sx = -sx;
    n->SetLocalPosition({m.tx, m.ty, 0});
    n->SetLocalEuler({0, 0, deg});
    n->SetLocalScale({sx, sy, 1});
  }
  mShown = static_cast<int>(items.size());
}

}  // namespace qf
