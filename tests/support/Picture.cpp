/*
 * Turns a PNG file or the headless surface into one row-by-row array of colours, which the pixel
 * and region queries then read. Both sources go through the same conversion, so checks work alike
 * on either. Failed loads and positions outside the picture give empty, black or zero results
 * instead of errors.
 */
#include "support/Picture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/App.h"
#include "platform/core/Sprite.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/render/Png.h"

namespace qf::test {

namespace {

// 0xAABBGGRR, as the engine keeps its pictures
Rgb FromRaw(uint32_t raw) {
  // Red is the lowest byte and alpha is dropped: 0xFF336699 gives r = 153, g = 102, b = 51.
  return {int(raw & 0xff), int((raw >> 8) & 0xff), int((raw >> 16) & 0xff)};
}

}  // namespace

Picture Picture::Load(const std::string& path) {
  Picture p;
  std::string why;
  const std::shared_ptr<Image> img = LoadPng(path, &why);
  if (!img) return p;
  p.mW = img->width;
  p.mH = img->height;
  p.mPixels.resize(img->pixels.size());
  for (size_t i = 0; i < p.mPixels.size(); ++i) p.mPixels[i] = FromRaw(img->pixels[i]);
  return p;
}

Picture Picture::Of(const HeadlessApp& app) {
  Picture p;
  p.mW = app.SurfaceWidth();
  p.mH = app.SurfaceHeight();
  p.mPixels.resize(size_t(p.mW) * size_t(p.mH));
  for (int y = 0; y < p.mH; ++y)
    for (int x = 0; x < p.mW; ++x)
      p.mPixels[size_t(y) * size_t(p.mW) + size_t(x)] = FromRaw(app.RawPixelAt(x, y));
  return p;
}

Rgb Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= mW || y >= mH) return {};
  return mPixels[size_t(y) * size_t(mW) + size_t(x)];
}

double Picture::Share(int x, int y, int w, int h, Rgb colour, int tolerance) const {
  // The tolerance is inclusive and applies to each channel separately: with 6, a channel of 100
  // accepts 94 to 106.
  return Share(x, y, w, h, [&](Rgb c) {
    return std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
           std::abs(c.b - colour.b) <= tolerance;
  });
}

double Picture::Share(int x, int y, int w, int h, const std::function<bool(Rgb)>& match) const {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, mW), y1 = std::min(y + h, mH);
  // Also keeps the division below from dividing by zero.
  if (x1 <= x0 || y1 <= y0) return 0;
  long matching = 0;
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) matching += match(At(px, py)) ? 1 : 0;
  // Divides by the clipped area, so parts outside the picture do not lower the share.
  return double(matching) / double(long(x1 - x0) * long(y1 - y0));
}

}  // namespace qf::test
