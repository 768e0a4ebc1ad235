#pragma once
// The game's renderer against the plain one on the frame as it stands, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace qf::test {

// Draws the frame as it stands with the engine's renderer, the game's (which draws again into
// the window only what changed since its last frame there), and with a plain renderer of its own
// into a window filled with junk first, so that it cannot lean on what the other left. Then puts
// the game's frame back into the window, where the game's renderer finds it next time, and
// compares the two windows and the two game pictures. With `fromJunk` the game's renderer
// forgets its last frame and draws the whole frame into junk as well.
inline ::testing::AssertionResult FastDrawsAsPlain(bool fromJunk = false) {
  Engine& e = Engine::Get();
  Renderer& game = *e.renderer;
  game.SetMode(RendererMode::Fast);
  if (fromJunk) {
    game.ForgetLastFrame();
    e.ResizeLogical();
    std::fill(e.window.pixels.begin(), e.window.pixels.end(), 0x0f1e2d3cu);
  }
  game.Draw(e);
  const std::vector<uint32_t> fast = e.window.pixels;
  const std::vector<uint32_t> fastPicture = e.GamePicture().pixels;
  Renderer plainRenderer;
  plainRenderer.SetMode(RendererMode::Reference);
  std::fill(e.window.pixels.begin(), e.window.pixels.end(), 0x5a3c1e7fu);
  plainRenderer.Draw(e);
  const std::vector<uint32_t> plain = e.window.pixels;
  const std::vector<uint32_t> plainPicture = e.GamePicture().pixels;
  e.window.pixels = fast;
  if (plain.size() != fast.size()) return ::testing::AssertionFailure() << "window sizes differ";
  size_t differing = 0, firstAt = 0;
  for (size_t i = plain.size(); i-- > 0;)
    if (plain[i] != fast[i]) {
      ++differing;
      firstAt = i;
    }
  if (differing == 0) {
    if (plainPicture != fastPicture)
      return ::testing::AssertionFailure() << "the game's pictures differ";
    return ::testing::AssertionSuccess();
  }
  const size_t w = size_t(std::max(1, e.window.width));
  return ::testing::AssertionFailure()
         << differing << " pixels differ; the first at (" << firstAt % w << ", " << firstAt / w
         << "): plain " << std::hex << plain[firstAt] << ", fast " << fast[firstAt];
}

}  // namespace qf::test
