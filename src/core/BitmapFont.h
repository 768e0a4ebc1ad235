#pragma once
// A label that draws a string as a row of pixel-art glyphs cut from a glyph sheet: the floor
// numbers, the step digits and the ad-guard counters.
//
// The glyph template is a node with a UI image (on a canvas) or a sprite renderer (in the world,
// as on the floors); each character becomes a copy of it under the label's node.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Node.h"
#include "platform/core/Sprite.h"

namespace qf {

class SpriteRenderer;
class UiImage;

class BitmapFont : public Clonable<BitmapFont> {
 public:
  enum TYPE : int { FONT_8X9 = 0, FONT_9X9 = 1, FONT_10X12 = 2 };
  enum ALIGN : int { ZERO = 0, LEFT = 1, CENTER = 2, RIGHT = 3 };

  // One glyph of the row: its node and whichever picture the template carries.
  struct Glyph {
    Node* node = nullptr;
    UiImage* ui = nullptr;
    SpriteRenderer* sprite = nullptr;
    const Sprite* GetSprite() const;
    void SetSprite(const Sprite* s) const;
    Color GetColor() const;
    void SetColor(Color c) const;
  };

  Node* TEMPLATE_IMAGE_OBJECT = nullptr;
  TYPE FONT_TYPE = FONT_8X9;
  ALIGN FONT_ALIGN = LEFT;
  std::string DEFAULT_TEXT;

  // A label node under `parent` with its own hidden glyph template (a sprite renderer when
  // worldSpace, else a UI image), showing `defaultText` from its first frame on.
  static BitmapFont* Create(Node* parent, std::string name, TYPE type, ALIGN align, bool worldSpace,
                            std::string defaultText = "");

  void Start() override;

  void InitString(std::string_view str, ALIGN align);
  void UpdateString(std::string_view str);
  void SetOpacity(float opacity);
  void SetColor(Color col);
  // A one-pixel ring in `col` behind every glyph (from the next InitString on), so the label
  // reads over any picture; alpha 0 (the default) draws none. It takes the label's opacity.
  void SetOutline(Color col);

  static const Sprite* GetSprite(TYPE fontType, std::string_view ch);
  // The characters of a UTF-8 string as one-character strings, one per 16-bit code unit (a
  // character outside the basic plane takes two places, each drawn as "?").
  static std::vector<std::string> SplitChars(std::string_view str);

  const std::vector<Glyph>& GetImageList() const { return mImageList; }
  // The text shown now (for tests and the gallery).
  const std::string& GetText() const { return mText; }
  float GetOpacity() const { return mOpacity; }
  Color GetColor() const { return mColor; }
  float GetIntervalX() const { return mIntervalX; }

  void CheckWiring(WiringCheck& w) const override;
  void OnCloned(const CloneMap& map) override;

 private:
  bool mInitFlg = false;
  std::string mText;
  std::vector<Glyph> mImageList;
  std::vector<Glyph> mOutlineList;  // OUTLINE_OFFSETS copies per glyph, behind the glyphs
  Color mOutlineColor{0, 0, 0, 0};
  float mOpacity = 1;
  Color mColor{1, 1, 1, 1};
  float mFontWidth = 8;
  float mFontHeight = 10;
  float mIntervalX = 7;
};

}  // namespace qf
