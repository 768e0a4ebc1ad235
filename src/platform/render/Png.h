#pragma once
// Internal: PNG files as engine pictures (screenshots out, sheets and shared pictures in).
#include <memory>
#include <string>

#include "platform/core/Sprite.h"
#include "platform/render/PngCodec.h"

namespace qf {

// Reads a PNG file into an RGBA picture; nullptr and the reason in `why` when it cannot.
// A picture wider or taller than `maxSide` is refused before it is decoded.
std::shared_ptr<Image> LoadPng(const std::string& path, std::string* why,
                               int maxSide = MAX_PNG_SIDE);
// Writes the picture as PNG (next to the target, then renamed). False when it cannot be written.
bool SavePng(const Image& image, const std::string& path);

}  // namespace qf
