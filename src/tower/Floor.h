#pragma once
// One storey of the tower, drawn and played: ten steps with a monster unit each, the floor coin
// above step 8, wall and step pictures, the floor's number label, the row of step digits, the
// magma filling it from its first step, and (floor 0 only) the magma-guard bar.
//
// The floor pool re-initialises a floor object whenever it is needed for another floor number.
// Odd floors are walked to the right, even floors to the left: everything on an even floor is
// mirrored.
#include <string>
#include <vector>

#include "core/BitmapFont.h"
#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/render/SpriteRenderer.h"
#include "tower/FloorRules.h"
#include "tower/MonsterId.h"
#include "tower/UnitMonster.h"

namespace qf {

class Floor : public Clonable<Floor> {
 public:
  static constexpr float FLOOR_HEIGHT = 25.0f;
  static constexpr float FLOOR_DIFF_Y = 24.0f;  // neighbouring floors are this far apart
  static constexpr float FLOOR_LABEL_PRINT_TIME = 0.5f;
  static constexpr float FLOOR_LABEL_OPACITY = 0.9f;
  static constexpr int STEP_NUM = 10;

  SpriteRenderer* IMG_BLOCK = nullptr;
  SpriteRenderer* IMG_WALL = nullptr;
  SpriteRenderer* IMG_STEP = nullptr;
  Node* GUARD_GROUP = nullptr;
  SpriteRenderer* IMG_GUARD_BOTTOM = nullptr;
  SpriteRenderer* IMG_GUARD_TOP = nullptr;
  Node* MAGMA_GROUP = nullptr;
  Node* MAGMA_BACK_GROUP = nullptr;
  Node* MAGMA_FRONT_GROUP = nullptr;
  Node* MAGMA_IMG_GROUP1 = nullptr;
  SpriteRenderer* IMG_MAGMA1_BOTTOM = nullptr;
  SpriteRenderer* IMG_MAGMA1_TOP = nullptr;
  Node* MAGMA_IMG_GROUP2 = nullptr;
  SpriteRenderer* IMG_MAGMA2_BOTTOM = nullptr;
  SpriteRenderer* IMG_MAGMA2_TOP = nullptr;
  BitmapFont* BF_FLOOR_NUM_LEFT = nullptr;
  BitmapFont* BF_FLOOR_NUM_RIGHT = nullptr;
  BitmapFont* BF_STEP_NUM = nullptr;
  BitmapFont* BF_STEP_NUM_9 = nullptr;
  std::vector<UnitMonster*> LIST_MONSTER;  // index = step; one wired, the rest cloned
  UnitMonster* COIN_MONSTER = nullptr;

  // Builds a floor's nodes under `parent`, wired, with one unit in LIST_MONSTER.
  static Floor* Create(Node* parent, std::string name = "Floor");

  // Shows a floor of a run: its look for its number, every unit from the rules' occupants, the
  // magma-guard bar on floor 0 over `magmaGuardNum` steps.
  void ShowFloor(const FloorRules& rules, int magmaGuardNum);
  // A floor laid out on its own (the gallery, benches): the lottery on the game's random service
  // with the record's skins and guards (TowerSettings).
  void InitFloor(int floorNum);
  int GetFloorNum() const { return mFloorNum; }
  bool IsLeftFlg() const { return mLeftFlg; }

  // Every unit poses itself for the action ratio, in step order, then the coin; at ratio 0 the
  // units end the action by their own rules (a floor on its own).
  void UpdateFloor(float actionRatio);
  // Every unit advances one turn, in step order, then the coin (a floor on its own).
  void UpdateMonstersActionTurn();
  // A floor of a run: every unit poses for the ratio from the values it holds...
  void PoseFloor(float actionRatio);
  // ...and takes the rules' values: a unit whose occupant changed is shown afresh.
  void FollowRules(const FloorRules& rules);
  UnitMonster* GetTargetMonster(int stepNum) const;
  void AttackToTargetMonster(int stepNum);
  // Turns the coin and the remaining monsters into collected coins; how many were earned.
  int ChangeMonster2Coin();
  // Shows the floor number ("12F") at the start of the walking direction with a fade, or hides
  // both labels.
  void SetFloorVisible(bool flg);
  // Shows the step digits up to a step; they only ever grow. 10 marks the floor complete.
  void SetStepVolume(int stepNum);
  void SetGuardVolume(int stepNum);
  // Magma over the first stepNum steps, cross-fading in over actionTime seconds.
  void SetMagmaVolume(int stepNum, float actionTime);

  void CheckWiring(WiringCheck& w) const override;
  void Update(float dt) override;
  void OnCloned(const CloneMap& map) override;

  // For tests and the gallery.
  int GetCacheHeroStepNum() const { return mCacheHeroStepNum; }
  bool GetMagmaSwitchFlg() const { return mMagmaSwitchFlg; }
  SpriteRenderer* GetFrontMagmaTop() const { return mImgFrontMagmaTop; }
  SpriteRenderer* GetFrontMagmaBottom() const { return mImgFrontMagmaBottom; }

 private:
  void FillMonsterList();
  void ShowLook(int floorNum, int magmaGuardNum);
  // Turns a unit to face back along the floor and puts it on its step.
  void PlaceUnit(UnitMonster* unit, int stepNum);

  int mFloorNum = -1;
  bool mLeftFlg = false;
  bool mMagmaSwitchFlg = false;
  int mCacheHeroStepNum = -1;
  float mMagmaActionCount = 0;
  float mMagmaActionTime = 1;
  SpriteRenderer* mImgFrontMagmaTop = nullptr;
  SpriteRenderer* mImgFrontMagmaBottom = nullptr;
  float mFloorLabelPrintCount = 0;
};

}  // namespace qf
