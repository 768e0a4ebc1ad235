// A child process saves the record and the top list again and again while the parent kills it
// with SIGKILL at random moments. After every kill the store must load, for each file, either
// the last state the child reported as saved or the one it was writing: never the defaults
// once a save has succeeded, never a torn file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "persistence/Global.h"
#include "platform/core/Log.h"
#include "platform/core/System.h"
#include "platform/services/Files.h"
#include "services/AudioManager.h"
#include "support/TempDir.h"

namespace qf {
namespace {

struct Loaded {
  int record;  // the record's play time
  int list;    // the score of the top list's first row
};

Loaded LoadStore() {
  Global::ResetInstance();
  Global& g = Global::Instance();
  RankingRecordData row;
  g.GetRankingTop10SD().GetRecordData(0, row);
  Loaded l{g.GetSystemSD().mTotalPlayTime, row.mScore};
  Global::ResetInstance();
  return l;
}

[[noreturn]] void SaveForever(int ackFd) {
  Global& g = Global::Instance();
  RankingRecordData row;
  g.GetRankingTop10SD().GetRecordData(0, row);
  int k = std::max(g.GetSystemSD().mTotalPlayTime, row.mScore);
  const int ready = -1;  // loaded: from here on the parent's clock runs
  if (write(ackFd, &ready, sizeof ready) != static_cast<ssize_t>(sizeof ready)) _exit(3);
  for (;;) {
    ++k;
    g.GetSystemSD().mTotalPlayTime = k;
    g.SaveSystemSD();
    row.mScore = k;
    g.GetRankingTop10SD().SetRecordData(0, row);
    g.SaveRankingTop10SD();
    if (write(ackFd, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) _exit(3);
  }
}

TEST(SaveStoreCrash, KilledWhileSavingLoadsTheNewestOrThePreviousState) {
  test::TempDir dir;
  Log::SetQuiet(true);
  Files::SetPersistentDataPath(dir.Path());
  System::SetLanguage("en");
  Global::ResetInstance();
  AudioManager::Instance();  // made before forking, so the child has nothing to set up

  int rounds = 200;
  if (const char* n = std::getenv("QF_KILL_ROUNDS")) rounds = std::atoi(n);
  unsigned seed = std::random_device{}();
  if (const char* s = std::getenv("QF_KILL_SEED")) seed = static_cast<unsigned>(std::atol(s));
  SCOPED_TRACE("QF_KILL_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);

  Loaded last{0, 0};
  bool everSaved = false;
  long acks = 0;
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      SaveForever(fds[1]);
    }
    close(fds[1]);
    int k = 0;
    ASSERT_EQ(read(fds[0], &k, sizeof k), static_cast<ssize_t>(sizeof k));
    ASSERT_EQ(k, -1);
    // Every other kill lands early, mostly inside the child's first save: a save that follows
    // a torn one is where a careless rotation loses the backup too.
    usleep(static_cast<useconds_t>(rng() % (round % 2 ? 20000 : 1500)));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;

    int acked = 0;
    bool any = false;
    while (read(fds[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k)) {
      acked = k;
      any = true;
      ++acks;
    }
    close(fds[0]);

    // What the child was writing next, and what must at least be there.
    const int start = std::max(last.record, last.list) + 1;
    const int next = any ? acked + 1 : start;
    const int floorRecord = any ? acked : last.record;
    const int floorList = any ? acked : last.list;
    const Loaded now = LoadStore();
    EXPECT_TRUE(now.record == floorRecord || now.record == next)
        << "round " << round << ": record " << now.record << ", saved " << floorRecord
        << ", writing " << next;
    EXPECT_TRUE(now.list == floorList || now.list == next)
        << "round " << round << ": list " << now.list << ", saved " << floorList << ", writing "
        << next;
    everSaved = everSaved || any;
    if (everSaved) {
      ASSERT_GT(now.record, 0) << "defaults after a successful save, round " << round;
    }
    last = now;
    if (HasFailure()) break;
  }
  RecordProperty("kill_rounds", rounds);
  RecordProperty("saves_acknowledged", static_cast<int>(acks));
  std::printf("%d kills, %ld saves acknowledged, last state %d\n", rounds, acks, last.record);
}

}  // namespace
}  // namespace qf
