/*
 * Fills, repairs and updates the player's record. InitSystemSaveData builds a new player's record,
 * and ClampLoadedValues brings the values of a loaded one into range. The weapon and armor calls
 * run through the same local helpers: each makes its array whole first, then reads or writes it
 * with a bounds check. The advert calls work from the play count and the interval that AdInterval
 * derives from the guard count, so a change to either moves the next advert.
 */
#include "persistence/SystemSaveData.h"

#include <algorithm>
#include <cstdint>

#include "core/GameConst.h"

namespace qf {

namespace {
constexpr int DEFAULT_BGM_VOLUME = 50;
constexpr int DEFAULT_SE_VOLUME = 50;
constexpr int DEFAULT_FLASH_TIME = 75;
constexpr int DEFAULT_FLASH_BRIGHTNESS = 75;
constexpr int UNLOCK_ARRAY_SIZE = 37;  // WeaponId::NUM == ArmorId::NUM
constexpr int MAX_VOLUME_VALUE = 100;
constexpr int MAX_FLASH_VALUE = 100;
static_assert(static_cast<int>(WeaponId::NUM) == UNLOCK_ARRAY_SIZE);
static_assert(static_cast<int>(ArmorId::NUM) == UNLOCK_ARRAY_SIZE);

// A record from a file may carry any ad-guard count; never let the interval reach 0.
int AdInterval(int adGuardNum) {
  // Added in 64 bits, since a count near the int limit would overflow before the clamp could act.
  // Callers use the result as the divisor of %, so 0 would be undefined behaviour.
  const int64_t interval = static_cast<int64_t>(adGuardNum) + GameConst::AD_INTERSTITIAL_INTERVAL;
  return static_cast<int>(std::clamp<int64_t>(interval, 1, GameConst::MAX_INT_VALUE));
}

// A missing array becomes 37 locked entries. A longer one is left alone, so entries past the
// catalogue survive.
void RepairUnlockArray(std::optional<std::vector<bool>>& array) {
  if (!array) {
    array.emplace(UNLOCK_ARRAY_SIZE, false);
  } else if (array->size() < UNLOCK_ARRAY_SIZE) {
    array->resize(UNLOCK_ARRAY_SIZE, false);  // older, shorter catalogue: keep what is owned
  }
}

// The sign is tested before the cast, because a negative id would turn into a huge size_t. An id
// outside the array reads as not owned.
bool ReadFlag(const std::vector<bool>& array, int id) {
  return id >= 0 && static_cast<size_t>(id) < array.size() && array[static_cast<size_t>(id)];
}

// An id outside the array is ignored; writing never grows it.
void WriteFlag(std::vector<bool>& array, int id, bool flg) {
  if (id >= 0 && static_cast<size_t>(id) < array.size()) array[static_cast<size_t>(id)] = flg;
}

int CountOwned(const std::vector<bool>& array) {
  int n = 0;
  // Starts at 1 because entry 0 is not a real skin, so a full set counts 36. Entries past the
  // catalogue are not counted either.
  for (int i = 1; i < UNLOCK_ARRAY_SIZE; ++i) n += ReadFlag(array, i) ? 1 : 0;
  return n;
}
}  // namespace

// Each part has its own decimal digits, and year % 1000 keeps the largest result at 1999123123,
// which fits an int. Minutes are left out, so records made within the same UTC hour get the same
// number.
int SystemSaveData::CalcBackendUuid2(const std::tm& utc) {
  const int year = utc.tm_year + 1900;
  const int month = utc.tm_mon + 1;
  return 1000000000 + (year % 1000) * 1000000 + (month % 100) * 10000 + (utc.tm_mday % 100) * 100 +
         (utc.tm_hour % 100);
}

void SystemSaveData::InitSystemSaveData() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);

  mBackendUuid1 = 0;
  mBackendUuid2 = CalcBackendUuid2(utc);
  mPenaltyLevel = 0;
  mLanguage = 0;
  mPlayerName.clear();
  mTotalPlayTime = 0;
  mTotalPlayNum = 0;
  mBgmVolume = DEFAULT_BGM_VOLUME;
  mSeVolume = DEFAULT_SE_VOLUME;
  mBestScore = 0;
  mSentScore = 0;
  mInputTypeIndex = 0;
  mFlashTime = DEFAULT_FLASH_TIME;
  mFlashBrightness = DEFAULT_FLASH_BRIGHTNESS;
  mSkinWeaponId = static_cast<int>(WeaponId::BRONZESWORD);
  mSkinArmorId = static_cast<int>(ArmorId::BRONZEARMOR);
  mNewWeaponId = static_cast<int>(WeaponId::ZERO);
  mNewArmorId = static_cast<int>(ArmorId::ZERO);
  mCoinNum = 0;
  mTotalCoinNum = 0;
  // Dropped before the setter runs, which then rebuilds the array as all locked and opens one
  // entry. Without the reset the repair would keep the flags of the old record.
  mWeaponUnlockFlgArray.reset();
  SetWeaponUnlockFlg(WeaponId::BRONZESWORD, true);
  mArmorUnlockFlgArray.reset();
  SetArmorUnlockFlg(ArmorId::BRONZEARMOR, true);
  mMagmaGuardNum = 0;
  mAdGuardNum = 0;
}

