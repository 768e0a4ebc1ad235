#pragma once

#include <string>

#include "tower/ArmorId.h"
#include "tower/MonsterId.h"
#include "tower/WeaponId.h"

namespace qf {

// One ranking row in memory. mPlayerInfo packs the hero's look and a few facts of the run
// into ten decimal digits: 1 WW AA MM G II (weapon, armor, killer monster, magma guards,
// input layout).
class RankingRecordData {
 public:
  int mUuid1 = 0;  // 0 marks an empty row
  int mUuid2 = 0;
  int mRank = 0;  // from 1
  std::string mName;
  int mScore = 0;
  int mTime = 0;  // seconds
  int mCoin = 0;
  int mPlayerInfo = 1000000000;

  static int CreatePlayerInfo(WeaponId::ID weaponId, ArmorId::ID armorId, MonsterId::ID monsterId,
                              int magmaGuardNum, int inputTypeIndex);

  void InitRankingRecordData(int uuid1, int uuid2, int rank, std::string name, int score, int time,
                             int coin, int playerInfo);

  // Decoders; digits beyond the catalogues decode to ZERO.
  WeaponId::ID GetWeaponId() const;
  ArmorId::ID GetArmorId() const;
  MonsterId::ID GetMonsterId() const;
  int GetMagmaGuardNum() const;
  int GetInputTypeIndex() const;
};

}  // namespace qf
