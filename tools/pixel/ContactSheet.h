#pragma once
// A contact sheet for people: every cell of a written sheet enlarged on a checkerboard, with its
// cell number above it. Made from the PNG and the sidecar as the game would load them.
#include <string>

#include "pixel/RgbaImage.h"

namespace qf {

class ContactSheet {
 public:
  // Reads <base>.png and <base>.json; throws AssetError when they are missing or disagree.
  static RgbaImage Make(const std::string& base);
  static void Write(const std::string& base, const std::string& outPng);
  static int ScaleFor(int cellW, int cellH);
};

}  // namespace qf
