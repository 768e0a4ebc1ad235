/*
 * Runs a share as a small state machine resumed by the routine system: the first Step requests the
 * capture, later ones count frames and look for the file, and the last calls the share sheet.
 */
#include "services/ShareRoutine.h"

#include <exception>
#include <memory>

#include "core/GameConst.h"
#include "persistence/Global.h"
#include "platform/core/Log.h"
#include "platform/core/System.h"
#include "platform/services/Files.h"
#include "platform/services/ShareSheet.h"

namespace qf {

RoutineId ShareRoutine::Start(Node* owner) {
  // The lambda holds the shared pointer, so the state lives as long as the routine keeps its
  // callback.
  auto routine = std::make_shared<ShareRoutine>();
  return Routines::Start(owner, [routine]() { return routine->Step(); });
}

std::string ShareRoutine::ImagePath() { return Files::PersistentDataPath() + "/" + SS_FILE_NAME; }

std::string ShareRoutine::BuildShareText(bool eng) {
  return std::string(eng ? GameConst::TWEET_TAG_ENG : GameConst::TWEET_TAG_JPN) + "\r\n\r\n[DL]";
}

bool ShareRoutine::Step() {
  if (!mCaptured) {
    // The engine writes the picture once this frame has been drawn, over any older one.
    mImagePath = ImagePath();
    System::CaptureScreenshot(mImagePath);
    mCaptured = true;
    mFrameCount = 0;
    return true;
  }
  ++mFrameCount;
  // The minimum wait matters because a picture from an earlier share has the same path and would
  // pass the existence test at once. At the upper limit sharing goes ahead even if no file was
  // found.
  if (mFrameCount >= GameConst::SS_WAIT_COUNT ||
      (mFrameCount >= MIN_WAIT_COUNT && Files::Exists(mImagePath))) {
    CallShareSheet();
    return false;
  }
  return true;
}

void ShareRoutine::CallShareSheet() {
  const std::string text = BuildShareText(Global::Instance().IsEnglish());
  std::string error;
  bool ok = false;
  // Exceptions end here as a log entry, so Step still returns false and the routine finishes.
  try {
    ok = ShareSheet::Share(text, GameConst::APP_URL_REDIRECT_SHORT, mImagePath, &error);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  if (!ok) Log::Debug("tovek tweet ex : \r\n", error);
}

}  // namespace qf
