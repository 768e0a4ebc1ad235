#pragma once
// An error in one of our asset sources or outputs. The tools print what() and stop with exit
// code 1; nothing in a malformed source may crash them.
#include <stdexcept>
#include <string>

namespace qf {

class AssetError : public std::runtime_error {
 public:
  // "file:line: message", or "file: message" when no line is known (line 0).
  AssetError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(Format(file, line, message)), mFile(file), mLine(line) {}
  explicit AssetError(const std::string& message) : std::runtime_error(message), mLine(0) {}

  const std::string& File() const { return mFile; }
  int Line() const { return mLine; }

 private:
  static std::string Format(const std::string& file, int line, const std::string& message) {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
  }
  std::string mFile;
  int mLine;
};

}  // namespace qf
