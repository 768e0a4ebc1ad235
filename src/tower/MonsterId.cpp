/*
 * Answers questions about the kinds on a step from one constant table and a few fixed placement
 * rules. The picture, interval and text lookups index the table directly by enum value, each after
 * a range check, so a number outside the enum gets a neutral answer instead of reading past the
 * end. The placement rules compare ids and partly rely on their numeric order, so renumbering the
 * enum affects both halves.
 */
#include "tower/MonsterId.h"

#include <array>

namespace qf {

namespace {

// Holds literals only, so the table is built at compile time and the pointer GetIdName hands out
// needs no freeing.
struct MonsterRow {
  int basePicIndex;
  int actionInterval;
  bool ableChangeCoin;
  const char* deathEng;
  const char* deathJpn;
  const char* idName;
};

// One row per value, ZERO to NUM. The needles share their pictures and differ by rotation only;
// COIN / COIN_EFFECT and PLANT / MANEATER share theirs too.
constexpr std::array<MonsterRow, MonsterId::NUM + 1> MONSTER_TABLE = {{
    {0, 1, false, "Damage", "やられた", "ZERO"},                                          // 0
    {7, 2, true, "Burned by magma.", "マグマで焼けた", "MAGMA"},                          // 1
    {17, 1, true, "Damage", "やられた", "COIN"},                                          // 2
    {17, 1, true, "Damage", "やられた", "COIN_EFFECT"},                                   // 3
    {6, 1, true, "Damage", "やられた", "UNKNOWN"},                                        // 4
    {9, 1, false, "Skewering with a needle", "壁の針に突っ込んだ", "NEEDLE_SIDE"},        // 5
    {9, 4, false, "Skewering with a needle", "床の針を踏んだ", "NEEDLE_UP"},              // 6
    {9, 5, false, "Skewering with a needle", "天井の針で串刺しになった", "NEEDLE_DOWN"},  // 7
    {2, 1, true, "Damage", "やられた", "SLIME"},                                          // 8
    {50, 1, true, "Damage", "やられた", "PLANT"},                                         // 9
    {47, 6, true, "Flame surprise", "フレイムの不意打ちを受けた", "FLAME"},               // 10
    {41, 2, true, "Cactus needle", "サボティのトゲが刺さった", "CACTUS"},                 // 11
    {25, 7, true, "Mushroom spore", "キノッピの胞子で苦しくなった", "MUSH"},              // 12
    {38, 3, true, "Bat clash", "バットが顔面にぶつかった", "BAT"},                        // 13
    {19, 9, true, "Mole horn", "モグタンのツノが刺さった", "MOLER"},                      // 14
    {15, 4, true, "Ghost surprise", "ゴーストにビックリした", "GHOST"},                   // 15
    {44, 7, true, "Gloom darkness", "グルームの闇に呑まれた", "GLOOM"},                   // 16
    {30, 7, true, "Mud eye collision", "マッドアイにつまづいた", "MUDEYE"},               // 17
    {50, 5, true, "Man eater tooth", "マンイーターに噛まれた", "MANEATER"},               // 18
    {57, 6, true, "Slime drill", "スライムドリルに貫かれた", "DRILLSLIME"},               // 19
    {0, 1, true, "Damage", "やられた", "NUM"},                                            // 20
}};

// The real kinds are MAGMA to DRILLSLIME; everything else gets the neutral answers.
bool IsTableKind(MonsterId::ID id) { return id >= MonsterId::MAGMA && id < MonsterId::NUM; }

}  // namespace

// ZERO and NUM fall outside IsTableKind, yet their rows hold the same 0 and 1 that the fallbacks
// here and in GetActionInterval give.
int MonsterId::GetBasePicIndex(ID id) {
  return IsTableKind(id) ? MONSTER_TABLE[id].basePicIndex : 0;
}

int MonsterId::GetActionInterval(ID id) {
  return IsTableKind(id) ? MONSTER_TABLE[id].actionInterval : 1;
}

// Only these four are refused: MAGMA, COIN and even NUM answer true.
bool MonsterId::IsAbleChangeCoin(ID id) {
  return !(id == ZERO || id == NEEDLE_SIDE || id == NEEDLE_UP || id == NEEDLE_DOWN);
}

bool MonsterId::IsAblePutNear(ID id, ID prevId) {
  // Two floor needles or two ceiling needles in a row cannot be passed.
  if ((id == NEEDLE_UP && prevId == NEEDLE_UP) || (id == NEEDLE_DOWN && prevId == NEEDLE_DOWN))
    return false;
  if (prevId == NEEDLE_UP) {
    // After a floor needle, of the traps and monsters only these five may follow.
    if (id < NEEDLE_DOWN || id > MANEATER) return true;
    // Only ids 7 to 18 get here, so NEEDLE_DOWN, FLAME and BAT are among the refused, while
    // NEEDLE_SIDE, 5, and DRILLSLIME, 19, have passed on the range test.
    return id == SLIME || id == PLANT || id == MUSH || id == GLOOM || id == MUDEYE;
  }
  // The order of the pair matters: MOLER after NEEDLE_DOWN is refused, but NEEDLE_DOWN after MOLER
  // reaches the final true.
  if (prevId == NEEDLE_DOWN) return !(id == NEEDLE_UP || id == MOLER);
  return true;
}

bool MonsterId::IsAblePutPosition(ID id, int stepNum) {
  return !(stepNum == 8 && (id == NEEDLE_DOWN || id == BAT));
}

std::string MonsterId::GetDeathStr(ID id, bool eng) {
  // Unlike the numeric lookups this accepts ZERO and NUM, which have texts of their own; -1 or 21
  // borrows the text of ZERO.
  if (id < ZERO || id > NUM)
    return eng ? MONSTER_TABLE[ZERO].deathEng : MONSTER_TABLE[ZERO].deathJpn;
  return eng ? MONSTER_TABLE[id].deathEng : MONSTER_TABLE[id].deathJpn;
}

const char* MonsterId::GetIdName(ID id) {
  return (id >= ZERO && id <= NUM) ? MONSTER_TABLE[id].idName : "???";
}

}  // namespace qf
