// The monster unit: turn-by-turn states, hit points, and the poses of its animations.
#include <cmath>
#include <map>
#include <string>

#include "support/UnitsFixture.h"
#include "tower/UnitMonster.h"

namespace qf::test {
namespace {

// Tolerance for values that come out of sines and interpolation. Values expected to be set
// outright, such as a body at rest, are compared with EXPECT_FLOAT_EQ instead.
constexpr float EPS = 1e-4f;

// Fixture with one unit that its tests drive by hand: Init picks the kind and turn, then
// UpdateObj(r) plays the action, with r running from 1 at its start to 0 at its end. The helpers
// read back what the body image shows, so the checks depend on the visible result.
class MonsterTest : public UnitsFixture {
 protected:
  void SetUp() override {
    // The base goes first, because the unit is created under root_.
    UnitsFixture::SetUp();
    unit_ = UnitMonster::Create(root_);
  }
  // A unit of a kind on a given turn (the starting turn is drawn at random).
  void Init(MonsterId::ID id, int turn = 0) {
    unit_->InitMonster(id);
    // InitMonster leaves a random turn, so the turn is stepped round until it matches. Twenty
    // steps cover the longest interval in the state table, which is 9. A turn outside the kind's
    // interval fails the assertion below, but a failed ASSERT leaves only this helper, not the
    // calling test.
    for (int i = 0; i < 20 && unit_->GetActionTurn() != turn; ++i) unit_->UpdateActionTurn();
    ASSERT_EQ(unit_->GetActionTurn(), turn);
  }
  int ShownPicture() const {
    // The index is found by comparing the shown sprite with each picture of the sheet; -1 means
    // the sprite is not from the monster sheet.
    for (size_t i = 0; i < monsterSheet_.size(); ++i)
      if (unit_->IMG_BODY->GetSprite() == monsterSheet_[i]) return static_cast<int>(i);
    return -1;
  }
  // Counts from the kind's own first picture: a bat starts at picture 38, so picture 40 is its
  // pose 2. A sprite that is not in the sheet gives a negative pose.
  int Pose() const { return ShownPicture() - MonsterId::GetBasePicIndex(unit_->GetMonsterId()); }
  float Opacity() const { return unit_->IMG_BODY->GetColor().a; }
  Vec3 BodyScale() const { return unit_->IMG_BODY->GetNode()->LocalScale(); }
  float BodyY() const { return unit_->IMG_BODY->GetNode()->LocalPosition().y; }

