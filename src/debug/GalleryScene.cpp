/*
 * Lays out monsters, the hero and equipment sprites on one page and keeps the units moving. Build
 * makes the camera and the component and fills the page at once; Start fills it only if that has
 * not happened yet. Update runs two countdowns, one for the monster turns and one for the hero
 * loop, and hands each unit the share of its time still left, from 1 down to 0. When a monster
 * turn runs out, NextTurn moves each cell to its next phase through BeginPhase, which builds on
 * the state the earlier phases left in the unit.
 */
#include "debug/GalleryScene.h"

#include <algorithm>
#include <string>

#include "core/GameConst.h"
#include "core/UiPalette.h"
#include "debug/GalleryStrips.h"
#include "platform/core/App.h"
#include "platform/core/Node.h"
#include "platform/core/Scenes.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"
#include "tower/ArmorId.h"
#include "tower/UnitSpriteMaster.h"
#include "tower/WeaponId.h"

namespace qf {

namespace {

constexpr Color BACKGROUND{0.10f, 0.09f, 0.14f, 1};

// The cells are centred on x = 0: five columns of 40 run from -80 to 80, six of 33 from -82.5 to
// 82.5, twelve of 16 from -88 to 88. A new column count or width needs a new start x in
// BuildContents.
constexpr int MONSTER_COLUMNS = 5;
constexpr float MONSTER_CELL_W = 40;
constexpr float MONSTER_CELL_H = 40;
constexpr int HERO_COLUMNS = 6;
constexpr float HERO_CELL_W = 33;
constexpr float HERO_CELL_H = 40;
constexpr int SKIN_COLUMNS = 12;
constexpr float SKIN_CELL = 16;

// These kinds get one extra phase, the struck turn, at the end of their cycle. The slime is not
// listed because GetCycleLength and BeginPhase treat it separately.
bool IsStrikeable(MonsterId::ID id) {
  switch (id) {
    case MonsterId::PLANT:
    case MonsterId::FLAME:
    case MonsterId::CACTUS:
    case MonsterId::MUSH:
    case MonsterId::BAT:
    case MonsterId::MOLER:
    case MonsterId::GHOST:
    case MonsterId::GLOOM:
    case MonsterId::MUDEYE:
    case MonsterId::MANEATER:
    case MonsterId::DRILLSLIME: return true;
    default: return false;
  }
}

// Sets both the slime's cycle length and the hit points a fresh slime must have, so the two stay
// in step.
constexpr int SLIME_HP = 3;
// Steps in which BeginPhase plays out a skipped turn.
constexpr int CATCH_UP_FRAMES = 60;

}  // namespace

// The rectangle is a white pixel stretched by the node's scale and tinted, so children of such a
// node would be stretched too.
void GalleryScene::Block(Node* parent, const char* name, float x, float y, float w, float h,
                         Color color) {
  Node* node = parent->CreateChild(name);
  node->SetLocalPosition({x, y, 0});
  node->SetLocalScale({w, h, 1});
  auto* img = node->AddComponent<SpriteRenderer>();
  img->SetSprite(Resources::WhitePixel());
  img->SetColor(color);
}

// The label is returned so that a caller can change its text later, as the turn labels do.
BitmapFont* GalleryScene::Text(Node* parent, float x, float y, const std::string& text,
                               BitmapFont::ALIGN align, Color color) {
  BitmapFont* label = BitmapFont::Create(parent, "Label", BitmapFont::FONT_8X9, align, true);
  label->GetNode()->SetLocalPosition({x, y, 0});
  label->SetColor(color);
  label->InitString(text, align);
  return label;
}

void GalleryScene::Register() { Scenes::Register(SCENE_NAME, Build); }

void GalleryScene::Build(Node& root) {
  Node* cameraNode = root.CreateChild("Camera");
  auto* camera = cameraNode->AddComponent<Camera>();
  // Half the logical height makes the visible top edge y = LogicalHeight / 2, which the layout
  // measures down from.
  camera->SetOrthographicHalfHeight(static_cast<float>(Screen::LogicalHeight()) / 2);
  camera->SetBackgroundColor(BACKGROUND);
  Node* galleryNode = root.CreateChild("Gallery");
  auto* gallery = galleryNode->AddComponent<GalleryScene>();
  gallery->BuildContents(*galleryNode);
  // The gallery is built but held still while the strip pages are written, so its countdowns are
  // still full when GalleryStrips sets it running.
  if (App::IsHeadless() && !App::Options().screenshotDir.empty()) {
    gallery->SetRunning(false);
    root.CreateChild("Strips")->AddComponent<GalleryStrips>()->GALLERY = gallery;
  }
}

std::vector<MonsterId::ID> GalleryScene::GetKinds() {
  std::vector<MonsterId::ID> kinds;
  // Takes the ids from MAGMA up to, but not including, NUM, so the enum has to stay without gaps
  // between them.
  for (int v = MonsterId::MAGMA; v < MonsterId::NUM; ++v)
    kinds.push_back(static_cast<MonsterId::ID>(v));
  return kinds;
}

// The slime has 1 + 3 = 4 phases: fresh, then three strikes. A strikeable kind with an action
// interval of 2 has 3: turns 0 and 1, then the struck turn as phase 2.
int GalleryScene::GetCycleLength(MonsterId::ID id) {
  if (id == MonsterId::SLIME) return 1 + SLIME_HP;
  return MonsterId::GetActionInterval(id) + (IsStrikeable(id) ? 1 : 0);
}

void GalleryScene::BeginPhase(UnitMonster& unit, MonsterId::ID id, int phase) {
  if (phase == 0) {
    // A fresh unit on turn 0; the slime with all its hit points.
    unit.InitMonster(id);
    // The slime is set up again until it has three hit points. The limit of 100 tries keeps this
    // from looping forever; if none fits, the last result stays.
    for (int i = 0; i < 100 && id == MonsterId::SLIME && unit.GetHp() != SLIME_HP; ++i)
      unit.InitMonster(id);
    // Steps on to turn 0, giving up after ten turns.
    for (int i = 0; i < 10 && unit.GetActionTurn() != 0; ++i) unit.UpdateActionTurn();
    return;
  }
  // Phases 1 to 3 of a slime are all strikes. For other kinds a phase reaches the interval only
  // when GetCycleLength has added the struck turn.
  if (id == MonsterId::SLIME || phase >= MonsterId::GetActionInterval(id)) {
    // The struck turn: on a turn the hero can strike it, as in play. The turns in between play
    // out at once, so the unit looks as it would when the hero reaches it.
    unit.UpdateActionTurn();
    // At most ten turns are tried; if the unit never stands light or heavy, it is struck in
    // whatever state it has reached.
    for (int i = 0; i < 10; ++i) {
      const UnitMonster::STATE s = unit.GetState();
      if (s == UnitMonster::STAND_LIGHT || s == UnitMonster::STAND_HEAVY) break;
      // The end is included, so the ratio runs from exactly 1 to exactly 0 and the turn is
      // finished before the next one begins.
      for (int f = 0; f <= CATCH_UP_FRAMES; ++f)
        unit.UpdateObj(1 - static_cast<float>(f) / CATCH_UP_FRAMES);
      unit.UpdateActionTurn();
    }
    unit.AddDamage(1);
    return;
  }
  unit.UpdateActionTurn();
}

const char* GalleryScene::GetShortName(MonsterId::ID id) {
  switch (id) {
    case MonsterId::COIN_EFFECT: return "COIN FX";
    case MonsterId::NEEDLE_SIDE: return "NDL SIDE";
    case MonsterId::NEEDLE_UP: return "NDL UP";
    case MonsterId::NEEDLE_DOWN: return "NDL DOWN";
    case MonsterId::DRILLSLIME: return "DRILL SL";
    default: return MonsterId::GetIdName(id);
  }
}

const char* GalleryScene::GetActionLabel(UnitHero::ACTION act) {
  switch (act) {
    case UnitHero::HOP: return "HOP";
    case UnitHero::STEP_FRONT: return "STEP F";
    case UnitHero::STEP_BACK: return "STEP B";
    case UnitHero::GO_NEXT_FLOOR: return "NEXT F";
    case UnitHero::DEATH_FRONT: return "DIE F";
    case UnitHero::DEATH_BACK: return "DIE B";
    case UnitHero::DEATH_HOP: return "DIE HOP";
    case UnitHero::DEATH_ATTACK: return "DIE ATK";
    case UnitHero::DEATH_MAGMA: return "MAGMA";
    case UnitHero::ATTACK_THROUGH: return "THROUGH";
    case UnitHero::ATTACK_REFLECT: return "REFLECT";
    default: return "-";
  }
}

char GalleryScene::GetStateLetter(UnitMonster::STATE state) {
  switch (state) {
    case UnitMonster::STAND_LIGHT: return 'L';
    case UnitMonster::STAND_HEAVY: return 'H';
    case UnitMonster::STAND_GUARD: return 'G';
    case UnitMonster::ATTACK: return 'A';
    case UnitMonster::THROUGH: return 'T';
    default: return '-';
  }
}

void GalleryScene::BuildContents(Node& root) {
  // Build fills the page before Start runs; the flag keeps a second call from placing everything
  // twice.
  if (mBuilt) return;
  mBuilt = true;
  const float top = static_cast<float>(Screen::LogicalHeight()) / 2;
  Text(&root, 0, top - 6, "GALLERY  1 TURN = 1 S", BitmapFont::CENTER, TITLE_COLOR);

  // Monsters: a step each, the kind's name and its turn with the state the hero would meet.
  const std::vector<MonsterId::ID> kinds = GetKinds();
  const float monsterTop = top - 14;
  // Cells fill row by row: index 7 is column 2, row 1, so x = -80 + 80 = 0 and y is 40 below the
  // first row.
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int col = static_cast<int>(i) % MONSTER_COLUMNS;
    const int row = static_cast<int>(i) / MONSTER_COLUMNS;
    const float x = -80 + MONSTER_CELL_W * static_cast<float>(col);
    const float y = monsterTop - 24 - MONSTER_CELL_H * static_cast<float>(row);
    Block(&root, "Step", x, y - 1.5f, GameConst::BLOCK_SIZE, 3, UiPalette::BLOCK);
    MonsterCell cell;
    cell.id = kinds[i];
    cell.unit = UnitMonster::Create(&root, MonsterId::GetIdName(kinds[i]));
    // y is the top edge of the step, which is 3 high and centred 1.5 below it. Taking off FOOT_Y
    // puts the unit's feet there.
    cell.unit->GetNode()->SetLocalPosition({x, y - BaseObj::FOOT_Y, 0});
    cell.unit->SetLeftFlg(true);  // facing the hero coming from the left, as on floor 1
    Text(&root, x, y - 7, GetShortName(kinds[i]), BitmapFont::CENTER, UiPalette::TEXT_SOFT);
    cell.turnLabel = Text(&root, x, y - 15, "", BitmapFont::CENTER, UiPalette::TEXT_SOFT);
    BeginPhase(*cell.unit, cell.id, 0);
    mMonsterList.push_back(cell);
  }
  for (MonsterCell& cell : mMonsterList) {
    cell.unit->UpdateObj(1);
    UpdateTurnLabel(cell);
  }

