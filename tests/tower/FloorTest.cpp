// Floors and the pool of eleven floors.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "support/UnitsFixture.h"
#include "tower/Floor.h"
#include "tower/FloorLook.h"
#include "tower/FloorManager.h"

namespace qf::test {
namespace {

// Lays floors by number and reads back their nodes, sprites, labels and units to pin down the
// layout rules, first on a single floor and then on a pool of eleven. A single floor is created
// bare, and each test lays it with InitFloor before reading it; laying it again with another
// number must replace what the last one left. The pool is filled by InitFloorManager and moved by
// RefleshFloorManager, which keeps the floors still in the window and reuses the one that drops
// out. Several rows differ from one laying to the next, so tests either overwrite the units, save
// them before a change or repeat the laying. The small helper here treats a null component as not
// shown.
bool Shown(const Component* c) { return c && c->GetNode()->ActiveSelf(); }

// Units living under a node (destroyed ones not counted).
int CountUnits(const Node& n) {
  // A destroyed node adds nothing itself, but the walk still goes on into its children.
  int count = n.IsDestroyed() ? 0 : static_cast<int>(n.GetComponents<UnitMonster>().size());
  for (const auto& ch : n.Children()) count += CountUnits(*ch);
  return count;
}

class FloorTest : public UnitsFixture {
 protected:
  // The base fixture goes first because the floor is created under the inherited root_. Create
  // does not lay the floor, so a test has to call InitFloor before it reads units or labels.
  void SetUp() override {
    UnitsFixture::SetUp();
    floor_ = Floor::Create(root_);
  }
  Floor* floor_ = nullptr;
};

TEST_F(FloorTest, FirstFloor) {
  floor_->InitFloor(1);
  ASSERT_EQ(floor_->LIST_MONSTER.size(), 10u);
  EXPECT_EQ(floor_->GetTargetMonster(0)->GetMonsterId(), MonsterId::ZERO);
  EXPECT_EQ(floor_->GetTargetMonster(1)->GetMonsterId(), MonsterId::ZERO)
      << "the first move is never a fight";
  // On a numbered floor the last step holds the side needle; steps 2 to 8 must then be filled with
  // something, whichever monsters were picked.
  EXPECT_EQ(floor_->GetTargetMonster(9)->GetMonsterId(), MonsterId::NEEDLE_SIDE);
  for (int s = 2; s <= 8; ++s)
    EXPECT_NE(floor_->GetTargetMonster(s)->GetMonsterId(), MonsterId::ZERO) << s;
  EXPECT_EQ(floor_->COIN_MONSTER->GetMonsterId(), MonsterId::COIN);
  EXPECT_EQ(floor_->COIN_MONSTER->GetNode()->LocalPosition(), (Vec3{48, 12, 0}))
      << "12 above step 8";
  // The units stand on their steps and face back toward the hero.
  for (int s = 0; s < 10; ++s) {
    UnitMonster* u = floor_->GetTargetMonster(s);
    // Steps are 12 apart with step 4 at x = 0, so on an odd floor step 0 is at -48 and step 9 at
    // 60.
    EXPECT_FLOAT_EQ(u->GetNode()->LocalPosition().x, (s - 4) * 12.0f);
    EXPECT_TRUE(u->IsLeft());
    EXPECT_FLOAT_EQ(u->BODY_GROUP->LocalScale().x, -1);
  }
  EXPECT_TRUE(Shown(floor_->BF_FLOOR_NUM_LEFT));
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_RIGHT));
  EXPECT_EQ(floor_->BF_FLOOR_NUM_LEFT->GetText(), "1F");
  // A floor number rests at 0.9 opacity, while the title words on floor 2 are fully opaque.
  EXPECT_FLOAT_EQ(floor_->BF_FLOOR_NUM_LEFT->GetOpacity(), 0.9f);
  EXPECT_FALSE(floor_->GUARD_GROUP->ActiveSelf());
  EXPECT_FALSE(floor_->GetFrontMagmaBottom()->GetNode()->ActiveSelf());
  EXPECT_FLOAT_EQ(floor_->IMG_STEP->GetNode()->LocalPosition().x, 48);
  EXPECT_FLOAT_EQ(floor_->IMG_WALL->GetNode()->LocalPosition().x, 6);
}

