/*
 * Eases a radial fill toward a target ratio and switches a sparkle at the full mark.
 * SetProgressRatio only stores the target and sets the sparkle; Update moves the current amount
 * and redraws the fill. BuildScoreProgressRing assembles the track, ring and sparkle, with a
 * picture from the sprite sheet or one drawn in code.
 */
#include "ui/ScoreProgressRing.h"

#include <algorithm>

#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiRect.h"

namespace qf {

void ScoreProgressRing::InitProgressRing() {
  IMG_RING->SetFillAmount(0);
  KIRAKIRA_RING->SetEnableFlg(false);
}

void ScoreProgressRing::SetProgressRatio(float ratio) {
  if (ratio >= 1) {
    KIRAKIRA_RING->SetEnableFlg(true);
    mTargetAmount = 1;
  } else {
    KIRAKIRA_RING->SetEnableFlg(false);
    mTargetAmount = ratio;
  }
}

void ScoreProgressRing::Update(float dt) {
  if (mCurrentAmount < mTargetAmount) {
    // The min lands the step exactly on the target (0.95 + 0.1 stops at 1), so the ring cannot
    // swing around it and later frames take the early return.
    mCurrentAmount = std::min(mCurrentAmount + dt * RING_SPEED, mTargetAmount);
  } else if (mCurrentAmount > mTargetAmount) {
    mCurrentAmount = std::max(mCurrentAmount - dt * RING_SPEED, mTargetAmount);
  } else {
    return;
  }
  IMG_RING->SetFillAmount(mCurrentAmount);
}

void ScoreProgressRing::CheckWiring(WiringCheck& w) const {
  w.need(IMG_RING, "IMG_RING").need(KIRAKIRA_RING, "KIRAKIRA_RING");
}

namespace {

// The ring's picture: a 26-pixel ring, three pixels thick, drawn once in code.
const Sprite* RingSprite() {
  auto sheet = Resources::LoadAllSprites("Sprites/Ui/progress_ring");
  if (!sheet.empty()) return sheet[0];
  // Made once and kept by the resource cache like a loaded sheet (asked anew each time, since
  // the cache can be emptied).
  std::vector<const Sprite*> drawn;
  // This name exists only after AddSheet below has stored it, so the cache is asked before
  // anything is loaded.
  if (Resources::IsLoaded("Sprites/Ui/progress_ring_drawn"))
    drawn = Resources::LoadAllSprites("Sprites/Ui/progress_ring_drawn");
  if (!drawn.empty()) return drawn[0];
  {
    constexpr int N = 26;
    Image img;
    img.width = N;
    img.height = N;
    img.pixels.assign(N * N, 0u);
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        // Measured from the pixel's centre, so columns 12 and 13 lie at -0.5 and +0.5 and the ring
        // is symmetric.
        const float dx = static_cast<float>(x) + 0.5f - N / 2.0f;
        const float dy = static_cast<float>(y) + 0.5f - N / 2.0f;
        const float d2 = dx * dx + dy * dy;
        // Squared distances save the root. In row 13, x = 3 gives 90.25 + 0.25 = 90.5 and is just
        // inside the inner limit of 90.25; x = 4 gives 72.5 and stays clear.
        if (d2 <= 13.0f * 13.0f && d2 >= 9.5f * 9.5f)
          img.pixels[static_cast<size_t>(y * N + x)] = 0xff60d8ffu;  // warm yellow, opaque
      }
    }
    drawn = Resources::AddSheet("Sprites/Ui/progress_ring_drawn", std::move(img), N, N, 1, 1);
  }
  return drawn.empty() ? nullptr : drawn[0];
}

}  // namespace

ScoreProgressRing* BuildScoreProgressRing(Node& parent) {
  Node* root = parent.CreateChild("ScoreProgressRing");
  root->AddComponent<UiRect>(Vec2{26, 26});

  // A dim track under the ring so an empty ring still reads as a ring.
  Node* track = root->CreateChild("Track");
  track->AddComponent<UiRect>(Vec2{26, 26});
  auto* trackImg = track->AddComponent<UiImage>();
  trackImg->SetColor({1, 1, 1, 0.25f});
  trackImg->SetRaycastTarget(false);

  Node* ringNode = root->CreateChild("Ring");
  ringNode->AddComponent<UiRect>(Vec2{26, 26});
  auto* ring = ringNode->AddComponent<UiImage>();
  ring->SetRaycastTarget(false);
  ring->SetFillMethod(FillMethod::Radial360);
  ring->SetFillOrigin(FillOrigin::Top);
  ring->SetFillClockwise(true);
  // Matches the component's starting amount; Update writes nothing while current and target are
  // both 0.
  ring->SetFillAmount(0);

  trackImg->SetSprite(RingSprite());
  ring->SetSprite(RingSprite());

  auto* kira = ringNode->AddComponent<KirakiraImage>();
  kira->IMG_TARGET = ring;

  auto* comp = root->AddComponent<ScoreProgressRing>();
  comp->IMG_RING = ring;
  comp->KIRAKIRA_RING = kira;
  return comp;
}

}  // namespace qf
