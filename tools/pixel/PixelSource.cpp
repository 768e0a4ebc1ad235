/*
 * Turns the lines of a pixel-art source into finished sheets, in one pass from top to bottom. Run
 * picks a handler by the first word of a line; Pic and Cell pass the rest to Body, which evaluates
 * an expression, reads the picture rows that follow, or does both. The sheet being filled is held
 * in mSheet until the next sheet line or the end of the source, when FinishSheet checks it and
 * moves it to mSheets. Named pictures stay known for the whole source. A name or cell must be
 * defined before it is used, and the first mistake ends the parse with an AssetError.
 */
#include "pixel/PixelSource.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "common/AssetError.h"
#include "common/TextLines.h"

namespace qf {

namespace {

// Upper limit for the sides of cells and pictures, and for the numbers given to operations. It
// keeps a mistyped size from asking for a huge picture.
constexpr int MAX_SIZE = 1024;

bool IsSafeResourcePath(const std::string& p) {
  if (p.empty() || p.front() == '/' || p.back() == '/') return false;
  for (char c : p) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '/';
    if (!ok) return false;
  }
  return p.find("//") == std::string::npos;
}

bool IsName(const std::string& s) {
  // These words have a meaning of their own in Body and Lookup. A name must not start with a digit
  // either, which keeps it distinct from a width or an index.
  if (s.empty() || s == "blank" || s == "=" || s == "over") return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return !(s[0] >= '0' && s[0] <= '9');
}

// Holds the state of one parse. The lines and the palette are kept by reference and must outlive
// the parser; Run moves the sheets out, so a parser serves for one run.
class Parser {
 public:
  Parser(const std::string& file, const std::vector<TextLine>& lines, const Palette& pal)
      : mFile(file), mLines(lines), mPal(pal) {}

  std::vector<PixelSheet> Run() {
    while (mPos < mLines.size()) {
      // mPos moves on before the handler runs, so Grid finds the first picture row at mPos. The
      // rows it takes never come back to this loop as directives.
      const TextLine& line = mLines[mPos++];
      if (TextLines::IsBlankOrComment(line.text)) continue;
      mLine = line.number;
      auto tok = TextLines::Split(line.text);
      const std::string& kw = tok[0];
      if (kw == "sheet") Sheet(tok);
      else if (kw == "count") Count(tok);
      else if (kw == "pic") Pic(tok);
      else if (kw == "cell") Cell(tok);
      else Fail("unknown directive '" + kw + "' (expected sheet, count, pic or cell)");
    }
    // The last sheet has no sheet line after it to close it.
    FinishSheet();
    if (mSheets.empty()) throw AssetError(mFile, 0, "the source defines no sheet");
    return std::move(mSheets);
  }

 private:
  // Reports the line in mLine, so that must be up to date before a check can fail. Being noreturn,
  // it lets callers use a value right after testing it.
  [[noreturn]] void Fail(const std::string& msg) const { throw AssetError(mFile, mLine, msg); }

  int Int(const std::string& s, const char* what, int lo, int hi) const {
    auto v = TextLines::ToInt(s);
    if (!v) Fail(std::string(what) + " '" + s + "' is not a whole number");
    if (*v < lo || *v > hi)
      Fail(std::string(what) + " " + s + " is outside " + std::to_string(lo) + " to " +
           std::to_string(hi));
    return *v;
  }

  // Cuts s at the commas and checks each number before the amount: "2,-1" gives {2, -1}, and with
  // n = 2 the text "2,-1,5" fails only after all three are read.
  std::vector<int> IntList(const std::string& s, size_t n, const char* what, int lo, int hi) const {
    std::vector<int> out;
    size_t start = 0;
    while (true) {
      size_t comma = s.find(',', start);
      out.push_back(
          Int(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), what,
              lo, hi));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (out.size() != n)
      Fail(std::string(what) + " needs " + std::to_string(n) +
           " numbers separated by commas, got '" + s + "'");
    return out;
  }

  // Gives the open sheet or fails. The message takes its keyword from line mPos - 1, which is the
  // directive only while no picture rows have been read, so call this before Grid.
  PixelSheet& Current() {
    if (!mSheet)
      Fail("'" + TextLines::Split(mLines[mPos - 1].text)[0] + "' before any 'sheet' line");
    return *mSheet;
  }

