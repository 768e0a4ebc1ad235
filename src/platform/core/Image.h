#pragma once
#include <cstdint>
#include <vector>

namespace qf {

// An RGBA picture in memory (8 bits per channel, straight alpha, rows top to bottom).
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAABBGGRR in memory order R, G, B, A (little-endian)
};

}  // namespace qf