  // The hero, one per action.
  const float heroTop = monsterTop - MONSTER_CELL_H * 4;
  // Walks the action values from HOP to ATTACK_REFLECT, so these must stay consecutive in the
  // enum.
  for (int a = UnitHero::HOP; a <= UnitHero::ATTACK_REFLECT; ++a) {
    const int i = a - UnitHero::HOP;
    const int col = i % HERO_COLUMNS;
    const int row = i / HERO_COLUMNS;
    const float x = -82.5f + HERO_CELL_W * static_cast<float>(col);
    const float y = heroTop - 28 - HERO_CELL_H * static_cast<float>(row);
    Block(&root, "Step", x, y - 1.5f, GameConst::BLOCK_SIZE, 3, UiPalette::BLOCK);
    HeroCell cell;
    cell.act = static_cast<UnitHero::ACTION>(a);
    cell.hero = UnitHero::Create(&root, GetActionLabel(cell.act));
    cell.hero->GetNode()->SetLocalPosition({x, y - BaseObj::FOOT_Y, 0});
    cell.hero->SetWeaponSkin(WeaponId::BRONZESWORD);
    cell.hero->SetArmorSkin(ArmorId::BRONZEARMOR);
    cell.hero->InitObj();
    cell.hero->SetAction(cell.act);
    Text(&root, x, y - 7, GetActionLabel(cell.act), BitmapFont::CENTER, UiPalette::TEXT_SOFT);
    mHeroList.push_back(cell);
  }