void SystemSaveData::AddTotalPlayTime() {
  // Clamped to one below the cap before adding, so the sum cannot overflow: at the cap it drops by
  // one and comes back to the cap. A negative total becomes 1.
  mTotalPlayTime = std::clamp(mTotalPlayTime, 0, GameConst::MAX_INT_VALUE - 1) + 1;
}

void SystemSaveData::AddTotalPlayNum() {
  const int64_t next = static_cast<int64_t>(mTotalPlayNum) + 1;
  mTotalPlayNum = next > GameConst::MAX_INT_VALUE ? 0 : static_cast<int>(next);
}

std::string SystemSaveData::CutPlayerName(const std::string& name) {
  int chars = 0;
  // Cuts at the byte where character 33 starts, so the last kept character has all its bytes. A
  // name of 40 three-byte characters is cut at byte 96.
  for (size_t i = 0; i < name.size(); ++i) {
    // A character starts at every byte that is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++chars > MAX_PLAYER_NAME_LENGTH)
      return name.substr(0, i);
  }
  return name;
}

void SystemSaveData::ClampLoadedValues() {
  const auto count = [](int& v) { v = std::clamp(v, 0, GameConst::MAX_INT_VALUE); };
  // Unlike count, this does not move a value to the nearest bound, which would pick an unrelated
  // entry: skin 40 becomes the bronze sword, not skin 36.
  const auto within = [](int& v, int lo, int hi, int initial) {
    if (v < lo || v > hi) v = initial;
  };

  // An identity the ranking service could not have given is dropped, never turned into another
  // player's: the record registers afresh at its next send.
  constexpr int UUID_MIN = 1000000000;
  constexpr int UUID_MAX = 1999999999;
  // 0 is accepted here because it marks an unregistered record; the second half has no such value.
  const bool uuid1Ok =
      mBackendUuid1 == 0 || (mBackendUuid1 >= UUID_MIN && mBackendUuid1 <= UUID_MAX);
  const bool uuid2Ok = mBackendUuid2 >= UUID_MIN && mBackendUuid2 <= UUID_MAX;
  // The halves are one identity, so a bad one on either side unregisters the record. A valid
  // second half is kept.
  if (!uuid1Ok || !uuid2Ok) mBackendUuid1 = 0;
  if (!uuid2Ok) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    mBackendUuid2 = CalcBackendUuid2(utc);
  }
  count(mPenaltyLevel);
  within(mLanguage, 0, 2, 0);
  mPlayerName = CutPlayerName(mPlayerName);
  count(mTotalPlayTime);
  count(mTotalPlayNum);
  mBgmVolume = std::clamp(mBgmVolume, 0, MAX_VOLUME_VALUE);
  mSeVolume = std::clamp(mSeVolume, 0, MAX_VOLUME_VALUE);
  count(mBestScore);
  count(mSentScore);
  within(mInputTypeIndex, 0, INPUT_TYPE_NUM - 1, 0);
  mFlashTime = std::clamp(mFlashTime, 0, MAX_FLASH_VALUE);
  mFlashBrightness = std::clamp(mFlashBrightness, 0, MAX_FLASH_VALUE);
  constexpr int LAST_SKIN = UNLOCK_ARRAY_SIZE - 1;
  within(mSkinWeaponId, 1, LAST_SKIN, static_cast<int>(WeaponId::BRONZESWORD));
  within(mSkinArmorId, 1, LAST_SKIN, static_cast<int>(ArmorId::BRONZEARMOR));
  within(mNewWeaponId, 0, LAST_SKIN, static_cast<int>(WeaponId::ZERO));
  within(mNewArmorId, 0, LAST_SKIN, static_cast<int>(ArmorId::ZERO));
  count(mCoinNum);
  count(mTotalCoinNum);
  mMagmaGuardNum = std::clamp(mMagmaGuardNum, 0, GameConst::MAX_MAGMA_GUARD_NUM);
  mAdGuardNum = std::clamp(mAdGuardNum, 0, GameConst::MAX_AD_GUARD_NUM);
}