TEST_F(FloorTest, EvenFloorsAreMirroredAndTitleFloors) {
  floor_->InitFloor(2);
  // An even floor negates the x of every step: step 0 moves from -48 to 48 and step 9 from 60 to
  // -60.
  EXPECT_FLOAT_EQ(floor_->GetTargetMonster(0)->GetNode()->LocalPosition().x, 48);
  EXPECT_FLOAT_EQ(floor_->GetTargetMonster(9)->GetNode()->LocalPosition().x, -60);
  EXPECT_FALSE(floor_->GetTargetMonster(3)->IsLeft());
  EXPECT_FLOAT_EQ(floor_->GetTargetMonster(3)->BODY_GROUP->LocalScale().x, 1);
  // The magma and guard groups are mirrored by a negative x scale, so their children keep the same
  // local positions on odd and even floors. The step and wall pictures are instead moved to the
  // opposite x.
  EXPECT_FLOAT_EQ(floor_->MAGMA_GROUP->LocalScale().x, -1);
  EXPECT_FLOAT_EQ(floor_->GUARD_GROUP->LocalScale().x, -1);
  EXPECT_FLOAT_EQ(floor_->IMG_STEP->GetNode()->LocalPosition().x, -48);
  EXPECT_FLOAT_EQ(floor_->IMG_WALL->GetNode()->LocalPosition().x, -6);
  EXPECT_EQ(floor_->BF_FLOOR_NUM_RIGHT->GetText(), "FARDON");
  EXPECT_TRUE(Shown(floor_->BF_FLOOR_NUM_RIGHT));
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_LEFT));
  EXPECT_FLOAT_EQ(floor_->BF_FLOOR_NUM_RIGHT->GetOpacity(), 1);
  // The same floor object goes from 2 to 3, so laying it must also hide the right label that floor
  // 2 had turned on.
  floor_->InitFloor(3);
  EXPECT_EQ(floor_->BF_FLOOR_NUM_LEFT->GetText(), "  QUILBY");
  EXPECT_TRUE(Shown(floor_->BF_FLOOR_NUM_LEFT));
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_RIGHT));
  floor_->InitFloor(4);
  // Laying floor 4 shows neither label; an ordinary number like this appears once SetFloorVisible
  // is called.
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_LEFT));
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_RIGHT));
}