  // Every weapon skin, then every armor skin, twelve to a row.
  const float skinTop = heroTop - HERO_CELL_H * 2 - 4;
  // Skin ids start at 1, hence i - 1: skin 13 opens the second row at x = -88.
  for (int i = 1; i <= WeaponId::GetWeaponNum(); ++i) {
    const float x = -88 + SKIN_CELL * static_cast<float>((i - 1) % SKIN_COLUMNS);
    const float y = skinTop - 8 - SKIN_CELL * static_cast<float>((i - 1) / SKIN_COLUMNS);
    Node* node = root.CreateChild("Weapon");
    node->SetLocalPosition({x, y, 0});
    node->AddComponent<SpriteRenderer>()->SetSprite(UnitSpriteMaster::GetWeaponSprite(i));
  }
  for (int i = 1; i <= ArmorId::GetArmorNum(); ++i) {
    const float x = -88 + SKIN_CELL * static_cast<float>((i - 1) % SKIN_COLUMNS);
    // Armor starts three rows below the first weapon row, which leaves room for 36 weapons.
    const float y = skinTop - 8 - SKIN_CELL * static_cast<float>(3 + (i - 1) / SKIN_COLUMNS);
    Node* node = root.CreateChild("Armor");
    node->SetLocalPosition({x, y, 0});
    node->AddComponent<SpriteRenderer>()->SetSprite(UnitSpriteMaster::GetArmorSprite(i));
  }

