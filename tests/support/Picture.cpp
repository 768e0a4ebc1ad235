#include "support/Picture.h"

#include <algorithm>
#include <cstdlib>

#include "platform/App.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace qf::test {

Picture Picture::Load(const std::string& path) {
  Picture p;
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) return p;
  p.mW = w;
  p.mH = h;
  p.mPixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < p.mPixels.size(); ++i) p.mPixels[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2]};
  stbi_image_free(data);
  return p;
}

Picture Picture::Of(const HeadlessApp& app) {
  Picture p;
  p.mW = app.SurfaceWidth();
  p.mH = app.SurfaceHeight();
  p.mPixels.resize(size_t(p.mW) * size_t(p.mH));
  for (int y = 0; y < p.mH; ++y)
    for (int x = 0; x < p.mW; ++x) {
      const uint32_t raw = app.RawPixelAt(x, y);
      p.mPixels[size_t(y) * size_t(p.mW) + size_t(x)] = {int(raw & 0xff), int((raw >> 8) & 0xff),
                                                          int((raw >> 16) & 0xff)};
    }
  return p;
}

Rgb Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= mW || y >= mH) return {};
  return mPixels[size_t(y) * size_t(mW) + size_t(x)];
}

double Picture::Share(int x, int y, int w, int h, Rgb colour, int tolerance) const {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, mW), y1 = std::min(y + h, mH);
  if (x1 <= x0 || y1 <= y0) return 0;
  long near = 0;
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      const Rgb c = At(px, py);
      if (std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
          std::abs(c.b - colour.b) <= tolerance)
        ++near;
    }
  return double(near) / double(long(x1 - x0) * long(y1 - y0));
}

}  // namespace qf::test
