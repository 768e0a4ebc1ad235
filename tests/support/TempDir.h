#pragma once
// Folders of a test's own under the system's temporary folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qf::test {

// A folder of its own, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "persistence") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("qf-" + tag + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    mPath = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return mPath; }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// An empty folder "qf-TAG-PID" (left behind for a look after a failure; the next run with the
// same process id starts it afresh).
inline std::string FreshDataDir(const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qf-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

}  // namespace qf::test
