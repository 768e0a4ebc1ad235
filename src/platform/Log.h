#pragma once
// The debug log: stderr and "log.txt" in the persistent data folder.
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
  // Lines written so far in this process (newest last), for tests.
  static const std::vector<std::string>& Lines();
  static void SetQuiet(bool quiet);  // no stderr (tests, benches)
};

}  // namespace qf
