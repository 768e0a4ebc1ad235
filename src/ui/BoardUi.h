#pragma once
// Small helpers shared by the screens built in code (the boards, the result panel, the shop, the
// tutorial): a picture from a one-cell sheet, a UI child with its rectangle, an image with a
// fallback colour, a label, and a board's panel with its title.
#include <string>

#include "core/UiPalette.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/render/Resources.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace qf::boardui {

inline const Sprite* UiSprite(const char* path) {
  auto sprites = Resources::LoadAllSprites(path);
  return sprites.empty() ? nullptr : sprites[0];
}

inline Node* UiChild(Node& parent, const std::string& name, Vec2 size, Vec2 pivot, Vec2 anchor,
                     Vec2 pos = {0, 0}) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<UiRect>(size, pivot, anchor);
  n->SetLocalPosition({pos.x, pos.y, 0});
  return n;
}

inline UiImage* Picture(Node& n, const char* path, Color fallback) {
  auto* img = n.AddComponent<UiImage>();
  if (const Sprite* s = UiSprite(path)) img->SetSprite(s);
  else img->SetColor(fallback);
  return img;
}

inline UiText* Label(Node& parent, const char* name, const std::string& text, Vec2 size, Vec2 pos,
                     TextAlign align, Color color = {1, 1, 1, 1}) {
  Node* n = UiChild(parent, name, size, {0.5f, 0.5f}, {0.5f, 0.5f}, pos);
  auto* t = n->AddComponent<UiText>();
  t->SetText(text);
  t->SetAlign(align);
  t->SetColor(color);
  return t;
}

// The board's panel in the middle of a full-screen backdrop, with its title along the top.
inline Node* BoardPanel(Node& root, const std::string& title) {
  Node* panel = UiChild(root, "Panel", {184, 300}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -6});
  Picture(*panel, "Sprites/Ui/panel_board", {0.1f, 0.1f, 0.2f, 1});
  Label(*panel, "TxtTitle", title, {160, 10}, {0, 140}, TextAlign::MiddleCenter,
        UiPalette::TEXT_GOLD);
  return panel;
}

}  // namespace qf::boardui
