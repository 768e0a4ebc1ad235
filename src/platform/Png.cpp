/*
 * Saves an Image as a PNG through SDL_image, logging a failed save or rename.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "platform/App.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Sprite.h"

namespace qf {

bool SavePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // ec goes unread and only keeps this call from throwing; a folder that could not be made shows
  // up as a failed save below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The surface borrows the pixels, so image must outlive it. The pitch is in bytes: 200 pixels
  // make rows of 800.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  // Write next to the target and rename, so that nobody sees half a picture.
  std::string tmp = path + ".tmp";
  bool ok = IMG_SavePNG(s, tmp.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!ok) {
    Log::Debug("screenshot ", path, ": ", IMG_GetError());
    return false;
  }
  if (!Files::Rename(tmp, path)) {
    Log::Debug("screenshot ", path, ": ", Files::LastError());
    return false;
  }
  return true;
}

}  // namespace qf