  UnitMonster* unit_ = nullptr;
};

// The states, one letter per turn: L light, H heavy, G guard, A attack, T through.
TEST(MonsterStateTest, TurnTableOfEveryKind) {
  // The position in a string is the turn, and its length must equal the kind's action interval.
  // "AH" means an attack on turn 0 and a heavy stand on turn 1, after which the cycle starts
  // again.
  const std::map<MonsterId::ID, std::string> table = {
      {MonsterId::NEEDLE_SIDE, "A"},     {MonsterId::NEEDLE_UP, "ATTT"},
      {MonsterId::NEEDLE_DOWN, "ATTTT"}, {MonsterId::SLIME, "H"},
      {MonsterId::PLANT, "L"},           {MonsterId::FLAME, "LLTTTA"},
      {MonsterId::CACTUS, "AH"},         {MonsterId::MUSH, "AHHHHHH"},
      {MonsterId::BAT, "TAH"},           {MonsterId::MOLER, "AHTTTATTT"},
      {MonsterId::GHOST, "ALTT"},        {MonsterId::GLOOM, "AHGGGTT"},
      {MonsterId::MUDEYE, "TAHHTTT"},    {MonsterId::MANEATER, "LLLLA"},
      {MonsterId::DRILLSLIME, "HTAHHH"},
  };
  auto letter = [](UnitMonster::STATE s) {
    switch (s) {
      case UnitMonster::STAND_LIGHT: return 'L';
      case UnitMonster::STAND_HEAVY: return 'H';
      case UnitMonster::STAND_GUARD: return 'G';
      case UnitMonster::ATTACK: return 'A';
      case UnitMonster::THROUGH: return 'T';
      // No expected string holds '?', so a state without a letter fails the comparison.
      default: return '?';
    }
  };
  // The end value NUM is included, so the lookup must cope with it as well. GetStateOf needs only
  // a kind and a turn, which is why no unit is created here.
  for (int v = 0; v <= MonsterId::NUM; ++v) {
    const auto id = static_cast<MonsterId::ID>(v);
    const int interval = MonsterId::GetActionInterval(id);
    std::string got;
    for (int t = 0; t < interval; ++t) got += letter(UnitMonster::GetStateOf(id, t));
    auto it = table.find(id);
    // A kind without a row must be THROUGH on each turn: with an interval of 3, "TTT" is expected.
    EXPECT_EQ(got, it != table.end() ? it->second : std::string(size_t(interval), 'T'))
        << MonsterId::GetIdName(id);
  }
}

TEST_F(MonsterTest, TurnsCycleThroughTheInterval) {
  Init(MonsterId::MOLER, 0);
  std::string seen;
  // The turn is read before it advances, so ten readings of a 9-turn cycle end with the wrap from
  // 8 back to 0.
  for (int i = 0; i < 10; ++i) {
    seen += std::to_string(unit_->GetActionTurn());
    unit_->UpdateActionTurn();
  }
  EXPECT_EQ(seen, "0123456780");
  Init(MonsterId::PLANT, 0);
  unit_->UpdateActionTurn();
  EXPECT_EQ(unit_->GetActionTurn(), 0) << "an interval of 1 stays on turn 0";
}

TEST_F(MonsterTest, StartingTurnsAreSpreadOverTheInterval) {
  std::map<int, int> counts;
  // GLOOM has 7 turns, so 700 draws give about 100 each. The lower bound of 50 lies more than five
  // standard deviations below that, so chance alone hardly fails the test.
  for (int i = 0; i < 700; ++i) {
    unit_->InitMonster(MonsterId::GLOOM);
    ++counts[unit_->GetActionTurn()];
  }
  ASSERT_EQ(counts.size(), 7u);
  for (auto [turn, n] : counts) EXPECT_GT(n, 50) << "turn " << turn;
}

TEST_F(MonsterTest, InitialisationByKind) {
  Init(MonsterId::NEEDLE_SIDE);
  EXPECT_FLOAT_EQ(unit_->BODY_ROTATER->LocalEuler().z, -90);
  Init(MonsterId::NEEDLE_DOWN);
  EXPECT_FLOAT_EQ(unit_->BODY_ROTATER->LocalEuler().z, 180);
  // The unit was turned by 180 just before, so this shows that initialising resets the rotation
  // instead of leaving the previous kind's.
  Init(MonsterId::NEEDLE_UP);
  EXPECT_FLOAT_EQ(unit_->BODY_ROTATER->LocalEuler().z, 0);
  // The body comes back to rest, opaque, on the kind's first picture.
  unit_->IMG_BODY->GetNode()->SetLocalScale({0, 3, 1});
  // The body was squashed to zero width just above, so a scale of 1 here can only come from the
  // initialisation.
  Init(MonsterId::BAT);
  EXPECT_EQ(ShownPicture(), 38);
  EXPECT_EQ(BodyScale(), (Vec3{1, 1, 1}));
  EXPECT_FLOAT_EQ(Opacity(), 1);
  EXPECT_EQ(unit_->GetHp(), 1);
  Init(MonsterId::ZERO);
  EXPECT_EQ(ShownPicture(), 0) << "an empty step shows picture 0";

  // Slimes: 60 % one hit point, 30 % two, 10 % three, shown by the pose.
  std::map<int, int> hp;
  // Hit points are drawn anew on each initialisation, and the resting pose must follow them: three
  // hit points show pose 2. The tolerances below are more than four standard deviations wide for
  // 2000 draws.
  for (int i = 0; i < 2000; ++i) {
    unit_->InitMonster(MonsterId::SLIME);
    ++hp[unit_->GetHp()];
    ASSERT_EQ(Pose(), unit_->GetHp() - 1);
  }
  EXPECT_NEAR(hp[1] / 2000.0, 0.6, 0.05);
  EXPECT_NEAR(hp[2] / 2000.0, 0.3, 0.05);
  EXPECT_NEAR(hp[3] / 2000.0, 0.1, 0.03);
}

TEST_F(MonsterTest, DamageFlagAndHitPoints) {
  Init(MonsterId::PLANT);
  unit_->AddDamage(1);
  // A strike only sets the flag and lowers the hit points. The kind changes later, when
  // UpdateObj(0) ends the action.
  EXPECT_TRUE(unit_->IsDamaged());
  EXPECT_EQ(unit_->GetHp(), 0);
  unit_->AddDamage(1);  // never below 0
  EXPECT_EQ(unit_->GetHp(), 0);
  EXPECT_EQ(unit_->GetState(), UnitMonster::STAND_LIGHT) << "hit points play no part in the state";
  // r = 0 is the end of the action: a unit without hit points becomes an empty step here, and its
  // damage flag is cleared.
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::ZERO);
  EXPECT_FALSE(unit_->IsDamaged());
  EXPECT_EQ(unit_->GetState(), UnitMonster::THROUGH);
}

TEST_F(MonsterTest, SlimeWithThreeHitPoints) {
  // Three hit points come up in about one draw in ten, so 500 tries practically cannot miss.
  for (int i = 0; i < 500 && unit_->GetHp() != 3; ++i) unit_->InitMonster(MonsterId::SLIME);
  ASSERT_EQ(unit_->GetHp(), 3);
  EXPECT_EQ(Pose(), 2);
  // The first strike leaves 2 hit points and pose 1, the second leaves 1 and pose 0. The new pose
  // is already visible at r = 0.52, before the action ends.
  for (int expectedPose : {1, 0}) {
    unit_->AddDamage(1);
    unit_->UpdateObj(1);
    unit_->UpdateObj(0.52f);
    EXPECT_EQ(Pose(), expectedPose);
    // Ending the action with hit points left keeps the kind and leaves the body opaque, ready for
    // the next strike.
    unit_->UpdateObj(0);
    EXPECT_EQ(unit_->GetMonsterId(), MonsterId::SLIME) << "survives";
    EXPECT_FLOAT_EQ(Opacity(), 1);
  }
  // The killing strike: the dying picture, fading out from 0.6 to 0.3.
  unit_->AddDamage(1);
  unit_->UpdateObj(0.8f);
  EXPECT_EQ(Pose(), 3);
  unit_->UpdateObj(0.6f);
  EXPECT_NEAR(Opacity(), 1, EPS);
  unit_->UpdateObj(0.45f);
  // Halfway through the fade: (0.45 - 0.3) / (0.6 - 0.3) = 0.5.
  EXPECT_NEAR(Opacity(), 0.5f, EPS);
  unit_->UpdateObj(0.3f);
  EXPECT_NEAR(Opacity(), 0, EPS);
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::ZERO);
}

