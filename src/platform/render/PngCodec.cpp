/*
 * Turns PNG bytes into RGBA pixels and back, with both stb libraries compiled privately into this
 * unit. DecodePng checks length, header and size in that order before it lets stb decode.
 * EncodePng collects stb's output in a vector and reports failure by returning it empty.
 */
#include "platform/render/PngCodec.h"

#include <cstring>
#include <limits>

// Only the PNG parts of the stb libraries, working on memory alone.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace qf {

namespace {

// Pictures larger than this are refused before anything is allocated for them.

}  // namespace

bool DecodePng(std::span<const uint8_t> bytes, RgbaPixels& out, std::string& why, int maxSide) {
  // stb takes the length as an int, so a longer buffer has to be refused before the cast below.
  if (bytes.size() > size_t(std::numeric_limits<int>::max())) {
    why = "the file is too large";
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = int(bytes.size()), w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    const char* reason = stbi_failure_reason();
    why = std::string("not a readable PNG: ") + (reason ? reason : "unknown error");
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    why = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
          std::to_string(maxSide) + "x" + std::to_string(maxSide);
    return false;
  }
  // The 4 asks for four channels whatever the file holds; `channels` still receives the file's own
  // count.
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    why = std::string("not a readable PNG: ") + (reason ? reason : "unknown error");
    return false;
  }
  out.width = w;
  out.height = h;
  // `out` is written only from here on, so a failed decode leaves it as it was. The buffer belongs
  // to stb and is freed after the copy.
  out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 || width > MAX_PNG_SIDE || height > MAX_PNG_SIDE || !rgba)
    return out;
  // stb calls back through a plain function pointer, so the lambda captures nothing and gets the
  // vector as its context.
  auto append = [](void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    const auto* b = static_cast<const uint8_t*>(data);
    v->insert(v->end(), b, b + size);
  };
  // The last argument is the bytes from one row to the next: rows are packed without padding.
  if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba, width * 4)) out.clear();
  return out;
}

}  // namespace qf
