// Runs recorded from seeded scripts are re-played by the rules alone: the same outcome and the
// same final state, bit for bit, on one thread or several at once; and a record that cannot be a
// run of these rules is refused with a reason.
#include "run/RunReplay.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "run/RunRules.h"
#include "support/ScriptedRuns.h"

namespace qf::test {
namespace {

constexpr int RUN_NUM = 300;

struct Played {
  RunRecord record;
  RunOutcome outcome;
  uint64_t hash = 0;
};

// Steps the rules as the world does while recording (commands before their frame).
Played Play(const RunRecord& record) {
  RunRules rules(record.setup);
  size_t next = 0;
  for (size_t i = 0; i <= record.frameMicros.size(); ++i) {
    while (next < record.commands.size() && record.commands[next].frame == i)
      rules.Command(record.commands[next++].command);
    if (i < record.frameMicros.size()) rules.Frame(RunRecord::Seconds(record.frameMicros[i]));
  }
  return {record, rules.Outcome(), rules.StateHash()};
}

const std::vector<Played>& Runs() {
  static const std::vector<Played> runs = [] {
    std::vector<Played> out;
    for (int i = 0; i < RUN_NUM; ++i) {
      // One run in ten is a careful player that climbs for a while.
      const bool careful = i % 10 == 0;
      out.push_back(Play(ScriptedRun(1000 + static_cast<uint64_t>(i), careful, 3000)));
    }
    return out;
  }();
  return runs;
}

TEST(RunReplay, ReplayGivesTheRecordedOutcomeAndState) {
  int climbed = 0, deathsByCommand = 0, deathsByMagma = 0;
  for (const Played& p : Runs()) {
    const ReplayResult r = ReplayRecord(p.record);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.outcome, p.outcome);
    EXPECT_EQ(r.hash, p.hash);
    if (p.outcome.maxFloorNum > 3) ++climbed;
    if (p.outcome.attacker == MonsterId::MAGMA) ++deathsByMagma;
    else ++deathsByCommand;
  }
  // The scripts reach the kinds of ends a run has.
  EXPECT_GT(climbed, 10);
  EXPECT_GT(deathsByMagma, 10);
  EXPECT_GT(deathsByCommand, 10);
}

TEST(RunReplay, DifferentSeedsGiveDifferentTowersAndTheSameSeedTheSame) {
  RunSetup a;
  a.seed = 1;
  RunSetup b = a;
  b.seed = 2;
  EXPECT_EQ(RunRules(a).StateHash(), RunRules(a).StateHash());
  EXPECT_NE(RunRules(a).Floors(), RunRules(b).Floors());
}

TEST(RunReplay, ThreadsReplayingAtOnceGetTheSameHashes) {
  const std::vector<Played>& runs = Runs();
  constexpr int THREADS = 4;
  std::vector<std::vector<uint64_t>> hashes(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&runs, &out = hashes[static_cast<size_t>(t)], t] {
      // Each thread starts elsewhere in the list, so different runs overlap in time.
      for (size_t k = 0; k < runs.size(); ++k) {
        const size_t i = (k + static_cast<size_t>(t) * 37) % runs.size();
        if (out.empty()) out.resize(runs.size());
        out[i] = ReplayRecord(runs[i].record).hash;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (size_t i = 0; i < runs.size(); ++i)
    for (int t = 0; t < THREADS; ++t)
      ASSERT_EQ(hashes[static_cast<size_t>(t)][i], runs[i].hash) << "run " << i << ", thread " << t;
}

TEST(RunReplay, RefusesWhatCannotBeARunOfTheseRules) {
  // A short honest run to spoil: a few commands, a death.
  const RunRecord* base = nullptr;
  for (const Played& p : Runs())
    if (p.record.commands.size() >= 3 && p.outcome.attacker != MonsterId::MAGMA) {
      base = &p.record;
      break;
    }
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(ReplayRecord(*base).ok);

  struct Case {
    const char* name;
    void (*spoil)(RunRecord&);
  };
  const Case cases[] = {
      {"other rules", [](RunRecord& r) { r.rulesVersion = RunRecord::RULES_VERSION + 1; }},
      {"guards out of range", [](RunRecord& r) { r.setup.magmaGuardNum = 11; }},
      {"unknown skin", [](RunRecord& r) { r.setup.armorSkin = static_cast<ArmorId::ID>(99); }},
      {"clock not a number", [](RunRecord& r) { r.setup.clock.mIntervalTimer = std::nanf(""); }},
      {"clock too slow", [](RunRecord& r) { r.setup.clock.mMax = 5; }},
      {"demo timer negative", [](RunRecord& r) { r.setup.demoTimeLeft = -1; }},
      {"a frame too long",
       [](RunRecord& r) { r.frameMicros[1] = RunRecord::MAX_FRAME_MICROS + 1; }},
      {"a command after the death",
       [](RunRecord& r) {
         r.commands.push_back({static_cast<uint32_t>(r.frameMicros.size()), RunCommand::HOP});
       }},
      {"a command beyond the record",
       [](RunRecord& r) {
         r.commands.push_back({static_cast<uint32_t>(r.frameMicros.size()) + 5, RunCommand::HOP});
       }},
      {"commands out of order",
       [](RunRecord& r) { std::swap(r.commands.front().frame, r.commands.back().frame); }},
      {"a command the run does not take",
       [](RunRecord& r) {
         r.commands.insert(r.commands.begin(), {0, RunCommand::HOP});
       }},
      {"an unknown command",
       [](RunRecord& r) { r.commands.front().command = static_cast<RunCommand>(7); }},
      {"frames after the death", [](RunRecord& r) { r.frameMicros.push_back(16667); }},
      {"no end",
       [](RunRecord& r) {
         r.commands.pop_back();
         r.frameMicros.resize(r.commands.back().frame + 1);
       }},
  };
  for (const Case& c : cases) {
    RunRecord spoilt = *base;
    if (std::string(c.name) == "a command the run does not take") spoilt.setup.titleOpening = true;
    c.spoil(spoilt);
    const ReplayResult r = ReplayRecord(spoilt);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_FALSE(r.error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace qf::test
