/*
 * Keeps log lines in memory and copies each one to stderr, unless quiet, and to log.txt.
 */
#include "platform/Log.h"

#include <cstdio>
#include <fstream>

#include "platform/Files.h"

namespace qf {

namespace {
std::vector<std::string>& LinesStore() {
  static std::vector<std::string> lines;
  return lines;
}
bool gQuiet = false;
}  // namespace

void Log::Write(std::string_view line) {
  auto& lines = LinesStore();
  // The store stays at 10000 lines or fewer: the write that finds 10000 drops the oldest 5000 and
  // then adds its own, leaving 5001.
  if (lines.size() >= 10000) lines.erase(lines.begin(), lines.begin() + 5000);
  lines.emplace_back(line);
  if (!gQuiet) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  std::string dir = Files::PersistentDataPath();
  if (!dir.empty()) {
    std::ofstream f(dir + "/log.txt", std::ios::app | std::ios::binary);
    if (f) f << line << '\n';
  }
}

const std::vector<std::string>& Log::Lines() { return LinesStore(); }
void Log::SetQuiet(bool quiet) { gQuiet = quiet; }

}  // namespace qf
