#pragma once
// PNG pictures in memory, to and from 8-bit RGBA (stb_image and stb_image_write). Standard C++
// only: reading and writing the files is the caller's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qf {

struct RgbaPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4 bytes, rows top to bottom, straight alpha
};

// The largest side of a picture read or written.
constexpr int MAX_PNG_SIDE = 16384;

// Any PNG (grey, palette, RGB, with or without alpha, 8 or 16 bits) as 8-bit RGBA. A broken
// file, or one with a side over `maxSide`, gives false and the reason in `why` (the size is read
// from the header, before any pixel is decoded).
bool DecodePng(std::span<const uint8_t> bytes, RgbaPixels& out, std::string& why,
               int maxSide = MAX_PNG_SIDE);
// An RGBA PNG of the pixels; empty when the picture is empty or too large.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);

}  // namespace qf
