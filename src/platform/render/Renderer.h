#pragma once
// The software renderer: draws the world (under the main camera) and then every canvas into the
// engine's logical RGBA surface. The SDL backend shows the same surface, scaled up.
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
  // The fast renderer keeps the last frame and draws again only the bands of rows that changed;
  // after this call the next frame is drawn whole (a measure of a frame drawn from nothing).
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
