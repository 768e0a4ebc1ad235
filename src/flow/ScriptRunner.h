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

  // Parses a script; nullopt with a message naming the line when it is malformed.
  static std::optional<std::vector<ScriptCommand>> Parse(std::istream& in, std::string* error);

  // Loads the commands and runs them from the next frame on (tests may call it directly).
  static void Start(std::vector<ScriptCommand> commands);
  // The per-frame step: reports, then applies the commands that are due.
  static void Step();
  // Applies one command to the current scene; false when nothing could take it.
  static bool Apply(const ScriptCommand& command);

  // Hooks the JSON events of the world (state, move, floor, result).
  static void Observe(WorldManager& world);
};

}  // namespace qf