bool SystemSaveData::IsShowAdPlayNum() const {
  return mTotalPlayNum % AdInterval(mAdGuardNum) == 0;
}

int SystemSaveData::CalcRestPlayNumForAd() const {
  const int interval = AdInterval(mAdGuardNum);
  // On an advert run the remainder is 0 and the answer is the whole interval. With an interval of
  // 5, play count 12 gives 3 and 10 gives 5.
  return interval - (mTotalPlayNum % interval);
}

void SystemSaveData::SetAdGuardNum(int num) {
  mAdGuardNum = num;
  const int interval = AdInterval(num);
  // Leaves a remainder of 0, so a whole new interval lies ahead: with an interval of 5, a count of
  // 13 becomes 10. The play count is therefore not an exact number of runs.
  mTotalPlayNum -= mTotalPlayNum % interval;
}

bool SystemSaveData::UpdateBestScore(int score) {
  if (score <= mBestScore) return false;
  mBestScore = score;
  return true;
}

bool SystemSaveData::CheckUuid(int uuid1, int uuid2) const {
  return uuid1 == mBackendUuid1 && uuid2 == mBackendUuid2;
}

void SystemSaveData::AddCoin(int num) {
  // The sum is made in 64 bits so that it can pass the cap before being cut back. The two totals
  // are capped separately.
  const auto capped = [num](int value) {
    const int64_t sum = static_cast<int64_t>(value) + num;
    return static_cast<int>(std::min<int64_t>(sum, GameConst::MAX_INT_VALUE));
  };
  mCoinNum = capped(mCoinNum);
  mTotalCoinNum = capped(mTotalCoinNum);
}

bool SystemSaveData::UseCoin(int num) {
  if (mCoinNum < num) return false;
  // mTotalCoinNum stays as it is, so spending does not lower the running total.
  mCoinNum -= num;
  return true;
}

int SystemSaveData::CalcHasWeaponNum() {
  // The repair must come first because the next line dereferences the optional. It may change the
  // record, which is why these queries are not const.
  CheckWeaponUnlockFlgArray();
  return CountOwned(*mWeaponUnlockFlgArray);
}

bool SystemSaveData::IsUnlockWeapon(WeaponId::ID id) {
  CheckWeaponUnlockFlgArray();
  return ReadFlag(*mWeaponUnlockFlgArray, static_cast<int>(id));
}

void SystemSaveData::SetWeaponUnlockFlg(WeaponId::ID id, bool flg) {
  CheckWeaponUnlockFlgArray();
  WriteFlag(*mWeaponUnlockFlgArray, static_cast<int>(id), flg);
}

void SystemSaveData::CheckWeaponUnlockFlgArray() { RepairUnlockArray(mWeaponUnlockFlgArray); }

int SystemSaveData::CalcHasArmorNum() {
  CheckArmorUnlockFlgArray();
  return CountOwned(*mArmorUnlockFlgArray);
}

bool SystemSaveData::IsUnlockArmor(ArmorId::ID id) {
  CheckArmorUnlockFlgArray();
  return ReadFlag(*mArmorUnlockFlgArray, static_cast<int>(id));
}

// Creates or extends the array even when the id turns out to be outside it and no flag is written.
void SystemSaveData::SetArmorUnlockFlg(ArmorId::ID id, bool flg) {
  CheckArmorUnlockFlgArray();
  WriteFlag(*mArmorUnlockFlgArray, static_cast<int>(id), flg);
}

void SystemSaveData::CheckArmorUnlockFlgArray() { RepairUnlockArray(mArmorUnlockFlgArray); }

}  // namespace qf
