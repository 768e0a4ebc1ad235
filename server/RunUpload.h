#pragma once
// A score upload that carries its run: the record travels as the "run" member of the JSON body,
// in standard base64 with padding. This reads it strictly, bounds how deep a body may nest, and
// asks the re-play whether the run gives the columns it decides.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ClassConfig.h"
#include "Request.h"
#include "run/RunOutcome.h"
#include "run/RunSetup.h"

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
  Mismatch,  // it gives other values, or it does not end as it was recorded
  Version,   // a record of another format or rules version, which this server cannot re-play
  Broken,    // bytes that are no record at all
};

// The columns a run can decide, and the value it decides for one of them: "score", "coin",
// "time" (whole seconds, as the game rounds its play time) and "info" with its input-layout
// digits (the last two, which are the player's settings, not the run's) left at zero.
bool IsRunColumn(const std::string& column);
int64_t RunColumnValue(const std::string& column, const RunSetup& setup, const RunOutcome& outcome);

// Re-plays the record headless with the game's own rules and compares what it decides with the
// row's owned columns; `why`, when given, receives a line for the client. Runs on the
// verification workers, never on a connection's thread.
RunVerdict ReplayRun(const ClassDef& cls, const RowValues& row, const std::string& record,
                     std::string* why = nullptr);

}  // namespace qf::server
