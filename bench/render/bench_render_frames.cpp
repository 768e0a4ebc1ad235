// The main scene's frame costs without Google Benchmark: N frames of a run, each timed for its
// logic and its drawing by the game's renderer as in the game (again only what changed since
// its last frame); then the same N frames again, each drawn by the plain renderer and by the
// game's from nothing; the medians as one JSON line.
// Usage: bench_render_frames [FRAMES] [--game-only]
// --game-only: times only the logic and the game's renderer as in the game, for a profiler
// (the plain renderer's figures are then 0).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MainSceneBench.h"

int main(int argc, char** argv) {
  int frames = 600;
  bool gameOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--game-only") == 0) {
      gameOnly = true;
    } else {
      frames = std::max(1, std::atoi(argv[i]));
    }
  }
  const qf::bench::FrameCosts c = qf::bench::MeasureMainSceneFrames(frames, 60, "", gameOnly);
  std::printf(
      "{\"frames\":%d,\"sprites\":%.1f,\"texts\":%.1f,\"logic_ms\":%.4f,"
      "\"reference_draw_ms\":%.4f,\"fast_draw_ms\":%.4f,\"fast_whole_draw_ms\":%.4f,"
      "\"reference_frame_ms\":%.4f,\"fast_frame_ms\":%.4f}\n",
      c.frames, c.sprites, c.texts, c.logicMs, c.referenceDrawMs, c.fastDrawMs, c.fastWholeDrawMs,
      c.ReferenceFrameMs(), c.FastFrameMs());
  return 0;
}
