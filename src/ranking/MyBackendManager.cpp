/*
 * Sends the player's score to the ranking server and fills the two cached ranking lists, as chains
 * of requests in which each answer starts the next step. An upload finds the player's row by its
 * two identity numbers and updates it, or draws a new identity and creates the row when the record
 * holds none. A refresh fetches the top list, counts the rows above the last sent score and uses
 * that count to fetch the rows around the player. Results are not returned to the caller: they go
 * into Global's saved records, and flags in ShareData tell the board what has arrived or failed.
 */
#include "ranking/MyBackendManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/GameConst.h"
#include "core/RandomManager.h"
#include "persistence/Global.h"
#include "persistence/RankingWriteSecret.h"
#include "platform/core/Log.h"
#include "platform/services/BackendService.h"
#include "platform/services/Base64.h"

namespace qf {

std::unique_ptr<MyBackendManager> MyBackendManager::mInstance;

// Created on first use; the constructor is private, hence reset(new ...) rather than make_unique.
// Request callbacks capture this object's pointer, so it must outlive any request still waiting
// for its answer.
MyBackendManager& MyBackendManager::Instance() {
  if (!mInstance) mInstance.reset(new MyBackendManager());
  return *mInstance;
}

namespace {

// Every list and the rank count see the same rows: not hidden by the moderators, and of the
// player's penalty level or below.
BackendQuery RankingQuery() {
  // The filters must stay the same for the count and the lists: DownloadAroundRankingData turns
  // the count into a number of rows to skip, and a different filter would shift every rank after
  // it. The penalty level is read on each call, so a level changed by an upload applies from the
  // next query.
  BackendQuery q(MyBackendManager::RANKING_DATA_CLASS);
  q.WhereEqualTo(MyBackendManager::COL_BOOL_NG_FLG, false);
  q.WhereLessThanOrEqualTo(MyBackendManager::COL_INT_PENALTY_LEVEL,
                           Global::Instance().GetSystemSD().mPenaltyLevel);
  return q;
}

// Changes the query it is given and returns that same query, so callers can chain a limit and then
// send q itself. Both lists need this one order: the around list starts by skipping ten rows,
// which matches the end of the top ten only when the rows are sorted alike.
BackendQuery& InRankingOrder(BackendQuery& q) {
  return q.OrderByDescending(MyBackendManager::COL_INT_SCORE)
      .OrderByDescending(MyBackendManager::COL_INT_COIN)
      .OrderByDescending(MyBackendManager::COL_DATE_UPDATE_DATE);
}

// Only writes the log. The calling callback still has to end its chain, and in an upload also has
// to report the failure through FinishUpload.
void LogError(const char* step, const BackendError& e) {
  Log::Debug("MyBackendManager: ", step, " failed: ", e.status, " ", e.code, " ", e.message);
  // (run_mismatch, run_version, run_missing: the re-play of the run did not give this score)
  if (e.status == 422)
    Log::Debug("MyBackendManager: the server refused the run (", e.code,
               "): the score is not sent and the last sent score stays");
}

}  // namespace

// A non-zero mBackendUuid1 means the player is registered, and the call takes the update path;
// zero takes the registration path further down. rData and the encoded run are captured by value
// in the callbacks, because the caller's objects may be gone when the server answers.
void MyBackendManager::UploadMyRankData(const RankingRecordData& rData,
                                        const std::vector<uint8_t>& run) {
  // An empty run gives an empty text, which SetUpdateData takes as the sign to leave the run out.
  const std::string runText = run.empty() ? std::string() : Base64::Encode(run.data(), run.size());
  SystemSaveData& record = Global::Instance().GetSystemSD();
  if (record.mBackendUuid1 != 0) {
    Log::Debug("MyBackendManager: UploadMyRankData: look up the player's row");
    BackendQuery q(RANKING_DATA_CLASS);
    q.WhereEqualTo(COL_INT_UUID_1, record.mBackendUuid1)
        .WhereEqualTo(COL_INT_UUID_2, record.mBackendUuid2);
    BackendService::Instance().FindAsync(q, [this, rData,
                                             runText](const std::optional<BackendError>& error,
                                                      const std::vector<BackendObject>& found) {
      if (error) {
        LogError("UploadMyRankData look-up", *error);
        FinishUpload(false, rData);
        return;
      }
      SystemSaveData& sd = Global::Instance().GetSystemSD();
      // Exactly one row is required: with none there is nothing to update, and with two it would
      // be unclear which one is the player's.
      if (found.size() == 1) {
        const BackendObject& row = found[0];
        if (!GetBoolValue(row, COL_BOOL_NG_FLG, false)) {
          // The save gets a new object with just the row's id, the write secret and the columns of
          // SetUpdateData. The moderation flag and the penalty level are not among them, so an
          // update does not put the client's idea of them into the request.
          BackendObject target(RANKING_DATA_CLASS);
          target.SetObjectId(row.ObjectId());
          target.SetWriteSecret(RankingWriteSecret::Load(sd.mBackendUuid1));
          SetUpdateData(target, rData, runText);
          Log::Debug("MyBackendManager: UploadMyRankData: save the player's row");
          BackendService::Instance().SaveAsync(
              target, [rData](const std::optional<BackendError>& saveError, const BackendObject&) {
                if (saveError) {
                  LogError("UploadMyRankData update", *saveError);
                  // the row takes no update from us (its creation's answer, with the secret, was
                  // lost): register anew at the next upload
                  if (saveError->status == 403 && saveError->code == "NOT_OWNER") {
                    Global::Instance().GetSystemSD().mBackendUuid1 = 0;
                    // Saved right away, because the save at the end of the look-up callback
                    // belongs to an earlier step and does not cover this later answer.
                    Global::Instance().SaveSystemSD();
                    RankingWriteSecret::Delete();
                  }
                }
                FinishUpload(!saveError, rData);
              });
        } else {
          Log::Debug("MyBackendManager: UploadMyRankData: the player's row is moderated");
          FinishUpload(false, rData);
        }
        // Taken over for a moderated row as well. RankingQuery uses it as its upper limit, so a
        // player whose row has level 2 then sees rows up to level 2.
        sd.mPenaltyLevel = GetIntValue(row, COL_INT_PENALTY_LEVEL, 0);
      } else {
        // the row is gone (or doubled): register anew at the next upload
        Log::Debug("MyBackendManager: UploadMyRankData: ", found.size(), " rows of the player");
        sd.mBackendUuid1 = 0;
        FinishUpload(false, rData);
      }
      // Stores whichever field this answer changed, the penalty level or the cleared identity.
      // FinishUpload saves the record only for a confirmed send, so the cleared identity would
      // otherwise not be written here.
      Global::Instance().SaveSystemSD();
    });
    return;
  }

  // The range lies well above zero, so a drawn number cannot be mistaken for "not registered", and
  // it still fits a 32-bit int. Only the first number is drawn; the second comes from the record,
  // and the pair together is the identity that must be free.
  const int candidate = RandomManager::Instance().GetIntRand(1000000000, 2000000000);
  Log::Debug("MyBackendManager: UploadMyRankData: is the new identity free");
  BackendQuery q(RANKING_DATA_CLASS);
  q.WhereEqualTo(COL_INT_UUID_1, candidate).WhereEqualTo(COL_INT_UUID_2, record.mBackendUuid2);
  BackendService::Instance().CountAsync(q, [this, rData, runText,
                                            candidate](const std::optional<BackendError>& error,
                                                       int count) {
    if (error) {
      LogError("UploadMyRankData identity count", *error);
      FinishUpload(false, rData);
      return;
    }
    if (count != 0) {  // taken: the next upload draws another
      Log::Debug("MyBackendManager: UploadMyRankData: the new identity is taken");
      FinishUpload(false, rData);
      return;
    }
    SystemSaveData& sd = Global::Instance().GetSystemSD();
    BackendObject row(RANKING_DATA_CLASS);
    // The identity, the moderation flag and the penalty level are written only at creation; later
    // updates send just what SetUpdateData adds.
    row.Set(COL_INT_UUID_1, candidate);
    row.Set(COL_INT_UUID_2, sd.mBackendUuid2);
    row.Set(COL_BOOL_NG_FLG, false);
    row.Set(COL_INT_PENALTY_LEVEL, 0);
    SetUpdateData(row, rData, runText);
    Log::Debug("MyBackendManager: UploadMyRankData: create the player's row");
    BackendService::Instance().SaveAsync(
        row, [rData, candidate](const std::optional<BackendError>& saveError,
                                const BackendObject& saved) {
          // The secret is stored under the drawn number because the update path loads it by
          // mBackendUuid1, which holds that same number from now on.
          if (saveError) LogError("UploadMyRankData creation", *saveError);
          // only this client gets the new row's write secret: it is kept for every later update
          else if (!saved.WriteSecret().empty())
            RankingWriteSecret::Save(candidate, saved.WriteSecret());
          FinishUpload(!saveError, rData);
        });
    // the identity is kept at once, before the creation is answered
    sd.mBackendUuid1 = candidate;
    Global::Instance().SaveSystemSD();
  });
}

// The sent score is stored before the download is reserved, because the refresh ends up in
// CheckMyRank with mSentScore and would otherwise place the player by the previous score. An
// unconfirmed send leaves the record untouched, so the board can still see the run as better than
// the last sent one.
void MyBackendManager::FinishUpload(bool confirmed, const RankingRecordData& rData) {
  Global& global = Global::Instance();
  ShareData& share = global.GetShareData();
  if (!confirmed) {
    share.mRankingDataSendFailFlg = true;
    return;
  }
  SystemSaveData& sd = global.GetSystemSD();
  sd.mPlayerName = rData.mName;
  sd.mSentScore = rData.mScore;
  global.SaveSystemSD();
  share.mRankingDataSendFinishFlg = true;
  share.mRankingDataDownloadReserveFlg = true;
}

// Shared by creation and update, so it holds only columns that both may write. The play totals and
// the language are read when this runs, after the first answer, while name, score, coins, time and
// info are those of the moment of sending.
void MyBackendManager::SetUpdateData(BackendObject& target, const RankingRecordData& rData,
                                     const std::string& runText) {
  const SystemSaveData& sd = Global::Instance().GetSystemSD();
  target.Set(COL_BOOL_ENG_FLG, Global::Instance().IsEnglish());
  target.Set(COL_INT_VERSION_CODE, GameConst::VERSION_CODE);
  target.Set(COL_INT_TOTAL_PLAY_TIME, sd.mTotalPlayTime);
  target.Set(COL_INT_TOTAL_PLAY_NUM, sd.mTotalPlayNum);
  target.Set(COL_INT_TOTAL_COIN_NUM, sd.mTotalCoinNum);
  target.Set(COL_STR_NAME, rData.mName);
  target.Set(COL_INT_SCORE, rData.mScore);
  target.Set(COL_INT_COIN, rData.mCoin);
  target.Set(COL_INT_TIME, rData.mTime);
  target.Set(COL_INT_INFO, rData.mPlayerInfo);
  if (!runText.empty()) target.Set(MEMBER_RUN, runText);
}

// First of three chained requests. If a later one fails, the top list is already stored, but the
// finish flag stays unset, so the board is not told to redraw.
void MyBackendManager::DownloadRankingData() {
  RankingSaveData* top = &Global::Instance().GetRankingTop10SD();
  Log::Debug("MyBackendManager: DownloadRankingData: the top list");
  BackendQuery q = RankingQuery();
  InRankingOrder(q).SetLimit(10);
  BackendService::Instance().FindAsync(q, [this, top](const std::optional<BackendError>& error,
                                                      const std::vector<BackendObject>& rows) {
    if (error) {
      LogError("DownloadRankingData", *error);
      return;
    }
    // Slots without a row are reset, or entries of an earlier, longer list would remain. With
    // seven rows, slots 0 to 6 get ranks 1 to 7 and the others are emptied.
    for (int i = 0; i < top->mMaxRecordNum; ++i) {
      if (i < static_cast<int>(rows.size())) {
        UpdateTmpRecordData(rows[static_cast<size_t>(i)], i + 1);
        top->SetRecordData(i, mTmpRecordData);
      } else {
        top->ResetRecordData(i);
      }
    }
    Global::Instance().SaveRankingTop10SD();
    CheckMyRank(Global::Instance().GetSystemSD().mSentScore);
  });
}

// The rank is the number of better rows plus one. With scores 50, 40, 40 and 30 and a sent score
// of 40, one row is above, so the base rank is 2. It only places the window of the next request;
// the rank stored with a row is its position in the sorted list.
void MyBackendManager::CheckMyRank(int score) {
  Log::Debug("MyBackendManager: CheckMyRank: rows above ", score);
  BackendQuery q = RankingQuery();
  q.WhereGreaterThan(COL_INT_SCORE, score);
  BackendService::Instance().CountAsync(q, [this](const std::optional<BackendError>& error,
                                                  int count) {
    if (error) {
      LogError("CheckMyRank", *error);
      return;
    }
    // equal scores do not push the player down: the rank is the best place among them
    DownloadAroundRankingData(count + 1);
  });
}

void MyBackendManager::DownloadAroundRankingData(int baseRank) {
  RankingSaveData* around = &Global::Instance().GetRankingAroundSD();
  if (baseRank < 0) return;
  // With thirty slots and base rank 100 the start is 100 - 15 - 1 = 84: 84 rows are skipped, the
  // first row gets rank 85 and rank 100 lands in slot 15. Up to base rank 26 the start is 10, so
  // the list begins at rank 11 and does not repeat the top ten.
  const int start =
      std::max(baseRank - (around->mMaxRecordNum / 2) - 1, 10);  // never inside the top ten
  Log::Debug("MyBackendManager: DownloadAroundRankingData: from position ", start);
  BackendQuery q = RankingQuery();
  InRankingOrder(q).SetSkip(start).SetLimit(around->mMaxRecordNum);
  BackendService::Instance().FindAsync(q, [this, around,
                                           start](const std::optional<BackendError>& error,
                                                  const std::vector<BackendObject>& rows) {
    if (error) {
      LogError("DownloadAroundRankingData", *error);
      return;
    }
    for (int i = 0; i < around->mMaxRecordNum; ++i) {
      if (i < static_cast<int>(rows.size())) {
        UpdateTmpRecordData(rows[static_cast<size_t>(i)], start + i + 1);
        around->SetRecordData(i, mTmpRecordData);
      } else {
        around->ResetRecordData(i);
      }
    }
    Global::Instance().SaveRankingAroundSD();
    // Set only here, after both lists are stored, so a redraw finds them complete.
    Global::Instance().GetShareData().mRankingDataDownloadFinishFlg = true;
  });
}

void MyBackendManager::DownloadRunData(int uuid1, int uuid2) {
  // The callback keeps its own copy of the number and compares it with the member when the answer
  // comes. If rows A and B are asked for in turn, A's answer carries 1 while the member is 2, and
  // it is dropped without touching B's bytes or flags.
  const int num = ++mRunDataRequestNum;
  mRunData.clear();
  mRunDataUuid1 = uuid1;
  mRunDataUuid2 = uuid2;
  Log::Debug("MyBackendManager: DownloadRunData: the run of ", uuid1, " ", uuid2);
  BackendService::Instance().GetBytesAsync(
      std::string("/v1/classes/") + RANKING_DATA_CLASS + "/runs",
      {{COL_INT_UUID_1, std::to_string(uuid1)}, {COL_INT_UUID_2, std::to_string(uuid2)}},
      [this, num](const std::optional<BackendError>& error, const std::vector<uint8_t>& bytes) {
        if (num != mRunDataRequestNum) return;  // another row was asked for since
        ShareData& share = Global::Instance().GetShareData();
        if (!error) {
          mRunData = bytes;
          share.mRunDataDownloadFinishFlg = true;
        } else if (error->status == 404) {
          Log::Debug("MyBackendManager: DownloadRunData: the row keeps no run (", error->code, ")");
          share.mRunDataNotFoundFlg = true;
        } else {
          LogError("DownloadRunData", *error);
          share.mRunDataDownloadFailFlg = true;
        }
      });
}

void MyBackendManager::ClearRunData() {
  // Raising the number makes an answer still on its way count as outdated. The flags are cleared
  // as well, for an answer that has arrived but has not been read yet.
  ++mRunDataRequestNum;
  mRunData.clear();
  mRunData.shrink_to_fit();
  mRunDataUuid1 = mRunDataUuid2 = 0;
  ShareData& share = Global::Instance().GetShareData();
  share.mRunDataDownloadFinishFlg = share.mRunDataNotFoundFlg = share.mRunDataDownloadFailFlg =
      false;
}

// Accepts a flag stored as a boolean, a number or a text. Texts other than the four spellings
// below, and any other type, give the default.
bool MyBackendManager::GetBoolValue(const BackendObject& obj, const std::string& colmnName,
                                    bool defaultValue) {
  const nlohmann::json& v = obj.Get(colmnName);
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) {
    if (v.get<std::string>() == "true" || v.get<std::string>() == "True") return true;
    if (v.get<std::string>() == "false" || v.get<std::string>() == "False") return false;
  }
  return defaultValue;
}