TEST_F(FloorTest, GroundFloors) {
  floor_->InitFloor(0);
  for (UnitMonster* u : floor_->LIST_MONSTER) EXPECT_EQ(u->GetMonsterId(), MonsterId::ZERO);
  EXPECT_EQ(floor_->COIN_MONSTER->GetMonsterId(), MonsterId::ZERO);
  EXPECT_FALSE(floor_->GUARD_GROUP->ActiveSelf()) << "no magma guards bought";
  EXPECT_FALSE(floor_->GetFrontMagmaBottom()->GetNode()->ActiveSelf());

  floor_->InitFloor(-1);
  // Below ground both magma sets are full and opaque, so it does not matter which one is in front.
  // The width 121 is ten steps of 12 plus 1.
  for (SpriteRenderer* img : {floor_->IMG_MAGMA1_BOTTOM, floor_->IMG_MAGMA2_BOTTOM}) {
    EXPECT_TRUE(img->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(FloorLook::GetWidth(img), 121);
    EXPECT_FLOAT_EQ(img->GetNode()->LocalPosition().x, 6);
    EXPECT_FLOAT_EQ(img->GetColor().a, 1);
  }
  EXPECT_TRUE(floor_->IMG_MAGMA1_TOP->GetNode()->ActiveSelf());
  EXPECT_TRUE(floor_->IMG_MAGMA2_TOP->GetNode()->ActiveSelf());
}

TEST_F(FloorTest, RecordAndSkinsReachTheFloor) {
  // Floor 0 shows the magma guards the player bought.
  Global::Instance().GetSystemSD().mMagmaGuardNum = 4;
  // The guard count is read while the floor is laid, so it has to be set before this call.
  floor_->InitFloor(0);
  EXPECT_TRUE(floor_->GUARD_GROUP->ActiveSelf());
  // Four guards give 4 * 12 + 1 = 49.
  EXPECT_FLOAT_EQ(FloorLook::GetWidth(floor_->IMG_GUARD_BOTTOM), 49);
  floor_->InitFloor(-1);
  EXPECT_FALSE(floor_->GUARD_GROUP->ActiveSelf()) << "only floor 0 carries the guard";

  // The armor's favourite monster fills the empty slot of the first floor's row.
  Global::Instance().GetShareData().mFavariteMonsterId = MonsterId::GHOST;
  Global::Instance().GetShareData().mHateMonsterId = MonsterId::ZERO;
  int ghosts = 0;
  // The row is picked anew on each laying, so ghosts are totalled over 30 layings and a single row
  // without one does not fail the test.
  for (int i = 0; i < 30; ++i) {
    floor_->InitFloor(1);
    for (UnitMonster* u : floor_->LIST_MONSTER)
      ghosts += u->GetMonsterId() == MonsterId::GHOST ? 1 : 0;
  }
  EXPECT_GT(ghosts, 0);
}

TEST_F(FloorTest, GuardBar) {
  floor_->InitFloor(0);
  struct Case {
    int n;
    float width, x;
    bool top;
  };
  // The bar is 12n + 1 wide and centred at -54 + 6n, which keeps its left end fixed as it grows: n
  // = 1 gives 13 at -48, n = 9 gives 109 at 0. At ten the bottom stays at its nine-guard size and
  // the top picture appears instead.
  for (Case c : {Case{1, 13, -48, false}, Case{9, 109, 0, false}, Case{10, 109, 0, true}}) {
    floor_->SetGuardVolume(c.n);
    EXPECT_TRUE(floor_->GUARD_GROUP->ActiveSelf());
    EXPECT_FLOAT_EQ(FloorLook::GetWidth(floor_->IMG_GUARD_BOTTOM), c.width) << c.n;
    EXPECT_FLOAT_EQ(floor_->IMG_GUARD_BOTTOM->GetNode()->LocalPosition().x, c.x) << c.n;
    EXPECT_EQ(Shown(floor_->IMG_GUARD_TOP), c.top) << c.n;
  }
  floor_->SetGuardVolume(0);
  EXPECT_FALSE(floor_->GUARD_GROUP->ActiveSelf());
}

TEST_F(FloorTest, StepDigitsOnlyGrow) {
  floor_->InitFloor(1);
  EXPECT_EQ(floor_->BF_STEP_NUM->GetText(), "");
  floor_->SetStepVolume(3);
  // The text always has eleven places. On an odd floor digit d sits at index d + 1, after a
  // leading blank, and steps not yet reached stay blank.
  EXPECT_EQ(floor_->BF_STEP_NUM->GetText(), " 0123      ");
  floor_->SetStepVolume(2);
  floor_->SetStepVolume(3);
  EXPECT_EQ(floor_->BF_STEP_NUM->GetText(), " 0123      ");
  EXPECT_FALSE(Shown(floor_->BF_STEP_NUM_9));
  floor_->SetStepVolume(10);
  // Digit 9 never enters this text; it has a label of its own, and the last place stays blank.
  EXPECT_EQ(floor_->BF_STEP_NUM->GetText(), " 012345678 ");
  EXPECT_TRUE(Shown(floor_->BF_STEP_NUM_9));
  EXPECT_EQ(floor_->BF_STEP_NUM_9->GetText(), "9");
  EXPECT_FLOAT_EQ(floor_->BF_STEP_NUM_9->GetNode()->LocalPosition().x, 48);

  floor_->InitFloor(2);
  // Laying the floor resets the remembered step to -1, so digits from the previous floor do not
  // carry over.
  EXPECT_EQ(floor_->GetCacheHeroStepNum(), -1);
  EXPECT_FALSE(Shown(floor_->BF_STEP_NUM_9));
  floor_->SetStepVolume(3);
  // Mirrored, digit d sits at index 9 - d. Digit 0 is at index 9, which is x = -60 + 9 * 12 = 48,
  // right over step 0 of an even floor.
  EXPECT_EQ(floor_->BF_STEP_NUM->GetText(), "      3210 ");
  EXPECT_FLOAT_EQ(floor_->BF_STEP_NUM_9->GetNode()->LocalPosition().x, -48);
  // Each digit is drawn over its own step: 12 apart, the blank of index 0 at -60.
  const auto& glyphs = floor_->BF_STEP_NUM->GetImageList();
  // Blanks count as glyphs too, and the assertion guards the indexing of glyph 10 below.
  ASSERT_EQ(glyphs.size(), 11u);
  // Glyph positions are local to the label node, so its own x is added to get floor units.
  const float origin = floor_->BF_STEP_NUM->GetNode()->LocalPosition().x;
  EXPECT_FLOAT_EQ(origin + glyphs[1].node->LocalPosition().x, -48);
  EXPECT_FLOAT_EQ(origin + glyphs[10].node->LocalPosition().x, 60);
}

TEST_F(FloorTest, CoinsFromAFinishedFloor) {
  floor_->InitFloor(5);
  // The row is emptied by hand because laying floor 5 fills it with picked monsters; only the side
  // needle is put back.
  for (UnitMonster* u : floor_->LIST_MONSTER) u->InitMonster(MonsterId::ZERO);
  floor_->GetTargetMonster(9)->InitMonster(MonsterId::NEEDLE_SIDE);
  EXPECT_EQ(floor_->ChangeMonster2Coin(), 1) << "all monsters slain: the floor coin alone";
  EXPECT_EQ(floor_->COIN_MONSTER->GetMonsterId(), MonsterId::COIN_EFFECT);

  const MonsterId::ID kinds[10] = {MonsterId::ZERO,       MonsterId::SLIME, MonsterId::PLANT,
                                   MonsterId::NEEDLE_UP,  MonsterId::BAT,   MonsterId::ZERO,
                                   MonsterId::GHOST,      MonsterId::MOLER, MonsterId::GLOOM,
                                   MonsterId::NEEDLE_SIDE};
  for (int s = 0; s < 10; ++s) floor_->GetTargetMonster(s)->InitMonster(kinds[s]);
  // Slime, plant, bat, ghost, moler and gloom make six, and the floor coin makes seven. The coin
  // is counted again although the earlier call already turned it into an effect; empty steps and
  // needles add nothing.
  EXPECT_EQ(floor_->ChangeMonster2Coin(), 7);
  for (int s = 0; s < 10; ++s) {
    const bool coin = MonsterId::IsAbleChangeCoin(kinds[s]);
    EXPECT_EQ(floor_->GetTargetMonster(s)->GetMonsterId(), coin ? MonsterId::COIN_EFFECT : kinds[s])
        << s;
  }
  // The effects end the action as empty steps.
  floor_->UpdateFloor(0.1f);
  floor_->UpdateFloor(0);
  EXPECT_EQ(floor_->GetTargetMonster(1)->GetMonsterId(), MonsterId::ZERO);
  EXPECT_EQ(floor_->GetTargetMonster(3)->GetMonsterId(), MonsterId::NEEDLE_UP);
}

TEST_F(FloorTest, TargetsOutsideTheFloor) {
  floor_->InitFloor(4);
  // Valid steps are 0 to 9. A lookup outside them gives null, and an attack outside them must
  // leave every unit undamaged.
  EXPECT_EQ(floor_->GetTargetMonster(10), nullptr);
  EXPECT_EQ(floor_->GetTargetMonster(-1), nullptr);
  floor_->AttackToTargetMonster(-1);
  floor_->AttackToTargetMonster(10);
  for (UnitMonster* u : floor_->LIST_MONSTER) EXPECT_FALSE(u->IsDamaged());
  floor_->AttackToTargetMonster(4);
  EXPECT_TRUE(floor_->GetTargetMonster(4)->IsDamaged());
}

TEST_F(FloorTest, MagmaCrossFade) {
  floor_->InitFloor(1);
  floor_->SetMagmaVolume(4, 0);
  // Each call swaps the two magma sets and writes the level to the new front one, so it takes two
  // calls without fade time to bring both sets to level 4.
  floor_->SetMagmaVolume(4, 0);
  for (SpriteRenderer* img : {floor_->IMG_MAGMA1_BOTTOM, floor_->IMG_MAGMA2_BOTTOM}) {
    // Level 4 is 4 * 12 + 1 = 49 wide and centred at -54 + 4 * 6 = -30, so the left end stays put
    // as the level rises.
    EXPECT_FLOAT_EQ(FloorLook::GetWidth(img), 49);
    EXPECT_FLOAT_EQ(img->GetNode()->LocalPosition().x, -30);
    EXPECT_FLOAT_EQ(img->GetColor().a, 1);
  }
  // A rise fades the new level in over the old one, on frame time.
  floor_->SetMagmaVolume(5, 0.5f);
  // The front set is fetched after the call because the call itself changes which set is in front.
  SpriteRenderer* front = floor_->GetFrontMagmaBottom();
  SpriteRenderer* back =
      front == floor_->IMG_MAGMA1_BOTTOM ? floor_->IMG_MAGMA2_BOTTOM : floor_->IMG_MAGMA1_BOTTOM;
  EXPECT_EQ(front->GetNode()->Parent()->Parent(), floor_->MAGMA_FRONT_GROUP);
  EXPECT_EQ(back->GetNode()->Parent()->Parent(), floor_->MAGMA_BACK_GROUP);
  EXPECT_FLOAT_EQ(front->GetColor().a, 0);
  EXPECT_FLOAT_EQ(FloorLook::GetWidth(front), 61);
  // The back set keeps the old level at full opacity, so the old magma stays visible under the new
  // one while it fades in.
  EXPECT_FLOAT_EQ(FloorLook::GetWidth(back), 49);
  floor_->Update(0.25f);
  EXPECT_NEAR(front->GetColor().a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(back->GetColor().a, 1);
  // The time adds up to 0.65, past the 0.5 fade, and the opacity must stop at 1.
  floor_->Update(0.4f);
  EXPECT_FLOAT_EQ(front->GetColor().a, 1);
  // The next rise first shows the old front fully, then swaps the sets.
  floor_->SetMagmaVolume(6, 0.5f);
  EXPECT_FLOAT_EQ(front->GetColor().a, 1);
  // The variable still names the sprite that was in front before this rise, and its set has now
  // moved to the back group.
  EXPECT_EQ(front->GetNode()->Parent()->Parent(), floor_->MAGMA_BACK_GROUP);
}

TEST_F(FloorTest, FloorLabelFadesIn) {
  floor_->InitFloor(12);
  floor_->SetFloorVisible(true);
  EXPECT_TRUE(Shown(floor_->BF_FLOOR_NUM_RIGHT)) << "even floors start on the right";
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_LEFT));
  EXPECT_EQ(floor_->BF_FLOOR_NUM_RIGHT->GetText(), "12F");
  EXPECT_FLOAT_EQ(floor_->BF_FLOOR_NUM_RIGHT->GetOpacity(), 0);
  floor_->Update(0.25f);
  // Half of the 0.5 fade gives half of the resting opacity: 0.9 / 2 = 0.45. The next update
  // overshoots the end and must stop at 0.9.
  EXPECT_NEAR(floor_->BF_FLOOR_NUM_RIGHT->GetOpacity(), 0.45f, 1e-5f);
  floor_->Update(0.5f);
  EXPECT_NEAR(floor_->BF_FLOOR_NUM_RIGHT->GetOpacity(), 0.9f, 1e-5f);
  floor_->SetFloorVisible(false);
  EXPECT_FALSE(Shown(floor_->BF_FLOOR_NUM_RIGHT));
}

