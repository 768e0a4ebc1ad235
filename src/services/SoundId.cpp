/*
 * Maps sound ids to resource paths through a table indexed by the id's number.
 */
#include "services/SoundId.h"

#include <array>

namespace qf {

namespace {
// The order must match the enum. A missing name at the end still compiles but leaves a null
// pointer, which must not reach the string concatenation below.
constexpr std::array<const char*, SoundId::NUM> FILE_NAMES = {
    "",
    "se_ok",
    "se_ng",
    "se_cancel",
    "se_step",
    "se_slash",
    "se_damage",
    "se_guard",
    "se_death",
    "se_get_coin",
    "se_throw_block",
    "se_buy",
    "bgm_title",
    "bgm_battle",
    "jingle_game_over",
    "jingle_new_item",
};
}  // namespace

std::string SoundId::GetResourcePath(ID id) {
  if (id <= SE_ZERO || id >= NUM) return "";
  return std::string("Sounds/") + FILE_NAMES[static_cast<size_t>(id)];
}

}  // namespace qf
