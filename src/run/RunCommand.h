#pragma once
// The hero's three commands as a run records them: a hop, or a move to the screen's left or
// right (a move forward or back on the present floor turns into one of these before it is
// judged, as the touch areas' front and back do).
#include <cstdint>

namespace qf {

enum class RunCommand : uint8_t {
  HOP = 0,
  LEFT = 1,
  RIGHT = 2,
};

inline constexpr int RUN_COMMAND_NUM = 3;

}  // namespace qf
