// qf-pixel: turns the pixel-art sources into the game's picture sheets.
//   qf-pixel build --palette FILE --out DIR [--contact DIR] [--font TTF] SOURCE.pix...
//   qf-pixel check --palette FILE SOURCE.pix...          (parse only)
//   qf-pixel contact SHEET_BASE OUT.png                  (contact sheet of a written sheet)
//   qf-pixel icon --side N --background #rrggbb --out OUT.png SHEET.png:CW:CH:CELL...
//                                                        (the page's icon from written sheets)
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/AssetError.h"
#include "pixel/AppIcon.h"
#include "pixel/ContactSheet.h"
#include "pixel/GlyphSheetMaker.h"
#include "pixel/PixelSource.h"
#include "pixel/ScenePreview.h"
#include "pixel/SheetWriter.h"

namespace {

// Callers return this result as the exit status: 2 means a badly formed command line, which a
// script can tell from the 1 that main gives when an exception stops the work.
int Usage() {
  std::fprintf(
      stderr,
      "usage: qf-pixel build --palette FILE --out DIR [--contact DIR] [--font TTF] SOURCE.pix...\n"
      "       qf-pixel check --palette FILE SOURCE.pix...\n"
      "       qf-pixel contact SHEET_BASE OUT.png\n"
      "       qf-pixel icon --side N --background #rrggbb --out OUT.png SHEET.png:CW:CH:CELL...\n");
  return 2;
}

// Flattens a sheet path into one file name, so the contact sheets lie side by side in a single
// directory: "Sprites/Unit/monster13x13" becomes "Sprites_Unit_monster13x13.png".
std::string ContactName(const std::string& path) {
  std::string n = path;
  for (auto& c : n)
    if (c == '/') c = '_';
  return n + ".png";
}

int WholeNumber(const std::string& text, const std::string& what) {
  // Signs, spaces and empty text are refused before std::stoi sees them, and the limit of six
  // digits (at most 999999) keeps it from overflowing an int. Zero passes, so a caller that cannot
  // use it has to check for itself.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    throw qf::AssetError(what + " is not a whole number: '" + text + "'");
  return std::stoi(text);
}

// The page's icon: cells of written sheets, each named SHEET.png:CW:CH:CELL, drawn in order.
int RunIcon(int argc, char** argv) {
  int side = 0;
  std::string out, background = "#000000";
  std::vector<std::string> layers;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own i forward, so the value is not read again as an option or a layer.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw qf::AssetError(a + " needs a value");
      return argv[++i];
    };
    if (a == "--side") side = WholeNumber(next(), "--side");
    else if (a == "--background") background = next();
    else if (a == "--out") out = next();
    else if (a.rfind("--", 0) == 0) return Usage();
    else layers.push_back(a);
  }
  // A side of 0 also stands for a missing --side; both end in the usage text.
  if (side <= 0 || out.empty() || layers.empty()) return Usage();
  std::vector<qf::RgbaImage> sheets;
  // The cells keep pointers into this vector, so it must not reallocate while the layers load.
  // Without a slot reserved for each layer, a later push_back could leave earlier cells pointing
  // at freed memory.
  sheets.reserve(layers.size());
  std::vector<qf::IconCell> cells;
  for (const std::string& layer : layers) {
    // the sheet's path may hold colons; its three numbers are the last three fields
    std::vector<std::string> parts;
    std::string rest = layer;
    // Cuts fields off the end, putting each in front of those already found, so parts ends up as
    // width, height, cell. "C:/a.png:13:15:4" gives 13, 15, 4 and leaves "C:/a.png" as the path.
    for (int k = 0; k < 3; ++k) {
      const auto colon = rest.rfind(':');
      if (colon == std::string::npos) throw qf::AssetError("not SHEET.png:CW:CH:CELL: " + layer);
      parts.insert(parts.begin(), rest.substr(colon + 1));
      rest.resize(colon);
    }
    sheets.push_back(qf::RgbaImage::LoadPng(rest));
    cells.push_back({&sheets.back(), WholeNumber(parts[0], "cell width"),
                     WholeNumber(parts[1], "cell height"), WholeNumber(parts[2], "cell")});
  }
  qf::MakeAppIcon(cells, side, qf::ParseHexColor(background)).SavePng(out);
  std::printf("qf-pixel: wrote the %dx%d icon %s\n", side, side, out.c_str());
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string mode = argv[1];
  if (mode == "icon") return RunIcon(argc, argv);
  if (mode == "contact") {
    if (argc != 4) return Usage();
    qf::ContactSheet::Write(argv[2], argv[3]);
    return 0;
  }
  if (mode != "build" && mode != "check") return Usage();
  std::string palettePath, outDir, contactDir, fontPath;
  std::vector<std::string> sources;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw qf::AssetError(a + " needs a value");
      return argv[++i];
    };
    if (a == "--palette") palettePath = next();
    else if (a == "--out") outDir = next();
    else if (a == "--contact") contactDir = next();
    else if (a == "--font") fontPath = next();
    else if (a.rfind("--", 0) == 0) return Usage();
    else sources.push_back(a);
  }
  if (palettePath.empty() || (mode == "build" && outDir.empty())) return Usage();

  qf::Palette pal = qf::Palette::Load(palettePath);
  std::vector<qf::PixelSheet> sheets;
  std::set<std::string> paths;
  for (const auto& src : sources)
    for (auto& s : qf::PixelSource::ParseFile(src, pal)) {
      // insert tells whether the path was new. Two sheets with one path would write to the same
      // files, so the build stops here, before anything is written.
      if (!paths.insert(s.path).second)
        throw qf::AssetError(src, 0, "sheet '" + s.path + "' is also defined in another source");
      sheets.push_back(std::move(s));
    }
  // The check ends before the fonts and the writing, so --font, --out and --contact have no effect
  // in this mode.
  if (mode == "check") {
    std::printf("%zu sheets, all well formed\n", sheets.size());
    return 0;
  }
  if (!fontPath.empty()) {
    for (auto& s : qf::GlyphSheetMaker::Make(fontPath, 'w', 'k')) sheets.push_back(std::move(s));
    sheets.push_back(qf::GlyphSheetMaker::MakeLogo(fontPath, "Yyyo", 'k', 'r'));
  }
  for (const auto& s : sheets) {
    // Preview sheets are kept out of outDir; without a contact directory they have nowhere to go
    // and are skipped.
    std::string dir = s.previewOnly ? contactDir + "/preview" : outDir;
    if (s.previewOnly && contactDir.empty()) continue;
    qf::SheetWriter::Write(s, pal, dir);
    // The contact sheet is made by reading back the files just written, so it must follow the
    // Write above and use the same dir.
    if (!contactDir.empty())
      qf::ContactSheet::Write(dir + "/" + s.path, contactDir + "/" + ContactName(s.path));
  }
  // The scene is drawn from the sheets in outDir, so it has to wait until the loop has written
  // them.
  if (!contactDir.empty() && paths.count("Sprites/Stage/floor_wall") &&
      paths.count("Sprites/Unit/monster13x13"))
    qf::ScenePreview::Write(outDir, contactDir + "/scene_preview");
  std::printf("qf-pixel: wrote %zu sheets to %s\n", sheets.size(), outDir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const qf::AssetError& e) {
    std::fprintf(stderr, "qf-pixel: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qf-pixel: unexpected error: %s\n", e.what());
  }
  return 1;
}