  // Both countdowns start full, so the poses set above get their whole time before the first
  // change.
  mTurnCount = TURN_TIME;
  mHeroCount = HERO_ACTION_TIME + HERO_HOLD_TIME;
}

void GalleryScene::Start() {
  if (!mBuilt && GetNode()) BuildContents(*GetNode());
}

// Gives texts such as "T1 H HIT": the turn, the state letter and the mark of a struck unit.
void GalleryScene::UpdateTurnLabel(MonsterCell& cell) {
  std::string text = "T";
  text += std::to_string(cell.unit->GetActionTurn());
  text += ' ';
  text += GetStateLetter(cell.unit->GetState());
  if (cell.unit->IsDamaged()) text += " HIT";
  cell.turnLabel->UpdateString(text);
}

void GalleryScene::NextTurn() {
  for (MonsterCell& cell : mMonsterList) {
    cell.unit->UpdateObj(0);  // the last turn's action ends
    // Wraps to phase 0, where BeginPhase sets the same unit up afresh; a slime goes 0, 1, 2, 3, 0.
    cell.phase = (cell.phase + 1) % GetCycleLength(cell.id);
    BeginPhase(*cell.unit, cell.id, cell.phase);
    cell.unit->UpdateObj(1);
    UpdateTurnLabel(cell);
  }
}

void GalleryScene::Update(float dt) {
  if (!mRunning) return;
  mTime += dt;

  mTurnCount -= dt;
  if (mTurnCount <= 0) {
    // Adding the turn time keeps the overshoot: a count of -0.02 becomes 0.98, so turns do not
    // drift. After a very long frame the count can stay below zero; the ratio is then held at 0
    // and the next frames catch up one turn each.
    mTurnCount += TURN_TIME;
    NextTurn();
  }
  const float monsterRatio = std::max(0.0f, mTurnCount / TURN_TIME);
  for (MonsterCell& cell : mMonsterList) cell.unit->UpdateObj(monsterRatio);

  mHeroCount -= dt;
  if (mHeroCount <= 0) {
    mHeroCount += HERO_ACTION_TIME + HERO_HOLD_TIME;
    for (HeroCell& cell : mHeroList) cell.hero->SetAction(cell.act);
  }
  // The count runs from 1.5 to 0. With 1.0 left the ratio is 0.5, at 0.5 it reaches 0, and it is
  // held there for the last half second to show the final pose.
  const float heroRatio = std::max(0.0f, (mHeroCount - HERO_HOLD_TIME) / HERO_ACTION_TIME);
  for (HeroCell& cell : mHeroList) cell.hero->UpdateObj(heroRatio);
}

}  // namespace qf