TEST_F(MonsterTest, StruckPlantFliesUpAndFades) {
  Init(MonsterId::PLANT);
  unit_->AddDamage(1);
  unit_->UpdateObj(0.9f);
  // The rise follows a quarter sine. At r = 0.9 it is half done, so the height is 9 * sin(45
  // degrees), about 6.36.
  EXPECT_NEAR(BodyY(), 9 * std::sin(0.5f * 3.1415927f / 2), EPS);
  unit_->UpdateObj(0.65f);
  EXPECT_NEAR(BodyY(), 9, EPS);
  // Half opacity here and none at 0.5 fit a linear fade over 0.3 of the action: (0.65 - 0.5) / 0.3
  // = 0.5. The body stays at its peak of 9 meanwhile.
  EXPECT_NEAR(Opacity(), 0.5f, EPS);
  unit_->UpdateObj(0.5f);
  EXPECT_NEAR(Opacity(), 0, EPS);
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::ZERO);
  EXPECT_FLOAT_EQ(BodyY(), 0) << "an emptied step is back at rest";
}

TEST_F(MonsterTest, SharedHitAnimation) {
  // A bat (hit picture 2) swells in its hit picture, fades, and is gone after the action.
  Init(MonsterId::BAT, 2);
  unit_->AddDamage(1);
  unit_->UpdateObj(0.875f);
  EXPECT_EQ(Pose(), 2);
  // Half of the swelling is done, so the width is 1 + 0.2 * sin(45 degrees), about 1.141. The full
  // 1.2 is held during the fade.
  EXPECT_NEAR(BodyScale().x, 1 + 0.2f * std::sin(0.5f * 3.1415927f / 2), EPS);
  unit_->UpdateObj(0.5f);
  EXPECT_NEAR(Opacity(), 0.5f, EPS);
  EXPECT_NEAR(BodyScale().y, 1.2f, EPS);
  unit_->UpdateObj(0.1f);
  EXPECT_NEAR(Opacity(), 0, EPS);
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::ZERO);

  struct Hit {
    MonsterId::ID id;
    int pose;
  };
  // In each of these kinds the hit picture is the last one of its range. Turn 1 exists for all
  // eight, and the hit picture must replace whatever that turn would show.
  for (Hit h : {Hit{MonsterId::FLAME, 2}, Hit{MonsterId::CACTUS, 2}, Hit{MonsterId::MUSH, 4},
                Hit{MonsterId::MOLER, 5}, Hit{MonsterId::GHOST, 1}, Hit{MonsterId::GLOOM, 2},
                Hit{MonsterId::MUDEYE, 5}, Hit{MonsterId::DRILLSLIME, 7}}) {
    Init(h.id, 1);
    unit_->AddDamage(1);
    unit_->UpdateObj(0.9f);
    EXPECT_EQ(Pose(), h.pose) << MonsterId::GetIdName(h.id);
  }
}

