#pragma once
// Where the tests leave pictures for people to look at, and reading whole files back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qf::test {

// The build folder of this test run (QF_BINARY_DIR, else the working folder).
inline std::string BuildDir() {
  const char* bin = std::getenv("QF_BINARY_DIR");
  return bin ? bin : std::filesystem::current_path().string();
}

// <build>/screenshots/<name>
inline std::string ScreenshotPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(BuildDir()) / "screenshots";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

inline std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string Slurp(const std::string& path) {
  const auto bytes = ReadFile(path);
  return {bytes.begin(), bytes.end()};
}

}  // namespace qf::test
