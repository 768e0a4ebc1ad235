/*
 * Loads four sprite sheets on demand and hands out their cells. A cell getter asks the array
 * getter, which runs the load check first, so callers need no start-up step. The sheets live in
 * static vectors shared by all callers.
 */
#include "core/OtherSpriteMaster.h"

#include "platform/render/Resources.h"

namespace qf {

OtherSpriteMaster::SpriteArray OtherSpriteMaster::msFont8x9SpriteArray;
OtherSpriteMaster::SpriteArray OtherSpriteMaster::msFont9x9SpriteArray;
OtherSpriteMaster::SpriteArray OtherSpriteMaster::msFont10x12SpriteArray;
OtherSpriteMaster::SpriteArray OtherSpriteMaster::msInputPatternSpriteArray;

namespace {

// Emptiness doubles as the not-loaded mark, so a failed load, which leaves the array empty, costs
// a new attempt on each call.
bool Check(OtherSpriteMaster::SpriteArray& array, const char* path) {
  if (array.empty()) array = Resources::LoadAllSprites(path);
  return !array.empty();
}

// The empty test has to come first, since the fallback to cell 0 needs at least one cell.
const Sprite* Pick(const OtherSpriteMaster::SpriteArray& array, int index) {
  if (array.empty()) return nullptr;
  // With 40 cells, both -1 and 40 end up at cell 0, while 39 is kept.
  if (index < 0 || index >= static_cast<int>(array.size())) index = 0;
  return array[static_cast<size_t>(index)];
}

}  // namespace

bool OtherSpriteMaster::CheckFont8x9SpriteArray() {
  return Check(msFont8x9SpriteArray, "Sprites/Ui/font_8x9");
}
bool OtherSpriteMaster::CheckFont9x9SpriteArray() {
  return Check(msFont9x9SpriteArray, "Sprites/Ui/font_9x9");
}
bool OtherSpriteMaster::CheckFont10x12SpriteArray() {
  return Check(msFont10x12SpriteArray, "Sprites/Ui/font_10x12");
}
bool OtherSpriteMaster::CheckInputPatternSpriteArray() {
  return Check(msInputPatternSpriteArray, "Sprites/Ui/input_pattern25x25");
}

// The result refers to the static vector itself, not to a copy; after ClearCache it reads as empty
// until the next check reloads it.
const OtherSpriteMaster::SpriteArray& OtherSpriteMaster::GetFont8x9SpriteArray() {
  CheckFont8x9SpriteArray();
  return msFont8x9SpriteArray;
}
const OtherSpriteMaster::SpriteArray& OtherSpriteMaster::GetFont9x9SpriteArray() {
  CheckFont9x9SpriteArray();
  return msFont9x9SpriteArray;
}
const OtherSpriteMaster::SpriteArray& OtherSpriteMaster::GetFont10x12SpriteArray() {
  CheckFont10x12SpriteArray();
  return msFont10x12SpriteArray;
}
const OtherSpriteMaster::SpriteArray& OtherSpriteMaster::GetInputPatternSpriteArray() {
  CheckInputPatternSpriteArray();
  return msInputPatternSpriteArray;
}

const Sprite* OtherSpriteMaster::GetFont8x9Sprite(int index) {
  return Pick(GetFont8x9SpriteArray(), index);
}
const Sprite* OtherSpriteMaster::GetFont9x9Sprite(int index) {
  return Pick(GetFont9x9SpriteArray(), index);
}
const Sprite* OtherSpriteMaster::GetFont10x12Sprite(int index) {
  return Pick(GetFont10x12SpriteArray(), index);
}
const Sprite* OtherSpriteMaster::GetInputPatternSprite(int index) {
  return Pick(GetInputPatternSpriteArray(), index);
}

void OtherSpriteMaster::ClearCache() {
  msFont8x9SpriteArray.clear();
  msFont9x9SpriteArray.clear();
  msFont10x12SpriteArray.clear();
  msInputPatternSpriteArray.clear();
}

}  // namespace qf
