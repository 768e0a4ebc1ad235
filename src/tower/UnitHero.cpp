/*
 * Animates the hero by turning an action and a ratio into a pose. The ratio runs down from 1 at
 * the start of an action to 0 at its end, so the first branch of a pose function is its earliest
 * phase. SetAction resets the pose and shows the first frame; after that SubUpdateObj has CalcPose
 * update the kept mPose and ApplyPose spread it over nested nodes for shift, turn and scale.
 * Branches write only the fields they need, so the others carry over from the frame before.
 */
#include "tower/UnitHero.h"

#include <cmath>

#include "core/MyNodeUtil.h"
#include "tower/UnitSpriteMaster.h"

namespace qf {

namespace {

constexpr float PI = 3.1415927f;
constexpr float STEP_WIDTH = 12.0f;  // one step, also how far a floor change starts below
constexpr float DEATH_SLIDE = 7.2f;  // how far a dying hero slides while falling over
constexpr float LUNGE = 4.0f;        // the lunge toward a struck monster

float Sin(float a) { return std::sin(a); }

// Landing squash of a phase: wider and lower, back to rest at both ends of the phase.
void Squash(float t, UnitHero::Pose& p) {
  // At t = 0.5 the sine is 1 and the body is 1 + PUNIN_SCALE wide and 1 - PUNIN_SCALE high.
  const float k = UnitHero::PUNIN_SCALE * Sin(t * PI);
  p.scale = {1 + k, 1 - k};
  p.move = {0, 0};
}

void Rest(UnitHero::Pose& p) {
  p.move = {0, 0};
  p.scale = {1, 1};
}

void PoseHop(float r, UnitHero::Pose& p) {
  if (r > 0.75f) {
    const float t = (r - 0.75f) * 4;
    p.move = {0, UnitHero::HOP_HEIGHT * Sin(t * PI)};
    p.scale = {1, 1};
  } else if (r > 0.5f) {
    Squash((r - 0.5f) * 4, p);
  } else {
    Rest(p);
  }
}

void PoseStep(bool front, float r, UnitHero::Pose& p) {
  if (r > 0.75f) {
    // The unit has already moved: the body comes from the previous step with a hop.
    const float t = (r - 0.75f) * 4;
    // Front at r = 0.875 gives t = 0.5: the body is 6 behind the unit at the top of the hop, and
    // it meets the unit as r nears 0.75.
    p.move = {(front ? -STEP_WIDTH : STEP_WIDTH) * t, UnitHero::HOP_HEIGHT * Sin(t * PI)};
    p.scale = {1, 1};
  } else {
    // Only the squash and rest parts of PoseHop are reached from here, as r is at most 0.75.
    PoseHop(r, p);
  }
}

void PoseNextFloor(float r, UnitHero::Pose& p) {
  if (r > 0.75f) {
    // Up from the floor below (24 under the new step), still facing the old way.
    const float t = (r - 0.75f) * 4;
    p.move = {0, -STEP_WIDTH - STEP_WIDTH * t + UnitHero::HOP_HEIGHT * Sin(t * PI)};
    p.scale = {-1, 1};
  } else if (r > 0.5f) {
    const float k = UnitHero::PUNIN_SCALE * Sin((r - 0.5f) * 4 * PI);
    p.move = {0, -STEP_WIDTH};
    p.scale = {-1 - k, 1 - k};
  } else if (r > 0.25f) {
    // Turns around to the new floor's direction on the last hop up.
    const float t = (r - 0.25f) * 4;
    p.move = {0, UnitHero::HOP_HEIGHT * Sin(t * PI) - STEP_WIDTH * t};
    // Runs from -1 to 1 as t falls from 1 to 0, so the body is edge-on at r = 0.375.
    p.scale = {1 - 2 * t, 1};
  } else {
    Squash(4 * r, p);
  }
}

void PoseDeath(UnitHero::ACTION act, float r, UnitHero::Pose& p) {
  const bool back = act == UnitHero::DEATH_BACK;
  const bool hop = act == UnitHero::DEATH_HOP;
  // DEATH_FRONT and DEATH_HOP share the signs for falling forward; h moves the hop variant one
  // step back, so it comes to rest at 2 - 12 = -10.
  const float b = back ? -2.0f : 2.0f;
  const float m = back ? -1.0f : 1.0f;
  const float h = hop ? -STEP_WIDTH : 0.0f;
  if (r > 0.8f) {
    const float u = 1 - (r - 0.8f) / 0.2f;
    const float d = hop ? 0.0f : DEATH_SLIDE;
    const float s = act == UnitHero::DEATH_FRONT ? 1.0f : -1.0f;
    p.move = {u * d * s, UnitHero::HOP_HEIGHT * Sin(u * PI / 2)};
    p.scale = {1, 1};
  } else if (r > 0.5f) {
    const float d = (r - 0.5f) / 0.3f;
    p.move = {b + DEATH_SLIDE * d * m + h, UnitHero::HOP_HEIGHT * Sin(d * PI / 2)};
    p.rot = (1 - d) * 90 * m;
    // For DEATH_BACK the width goes from 1 to -1 as d falls, ending on the m used for the lying
    // pose.
    p.scale = back ? Vec2{2 * d - 1, 1} : Vec2{1, 1};
  } else {
    // Lying on the ground.
    p.move = {b + h, 0};
    p.scale = {m, 1};
    p.rot = back ? -90.0f : 90.0f;
  }
}

void PoseDeathAttack(float r, UnitHero::Pose& p) {
  p.scale = {1, 1};
  if (r > 0.9f) {
    const float u = 1 - (r - 0.9f) / 0.1f;
    p.move = {LUNGE * u, 0};
  } else if (r > 0.7f) {
    const float u = (r - 0.7f) / 0.2f;
    p.move = {LUNGE * u, UnitHero::HOP_HEIGHT * Sin(u * PI)};
  } else if (r > 0.45f) {
    // Knocked 10 behind and falling over.
    const float c = (r - 0.45f) * 4;
    // x goes from -2.8 to -10 as c falls from 1 to 0, ending where the lying pose holds it.
    p.move = {DEATH_SLIDE * c - 10, UnitHero::HOP_HEIGHT * Sin(c * PI / 2)};
    p.rot = (1 - c) * 90;
  } else {
    p.move = {-10, 0};
    p.rot = 90;
  }
}

void PoseDeathMagma(float r, UnitHero::Pose& p) {
  if (r > 0.5f) {
    const float d = (r - 0.5f) * 2;
    p.color = {1, d, d, 1};
    p.move = {0, UnitHero::HOP_HEIGHT * Sin(d * PI)};
    p.scale = {1, 1};
  } else {
    // Only the colour changes: shift and scale stay as the first half left them, and alpha falls
    // from 1 to 0.
    p.color = {1, 0, 0, 2 * r};  // red, fading out
  }
}

void PoseAttackThrough(float r, UnitHero::Pose& p) {
  if (r > 0.9f) {
    const float u = (r - 0.9f) / 0.1f;
    // The unit already stands one step ahead, so x starts at -12 and reaches LUNGE - STEP_WIDTH =
    // -8, the value from which the next phase returns to 0.
    p.move = {LUNGE * (1 - u) - STEP_WIDTH, UnitHero::HOP_HEIGHT * Sin(u * PI)};
    p.rot = -20 * (1 - u);
    p.scale = {1, 1};
  } else if (r > 0.7f) {
    const float u = (r - 0.7f) / 0.2f;
    p.move = {-8 * u, UnitHero::HOP_HEIGHT * Sin(u * PI)};
    p.rot = -20 * u;
    p.scale = {1, 1};
  } else if (r > 0.5f) {
    // Clears the lean of the last frame: if that was r = 0.8, the body would otherwise stay tilted
    // by -10 degrees.
    p.rot = 0;
    Squash((r - 0.5f) / 0.2f, p);
  } else {
    Rest(p);
    p.rot = 0;
  }
}

void PoseAttackReflect(float r, UnitHero::Pose& p) {
  if (r > 0.9f) {
    const float u = 1 - (r - 0.9f) / 0.1f;  // a lunge toward the monster
    p.move = {LUNGE * u, 0};
    p.scale = {1, 1};
  } else if (r > 0.7f) {
    const float u = (r - 0.7f) / 0.2f;  // the bounce back
    p.move = {LUNGE * u, UnitHero::HOP_HEIGHT * Sin(u * PI)};
    p.scale = {1, 1};
  } else if (r > 0.45f) {
    Squash((r - 0.45f) * 4, p);
  } else {
    Rest(p);
  }
}

}  // namespace

void UnitHero::CalcPose(ACTION act, float r, Pose& pose) {
  switch (act) {
    case HOP: PoseHop(r, pose); break;
    case STEP_FRONT: PoseStep(true, r, pose); break;
    case STEP_BACK: PoseStep(false, r, pose); break;
    case GO_NEXT_FLOOR: PoseNextFloor(r, pose); break;
    case DEATH_FRONT:
    case DEATH_BACK:
    case DEATH_HOP: PoseDeath(act, r, pose); break;
    case DEATH_ATTACK: PoseDeathAttack(r, pose); break;
    case DEATH_MAGMA: PoseDeathMagma(r, pose); break;
    case ATTACK_THROUGH: PoseAttackThrough(r, pose); break;
    case ATTACK_REFLECT: PoseAttackReflect(r, pose); break;
    default: break;  // ZERO and anything unknown: no animation
  }
}

UnitHero* UnitHero::Create(Node* parent, std::string name) {
  Node* root = parent ? parent->CreateChild(std::move(name)) : Node::Create(std::move(name));
  auto* hero = root->AddComponent<UnitHero>();
  hero->BODY_GROUP = root->CreateChild("BODY_GROUP");
  hero->MOVE_GROUP = hero->BODY_GROUP->CreateChild("MOVE_GROUP");
  // Shift sits outside the turn, so a toppling body still moves along the unit's own axes; scale
  // sits innermost and mirrors the pictures before they are turned.
  hero->BODY_ROTATER = hero->MOVE_GROUP->CreateChild("BODY_ROTATER");
  hero->ARMOR_OFFSET = hero->BODY_ROTATER->CreateChild("ARMOR_OFFSET");
  // The pictures are 16 x 16 and centred on their pivot: lift them so the feet stand on the step
  // (FOOT_Y below the unit's origin).
  constexpr float IMAGE_Y = FOOT_Y + 8;
  Node* armor = hero->ARMOR_OFFSET->CreateChild("IMG_ARMOR");
  armor->SetLocalPosition({0, IMAGE_Y, 0});
  hero->IMG_ARMOR = armor->AddComponent<SpriteRenderer>();
  Node* weapon = hero->ARMOR_OFFSET->CreateChild("IMG_WEAPON");
  weapon->SetLocalPosition({0, IMAGE_Y, 0});
  hero->IMG_WEAPON = weapon->AddComponent<SpriteRenderer>();
  return hero;
}

void UnitHero::SetWeaponSkin(WeaponId::ID id) {
  IMG_WEAPON->SetSprite(UnitSpriteMaster::GetWeaponSprite(static_cast<int>(id)));
}

void UnitHero::SetArmorSkin(ArmorId::ID id) {
  IMG_ARMOR->SetSprite(UnitSpriteMaster::GetArmorSprite(static_cast<int>(id)));
}

void UnitHero::SetAction(ACTION act) {
  mAction = act;
  // Drops leftovers such as the zero alpha that ends DEATH_MAGMA. The ApplyPose below is what
  // shows the default pose for actions that SubUpdateObj skips.
  mPose = Pose{};
  ApplyPose();
  SubUpdateObj(1);
}

void UnitHero::SubUpdateObj(float actionRatio) {
  if (mAction < HOP || mAction > ATTACK_REFLECT) return;
  CalcPose(mAction, actionRatio, mPose);
  ApplyPose();
}

void UnitHero::ApplyPose() {
  MyNodeUtil::SetLocalPositionXY(MOVE_GROUP, mPose.move.x, mPose.move.y);
  MyNodeUtil::SetLocalEulerZ(BODY_ROTATER, mPose.rot);
  MyNodeUtil::SetLocalScaleXY(ARMOR_OFFSET, mPose.scale.x, mPose.scale.y);
  IMG_WEAPON->SetColor(mPose.color);
  IMG_ARMOR->SetColor(mPose.color);
}

void UnitHero::CheckWiring(WiringCheck& w) const {
  BaseObj::CheckWiring(w);
  w.need(MOVE_GROUP, "MOVE_GROUP").need(BODY_ROTATER, "BODY_ROTATER");
  w.need(ARMOR_OFFSET, "ARMOR_OFFSET").need(IMG_WEAPON, "IMG_WEAPON").need(IMG_ARMOR, "IMG_ARMOR");
}

void UnitHero::OnCloned(const CloneMap& map) {
  BaseObj::OnCloned(map);
  // Points the copy at its own nodes; otherwise its poses would move the hero it was cloned from.
  MOVE_GROUP = map.Get(MOVE_GROUP);
  BODY_ROTATER = map.Get(BODY_ROTATER);
  ARMOR_OFFSET = map.Get(ARMOR_OFFSET);
  IMG_WEAPON = map.Get(IMG_WEAPON);
  IMG_ARMOR = map.Get(IMG_ARMOR);
}

}  // namespace qf
