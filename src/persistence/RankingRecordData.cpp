#include "persistence/RankingRecordData.h"

#include <algorithm>
#include <utility>

namespace qf {

namespace {
constexpr int LAST_SKIN_ID = 36;
constexpr int LAST_MONSTER_ID = 19;

// Non-negative remainder, so that a row damaged on the server never yields a negative digit.
int Digits(int value, int divisor, int modulo) {
  const int d = (value / divisor) % modulo;
  return d < 0 ? -d : d;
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
  const int id = Digits(mPlayerInfo, 10000000, 100);
  return id > LAST_SKIN_ID ? WeaponId::ZERO : static_cast<WeaponId::ID>(id);
}

ArmorId::ID RankingRecordData::GetArmorId() const {
  const int id = Digits(mPlayerInfo, 100000, 100);
  return id > LAST_SKIN_ID ? ArmorId::ZERO : static_cast<ArmorId::ID>(id);
}

MonsterId::ID RankingRecordData::GetMonsterId() const {
  const int id = Digits(mPlayerInfo, 1000, 100);
  return id > LAST_MONSTER_ID ? MonsterId::ZERO : static_cast<MonsterId::ID>(id);
}

int RankingRecordData::GetMagmaGuardNum() const { return Digits(mPlayerInfo, 100, 10); }

int RankingRecordData::GetInputTypeIndex() const { return Digits(mPlayerInfo, 1, 100); }

}  // namespace qf
