#pragma once
// The ring in the header that fills as the hero climbs toward the best score, and sparkles once
// the best is reached. The ring moves toward its target at one full ring per second.
//
// BuildScoreProgressRing(parent) makes the ring under `parent` (a canvas node): a 26-unit ring
// picture "Sprites/Ui/progress_ring" (drawn in code while the sheet has none) filled radially
// from the top, with its sparkle. Place the returned component's node where it should sit.
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/ui/UiImage.h"
#include "ui/KirakiraImage.h"

namespace qf {

class ScoreProgressRing : public Component {
 public:
  static constexpr float RING_SPEED = 1.0f;

  UiImage* IMG_RING = nullptr;
  KirakiraImage* KIRAKIRA_RING = nullptr;

  // Empties the picture and stops the sparkle; the amounts stay as they are.
  void InitProgressRing();
  // 1 or more fills the ring and sparkles; anything less aims at `ratio` without sparkle.
  void SetProgressRatio(float ratio);
  void Update(float dt) override;
  void CheckWiring(WiringCheck& w) const override;

  float GetCurrentAmount() const { return mCurrentAmount; }
  float GetTargetAmount() const { return mTargetAmount; }

 private:
  float mCurrentAmount = 0;
  float mTargetAmount = 0;
};

ScoreProgressRing* BuildScoreProgressRing(Node& parent);

}  // namespace qf
