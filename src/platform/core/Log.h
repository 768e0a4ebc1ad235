#pragma once
// The debug log: stderr and "log.txt" in the persistent data folder (a log over 1 MB from earlier
// runs is kept as "log.old.txt"). Any thread may write to it.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Log {
 public:
  static void Write(std::string_view line);
  // Log::Debug("asp : ", aspect) writes the pieces one after the other on one line.
  template <class... A>
  static void Debug(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    Write(s.str());
  }
  // Lines written so far in this process (newest last, the last 5000 at least), for tests; read
  // it on the main thread only.
  static const std::vector<std::string>& Lines();
  static void SetQuiet(bool quiet);  // no stderr (tests, benches)
  static bool Quiet();
};

}  // namespace qf
