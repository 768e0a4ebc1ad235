#pragma once
// The glyph sheets of the bitmap font and the pictures of the input layouts, loaded on first use
// and kept for the life of the process.
#include <vector>

#include "platform/core/Sprite.h"

namespace qf {

class OtherSpriteMaster {
 public:
  using SpriteArray = std::vector<const Sprite*>;

  OtherSpriteMaster() = delete;

  // Load checks: load the sheet if it is not held yet; whether it is held now. A failed load is
  // tried again at the next call.
  static bool CheckFont8x9SpriteArray();
  static bool CheckFont9x9SpriteArray();
  static bool CheckFont10x12SpriteArray();
  static bool CheckInputPatternSpriteArray();

  // The whole sheet, in cell order (empty when it cannot be loaded).
  static const SpriteArray& GetFont8x9SpriteArray();
  static const SpriteArray& GetFont9x9SpriteArray();
  static const SpriteArray& GetFont10x12SpriteArray();
  static const SpriteArray& GetInputPatternSpriteArray();

  // One cell; an index outside the sheet gives cell 0; nullptr when the sheet cannot be loaded.
  static const Sprite* GetFont8x9Sprite(int index);
  static const Sprite* GetFont9x9Sprite(int index);
  static const Sprite* GetFont10x12Sprite(int index);
  static const Sprite* GetInputPatternSprite(int index);

  // Forgets the loaded sheets (tests that swap the resource folder).
  static void ClearCache();

 private:
  static SpriteArray msFont8x9SpriteArray;
  static SpriteArray msFont9x9SpriteArray;
  static SpriteArray msFont10x12SpriteArray;
  static SpriteArray msInputPatternSpriteArray;
};

}  // namespace qf
