// The pixel-art compiler: what the source operations draw, and a clear error (file and line) for
// every kind of malformed source, from the parser and from the tool itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetPaths.h"
#include "common/AssetError.h"
#include "pixel/PixelSource.h"
#include "pixel/SheetWriter.h"

namespace qf {
namespace {

// The palette is parsed on the first call and kept for the rest of the run. It knows only k, w and
// r, so a letter such as z in a test source is an unknown colour.
const Palette& TestPalette() {
  static Palette p = Palette::Parse("test.pal", "k #000000\nw #ffffff\nr #ff0000\n");
  return p;
}

// Spells one pixel row as the palette characters used in the source text, left to right, so that
// an expectation reads like the grid it came from.
std::string Row(const PixelImage& img, int y) {
  std::string s;
  for (int x = 0; x < img.Width(); ++x) s += img.At(x, y);
  return s;
}

TEST(PixelSource, BuildsCellsFromGridsAndOperations) {
  // Cell 1 flips "kk.." to "..kk" and then turns k into w, giving "..ww". In a cell drawn over
  // another, '.' lets the lower picture show and '_' clears it, so "_.w." over "kk.." gives
  // ".kw.". Cell 4 repeats the single red pixel to 4x3. Cell 5 is counted but not drawn, and must
  // come out empty.
  const char* src =
      "sheet Test/s 4 3 columns 2\n"
      "count 6\n"
      "pic dot 1 1\n"
      "r\n"
      "cell 0 base\n"
      "kk..\n"
      "k...\n"
      "....\n"
      "cell 1 = base flipx swap:kw\n"
      "cell 2 over base\n"
      "_.w.\n"
      "....\n"
      "...k\n"
      "cell 3 = blank +dot@3,2\n"
      "cell 4 = dot nine:4,3,0\n";
  auto sheets = PixelSource::Parse("t.pix", src, TestPalette());
  ASSERT_EQ(sheets.size(), 1u);
  const PixelSheet& s = sheets[0];
  EXPECT_EQ(s.count, 6);
  EXPECT_EQ(Row(s.Cell(1), 0), "..ww");
  EXPECT_EQ(Row(s.Cell(1), 1), "...w");
  EXPECT_EQ(Row(s.Cell(2), 0), ".kw.");
  EXPECT_EQ(Row(s.Cell(2), 2), "...k");
  EXPECT_EQ(Row(s.Cell(3), 2), "...r");
  EXPECT_EQ(Row(s.Cell(4), 1), "rrrr");
  EXPECT_TRUE(s.Cell(5).IsEmpty());
  EXPECT_EQ(SheetWriter::SidecarJson(s),
            "{\"cell_width\":4,\"cell_height\":3,\"count\":6,\"columns\":2}\n");
}

TEST(PixelSource, Operations) {
  // a 3x2 picture "kw." / "..r" through each operation
  struct Case {
    const char* expr;
    // The rows must be equally long, since the first one sets the width of the sheet that is
    // compiled.
    std::vector<std::string> rows;
  };
  // The turn is clockwise: the left column read upwards, ".k", becomes the top row. Both pairs of
  // swap:kw,wk act on the original colours; one after the other they would give "kk.". With border
  // 0, nine:5,2,0 repeats columns 0 1 2 0 1 instead of scaling them. Pixels pushed over the edge
  // are lost, as the red one is after shift:1,1.
  const Case cases[] = {
      {"p", {"kw.", "..r"}},
      {"p flipx", {".wk", "r.."}},
      {"p flipy", {"..r", "kw."}},
      {"p rot90", {".k", ".w", "r."}},
      {"p rot180", {"r..", ".wk"}},
      {"p shift:1,1", {"...", ".kw"}},
      {"p crop:1,0,2,2", {"w.", ".r"}},
      {"p place:4,3,1,1", {"....", ".kw.", "...r"}},
      {"p swap:kw,wk", {"wk.", "..r"}},
      {"p swap:r.", {"kw.", "..."}},
      {"p outline:r", {"kwr", "rrr"}},
      {"p nine:5,2,0", {"kw.kw", "..r.."}},
      {"blank:3x2 +p@1,0", {".kw", "..."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    // the result is the one cell of a sheet of its own size
    int h = static_cast<int>(c.rows.size()), w = static_cast<int>(c.rows[0].size());
    // Sizing the sheet from the expected rows also checks the size of the result, because a
    // picture that does not match the sheet's cell size is refused.
    std::string src = std::string("pic p 3 2\nkw.\n..r\nsheet T ") + std::to_string(w) + " " +
                      std::to_string(h) + "\ncell 0 = " + c.expr + "\n";
    auto sheets = PixelSource::Parse("ops.pix", src, TestPalette());
    PixelImage img = sheets[0].Cell(0);
    for (int y = 0; y < h; ++y)
      EXPECT_EQ(Row(img, y), c.rows[static_cast<size_t>(y)]) << "row " << y;
  }
}

TEST(PixelSource, MalformedSourcesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* where;  // "file:line" that the message must start with
    const char* says;   // part of the message
  };
  // A fault in a grid row is reported at that row, and a grid that stops early at its last row.
  // The oversized sheet is reported at its 'sheet' line even though 'count' follows: 8 columns of
  // 1024 make 8192 pixels. A source without any sheet has no line to blame, so only the file name
  // is expected.
  const Case cases[] = {
      {"cell 0\n", "bad.pix:1", "before any 'sheet'"},
      {"sheet A 2 2\ncell 0\nkk\nk\n", "bad.pix:4", "2 wide"},
      {"sheet A 2 2\ncell 0\nkk\nkz\n", "bad.pix:4", "not a palette colour"},
      {"sheet A 2 2\ncell 0\nkk\n", "bad.pix:3", "ends after 1"},
      {"sheet A 2 2\ncell 0 = nothing\n", "bad.pix:2", "unknown picture 'nothing'"},
      {"sheet A 2 2\ncell 0 = blank spin\n", "bad.pix:2", "unknown operation"},
      {"sheet A 2 2\ncell 0 = blank:3x3\n", "bad.pix:2", "the sheet's cells are 2x2"},
      {"sheet A 2 2\ncount 2\ncell 5 = blank\n", "bad.pix:3", "outside the sheet's count"},
      {"sheet A 2 2\ncell 0 = blank\ncell 0 = blank\n", "bad.pix:3", "drawn twice"},
      {"sheet A 2 2\ncell 1 = #0\n", "bad.pix:2", "not drawn"},
      {"sheet ../up 2 2\n", "bad.pix:1", "relative path"},
      {"sheet A x 2\n", "bad.pix:1", "not a whole number"},
      {"sheet A 2 2\ncell 0 = blank shift:1\n", "bad.pix:2", "needs 2 numbers"},
      {"sheet A 4 4\npic p 3 3 = blank\n", "bad.pix:2", "unexpected"},
      {"sheet A 2 2\ncell 0 = blank nine:2,2,5\n", "bad.pix:2", "border"},
      {"frobnicate\n", "bad.pix:1", "unknown directive"},
      {"sheet A 1024 1024 columns 8\ncount 64\n", "bad.pix:1", "larger than 4096"},
      {"# only a comment\n", "bad.pix", "defines no sheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      PixelSource::Parse("bad.pix", c.text, TestPalette());
      // Reached only when the parser accepted the text. The failure is recorded without leaving
      // the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      std::string msg = e.what();
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(msg.rfind(c.where, 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

TEST(PixelSource, PaletteErrors) {
  // In order: five hex digits, letters that are not hex, a character defined twice, '.' which is
  // reserved for transparent pixels, and an empty palette, which has no line to name.
  const std::pair<const char*, const char*> cases[] = {
      {"k #00000\n", "test.pal:1"},
      {"k #0000zz\n", "test.pal:1"},
      {"k #000000\nk #ffffff\n", "test.pal:2"},
      {". #000000\n", "test.pal:1"},
      {"", "test.pal"},
  };
  for (const auto& [text, where] : cases) {
    SCOPED_TRACE(text);
    EXPECT_THROW(
        {
          try {
            Palette::Parse("test.pal", text);
          } catch (const AssetError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(where, 0), 0u) << e.what();
            // Rethrown so that EXPECT_THROW still sees the exception after its position has been
            // checked.
            throw;
          }
        },
        AssetError);
  }
  std::string big;
  // The 33 characters run from 'A' to 'a' and are all different, so a repeated colour cannot be
  // the cause of the error.
  for (int i = 0; i < 33; ++i) big += std::string(1, static_cast<char>('A' + i)) + " #000000\n";
  EXPECT_THROW(Palette::Parse("test.pal", big), AssetError);
}

TEST(PixelSource, TheToolReportsAMalformedSourceAndWritesNothing) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("qf_pixel_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "bad.pix") << "sheet Bad/sheet 2 2\ncell 0\nkk\nk?\n";
  // Leak detection is switched off so that a leak report cannot change the exit code checked
  // below. The quotes keep paths with spaces whole, and stderr goes to a file to be read back.
  std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + QF_PIXEL_TOOL +
                    "' build --palette '" + test::SourceDir() + "/assets/palette.txt' --out '" +
                    (dir / "out").string() + "' '" + (dir / "bad.pix").string() + "' 2> '" +
                    (dir / "err.txt").string() + "'";
  int rc = std::system(cmd.c_str());
  // std::system returns a wait status, and WEXITSTATUS has a meaning only for a process that
  // exited by itself.
  ASSERT_TRUE(WIFEXITED(rc)) << "the tool did not exit normally";
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  std::ifstream err(dir / "err.txt");
  // The extra parentheses around the first argument stop this line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("bad.pix:4:"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "out" / "Bad" / "sheet.png"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qf
