// qf-glyph-atlas: every glyph of a pixel font at its native size, into the game's glyph atlas.
//   qf-glyph-atlas --font TTF --size PX --out FILE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/AssetError.h"
#include "font/FontRaster.h"
#include "platform/render/GlyphAtlas.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qf-glyph-atlas --font TTF --size PX --out FILE\n");
  return 2;
}

// Offsets must fit a signed byte and the advance 16 unsigned bits. A glyph outside these limits
// stops the run with its code point named, rather than being stored with a changed value.
qf::GlyphAtlas::Glyph ToAtlas(char32_t c, const qf::FontRaster::Glyph& g, const std::string& font) {
  auto fits8 = [](int v) { return v >= -128 && v <= 127; };
  if (g.width > qf::GlyphAtlas::kMaxGlyphSide || g.rows > qf::GlyphAtlas::kMaxGlyphSide ||
      !fits8(g.left) || !fits8(g.top) || g.advance64 < 0 || g.advance64 > 0xFFFF)
    throw qf::AssetError(font, 0,
                         "glyph of code point " + std::to_string(static_cast<unsigned>(c)) +
                             " does not fit the atlas");
  qf::GlyphAtlas::Glyph out;
  out.codePoint = c;
  out.left = g.left;
  out.top = g.top;
  out.width = g.width;
  out.rows = g.rows;
  out.advance64 = g.advance64;
  out.ink = g.ink;
  return out;
}

// Every option takes a value, so an option in last place ends in the usage text. atoi gives 0 for
// a word that is no number, which the size check then refuses.
int Run(int argc, char** argv) {
  std::string font, out;
  int size = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    if (a == "--font") font = argv[++i];
    else if (a == "--out") out = argv[++i];
    else if (a == "--size") size = std::atoi(argv[++i]);
    else return Usage();
  }
  if (font.empty() || out.empty() || size <= 0) return Usage();

  qf::FontRaster raster(font, size);
  qf::GlyphAtlas atlas;
  atlas.pixelSize = size;
  atlas.ascent = raster.Ascent();
  atlas.lineHeight = raster.LineHeight();
  // The missing-glyph box is stored first, under code point 0. The loop below skips 0, so that
  // entry stays unique, and the sorted code points keep the list in increasing order.
  atlas.glyphs.push_back(ToAtlas(0, raster.RenderMissing(), font));
  for (char32_t c : raster.CodePoints())
    if (c > 0 && c <= 0xFFFFFF) atlas.glyphs.push_back(ToAtlas(c, raster.Render(c), font));
  std::vector<uint8_t> bytes = atlas.Encode();

  std::error_code ec;
  std::filesystem::path target(out);
  // The error code is not looked at here: without the directory, writing the temporary file fails
  // and reports it.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // The atlas is written beside its target and renamed when complete, so a failed write leaves the
  // previous one in place. The inner block closes the file before the rename.
  std::string tmp = out + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f.flush()) throw qf::AssetError(tmp, 0, "cannot write the atlas");
  }
  std::filesystem::rename(tmp, target, ec);
  if (ec) throw qf::AssetError(out, 0, "cannot write the atlas: " + ec.message());
  std::printf("qf-glyph-atlas: %zu glyphs, %zu bytes in %s\n", atlas.glyphs.size(), bytes.size(),
              out.c_str());
  return 0;
}

}  // namespace

// Exit codes: 0 for success, 2 for wrong usage, 1 for an exception.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qf-glyph-atlas: %s\n", e.what());
  }
  return 1;
}
