#include "pixel/RgbaImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>

#include "common/AssetError.h"

namespace qf {

void RgbaImage::Fill(int x0, int y0, int w, int h, Rgba c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
}

void RgbaImage::Draw(const PixelImage& img, const Palette& pal, int x0, int y0, int scale) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      char c = img.At(x, y);
      if (c == '.') continue;
      Fill(x0 + x * scale, y0 + y * scale, scale, scale, pal.Color(c));
    }
}

void RgbaImage::Blit(const RgbaImage& src, int sx, int sy, int w, int h, int dx, int dy, int scale) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba s = src.At(sx + x, sy + y);
      if (s.a == 0) continue;
      for (int yy = 0; yy < scale; ++yy)
        for (int xx = 0; xx < scale; ++xx) {
          int px = dx + x * scale + xx, py = dy + y * scale + yy;
          Rgba d = At(px, py);
          auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * s.a + b * (255 - s.a)) / 255); };
          Set(px, py, Rgba{mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(std::max<int>(d.a, s.a))});
        }
    }
}

void RgbaImage::SavePng(const std::string& path) const {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, mW, mH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surf) throw AssetError(path, 0, std::string("cannot make a surface: ") + SDL_GetError());
  for (int y = 0; y < mH; ++y) {
    auto* row = static_cast<uint8_t*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch;
    for (int x = 0; x < mW; ++x) {
      Rgba c = At(x, y);
      row[x * 4 + 0] = c.r;
      row[x * 4 + 1] = c.g;
      row[x * 4 + 2] = c.b;
      row[x * 4 + 3] = c.a;
    }
  }
  int rc = IMG_SavePNG(surf, path.c_str());
  SDL_FreeSurface(surf);
  if (rc != 0) throw AssetError(path, 0, std::string("cannot write the PNG: ") + IMG_GetError());
}

RgbaImage RgbaImage::LoadPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) throw AssetError(path, 0, std::string("cannot read the PNG: ") + IMG_GetError());
  SDL_Surface* surf = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!surf) throw AssetError(path, 0, std::string("cannot convert the PNG: ") + SDL_GetError());
  RgbaImage img(surf->w, surf->h);
  for (int y = 0; y < surf->h; ++y) {
    auto* row = static_cast<const uint8_t*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch;
    for (int x = 0; x < surf->w; ++x) img.Set(x, y, Rgba{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
  }
  SDL_FreeSurface(surf);
  return img;
}

}  // namespace qf
