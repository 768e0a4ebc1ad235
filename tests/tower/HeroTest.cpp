// The hero unit, placement on the tower and the facing rule.
#include <cmath>

#include "core/GameCalcUtil.h"
#include "support/UnitsFixture.h"
#include "tower/UnitHero.h"

namespace qf::test {
namespace {

constexpr float EPS = 1e-4f;
const float S45 = 2 * std::sin(3.1415927f / 4);  // a hop arc at half height: 2 sin(pi/4)

class HeroTest : public UnitsFixture {
 protected:
  void SetUp() override {
    UnitsFixture::SetUp();
    hero_ = UnitHero::Create(root_);
  }
  // The pose as the nodes show it.
  UnitHero::Pose Shown() const {
    UnitHero::Pose p;
    p.move = hero_->MOVE_GROUP->LocalPosition().XY();
    p.rot = hero_->BODY_ROTATER->LocalEuler().z;
    p.scale = hero_->ARMOR_OFFSET->LocalScale().XY();
    p.color = hero_->IMG_ARMOR->GetColor();
    EXPECT_EQ(hero_->IMG_WEAPON->GetColor(), p.color) << "both pictures take the same colour";
    return p;
  }
  UnitHero* hero_ = nullptr;
};

TEST(GameCalcUtilTest, FloorDirectionAndStepPositions) {
  EXPECT_TRUE(GameCalcUtil::IsLeftDirFloor(0));
  EXPECT_FALSE(GameCalcUtil::IsLeftDirFloor(-1));
  EXPECT_FALSE(GameCalcUtil::IsLeftDirFloor(1));
  EXPECT_TRUE(GameCalcUtil::IsLeftDirFloor(2));
  EXPECT_TRUE(GameCalcUtil::IsLeftDirFloor(-2));
  struct Case {
    int floor, step;
    float x;
  };
  for (Case c : {Case{1, 0, -48}, Case{2, 0, 48}, Case{1, 8, 48}, Case{1, 9, 60}, Case{2, 9, -60},
                 Case{2, 8, -48}, Case{3, 0, -48}})
    EXPECT_FLOAT_EQ(GameCalcUtil::CalcStepPosX(c.floor, c.step), c.x) << c.floor << "/" << c.step;
  // Leaving a floor from step 8 lands straight above, on step 0 of the next.
  for (int f = -3; f < 6; ++f)
    EXPECT_FLOAT_EQ(GameCalcUtil::CalcStepPosX(f, 8), GameCalcUtil::CalcStepPosX(f + 1, 0));
}

TEST_F(HeroTest, SetPosAndFacing) {
  hero_->SetPos(1, 0, 0);
  EXPECT_EQ(hero_->GetNode()->LocalPosition(), (Vec3{-48, 0, 0}));
  hero_->SetPos(2, 0, 0);
  EXPECT_EQ(hero_->GetNode()->LocalPosition(), (Vec3{48, 0, 0}));
  hero_->SetPos(1, 8, 12);
  EXPECT_EQ(hero_->GetNode()->LocalPosition(), (Vec3{48, 12, 0}));

  hero_->BODY_GROUP->SetLocalScale({1, 2, 1});
  hero_->SetLeftFlg(true);
  hero_->SetLeftFlg(true);  // set, not toggled
  EXPECT_TRUE(hero_->IsLeft());
  EXPECT_EQ(hero_->BODY_GROUP->LocalScale(), (Vec3{-1, 2, 1}))
      << "only the horizontal scale changes";
  hero_->SetLeftFlg(false);
  EXPECT_EQ(hero_->BODY_GROUP->LocalScale(), (Vec3{1, 2, 1}));
}

struct PoseCase {
  UnitHero::ACTION act;
  float r;
  Vec2 move;
  float rot;
  Vec2 scale;
  Color color;
};

void ExpectPose(const UnitHero::Pose& got, const PoseCase& c) {
  SCOPED_TRACE(testing::Message() << "action " << c.act << " at r = " << c.r);
  EXPECT_NEAR(got.move.x, c.move.x, EPS);
  EXPECT_NEAR(got.move.y, c.move.y, EPS);
  EXPECT_NEAR(got.rot, c.rot, EPS);
  EXPECT_NEAR(got.scale.x, c.scale.x, EPS);
  EXPECT_NEAR(got.scale.y, c.scale.y, EPS);
  EXPECT_NEAR(got.color.g, c.color.g, EPS);
  EXPECT_NEAR(got.color.a, c.color.a, EPS);
}

// Each case starts the action (which poses for ratio 1) and then shows one ratio.
TEST_F(HeroTest, PoseTableAtKeyRatios) {
  using H = UnitHero;
  const Color W{1, 1, 1, 1};
  const PoseCase cases[] = {
      // hop: up, squash on landing, rest
      {H::HOP, 0.875f, {0, 2}, 0, {1, 1}, W},
      {H::HOP, 0.625f, {0, 0}, 0, {1.1f, 0.9f}, W},
      {H::HOP, 0.3f, {0, 0}, 0, {1, 1}, W},
      // a step starts one step behind (front) or ahead (back) and hops over
      {H::STEP_FRONT, 1.0f, {-12, 0}, 0, {1, 1}, W},
      {H::STEP_FRONT, 0.875f, {-6, 2}, 0, {1, 1}, W},
      {H::STEP_BACK, 0.875f, {6, 2}, 0, {1, 1}, W},
      {H::STEP_BACK, 0.625f, {0, 0}, 0, {1.1f, 0.9f}, W},
      // next floor: from 24 below, mirrored, turning round on the last hop
      {H::GO_NEXT_FLOOR, 1.0f, {0, -24}, 0, {-1, 1}, W},
      {H::GO_NEXT_FLOOR, 0.625f, {0, -12}, 0, {-1.1f, 0.9f}, W},
      {H::GO_NEXT_FLOOR, 0.375f, {0, -4}, 0, {0, 1}, W},
      {H::GO_NEXT_FLOOR, 0.125f, {0, 0}, 0, {1.1f, 0.9f}, W},
      // deaths: a slide, a fall, lying on the ground
      {H::DEATH_FRONT, 0.9f, {3.6f, S45}, 0, {1, 1}, W},
      {H::DEATH_FRONT, 0.65f, {5.6f, S45}, 45, {1, 1}, W},
      {H::DEATH_FRONT, 0.0f, {2, 0}, 90, {1, 1}, W},
      {H::DEATH_BACK, 0.9f, {-3.6f, S45}, 0, {1, 1}, W},
      {H::DEATH_BACK, 0.65f, {-5.6f, S45}, -45, {0, 1}, W},
      {H::DEATH_BACK, 0.0f, {-2, 0}, -90, {-1, 1}, W},
      {H::DEATH_HOP, 0.9f, {0, S45}, 0, {1, 1}, W},
      {H::DEATH_HOP, 0.65f, {-6.4f, S45}, 45, {1, 1}, W},
      {H::DEATH_HOP, 0.0f, {-10, 0}, 90, {1, 1}, W},
      {H::DEATH_ATTACK, 0.95f, {2, 0}, 0, {1, 1}, W},
      {H::DEATH_ATTACK, 0.8f, {2, 2}, 0, {1, 1}, W},
      {H::DEATH_ATTACK, 0.575f, {-6.4f, S45}, 45, {1, 1}, W},
      {H::DEATH_ATTACK, 0.0f, {-10, 0}, 90, {1, 1}, W},
      {H::DEATH_MAGMA, 0.75f, {0, 2}, 0, {1, 1}, {1, 0.5f, 0.5f, 1}},
      {H::DEATH_MAGMA, 0.25f, {0, 0}, 0, {1, 1}, {1, 0, 0, 0.5f}},
      {H::DEATH_MAGMA, 0.0f, {0, 0}, 0, {1, 1}, {1, 0, 0, 0}},
      // strikes
      {H::ATTACK_THROUGH, 1.0f, {-12, 0}, 0, {1, 1}, W},
      {H::ATTACK_THROUGH, 0.95f, {-10, 2}, -10, {1, 1}, W},
      {H::ATTACK_THROUGH, 0.8f, {-4, 2}, -10, {1, 1}, W},
      {H::ATTACK_THROUGH, 0.6f, {0, 0}, 0, {1.1f, 0.9f}, W},
      {H::ATTACK_THROUGH, 0.2f, {0, 0}, 0, {1, 1}, W},
      {H::ATTACK_REFLECT, 0.95f, {2, 0}, 0, {1, 1}, W},
      {H::ATTACK_REFLECT, 0.8f, {2, 2}, 0, {1, 1}, W},
      {H::ATTACK_REFLECT, 0.575f, {0, 0}, 0, {1.1f, 0.9f}, W},
      {H::ATTACK_REFLECT, 0.2f, {0, 0}, 0, {1, 1}, W},
  };
  for (const PoseCase& c : cases) {
    hero_->SetAction(c.act);
    hero_->UpdateObj(c.r);
    ExpectPose(Shown(), c);
  }
}

TEST_F(HeroTest, PhasesKeepWhatTheyDoNotName) {
  // The fading phase of the magma death leaves the body where the hop put it.
  hero_->SetAction(UnitHero::DEATH_MAGMA);
  hero_->UpdateObj(0.75f);
  hero_->UpdateObj(0.25f);
  ExpectPose(Shown(), {UnitHero::DEATH_MAGMA, 0.25f, {0, 2}, 0, {1, 1}, {1, 0, 0, 0.5f}});
  // ZERO starts from rest and nothing moves the body afterwards.
  hero_->SetAction(UnitHero::ZERO);
  hero_->UpdateObj(0.5f);
  ExpectPose(Shown(), {UnitHero::ZERO, 0.5f, {0, 0}, 0, {1, 1}, {1, 1, 1, 1}});
}

TEST_F(HeroTest, SetActionResetsTheBody) {
  hero_->SetAction(UnitHero::DEATH_BACK);
  hero_->UpdateObj(0);
  hero_->SetAction(UnitHero::DEATH_MAGMA);
  hero_->UpdateObj(0);
  // Starting a hop puts the body upright, opaque and at rest, at the hop's first pose.
  hero_->SetAction(UnitHero::HOP);
  ExpectPose(Shown(), {UnitHero::HOP, 1, {0, 0}, 0, {1, 1}, {1, 1, 1, 1}});
  hero_->UpdateObj(0);
  ExpectPose(Shown(), {UnitHero::HOP, 0, {0, 0}, 0, {1, 1}, {1, 1, 1, 1}});

  // InitObj sets ZERO, which leaves the current pose untouched.
  hero_->SetAction(UnitHero::DEATH_FRONT);
  hero_->UpdateObj(0);
  hero_->InitObj();
  EXPECT_EQ(hero_->GetAction(), UnitHero::ZERO);
  hero_->UpdateObj(0.9f);
  ExpectPose(Shown(), {UnitHero::ZERO, 0, {0, 0}, 0, {1, 1}, {1, 1, 1, 1}});
}

TEST_F(HeroTest, UnknownActionIsIgnored) {
  hero_->SetAction(UnitHero::HOP);
  hero_->UpdateObj(0.875f);
  hero_->SetAction(static_cast<UnitHero::ACTION>(12));
  hero_->UpdateObj(0.875f);
  ExpectPose(Shown(), {UnitHero::ZERO, 0, {0, 0}, 0, {1, 1}, {1, 1, 1, 1}});
}

TEST_F(HeroTest, SkinsShowTheirPictures) {
  hero_->SetWeaponSkin(WeaponId::LONGSPEAR);
  hero_->SetArmorSkin(ArmorId::BUNNYDRESS);
  EXPECT_EQ(hero_->IMG_WEAPON->GetSprite(), weaponSheet_[2]);
  EXPECT_EQ(hero_->IMG_ARMOR->GetSprite(), armorSheet_[36]);
  hero_->SetWeaponSkin(WeaponId::NUM);  // past the sheet's last picture: picture 0
  EXPECT_EQ(hero_->IMG_WEAPON->GetSprite(), weaponSheet_[0]);
}

}  // namespace
}  // namespace qf::test
