/*
 * Keeps a ranking list as parallel columns, one optional array per field, and copies single rows
 * between them and RankingRecordData. Data from a file is first cut down by FitToRecordNum; each
 * row operation then checks its index and calls CheckRecordArray, which creates or lengthens
 * columns so that all of them reach the row count. Only after that are the optionals dereferenced.
 */
#include "persistence/RankingSaveData.h"

#include <algorithm>

#include "persistence/SystemSaveData.h"

namespace qf {

namespace {
// An array already longer than size is left alone. With size 10, seven stored scores stay and
// three zeros follow.
template <class T>
void Grow(std::optional<std::vector<T>>& array, size_t size) {
  if (!array) {
    array.emplace(size, T{});
  } else if (array->size() < size) {
    array->resize(size, T{});  // a shorter list keeps its rows and gains empty ones
  }
}
// A missing array stays missing here; creating it is left to CheckRecordArray.
template <class T>
void Shrink(std::optional<std::vector<T>>& array, size_t size) {
  if (array && array->size() > size) array->resize(size);
}
}  // namespace

void RankingSaveData::FitToRecordNum(int maxRecordNum) {
  // A negative count becomes 0, since the cast below would turn it into a huge size.
  mMaxRecordNum = std::max(maxRecordNum, 0);
  const auto size = static_cast<size_t>(mMaxRecordNum);
  Shrink(mUuid1Array, size);
  Shrink(mUuid2Array, size);
  Shrink(mRankArray, size);
  Shrink(mNameArray, size);
  Shrink(mScoreArray, size);
  Shrink(mTimeArray, size);
  Shrink(mCoinArray, size);
  Shrink(mPlayerInfoArray, size);
  if (mNameArray) {
    for (std::string& name : *mNameArray) name = SystemSaveData::CutPlayerName(name);
  }
}

void RankingSaveData::InitRankingSaveData(int maxRecordNum) {
  mMaxRecordNum = maxRecordNum;
  mUuid1Array.reset();
  mUuid2Array.reset();
  mRankArray.reset();
  mNameArray.reset();
  mScoreArray.reset();
  mTimeArray.reset();
  mCoinArray.reset();
  mPlayerInfoArray.reset();
}

// Only the first column decides whether the list is fresh; beyond that every column is grown
// to the row count on its own, so that a file missing one column cannot make a row access
// run off its end.
void RankingSaveData::CheckRecordArray() {
  // mMaxRecordNum is public and InitRankingSaveData takes it unchecked, so the size is bounded
  // here: -1 gives 0 rows, 2000 gives 1000.
  const size_t size = static_cast<size_t>(std::clamp(mMaxRecordNum, 0, MAX_RECORD_NUM_LIMIT));
  if (!mUuid1Array) {
    const int rows = mMaxRecordNum;
    InitRankingSaveData(rows);
  }
  Grow(mUuid1Array, size);
  Grow(mUuid2Array, size);
  Grow(mRankArray, size);
  Grow(mNameArray, size);
  Grow(mScoreArray, size);
  Grow(mTimeArray, size);
  Grow(mCoinArray, size);
  Grow(mPlayerInfoArray, size);
}

void RankingSaveData::ResetRecordData(int index) {
  // The second upper bound matches the clamp in CheckRecordArray: with a count of 2000, index 1000
  // would lie past the columns.
  if (index < 0 || index >= mMaxRecordNum || index >= MAX_RECORD_NUM_LIMIT) return;
  CheckRecordArray();
  const auto i = static_cast<size_t>(index);
  (*mUuid1Array)[i] = 0;
  (*mUuid2Array)[i] = 0;
  (*mRankArray)[i] = 0;
  (*mNameArray)[i].clear();
  (*mScoreArray)[i] = 0;
  (*mTimeArray)[i] = 0;
  (*mCoinArray)[i] = 0;
  (*mPlayerInfoArray)[i] = 0;
}

void RankingSaveData::SetRecordData(int index, const RankingRecordData& srcData) {
  if (index < 0 || index >= mMaxRecordNum || index >= MAX_RECORD_NUM_LIMIT) return;
  CheckRecordArray();
  const auto i = static_cast<size_t>(index);
  (*mUuid1Array)[i] = srcData.mUuid1;
  (*mUuid2Array)[i] = srcData.mUuid2;
  (*mRankArray)[i] = srcData.mRank;
  (*mNameArray)[i] = srcData.mName;
  (*mScoreArray)[i] = srcData.mScore;
  (*mTimeArray)[i] = srcData.mTime;
  (*mCoinArray)[i] = srcData.mCoin;
  (*mPlayerInfoArray)[i] = srcData.mPlayerInfo;
}

// Not const, because reading may first create the columns. A bad index leaves dstData as it was.
void RankingSaveData::GetRecordData(int index, RankingRecordData& dstData) {
  if (index < 0 || index >= mMaxRecordNum || index >= MAX_RECORD_NUM_LIMIT) return;
  CheckRecordArray();
  const auto i = static_cast<size_t>(index);
  dstData.mUuid1 = (*mUuid1Array)[i];
  dstData.mUuid2 = (*mUuid2Array)[i];
  dstData.mRank = (*mRankArray)[i];
  dstData.mName = (*mNameArray)[i];
  dstData.mScore = (*mScoreArray)[i];
  dstData.mTime = (*mTimeArray)[i];
  dstData.mCoin = (*mCoinArray)[i];
  dstData.mPlayerInfo = (*mPlayerInfoArray)[i];
}

}  // namespace qf
