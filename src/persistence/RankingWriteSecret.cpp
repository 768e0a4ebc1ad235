/*
 * Stores one secret together with the uuid1 it belongs to, as a small JSON file. Load gives the
 * secret back only when the file parses, has both fields and carries the uuid1 asked for;
 * otherwise it returns an empty string. Save replaces the file through a temporary one.
 */
#include "persistence/RankingWriteSecret.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/Files.h"

namespace qf {

namespace {
constexpr const char* FILE_NAME = "/quilbyfardon_write_secret.json";
constexpr const char* TEMP_SUFFIX = ".tmp";
}  // namespace

std::string RankingWriteSecret::Path() {
  std::string folder = Files::PersistentDataPath();
  // Without a folder the path becomes relative to the working directory instead of starting at the
  // root.
  if (folder.empty()) folder.push_back('.');
  return folder + FILE_NAME;
}

std::string RankingWriteSecret::Load(int uuid1) {
  const std::string path = Path();
  if (!Files::Exists(path)) return {};
  const auto bytes = Files::ReadAll(path);
  if (!bytes) {
    Log::Debug("RankingWriteSecret: cannot read ", path, ": ", Files::LastError());
    return {};
  }
  // With exceptions off, bad JSON yields a discarded value, which fails the is_object test below.
  const nlohmann::json j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!j.is_object() || !j.contains("uuid1") || !j["uuid1"].is_number_integer() ||
      !j.contains("writeSecret") || !j["writeSecret"].is_string()) {
    Log::Debug("RankingWriteSecret: ", path, " is broken and is not used");
    return {};
  }
  // Compared as 64 bits, so a stored 4294967297 is not truncated to match 1.
  if (j["uuid1"].get<int64_t>() != uuid1) return {};
  return j["writeSecret"].get<std::string>();
}

bool RankingWriteSecret::Save(int uuid1, const std::string& secret) {
  const std::string path = Path();
  const std::string temp = path + TEMP_SUFFIX;
  const std::string text = nlohmann::json{{"uuid1", uuid1}, {"writeSecret", secret}}.dump();
  if (!Files::WriteAll(temp, text, true)) {
    Log::Debug("RankingWriteSecret: cannot write ", temp, ": ", Files::LastError());
    Files::Delete(temp);
    return false;
  }
  if (!Files::Rename(temp, path)) {
    Log::Debug("RankingWriteSecret: cannot rename ", temp, " to ", path, ": ", Files::LastError());
    Files::Delete(temp);
    return false;
  }
  return true;
}

void RankingWriteSecret::Delete() {
  // An interrupted Save can leave the temporary file behind, and it holds the secret too.
  for (const std::string& p : {Path(), Path() + TEMP_SUFFIX})
    if (Files::Exists(p) && !Files::Delete(p))
      Log::Debug("RankingWriteSecret: cannot delete ", p, ": ", Files::LastError());
}

}  // namespace qf
