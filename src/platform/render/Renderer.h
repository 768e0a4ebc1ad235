#pragma once
// The software renderer: draws the world (under the main camera) and then every canvas into the
// engine's window picture (the game's, then the banner's strip). The backends show it, scaled up.
#include <memory>

#include "platform/core/Sprite.h"

namespace qf {

class Engine;

enum class RendererMode {
  Fast,       // the renderer of the game: span copies, pixel runs, nothing worked out twice
  Reference,  // the plain renderer it must match byte for byte, every pixel on its own
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  void Draw(Engine& engine);
  void SetMode(RendererMode mode) { mode_ = mode; }
  RendererMode Mode() const { return mode_; }
  // The fast renderer draws into the engine's window picture again only the tiles whose pictures
  // changed since its last frame, which the window holds until the next. Whoever else writes
  // into the window (a test, another renderer) calls this first, or puts the last frame back;
  // the next frame is then drawn whole (also a measure of a frame drawn from nothing). Drawing in
  // the reference mode forgets it too.
  void ForgetLastFrame();
  // Statistics of the last frame.
  int SpritesDrawn() const { return sprites_; }
  int TextsDrawn() const { return texts_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  RendererMode mode_ = RendererMode::Fast;
  int sprites_ = 0;
  int texts_ = 0;
};

}  // namespace qf
