/*
 * Wraps file access so that failures come back as false or nullopt, with the system's reason kept
 * in a string per thread. Whole-file writes drive a FileWriter through Open, Write and Close, and
 * an error in one step sticks until Close reports it. Deleting, renaming and cleanly closing a
 * written file end by running the change hook. A success does not clear the error string, so it
 * means something only right after a failure on the same thread.
 */
#include "platform/services/Files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace qf {

namespace fs = std::filesystem;

namespace {
std::string gDataPath;
thread_local std::string gLastError;
void (*gChangeHook)() = nullptr;

void Changed() {
  if (gChangeHook) gChangeHook();
}

void SetError(const std::string& what, const std::string& path, int err) {
  gLastError = what + " " + path + ": " + std::strerror(err);
}

bool SyncFile(std::FILE* f) {
  // The order matters: fflush hands the stdio buffer to the system, and fsync can only push what
  // the system already has.
  if (std::fflush(f) != 0) return false;
  return ::fsync(::fileno(f)) == 0;
}
}  // namespace

std::string Files::PersistentDataPath() { return gDataPath; }

void Files::SetPersistentDataPath(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  gDataPath = std::move(dir);
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  // A missing file sets no error here, so the hook runs in that case too.
  fs::remove(path, ec);
  if (ec) {
    gLastError = "delete " + path + ": " + ec.message();
    return false;
  }
  Changed();
  return true;
}

bool Files::Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    gLastError = "rename " + from + " -> " + to + ": " + ec.message();
    return false;
  }
  Changed();
  return true;
}

std::optional<std::vector<uint8_t>> Files::ReadAll(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    SetError("open", path, errno);
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  bool bad = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  int err = errno;
  std::fclose(f);
  if (bad) {
    SetError("read", path, err);
    return std::nullopt;
  }
  return data;
}

bool Files::WriteAll(const std::string& path, std::span<const uint8_t> bytes, bool sync) {
  FileWriter w;
  if (!w.Open(path)) return false;
  if (!w.Write(bytes)) {
    // The failure is already noted in the writer, so this only releases the handle and the change
    // hook stays quiet.
    w.Close(false);
    return false;
  }
  return w.Close(sync);
}

bool Files::WriteAll(const std::string& path, const std::string& text, bool sync) {
  return WriteAll(path,
                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                           text.size()),
                  sync);
}

std::string Files::LastError() { return gLastError; }

void Files::SetChangeHook(void (*hook)()) { gChangeHook = hook; }

// A writer dropped without Close runs no change hook and reports no error.
FileWriter::~FileWriter() {
  if (file_) std::fclose(file_);
}

bool FileWriter::Open(const std::string& path) {
  if (file_) Close(false);
  failed_ = false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    SetError("create", path, errno);
    failed_ = true;
    return false;
  }
  return true;
}

bool FileWriter::Write(const void* data, size_t size) {
  if (!file_) return false;
  if (size && std::fwrite(data, 1, size, file_) != size) {
    SetError("write", "", errno);
    failed_ = true;
  }
  return !failed_;
}

bool FileWriter::Close(bool sync) {
  if (!file_) return false;
  if (sync && !SyncFile(file_)) {
    SetError("sync", "", errno);
    failed_ = true;
  }
  // fclose writes out what is still buffered, so a full disk may show up only here. The handle is
  // gone even when it fails, hence the reset below in both cases.
  if (std::fclose(file_) != 0) {
    SetError("close", "", errno);
    failed_ = true;
  }
  file_ = nullptr;
  if (!failed_) Changed();
  return !failed_;
}

}  // namespace qf
