#include "platform/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/services/Files.h"

namespace qf {

namespace {
std::vector<std::string>& LinesStore() {
  static std::vector<std::string> lines;
  return lines;
}
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
bool gQuiet = false;
std::string gRotatedIn;  // the folder whose log was checked for size in this process

// A log over 1 MB from earlier runs becomes log.old.txt, so the file never grows without end.
void RotateOnce(const std::string& dir) {
  if (gRotatedIn == dir) return;
  gRotatedIn = dir;
  std::error_code ec;
  auto path = std::filesystem::path(dir) / "log.txt";
  if (std::filesystem::file_size(path, ec) > 1024 * 1024 && !ec)
    std::filesystem::rename(path, std::filesystem::path(dir) / "log.old.txt", ec);
}
}  // namespace

void Log::Write(std::string_view line) {
  // Any thread may log (the network client's, say); lines never interleave.
  std::lock_guard<std::mutex> lock(LogMutex());
  auto& lines = LinesStore();
  if (lines.size() >= 10000) lines.erase(lines.begin(), lines.begin() + 5000);
  lines.emplace_back(line);
  if (!gQuiet) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  std::string dir = Files::PersistentDataPath();
  if (!dir.empty()) {
    RotateOnce(dir);
    std::ofstream f(dir + "/log.txt", std::ios::app | std::ios::binary);
    if (f) f << line << '\n';
  }
}

const std::vector<std::string>& Log::Lines() { return LinesStore(); }
void Log::SetQuiet(bool quiet) { gQuiet = quiet; }
bool Log::Quiet() { return gQuiet; }

}  // namespace qf
