#pragma once
// The record of one run: what it started from (RunSetup), every frame's time step in whole
// microseconds and every accepted command with the frame it came before. The world writes one
// from the tower's layout to the result; the server re-plays the bytes a score upload carries,
// and the ranking board plays them back.
//
// Encode gives the bytes that travel (a versioned header, then the fields); Decode reads any
// bytes at all and refuses what is not a record of this format, with a reason, never crashing.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/RunCommand.h"
#include "run/RunSetup.h"

namespace qf {

struct RunRecord {
  // The layout of the bytes; a reader takes only its own.
  static constexpr uint16_t FORMAT_VERSION = 1;
  // The game's rules of a run; a record made under other rules cannot be re-played by these.
  static constexpr uint16_t RULES_VERSION = 1;
  // The game bounds every frame's step to this, and so does a record.
  static constexpr uint32_t MAX_FRAME_MICROS = 100000;
  // The longest run the magma allows: it rises at 1 + 0.01 t steps a second, so even a hero who
  // climbs eight steps every second is caught within 1,500 s (with ten magma guards). A record
  // holds at most that long at 240 frames a second, and 16 commands a second.
  static constexpr uint32_t MAX_FRAMES = 1500 * 240;
  static constexpr uint32_t MAX_COMMANDS = 1500 * 16;

  struct Command {
    uint32_t frame = 0;  // the number of frames stepped before it
    RunCommand command = RunCommand::HOP;
    bool operator==(const Command&) const = default;
  };

  // A frame time in seconds as the game steps it: whole microseconds, at most 0.1 s.
  static uint32_t ToMicros(float seconds) {
    if (!(seconds > 0)) return 0;  // NaN and negative steps are no time
    if (!(seconds < 0.1f)) return MAX_FRAME_MICROS;
    return static_cast<uint32_t>(seconds * 1000000.0f + 0.5f);
  }
  static float Seconds(uint32_t micros) { return static_cast<float>(micros) / 1000000.0f; }

  std::vector<uint8_t> Encode() const;
  // False with `error` set when `bytes` are not a well-formed record of this format.
  static bool Decode(std::span<const uint8_t> bytes, RunRecord& out, std::string& error);

  uint16_t rulesVersion = RULES_VERSION;
  RunSetup setup;
  std::vector<uint32_t> frameMicros;
  std::vector<Command> commands;  // in the order they were accepted, frames never decreasing

  bool operator==(const RunRecord&) const = default;
};

}  // namespace qf
