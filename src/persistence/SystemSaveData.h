#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tower/ArmorId.h"
#include "tower/WeaponId.h"

namespace qf {

// The player's persistent record. Fields are public: screens read and write them directly;
// the operations below carry the rules. The field order is also the member order of the
// save file, so keep it. A default-constructed record is blank (zeros, no arrays), as a
// record read from a file that lacks some members; a new player's record comes from
// InitSystemSaveData().
class SystemSaveData {
 public:
  int mBackendUuid1 = 0;  // 0 = not registered with the ranking service
  int mBackendUuid2 = 0;  // made from the clock when the record is initialised
  int mPenaltyLevel = 0;
  int mLanguage = 0;        // 0 system language, 1 English, 2 Japanese
  std::string mPlayerName;  // last name entered on the score form
  int mTotalPlayTime = 0;   // seconds
  int mTotalPlayNum = 0;    // runs started, 0..999999999
  int mBgmVolume = 0;       // 0..100
  int mSeVolume = 0;        // 0..100
  int mBestScore = 0;
  int mSentScore = 0;  // 0 = never sent
  int mInputTypeIndex = 0;
  int mFlashTime = 0;        // hundredths of a second
  int mFlashBrightness = 0;  // percent
  int mSkinWeaponId = 0;
  int mSkinArmorId = 0;
  int mNewWeaponId = 0;
  int mNewArmorId = 0;
  int mCoinNum = 0;
  int mTotalCoinNum = 0;
  // Indexed by skin id; missing (nullopt) or short arrays are repaired on first use.
  std::optional<std::vector<bool>> mWeaponUnlockFlgArray;
  std::optional<std::vector<bool>> mArmorUnlockFlgArray;
  int mMagmaGuardNum = 0;  // 0..10
  int mAdGuardNum = 0;     // 0..2

  // Input layouts of the touch panels; mInputTypeIndex lies below this.
  static constexpr int INPUT_TYPE_NUM = 18;
  // Longest name the ranking server takes, in characters.
  static constexpr int MAX_PLAYER_NAME_LENGTH = 32;

  // Brings a record read from a file into the ranges the game works in: counts and totals to
  // 0..999999999, volumes and flash values to 0..100, guards to their caps, an identity out of
  // range to a fresh unregistered one, skins and layouts outside their catalogues and an unknown
  // language back to their first values, and the name cut to its longest.
  void ClampLoadedValues();
  // `name` cut to MAX_PLAYER_NAME_LENGTH characters, never inside a character.
  static std::string CutPlayerName(const std::string& name);

  // A new player's record: fresh identity, default settings, no coins, one weapon and one armor.
  void InitSystemSaveData();
  // Second half of a new identity from a UTC time: 1YYYMMDDHH (5 March 2021, 07 h -> 1021030507).
  static int CalcBackendUuid2(const std::tm& utc);

  // Runs started; past 999999999 the counter starts again from 0.
  void AddTotalPlayNum();
  // One more second in the game's scenes; the total stops at 999999999.
  void AddTotalPlayTime();
  // True on every run whose play number is a multiple of the advert interval.
  bool IsShowAdPlayNum() const;
  // Runs left until the next advert run, 1..interval.
  int CalcRestPlayNumForAd() const;
  // Also rounds the play count down to a multiple of the new interval.
  void SetAdGuardNum(int num);
  // True (and stored) only for a score above the best.
  bool UpdateBestScore(int score);

  void SetSkinWeaponId(WeaponId::ID id) { mSkinWeaponId = static_cast<int>(id); }
  WeaponId::ID GetSkinWeaponId() const { return static_cast<WeaponId::ID>(mSkinWeaponId); }
  void SetSkinArmorId(ArmorId::ID id) { mSkinArmorId = static_cast<int>(id); }
  ArmorId::ID GetSkinArmorId() const { return static_cast<ArmorId::ID>(mSkinArmorId); }
  void SetNewWeaponId(WeaponId::ID id) { mNewWeaponId = static_cast<int>(id); }
  WeaponId::ID GetNewWeaponId() const { return static_cast<WeaponId::ID>(mNewWeaponId); }
  void SetNewArmorId(ArmorId::ID id) { mNewArmorId = static_cast<int>(id); }
  ArmorId::ID GetNewArmorId() const { return static_cast<ArmorId::ID>(mNewArmorId); }

  bool CheckUuid(int uuid1, int uuid2) const;

  // Both totals stop at 999999999.
  void AddCoin(int num);
  // Refused (false, nothing changed) when fewer coins are held than asked.
  bool UseCoin(int num);

  // Owned weapons among the 36 real skins.
  int CalcHasWeaponNum();
  bool IsUnlockWeapon(WeaponId::ID id);
  void SetWeaponUnlockFlg(WeaponId::ID id, bool flg);
  // Makes the weapon array whole: 37 entries at least, old entries kept.
  void CheckWeaponUnlockFlgArray();

  int CalcHasArmorNum();
  bool IsUnlockArmor(ArmorId::ID id);
  void SetArmorUnlockFlg(ArmorId::ID id, bool flg);
  void CheckArmorUnlockFlgArray();
};

}  // namespace qf