TEST_F(MonsterTest, NeedlesWarnThenStrike) {
  // Turn 3 is the last of the four turns, so the next one wraps to the strike on turn 0.
  // NEEDLE_DOWN has five turns and therefore warns on turn 4.
  Init(MonsterId::NEEDLE_UP, 3);
  unit_->UpdateObj(0.7f);
  EXPECT_EQ(Pose(), 1) << "warning on the turn before the strike";
  Init(MonsterId::NEEDLE_UP, 1);
  unit_->UpdateObj(0.7f);
  EXPECT_EQ(Pose(), 0);
  Init(MonsterId::NEEDLE_DOWN, 4);
  unit_->UpdateObj(0.7f);
  EXPECT_EQ(Pose(), 1);

  // Striking: out, fully out, back in.
  struct Frame {
    float r;
    int up, side;
  };
  Init(MonsterId::NEEDLE_UP, 0);
  EXPECT_EQ(unit_->GetState(), UnitMonster::ATTACK);
  // The way out goes through poses 1, 2, 4 and 5, and the way back through 4, 3 and 2. The two
  // needles differ only in the last frame, where the floor needle withdraws to 0 and the wall
  // needle to 1.
  for (Frame f : {Frame{0.97f, 1, 1}, Frame{0.92f, 2, 2}, Frame{0.87f, 4, 4}, Frame{0.7f, 5, 5},
                  Frame{0.57f, 4, 4}, Frame{0.52f, 3, 3}, Frame{0.47f, 2, 2}, Frame{0.2f, 0, 1}}) {
    // Initialising before each frame makes every row independent of the one before it.
    Init(MonsterId::NEEDLE_UP, 0);
    unit_->UpdateObj(f.r);
    EXPECT_EQ(Pose(), f.up) << "up at " << f.r;
    Init(MonsterId::NEEDLE_SIDE, 0);
    unit_->UpdateObj(f.r);
    EXPECT_EQ(Pose(), f.side) << "side at " << f.r;
  }
  // The wall needle strikes on every action and rests in pose 1.
  unit_->UpdateActionTurn();
  // The wall needle has an interval of 1, so advancing the turn leaves it on turn 0, its attack.
  EXPECT_EQ(unit_->GetState(), UnitMonster::ATTACK);
  unit_->UpdateObj(0);
  EXPECT_EQ(Pose(), 1);
}

