#pragma once
// A mock-up of a few storeys of the tower drawn from the written sheets at 1 px = 1 unit, so a
// person can judge at the game's own scale whether monsters, traps, magma and coins read against
// the tower. Only for review; the game never loads it.
#include <string>

namespace qf {

class ScenePreview {
 public:
  // assetDir holds the written sheets; writes <outBase>.png (1x) and <outBase>_x3.png.
  static void Write(const std::string& assetDir, const std::string& outBase);
};

}  // namespace qf
