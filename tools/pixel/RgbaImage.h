#pragma once
// A plain RGBA picture, and reading and writing it as PNG (through the game's PNG codec).
#include <string>
#include <vector>

#include "pixel/Palette.h"
#include "pixel/PixelImage.h"

namespace qf {

class RgbaImage {
 public:
  RgbaImage() = default;
  RgbaImage(int w, int h) : mW(w), mH(h), mPix(static_cast<size_t>(w) * h) {}

  int Width() const { return mW; }
  int Height() const { return mH; }
  Rgba At(int x, int y) const {
    return Inside(x, y) ? mPix[static_cast<size_t>(y) * mW + x] : Rgba{};
  }
  void Set(int x, int y, Rgba c) {
    if (Inside(x, y)) mPix[static_cast<size_t>(y) * mW + x] = c;
  }
  void Fill(int x, int y, int w, int h, Rgba c);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < mW && y < mH; }
  // Draws a palette picture at (x, y), every pixel as a scale x scale block.
  void Draw(const PixelImage& img, const Palette& pal, int x, int y, int scale = 1);
  // Copies a rectangle of another picture, alpha-blended, scaled up by an integer.
  void Blit(const RgbaImage& src, int sx, int sy, int w, int h, int dx, int dy, int scale = 1);

  // Both throw AssetError on failure.
  void SavePng(const std::string& path) const;
  static RgbaImage LoadPng(const std::string& path);

 private:
  int mW = 0, mH = 0;
  std::vector<Rgba> mPix;
};

}  // namespace qf
