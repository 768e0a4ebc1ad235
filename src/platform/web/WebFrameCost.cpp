/*
 * Times one frame in parts and keeps the last whole frame's figures for the page to read. Between
 * BeginFrameCost and EndFrameCost other code adds its time to gCurrent, and the end copies the
 * totals into gLast, so the page reads finished figures.
 */
#include "platform/web/WebFrameCost.h"

#include <emscripten.h>

namespace qf::web {

namespace {

FrameCost gCurrent;
double gStartMs = 0;
// the last whole frame's parts, in the order Module.qfFrameCost() reads them
double gLast[5] = {0, 0, 0, 0, 0};

}  // namespace

void BeginFrameCost() {
  gCurrent = FrameCost{};
  gStartMs = emscripten_get_now();
}

FrameCost& CurrentFrameCost() { return gCurrent; }

void EndFrameCost() {
  gCurrent.frameMs = emscripten_get_now() - gStartMs;
  gLast[0] = gCurrent.frameMs;
  gLast[1] = gCurrent.GameMs();
  gLast[2] = gCurrent.soundMs;
  gLast[3] = gCurrent.presentMs;
  gLast[4] = gCurrent.storageMs;
}

}  // namespace qf::web

extern "C" EMSCRIPTEN_KEEPALIVE const double* qf_web_frame_cost() { return qf::web::gLast; }

// clang-format off
EM_JS(void, qf_web_publish_frame_cost, (), {
  Module.qfFrameCost = function() {
    // The function returns a byte address, while HEAPF64 counts in doubles of 8 bytes: address
    // 4096 is index 512.
    var at = _qf_web_frame_cost() >> 3;
    return {frame: HEAPF64[at], game: HEAPF64[at + 1], sound: HEAPF64[at + 2],
            present: HEAPF64[at + 3], storage: HEAPF64[at + 4]};
  };
});
// clang-format on

namespace qf::web {

void PublishFrameCost() { qf_web_publish_frame_cost(); }

}  // namespace qf::web
