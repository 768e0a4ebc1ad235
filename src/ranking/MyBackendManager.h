#pragma once
// The game's client of the online ranking: one row per player in "RankingDataClass", the score
// upload of the sending form, and the download of the top ten and the thirty rows around the
// player's rank into the cached lists. Every step answers later on the main thread; a failed
// step ends its chain and nothing is retried.
//
// A score counts as sent only once the server has confirmed the row's save: only then do the
// record's name and sent score take the sent values (and the record is saved). Every send ends
// with one of ShareData's two send flags, the finish flag when confirmed, the fail flag on
// every other end (no answer, an error, a refusal, the row gone, the new identity taken, a
// moderated row), so the board can offer the form again.
//
// The row's write secret, handed out by the server when the row is made, is kept in its own file
// (RankingWriteSecret) and sent with every update; an update the server refuses for want of it
// clears the identity, so that the next send registers anew.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persistence/RankingRecordData.h"

namespace qf {

class BackendObject;

class MyBackendManager {
 public:
  static constexpr const char* RANKING_DATA_CLASS = "RankingDataClass";
  static constexpr const char* COL_INT_UUID_1 = "uuid1";
  static constexpr const char* COL_INT_UUID_2 = "uuid2";
  static constexpr const char* COL_BOOL_ENG_FLG = "eng_flg";
  static constexpr const char* COL_INT_VERSION_CODE = "version_code";
  static constexpr const char* COL_BOOL_NG_FLG = "ng_flg";
  static constexpr const char* COL_INT_PENALTY_LEVEL = "penalty_level";
  static constexpr const char* COL_DATE_UPDATE_DATE = "updateDate";
  static constexpr const char* COL_INT_TOTAL_PLAY_TIME = "total_play_time";
  static constexpr const char* COL_INT_TOTAL_PLAY_NUM = "total_play_num";
  static constexpr const char* COL_INT_TOTAL_COIN_NUM = "total_coin_num";
  static constexpr const char* COL_STR_NAME = "name";
  static constexpr const char* COL_INT_SCORE = "score";
  static constexpr const char* COL_INT_COIN = "coin";
  static constexpr const char* COL_INT_TIME = "time";
  static constexpr const char* COL_INT_INFO = "info";

  static MyBackendManager& Instance();

  // Registers the player or updates the player's row with rData (its name and score are what
  // the record keeps once the server has confirmed them). `run` is the encoded record of the run
  // the score comes from, sent with it as "run" (standard base64) so that the server can re-play
  // it; a server that checks runs refuses the score (422) when the run does not give it.
  static constexpr const char* MEMBER_RUN = "run";
  void UploadMyRankData(const RankingRecordData& rData, const std::vector<uint8_t>& run = {});
  // Refreshes the top list, then the rank and the around list.
  void DownloadRankingData();
  // Downloads the run of the row with this identity (a row of the cached lists), for watching.
  // The answer sets one of ShareData's run flags: finished (the bytes are GetRunData's), not
  // found (the row keeps no run, or is gone) or failed. Only the latest download answers: one
  // asked for before it is forgotten.
  void DownloadRunData(int uuid1, int uuid2);
  // The bytes of the run the latest download brought, and whose row it was.
  const std::vector<uint8_t>& GetRunData() const { return mRunData; }
  int GetRunDataUuid1() const { return mRunDataUuid1; }
  int GetRunDataUuid2() const { return mRunDataUuid2; }
  // Forgets the downloaded run and any download still out (its answer sets no flag).
  void ClearRunData();

 private:
  MyBackendManager() = default;

  void SetUpdateData(BackendObject& target, const RankingRecordData& rData,
                     const std::string& runText);
  // The end of a score send: the record keeps the sent name and score only when `confirmed`.
  static void FinishUpload(bool confirmed, const RankingRecordData& rData);
  void CheckMyRank(int score);
  void DownloadAroundRankingData(int baseRank);
  bool GetBoolValue(const BackendObject& obj, const std::string& colmnName, bool defaultValue);
  int GetIntValue(const BackendObject& obj, const std::string& colmnName, int defaultValue);
  std::string GetStrValue(const BackendObject& obj, const std::string& colmnName,
                          const std::string& defaultValue);
  void UpdateTmpRecordData(const BackendObject& obj, int rank);

  static std::unique_ptr<MyBackendManager> mInstance;
  RankingRecordData mTmpRecordData;
  std::vector<uint8_t> mRunData;
  int mRunDataUuid1 = 0;
  int mRunDataUuid2 = 0;
  int mRunDataRequestNum = 0;  // counts the run downloads: an answer to an older one is dropped
};

}  // namespace qf
