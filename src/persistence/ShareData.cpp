/*
 * Resets the shared run-time values by assigning a fresh object, and scales stored hundredths to
 * floats.
 */
#include "persistence/ShareData.h"

namespace qf {

void ShareData::InitShareData() { *this = ShareData{}; }

void ShareData::SetFlashSetting(int timeValue, int brightnessValue) {
  mFlashTime = static_cast<float>(timeValue) / 100.0f;
  mFlashBrightness = static_cast<float>(brightnessValue) / 100.0f;
}

}  // namespace qf
