#include "tower/FloorLook.h"

#include <vector>

#include "core/BaseObj.h"
#include "core/MyNodeUtil.h"
#include "core/UiPalette.h"
#include "platform/core/Node.h"
#include "platform/render/Resources.h"
#include "tower/Floor.h"

namespace qf {

namespace {

// Drawing order inside a floor, back to front.
enum Layer : int {
  LAYER_WALL = 0,
  LAYER_BLOCK = 1,
  LAYER_STEP = 2,
  LAYER_DIGITS = 3,
  LAYER_UNITS = 4,
  LAYER_LABELS = 5,
  LAYER_GUARD = 6,
  LAYER_MAGMA = 7,
};

constexpr Color STEP_COLOR{0.70f, 0.62f, 0.45f, 0.35f};
constexpr Color GUARD_COLOR{0.55f, 0.70f, 0.85f, 1};
constexpr Color GUARD_TOP_COLOR{0.75f, 0.88f, 1.00f, 1};
constexpr Color MAGMA_COLOR{0.95f, 0.35f, 0.10f, 1};
constexpr Color MAGMA_TOP_COLOR{1.00f, 0.60f, 0.15f, 1};
constexpr Color LABEL_OUTLINE_COLOR{0.06f, 0.05f, 0.12f, 1};

float SpriteW(const SpriteRenderer* img) {
  const Sprite* s = img ? img->GetSprite() : nullptr;
  return s && s->Width() > 0 ? static_cast<float>(s->Width()) : 1.0f;
}
float SpriteH(const SpriteRenderer* img) {
  const Sprite* s = img ? img->GetSprite() : nullptr;
  return s && s->Height() > 0 ? static_cast<float>(s->Height()) : 1.0f;
}

// A picture of the stage sheets centred on (x, y) and w x h in size; a plain rectangle in
// `color` when the picture cannot be loaded.
SpriteRenderer* Picture(Node* parent, const char* name, const char* sheet, float x, float y,
                        float w, float h, Color color, int layer) {
  Node* node = parent->CreateChild(name);
  node->SetLocalPosition({x, y, 0});
  node->SetSortOrder(layer);
  auto* img = node->AddComponent<SpriteRenderer>();
  const std::vector<const Sprite*> sprites = Resources::LoadAllSprites(sheet);
  if (sprites.empty() || !sprites[0]) {
    img->SetSprite(Resources::WhitePixel());
    img->SetColor(color);
  } else {
    img->SetSprite(sprites[0]);
  }
  FloorLook::SetWidth(img, w);
  FloorLook::SetHeight(img, h);
  return img;
}

}  // namespace

void FloorLook::PlaceTitleLabels(Floor& f) {
  constexpr float S = BaseObj::FOOT_Y;
  f.BF_FLOOR_NUM_LEFT->FONT_ALIGN = BitmapFont::LEFT;
  f.BF_FLOOR_NUM_LEFT->GetNode()->SetLocalPosition({-50, S + 7.5f, 0});
  f.BF_FLOOR_NUM_RIGHT->FONT_ALIGN = BitmapFont::RIGHT;
  f.BF_FLOOR_NUM_RIGHT->GetNode()->SetLocalPosition({50, S + 7.5f, 0});
}

void FloorLook::PlaceNumberLabel(BitmapFont& label, bool startOnLeft) {
  constexpr float S = BaseObj::FOOT_Y;
  // The outer glyph's centre, half a glyph and a pixel clear of the wall's end (x = -54 on a
  // floor walked to the right, +54 on one walked to the left).
  constexpr float X = 61;
  label.FONT_ALIGN = startOnLeft ? BitmapFont::RIGHT : BitmapFont::LEFT;
  label.GetNode()->SetLocalPosition({startOnLeft ? -X : X, S + 7.5f, 0});
}

void FloorLook::SetWidth(SpriteRenderer* img, float width) {
  if (!img || !img->GetNode()) return;
  MyNodeUtil::SetLocalScaleX(*img->GetNode(), width / SpriteW(img));
}

void FloorLook::SetHeight(SpriteRenderer* img, float height) {
  if (!img || !img->GetNode()) return;
  MyNodeUtil::SetLocalScaleY(*img->GetNode(), height / SpriteH(img));
}

float FloorLook::GetWidth(const SpriteRenderer* img) {
  return img && img->GetNode() ? img->GetNode()->LocalScale().x * SpriteW(img) : 0;
}

float FloorLook::GetHeight(const SpriteRenderer* img) {
  return img && img->GetNode() ? img->GetNode()->LocalScale().y * SpriteH(img) : 0;
}

void FloorLook::Build(Floor& f, Node& root) {
  constexpr float S = BaseObj::FOOT_Y;  // the steps' surface
  // The back wall of the storey up to the next floor's slab, and the slab the steps stand on.
  f.IMG_WALL = Picture(&root, "IMG_WALL", "Sprites/Stage/floor_wall", 6, S + 10.5f, 120, 21,
                       UiPalette::WALL, LAYER_WALL);
  f.IMG_BLOCK = Picture(&root, "IMG_BLOCK", "Sprites/Stage/floor_block", 0, S - 1.5f, 132, 3,
                        UiPalette::BLOCK, LAYER_BLOCK);
  // The ladder from step 8 up to the next floor, the way the hero hops up.
  f.IMG_STEP = Picture(&root, "IMG_STEP", "Sprites/Stage/floor_step", 48, S + 12, 12, 24,
                       STEP_COLOR, LAYER_STEP);

  // Floor labels over the units, outlined, so that the title words read over the monsters (see
  // PlaceTitleLabels and PlaceNumberLabel for where they stand); the step digits under the steps.
  Node* labels = root.CreateChild("LABELS");
  labels->SetSortOrder(LAYER_LABELS);
  f.BF_FLOOR_NUM_LEFT = BitmapFont::Create(labels, "BF_FLOOR_NUM_LEFT", BitmapFont::FONT_10X12,
                                           BitmapFont::LEFT, true);
  f.BF_FLOOR_NUM_RIGHT = BitmapFont::Create(labels, "BF_FLOOR_NUM_RIGHT", BitmapFont::FONT_10X12,
                                            BitmapFont::RIGHT, true);
  for (BitmapFont* label : {f.BF_FLOOR_NUM_LEFT, f.BF_FLOOR_NUM_RIGHT})
    label->SetOutline(LABEL_OUTLINE_COLOR);
  PlaceTitleLabels(f);
  Node* digits = root.CreateChild("DIGITS");
  digits->SetSortOrder(LAYER_DIGITS);
  // One digit per step, 12 apart: index 1 of the text is step 0 of an odd floor.
  f.BF_STEP_NUM =
      BitmapFont::Create(digits, "BF_STEP_NUM", BitmapFont::FONT_9X9, BitmapFont::LEFT, true);
  f.BF_STEP_NUM->GetNode()->SetLocalPosition({-60, S - 4.5f, 0});
  // The "9" of a completed floor takes the place of the collected coin over the exit.
  f.BF_STEP_NUM_9 =
      BitmapFont::Create(digits, "BF_STEP_NUM_9", BitmapFont::FONT_9X9, BitmapFont::LEFT, true);
  f.BF_STEP_NUM_9->GetNode()->SetLocalPosition({48, 12, 0});

  // One wired unit (the floor clones the other nine from it) and the coin.
  Node* units = root.CreateChild("UNITS");
  units->SetSortOrder(LAYER_UNITS);
  f.LIST_MONSTER.clear();
  f.LIST_MONSTER.push_back(UnitMonster::Create(units, "UnitMonster"));
  f.COIN_MONSTER = UnitMonster::Create(units, "COIN_MONSTER");

  // The magma guard: blocks along the first steps of floor 0, a top piece on the tenth.
  f.GUARD_GROUP = root.CreateChild("GUARD_GROUP");
  f.GUARD_GROUP->SetSortOrder(LAYER_GUARD);
  f.IMG_GUARD_BOTTOM = Picture(f.GUARD_GROUP, "IMG_GUARD_BOTTOM", "Sprites/Stage/guard_bottom", -54,
                               S, 1, 6, GUARD_COLOR, 0);
  f.IMG_GUARD_TOP = Picture(f.GUARD_GROUP, "IMG_GUARD_TOP", "Sprites/Stage/guard_top", 60, S, 12, 6,
                            GUARD_TOP_COLOR, 1);

  // Two magma picture sets that take turns in front, so a rising level cross-fades. The bottom
  // strip runs along the steps up the storey; the top piece fills the rest of a full floor.
  f.MAGMA_GROUP = root.CreateChild("MAGMA_GROUP");
  f.MAGMA_GROUP->SetSortOrder(LAYER_MAGMA);
  f.MAGMA_BACK_GROUP = f.MAGMA_GROUP->CreateChild("MAGMA_BACK_GROUP");
  f.MAGMA_FRONT_GROUP = f.MAGMA_GROUP->CreateChild("MAGMA_FRONT_GROUP");
  f.MAGMA_IMG_GROUP1 = f.MAGMA_BACK_GROUP->CreateChild("MAGMA_IMG_GROUP1");
  f.IMG_MAGMA1_BOTTOM = Picture(f.MAGMA_IMG_GROUP1, "IMG_MAGMA1_BOTTOM",
                                "Sprites/Stage/magma_bottom", -54, S + 7, 1, 20, MAGMA_COLOR, 0);
  f.IMG_MAGMA1_TOP = Picture(f.MAGMA_IMG_GROUP1, "IMG_MAGMA1_TOP", "Sprites/Stage/magma_top", 6,
                             S + 19, 121, 4, MAGMA_TOP_COLOR, 1);
  f.MAGMA_IMG_GROUP2 = f.MAGMA_BACK_GROUP->CreateChild("MAGMA_IMG_GROUP2");
  f.IMG_MAGMA2_BOTTOM = Picture(f.MAGMA_IMG_GROUP2, "IMG_MAGMA2_BOTTOM",
                                "Sprites/Stage/magma_bottom", -54, S + 7, 1, 20, MAGMA_COLOR, 0);
  f.IMG_MAGMA2_TOP = Picture(f.MAGMA_IMG_GROUP2, "IMG_MAGMA2_TOP", "Sprites/Stage/magma_top", 6,
                             S + 19, 121, 4, MAGMA_TOP_COLOR, 1);
}

}  // namespace qf
