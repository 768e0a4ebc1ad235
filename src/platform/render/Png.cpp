#include "platform/render/Png.h"

#include <cstring>
#include <filesystem>

#include "platform/core/App.h"
#include "platform/core/Log.h"
#include "platform/core/Sprite.h"
#include "platform/render/PngCodec.h"
#include "platform/services/Files.h"

namespace qf {

std::shared_ptr<Image> LoadPng(const std::string& path, std::string* why, int maxSide) {
  std::string reason;
  auto bytes = Files::ReadAll(path);
  RgbaPixels rgba;
  if (!bytes) reason = Files::LastError();
  if (bytes && DecodePng(*bytes, rgba, reason, maxSide)) {
    auto img = std::make_shared<Image>();
    img->width = rgba.width;
    img->height = rgba.height;
    img->pixels.resize(size_t(rgba.width) * size_t(rgba.height));
    std::memcpy(img->pixels.data(), rgba.rgba.data(), rgba.rgba.size());
    return img;
  }
  if (why) *why = reason;
  return nullptr;
}

bool SavePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // the pixels are R, G, B, A bytes in memory order already
  std::vector<uint8_t> png =
      EncodePng(image.width, image.height, reinterpret_cast<const uint8_t*>(image.pixels.data()));
  if (png.empty()) {
    Log::Debug("screenshot ", path, ": cannot encode a ", image.width, "x", image.height,
               " picture");
    return false;
  }
  // Written as the saves are: next to the target, synced, then renamed over it, so that nobody
  // sees half a picture and a write the disk did not take (a full disk) keeps the older file.
  const std::string tmp = path + ".tmp";
  if (!Files::WriteAll(tmp, png, true) || !Files::Rename(tmp, path)) {
    Log::Debug("screenshot ", path, ": ", Files::LastError());
    Files::Delete(tmp);
    return false;
  }
  return true;
}

}  // namespace qf
