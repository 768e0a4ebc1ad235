#pragma once
// Internal: the plain renderer, kept as the measure of the fast one (Renderer.cpp). Both draw
// the same frame into the engine's window picture and copy the game's part to its surface; a
// test holds them to the same bytes in every scene, and the benches run them side by side.
namespace qf {

class Engine;

void DrawReference(Engine& e, int& spritesDrawn, int& textsDrawn);

}  // namespace qf
