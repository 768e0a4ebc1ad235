/*
 * Holds the player's record and two ranking tables in memory and moves them between memory and
 * disk. The singleton's constructor builds the file paths, loads each record from its main file or
 * its backup, and then derives the shared values from the system record. Loading goes from raw
 * bytes through an object tree to typed data, and a file that fails on the way gives way to the
 * backup, then to defaults. Saving runs the other way: the bytes are checked by decoding them,
 * written to a temporary file and renamed into place. The paths are fixed at construction, so
 * saves and deletes work on the same files that were loaded.
 */
#include "persistence/Global.h"

#include <filesystem>

#include "persistence/NrbfReader.h"
#include "persistence/RankingWriteSecret.h"
#include "persistence/SaveDataCodec.h"
#include "platform/core/Log.h"
#include "platform/core/System.h"
#include "platform/services/Files.h"
#include "tower/ArmorId.h"
#include "tower/TowerSettings.h"
#include "tower/WeaponId.h"

namespace qf {

// Empty until the constructor fills it in; SavePath gives a usable path only after that.
std::string Global::SAVE_PATH_FMT;
std::unique_ptr<Global> Global::mInstance;

namespace {
constexpr const char* SYSTEM_KEY = "system";
constexpr const char* TOP10_KEY = "top10";
constexpr const char* AROUND_KEY = "around";
constexpr const char* TEMP_SUFFIX = ".tmp";
constexpr int TOP10_ROWS = 10;
constexpr int AROUND_ROWS = 30;

// Replaces the first occurrence only; a string without the token stays as it is.
void Replace(std::string& s, const std::string& token, const std::string& value) {
  const size_t at = s.find(token);
  if (at != std::string::npos) s.replace(at, token.size(), value);
}

// These overloads give both record types one name, so the load and save templates below can pick
// the right decoder from the type of their data.
bool Decode(const NrbfValue& root, SystemSaveData& out, std::string& error) {
  return SaveDataCodec::FromObject(root, out, error);
}
bool Decode(const NrbfValue& root, RankingSaveData& out, std::string& error) {
  return SaveDataCodec::FromObject(root, out, error);
}
bool Decode(std::span<const uint8_t> bytes, SystemSaveData& out, std::string& error) {
  return SaveDataCodec::Decode(bytes, out, error);
}
bool Decode(std::span<const uint8_t> bytes, RankingSaveData& out, std::string& error) {
  return SaveDataCodec::Decode(bytes, out, error);
}

// The tower reads the worn skins' leanings and the magma guards from the record, loading it on
// first use as every other reader of the record does.
TowerSettings RecordTowerSettings() {
  Global& g = Global::Instance();
  return {g.GetShareData().mFavariteMonsterId, g.GetShareData().mHateMonsterId,
          g.GetSystemSD().mMagmaGuardNum};
}
// The comma expression makes a namespace-scope constant run SetSource during static
// initialisation; the constant itself just holds true.
[[maybe_unused]] const bool kTowerReadsTheRecord =
    (TowerSettings::SetSource(&RecordTowerSettings), true);
}  // namespace

// mInstance is set only once the constructor has returned, so nothing the constructor calls may
// come back here: it would start building a second Global.
Global& Global::Instance() {
  if (!mInstance) mInstance.reset(new Global());
  return *mInstance;
}

// References taken from Instance() dangle after this, and changes not yet saved are lost; the next
// Instance() reads the files again.
void Global::ResetInstance() { mInstance.reset(); }

Global::~Global() = default;

// With key "system" and backup true, the file name becomes quilbyfardon_system_bk.bytes: {0}
// vanishes, {1} takes the key and {2} the suffix.
std::string Global::SavePath(const std::string& key, bool backup) {
  std::string path = SAVE_PATH_FMT;
  Replace(path, "{0}", "");
  Replace(path, "{1}", key);
  Replace(path, "{2}", backup ? "_bk" : "");
  return path;
}

Global::Global() {
  // Language: Japanese only for a Japanese system, unless the record says otherwise below.
  mDebugFlg = false;
  const std::string lang = System::Language();
  // rfind with position 0 tests the prefix only: "ja-JP" gives 0 and so not English, "en" gives
  // npos and so English.
  mEnglishFlg = lang.rfind("ja", 0) != 0;

  std::string folder = Files::PersistentDataPath();
  if (folder.empty()) {
    // No data folder set up (a tool or test without the engine): never fall back to "/".
    Log::Debug("Global: no persistent data folder, save files go to the working folder");
    folder.push_back('.');  // not = ".", which GCC 12 wrongly warns about in optimised builds
  }
  // Must come before the SavePath calls below, which copy this pattern.
  SAVE_PATH_FMT = folder + "/quilbyfardon{0}_{1}{2}.bytes";
  mSystemSavePath = SavePath(SYSTEM_KEY, false);
  mSystemSaveBkPath = SavePath(SYSTEM_KEY, true);
  mRankingTop10SavePath = SavePath(TOP10_KEY, false);
  mRankingTop10SaveBkPath = SavePath(TOP10_KEY, true);
  mRankingAroundSavePath = SavePath(AROUND_KEY, false);
  mRankingAroundSaveBkPath = SavePath(AROUND_KEY, true);

  mShareData = ShareData{};

  if (LoadWithBackup(mSystemSavePath, mSystemSaveBkPath, mSystemSaveData)) {
    mSystemSaveData.ClampLoadedValues();
  } else {
    mSystemSaveData = SystemSaveData{};
    mSystemSaveData.InitSystemSaveData();
    mSystemSaveData.mPlayerName.clear();
  }

  // 1 forces English and 2 Japanese; with any other value the system language chosen above stands.
  if (mSystemSaveData.mLanguage == 1) mEnglishFlg = true;
  if (mSystemSaveData.mLanguage == 2) mEnglishFlg = false;

  // Runs while mInstance is still null, so a hook must use the record it is handed and not call
  // Instance().
  if (msRecordLoadedHook) msRecordLoadedHook(mSystemSaveData);

  // Derived from the record, so these lines have to follow the load and its fallback to defaults.
  mShareData.SetFlashSetting(mSystemSaveData.mFlashTime, mSystemSaveData.mFlashBrightness);
  mShareData.mHateMonsterId = WeaponId::GetHateMonster(mSystemSaveData.GetSkinWeaponId());
  mShareData.mFavariteMonsterId = ArmorId::GetFavoriteMonster(mSystemSaveData.GetSkinArmorId());

  if (LoadWithBackup(mRankingTop10SavePath, mRankingTop10SaveBkPath, mRankingTop10SaveData)) {
    mRankingTop10SaveData.FitToRecordNum(TOP10_ROWS);
  } else {
    mRankingTop10SaveData = RankingSaveData{};
    mRankingTop10SaveData.InitRankingSaveData(TOP10_ROWS);
  }
  if (LoadWithBackup(mRankingAroundSavePath, mRankingAroundSaveBkPath, mRankingAroundSaveData)) {
    mRankingAroundSaveData.FitToRecordNum(AROUND_ROWS);
  } else {
    mRankingAroundSaveData = RankingSaveData{};
    mRankingAroundSaveData.InitRankingSaveData(AROUND_ROWS);
  }
}

// The argument is ignored: the debug flag stays off whatever the caller passes.
void Global::SetDebugFlg(bool) { mDebugFlg = false; }

// Returns nullopt for a missing file without logging, as on a first start; an oversized,
// unreadable or malformed file is logged as well.
std::optional<NrbfValue> Global::LoadSaveData(const std::string& filePath) {
  if (!Files::Exists(filePath)) return std::nullopt;
  std::error_code ec;
  // The size is checked before reading, so a huge file is never pulled into memory. If the size
  // query itself fails, ReadAll decides.
  const uintmax_t size = std::filesystem::file_size(filePath, ec);
  if (!ec && size > NrbfReader::MAX_STREAM_SIZE) {
    Log::Debug("Global: broken save file ", filePath, ": ", size, " bytes is larger than any save");
    return std::nullopt;
  }
  const std::optional<std::vector<uint8_t>> bytes = Files::ReadAll(filePath);
  if (!bytes) {
    Log::Debug("Global: cannot read ", filePath, ": ", Files::LastError());
    return std::nullopt;
  }
  NrbfReader::Result r = NrbfReader::Read(*bytes);
  if (!r.root) {
    Log::Debug("Global: broken save file ", filePath, ": ", r.error);
    return std::nullopt;
  }
  return std::move(r.root);
}

// Tries the main file, then the backup. Each attempt decodes into a fresh object, so out stays
// untouched unless true is returned.
template <class T>
bool Global::LoadWithBackup(const std::string& mainPath, const std::string& bkPath, T& out) {
  for (const std::string* path : {&mainPath, &bkPath}) {
    std::optional<NrbfValue> root = LoadSaveData(*path);
    if (!root) continue;
    std::string error;
    T data{};
    if (Decode(*root, data, error)) {
      out = std::move(data);
      return true;
    }
    // Another class, or members of the wrong type: as unreadable as a broken file.
    Log::Debug("Global: unusable save file ", *path, ": ", error);
  }
  return false;
}

// A failed write deletes filePath, so pass a temporary path here: given a real save, a failure
// would remove it.
bool Global::SaveSaveData(const std::string& filePath, std::span<const uint8_t> bytes) {
  if (Files::WriteAll(filePath, bytes, true)) return true;
  Log::Debug("Global: cannot write ", filePath, ": ", Files::LastError());
  Files::Delete(filePath);
  return false;
}

// The order is temporary file, main to backup, temporary to main. If the game stops between the
// two renames, the main file is missing but the backup holds the previous state, which
// LoadWithBackup then finds.
template <class T>
void Global::SaveWithBackup(const std::string& mainPath, const std::string& bkPath, const T& data) {
  const std::vector<uint8_t> bytes = SaveDataCodec::Encode(data);
  // Never a file that the next start would refuse: that would throw away every later session.
  T readBack{};
  std::string why;
  if (bytes.empty() || !Decode(bytes, readBack, why)) {
    Log::Debug("Global: ", mainPath, " not saved, the game could not read it back: ",
               bytes.empty() ? "nothing to write" : why);
    return;
  }
  // The new state is complete and on the disk before anything is renamed.
  const std::string temp = mainPath + TEMP_SUFFIX;
  if (!SaveSaveData(temp, bytes)) return;
  // On a first save there is no main file, so this step is skipped and any existing backup stays.
  if (Files::Exists(mainPath)) {
    std::optional<NrbfValue> root = LoadSaveData(mainPath);
    T current{};
    std::string error;
    // Only a main file that still decodes may become the backup; otherwise a broken file would
    // overwrite the last good copy.
    if (root && Decode(*root, current, error)) {
      // The rename replaces the old backup in one step: there is always a backup.
      if (!Files::Rename(mainPath, bkPath)) {
        Log::Debug("Global: cannot move ", mainPath, " to ", bkPath,
                   ", save skipped: ", Files::LastError());
        // The main file is still in place here, so dropping the temporary file leaves the previous
        // save as it was.
        Files::Delete(temp);
        return;
      }
    } else {
      Log::Debug("Global: ", mainPath, " is unreadable; it is replaced and the backup kept");
    }
  }
  // If this fails after the move above, the next start loads the backup, and the new state lives
  // on only in memory.
  if (!Files::Rename(temp, mainPath)) {
    Log::Debug("Global: cannot rename ", temp, " to ", mainPath, ": ", Files::LastError());
    Files::Delete(temp);
  }
}

// The cut name is stored back in the record, so memory and file agree after a save.
void Global::SaveSystemSD() {
  // A name longer than the ranking server takes is cut here as when it is read.
  mSystemSaveData.mPlayerName = SystemSaveData::CutPlayerName(mSystemSaveData.mPlayerName);
  SaveWithBackup(mSystemSavePath, mSystemSaveBkPath, mSystemSaveData);
}

void Global::SaveRankingTop10SD() {
  SaveWithBackup(mRankingTop10SavePath, mRankingTop10SaveBkPath, mRankingTop10SaveData);
}

void Global::SaveRankingAroundSD() {
  SaveWithBackup(mRankingAroundSavePath, mRankingAroundSaveBkPath, mRankingAroundSaveData);
}

// A missing file is no error; a failed delete is only logged, and the caller carries on.
void Global::DeleteSaveData(const std::string& filePath) {
  if (Files::Exists(filePath) && !Files::Delete(filePath))
    Log::Debug("Global: cannot delete ", filePath, ": ", Files::LastError());
}

// Temporary files go too, since an interrupted save can leave one behind. The system record is
// reset in memory only; its file reappears with the next SaveSystemSD.
void Global::DeleteAllSaveData() {
  DeleteSaveData(mSystemSavePath);
  DeleteSaveData(mSystemSaveBkPath);
  DeleteSaveData(mSystemSavePath + TEMP_SUFFIX);
  mSystemSaveData.InitSystemSaveData();
  for (const std::string* path : {&mRankingTop10SavePath, &mRankingTop10SaveBkPath,
                                  &mRankingAroundSavePath, &mRankingAroundSaveBkPath}) {
    DeleteSaveData(*path);
  }
  DeleteSaveData(mRankingTop10SavePath + TEMP_SUFFIX);
  DeleteSaveData(mRankingAroundSavePath + TEMP_SUFFIX);
  // the reset player registers anew: the old row's write secret goes with the identity
  RankingWriteSecret::Delete();
}

}  // namespace qf