  void FinishSheet() {
    if (!mSheet) return;
    PixelSheet& s = *mSheet;
    // The map is sorted by index, so its last key is the highest cell drawn.
    int highest = s.cells.empty() ? -1 : s.cells.rbegin()->first;
    // A count of 0 means no count line was given: with cell 7 as the highest, the sheet gets 8
    // cells.
    if (s.count == 0) s.count = highest + 1;
    if (s.count <= 0) throw AssetError(mFile, mSheetLine, "sheet '" + s.path + "' has no cells");
    // Rows are rounded up: 65 cells in 16 columns need (65 + 15) / 16 = 5 rows. A sheet with fewer
    // cells than columns is only as wide as its cells.
    long long cols = std::min(s.columns, s.count), rows = (s.count + cols - 1) / cols;
    // The size is known only once the sheet is complete, so the error names the sheet line kept in
    // mSheetLine and not the line reached by now.
    if (cols * s.cellWidth > 4096 || rows * s.cellHeight > 4096)
      throw AssetError(mFile, mSheetLine,
                       "sheet '" + s.path + "' would be larger than 4096 x 4096 pixels");
    mSheets.push_back(std::move(s));
    mSheet.reset();
  }

  void Sheet(const std::vector<std::string>& tok) {
    // Closing the open sheet first also puts it in mSheets, where the check for a repeated path
    // below can see it.
    FinishSheet();
    if (tok.size() < 4)
      Fail("expected 'sheet PATH WIDTH HEIGHT [columns N] [pivot X Y] [preview]'");
    PixelSheet s;
    s.path = tok[1];
    if (!IsSafeResourcePath(s.path) || s.path.find("..") != std::string::npos)
      Fail("sheet path '" + s.path + "' must be a relative path of letters, digits, _ - and /");
    for (const auto& other : mSheets)
      if (other.path == s.path) Fail("sheet '" + s.path + "' is defined twice");
    s.cellWidth = Int(tok[2], "cell width", 1, MAX_SIZE);
    s.cellHeight = Int(tok[3], "cell height", 1, MAX_SIZE);
    for (size_t i = 4; i < tok.size(); ++i) {
      // A keyword without its values fails the length test and ends up as an unexpected word in
      // the last branch.
      if (tok[i] == "columns" && i + 1 < tok.size()) s.columns = Int(tok[++i], "columns", 1, 256);
      else if (tok[i] == "pivot" && i + 2 < tok.size()) {
        auto px = TextLines::ToDouble(tok[i + 1]), py = TextLines::ToDouble(tok[i + 2]);
        if (!px || !py || *px < 0 || *px > 1 || *py < 0 || *py > 1)
          Fail("pivot needs two numbers from 0 to 1");
        s.hasPivot = true;
        s.pivotX = *px;
        s.pivotY = *py;
        i += 2;
      } else if (tok[i] == "preview") s.previewOnly = true;
      else Fail("unexpected '" + tok[i] + "' on the sheet line");
    }
    mSheet = std::make_unique<PixelSheet>(std::move(s));
    mSheetLine = mLine;
  }

  void Count(const std::vector<std::string>& tok) {
    PixelSheet& s = Current();
    if (tok.size() != 2) Fail("expected 'count N'");
    int n = Int(tok[1], "count", 1, 4096);
    // A count may follow cells already drawn, so it is checked against them here; Cell checks the
    // ones that come later.
    if (!s.cells.empty() && s.cells.rbegin()->first >= n)
      Fail("count " + tok[1] + " is smaller than a cell already drawn");
    s.count = n;
  }

