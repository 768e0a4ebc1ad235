#include "ui/ScoreProgressRing.h"

#include <algorithm>

#include "platform/Resources.h"
#include "platform/UiRect.h"

namespace qf {

void ScoreProgressRing::InitProgressRing() {
  if (IMG_RING) IMG_RING->SetFillAmount(0);
  if (KIRAKIRA_RING) KIRAKIRA_RING->SetEnableFlg(false);
}

void ScoreProgressRing::SetProgressRatio(float ratio) {
  if (ratio >= 1) {
    if (KIRAKIRA_RING) KIRAKIRA_RING->SetEnableFlg(true);
    mTargetAmount = 1;
  } else {
    if (KIRAKIRA_RING) KIRAKIRA_RING->SetEnableFlg(false);
    mTargetAmount = ratio;
  }
}

void ScoreProgressRing::Update(float dt) {
  if (mCurrentAmount < mTargetAmount) {
    mCurrentAmount = std::min(mCurrentAmount + dt * RING_SPEED, mTargetAmount);
  } else if (mCurrentAmount > mTargetAmount) {
    mCurrentAmount = std::max(mCurrentAmount - dt * RING_SPEED, mTargetAmount);
  } else {
    return;
  }
  if (IMG_RING) IMG_RING->SetFillAmount(mCurrentAmount);
}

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
  ring->SetFillAmount(0);

  auto sprites = Resources::LoadAllSprites("Sprites/Ui/progress_ring");
  if (!sprites.empty()) {
    trackImg->SetSprite(sprites[0]);
    ring->SetSprite(sprites[0]);
  }

  auto* kira = ringNode->AddComponent<KirakiraImage>();
  kira->IMG_TARGET = ring;

  auto* comp = root->AddComponent<ScoreProgressRing>();
  comp->IMG_RING = ring;
  comp->KIRAKIRA_RING = kira;
  return comp;
}

}  // namespace qf
