/*
 * Shows one tower floor: a row of monster units indexed by step, a separate floor coin, the guard
 * and magma bars, and the floor and step labels. ShowFloor turns a set of FloorRules into
 * pictures, and InitFloor draws such rules itself first. After that FollowRules brings the units
 * in line with changed rules, while the turn and animation calls are passed on to each unit.
 * Update runs on frame time and only fades in the magma and the floor label. Walking direction
 * alternatives are handled by mirroring, based on the flag that ShowLook sets.
 */
#include "tower/Floor.h"

#include <algorithm>
#include <string>

#include "core/GameCalcUtil.h"
#include "core/MyNodeUtil.h"
#include "core/MySpriteUtil.h"
#include "core/RandomManager.h"
#include "platform/core/Wiring.h"
#include "tower/FloorLook.h"
#include "tower/TowerSettings.h"

namespace qf {

namespace {

constexpr float STEP_WIDTH = 12.0f;

void SetShown(SpriteRenderer* img, bool shown) {
  if (img && img->GetNode()) img->GetNode()->SetActive(shown);
}

// A bar over the first n steps from the floor's start, in unmirrored floor coordinates.
void SetBar(SpriteRenderer* img, int n) {
  // The centre moves by half of what the width gains, so a centred picture keeps its start edge in
  // place: n = 1 gives width 13 at x -48, n = 9 width 109 at x 0.
  if (!img) return;
  FloorLook::SetWidth(img, STEP_WIDTH * static_cast<float>(n) + 1);
  MyNodeUtil::SetLocalPositionX(img->GetNode(), 6.0f * static_cast<float>(n) - 54);
}

}  // namespace

// Build has to run before any other method, since they use the wired members without creating
// them. Without a parent the floor gets a free-standing node.
Floor* Floor::Create(Node* parent, std::string name) {
  Node* root = parent ? parent->CreateChild(std::move(name)) : Node::Create(std::move(name));
  auto* floor = root->AddComponent<Floor>();
  FloorLook::Build(*floor, *root);
  return floor;
}

// Clones the first unit until each step has one, so the list must already hold at least one. Once
// full, further calls do nothing. If a clone fails the list stays short, which is why the other
// methods go by its real size.
void Floor::FillMonsterList() {
  UnitMonster* first = LIST_MONSTER.front();
  Node* parent = first->GetNode()->Parent();
  while (static_cast<int>(LIST_MONSTER.size()) < STEP_NUM) {
    Node* copy = first->GetNode()->Clone(parent);
    auto* unit = copy ? copy->GetComponent<UnitMonster>() : nullptr;
    if (!unit) return;
    // The first unit may already have been placed, so the copy drops the transform it took over.
    copy->SetLocalScale({1, 1, 1});
    copy->SetLocalPosition({0, 0, 0});
    LIST_MONSTER.push_back(unit);
  }
}

// Relies on the floor number and direction, so ShowLook must have run for this floor.
void Floor::PlaceUnit(UnitMonster* unit, int stepNum) {
  // Monsters face back along the floor, toward the coming hero.
  unit->SetLeftFlg(!mLeftFlg);
  if (unit->BODY_GROUP) MyNodeUtil::SetLocalScaleX(unit->BODY_GROUP, mLeftFlg ? 1.0f : -1.0f);
  unit->SetPos(mFloorNum, stepNum, 0);
}

// Takes one number from the shared generator as the seed of the lottery's own generator. The worn
// skins' monsters and the guard count come from the current settings.
void Floor::InitFloor(int floorNum) {
  const TowerSettings settings = TowerSettings::Current();
  FloorLottery lottery;
  lottery.favoriteMonster = settings.favoriteMonster;
  lottery.hateMonster = settings.hateMonster;
  RandomManager& random = RandomManager::Instance();
  lottery.random = RunRandom(static_cast<uint32_t>(random.GetIntRand(0, 1 << 30)));
  ShowFloor(FloorRules::Lay(floorNum, lottery), settings.magmaGuardNum);
}

void Floor::ShowFloor(const FloorRules& rules, int magmaGuardNum) {
  // Comes first: it sets the number and direction that PlaceUnit reads and fills the unit list.
  ShowLook(rules.floorNum, magmaGuardNum);
  for (int i = 0; i < static_cast<int>(LIST_MONSTER.size()); ++i) {
    UnitMonster* unit = LIST_MONSTER[static_cast<size_t>(i)];
    unit->ShowRules(i < FloorRules::STEP_NUM ? rules.steps[static_cast<size_t>(i)]
                                             : MonsterRules{});
    PlaceUnit(unit, i);
  }
  COIN_MONSTER->ShowRules(rules.coin);
  // The floor coin belongs to step 8 and is placed on playable floors only.
  if (rules.floorNum >= 1) COIN_MONSTER->SetPos(rules.floorNum, 8, 12);
}

void Floor::PoseFloor(float actionRatio) {
  for (UnitMonster* unit : LIST_MONSTER) unit->Animate(actionRatio);
  COIN_MONSTER->Animate(actionRatio);
}

// Neither places units nor touches bars and labels, so ShowFloor must have shown the floor before.
// A unit whose kind changed is set up afresh; the others just take over the new state.
void Floor::FollowRules(const FloorRules& rules) {
  auto follow = [](UnitMonster* unit, const MonsterRules& m) {
    if (unit->GetMonsterId() != m.id) unit->ShowRules(m);
    else unit->FollowRules(m);
  };
  const size_t n = std::min(LIST_MONSTER.size(), rules.steps.size());
  for (size_t i = 0; i < n; ++i) follow(LIST_MONSTER[i], rules.steps[i]);
  follow(COIN_MONSTER, rules.coin);
}

void Floor::ShowLook(int floorNum, int magmaGuardNum) {
  mFloorNum = floorNum;
  mLeftFlg = GameCalcUtil::IsLeftDirFloor(floorNum);

  MyNodeUtil::SetLocalPositionX(IMG_WALL->GetNode(), mLeftFlg ? -6.0f : 6.0f);
  MyNodeUtil::SetLocalPositionX(IMG_STEP->GetNode(), mLeftFlg ? -48.0f : 48.0f);
  // The bars are laid out from the left; flipping their groups makes them start on the right on a
  // left-going floor.
  MyNodeUtil::SetLocalScaleX(MAGMA_GROUP, mLeftFlg ? -1.0f : 1.0f);
  MyNodeUtil::SetLocalScaleX(GUARD_GROUP, mLeftFlg ? -1.0f : 1.0f);

  FillMonsterList();

  // Guards are drawn on floor 0 only; a count of 0 hides the group.
  SetGuardVolume(floorNum == 0 ? magmaGuardNum : 0);

  // Twice, so that both picture sets show the level at full opacity.
  const int magmaLevel = floorNum < 0 ? 10 : 0;
  SetMagmaVolume(magmaLevel, 0);
  SetMagmaVolume(magmaLevel, 0);

  // The two floors above the start carry the game's title.
  BF_FLOOR_NUM_LEFT->GetNode()->SetActive(false);
  BF_FLOOR_NUM_RIGHT->GetNode()->SetActive(false);
  FloorLook::PlaceTitleLabels(*this);
  // Follows the title placement so that floor 1's label ends up at the number position.
  if (floorNum == 1) FloorLook::PlaceNumberLabel(*BF_FLOOR_NUM_LEFT, true);
  auto showLabel = [](BitmapFont* label, const char* text, float opacity) {
    label->InitString(text, label->FONT_ALIGN);
    label->SetOpacity(opacity);
    label->GetNode()->SetActive(true);
  };
  if (floorNum == 3) showLabel(BF_FLOOR_NUM_LEFT, "  QUILBY", 1.0f);
  else if (floorNum == 2) showLabel(BF_FLOOR_NUM_RIGHT, "FARDON", 1.0f);
  else if (floorNum == 1) showLabel(BF_FLOOR_NUM_LEFT, "1F", FLOOR_LABEL_OPACITY);

  // Below every real step, so that even SetStepVolume(0) gets past its check on the new floor.
  mCacheHeroStepNum = -1;
  BF_STEP_NUM->UpdateString("");
  BF_STEP_NUM->SetOpacity(FLOOR_LABEL_OPACITY);
  BF_STEP_NUM_9->UpdateString("9");
  BF_STEP_NUM_9->SetOpacity(FLOOR_LABEL_OPACITY);
  BF_STEP_NUM_9->GetNode()->SetActive(false);
  MyNodeUtil::SetLocalPositionX(BF_STEP_NUM_9->GetNode(), mLeftFlg ? -48.0f : 48.0f);
}

void Floor::UpdateFloor(float actionRatio) {
  for (UnitMonster* unit : LIST_MONSTER) unit->SubUpdateObj(actionRatio);
  COIN_MONSTER->SubUpdateObj(actionRatio);
}

// The floor coin is not in LIST_MONSTER and needs its own call here, as in the other loops over
// the units.
void Floor::UpdateMonstersActionTurn() {
  for (UnitMonster* unit : LIST_MONSTER) unit->UpdateActionTurn();
  COIN_MONSTER->UpdateActionTurn();
}

// A unit exists for empty steps too, so a non-null result does not mean that a monster stands
// there.
UnitMonster* Floor::GetTargetMonster(int stepNum) const {
  if (stepNum < 0 || stepNum >= static_cast<int>(LIST_MONSTER.size())) return nullptr;
  return LIST_MONSTER[static_cast<size_t>(stepNum)];
}

void Floor::AttackToTargetMonster(int stepNum) {
  if (UnitMonster* unit = GetTargetMonster(stepNum)) unit->AddDamage(1);
}

// Returns the number of coins made: three changeable monsters give 4. The floor coin is turned
// without a check, so the result is at least 1.
int Floor::ChangeMonster2Coin() {
  int count = 1;  // the floor coin
  for (UnitMonster* unit : LIST_MONSTER) {
    if (!MonsterId::IsAbleChangeCoin(unit->GetMonsterId())) continue;
    unit->InitMonster(MonsterId::COIN_EFFECT);
    ++count;
  }
  COIN_MONSTER->InitMonster(MonsterId::COIN_EFFECT);
  return count;
}

void Floor::SetFloorVisible(bool flg) {
  Node* left = BF_FLOOR_NUM_LEFT->GetNode();
  Node* right = BF_FLOOR_NUM_RIGHT->GetNode();
  if (!flg) {
    left->SetActive(false);
    right->SetActive(false);
    return;
  }
  // The label stands at the start of the walking direction.
  BitmapFont* label = mLeftFlg ? BF_FLOOR_NUM_RIGHT : BF_FLOOR_NUM_LEFT;
  (mLeftFlg ? left : right)->SetActive(false);
  FloorLook::PlaceNumberLabel(*label, !mLeftFlg);
  label->InitString(std::to_string(mFloorNum) + "F", label->FONT_ALIGN);
  label->SetOpacity(0);
  label->GetNode()->SetActive(true);
  // Starts the fade-in: Update raises the opacity from 0 while this runs down.
  mFloorLabelPrintCount = FLOOR_LABEL_PRINT_TIME;
}

// Builds a text of fixed length, 11 characters, so the digits keep their places: step 3 gives a
// space, "0123" and six spaces, or on a left-going floor six spaces, "3210" and a space.
void Floor::SetStepVolume(int stepNum) {
  if (mCacheHeroStepNum >= stepNum) return;  // the digits only ever grow
  mCacheHeroStepNum = stepNum;
  Node* nine = BF_STEP_NUM_9->GetNode();
  if (stepNum >= 10) {
    nine->SetActive(true);
    // From step 10 on the separate label shows the 9, so the text ends at 8. The mark above keeps
    // the unclamped step.
    stepNum = 8;
  } else {
    nine->SetActive(false);
  }
  std::string text;
  if (mLeftFlg) {
    for (int i = 9; i >= 0; --i) text += i <= stepNum ? static_cast<char>('0' + i) : ' ';
    text += ' ';
  } else {
    text += ' ';
    for (int i = 0; i <= 9; ++i) text += i <= stepNum ? static_cast<char>('0' + i) : ' ';
  }
  BF_STEP_NUM->UpdateString(text);
}

void Floor::SetGuardVolume(int n) {
  if (n <= 0) {
    GUARD_GROUP->SetActive(false);
    return;
  }
  GUARD_GROUP->SetActive(true);
  SetShown(IMG_GUARD_BOTTOM, true);
  SetShown(IMG_GUARD_TOP, n > 9);
  // The top piece covers the tenth step; the bar stops at nine.
  if (n == 10) n = 9;
  SetBar(IMG_GUARD_BOTTOM, n);
}

// Two picture sets take turns: the new level is drawn on the set brought to the front, while the
// other keeps the old level behind it. With an actionTime the new level fades in over the old one;
// with 0 it shows at once.
void Floor::SetMagmaVolume(int n, float actionTime) {
  mMagmaSwitchFlg = !mMagmaSwitchFlg;
  // The set that was in front shows its level fully now; it becomes the one behind.
  MySpriteUtil::SetOpacity(mImgFrontMagmaTop, 1);
  MySpriteUtil::SetOpacity(mImgFrontMagmaBottom, 1);

  if (mMagmaSwitchFlg) {
    MAGMA_IMG_GROUP1->SetParent(MAGMA_FRONT_GROUP);
    MAGMA_IMG_GROUP2->SetParent(MAGMA_BACK_GROUP);
    mImgFrontMagmaTop = IMG_MAGMA1_TOP;
    mImgFrontMagmaBottom = IMG_MAGMA1_BOTTOM;
  } else {
    MAGMA_IMG_GROUP2->SetParent(MAGMA_FRONT_GROUP);
    MAGMA_IMG_GROUP1->SetParent(MAGMA_BACK_GROUP);
    mImgFrontMagmaTop = IMG_MAGMA2_TOP;
    mImgFrontMagmaBottom = IMG_MAGMA2_BOTTOM;
  }

  // Only the front set gets the new level. A single call therefore leaves the old level showing
  // behind it.
  SetShown(mImgFrontMagmaBottom, n > 0);
  SetShown(mImgFrontMagmaTop, n > 9);
  SetBar(mImgFrontMagmaBottom, n);

  if (actionTime > 0) {
    MySpriteUtil::SetOpacity(mImgFrontMagmaTop, 0);
    MySpriteUtil::SetOpacity(mImgFrontMagmaBottom, 0);
    mMagmaActionCount = actionTime;
    mMagmaActionTime = actionTime;
  } else {
    MySpriteUtil::SetOpacity(mImgFrontMagmaTop, 1);
    MySpriteUtil::SetOpacity(mImgFrontMagmaBottom, 1);
    mMagmaActionCount = 0;
    // Update divides by this value, so it is kept off 0.
    mMagmaActionTime = 1;
  }
}

void Floor::Update(float dt) {
  if (mMagmaActionCount > 0) {
    // Stopping at 0 makes the last frame land on full opacity even when dt overshoots. With an
    // action time of 0.5 and 0.3 left, the opacity is 1 - 0.6 = 0.4.
    mMagmaActionCount = std::max(0.0f, mMagmaActionCount - dt);
    const float a = 1 - mMagmaActionCount / mMagmaActionTime;
    MySpriteUtil::SetOpacity(mImgFrontMagmaTop, a);
    MySpriteUtil::SetOpacity(mImgFrontMagmaBottom, a);
  }
  if (mFloorLabelPrintCount > 0) {
    mFloorLabelPrintCount = std::max(0.0f, mFloorLabelPrintCount - dt);
    const float a = (1 - mFloorLabelPrintCount / FLOOR_LABEL_PRINT_TIME) * FLOOR_LABEL_OPACITY;
    BF_FLOOR_NUM_LEFT->SetOpacity(a);
    BF_FLOOR_NUM_RIGHT->SetOpacity(a);
  }
}

// Lists the pointers that must be set from outside. The two front magma pointers are left out
// because SetMagmaVolume chooses them at run time.
void Floor::CheckWiring(WiringCheck& w) const {
  w.need(IMG_BLOCK, "IMG_BLOCK").need(IMG_WALL, "IMG_WALL").need(IMG_STEP, "IMG_STEP");
  w.need(GUARD_GROUP, "GUARD_GROUP").need(IMG_GUARD_BOTTOM, "IMG_GUARD_BOTTOM");
  w.need(IMG_GUARD_TOP, "IMG_GUARD_TOP");
  w.need(MAGMA_GROUP, "MAGMA_GROUP").need(MAGMA_BACK_GROUP, "MAGMA_BACK_GROUP");
  w.need(MAGMA_FRONT_GROUP, "MAGMA_FRONT_GROUP");
  w.need(MAGMA_IMG_GROUP1, "MAGMA_IMG_GROUP1").need(IMG_MAGMA1_BOTTOM, "IMG_MAGMA1_BOTTOM");
  w.need(IMG_MAGMA1_TOP, "IMG_MAGMA1_TOP");
  w.need(MAGMA_IMG_GROUP2, "MAGMA_IMG_GROUP2").need(IMG_MAGMA2_BOTTOM, "IMG_MAGMA2_BOTTOM");
  w.need(IMG_MAGMA2_TOP, "IMG_MAGMA2_TOP");
  w.need(BF_FLOOR_NUM_LEFT, "BF_FLOOR_NUM_LEFT").need(BF_FLOOR_NUM_RIGHT, "BF_FLOOR_NUM_RIGHT");
  w.need(BF_STEP_NUM, "BF_STEP_NUM").need(BF_STEP_NUM_9, "BF_STEP_NUM_9");
  w.needList(LIST_MONSTER, "LIST_MONSTER").need(COIN_MONSTER, "COIN_MONSTER");
}

// Swaps each pointer taken over from the source for its counterpart in the copy; otherwise the
// copy would move and fade the source's pictures. A new node or component pointer needs a line
// here as well.
void Floor::OnCloned(const CloneMap& map) {
  IMG_BLOCK = map.Get(IMG_BLOCK);
  IMG_WALL = map.Get(IMG_WALL);
  IMG_STEP = map.Get(IMG_STEP);
  GUARD_GROUP = map.Get(GUARD_GROUP);
  IMG_GUARD_BOTTOM = map.Get(IMG_GUARD_BOTTOM);
  IMG_GUARD_TOP = map.Get(IMG_GUARD_TOP);
  MAGMA_GROUP = map.Get(MAGMA_GROUP);
  MAGMA_BACK_GROUP = map.Get(MAGMA_BACK_GROUP);
  MAGMA_FRONT_GROUP = map.Get(MAGMA_FRONT_GROUP);
  MAGMA_IMG_GROUP1 = map.Get(MAGMA_IMG_GROUP1);
  IMG_MAGMA1_BOTTOM = map.Get(IMG_MAGMA1_BOTTOM);
  IMG_MAGMA1_TOP = map.Get(IMG_MAGMA1_TOP);
  MAGMA_IMG_GROUP2 = map.Get(MAGMA_IMG_GROUP2);
  IMG_MAGMA2_BOTTOM = map.Get(IMG_MAGMA2_BOTTOM);
  IMG_MAGMA2_TOP = map.Get(IMG_MAGMA2_TOP);
  BF_FLOOR_NUM_LEFT = map.Get(BF_FLOOR_NUM_LEFT);
  BF_FLOOR_NUM_RIGHT = map.Get(BF_FLOOR_NUM_RIGHT);
  BF_STEP_NUM = map.Get(BF_STEP_NUM);
  BF_STEP_NUM_9 = map.Get(BF_STEP_NUM_9);
  for (UnitMonster*& unit : LIST_MONSTER) unit = map.Get(unit);
  COIN_MONSTER = map.Get(COIN_MONSTER);
  mImgFrontMagmaTop = map.Get(mImgFrontMagmaTop);
  mImgFrontMagmaBottom = map.Get(mImgFrontMagmaBottom);
}

}  // namespace qf
