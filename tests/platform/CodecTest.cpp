// The PNG codec reads what it wrote, and refuses broken files with a reason, never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/PngCodec.h"

namespace qf {
namespace {

TEST(PngCodec, ReadsWhatItWritesAndRefusesBrokenFiles) {
  const int w = 5, h = 3;
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 16 + 15)});
  std::vector<uint8_t> png = EncodePng(w, h, rgba.data());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  RgbaPixels back;
  std::string why;
  ASSERT_TRUE(DecodePng(png, back, why)) << why;
  EXPECT_EQ(back.width, w);
  EXPECT_EQ(back.height, h);
  EXPECT_EQ(back.rgba, rgba) << "semi-transparent pixels come back unchanged";

  EXPECT_TRUE(EncodePng(0, 3, rgba.data()).empty());
  for (size_t n : {size_t(0), size_t(7), size_t(20), png.size() / 2}) {
    RgbaPixels out;
    why.clear();
    EXPECT_FALSE(DecodePng(std::span(png.data(), n), out, why)) << n;
    EXPECT_NE(why.find("PNG"), std::string::npos) << n << ": " << why;
  }
  std::string garbage = "GIF89a not a png at all";
  EXPECT_FALSE(DecodePng(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size()), back, why));
}

}  // namespace
}  // namespace qf