// The x extent, in floor units, of the glyphs a label shows (each glyph is 10 wide, centred).
std::pair<float, float> GlyphSpan(const BitmapFont& label) {
  // The starting values lie beyond any real position, so the first glyph replaces both. A label
  // with no glyphs returns them unchanged, with the low end above the high end.
  float lo = 1e9f, hi = -1e9f;
  const float x = label.GetNode()->LocalPosition().x;
  for (const BitmapFont::Glyph& g : label.GetImageList()) {
    lo = std::min(lo, x + g.node->LocalPosition().x - 5);
    hi = std::max(hi, x + g.node->LocalPosition().x + 5);
  }
  return {lo, hi};
}

// A floor's number stands in the sky beside the wall where the floor starts, clear of the hero
// on step 0 (12 wide at x = -48 on an odd floor, +48 on an even one) and of the wall (x -54..66,
// mirrored on an even floor); the title words are drawn over the units, outlined.
TEST_F(FloorTest, FloorNumbersStandClearOfTheHeroAndTitleWordsOverTheUnits) {
  // The numbers cover both sides and one to three digits, since a longer label reaches further
  // toward the screen edge.
  for (int floorNum : {1, 2, 9, 12, 99, 100}) {
    floor_->InitFloor(floorNum);
    floor_->SetFloorVisible(true);
    const bool odd = floorNum % 2 == 1;
    const BitmapFont& label = odd ? *floor_->BF_FLOOR_NUM_LEFT : *floor_->BF_FLOOR_NUM_RIGHT;
    ASSERT_EQ(label.GetText(), std::to_string(floorNum) + "F");
    const auto [lo, hi] = GlyphSpan(label);
    if (odd) {
      // The limit -54 is both the wall's edge and the hero's left side on step 0: -48 minus half
      // of 12.
      EXPECT_LE(hi, -54) << floorNum << "F against the wall and step 0";
    } else {
      EXPECT_GE(lo, 54) << floorNum << "F against the wall and step 0";
    }
    EXPECT_GE(lo, -100) << floorNum << "F on the screen";
    EXPECT_LE(hi, 100) << floorNum << "F on the screen";
  }
  // So is floor 1's on the title, as the floor is laid.
  floor_->InitFloor(1);
  EXPECT_LE(GlyphSpan(*floor_->BF_FLOOR_NUM_LEFT).second, -54);

  floor_->InitFloor(3);
  const BitmapFont& quilby = *floor_->BF_FLOOR_NUM_LEFT;
  EXPECT_FLOAT_EQ(quilby.GetNode()->LocalPosition().x, -50) << "the title words stay in place";
  const Node* labels = quilby.GetNode()->Parent();
  const Node* units = floor_->LIST_MONSTER[0]->GetNode()->Parent();
  EXPECT_GT(labels->SortOrder(), units->SortOrder()) << "drawn over the monsters";
  // The outline: copies of every glyph behind it, besides the glyphs themselves.
  int glyphNodes = 0;
  // Inactive children are skipped, so leftover glyph nodes from earlier, different labels cannot
  // raise the count.
  for (const auto& ch : quilby.GetNode()->Children()) glyphNodes += ch->ActiveSelf() ? 1 : 0;
  // The text has eight places counting its two blanks, so more than 32 active nodes are needed,
  // over four for each glyph.
  EXPECT_GT(glyphNodes, static_cast<int>(quilby.GetImageList().size()) * 4);
}

