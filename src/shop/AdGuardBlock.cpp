/*
 * Shows a faint number on a block and animates the block being thrown. InitAdGuardBlock puts it at
 * rest with its number, DoAction starts a countdown, and Update turns the time left into position
 * and rotation until the block hides itself. The builder places a fixed anchor around the moving
 * node.
 */
#include "shop/AdGuardBlock.h"

#include <cmath>
#include <numbers>
#include <string>

#include "core/BitmapFont.h"
#include "core/MyNodeUtil.h"
#include "platform/core/Node.h"
#include "platform/core/Wiring.h"
#include "platform/render/Resources.h"
#include "platform/render/SpriteRenderer.h"

namespace qf {

namespace {
constexpr float NUM_OPACITY = 0.25f;
constexpr int BLOCK_SORT_ORDER = 60;  // over the floors and units around it
}  // namespace

void AdGuardBlock::InitAdGuardBlock(int restNum) {
  BF_NUM->InitString(std::to_string(restNum), BitmapFont::CENTER);
  BF_NUM->SetOpacity(NUM_OPACITY);
  Node* node = GetNode();
  // A finished flight leaves the node moved, turned and inactive, so all three are put back before
  // it is shown again.
  MyNodeUtil::SetLocalPositionXY(*node, 0, 0);
  node->SetLocalEuler({0, 0, 0});
  node->SetActive(true);
}

void AdGuardBlock::DoAction() { mActionCount = ACTION_TIME; }

void AdGuardBlock::CheckWiring(WiringCheck& w) const { w.need(BF_NUM, "BF_NUM"); }

void AdGuardBlock::Update(float dt) {
  if (!(mActionCount > 0)) return;
  mActionCount -= dt;
  Node* node = GetNode();
  // The end is handled before any pose is computed, so the block vanishes without being placed
  // beyond the end of its arc.
  if (mActionCount <= 0) {
    mActionCount = 0;
    node->SetActive(false);
    return;
  }
  // Progress from 0 to 1. The factor 2 is 1 / ACTION_TIME and must change with it. With 0.25 s
  // left, t = 0.5: the block is at x = 12, at the top of the arc with y = 12, and turned by -180
  // degrees.
  const float t = 1 - 2 * mActionCount;
  MyNodeUtil::SetLocalPositionXY(*node, t * 24, std::sin(t * std::numbers::pi_v<float>) * 12);
  node->SetLocalEuler({0, 0, t * -360});
}

AdGuardBlock* BuildAdGuardBlock(Node& parent, Vec3 pos) {
  // The anchor stands still; the block moves inside it, from (0, 0).
  Node* anchor = parent.CreateChild("AdGuardBlockAnchor");
  // The position belongs to the anchor because Init and Update overwrite the block's own local
  // position.
  anchor->SetLocalPosition(pos);
  Node* node = anchor->CreateChild("AD_GUARD_BLOCK");
  auto* picture = node->AddComponent<SpriteRenderer>();
  if (auto sprites = Resources::LoadAllSprites("Sprites/Ui/ad_guard_block"); !sprites.empty())
    picture->SetSprite(sprites[0]);
  picture->SetSortOrder(BLOCK_SORT_ORDER);
  auto* block = node->AddComponent<AdGuardBlock>();
  block->BF_NUM =
      BitmapFont::Create(node, "BF_NUM", BitmapFont::FONT_8X9, BitmapFont::CENTER, true);
  block->BF_NUM->GetNode()->SetLocalPosition({0, -2, 0});
  block->BF_NUM->SetColor(
      {0.08f, 0.1f, 0.2f, 1});  // dark on the light block, so the faint number reads
  if (Node* glyph = block->BF_NUM->TEMPLATE_IMAGE_OBJECT)
    if (auto* r = glyph->GetComponent<SpriteRenderer>()) r->SetSortOrder(BLOCK_SORT_ORDER + 1);
  return block;
}

}  // namespace qf
