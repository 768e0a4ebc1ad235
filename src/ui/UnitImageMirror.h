#pragma once
// Shows a unit (hero or monster, built of world sprites) inside a UI panel. The canvas draws
// only UI pictures and the world pass skips what hangs under a canvas, so the unit itself stays
// unseen; every frame this mirror copies each of its sprites - picture, colour, place, turn,
// size and mirroring - into a UI picture under its own node. Put the mirror's node next to the
// unit's root (same parent), after the component that poses the unit.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiImage.h"

namespace qf {

class Node;
class SpriteRenderer;

class UnitImageMirror : public Component {
 public:
  Node* SOURCE = nullptr;

  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;
  // Copies the unit's pose now (also done every frame).
  void Refresh();
  int ShownCount() const { return mShown; }

 private:
  std::vector<UiImage*> mImages;
  int mShown = 0;
};

}  // namespace qf
