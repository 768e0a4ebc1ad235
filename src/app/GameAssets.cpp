/*
 * Tries to load each listed resource in list order and turns the first failure into one line of
 * text. CheckGameAssets quiets the log around FirstProblem, which picks a test by kind and words
 * its failures through Missing. An empty string means that nothing failed.
 */
#include "app/GameAssets.h"

#include "platform/core/Log.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/Resources.h"
#include "platform/services/Files.h"

namespace qf {

namespace {

#ifdef QF_HAVE_ASSET_LIST
constexpr GameAsset kAssets[] = {
#include "GameAssets.inc"
};
#endif

std::string Missing(const std::string& file, std::string why) {
  // The reason may already open with the file name; cutting it and the two characters after it
  // avoids naming the file twice: for a.png, "a.png: bad size" becomes "bad size".
  if (why.rfind(file + ": ", 0) == 0) why.erase(0, file.size() + 2);
  return "the game's resource " + file + " cannot be used: " + why;
}

std::string FirstProblem(std::span<const GameAsset> assets) {
  for (const GameAsset& a : assets) {
    switch (a.kind) {
      case GameAsset::SHEET:
        if (Resources::LoadAllSprites(a.path).empty())
          return Missing(Resources::PathOf(a.path) + ".png", Resources::SheetError(a.path));
        break;
      case GameAsset::SOUND: {
        const std::string file = Resources::PathOf(a.path) + ".wav";
        if (!Files::Exists(file)) return Missing(file, "no such file");
        auto clip = Resources::LoadAudioClip(a.path);
        // A clip that loads but has no length is refused too.
        if (!clip || !(clip->Length() > 0)) return Missing(file, "not a readable sound");
        break;
      }
      case GameAsset::GLYPHS: {
        const std::string file = Resources::PathOf(a.path);
        if (!Files::Exists(file)) return Missing(file, "no such file");
        auto bytes = Files::ReadAll(file);
        if (!bytes) return Missing(file, Files::LastError());
        GlyphAtlas atlas;
        std::string why;
        if (!GlyphAtlas::Decode(*bytes, atlas, why)) return Missing(file, why);
        break;
      }
    }
  }
  return {};
}

}  // namespace

std::span<const GameAsset> GameAssets() {
#ifdef QF_HAVE_ASSET_LIST
  return kAssets;
#else
  // Without a built list the check has nothing to go through and passes.
  return {};
#endif
}

std::string CheckGameAssets(std::span<const GameAsset> assets) {
  // The answer is the one line the player sees; the loaders' own lines go to the log file only.
  const bool quiet = Log::Quiet();
  Log::SetQuiet(true);
  std::string problem = FirstProblem(assets);
  // Restores the earlier setting rather than false, so a log already quiet stays quiet.
  Log::SetQuiet(quiet);
  return problem;
}

}  // namespace qf
