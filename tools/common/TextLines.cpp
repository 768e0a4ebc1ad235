/*
 * Turns a text into numbered, right-trimmed lines and breaks those into words and numbers.
 * ReadFile loads the whole file and hands it to FromString, which does the line work. The other
 * helpers keep no state and look only at the string they get; the number parsers answer bad input
 * with an empty optional, so the caller can report it with its line number.
 */
#include "common/TextLines.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/AssetError.h"

namespace qf {

std::vector<TextLine> TextLines::ReadFile(const std::string& path) {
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
  // The whole string must be used up, so "12x" fails, as does a value too large for int.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> TextLines::ToDouble(std::string_view s) {
  double v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts "inf" and "nan", hence the finite check.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace qf
