/*
 * Sprite sheets are loaded from a JSON description and a PNG, cut into sprites, and kept by path
 * for later calls. LoadAllSprites answers from the cache or the remembered failures before it
 * touches the disk; AddSheet takes a picture already in memory, and both end in Cut, which fills
 * the cache. The cache owns the sprites and callers get bare pointers, so replacing a sheet or
 * clearing the cache ends those pointers, and the sheet generation changes each time. The maps,
 * the root and the counter are shared without a lock. Sounds are only looked up here, by
 * extension, and not cached.
 */
#include "platform/render/Resources.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/render/PixelRuns.h"
#include "platform/render/Png.h"
#include "platform/services/Files.h"

namespace qf {

std::shared_ptr<AudioClip> LoadClipFile(const std::string& resourcePath, const std::string& file);

namespace {

std::string gRoot = "assets";

// The view holds bare pointers into sprites; each sprite has its own heap allocation, so the
// pointers survive growth of the vector and a move of the Sheet.
struct Sheet {
  std::vector<std::unique_ptr<Sprite>> sprites;
  std::vector<const Sprite*> view;
};

std::map<std::string, Sheet, std::less<>>& Sheets() {
  static std::map<std::string, Sheet, std::less<>> sheets;
  return sheets;
}

// Sheets that could not be loaded, with the reason: asked again, they fail at once and quietly.
std::map<std::string, std::string, std::less<>>& Failures() {
  static std::map<std::string, std::string, std::less<>> failures;
  return failures;
}

// Returns the empty list so that a caller can log, remember and leave in one return statement.
std::vector<const Sprite*> Fail(std::string_view path, std::string why) {
  Log::Debug("sheet ", path, ": ", why);
  Failures()[std::string(path)] = std::move(why);
  return {};
}

uint64_t gSheetGeneration = 0;

const std::vector<const Sprite*>& Cut(std::string_view path, std::shared_ptr<const Image> img,
                                      int cw, int ch, int count, int columns, Vec2 pivot) {
  ++gSheetGeneration;
  Sheet sheet;
  for (int i = 0; i < count; ++i) {
    // Cells run left to right, then down: with 3 columns of 16x16 cells, cell 5 starts at x = 2 *
    // 16 = 32, y = 1 * 16 = 16.
    int cx = (i % columns) * cw, cy = (i / columns) * ch;
    sheet.sprites.push_back(std::make_unique<Sprite>(img, cx, cy, cw, ch, pivot,
                                                     std::string(path) + "_" + std::to_string(i)));
    sheet.sprites.back()->SetRuns(PixelRuns::Of(*img, cx, cy, cw, ch));
    sheet.view.push_back(sheet.sprites.back().get());
  }
  auto& slot = Sheets()[std::string(path)];
  // A sheet already under this path is destroyed here, and its sprites with it.
  slot = std::move(sheet);
  return slot.view;
}

}  // namespace

std::string Resources::Root() { return gRoot; }
void Resources::SetRoot(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The reasons came from files under the old root, so the paths deserve another try; sheets
  // already loaded stay.
  if (dir != gRoot) Failures().clear();
  gRoot = std::move(dir);
}
std::string Resources::PathOf(std::string_view relative) {
  return gRoot + "/" + std::string(relative);
}

std::vector<const Sprite*> Resources::LoadAllSprites(std::string_view path) {
  if (auto it = Sheets().find(path); it != Sheets().end()) return it->second.view;
  if (Failures().find(path) != Failures().end()) return {};
  std::string base = PathOf(path);
  auto meta = Files::ReadAll(base + ".json");
  if (!meta) return Fail(path, "no " + base + ".json (" + Files::LastError() + ")");
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  nlohmann::json j = nlohmann::json::parse(meta->begin(), meta->end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Fail(path, base + ".json is not a JSON object");
  // A number written as 16.0 is not an integer to the parser and yields the default.
  auto intOf = [&](const char* k, int def) {
    auto it = j.find(k);
    return it != j.end() && it->is_number_integer() ? int(it->get<long long>()) : def;
  };
  auto floatOf = [&](const char* k, float def) {
    auto it = j.find(k);
    return it != j.end() && it->is_number() ? it->get<float>() : def;
  };
  // The default of 0 makes a missing cell size fail the check below, while a missing count or
  // columns is worked out from the picture.
  int cw = intOf("cell_width", 0), ch = intOf("cell_height", 0);
  int count = intOf("count", -1), columns = intOf("columns", 0);
  Vec2 pivot{floatOf("pivot_x", 0.5f), floatOf("pivot_y", 0.5f)};
  std::string why;
  auto img = LoadPng(base + ".png", &why, MAX_PICTURE_SIDE);
  if (!img) return Fail(path, base + ".png: " + why);
  if (cw <= 0 || ch <= 0 || cw > img->width || ch > img->height)
    return Fail(path, "bad cell size " + std::to_string(cw) + "x" + std::to_string(ch) + " for a " +
                          std::to_string(img->width) + "x" + std::to_string(img->height) +
                          " picture");
  // Partial cells at the edges are dropped: a 100x64 picture with 32x32 cells gives 3 columns, 2
  // rows and a count of 6.
  int fitColumns = img->width / cw;
  if (columns <= 0) columns = fitColumns;
  int rows = img->height / ch;
  if (count < 0) count = columns * rows;
  if (count == 0 || columns > fitColumns || count > columns * rows || !std::isfinite(pivot.x) ||
      !std::isfinite(pivot.y))
    return Fail(path, std::to_string(count) + " cells in " + std::to_string(columns) +
                          " columns do not fit the picture");
  return Cut(path, img, cw, ch, count, columns, pivot);
}

std::string Resources::SheetError(std::string_view path) {
  auto it = Failures().find(path);
  return it == Failures().end() ? std::string() : it->second;
}

std::vector<const Sprite*> Resources::AddSheet(std::string_view path, Image image, int cellW,
                                               int cellH, int count, int columns, Vec2 pivot) {
  // The row count is rounded up: 5 cells in 2 columns need (5 + 1) / 2 = 3 rows. A refusal is not
  // recorded for SheetError.
  if (cellW <= 0 || cellH <= 0 || columns <= 0 || count < 0 || columns * cellW > image.width ||
      (count + columns - 1) / columns * cellH > image.height)
    return {};
  return Cut(path, std::make_shared<Image>(std::move(image)), cellW, cellH, count, columns, pivot);
}

// Made on the first call; the static pointer is never renewed, so its cache entry must not be
// replaced or erased.
const Sprite* Resources::WhitePixel() {
  static const Sprite* white = [] {
    Image img;
    img.width = img.height = 1;
    img.pixels = {0xffffffffu};
    return AddSheet("__white", std::move(img), 1, 1, 1, 1)[0];
  }();
  return white;
}

bool Resources::IsLoaded(std::string_view path) { return Sheets().find(path) != Sheets().end(); }

uint64_t Resources::SheetGeneration() { return gSheetGeneration; }

void Resources::ClearCache() {
  // Raised even if nothing gets erased.
  ++gSheetGeneration;
  // The white pixel stays: widgets may hold it.
  for (auto it = Sheets().begin(); it != Sheets().end();) {
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
    if (it->first == "__white") ++it;
    else it = Sheets().erase(it);
  }
  Failures().clear();
}

std::shared_ptr<AudioClip> Resources::LoadAudioClip(std::string_view path) {
  if (path.empty()) return nullptr;
  // The order is the priority: a .wav hides an .ogg of the same name.
  for (const char* ext : {".wav", ".ogg", ".snd"}) {
    std::string file = PathOf(path) + ext;
    if (Files::Exists(file)) return LoadClipFile(std::string(path), file);
  }
  Log::Debug("sound ", path, ": not found under ", gRoot);
  return nullptr;
}

}  // namespace qf
