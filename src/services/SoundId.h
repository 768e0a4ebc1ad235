#pragma once

#include <cstdint>
#include <string>

namespace qf {

// Every sound of the game: effects, music and jingles.
class SoundId {
 public:
  enum ID : int32_t {
    SE_ZERO = 0,  // none: never played
    SE_OK = 1,
    SE_NG = 2,
    SE_CANCEL = 3,
    SE_STEP = 4,
    SE_SLASH = 5,
    SE_DAMAGE = 6,
    SE_GUARD = 7,
    SE_DEATH = 8,
    SE_GET_COIN = 9,
    SE_THROW_BLOCK = 10,
    SE_BUY = 11,
    BGM_TITLE = 12,
    BGM_BATTLE = 13,
    JINGLE_GAME_OVER = 14,  // played as music, without looping
    JINGLE_NEW_ITEM = 15,
    NUM = 16,  // also "no music"
  };

  // "Sounds/<name>" for 1..15 (the lower-case enumerator name), "" for anything else.
  static std::string GetResourcePath(ID id);
};

}  // namespace qf