TEST_F(MonsterTest, FlameHidesAndReturnsToStrike) {
  Init(MonsterId::FLAME, 2);
  EXPECT_EQ(unit_->GetState(), UnitMonster::THROUGH);
  // Turn 2 lies in the hidden stretch between the two standing turns and the attack, so the flame
  // is invisible early and late in the action.
  for (float r : {0.8f, 0.3f}) {
    unit_->UpdateObj(r);
    EXPECT_FLOAT_EQ(Opacity(), 0) << r;
  }
  Init(MonsterId::FLAME, 5);
  EXPECT_EQ(unit_->GetState(), UnitMonster::ATTACK);
  unit_->UpdateObj(0.75f);
  EXPECT_NEAR(Opacity(), 0.5f, EPS) << "fading in while it strikes";
  unit_->UpdateObj(0.2f);
  EXPECT_NEAR(Opacity(), 1, EPS);
  // Turn 1 is the last standing turn: the flame has to be gone by its end, since the following
  // turns are THROUGH.
  Init(MonsterId::FLAME, 1);
  unit_->UpdateObj(0.3f);
  EXPECT_NEAR(Opacity(), 0, EPS);
  EXPECT_EQ(BodyScale(), (Vec3{0, 1.5f, 1})) << "a thin column";
}

TEST_F(MonsterTest, GloomPassesOpacityPastOneUnchanged) {
  Init(MonsterId::GLOOM, 0);
  unit_->UpdateObj(0.55f);
  // The opacity is a straight line that is not clamped, so it overshoots at r = 0.55. Turn 4 runs
  // the same line the other way: 1 - 1.125 = -0.125. Clamping the colour to 0..1 would fail both
  // checks.
  EXPECT_NEAR(Opacity(), 1.125f, EPS);
  Init(MonsterId::GLOOM, 4);
  unit_->UpdateObj(0.55f);
  EXPECT_NEAR(Opacity(), -0.125f, EPS);
  unit_->UpdateObj(0.3f);
  EXPECT_NEAR(BodyScale().y, 0, EPS) << "flat";
  // Turn 5 is THROUGH, and the flattened body has changed to its other resting picture.
  Init(MonsterId::GLOOM, 5);
  unit_->UpdateObj(0.3f);
  EXPECT_EQ(Pose(), 1);
}

TEST_F(MonsterTest, CoinEffectJumpsFadesAndDies) {
  Init(MonsterId::COIN_EFFECT);
  unit_->UpdateObj(0.75f);
  EXPECT_NEAR(BodyY(), 8, EPS);
  // The turning is drawn by scaling the width, so a coin seen edge-on has a width of 0.
  EXPECT_NEAR(BodyScale().x, 0, EPS) << "half turned";
  unit_->UpdateObj(0.1f);
  EXPECT_NEAR(Opacity(), 0.5f, EPS);
  // Nobody struck the coin; the effect removes itself when its action ends.
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::ZERO);

  // The floor coin hops and flips every action, and stays.
  Init(MonsterId::COIN);
  unit_->UpdateObj(0.775f);
  // sin(4 * pi * 0.125) is sin(90 degrees), so this is the top of the hop, at height 2.
  EXPECT_NEAR(BodyY(), 2 * std::sin(4 * 3.1415927f * 0.125f), EPS);
  unit_->UpdateObj(0.575f);
  // cos(90 degrees) is 0: the coin is edge-on in the middle of its flip.
  EXPECT_NEAR(BodyScale().x, std::cos(3.1415927f * 0.5f), EPS);
  unit_->UpdateObj(0);
  EXPECT_EQ(unit_->GetMonsterId(), MonsterId::COIN);
}

