#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "persistence/NrbfValue.h"
#include "persistence/RankingSaveData.h"
#include "persistence/ShareData.h"
#include "persistence/SystemSaveData.h"

namespace qf {

// The process-wide store of the player's data: the record, the two cached ranking lists and
// the run-time shared data, with the save files behind them. Created on first use; main thread
// only.
//
// Every save goes through a temporary file that is flushed to disk and then renamed over the
// main file, after the old main file has been renamed to the backup. So at every instant the
// main file or the backup holds a complete state, and a main file that cannot be read is never
// rotated over a good backup. A state that would not read back (too large for the reader) is
// not written at all: the files keep the previous one.
//
// What is read is brought into the game's ranges: the record's numbers, identity, skins and
// layout (SystemSaveData::ClampLoadedValues), and the lists to their 10 and 30 rows.
class Global {
 public:
  // The persistent data folder followed by "/quilbyfardon{0}_{1}{2}.bytes": {0} is always
  // empty, {1} the file key, {2} empty for the main file or "_bk" for its backup.
  static std::string SAVE_PATH_FMT;

  static Global& Instance();
  // Forgets the instance; the next access reads the save files again.
  static void ResetInstance();
  // Runs every time the record has been read (at the first access and after a reset). The audio
  // service sets it, to take its volumes from the record, since the store lies below the services.
  using RecordLoadedHook = void (*)(const SystemSaveData& record);
  static void SetRecordLoadedHook(RecordLoadedHook hook) { msRecordLoadedHook = hook; }

  // Debug mode stays off whatever it is given.
  bool IsDebug() const { return mDebugFlg; }
  void SetDebugFlg(bool flg);
  bool IsEnglish() const { return mEnglishFlg; }
  void SetEnglishFlg(bool flg) { mEnglishFlg = flg; }

  ShareData& GetShareData() { return mShareData; }
  SystemSaveData& GetSystemSD() { return mSystemSaveData; }
  RankingSaveData& GetRankingTop10SD() { return mRankingTop10SaveData; }
  RankingSaveData& GetRankingAroundSD() { return mRankingAroundSaveData; }

  void SaveSystemSD();
  void SaveRankingTop10SD();
  void SaveRankingAroundSD();

  // The data reset: deletes every save file and re-initialises the record in memory. The
  // ranking lists in memory, the language, the volumes and the flash settings stay.
  void DeleteAllSaveData();

  const std::string& SystemSavePath() const { return mSystemSavePath; }
  const std::string& SystemSaveBkPath() const { return mSystemSaveBkPath; }
  const std::string& RankingTop10SavePath() const { return mRankingTop10SavePath; }
  const std::string& RankingTop10SaveBkPath() const { return mRankingTop10SaveBkPath; }
  const std::string& RankingAroundSavePath() const { return mRankingAroundSavePath; }
  const std::string& RankingAroundSaveBkPath() const { return mRankingAroundSaveBkPath; }

  // Path of one save file from SAVE_PATH_FMT.
  static std::string SavePath(const std::string& key, bool backup);

  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;
  ~Global();

 private:
  Global();

  // The root object of one file, or nothing (missing, unreadable or broken: logged).
  std::optional<NrbfValue> LoadSaveData(const std::string& filePath);
  // Loads a record or a list from its main file, else from its backup; false when neither holds
  // one.
  template <class T>
  bool LoadWithBackup(const std::string& mainPath, const std::string& bkPath, T& out);
  // Writes a whole file and flushes it to the disk; true on success.
  bool SaveSaveData(const std::string& filePath, std::span<const uint8_t> bytes);
  template <class T>
  void SaveWithBackup(const std::string& mainPath, const std::string& bkPath, const T& data);
  void DeleteSaveData(const std::string& filePath);

  static std::unique_ptr<Global> mInstance;
  static inline RecordLoadedHook msRecordLoadedHook = nullptr;

  bool mDebugFlg = false;
  bool mEnglishFlg = true;
  std::string mSystemSavePath, mSystemSaveBkPath;
  std::string mRankingTop10SavePath, mRankingTop10SaveBkPath;
  std::string mRankingAroundSavePath, mRankingAroundSaveBkPath;
  ShareData mShareData;
  SystemSaveData mSystemSaveData;
  RankingSaveData mRankingTop10SaveData;
  RankingSaveData mRankingAroundSaveData;
};

}  // namespace qf
