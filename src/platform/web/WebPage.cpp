/*
 * Translates between the browser's terms and the game's, with functions that keep no state.
 * FitCanvas works out the layout that WindowToCanvas and CanvasToWindow then both need, and these
 * two undo each other when given the same layout and sizes. The rest turn key codes, typed text,
 * language tags and touch identifiers into the game's forms, with a fixed fallback for the text
 * they cannot use.
 */
#include "platform/web/WebPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace qf::web {

PageLayout FitCanvas(double viewW, double viewH, double dpr, int canvasW, int canvasH) {
  PageLayout out;
  // Written as a negated comparison so that NaN is caught too.
  if (!(dpr > 0) || !std::isfinite(dpr)) dpr = 1;
  // The default layout has zero width and height, which WindowToCanvas answers with {0, 0}.
  if (canvasW <= 0 || canvasH <= 0 || !(viewW > 0) || !(viewH > 0)) return out;
  const double deviceW = viewW * dpr, deviceH = viewH * dpr;
  // The tighter side decides. A 1000 x 700 window at dpr 2 with a 640 x 360 canvas gives 3.125 and
  // 3.89, so 3 device pixels, scale 1.5, a shown size of 960 x 540, left 20 and top 80.
  const double fit = std::min(deviceW / canvasW, deviceH / canvasH);
  // a hair of slack, so that a window exactly k times the canvas gets k
  const int whole = int(std::floor(fit + 1e-9));
  double deviceScale;
  if (whole >= 1) {
    out.devicePixels = whole;
    deviceScale = whole;
  } else {
    out.devicePixels = 0;
    deviceScale = fit;
  }
  out.scale = deviceScale / dpr;
  const double shownW = canvasW * deviceScale, shownH = canvasH * deviceScale;
  // centred, on a whole device pixel
  out.left = std::floor((deviceW - shownW) / 2) / dpr;
  out.top = std::floor((deviceH - shownH) / 2) / dpr;
  out.width = shownW / dpr;
  out.height = shownH / dpr;
  return out;
}

Vec2 WindowToCanvas(double x, double y, const PageLayout& layout, int logicalW, int logicalH,
                    int stripH) {
  if (!(layout.width > 0) || !(layout.height > 0)) return {0, 0};
  const double frameH = double(logicalH + stripH);
  const double cx = (x - layout.left) * logicalW / layout.width;
  const double fromTop = (y - layout.top) * frameH / layout.height;
  // Flips y and leaves it unclamped. With logicalH 360 and stripH 40, the canvas's top edge gives
  // 360, the strip's top 0 and its bottom -40.
  return {float(cx), float(double(logicalH) - fromTop)};
}

Vec2 CanvasToWindow(Vec2 canvas, const PageLayout& layout, int logicalW, int logicalH, int stripH) {
  if (logicalW <= 0 || logicalH + stripH <= 0) return {0, 0};
  const double frameH = double(logicalH + stripH);
  const double x = layout.left + double(canvas.x) * layout.width / logicalW;
  const double y = layout.top + (double(logicalH) - double(canvas.y)) * layout.height / frameH;
  return {float(x), float(y)};
}

std::string KeyNameOfCode(const std::string& code) {
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 &&
      std::isupper(static_cast<unsigned char>(code[3])))
    return code.substr(3);
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 &&
      std::isdigit(static_cast<unsigned char>(code[5])))
    return code.substr(5);
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    const int n = std::atoi(code.c_str() + 1);
    // Comparing the number written back refuses what atoi lets through: "F01" and "F1x" both read
    // as 1, but neither equals "1" after the F.
    if (n >= 1 && n <= 12 && std::to_string(n) == code.substr(1)) return code;
  }
  struct Pair {
    const char* code;
    const char* name;
  };
  static const Pair kNames[] = {
      {"ArrowLeft", "Left"},
      {"ArrowRight", "Right"},
      {"ArrowUp", "Up"},
      {"ArrowDown", "Down"},
      {"Space", "Space"},
      {"Enter", "Return"},
      {"NumpadEnter", "Keypad Enter"},
      {"Escape", "Escape"},
      {"Backspace", "Backspace"},
      {"Tab", "Tab"},
      {"ShiftLeft", "Left Shift"},
      {"ShiftRight", "Right Shift"},
      {"ControlLeft", "Left Ctrl"},
      {"ControlRight", "Right Ctrl"},
      {"AltLeft", "Left Alt"},
      {"AltRight", "Right Alt"},
      {"BrowserBack", "AC Back"},
      {"Delete", "Delete"},
      {"Home", "Home"},
      {"End", "End"},
      {"PageUp", "PageUp"},
      {"PageDown", "PageDown"},
  };
  for (const Pair& p : kNames)
    if (code == p.code) return p.name;
  return "";
}

bool IsTypedCharacter(const std::string& key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  if (lead < 0x80) return key.size() == 1 && lead >= 0x20 && lead != 0x7f;
  size_t length = 0;
  // The lead byte's high bits give the sequence's length: 0xe3 means 3 bytes. A stray continuation
  // byte such as 0x80 matches none and leaves 0.
  if ((lead & 0xe0) == 0xc0) length = 2;
  else if ((lead & 0xf0) == 0xe0) length = 3;
  else if ((lead & 0xf8) == 0xf0) length = 4;
  if (length == 0 || key.size() != length) return false;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(key[i]) & 0xc0) != 0x80) return false;
  return true;
}

std::string LanguageOfTag(const std::string& tag) {
  // Without a separator find_first_of gives npos, and substr then takes the whole tag.
  std::string language = tag.substr(0, tag.find_first_of("-_"));
  for (char& c : language) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool letters =
      !language.empty() &&
      std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return letters ? language : "en";
}

// The remainder is taken first, so labs sees only -13 to 13 and cannot overflow: 20 gives 7, -3
// gives 4.
int FingerIdOfTouch(long identifier) { return 1 + int(std::labs(identifier % 14)); }

}  // namespace qf::web
