#pragma once
// The occupant of one step: a monster, a needle trap, the floor coin, a coin-collection effect or
// nothing. It keeps hit points and a damage flag (set by the hero's strikes), an action turn that
// cycles once per hero action and decides what the hero meets on the step (GetState), and it
// animates its body picture as a fixed function of the action ratio, its kind and its turn.
//
// Nesting inside BODY_GROUP: BODY_ROTATER > IMG_BODY's node.
#include "core/BaseObj.h"
#include "platform/core/Math.h"
#include "platform/render/SpriteRenderer.h"
#include "tower/MonsterId.h"
#include "tower/MonsterRules.h"

namespace qf {

class UnitMonster : public Clonable<UnitMonster, BaseObj> {
 public:
  // What the hero meets on the step (the rules' states, named as the unit's own).
  using STATE = MonsterRules::STATE;
  using enum MonsterRules::STATE;

  // The animated values of the body picture: pose index (picture = first picture + pose),
  // scale and height of its node, opacity of the image.
  struct Look {
    int pose = 0;
    Vec2 scale{1, 1};
    float posY = 0;
    float opacity = 1;
    bool operator==(const Look&) const = default;
  };

  Node* BODY_ROTATER = nullptr;
  SpriteRenderer* IMG_BODY = nullptr;

  // Builds a unit's nodes under `parent` and wires them; the unit stands on its node's origin.
  static UnitMonster* Create(Node* parent, std::string name = "UnitMonster");

  // What the hero meets on a step holding `id` on `turn` (THROUGH for every kind without a table).
  static STATE GetStateOf(MonsterId::ID id, int turn) { return MonsterRules::StateOf(id, turn); }

  // A fresh occupant of `id`, its turn (and a slime's hit points) drawn from the game's random
  // service: for the figures that decide no run (the tutorial, the result panel, the boards).
  void InitMonster(MonsterId::ID id);
  // Shows a fresh occupant with the rules' values (the tower of a run draws them itself).
  void ShowRules(const MonsterRules& rules);
  // Takes the rules' turn, hit points and damage flag for the same occupant; the picture keeps
  // its pose until the next Animate.
  void FollowRules(const MonsterRules& rules) { mRules = rules; }
  MonsterId::ID GetMonsterId() const { return mRules.id; }
  int GetActionTurn() const { return mRules.turn; }
  int GetHp() const { return mRules.hp; }
  bool IsDamaged() const { return mRules.damaged; }
  const MonsterRules& GetRules() const { return mRules; }
  const Look& GetLook() const { return mLook; }

  void UpdateActionTurn();
  STATE GetState() const { return mRules.State(); }
  void AddDamage(int damage);

  void SubUpdateObj(float actionRatio) override;
  // Poses the body for the action ratio without touching the rules' values.
  void Animate(float actionRatio) { ActionUpdateProcess(actionRatio); }
  // The end of an action: the damage flag clears and a dead unit leaves its step.
  void ActionFinishProcess();

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void ChangePose(int poseIndex, bool init);
  void ActionUpdateProcess(float actionRatio);
  void DamageActionUpdateProcess(float actionRatio, int damagePicNo);
  void ApplyLook();

  // One animation per kind; each changes only what its phase names.
  void AnimCoin(float r);
  void AnimCoinEffect(float r);
  void AnimNeedle(float r);
  void AnimSlime(float r);
  void AnimPlant(float r);
  void AnimFlame(float r);
  void AnimCactus(float r);
  void AnimMush(float r);
  void AnimBat(float r);
  void AnimMoler(float r);
  void AnimGhost(float r);
  void AnimGloom(float r);
  void AnimMudeye(float r);
  void AnimDrillSlime(float r);

  MonsterRules mRules;  // kind, hit points, damage flag and action turn
  int mBasePicIndex = 0;
  int mPoseIndex = 0;
  Look mLook;
};

}  // namespace qf