  // Reads h rows of w characters. With overlay, '.' keeps the base and '_' erases.
  PixelImage Grid(int w, int h, const PixelImage* base) {
    // With a base, drawing starts from a copy of it, and the caller must pass the base's own size
    // as w and h.
    PixelImage img = base ? *base : PixelImage(w, h);
    for (int y = 0; y < h; ++y) {
      if (mPos >= mLines.size()) {
        // There is no row to point at, so the error names the last line of the source.
        mLine = mLines.empty() ? 0 : mLines.back().number;
        Fail("the picture ends after " + std::to_string(y) + " of its " + std::to_string(h) +
             " rows");
      }
      const TextLine& row = mLines[mPos++];
      // From here on errors point at the picture row instead of the directive.
      mLine = row.number;
      // One byte is one pixel. Rows are not filtered, so a blank line or a comment between them
      // fails as a bad row.
      if (static_cast<int>(row.text.size()) != w)
        Fail("row " + std::to_string(y + 1) + " has " + std::to_string(row.text.size()) +
             " characters, the picture is " + std::to_string(w) + " wide");
      for (int x = 0; x < w; ++x) {
        char c = row.text[static_cast<size_t>(x)];
        // Only '.' depends on the base; '_' clears the pixel with or without one.
        if (c == Palette::TRANSPARENT) {
          if (!base) img.Set(x, y, '.');
        } else if (c == Palette::ERASE) {
          img.Set(x, y, '.');
        } else if (mPal.Has(c)) {
          img.Set(x, y, c);
        } else {
          Fail(std::string("'") + c + "' in column " + std::to_string(x + 1) +
               " is not a palette colour");
        }
      }
    }
    return img;
  }

  // Returns a copy, so the operations in Eval never alter a stored picture or cell. The forms with
  // ':' and '#' cannot clash with names, as IsName allows neither character.
  PixelImage Lookup(const std::string& t) {
    if (t == "blank") {
      PixelSheet& s = Current();
      return PixelImage(s.cellWidth, s.cellHeight);
    }
    if (t.rfind("blank:", 0) == 0) {
      // The search starts behind the six characters of "blank:". In blank:16x8 the 'x' is at 8,
      // which leaves "16" and "8".
      auto x = t.find('x', 6);
      if (x == std::string::npos) Fail("expected blank:WxH, got '" + t + "'");
      return PixelImage(Int(t.substr(6, x - 6), "width", 1, MAX_SIZE),
                        Int(t.substr(x + 1), "height", 1, MAX_SIZE));
    }
    if (!t.empty() && t[0] == '#') {
      PixelSheet& s = Current();
      int idx = Int(t.substr(1), "cell index", 0, 4095);
      // Only the open sheet is searched. To reuse a cell in a later sheet, give it a name.
      auto it = s.cells.find(idx);
      if (it == s.cells.end())
        Fail("cell " + std::to_string(idx) + " is not drawn (yet) in this sheet");
      return it->second;
    }
    auto it = mPics.find(t);
    if (it == mPics.end()) Fail("unknown picture '" + t + "'");
    return it->second;
  }

  // Drops the operation's name and its colon: "shift:2,1" gives "2,1". The caller must have
  // matched that prefix already.
  static std::string Arg(const std::string& op, const std::string& name) {
    return op.substr(name.size() + 1);
  }

