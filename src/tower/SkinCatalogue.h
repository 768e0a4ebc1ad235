#pragma once
// What the weapon and the armor catalogues share: a table of rows indexed by skin value, from ZERO
// (no skin) to NUM (the "???" row past the last skin), and the lookups over it. Each catalogue
// keeps its own table and public names; only the code is here.
#include <array>
#include <cstddef>
#include <string>

#include "tower/MonsterId.h"

namespace qf::skin_catalogue {

struct SkinRow {
  const char* nameEng;
  const char* nameJpn;
  MonsterId::ID monster;  // the disliked monster of a weapon, the favourite of an armor
};

template <std::size_t NUM>
using SkinTable = std::array<SkinRow, NUM + 1>;

// The monster column of the table, ZERO to the last skin (the "???" row left out).
template <std::size_t ROWS>
constexpr std::array<MonsterId::ID, ROWS - 1> MonsterColumn(
    const std::array<SkinRow, ROWS>& table) {
  std::array<MonsterId::ID, ROWS - 1> monsters{};
  for (std::size_t i = 0; i + 1 < ROWS; ++i) monsters[i] = table[i].monster;
  return monsters;
}

// English name when eng, else Japanese; "???" for any value outside the table.
template <std::size_t ROWS>
std::string Name(const std::array<SkinRow, ROWS>& table, int id, bool eng) {
  if (id < 0 || id >= static_cast<int>(ROWS)) return "???";
  const SkinRow& row = table[static_cast<std::size_t>(id)];
  return eng ? row.nameEng : row.nameJpn;
}

// The skin's monster; ZERO for a value outside the skins (negative ones as much as NUM and above).
template <std::size_t NUM>
MonsterId::ID Monster(const std::array<MonsterId::ID, NUM>& monsters, int id) {
  if (id < 0 || id >= static_cast<int>(NUM)) return MonsterId::ZERO;
  return monsters[static_cast<std::size_t>(id)];
}

}  // namespace qf::skin_catalogue
