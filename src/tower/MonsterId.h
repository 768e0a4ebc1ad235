#pragma once

#include <cstdint>
#include <string>

namespace qf {

// Everything that can stand on a step of the tower: the empty step, the magma (as a cause of
// death), the floor coin and its collection effect, the placeholder for a monster the player has
// not met yet, three needle traps and twelve monsters. A static catalogue, free of state.
class MonsterId {
 public:
  enum ID : int32_t {
    ZERO = 0,
    MAGMA = 1,
    COIN = 2,
    COIN_EFFECT = 3,
    UNKNOWN = 4,
    NEEDLE_SIDE = 5,
    NEEDLE_UP = 6,
    NEEDLE_DOWN = 7,
    SLIME = 8,
    PLANT = 9,
    FLAME = 10,
    CACTUS = 11,
    MUSH = 12,
    BAT = 13,
    MOLER = 14,
    GHOST = 15,
    GLOOM = 16,
    MUDEYE = 17,
    MANEATER = 18,
    DRILLSLIME = 19,
    NUM = 20,
  };

  MonsterId() = delete;

  // First picture of the kind in the monster sheet; 0 (the empty step) outside the real kinds.
  static int GetBasePicIndex(ID id);
  // Hero actions per behaviour cycle; 1 outside the real kinds.
  static int GetActionInterval(ID id);
  // Whether the kind becomes a coin when the hero leaves its floor: not the empty step, not
  // needles.
  static bool IsAbleChangeCoin(ID id);
  // Whether `id` may stand on the step right after a step holding `prevId`.
  static bool IsAblePutNear(ID id, ID prevId);
  // Whether `id` may stand on step `stepNum` (step 8 keeps the hop free of ceiling traps and bats).
  static bool IsAblePutPosition(ID id, int stepNum);
  // The words that tell the player this kind ended the run.
  static std::string GetDeathStr(ID id, bool eng);
  // The enumerator's own name ("SLIME"), for logs, events and tools; "???" outside the table.
  static const char* GetIdName(ID id);
};

}  // namespace qf
