#pragma once
// The hero: wears the weapon and armor skins and plays one animation per action. Every pose is a
// function of the action and the action ratio alone (1 when the action starts, 0 when it ends),
// so finishing an action early (ratio 0) shows its last pose at once.
//
// Nesting inside BODY_GROUP: MOVE_GROUP > BODY_ROTATER > ARMOR_OFFSET > the two pictures, so the
// motion is in the facing frame: +x is the way the hero faces.
#include "core/BaseObj.h"
#include "platform/core/Math.h"
#include "platform/render/SpriteRenderer.h"
#include "tower/ArmorId.h"
#include "tower/HeroAction.h"
#include "tower/WeaponId.h"

namespace qf {

class UnitHero : public Clonable<UnitHero, BaseObj> {
 public:
  using ACTION = HeroAction::ID;
  using enum HeroAction::ID;

  static constexpr float HOP_HEIGHT = 2.0f;   // height of every hop arc
  static constexpr float PUNIN_SCALE = 0.1f;  // squash on landing

  // What one frame of an action sets: the body offset (MOVE_GROUP), its rotation about the view
  // axis in degrees (BODY_ROTATER), its scale (ARMOR_OFFSET) and the colour of both pictures.
  // A phase changes only what it names; the rest keeps the values of the frame before.
  struct Pose {
    Vec2 move{0, 0};
    float rot = 0;
    Vec2 scale{1, 1};
    Color color{1, 1, 1, 1};
    bool operator==(const Pose&) const = default;
  };
  // The pose table: updates `pose` for action `act` at ratio r. Nothing for ZERO or unknown
  // actions.
  static void CalcPose(ACTION act, float r, Pose& pose);

  Node* MOVE_GROUP = nullptr;
  Node* BODY_ROTATER = nullptr;
  Node* ARMOR_OFFSET = nullptr;
  SpriteRenderer* IMG_WEAPON = nullptr;
  SpriteRenderer* IMG_ARMOR = nullptr;

  // Builds the hero's nodes under `parent` and wires them; the unit sits on its node's origin.
  static UnitHero* Create(Node* parent, std::string name = "UnitHero");

  void SetWeaponSkin(WeaponId::ID id);
  void SetArmorSkin(ArmorId::ID id);
  // Starts an action: resets the body to rest and opaque white, then poses for ratio 1 at once.
  void SetAction(ACTION act);
  ACTION GetAction() const { return mAction; }
  const Pose& GetPose() const { return mPose; }

  void SubInitObj() override { SetAction(ZERO); }
  void SubUpdateObj(float actionRatio) override;

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  void ApplyPose();

  ACTION mAction = ZERO;
  Pose mPose;
};

}  // namespace qf
