// The run record's bytes: what goes in comes out, the committed records still read as they were
// written, and anything else is refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>

#include "fuzz/FuzzRunRecord.h"
#include "run/RunRecord.h"
#include "run/RunReplay.h"
#include "support/ByteMutator.h"

namespace qf {
namespace {

// Frame times as a browser gives them: a 60 Hz display read on a clock of 100 us (16.6, 16.7 or
// 16.8 ms, in the display's rhythm), with now and then a late frame.
std::vector<uint32_t> BrowserFrames(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> frames;
  double t = 0, shown = 0;
  for (int i = 0; i < n; ++i) {
    t += 1e6 / 60 + ((rng() % 50 == 0) ? 1e6 / 60 : 0);
    const double now = std::floor(t / 100) * 100;
    frames.push_back(static_cast<uint32_t>(now - shown));
    shown = now;
  }
  return frames;
}

RunRecord Played(int frames, uint32_t seed) {
  RunRecord r;
  r.setup.seed = 0x0123456789ABCDEFull ^ seed;
  r.setup.magmaGuardNum = 2;
  r.setup.weaponSkin = WeaponId::ID(5);
  r.setup.armorSkin = ArmorId::ID(9);
  r.setup.clock.mNow = 0;
  r.setup.clock.mMax = 0.9f;
  r.setup.clock.mIntervalTimer = 12.25f;
  r.frameMicros = BrowserFrames(frames, seed);
  std::mt19937 rng(seed);
  uint32_t f = 40;
  while (f < static_cast<uint32_t>(frames)) {
    r.commands.push_back({f, static_cast<RunCommand>(rng() % RUN_COMMAND_NUM)});
    f += 5 + rng() % 40;
  }
  return r;
}

TEST(RunRecord, EveryFieldComesBackAsItWent) {
  RunRecord extremes;
  extremes.rulesVersion = 65535;  // a reader takes other rules; the re-play refuses them
  extremes.setup.seed = std::numeric_limits<uint64_t>::max();
  extremes.setup.magmaGuardNum = 10;
  extremes.setup.weaponSkin = WeaponId::ID(WeaponId::ID::NUM - 1);
  extremes.setup.armorSkin = ArmorId::ID::ZERO;
  extremes.setup.clock.mNow = 0.3f;
  extremes.setup.clock.mMax = 0.3f;
  extremes.setup.clock.mIntervalTimer = 3.0e38f;
  extremes.setup.titleOpening = false;
  extremes.setup.demoTimeLeft = 0.8f;
  extremes.frameMicros = {0, RunRecord::MAX_FRAME_MICROS, 0, 1, RunRecord::MAX_FRAME_MICROS, 7};
  extremes.commands = {{0, RunCommand::LEFT},
                       {0, RunCommand::LEFT},
                       {3, RunCommand::HOP},
                       {6, RunCommand::RIGHT},
                       {6, RunCommand::HOP}};

  RunRecord fixedStep;
  fixedStep.frameMicros.assign(10800, 16667);
  fixedStep.commands = {{10800, RunCommand::HOP}};

  const RunRecord records[] = {RunRecord{}, extremes, fixedStep, Played(10800, 1)};
  for (const RunRecord& r : records) {
    const std::vector<uint8_t> bytes = r.Encode();
    RunRecord back;
    std::string error = "stale";
    ASSERT_TRUE(RunRecord::Decode(bytes, back, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(back == r);
    EXPECT_EQ(back.Encode(), bytes);
  }
}

// A three-minute run fits in well under 4 KiB, whether its frames are even or vary as a
// browser's do; and a long run stays far below the server's limit for a body with a run.
TEST(RunRecord, ThreeMinutesOfFramesTakeFewBytes) {
  RunRecord even = Played(10800, 2);
  even.frameMicros.assign(10800, 16667);
  EXPECT_LT(even.Encode().size(), 1024u);
  EXPECT_LT(Played(10800, 3).Encode().size(), 2048u);
  EXPECT_LT(Played(static_cast<int>(RunRecord::MAX_FRAMES), 4).Encode().size(), 100u * 1024);
}

std::vector<uint8_t> Bytes(const RunRecord& r) { return r.Encode(); }

// Offsets of the set-up's fields in a record with small numbers (one byte each for the varints).
constexpr size_t kFormatAt = 4, kGuardsAt = 16, kWeaponAt = 17, kArmorAt = 18, kNowAt = 19,
                 kMaxAt = 23, kTimerAt = 27, kFlagsAt = 31, kDemoAt = 32, kFramesAt = 36;

void PutF32(std::vector<uint8_t>& b, size_t at, float v) {
  uint32_t w;
  std::memcpy(&w, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(w >> (8 * i));
}

TEST(RunRecord, BrokenRecordsAreRefusedWithAReason) {
  const RunRecord good = Played(600, 5);
  const std::vector<uint8_t> base = Bytes(good);
  ASSERT_EQ(base[kFramesAt], 0xD8);  // 600 as a varint: 0xD8 0x04
  auto with = [&](auto change) {
    std::vector<uint8_t> b = base;
    change(b);
    return b;
  };
  auto recordWith = [&](auto change) {
    RunRecord r = good;
    change(r);
    return r.Encode();
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"another file", with([](auto& b) { b[0] = 'P'; }), "no QFRR"},
      {"a later format", with([](auto& b) { b[kFormatAt] = 2; }), "format 2"},
      {"eleven magma guards", with([](auto& b) { b[kGuardsAt] = 11; }), "magma guards 11"},
      {"weapon past the catalogue", with([](auto& b) { b[kWeaponAt] = 37; }), "weapon skin 37"},
      {"armour past the catalogue", with([](auto& b) { b[kArmorAt] = 37; }), "armour skin 37"},
      {"overlong number", with([](auto& b) {
         b[kArmorAt] |= 0x80;
         b.insert(b.begin() + kArmorAt + 1, 0);
       }),
       "malformed"},
      {"clock now NaN", with([&](auto& b) { PutF32(b, kNowAt, nan); }), "action clock"},
      {"clock now past its length", with([](auto& b) { PutF32(b, kNowAt, 0.95f); }),
       "action clock"},
      {"clock shorter than an action", with([](auto& b) { PutF32(b, kMaxAt, 0.1f); }),
       "action clock"},
      {"timer infinite",
       with([](auto& b) { PutF32(b, kTimerAt, std::numeric_limits<float>::infinity()); }),
       "action clock"},
      {"timer negative", with([](auto& b) { PutF32(b, kTimerAt, -1); }), "action clock"},
      {"unknown flag", with([](auto& b) { b[kFlagsAt] = 3; }), "flags"},
      {"demo time past a hop", with([](auto& b) { PutF32(b, kDemoAt, 0.9f); }), "demo"},
      {"a billion frames", with([](auto& b) {
         const uint8_t billion[] = {0x80, 0x94, 0xEB, 0xDC, 0x03};
         b.erase(b.begin() + kFramesAt, b.begin() + kFramesAt + 2);
         b.insert(b.begin() + kFramesAt, std::begin(billion), std::end(billion));
       }),
       "more than a run can last"},
      {"more frames than bytes", with([](auto& b) {
         b.resize(kFramesAt + 4);
         b[kFramesAt] = 0xFF;
         b[kFramesAt + 1] = 0x7F;
       }),
       "too short for its counts"},
      {"a frame of more than 0.1 s",
       recordWith([](RunRecord& r) { r.frameMicros[7] = RunRecord::MAX_FRAME_MICROS + 1; }),
       "frame 7 steps 100001"},
      {"a command after the last frame", recordWith([](RunRecord& r) {
         r.commands.push_back({601, RunCommand::HOP});
       }),
       "after the run's last frame"},
      {"commands out of order",
       recordWith([](RunRecord& r) { r.commands[3].frame = r.commands[2].frame - 1; }),
       "after the run's last frame"},
      {"a byte after the end", with([](auto& b) { b.push_back(0); }), "bytes after its end"},
      {"a changed byte in the body", with([](auto& b) { b[b.size() - 3] ^= 0x20; }), ""},
  };
  for (const Case& c : cases) {
    RunRecord out;
    out.setup.seed = 99;
    std::string error;
    EXPECT_FALSE(RunRecord::Decode(c.bytes, out, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(out.setup.seed, 99u) << c.what << ": a refused record leaves the output as it was";
  }
  // Every cut of a good record is refused.
  for (size_t n = 0; n < base.size(); ++n) {
    RunRecord out;
    std::string error;
    EXPECT_FALSE(RunRecord::Decode({base.data(), n}, out, error)) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
}

// The committed records pin the format: they still read as the records they were written from,
// and writing those gives the same bytes. QF_WRITE_RUN_RECORDS=1 writes them anew (only for a
// new format version, with the version raised).
TEST(RunRecord, CommittedRecordsStillRead) {
  RunRecord desktop;
  desktop.setup.seed = 20270102;
  desktop.frameMicros.assign(300, 16667);
  desktop.commands = {{40, RunCommand::RIGHT},
                      {52, RunCommand::RIGHT},
                      {70, RunCommand::HOP},
                      {300, RunCommand::LEFT}};
  RunRecord shop = Played(240, 6);
  shop.setup.titleOpening = false;
  shop.setup.demoTimeLeft = 0.5f;
  struct Pinned {
    const char* file;
    RunRecord record;
  };
  const Pinned pinned[] = {{"desktop-fixed-step.qfrr", desktop},
                           {"browser-after-shop.qfrr", shop},
                           {"empty.qfrr", RunRecord{}}};
  const std::string dir = std::string(std::getenv("QF_SOURCE_DIR")) + "/tests/run/records/";
  for (const Pinned& p : pinned) {
    const std::vector<uint8_t> bytes = p.record.Encode();
    if (std::getenv("QF_WRITE_RUN_RECORDS"))
      std::ofstream(dir + p.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    std::ifstream in(dir + p.file, std::ios::binary);
    ASSERT_TRUE(in) << p.file;
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), {}};
    RunRecord read;
    std::string error;
    ASSERT_TRUE(RunRecord::Decode(committed, read, error)) << p.file << ": " << error;
    EXPECT_TRUE(read == p.record) << p.file;
    EXPECT_EQ(bytes, committed) << p.file;
  }
}

// Two committed records of whole runs (made by seeded scripts) re-play to the outcome and the
// final state they were written with: a change of the rules that changes a run must come with a
// new rules version (and these records made anew).
TEST(RunRecord, CommittedRunsReplayToTheirOutcome) {
  struct Pinned {
    const char* file;
    int score, coin;
    uint32_t playTimeBits;
    MonsterId::ID attacker;
    uint64_t hash;
  };
  const Pinned pinned[] = {
      {"scripted-monster.qfrr", 14, 0, 0x40bcadce, MonsterId::ID(17), 0x9a5ad5b471ca2cccull},
      {"scripted-careful.qfrr", 52, 6, 0x4273d40d, MonsterId::ID::MAGMA, 0x8d604fb113185cc0ull},
  };
  const std::string dir = std::string(std::getenv("QF_SOURCE_DIR")) + "/tests/run/records/";
  for (const Pinned& p : pinned) {
    std::ifstream in(dir + p.file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    RunRecord record;
    std::string error;
    ASSERT_TRUE(RunRecord::Decode(bytes, record, error)) << p.file << ": " << error;
    const ReplayResult r = ReplayRecord(record);
    ASSERT_TRUE(r.ok) << p.file << ": " << r.error;
    EXPECT_EQ(r.outcome.score, p.score) << p.file;
    EXPECT_EQ(r.outcome.coin, p.coin) << p.file;
    uint32_t bits;
    std::memcpy(&bits, &r.outcome.playTime, sizeof bits);
    EXPECT_EQ(bits, p.playTimeBits) << p.file;
    EXPECT_EQ(r.outcome.attacker, p.attacker) << p.file;
    EXPECT_EQ(r.hash, p.hash) << p.file;
  }
}

// Random mutations of valid records through the same entry point as the libFuzzer target.
// QF_FUZZ_ITERATIONS=N runs longer by hand; QF_FUZZ_SEED_DIR=DIR writes the seeds out as a
// libFuzzer corpus.
TEST(RunRecordFuzz, MutatedRecordsNeverCrashTheReader) {
  const std::vector<std::vector<uint8_t>> seeds = test::RunRecordSeeds();
  if (const char* dir = std::getenv("QF_FUZZ_SEED_DIR")) {
    for (size_t i = 0; i < seeds.size(); ++i)
      std::ofstream(std::string(dir) + "/seed" + std::to_string(i) + ".qfrr", std::ios::binary)
          .write(reinterpret_cast<const char*>(seeds[i].data()),
                 static_cast<std::streamsize>(seeds[i].size()));
  }
  for (const auto& s : seeds) test::FuzzRunRecord(s.data(), s.size());
  long iterations = 20000;
  if (const char* n = std::getenv("QF_FUZZ_ITERATIONS")) iterations = std::atol(n);
  std::mt19937 rng(20270102);
  for (long i = 0; i < iterations; ++i) {
    const std::vector<uint8_t> input =
        test::Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
    test::FuzzRunRecord(input.data(), input.size());
  }
}

}  // namespace
}  // namespace qf
