#pragma once
// A text on the canvas, in the Misaki pixel font (English and Japanese), laid out in its node's
// UiRect. "\r\n" and "\n" break lines. The font is drawn without smoothing at 8 pixels per em or
// a whole multiple of it: the font size (times the node's scale) is rounded to a multiple of 8.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace qf {

struct TextCache;

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class UiText : public Clonable<UiText> {
 public:
  void SetText(std::string utf8) { text_ = std::move(utf8); }
  const std::string& Text() const { return text_; }
  void SetFontSize(int px) { fontSize_ = px; }
  int FontSize() const { return fontSize_; }
  void SetColor(Color c) { color_ = c; }
  Color GetColor() const { return color_; }
  void SetAlign(TextAlign a) { align_ = a; }
  TextAlign Align() const { return align_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }  // 1 = one font size per line
  float LineSpacing() const { return lineSpacing_; }
  // Break lines that are wider than the rectangle (at spaces, or anywhere in Japanese text).
  void SetWrap(bool w) { wrap_ = w; }
  bool Wrap() const { return wrap_; }
  void SetRaycastTarget(bool on) { raycast_ = on; }  // off by default
  bool RaycastTarget() const { return raycast_; }
  // Size in canvas units of the laid-out text at the current font size (for layout).
  Vec2 PreferredSize() const;

 private:
  std::string text_;
  int fontSize_ = 8;
  Color color_{};
  TextAlign align_ = TextAlign::MiddleCenter;
  float lineSpacing_ = 1;
  bool wrap_ = false;
  bool raycast_ = false;

 public:
  // The renderer's picture of the laid-out text (rebuilt when text, size or wrap change).
  mutable std::shared_ptr<TextCache> cache_;
};

}  // namespace qf
