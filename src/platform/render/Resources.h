#pragma once
// The game's resources: picture sheets, sound clips and fonts, found under Root().
// A sheet is "<path>.png" plus "<path>.json" = {"cell_width":W,"cell_height":H,"count":N,
// "columns":C} (optional "pivot_x"/"pivot_y" in 0..1, default 0.5); cells run row-major from the
// top-left and sprite i is cell i. Loaded sheets stay cached for the process, so the returned
// pointers stay valid.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Sprite.h"
#include "platform/services/AudioClip.h"

namespace qf {

class Resources {
 public:
  // Empty when the sheet cannot be loaded. The reason goes to the debug log once and is kept
  // (SheetError): later asks for the same sheet return at once, until the folder changes.
  static std::vector<const Sprite*> LoadAllSprites(std::string_view path);
  // Why the sheet could not be loaded; empty when it was, or was never asked for.
  static std::string SheetError(std::string_view path);
  // nullptr when missing; tries "<path>.wav", then "<path>.ogg", then the synthesiser's source
  // "<path>.snd" (the browser build plays it into samples itself).
  static std::shared_ptr<AudioClip> LoadAudioClip(std::string_view path);
  // The resource folder: --assets DIR, else QF_ASSET_DIR, else assets/ next to the executable.
  static std::string Root();
  static void SetRoot(std::string dir);
  // Full file path of a resource file ("Sprites/Ui/font8x8.png" ->
  // "<root>/Sprites/Ui/font8x8.png").
  static std::string PathOf(std::string_view relative);
  // The largest picture side a sheet may have.
  static constexpr int MAX_PICTURE_SIDE = 4096;
  // A sheet made in code (tests, the demo): registered under `path` as if loaded from disk.
  static std::vector<const Sprite*> AddSheet(std::string_view path, Image image, int cellW,
                                             int cellH, int count, int columns,
                                             Vec2 pivot = {0.5f, 0.5f});
  // A single white cell, handy for plain rectangles (UiImage with no sprite draws this).
  static const Sprite* WhitePixel();
  // Whether a sheet is already loaded or added (no disk access, no log).
  static bool IsLoaded(std::string_view path);
  static void ClearCache();
  // Counts every sheet added, loaded or let go: the renderer draws its next frame whole when it
  // changed, since a new sheet may sit where an old one was.
  static uint64_t SheetGeneration();
};

}  // namespace qf
