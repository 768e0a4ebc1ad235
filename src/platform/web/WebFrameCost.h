#pragma once
// What the page's last frame cost, in parts, for the page's bench (Module.qfFrameCost()): the
// game's frame less what the page adds to it, the page's sound, the present and the storage
// push. Read with the page's clock (performance.now(), which Chromium gives to 5 µs on a
// cross-origin isolated page and to 0.1 ms on any other).
namespace qf::web {

struct FrameCost {
  double frameMs = 0;    // the whole frame, from the main loop's call to the storage push's end
  double soundMs = 0;    // the page's sound: ended voices forgotten, sources played into samples
  double presentMs = 0;  // the picture put on the canvas
  double storageMs = 0;  // the data folder pushed to the browser's storage after a change
  // the game's own frame: input, every component's step, the drawing, routines
  double GameMs() const { return frameMs - soundMs - presentMs - storageMs; }
};

// Begins measuring a frame; what was added since the last one (a push when the page hid, say)
// is dropped.
void BeginFrameCost();
// The frame being measured; its parts add their time to it.
FrameCost& CurrentFrameCost();
// Ends the frame: it becomes the last frame's cost.
void EndFrameCost();
// Gives the page Module.qfFrameCost(): the last frame's parts in milliseconds
// ({frame, game, sound, present, storage}).
void PublishFrameCost();

}  // namespace qf::web
