#pragma once
// The scripted runner of `quilbyfardon --headless --script FILE`: reads a script of timed
// actions, applies each before the first frame that starts at or after its time, and reports
// what the game does as JSON lines (scene, state, sound, floor, move, result).
//
// Script: one command per line, "SECONDS ACTION [NAME]"; lines starting with # are comments.
// Actions: area1 area2 area3 hop left right front back backkey pause resume, click NAME,
// screenshot NAME, ad finished|skipped|failed|close (answers the advert on screen).
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class WorldManager;

struct ScriptCommand {
  double time = 0;
  std::string action;
  std::string name;  // for click and screenshot
  int line = 0;
};

class ScriptRunner {
 public:
  // Hooks the runner into the app: the script handler and the per-frame hook.
  static void Register();

  // The longest script the runner reads.
  static constexpr size_t MAX_SCRIPT_BYTES = 1 << 20;

  // Reads a script file of at most MAX_SCRIPT_BYTES; false with the reason when it cannot (a
  // folder, a missing file, a read error, a file too large).
  static bool ReadScript(const std::string& path, std::string* text, std::string* why);
  // Parses a script; nullopt with a message naming the line when it is malformed.
  static std::optional<std::vector<ScriptCommand>> Parse(std::istream& in, std::string* error);

  // Loads the commands and runs them from the next frame on (tests may call it directly).
  static void Start(std::vector<ScriptCommand> commands);
  // The per-frame step: reports, then applies the commands that are due.
  static void Step();
  // Applies one command to the current scene as the player would give it; false, with the
  // reason in `refusal`, when the player could not (no such button, a board over the tower...).
  // The runner prints each refusal as {"event":"error","what":REASON,"line":N}.
  static bool Apply(const ScriptCommand& command, std::string* refusal = nullptr);

  // Hooks the JSON events of the world (state, move, floor, result).
  static void Observe(WorldManager& world);
  // Writes the record of the world's finished run to --save-run's file (when given).
  static void SaveRun(const WorldManager& world);
};

}  // namespace qf
