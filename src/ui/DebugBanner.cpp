/*
 * Counts Update calls against the real-time clock and, once at least half a second has passed,
 * turns the count into a rate; the text is rewritten on every call.
 */
#include "ui/DebugBanner.h"

#include <charconv>

#include "persistence/Global.h"
#include "platform/core/Node.h"
#include "platform/core/Time.h"
#include "platform/core/Wiring.h"

namespace qf {

void DebugBanner::Start() {
  if (!Global::Instance().IsDebug()) GetNode()->SetActive(false);
}

void DebugBanner::Update(float) { UpdateDebugBanner(); }

void DebugBanner::UpdateDebugBanner() {
  ++mFrameCount;
  const float now = static_cast<float>(Time::RealtimeSinceStartup());
  const float elapsed = now - mPrevTime;
  // The real span divides the count, not a fixed 0.5: 30 frames over 0.6 s give 50.
  if (elapsed >= 0.5f) {
    mFps = static_cast<float>(mFrameCount) / elapsed;
    mFrameCount = 0;
    mPrevTime = static_cast<float>(Time::RealtimeSinceStartup());
  }
  UpdateText();
}

std::string DebugBanner::FpsText(float fps) {
  // The shortest form that reads back as the same float, as a float prints by default.
  char buf[32];
  // Fixed format rules out an exponent; a failed conversion is shown as "0".
  const auto res = std::to_chars(buf, buf + sizeof buf, fps, std::chars_format::fixed);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr);
}

void DebugBanner::UpdateText() { TEXT_DEBUG->SetText("FPS:" + FpsText(mFps)); }

void DebugBanner::CheckWiring(WiringCheck& w) const { w.need(TEXT_DEBUG, "TEXT_DEBUG"); }

}  // namespace qf
