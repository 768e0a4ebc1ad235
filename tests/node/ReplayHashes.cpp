// Makes the scripted runs of the re-play tests (tests/support/ScriptedRuns.h), re-plays each with
// the rules alone and prints its outcome and final-state hash, one line a run. Built twice, for
// the desktop and as WebAssembly for Node.js, and the two outputs compared byte for byte: a run's
// record gives the same result and the same state in the browser's build as on the desktop (and
// on the server).
#include <cinttypes>
#include <cstdio>

#include "run/RunReplay.h"
#include "support/ScriptedRuns.h"

int main() {
  using namespace qf;
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    const bool careful = i % 10 == 0;
    const RunRecord record = test::ScriptedRun(1000 + static_cast<uint64_t>(i), careful, 3000);
    const ReplayResult r = ReplayRecord(record);
    if (!r.ok) ++failed;
    std::printf("%d %zu %zu %s score=%d coin=%d time=%a attacker=%d dir=%d hash=%016" PRIx64 "\n",
                i, record.frameMicros.size(), record.commands.size(), r.ok ? "ok" : r.error.c_str(),
                r.outcome.score, r.outcome.coin, static_cast<double>(r.outcome.playTime),
                static_cast<int>(r.outcome.attacker), r.outcome.lastMoveDir, r.hash);
  }
  return failed == 0 ? 0 : 1;
}
