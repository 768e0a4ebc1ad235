#include "core/BitmapFont.h"

#include <iterator>
#include <optional>

#include "platform/core/Wiring.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

#include "core/AsciiMaster.h"
#include "core/OtherSpriteMaster.h"

namespace qf {

namespace {

struct Metrics {
  float width, height, interval;
};
// The advance does not follow from the glyph width: the 8-wide glyphs overlap their neighbours,
// the 9-wide ones leave gaps.
constexpr Metrics FONT_METRICS[] = {{8, 9, 4}, {9, 9, 12}, {10, 12, 7}};

constexpr int QUESTION_CELL = 31;  // drawn for a character without a glyph

// Where the outline's copies of a glyph stand: one unit (one pixel) each way.
constexpr Vec2 OUTLINE_OFFSETS[] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                    {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

}  // namespace

const Sprite* BitmapFont::Glyph::GetSprite() const {
  if (ui) return ui->GetSprite();
  return sprite ? sprite->GetSprite() : nullptr;
}
void BitmapFont::Glyph::SetSprite(const Sprite* s) const {
  if (ui) ui->SetSprite(s);
  if (sprite) sprite->SetSprite(s);
}
Color BitmapFont::Glyph::GetColor() const {
  if (ui) return ui->GetColor();
  return sprite ? sprite->GetColor() : Color{};
}
void BitmapFont::Glyph::SetColor(Color c) const {
  if (ui) ui->SetColor(c);
  if (sprite) sprite->SetColor(c);
}

BitmapFont* BitmapFont::Create(Node* parent, std::string name, TYPE type, ALIGN align,
                               bool worldSpace, std::string defaultText) {
  Node* node = parent ? parent->CreateChild(name) : Node::Create(name);
  // On a canvas the label is a point of its parent's rectangle (centre unless re-anchored).
  if (!worldSpace) node->AddComponent<UiRect>(Vec2{0, 0});
  // The template may not live under the label: every rebuild destroys the label's children.
  Node* tmpl = parent ? parent->CreateChild(name + "_GLYPH") : Node::Create(name + "_GLYPH");
  tmpl->SetActive(false);
  if (worldSpace) {
    tmpl->AddComponent<SpriteRenderer>();
  } else {
    tmpl->AddComponent<UiRect>();
    tmpl->AddComponent<UiImage>();
  }
  auto* font = node->AddComponent<BitmapFont>();
  font->TEMPLATE_IMAGE_OBJECT = tmpl;
  font->FONT_TYPE = type;
  font->FONT_ALIGN = align;
  font->DEFAULT_TEXT = std::move(defaultText);
  if (!font->DEFAULT_TEXT.empty()) font->InitString(font->DEFAULT_TEXT, font->FONT_ALIGN);
  return font;
}

void BitmapFont::Start() {
  // A label set up in the scene shows its default text; one whose owner already gave it a text
  // keeps that.
  if (!mInitFlg && !DEFAULT_TEXT.empty()) InitString(DEFAULT_TEXT, FONT_ALIGN);
}

std::vector<std::string> BitmapFont::SplitChars(std::string_view str) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < str.size()) {
    const auto lead = static_cast<unsigned char>(str[i]);
    size_t len = 1;
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    if (i + len > str.size()) len = str.size() - i;  // a cut-off character stays one place
    if (len == 4) {
      // Outside the basic plane: two code units, neither with a glyph.
      out.emplace_back("?");
      out.emplace_back("?");
    } else {
      out.emplace_back(str.substr(i, len));
    }
    i += len;
  }
  return out;
}