TEST_F(FloorTest, StepEightNeverHoldsACeilingNeedleOrABat) {
  for (int floorNum : {2, 5, 6, 12, 16, 30, 35}) {
    // A single laying could miss the forbidden units by chance, so each floor is laid 40 times.
    // Step 8 is where the hero leaves for the floor above.
    for (int i = 0; i < 40; ++i) {
      floor_->InitFloor(floorNum);
      const MonsterId::ID id = floor_->GetTargetMonster(8)->GetMonsterId();
      ASSERT_NE(id, MonsterId::NEEDLE_DOWN) << floorNum;
      ASSERT_NE(id, MonsterId::BAT) << floorNum;
    }
  }
}

class FloorManagerTest : public UnitsFixture {
 protected:
  void SetUp() override {
    UnitsFixture::SetUp();
    pool_ = FloorManager::Create(root_);
  }
  FloorManager* pool_ = nullptr;
};

TEST_F(FloorManagerTest, InitialWindow) {
  pool_->InitFloorManager(1);
  ASSERT_EQ(pool_->LIST_FLOOR.size(), 11u);
  const auto& window = pool_->GetFloorList();
  ASSERT_EQ(window.size(), 11u);
  for (int k = 0; k < 11; ++k) {
    // The window runs from five below the base to five above it. The base sits at index 5 with y =
    // 0, so base 1 gives floors -4 to 6.
    EXPECT_EQ(window[size_t(k)]->GetFloorNum(), k - 4);
    EXPECT_FLOAT_EQ(window[size_t(k)]->GetNode()->LocalPosition().y, (k - 5) * 24.0f);
  }
  EXPECT_EQ(pool_->GetBaseFloor()->GetFloorNum(), 1);
  EXPECT_EQ(pool_->GetFloor(1), pool_->GetBaseFloor());
  EXPECT_FLOAT_EQ(pool_->GetFloor(6)->GetNode()->LocalPosition().y, 120);
  // Floors are looked up by number, and one just outside the window gives null.
  EXPECT_EQ(pool_->GetFloor(7), nullptr);
  EXPECT_EQ(pool_->GetFloor(-5), nullptr);
  for (int f = -4; f <= -1; ++f)
    EXPECT_TRUE(pool_->GetFloor(f)->GetFrontMagmaTop()->GetNode()->ActiveSelf()) << f;
  EXPECT_FALSE(pool_->GetFloor(0)->GetFrontMagmaBottom()->GetNode()->ActiveSelf());
  // Every floor has its own ten units, all distinct.
  std::set<UnitMonster*> units;
  for (Floor* f : pool_->LIST_FLOOR) {
    ASSERT_EQ(f->LIST_MONSTER.size(), 10u);
    for (UnitMonster* u : f->LIST_MONSTER) units.insert(u);
    units.insert(f->COIN_MONSTER);
  }
  // Ten step units and one coin unit per floor, over eleven floors, make 121. A unit shared
  // between two floors would shrink the set.
  EXPECT_EQ(units.size(), 11u * 11u);
  // A cloned floor draws its labels under its own nodes, from its own glyph template.
  Floor* first = pool_->GetFloor(1);
  ASSERT_NE(first, pool_->LIST_FLOOR.front()) << "floor 1 is one of the clones";
  EXPECT_EQ(first->BF_FLOOR_NUM_LEFT->GetText(), "1F");
  for (const auto& g : first->BF_FLOOR_NUM_LEFT->GetImageList()) {
    // A clone whose references still pointed into the floor it was copied from would draw there;
    // the parent checks here and below catch that.
    EXPECT_TRUE(g.node->IsChildOf(first->GetNode()));
    EXPECT_NE(g.sprite, nullptr);
  }
  EXPECT_TRUE(first->BF_FLOOR_NUM_LEFT->TEMPLATE_IMAGE_OBJECT->IsChildOf(first->GetNode()));
  for (UnitMonster* u : first->LIST_MONSTER)
    EXPECT_TRUE(u->IMG_BODY->GetNode()->IsChildOf(first->GetNode()));
}

