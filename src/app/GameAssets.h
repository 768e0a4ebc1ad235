#pragma once
// The resources the game cannot do without: every picture sheet, sound and glyph atlas of the
// built resource tree. The program checks them all when it starts, so that a missing or broken
// file stops it at once with one line naming the file, rather than leaving monsters invisible
// or buttons as plain boxes.
#include <span>
#include <string>

namespace qf {

struct GameAsset {
  enum Kind { SHEET, SOUND, GLYPHS };
  Kind kind;
  const char* path;  // under the resource folder; sheets and sounds without their extension
};

// Every resource of the game (made by the build from its resource tree).
std::span<const GameAsset> GameAssets();
// Empty when every one of `assets` is there and readable under the resource folder; else one
// line naming the first file that is not, and why.
std::string CheckGameAssets(std::span<const GameAsset> assets);

}  // namespace qf
