#pragma once
// Reading a text source as numbered lines, plus the small tokenising helpers both tools share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct TextLine {
  int number = 0;    // 1-based line number in the file
  std::string text;  // without the line ending and trailing blanks
};

class TextLines {
 public:
  // Throws AssetError when the file cannot be read.
  static std::vector<TextLine> ReadFile(const std::string& path);
  static std::vector<TextLine> FromString(std::string_view text);

  static std::vector<std::string> Split(std::string_view s);  // on blanks and tabs
  static bool IsBlankOrComment(std::string_view s);           // empty, or first visible char is '#'
  static std::optional<int> ToInt(std::string_view s);
  static std::optional<double> ToDouble(std::string_view s);
};

}  // namespace qf
