// The main scene's frame costs without Google Benchmark: N frames of a run, each timed for its
// logic and for its drawing by the plain renderer, by the game's (as in the game: again only
// what changed since its last frame) and by the game's from nothing; the medians as one JSON
// line. Usage: bench_render_frames [FRAMES]
#include <cstdio>
#include <cstdlib>

#include "MainSceneBench.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  const qf::bench::FrameCosts c = qf::bench::MeasureMainSceneFrames(frames);
  std::printf(
      "{\"frames\":%d,\"sprites\":%.1f,\"texts\":%.1f,\"logic_ms\":%.4f,"
      "\"reference_draw_ms\":%.4f,\"fast_draw_ms\":%.4f,\"fast_whole_draw_ms\":%.4f,"
      "\"reference_frame_ms\":%.4f,\"fast_frame_ms\":%.4f}\n",
      c.frames, c.sprites, c.texts, c.logicMs, c.referenceDrawMs, c.fastDrawMs, c.fastWholeDrawMs,
      c.ReferenceFrameMs(), c.FastFrameMs());
  return 0;
}