// Key frames of the kinds whose turns are not shown above, reached by running the action down from
// r = 1 as the world does (a phase keeps what it does not set). NaN: that value is not checked.
TEST_F(MonsterTest, KeyFramesOfTheOtherKinds) {
  // NaN can never be a real expectation, so it can mark an unchecked column. It also differs from
  // itself, which is why the loop below asks std::isnan instead of comparing.
  const float X = NAN;
  struct Frame {
    MonsterId::ID id;
    int turn;
    float r;
    int pose;
    float sx, sy, y, opacity;
  };
  // Where a row gives both scales they add up to 2: the body gets wider by as much as it gets
  // lower. The man eater's 0.809789 is 1 - 0.2 * sin(72 degrees), and its height is 1.190211.
  // Poses count from the kind's first picture.
  const Frame frames[] = {
      // the bat swoops down to the step on turn 1, flies back up on turn 2, stays high on turn 0
      {MonsterId::BAT, 1, 0.8f, 0, X, X, 4.5f, X},
      {MonsterId::BAT, 1, 0.7f, 1, X, X, 2.25f, X},
      {MonsterId::BAT, 2, 0.8f, 0, X, X, 4.5f, X},
      {MonsterId::BAT, 0, 0.5f, 0, X, X, 9, X},
      // the mole digs out on turn 0, back in on turn 1, strikes quickly on turn 5
      {MonsterId::MOLER, 0, 0.5f, 4, X, X, X, X},
      {MonsterId::MOLER, 1, 0.72f, 2, X, X, X, X},
      {MonsterId::MOLER, 5, 0.75f, 4, X, X, X, X},
      {MonsterId::MOLER, 5, 0.4f, 0, X, X, X, X},
      {MonsterId::MOLER, 4, 0.5f, 1, X, X, X, X},
      {MonsterId::MOLER, 8, 0.5f, 1, X, X, X, X},
      {MonsterId::MOLER, 3, 0.5f, 0, X, X, X, X},
      // the man eater stretches on the turn before its bite, then bites
      {MonsterId::MANEATER, 3, 0.7f, 1, 0.8f, 1.2f, X, X},
      {MonsterId::MANEATER, 4, 0.6f, 3, 0.809789f, 1.190211f, X, X},
      {MonsterId::MANEATER, 4, 0.35f, 1, 1.141421f, 0.858579f, X, X},
      {MonsterId::MANEATER, 2, 0.9f, 0, 0.8f, 1.2f, X, X},
      // the cactus jumps with its needles out, then squashes
      {MonsterId::CACTUS, 0, 0.8f, 1, X, X, 2, X},
      {MonsterId::CACTUS, 0, 0.5f, 0, 1.2f, 0.8f, 0, X},
      {MonsterId::CACTUS, 1, 0.9f, 0, 1.1f, 0.9f, X, X},
      // the mushroom's spores
      {MonsterId::MUSH, 0, 0.65f, 2, 0.9f, 1.1f, X, X},
      {MonsterId::MUSH, 0, 0.5f, 3, X, X, X, X},
      {MonsterId::MUSH, 3, 0.775f, 0, 0.9f, 1.1f, X, X},
      // the ghost fades in on turn 0 and out on turn 1, wobbling the other way on odd turns
      {MonsterId::GHOST, 0, 0.625f, 0, 0.8f, 1.2f, X, 0.75f},
      {MonsterId::GHOST, 1, 0.625f, 0, 1.2f, 0.8f, X, 0.25f},
      {MonsterId::GHOST, 2, 0.3f, 0, 1, 1, X, 0},
      // the mud eye bobs, strikes and closes again
      {MonsterId::MUDEYE, 0, 0.85f, 1, X, X, 0.707107f, X},
      {MonsterId::MUDEYE, 1, 0.65f, 3, X, X, X, X},
      {MonsterId::MUDEYE, 1, 0.5f, 4, 0.8f, 1.2f, X, X},
      {MonsterId::MUDEYE, 2, 0.85f, 4, 1.2f, 0.8f, X, X},
      {MonsterId::MUDEYE, 3, 0.55f, 1, 1, 1, X, X},
      {MonsterId::MUDEYE, 5, 0.85f, 0, X, X, 1, X},
      // the drill slime winds up and drills
      {MonsterId::DRILLSLIME, 0, 0.65f, 1, X, X, X, X},
      {MonsterId::DRILLSLIME, 1, 0.5f, 2, 1, 1, X, X},
      {MonsterId::DRILLSLIME, 2, 0.7f, 5, X, X, X, X},
      {MonsterId::DRILLSLIME, 2, 0.57f, 6, X, X, X, X},
      {MonsterId::DRILLSLIME, 2, 0.5f, 0, X, X, X, X},
      // magma alternates its two pictures by turn
      {MonsterId::MAGMA, 1, 0.6f, 1, X, X, X, X},
      {MonsterId::MAGMA, 0, 0.6f, 0, X, X, X, X},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(testing::Message()
                 << MonsterId::GetIdName(f.id) << " turn " << f.turn << " r " << f.r);
    Init(f.id, f.turn);
    // Counting whole thousandths keeps float error from adding up and makes the last update land
    // on the frame itself. For r = 0.72 the loop runs from 1000 down to 720. lround is needed
    // because a plain cast could cut 719.99 down to 719.
    for (int k = 1000; k >= static_cast<int>(std::lround(f.r * 1000)); --k)
      unit_->UpdateObj(k / 1000.0f);
    EXPECT_EQ(Pose(), f.pose);
    const Vec3 s = BodyScale();
    if (!std::isnan(f.sx)) {
      EXPECT_NEAR(s.x, f.sx, EPS);
    }
    if (!std::isnan(f.sy)) {
      EXPECT_NEAR(s.y, f.sy, EPS);
    }
    if (!std::isnan(f.y)) {
      EXPECT_NEAR(BodyY(), f.y, EPS);
    }
    if (!std::isnan(f.opacity)) {
      EXPECT_NEAR(Opacity(), f.opacity, EPS);
    }
  }
}

