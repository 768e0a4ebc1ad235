#pragma once
// The page's arithmetic, in plain C++ (no browser in it, so the desktop tests check it): where
// the game's canvas lies in the browser's window, how a touch or a click there becomes a canvas
// position, which key the game hears for a key of the page, and the browser's first language.
#include <string>

#include "platform/core/Math.h"

namespace qf::web {

// Where the canvas (its backing store of canvasW x canvasH pixels, laid out at one CSS pixel a
// pixel) is shown in a window of viewW x viewH CSS pixels at devicePixelRatio dpr: scaled by
// `scale` CSS pixels a canvas pixel from its top-left corner, moved to (left, top) in CSS pixels.
// The scale is a whole number of device pixels a canvas pixel, the largest that fits, so every
// canvas pixel is a square of whole device pixels; a window too small for one device pixel a
// pixel shrinks the canvas to fit. The canvas is centred, on whole device pixels.
struct PageLayout {
  double scale = 1;              // CSS pixels per canvas pixel
  int devicePixels = 1;          // device pixels per canvas pixel (0 when shrunk below one)
  double left = 0, top = 0;      // CSS pixels
  double width = 0, height = 0;  // what the canvas covers, CSS pixels
};
PageLayout FitCanvas(double viewW, double viewH, double dpr, int canvasW, int canvasH);

// A point of the window (CSS pixels from its top-left corner, as a touch or a click gives it)
// in canvas units: origin at the bottom-left of the game's picture, y up. The canvas shows the
// game's picture (logicalW x logicalH) with the banner's strip of stripH rows below it.
Vec2 WindowToCanvas(double x, double y, const PageLayout& layout, int logicalW, int logicalH,
                    int stripH);
// And back: a canvas point in window CSS pixels (where the page puts its text field).
Vec2 CanvasToWindow(Vec2 canvas, const PageLayout& layout, int logicalW, int logicalH, int stripH);

// The game's name (the SDL name the desktop gives it) of a key by its KeyboardEvent.code
// ("ArrowLeft" -> "Left", "KeyA" -> "A", "Enter" -> "Return"); "" for a key the game has no
// name for.
std::string KeyNameOfCode(const std::string& code);

// Whether a KeyboardEvent.key is a character typed (one printable character, in UTF-8) rather
// than the name of a key ("Shift", "ArrowLeft", "Dead").
bool IsTypedCharacter(const std::string& key);

// The language of a browser's language tag ("ja-JP" -> "ja", "en" -> "en"); "en" when the tag
// names none.
std::string LanguageOfTag(const std::string& tag);

// The number the game knows a finger by, from the browser's touch identifier (1..14, as the
// desktop numbers its fingers; 0 is the mouse).
int FingerIdOfTouch(long identifier);

}  // namespace qf::web
