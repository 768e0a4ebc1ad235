/*
 * Resolves the asset and source folders from environment variables, falling back to paths relative
 * to the working directory.
 */
#pragma once
#include <cstdlib>
#include <string>

namespace qf::test {

inline std::string AssetDir() {
  const char* d = std::getenv("QF_ASSET_DIR");
  return d ? d : "assets";
}

inline std::string SourceDir() {
  const char* d = std::getenv("QF_SOURCE_DIR");
  return d ? d : ".";
}

}  // namespace qf::test