TEST_F(MonsterTest, EmptyStepIgnoresTheAnimation) {
  Init(MonsterId::ZERO);
  // An odd scale set after Init serves as a marker: any animation step, or a reset at r = 0, would
  // overwrite it.
  unit_->IMG_BODY->GetNode()->SetLocalScale({2, 2, 1});
  for (float r : {1.0f, 0.7f, 0.3f, 0.0f}) unit_->UpdateObj(r);
  EXPECT_EQ(BodyScale(), (Vec3{2, 2, 1}));
  EXPECT_EQ(unit_->GetState(), UnitMonster::THROUGH);
}

// Every frame of every kind and turn picks a picture inside the kind's own range.
TEST_F(MonsterTest, PicturesStayInsideEachKindsRange) {
  // The highest pose each kind may show. A larger one would be a picture belonging to another
  // kind. ZERO has no row, since its updates leave the body alone.
  const std::map<MonsterId::ID, int> lastPose = {
      {MonsterId::MAGMA, 1},       {MonsterId::COIN, 0},        {MonsterId::COIN_EFFECT, 0},
      {MonsterId::UNKNOWN, 3},     {MonsterId::NEEDLE_SIDE, 5}, {MonsterId::NEEDLE_UP, 5},
      {MonsterId::NEEDLE_DOWN, 5}, {MonsterId::SLIME, 3},       {MonsterId::PLANT, 3},
      {MonsterId::FLAME, 2},       {MonsterId::CACTUS, 2},      {MonsterId::MUSH, 4},
      {MonsterId::BAT, 2},         {MonsterId::MOLER, 5},       {MonsterId::GHOST, 1},
      {MonsterId::GLOOM, 2},       {MonsterId::MUDEYE, 5},      {MonsterId::MANEATER, 3},
      {MonsterId::DRILLSLIME, 7},
  };
  for (auto [id, last] : lastPose) {
    for (int t = 0; t < MonsterId::GetActionInterval(id); ++t) {
      // The struck pass covers the hit and dying pictures, the other one the normal turns.
      for (bool struck : {false, true}) {
        Init(id, t);
        if (struck) unit_->AddDamage(1);
        // The run stops at r = 0.01. At 0 a struck unit can turn into ZERO, and Pose would then
        // count from the wrong base.
        for (int f = 100; f >= 1; --f) {
          unit_->UpdateObj(f / 100.0f);
          ASSERT_GE(Pose(), 0) << MonsterId::GetIdName(id) << " turn " << t << " r " << f / 100.0f;
          ASSERT_LE(Pose(), last) << MonsterId::GetIdName(id) << " turn " << t << " r "
                                  << f / 100.0f;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qf::test
