#include "persistence/RankingRecordData.h"

#include <algorithm>
#include <utility>

namespace qf {

namespace {
constexpr int LAST_SKIN_ID = 36;
constexpr int LAST_MONSTER_ID = 19;

// Non-negative remainder, so that a row damaged on the server never yields a negative count.
int Digits(int value, int divisor, int modulo) {
  const int d = (value / divisor) % modulo;
  return d < 0 ? -d : d;
}

// A skin or monster digit pair: anything outside 0..last, including what a negative info
// gives, is no catalogue entry and decodes to ZERO.
int CatalogueDigits(int value, int divisor, int last) {
  const int d = (value / divisor) % 100;
  return d < 0 || d > last ? 0 : d;
}
}  // namespace

int RankingRecordData::CreatePlayerInfo(WeaponId::ID weaponId, ArmorId::ID armorId,
                                        MonsterId::ID monsterId, int magmaGuardNum,
                                        int inputTypeIndex) {
  return 1000000000 + (static_cast<int>(weaponId) % 100) * 10000000 +
         (static_cast<int>(armorId) % 100) * 100000 + (static_cast<int>(monsterId) % 100) * 1000 +
         std::min(magmaGuardNum, 9) * 100 + (inputTypeIndex % 100);
}

void RankingRecordData::InitRankingRecordData(int uuid1, int uuid2, int rank, std::string name,
                                              int score, int time, int coin, int playerInfo) {
  mUuid1 = uuid1;
  mUuid2 = uuid2;
  mRank = rank;
  mName = std::move(name);
  mScore = score;
  mTime = time;
  mCoin = coin;
  mPlayerInfo = playerInfo;
}

WeaponId::ID RankingRecordData::GetWeaponId() const {
  return static_cast<WeaponId::ID>(CatalogueDigits(mPlayerInfo, 10000000, LAST_SKIN_ID));
}

ArmorId::ID RankingRecordData::GetArmorId() const {
  return static_cast<ArmorId::ID>(CatalogueDigits(mPlayerInfo, 100000, LAST_SKIN_ID));
}

MonsterId::ID RankingRecordData::GetMonsterId() const {
  return static_cast<MonsterId::ID>(CatalogueDigits(mPlayerInfo, 1000, LAST_MONSTER_ID));
}

int RankingRecordData::GetMagmaGuardNum() const { return Digits(mPlayerInfo, 100, 10); }

int RankingRecordData::GetInputTypeIndex() const { return Digits(mPlayerInfo, 1, 100); }

}  // namespace qf
