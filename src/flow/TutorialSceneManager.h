#pragma once
// "TutorialScene": the first launches let the player try the three moves on a short stretch of
// floor under three sample monsters that act once per move, as they do in play. Walking past
// the end of the stretch fades the screen out into the main scene; the start button and the
// back key go there at once. Nothing here can end a run or change the record (beyond the play
// time the scene frame counts).
//
// BuildTutorialScene(root) makes the whole scene: camera, floor, hero and monsters, the texts in
// the game's language, the left / hop / right buttons ("left", "hop", "right"), the start button
// ("start") and the curtain. The arrow keys and Space press the move buttons, Enter the start.
#include <vector>

#include "flow/BaseSceneManager.h"
#include "platform/core/Node.h"
#include "platform/ui/UiImage.h"

namespace qf {

class UnitHero;
class UnitMonster;

class TutorialSceneManager : public BaseSceneManager {
 public:
  static constexpr float ACTION_TIME = 0.9f;
  static constexpr float CURTAIN_TIME = 1.0f;
  // The practice stretch: from here on any button walks on and fades out.
  static constexpr int END_POS = 4;
  // The hero can step back as far as this, no further.
  static constexpr int BACK_LIMIT = -3;

  UiImage* IMG_CURTAIN = nullptr;
  UnitHero* UNIT_HERO = nullptr;
  std::vector<UnitMonster*> LIST_UNIT_MONSTER;

  void BtnGameStart();
  void BtnTop();
  void BtnLeft();
  void BtnRight();

  int GetHeroPos() const { return mHeroPos; }
  float GetActionCount() const { return mActionCount; }
  float GetCurtainCount() const { return mCurtainCount; }

 protected:
  void CheckWiring(WiringCheck& w) const override;
  void SubStart() override;
  void SubUpdate(float deltaTime) override;
  void SubBackKeyAction() override;

 private:
  void BtnAction(int dir);
  void SetHeroPos(int pos);
  void HandleKeys();

  int mHeroPos = 0;
  float mActionCount = 0;
  float mCurtainCount = 0;
  bool mMainSceneRequested = false;
};

void BuildTutorialScene(Node& root);

}  // namespace qf
