/*
 * Turns a text source into numbered lines, and lines into words and checked numbers. ReadFile
 * loads the whole file and hands it to FromString, which does the cutting; Split and the
 * converters then work on single lines and words. An unreadable file throws, while text that is
 * not a number gives an empty optional, so the message can be worded where the line number is
 * known.
 */
#include "common/TextLines.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/AssetError.h"

namespace qf {

std::vector<TextLine> TextLines::ReadFile(const std::string& path) {
  // Binary mode leaves line endings as they are on each platform; FromString removes the '\r'
  // itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path, 0, "cannot open the file");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw AssetError(path, 0, "cannot read the file");
  return FromString(ss.str());
}

std::vector<TextLine> TextLines::FromString(std::string_view text) {
  std::vector<TextLine> lines;
  int number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    ++number;
    // Drops the empty rest after a final newline: "a\n" gives one line and "" gives none. Blank
    // lines in between are kept, so numbers and entries stay in step.
    if (!(end == text.size() && line.empty() && pos == text.size()))
      lines.push_back({number, line});
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string> TextLines::Split(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

bool TextLines::IsBlankOrComment(std::string_view s) {
  for (char c : s) {
    if (c == ' ' || c == '\t') continue;
    return c == '#';
  }
  return true;
}

std::optional<int> TextLines::ToInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must use up the whole text, so "12px" fails, as does a value too large for int.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {

// A plain decimal number: an optional minus, digits with an optional point, an optional
// exponent. No plus sign, blanks, hex, "inf" or "nan".
bool IsDecimal(std::string_view s) {
  size_t i = 0, digits = 0;
  auto run = [&] {
    size_t n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++n;
    return n;
  };
  if (i < s.size() && s[i] == '-') ++i;
  digits += run();
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits += run();
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, "." and "-" do not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (run() == 0) return false;
  }
  return i == s.size();
}

}  // namespace

std::optional<double> TextLines::ToDouble(std::string_view s) {
  // Checking the form first makes both branches below accept the same texts; strtod alone would
  // also take "0x10" or leading blanks.
  if (!IsDecimal(s)) return std::nullopt;
  double v = 0;
#ifdef __cpp_lib_to_chars
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
#else
  // the browser build's C++ library has no from_chars for floating point; its strtod rounds
  // the same way, and its locale is always "C"
  const std::string text(s);
  char* end = nullptr;
  v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
#endif
  // strtod turns "1e999" into infinity without stopping early, so it is caught here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace qf