  // Starts from one picture and feeds each result to the next operation, so their order matters:
  // rot90 shift:1,0 moves the turned picture right, while shift:1,0 rot90 ends up moving it down.
  PixelImage Eval(const std::vector<std::string>& tok, size_t from) {
    if (from >= tok.size()) Fail("an expression needs a picture to start from");
    PixelImage img = Lookup(tok[from]);
    for (size_t i = from + 1; i < tok.size(); ++i) {
      const std::string& op = tok[i];
      if (op == "flipx") img = img.FlipX();
      else if (op == "flipy") img = img.FlipY();
      else if (op == "rot90") img = img.Rotate90();
      else if (op == "rot180") img = img.Rotate90().Rotate90();
      else if (op == "rot270") img = img.Rotate90().Rotate90().Rotate90();
      else if (op.rfind("shift:", 0) == 0) {
        auto v = IntList(Arg(op, "shift"), 2, "shift", -MAX_SIZE, MAX_SIZE);
        img = img.Shift(v[0], v[1]);
      } else if (op.rfind("crop:", 0) == 0) {
        auto v = IntList(Arg(op, "crop"), 4, "crop", 0, MAX_SIZE);
        if (v[2] < 1 || v[3] < 1) Fail("crop needs a width and height of at least 1");
        // The area may reach past the picture; what lies outside comes out transparent.
        img = img.Crop(v[0], v[1], v[2], v[3]);
      } else if (op.rfind("place:", 0) == 0) {
        auto v = IntList(Arg(op, "place"), 4, "place", -MAX_SIZE, MAX_SIZE);
        if (v[0] < 1 || v[1] < 1) Fail("place needs a width and height of at least 1");
        img = img.Place(v[0], v[1], v[2], v[3]);
      } else if (op.rfind("nine:", 0) == 0) {
        auto v = IntList(Arg(op, "nine"), 3, "nine", 0, MAX_SIZE);
        if (v[0] < 1 || v[1] < 1) Fail("nine needs a width and height of at least 1");
        // Leaves a middle of at least one pixel to repeat: a picture 8 wide takes a border of 3,
        // but not 4.
        if (2 * v[2] >= img.Width() || 2 * v[2] >= img.Height())
          Fail("nine: the border is too wide for the picture");
        // Exactly two borders is allowed; the result then has no middle in that direction.
        if (2 * v[2] > v[0] || 2 * v[2] > v[1])
          Fail("nine: the target is smaller than its two borders");
        img = img.Nine(v[0], v[1], v[2]);
      } else if (op.rfind("swap:", 0) == 0) {
        std::string pairs = Arg(op, "swap");
        size_t start = 0;
        PixelImage out = img;
        // The <= lets an empty list or a trailing comma reach the length check and fail there
        // instead of passing unnoticed.
        while (start <= pairs.size()) {
          size_t comma = pairs.find(',', start);
          std::string p =
              pairs.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          if (p.size() != 2) Fail("swap takes pairs of two colour characters, like swap:ab,cd");
          // '.' is no palette entry but is allowed on both sides, so swap:.k fills transparent
          // pixels and swap:k. clears a colour.
          if (p[0] != '.' && !mPal.Has(p[0]))
            Fail(std::string("swap: '") + p[0] + "' is not a palette colour");
          if (p[1] != '.' && !mPal.Has(p[1]))
            Fail(std::string("swap: '") + p[1] + "' is not a palette colour");
          // every pair looks at the original picture, so swap:ab,ba exchanges two colours
          for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
              if (img.At(x, y) == p[0]) out.Set(x, y, p[1]);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        img = out;
      } else if (op.rfind("outline:", 0) == 0) {
        std::string c = Arg(op, "outline");
        if (c.size() != 1 || !mPal.Has(c[0]))
          Fail("outline takes one palette colour, like outline:k");
        img = img.Outline(c[0]);
      } else if (op.size() > 1 && op[0] == '+') {
        std::string ref = op.substr(1);
        // Without '@' the picture is stamped at the top left corner. Negative positions are fine;
        // the part outside is dropped.
        int x = 0, y = 0;
        auto at = ref.find('@');
        if (at != std::string::npos) {
          auto v = IntList(ref.substr(at + 1), 2, "stamp position", -MAX_SIZE, MAX_SIZE);
          x = v[0];
          y = v[1];
          // Cut only after the position has been read, as this removes it from ref. What is left
          // may be anything Lookup accepts, such as #3.
          ref = ref.substr(0, at);
        }
        img.Stamp(Lookup(ref), x, y);
      } else {
        Fail("unknown operation '" + op + "'");
      }
    }
    return img;
  }

  // Splits "NAME = EXPR" / "NAME over EXPR" / "W H" forms. Returns the built picture.
  PixelImage Body(const std::vector<std::string>& tok, size_t at, int w, int h, bool sizeKnown) {
    // at is the first word behind the name. w and h count only when sizeKnown is set, and an '='
    // result is not compared with them here; Cell does that itself.
    if (at < tok.size() && tok[at] == "=") {
      if (at + 1 >= tok.size()) Fail("'=' needs an expression");
      return Eval(tok, at + 1);
    }
    if (at < tok.size() && tok[at] == "over") {
      if (at + 1 >= tok.size()) Fail("'over' needs an expression");
      PixelImage base = Eval(tok, at + 1);
      // Tested before any row is read, so the error points at the directive and not at a row of
      // the wrong width.
      if (sizeKnown && (base.Width() != w || base.Height() != h))
        Fail("the base is " + std::to_string(base.Width()) + "x" + std::to_string(base.Height()) +
             ", the cell is " + std::to_string(w) + "x" + std::to_string(h));
      return Grid(base.Width(), base.Height(), &base);
    }
    if (at < tok.size()) Fail("unexpected '" + tok[at] + "'");
    if (!sizeKnown) Fail("a picture needs a size, '=' or 'over'");
    return Grid(w, h, nullptr);
  }

  void Pic(const std::vector<std::string>& tok) {
    if (tok.size() < 2 || !IsName(tok[1]))
      Fail("expected 'pic NAME W H', 'pic NAME = EXPR' or 'pic NAME over EXPR'");
    const std::string& name = tok[1];
    if (mPics.count(name)) Fail("picture '" + name + "' is defined twice");
    PixelImage img;
    // Only 'pic NAME W H' has its size up front. With '=' or 'over' the size comes from the
    // expression, so Body is told that it is unknown.
    if (tok.size() >= 4 && tok[2] != "=" && tok[2] != "over") {
      int w = Int(tok[2], "width", 1, MAX_SIZE), h = Int(tok[3], "height", 1, MAX_SIZE);
      if (tok.size() > 4) Fail("unexpected '" + tok[4] + "'");
      img = Body(tok, 4, w, h, true);
    } else {
      img = Body(tok, 2, 0, 0, false);
    }
    // Stored only once it is built, so a picture that refers to itself fails as unknown.
    mPics[name] = std::move(img);
  }

  void Cell(const std::vector<std::string>& tok) {
    PixelSheet& s = Current();
    if (tok.size() < 2) Fail("expected 'cell INDEX [NAME] [= EXPR | over EXPR]'");
    int idx = Int(tok[1], "cell index", 0, 4095);
    // A count of 0 means none has been given yet, and then only the general limit of 4095 applies.
    if (s.count > 0 && idx >= s.count)
      Fail("cell " + tok[1] + " is outside the sheet's count of " + std::to_string(s.count));
    if (s.cells.count(idx)) Fail("cell " + tok[1] + " is drawn twice");
    size_t at = 2;
    std::string name;
    // The name is optional: '=' and 'over' are not names, so they stay at position at for Body.
    if (at < tok.size() && IsName(tok[at])) {
      name = tok[at++];
      if (mPics.count(name)) Fail("picture '" + name + "' is defined twice");
    }
    int lineOfCell = mLine;
    PixelImage img = Body(tok, at, s.cellWidth, s.cellHeight, true);
    // Only the '=' form can arrive here with another size, for example after rot90 turned a 13x9
    // picture into 9x13.
    if (img.Width() != s.cellWidth || img.Height() != s.cellHeight) {
      mLine = lineOfCell;
      Fail("cell " + tok[1] + " is " + std::to_string(img.Width()) + "x" +
           std::to_string(img.Height()) + ", the sheet's cells are " + std::to_string(s.cellWidth) +
           "x" + std::to_string(s.cellHeight));
    }
    s.cells[idx] = img;
    if (!name.empty()) {
      s.names[idx] = name;
      // Named cells share mPics with pic, so one name cannot serve both, and later sheets can use
      // the cell by name.
      mPics[name] = img;
    }
  }

  std::string mFile;
  const std::vector<TextLine>& mLines;
  const Palette& mPal;
  // Index of the next unread line, moved on by Run and Grid.
  size_t mPos = 0;
  // Line number that Fail reports: the directive's, or that of the row Grid is reading.
  int mLine = 0;
  int mSheetLine = 0;
  std::unique_ptr<PixelSheet> mSheet;
  std::vector<PixelSheet> mSheets;
  std::map<std::string, PixelImage> mPics;
};

}  // namespace

std::vector<PixelSheet> PixelSource::ParseFile(const std::string& path, const Palette& palette) {
  // The lines must stay in a local variable, since Parser keeps only a reference to them.
  auto lines = TextLines::ReadFile(path);
  return Parser(path, lines, palette).Run();
}

std::vector<PixelSheet> PixelSource::Parse(const std::string& fileName, const std::string& text,
                                           const Palette& palette) {
  auto lines = TextLines::FromString(text);
  return Parser(fileName, lines, palette).Run();
}

}  // namespace qf
