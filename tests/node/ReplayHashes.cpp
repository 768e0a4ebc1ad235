// Makes the scripted runs of the re-play tests (tests/support/ScriptedRuns.h), writes each as a
// record's bytes, reads it back, re-plays it with the rules alone and prints the bytes' size and
// digest, its outcome and final-state hash, one line a run. Built twice, for the desktop and as
// WebAssembly for Node.js, and the two outputs compared byte for byte: a run's record has the same
// bytes and gives the same result and the same state in the browser's build as on the desktop
// (and on the server).
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "run/RunRecord.h"
#include "run/RunReplay.h"
#include "support/ScriptedRuns.h"

int main() {
  using namespace qf;
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    const bool careful = i % 10 == 0;
    const RunRecord made = test::ScriptedRun(1000 + static_cast<uint64_t>(i), careful, 3000);
    // The run travels as bytes: both builds write the same bytes and re-play what they read back.
    const std::vector<uint8_t> bytes = made.Encode();
    uint64_t digest = 14695981039346656037ull;  // FNV-1a of the bytes
    for (const uint8_t b : bytes) digest = (digest ^ b) * 1099511628211ull;
    RunRecord record;
    std::string error;
    const bool read = RunRecord::Decode(bytes, record, error) && record == made;
    const ReplayResult r = ReplayRecord(record);
    if (!read || !r.ok) ++failed;
    std::printf("%d %zu %zu bytes=%zu/%016" PRIx64
                " %s %s score=%d coin=%d time=%a attacker=%d "
                "dir=%d hash=%016" PRIx64 "\n",
                i, record.frameMicros.size(), record.commands.size(), bytes.size(), digest,
                read ? "read" : error.c_str(), r.ok ? "ok" : r.error.c_str(), r.outcome.score,
                r.outcome.coin, static_cast<double>(r.outcome.playTime),
                static_cast<int>(r.outcome.attacker), r.outcome.lastMoveDir, r.hash);
  }
  return failed == 0 ? 0 : 1;
}
