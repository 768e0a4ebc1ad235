#include "tower/UnitMonster.h"

#include <algorithm>
#include <cmath>

#include "core/MyNodeUtil.h"
#include "core/MySpriteUtil.h"
#include "core/RandomManager.h"
#include "tower/UnitSpriteMaster.h"

namespace qf {

namespace {

constexpr float PI = 3.1415927f;

float Sin(float a) { return std::sin(a); }
float Cos(float a) { return std::cos(a); }

// A wave over the phase from hi down to lo: k half-periods of a sine.
float W(float r, float lo, float hi, float k) { return Sin(k * PI * (r - lo) / (hi - lo)); }

// Hit picture of each kind that has the shared hit animation; -1 for kinds that have none.
int HitPicture(MonsterId::ID id) {
  switch (id) {
    case MonsterId::FLAME: return 2;
    case MonsterId::CACTUS: return 2;
    case MonsterId::MUSH: return 4;
    case MonsterId::BAT: return 2;
    case MonsterId::MOLER: return 5;
    case MonsterId::GHOST: return 1;
    case MonsterId::GLOOM: return 2;
    case MonsterId::MUDEYE: return 5;
    case MonsterId::DRILLSLIME: return 7;
    default: return -1;
  }
}

}  // namespace

UnitMonster* UnitMonster::Create(Node* parent, std::string name) {
  Node* root = parent ? parent->CreateChild(std::move(name)) : Node::Create(std::move(name));
  auto* unit = root->AddComponent<UnitMonster>();
  unit->BODY_GROUP = root->CreateChild("BODY_GROUP");
  unit->BODY_ROTATER = unit->BODY_GROUP->CreateChild("BODY_ROTATER");
  // The 13 x 13 picture is centred on the unit's origin, so a turned needle stays on its step.
  Node* body = unit->BODY_ROTATER->CreateChild("IMG_BODY");
  unit->IMG_BODY = body->AddComponent<SpriteRenderer>();
  return unit;
}

void UnitMonster::InitMonster(MonsterId::ID id) {
  ShowRules(MonsterRules::Init(id, [](int min, int max) {
    return RandomManager::Instance().GetIntRand(min, max);
  }));
}

void UnitMonster::ShowRules(const MonsterRules& rules) {
  mRules = rules;
  mBasePicIndex = MonsterId::GetBasePicIndex(rules.id);

  int pose = 0;
  float rotation = 0;
  switch (rules.id) {
    case MonsterId::NEEDLE_SIDE: rotation = -90; break;
    case MonsterId::NEEDLE_DOWN: rotation = 180; break;
    case MonsterId::SLIME: pose = std::max(0, mRules.hp - 1); break;  // the hit points left
    default: break;
  }
  ChangePose(pose, true);
  mLook.scale = {1, 1};
  mLook.posY = 0;
  mLook.opacity = 1;
  ApplyLook();
  MyNodeUtil::SetLocalEulerZ(BODY_ROTATER, rotation);
}

void UnitMonster::UpdateActionTurn() { mRules.NextTurn(); }

void UnitMonster::AddDamage(int damage) { mRules.Strike(damage); }

void UnitMonster::SubUpdateObj(float actionRatio) {
  ActionUpdateProcess(actionRatio);
  if (actionRatio <= 0) ActionFinishProcess();
}

void UnitMonster::ActionFinishProcess() {
  if (mRules.FinishAction()) InitMonster(MonsterId::ZERO);
}

void UnitMonster::ChangePose(int poseIndex, bool init) {
  if (!init && poseIndex == mPoseIndex) return;
  mPoseIndex = poseIndex;
  mLook.pose = poseIndex;
  IMG_BODY->SetSprite(UnitSpriteMaster::GetMonsterSprite(mBasePicIndex + poseIndex));
}

void UnitMonster::ApplyLook() {
  Node* body = IMG_BODY->GetNode();
  MyNodeUtil::SetLocalPositionXY(body, 0, mLook.posY);
  MyNodeUtil::SetLocalScaleXY(body, mLook.scale.x, mLook.scale.y);
  MySpriteUtil::SetOpacity(*IMG_BODY, mLook.opacity);
}

void UnitMonster::CheckWiring(WiringCheck& w) const {
  BaseObj::CheckWiring(w);
  w.need(BODY_ROTATER, "BODY_ROTATER").need(IMG_BODY, "IMG_BODY");
}

void UnitMonster::OnCloned(const CloneMap& map) {
  BaseObj::OnCloned(map);
  BODY_ROTATER = map.Get(BODY_ROTATER);
  IMG_BODY = map.Get(IMG_BODY);
}

void UnitMonster::ActionUpdateProcess(float r) {
  const MonsterId::ID id = mRules.id;
  if (id < MonsterId::MAGMA || id > MonsterId::DRILLSLIME) return;  // ZERO, NUM: nothing to show
  const int hit = HitPicture(id);
  if (mRules.damaged && hit >= 0) {
    DamageActionUpdateProcess(r, hit);
  } else {
    switch (id) {
      case MonsterId::MAGMA:
        // Two pictures in turn, on the result panel.
        if (r >= 0.5f) ChangePose(mRules.turn % 2, false);
        break;
      case MonsterId::COIN: AnimCoin(r); break;
      case MonsterId::COIN_EFFECT: AnimCoinEffect(r); break;
      case MonsterId::NEEDLE_SIDE:
      case MonsterId::NEEDLE_UP:
      case MonsterId::NEEDLE_DOWN: AnimNeedle(r); break;
      case MonsterId::SLIME: AnimSlime(r); break;
      case MonsterId::PLANT:
      case MonsterId::UNKNOWN:
      case MonsterId::MANEATER: AnimPlant(r); break;
      case MonsterId::FLAME: AnimFlame(r); break;
      case MonsterId::CACTUS: AnimCactus(r); break;
      case MonsterId::MUSH: AnimMush(r); break;
      case MonsterId::BAT: AnimBat(r); break;
      case MonsterId::MOLER: AnimMoler(r); break;
      case MonsterId::GHOST: AnimGhost(r); break;
      case MonsterId::GLOOM: AnimGloom(r); break;
      case MonsterId::MUDEYE: AnimMudeye(r); break;
      case MonsterId::DRILLSLIME: AnimDrillSlime(r); break;
      default: break;
    }
  }
  ApplyLook();
}

// --- the animations ------------------------------------------------------------------------
// Shorthands: Scale(x, y) of the body's node, Squash(a) = (1 + a, 1 - a), Stretch(a) =
// (1 - a, 1 + a), Rest() = scale (1, 1); Y() the body's height, O() its opacity.

#define P(n) ChangePose((n), false)
#define SCALE(x, y) (mLook.scale = Vec2{(x), (y)})
#define SQUASH(a) SCALE(1 + (a), 1 - (a))
#define STRETCH(a) SCALE(1 - (a), 1 + (a))
#define REST() SCALE(1, 1)
#define Y(y) (mLook.posY = (y))
#define O(a) (mLook.opacity = (a))

void UnitMonster::DamageActionUpdateProcess(float r, int damagePicNo) {
  if (r > 0.75f) {
    // Swells to 1.2 in the hit picture...
    const float s = 1 + 0.2f * Sin((1 - 4 * (r - 0.75f)) * PI / 2);
    SCALE(s, s);
    P(damagePicNo);
  } else if (r > 0.25f) {
    // ...and fades out.
    O(2 * (r - 0.25f));
    SCALE(1.2f, 1.2f);
  } else {
    O(0);
  }
}

void UnitMonster::AnimCoin(float r) {
  // A squash, a hop of 2 and a flip, every action.
  if (r > 0.9f) {
    SQUASH(0.2f * Sin((1 - (r - 0.9f) / 0.1f) * PI / 2));
  } else if (r > 0.65f) {
    Y(2 * Sin(4 * PI * (r - 0.65f)));
    REST();
  } else if (r > 0.5f) {
    SCALE(Cos(PI * (r - 0.5f) / 0.15f), 1);
    Y(0);
  } else {
    Y(0);
    REST();
  }
}

void UnitMonster::AnimCoinEffect(float r) {
  // A jump of 8 with a half turn, then it fades and dies.
  if (r > 0.5f) {
    Y(8 * Sin((2 - 2 * r) * PI));
    SCALE(Cos(2 * PI * (r - 0.5f)), 1);
  } else if (r > 0.2f) {
    Y(0);
    REST();
  } else if (r > 0) {
    O(r / 0.2f);
  } else {
    O(0);  // spent: it leaves at the action's end
  }
}

void UnitMonster::AnimNeedle(float r) {
  const int t = mRules.turn;
  if (t != 0) {
    // The warning picture on the last turn before it strikes.
    P(t == MonsterId::GetActionInterval(mRules.id) - 1 ? 1 : 0);
    return;
  }
  if (r > 0.95f) P(1);
  else if (r > 0.9f) P(2);
  else if (r > 0.85f) P(4);
  else if (r > 0.6f) P(5);  // fully out
  else if (r > 0.55f) P(4);
  else if (r > 0.5f) P(3);
  else if (r > 0.45f) P(2);
  else P(mRules.id == MonsterId::NEEDLE_SIDE ? 1 : 0);
}

void UnitMonster::AnimSlime(float r) {
  if (!mRules.damaged) {
    if (r > 0.6f) {
      const float a = 0.2f * W(r, 0.6f, 1, 2);
      const float g = mRules.hp < 2 ? 1.0f : -1.0f;
      SQUASH(g * a);
    } else {
      REST();
    }
    return;
  }
  if (r > 0.6f) {
    SQUASH(0.2f * Sin(3 * PI * (1 - (r - 0.6f) / 0.4f)));
    if (mRules.hp <= 0) P(3);  // the dying picture
    return;
  }
  REST();
  if (mRules.hp <= 0) {
    O(r > 0.3f ? (r - 0.3f) / 0.3f : 0);
    return;
  }
  // Survived: shows the hit points left and shrinks back.
  if (r < 0.55f) P(mRules.hp - 1);
  if (r > 0.5f) {
    const float v = 0.2f * Sin((1 - (r - 0.5f) / 0.1f) * PI);
    SCALE(1 - v, 1 - v);
  } else {
    REST();
  }
}

void UnitMonster::AnimPlant(float r) {
  const int t = mRules.turn;
  if (mRules.damaged) {
    // Flies up 9 and fades.
    if (r > 0.8f) {
      Y(9 * Sin((1 - (r - 0.8f) / 0.2f) * PI / 2));
    } else if (r > 0.5f) {
      Y(9);
      O((r - 0.5f) / 0.3f);
    } else {
      Y(9);
      O(0);
    }
    return;
  }
  if (t == 4) {
    // The man eater bites.
    if (r > 0.5f) STRETCH(0.2f * Sin(2 * PI * 2 * (r - 0.5f)));
    else if (r > 0.3f) SQUASH(0.2f * Sin(PI * (r - 0.3f) / 0.2f));
    else REST();
    if (r > 0.9f) P(1);
    else if (r > 0.8f) P(2);
    else if (r > 0.5f) P(3);
    else if (r > 0.4f) P(2);
    else if (r > 0.3f) P(1);
    else P(0);
    return;
  }
  if (t == 3) {
    // The turn before the bite.
    if (r > 0.6f) {
      STRETCH(0.2f * W(r, 0.6f, 1, 2));
      if (r < 0.8f) P(1);
    } else {
      P(1);
      REST();
    }
    return;
  }
  P(0);
  if (r > 0.6f) SQUASH(0.2f * W(r, 0.6f, 1, 2));
  else REST();
}

void UnitMonster::AnimFlame(float r) {
  const int t = mRules.turn;
  // Invisible on turns 2 to 4; fades out on turn 1 and back in to strike on turn 5.
  if (r <= 0.5f) {
    O(t >= 1 && t <= 4 ? 0.0f : 1.0f);
  } else {
    const float m = 2 * (r - 0.5f);
    if (t == 0) O(1);
    else if (t == 1) O(m);
    else if (t <= 4) O(0);
    else O(1 - m);
  }
  if (t == 1) {
    // Narrows to a thin column.
    if (r > 0.5f) {
      const float v = Sin(2 * (r - 0.5f) * PI / 2);
      SCALE(v, 1 + 0.5f * (1 - v));
    } else {
      SCALE(0, 1.5f);
    }
    return;
  }
  if (t == 5) {
    if (r > 0.7f) {
      const float v = Sin((1 - (r - 0.7f) / 0.3f) * PI / 2);
      SCALE(v, 1 + 0.5f * (1 - v));
    } else if (r > 0.4f) {
      P(0);
      SQUASH(0.2f * Sin((1 - (r - 0.4f) / 0.3f) * PI));
    } else {
      REST();
    }
    return;
  }
  if (r > 0.7f) {
    P(1);
    STRETCH(0.2f * Sin((1 - (r - 0.7f) / 0.3f) * PI));
    return;
  }
  P(0);
  if (r > 0.4f) SQUASH(0.2f * Sin((1 - (r - 0.4f) / 0.3f) * PI));
  else REST();
}

void UnitMonster::AnimCactus(float r) {
  if (mRules.turn == 0) {
    // Strikes: its needles out with a little jump.
    if (r > 0.6f) {
      P(1);
      Y(2 * W(r, 0.6f, 1, 1));
      return;
    }
    P(0);
    if (r > 0.4f) SQUASH(0.2f * W(r, 0.4f, 0.6f, 1));
    else REST();
    Y(0);
    return;
  }
  P(0);
  if (r > 0.6f) STRETCH(0.1f * W(r, 0.6f, 1, 2));
  else REST();
}

void UnitMonster::AnimMush(float r) {
  if (mRules.turn == 0) {
    // Releases its spores.
    if (r > 0.4f) STRETCH(0.2f * W(r, 0.4f, 1, 2));
    else REST();
    if (r > 0.8f) P(0);
    else if (r > 0.7f) P(1);
    else if (r > 0.6f) P(2);
    else if (r > 0.4f) P(3);
    else P(0);
    return;
  }
  P(0);
  if (r > 0.7f) STRETCH(0.1f * W(r, 0.7f, 1, 2));
  else REST();
}

void UnitMonster::AnimBat(float r) {
  // Flaps its wings, flies 9 high and swoops down to the step on its striking turn.
  if (r > 0.2f) P(static_cast<int>(5 * r) % 2);
  else P(0);
  if (r > 0.6f) {
    const int t = mRules.turn;
    if (t == 1) Y(9 * (r - 0.6f) / 0.4f);
    else if (t == 2) Y(9 * (1 - (r - 0.6f) / 0.4f));
    else if (t == 0) Y(9);
  }
}

void UnitMonster::AnimMoler(float r) {
  // Digs out of the step, strikes, digs back in.
  switch (mRules.turn) {
    case 0:
      if (r > 0.95f) P(1);
      else if (r > 0.9f) P(2);
      else if (r > 0.85f) P(3);
      else P(4);
      break;
    case 1:
      if (r > 0.85f) P(4);
      else if (r > 0.75f) P(3);
      else if (r > 0.7f) P(2);
      else if (r > 0.65f) P(1);
      else P(0);
      break;
    case 5:
      if (r > 0.95f) P(1);
      else if (r > 0.9f) P(2);
      else if (r > 0.85f) P(3);
      else if (r > 0.7f) P(4);
      else if (r > 0.6f) P(3);
      else if (r > 0.55f) P(2);
      else if (r > 0.5f) P(1);
      else P(0);
      break;
    case 4:
    case 8: P(1); break;
    default: P(0); break;
  }
}

void UnitMonster::AnimGhost(float r) {
  const int t = mRules.turn;
  if (r <= 0.5f) {
    O(t == 0 ? 1.0f : 0.0f);
    REST();
    return;
  }
  const float m = 2 * (r - 0.5f);
  if (t == 0) O(1 - m);   // appears
  else if (t == 1) O(m);  // vanishes
  else O(0);
  const float a = 0.2f * Sin(2 * PI * m);
  const float g = t % 2 == 0 ? 1.0f : -1.0f;
  SCALE(1 - g * a, 1 + g * a);
}

void UnitMonster::AnimGloom(float r) {
  const int t = mRules.turn;
  P(t != 0 || r > 0.75f ? 1 : 0);
  if (t == 0) {
    // Rises out of the step and strikes. Between 0.5 and 0.6 the opacity runs a little past 1;
    // the image takes it as it is.
    O(r > 0.5f ? 1 - (r - 0.6f) / 0.4f : 1.0f);
    if (r > 0.8f) SCALE(1, 1 - (r - 0.8f) / 0.2f);
    else if (r > 0.5f) STRETCH(0.2f * W(r, 0.5f, 0.8f, 1));
    else REST();
    return;
  }
  if (t >= 1 && t <= 3) {
    // Guards, flickering down to half opacity.
    if (r > 0.6f) {
      SQUASH(0.2f * W(r, 0.6f, 1, 2));
      O(1 - 0.5f * W(r, 0.6f, 1, 1));
    } else {
      REST();
      O(1);
    }
    return;
  }
  if (t == 4) {
    // Sinks away, flat and transparent until it rises again.
    O(r > 0.5f ? (r - 0.6f) / 0.4f : 0.0f);
    if (r > 0.7f) STRETCH(0.2f * W(r, 0.7f, 1, 1));
    else if (r > 0.5f) SCALE(1, (r - 0.5f) / 0.2f);
    else SCALE(1, 0);
  }
}

void UnitMonster::AnimMudeye(float r) {
  switch (mRules.turn) {
    case 0:
      P(1);
      Y(r > 0.7f ? Sin(PI / 2 * (r - 0.7f) / 0.3f) : 0.0f);
      break;
    case 1:
      // Strikes.
      if (r > 0.8f) P(1);
      else if (r > 0.7f) P(2);
      else if (r > 0.6f) P(3);
      else P(4);
      if (r > 0.6f) break;
      if (r > 0.4f) STRETCH(0.2f * W(r, 0.4f, 0.6f, 1));
      else REST();
      break;
    case 2:
      P(4);
      if (r > 0.7f) SQUASH(0.2f * W(r, 0.7f, 1, 1));
      else REST();
      break;
    case 3:
      if (r > 0.8f) P(4);
      else if (r > 0.7f) P(3);
      else if (r > 0.6f) P(2);
      else if (r > 0.5f) P(1);
      else P(0);
      if (r > 0.7f) STRETCH(0.2f * W(r, 0.7f, 1, 1));
      else REST();
      break;
    default:
      P(0);
      Y(r > 0.7f ? Sin(PI * (r - 0.7f) / 0.3f) : 0.0f);
      break;
  }
}

void UnitMonster::AnimDrillSlime(float r) {
  const int t = mRules.turn;
  const float g = mRules.hp < 2 ? 1.0f : -1.0f;
  if (t == 0) {
    // Winds up.
    if (r > 0.4f) SQUASH(g * 0.2f * W(r, 0.4f, 1, 2));
    else REST();
    if (r > 0.7f) P(0);
    else if (r > 0.6f) P(1);
    else P(2);
    return;
  }
  if (t == 1) {
    P(2);
    if (r > 0.75f) SQUASH(0.1f * Sin(4 * PI * (r - 0.75f)));
    else REST();
    return;
  }
  if (t == 2) {
    // Drills.
    if (r > 0.4f) SQUASH(0.2f * W(r, 0.4f, 1, 2));
    else REST();
    if (r > 0.95f) P(2);
    else if (r > 0.9f) P(3);
    else if (r > 0.85f) P(4);
    else if (r > 0.6f) P(5);
    else if (r > 0.55f) P(6);
    else P(0);
    return;
  }
  P(0);
  if (r > 0.6f) SQUASH(g * 0.2f * W(r, 0.6f, 1, 2));
  else REST();
}

#undef P
#undef SCALE
#undef SQUASH
#undef STRETCH
#undef REST
#undef Y
#undef O

}  // namespace qf
