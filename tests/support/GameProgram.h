#pragma once
// The built game program run as a child process with a script, in the real window (under Xvfb in
// `make test`) unless the options say --headless; what it reported is read back afterwards.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/Screenshots.h"

namespace qf::test {

struct GameRun {
  bool exited = false;  // ended by itself (not by a signal)
  int code = -1;        // its exit code
  std::string events;   // the JSON lines it wrote
  std::string errors;   // what it wrote to stderr
};

// Writes `script` to <dir>/script.txt and runs `<build>/quilbyfardon OPTIONS --script ...` with
// `env` (NAME=value pairs) before it; its output lands in <dir>/out.jsonl and <dir>/err.txt.
inline GameRun RunGameProgram(const std::string& dir, const std::string& script,
                              const std::string& options, const std::string& env = "") {
  std::ofstream(dir + "/script.txt") << script;
  // Display and sound libraries keep a few blocks to the end; leaks are the headless tests' job.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + env + " " + BuildDir() +
                          "/quilbyfardon " + options + " --script " + dir + "/script.txt >" + dir +
                          "/out.jsonl 2>" + dir + "/err.txt";
  const int rc = std::system(cmd.c_str());
  GameRun run;
  run.exited = WIFEXITED(rc);
  run.code = run.exited ? WEXITSTATUS(rc) : -1;
  run.events = Slurp(dir + "/out.jsonl");
  run.errors = Slurp(dir + "/err.txt");
  return run;
}

}  // namespace qf::test