TEST_F(FloorManagerTest, MovingUpReinitialisesOnlyTheMissingFloor) {
  pool_->InitFloorManager(1);
  struct Seen {
    MonsterId::ID id;
    int turn;
  };
  // Keyed by the floor object, with units saved in step order, so before[f][s] can be compared
  // with the same unit after the move.
  std::map<Floor*, std::vector<Seen>> before;
  for (Floor* f : pool_->LIST_FLOOR)
    for (UnitMonster* u : f->LIST_MONSTER)
      before[f].push_back({u->GetMonsterId(), u->GetActionTurn()});
  // Taken before the move, since this floor gets a new number and a lookup of -4 no longer finds
  // it.
  Floor* lowest = pool_->GetFloor(-4);
  const int unitsBefore = CountUnits(*pool_->GetNode());

  pool_->RefleshFloorManager(2);
  EXPECT_EQ(lowest->GetFloorNum(), 7) << "the floor that dropped out is the new top";
  const auto& window = pool_->GetFloorList();
  for (int k = 0; k < 11; ++k) {
    EXPECT_EQ(window[size_t(k)]->GetFloorNum(), k - 3);
    // Height belongs to the place in the window, so floors that stay move down by 24: floor 1 goes
    // from y = 0 to -24.
    EXPECT_FLOAT_EQ(window[size_t(k)]->GetNode()->LocalPosition().y, (k - 5) * 24.0f);
  }
  EXPECT_EQ(pool_->GetBaseFloor()->GetFloorNum(), 2);
  for (Floor* f : pool_->LIST_FLOOR) {
    // The reused floor is laid afresh as floor 7, so its units may differ from the saved ones.
    if (f == lowest) continue;
    for (size_t s = 0; s < 10; ++s) {
      EXPECT_EQ(f->LIST_MONSTER[s]->GetMonsterId(), before[f][s].id)
          << f->GetFloorNum() << "/" << s;
      EXPECT_EQ(f->LIST_MONSTER[s]->GetActionTurn(), before[f][s].turn)
          << f->GetFloorNum() << "/" << s;
    }
  }
  // Reusing a floor must neither add units nor leave old ones behind in the tree.
  EXPECT_EQ(CountUnits(*pool_->GetNode()), unitsBefore);
  EXPECT_EQ(pool_->LIST_FLOOR.size(), 11u) << "no floor is made after the pool is filled";
}

