#pragma once
// Files in the app's persistent data folder (or anywhere, by full path). Nothing here throws:
// operations that can fail return false or nothing, and LastError() tells why (for the log).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qf {

class Files {
 public:
  // Without a trailing slash; the game appends "/name". SDL_GetPrefPath or --data-dir.
  static std::string PersistentDataPath();
  static void SetPersistentDataPath(std::string dir);  // created when missing
  static bool Exists(const std::string& path);
  static bool Delete(const std::string& path);  // true also when there was nothing to delete
  static bool Rename(const std::string& from, const std::string& to);  // replaces `to`
  static std::optional<std::vector<uint8_t>> ReadAll(const std::string& path);
  // Writes a whole file; with sync the data is on the disk when it returns true.
  static bool WriteAll(const std::string& path, std::span<const uint8_t> bytes, bool sync = false);
  static bool WriteAll(const std::string& path, const std::string& text, bool sync = false);
  static std::string LastError();
  // Run after a file was written, renamed over another or deleted (the browser build pushes its
  // stored copy of the data folder then). One hook; nullptr removes it. Runs on the thread that
  // changed the file.
  static void SetChangeHook(void (*hook)());
};

// A file created for writing, in pieces.
class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();  // closes without sync
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  bool Open(const std::string& path);  // creates or truncates
  bool Write(const void* data, size_t size);
  bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  bool Close(bool sync = false);  // false when anything failed since Open
  bool IsOpen() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace qf