// Accepts several JSON types and does not fail on odd data. Fractions are rounded, so 2.5 gives 3,
// and 3000000000 gives 2147483647.
int MyBackendManager::GetIntValue(const BackendObject& obj, const std::string& colmnName,
                                  int defaultValue) {
  const nlohmann::json& v = obj.Get(colmnName);
  auto clamp = [](double d) {
    // a value past the int range converts to the nearest end rather than wrapping
    return static_cast<int>(std::clamp(std::round(d),
                                       static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
  };
  if (v.is_number_integer()) return clamp(static_cast<double>(v.get<int64_t>()));
  if (v.is_number_float()) return clamp(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    int out = 0;
    // from_chars neither throws nor skips spaces, and the end check demands that the whole text
    // was used: "12" gives 12, while "12a", " 12" and a number too large for int give the default.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec == std::errc() && p == s.data() + s.size()) return out;
  }
  return defaultValue;
}

std::string MyBackendManager::GetStrValue(const BackendObject& obj, const std::string& colmnName,
                                          const std::string& defaultValue) {
  const nlohmann::json& v = obj.Get(colmnName);
  if (v.is_string()) return v.get<std::string>();
  // A name that arrives as a number or boolean is kept as its JSON text, so 42 becomes "42".
  if (v.is_number() || v.is_boolean()) return v.dump();
  return defaultValue;
}

// Fills the one shared mTmpRecordData, which the next call overwrites, so the caller passes it to
// its list before converting another row. Time stands before coins in the argument list; both are
// int, so a swap would compile unnoticed.
void MyBackendManager::UpdateTmpRecordData(const BackendObject& obj, int rank) {
  mTmpRecordData.InitRankingRecordData(GetIntValue(obj, COL_INT_UUID_1, 0),
                                       GetIntValue(obj, COL_INT_UUID_2, 0), rank,
                                       GetStrValue(obj, COL_STR_NAME, "???"),
                                       GetIntValue(obj, COL_INT_SCORE, 0),
                                       GetIntValue(obj, COL_INT_TIME, 0),
                                       GetIntValue(obj, COL_INT_COIN, 0),
                                       GetIntValue(obj, COL_INT_INFO, 1000000000));
}

}  // namespace qf