void BitmapFont::InitString(std::string_view str, ALIGN align) {
  FONT_ALIGN = align;
  if (!mInitFlg) {
    mInitFlg = true;
    if (FONT_TYPE >= FONT_8X9 && FONT_TYPE <= FONT_10X12) {
      const Metrics& m = FONT_METRICS[FONT_TYPE];
      mFontWidth = m.width;
      mFontHeight = m.height;
      mIntervalX = m.interval;
    }
  }

  mImageList.clear();
  mOutlineList.clear();
  mText = std::string(str);
  Node* self = GetNode();
  if (!self) return;
  // Removal takes effect at the end of the frame; hide the old row now so it never shows
  // together with the new one.
  for (const auto& child : self->Children()) child->SetActive(false);
  self->DestroyChildren();

  const std::vector<std::string> chars = SplitChars(str);
  const int n = static_cast<int>(chars.size());
  float x0 = 0;
  if (FONT_ALIGN == RIGHT) x0 = -(mIntervalX * static_cast<float>(n - 1));
  else if (FONT_ALIGN == CENTER) x0 = mIntervalX * static_cast<float>(n - 1) * -0.5f;

  // One upright glyph picture at x, y (its node a clone of the template; it never catches
  // touches).
  auto place = [&](const std::string& ch, float x, float y, Color color) -> std::optional<Glyph> {
    Node* copy = TEMPLATE_IMAGE_OBJECT->Clone(self);
    if (!copy) return std::nullopt;
    copy->SetActive(true);
    if (auto* rect = copy->GetComponent<UiRect>()) rect->SetSize({mFontWidth, mFontHeight});
    copy->SetLocalScale({1, 1, 0});
    copy->SetLocalEuler({0, 0, 0});
    copy->SetLocalPosition({x, y, 0});
    Glyph g{copy, copy->GetComponent<UiImage>(), copy->GetComponent<SpriteRenderer>()};
    g.SetSprite(GetSprite(FONT_TYPE, ch));
    if (g.ui) g.ui->SetRaycastTarget(false);
    g.SetColor(color);
    return g;
  };

  // The outline first, so that every glyph draws over it.
  const Color outline{mOutlineColor.r, mOutlineColor.g, mOutlineColor.b,
                      mOutlineColor.a * mOpacity};
  for (int i = 0; i < n && mOutlineColor.a > 0; ++i)
    for (const Vec2& d : OUTLINE_OFFSETS)
      if (auto g = place(chars[static_cast<size_t>(i)],
                         x0 + mIntervalX * static_cast<float>(i) + d.x, d.y, outline))
        mOutlineList.push_back(*g);

  Color color = mColor;
  if (mOpacity < 1) color.a = mOpacity;
  for (int i = 0; i < n; ++i)
    if (auto g =
            place(chars[static_cast<size_t>(i)], x0 + mIntervalX * static_cast<float>(i), 0, color))
      mImageList.push_back(*g);
}

void BitmapFont::UpdateString(std::string_view str) {
  const std::vector<std::string> chars = SplitChars(str);
  if (chars.empty() || chars.size() != mImageList.size()) {
    InitString(str, FONT_ALIGN);
    return;
  }
  // Same length: swap the pictures only, no node is made or destroyed.
  mText = std::string(str);
  for (size_t i = 0; i < chars.size(); ++i) mImageList[i].SetSprite(GetSprite(FONT_TYPE, chars[i]));
  const size_t per = std::size(OUTLINE_OFFSETS);
  for (size_t i = 0; i < mOutlineList.size(); ++i)
    mOutlineList[i].SetSprite(GetSprite(FONT_TYPE, chars[i / per]));
}

void BitmapFont::SetOpacity(float opacity) {
  mOpacity = opacity;
  for (const Glyph& g : mImageList) {
    Color c = g.GetColor();
    c.a = opacity;
    g.SetColor(c);
  }
  for (const Glyph& g : mOutlineList)
    g.SetColor({mOutlineColor.r, mOutlineColor.g, mOutlineColor.b, mOutlineColor.a * opacity});
}

void BitmapFont::SetOutline(Color col) { mOutlineColor = col; }

void BitmapFont::SetColor(Color col) {
  mColor = col;
  for (const Glyph& g : mImageList) g.SetColor({col.r, col.g, col.b, mOpacity});
}

const Sprite* BitmapFont::GetSprite(TYPE fontType, std::string_view ch) {
  const OtherSpriteMaster::SpriteArray& sheet =
      fontType == FONT_9X9     ? OtherSpriteMaster::GetFont9x9SpriteArray()
      : fontType == FONT_10X12 ? OtherSpriteMaster::GetFont10x12SpriteArray()
                               : OtherSpriteMaster::GetFont8x9SpriteArray();
  // A missing sheet draws nothing rather than reading past an empty array.
  if (sheet.empty()) return nullptr;
  int cell = AsciiMaster::GetCodeIndex(ch);
  if (cell < 0) cell = QUESTION_CELL;
  if (cell >= static_cast<int>(sheet.size())) cell = 0;
  return sheet[static_cast<size_t>(cell)];
}

void BitmapFont::CheckWiring(WiringCheck& w) const {
  w.need(TEMPLATE_IMAGE_OBJECT, "TEMPLATE_IMAGE_OBJECT");
}

void BitmapFont::OnCloned(const CloneMap& map) {
  TEMPLATE_IMAGE_OBJECT = map.Get(TEMPLATE_IMAGE_OBJECT);
  for (std::vector<Glyph>* list : {&mImageList, &mOutlineList}) {
    for (Glyph& g : *list) {
      g.node = map.Get(g.node);
      g.ui = map.Get(g.ui);
      g.sprite = map.Get(g.sprite);
    }
  }
}

}  // namespace qf
