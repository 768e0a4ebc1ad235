#pragma once
// Sharing a finished run: capture the screen to "quilbyfardon_ss.png" in the data folder, wait
// until the picture is there (at least 5 frames, at most 120), then hand the hashtags, the
// download link and the picture to the share sheet. The world's share button starts it
// (WorldManager::Tweet -> ShareRoutine::Start(GetNode())); it ends by itself or with its owner.
#include <string>

#include "platform/core/Node.h"
#include "platform/core/Routine.h"

namespace qf {

class ShareRoutine {
 public:
  static constexpr const char* SS_FILE_NAME = "quilbyfardon_ss.png";
  // Frames after the capture from which an existing picture is taken as written.
  static constexpr int MIN_WAIT_COUNT = 5;

  // Starts a share routine owned by `owner` (nullptr: the scene).
  static RoutineId Start(Node* owner);

  // "<data folder>/quilbyfardon_ss.png".
  static std::string ImagePath();
  // The hashtags, a blank line and "[DL]"; the link travels separately.
  static std::string BuildShareText(bool eng);

  // One resumption, once per frame after drawing; false once the share sheet has been called.
  bool Step();
  int FrameCount() const { return mFrameCount; }

 private:
  void CallShareSheet();

  bool mCaptured = false;
  int mFrameCount = 0;
  std::string mImagePath;
};

}  // namespace qf
