#pragma once

#include <optional>
#include <string>
#include <vector>

#include "persistence/RankingRecordData.h"

namespace qf {

// A cached ranking list: mMaxRecordNum rows stored column by column (row i is entry i of
// every array). The field order is the member order of the save file. The arrays are
// missing (nullopt) until a row operation first needs them.
class RankingSaveData {
 public:
  // Largest row count a list file may claim; the game's lists have 10 and 30 rows.
  static constexpr int MAX_RECORD_NUM_LIMIT = 1000;

  int mMaxRecordNum = 0;
  std::optional<std::vector<int>> mUuid1Array;
  std::optional<std::vector<int>> mUuid2Array;
  std::optional<std::vector<int>> mRankArray;
  std::optional<std::vector<std::string>> mNameArray;
  std::optional<std::vector<int>> mScoreArray;
  std::optional<std::vector<int>> mTimeArray;
  std::optional<std::vector<int>> mCoinArray;
  std::optional<std::vector<int>> mPlayerInfoArray;

  // Sets the row count and drops every array.
  void InitRankingSaveData(int maxRecordNum);
  // A list read from a file made to hold `maxRecordNum` rows: rows past them are dropped, and
  // names are cut to the longest the ranking server takes. Shorter arrays stay for the repair.
  void FitToRecordNum(int maxRecordNum);
  // The three row operations ignore an index outside 0..mMaxRecordNum-1.
  void ResetRecordData(int index);  // all numbers 0 (player info too), name empty
  void SetRecordData(int index, const RankingRecordData& srcData);
  void GetRecordData(int index, RankingRecordData& dstData);

 private:
  void CheckRecordArray();
};

}  // namespace qf
