/*
 * Clears the engine's surface to one opaque colour each frame, first fitting it to the logical
 * size, and zeroes the sprite and text counters.
 */
#include "platform/Renderer.h"

#include "platform/Engine.h"

namespace qf {

struct Renderer::Impl {};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

void Renderer::Draw(Engine& e) {
  Image& s = e.surface;
  if (s.width != e.logicalW || s.height != e.logicalH) {
    s.width = e.logicalW;
    s.height = e.logicalH;
    s.pixels.assign(size_t(s.width) * size_t(s.height), 0xff000000u);
  }
  std::fill(s.pixels.begin(), s.pixels.end(), 0xff000000u);
  sprites_ = 0;
  texts_ = 0;
}

}  // namespace qf
