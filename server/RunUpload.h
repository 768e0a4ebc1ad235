#pragma once
// A score upload that carries its run: the record travels as the "run" member of the JSON body,
// in standard base64 with padding. This reads it strictly, bounds how deep a body may nest, and
// asks the re-play whether the run gives the columns it decides.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ClassConfig.h"
#include "Request.h"

namespace qf::server {

// Standard base64 (RFC 4648, '+' and '/', '=' padding to a multiple of four), read strictly: no
// white space, no URL alphabet, no missing or extra padding, no bits set past the last byte.
// nullopt on anything else.
std::optional<std::string> DecodeBase64Strict(std::string_view text);

// How deep the arrays and objects of a JSON text nest (0 for a plain value), counted without
// parsing it; a bracket inside a string does not count.
size_t JsonDepth(std::string_view text);

// What the re-play says of a run against the columns an upload sent.
enum class RunVerdict {
  Matches,   // the run gives exactly the owned columns sent
  Mismatch,  // it gives other values
  Version,   // a record this server cannot re-play (another format or rules version, or broken)
};

// Re-plays the record headless and compares what it decides with the row's owned columns. Runs on
// the verification workers, never on a connection's thread.
RunVerdict ReplayRun(const ClassDef& cls, const RowValues& row, const std::string& record);

}  // namespace qf::server
