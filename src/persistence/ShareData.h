#pragma once

#include "tower/MonsterId.h"

namespace qf {

// Run-time data shared between screens and services; never written to disk.
// The save store fills the flash and monster fields from the player record at start-up.
class ShareData {
 public:
  float mFlashTime = 0.5f;                              // flash length in seconds
  float mFlashBrightness = 0.5f;                        // peak flash opacity, 0..1
  MonsterId::ID mFavariteMonsterId = MonsterId::PLANT;  // favoured by the equipped armor
  MonsterId::ID mHateMonsterId = MonsterId::ZERO;       // disliked by the equipped weapon
  bool mRankingDataDownloadReserveFlg = false;          // a ranking download is requested
  bool mRankingDataDownloadFinishFlg = false;           // a ranking download has finished
  bool mRankingDataSendFinishFlg = false;               // the server confirmed the sent score
  bool mRankingDataSendFailFlg = false;  // a score send ended without the server's confirmation
  // The answer to the download of a ranking row's run (MyBackendManager::DownloadRunData): its
  // bytes came, the row keeps no run, or no answer came. One is set per download.
  bool mRunDataDownloadFinishFlg = false;
  bool mRunDataNotFoundFlg = false;
  bool mRunDataDownloadFailFlg = false;

  // Back to the creation values.
  void InitShareData();
  // Record values are hundredths (75 -> 0.75).
  void SetFlashSetting(int timeValue, int brightnessValue);
};

}  // namespace qf
