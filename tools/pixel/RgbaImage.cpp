/*
 * Paints solid blocks, palette pictures and alpha-blended copies into a pixel buffer, and moves
 * that buffer to and from PNG files. The drawing code ends in Set, which ignores coordinates
 * outside the picture, and Blit reads through At, which gives a default pixel there, so callers
 * may draw partly over an edge without clipping first. SavePng and LoadPng report a failed encode,
 * write, open or decode as AssetError.
 */
#include "pixel/RgbaImage.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AssetError.h"
#include "platform/render/PngCodec.h"

namespace qf {

void RgbaImage::Fill(int x0, int y0, int w, int h, Rgba c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
}

void RgbaImage::Draw(const PixelImage& img, const Palette& pal, int x0, int y0, int scale) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      char c = img.At(x, y);
      // Skipped before the palette lookup, so whatever the picture already holds shows through.
      if (c == '.') continue;
      Fill(x0 + x * scale, y0 + y * scale, scale, scale, pal.Color(c));
    }
}

void RgbaImage::Blit(const RgbaImage& src, int sx, int sy, int w, int h, int dx, int dy,
                     int scale) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba s = src.At(sx + x, sy + y);
      if (s.a == 0) continue;
      for (int yy = 0; yy < scale; ++yy)
        for (int xx = 0; xx < scale; ++xx) {
          int px = dx + x * scale + xx, py = dy + y * scale + yy;
          Rgba d = At(px, py);
          // Integer mix weighted by the source alpha: with s.a = 128, 200 over 100 gives (200 *
          // 128 + 100 * 127) / 255 = 150.
          auto mix = [&](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>((a * s.a + b * (255 - s.a)) / 255);
          };
          // Alpha takes the larger value, so a translucent source never makes an opaque pixel
          // see-through.
          Set(px, py,
              Rgba{mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b),
                   static_cast<uint8_t>(std::max<int>(d.a, s.a))});
        }
    }
}

void RgbaImage::SavePng(const std::string& path) const {
  std::error_code ec;
  // A failure here is not reported by itself; it shows up when the file cannot be written below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::vector<uint8_t> rgba(static_cast<size_t>(mW) * static_cast<size_t>(mH) * 4);
  for (int y = 0; y < mH; ++y)
    for (int x = 0; x < mW; ++x) {
      Rgba c = At(x, y);
      uint8_t* p =
          &rgba[(static_cast<size_t>(y) * static_cast<size_t>(mW) + static_cast<size_t>(x)) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  std::vector<uint8_t> png = EncodePng(mW, mH, rgba.data());
  if (png.empty())
    throw AssetError(path, 0,
                     "cannot encode a " + std::to_string(mW) + "x" + std::to_string(mH) + " PNG");
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Tested after the flush, so a failed open and a failed write both end here.
  if (!f.flush()) throw AssetError(path, 0, "cannot write the PNG");
}

RgbaImage RgbaImage::LoadPng(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw AssetError(path, 0, "cannot read the PNG: cannot open the file");
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  RgbaPixels pixels;
  std::string why;
  if (!DecodePng(bytes, pixels, why)) throw AssetError(path, 0, "cannot read the PNG: " + why);
  RgbaImage img(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x) {
      const uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * static_cast<size_t>(pixels.width) +
                                       static_cast<size_t>(x)) *
                                      4];
      img.Set(x, y, Rgba{p[0], p[1], p[2], p[3]});
    }
  return img;
}

}  // namespace qf