TEST_F(FloorManagerTest, MagmaLevelsAndTurnsFanOut) {
  pool_->InitFloorManager(1);
  pool_->UpdateMagmaVolume(0, 3, 0.5f);
  for (Floor* f : pool_->LIST_FLOOR) {
    const int n = f->GetFloorNum();
    // With the magma on floor 0 at level 3, floors below are full at 121, floor 0 is 3 * 12 + 1 =
    // 37, and floors above are at level 0, which still measures 1. That is why the active flag is
    // checked as well.
    const float expected = n < 0 ? 121 : (n == 0 ? 37 : 1);
    EXPECT_FLOAT_EQ(FloorLook::GetWidth(f->GetFrontMagmaBottom()), expected) << n;
    EXPECT_FLOAT_EQ(f->GetFrontMagmaBottom()->GetColor().a, 0) << "every floor restarts its fade";
    EXPECT_EQ(f->GetFrontMagmaBottom()->GetNode()->ActiveSelf(), n <= 0) << n;
  }
  Floor* base = pool_->GetBaseFloor();
  std::vector<int> turns;
  for (UnitMonster* u : base->LIST_MONSTER) turns.push_back(u->GetActionTurn());
  pool_->UpdateMonstersActionTurn();
  for (size_t s = 0; s < 10; ++s) {
    const int interval = MonsterId::GetActionInterval(base->LIST_MONSTER[s]->GetMonsterId());
    // Turns count up and wrap at the unit's interval: with an interval of 3, turn 2 goes back to
    // 0. Empty steps take part too, so their interval must not be zero.
    EXPECT_EQ(base->LIST_MONSTER[s]->GetActionTurn(), (turns[s] + 1) % interval);
  }
}

}  // namespace
}  // namespace qf::test
