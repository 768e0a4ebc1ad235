/*
 * Feeds arbitrary bytes to the run record decoder and aborts when its answer contradicts itself,
 * so a fuzzer sees a crash. A refusal must carry a reason; an accepted record must keep to the
 * limits on frames, commands and frame length, and must come through an encode and a second decode
 * unchanged. The seeds are built with the same encoder, which gives mutation a start past the
 * first format checks.
 */
#include "FuzzRunRecord.h"

#include <cstdio>
#include <cstdlib>

#include "run/RunRecord.h"

namespace qf::test {

namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

int FuzzRunRecord(const uint8_t* data, size_t size) {
  RunRecord record;
  std::string error;
  if (!RunRecord::Decode({data, size}, record, error)) {
    if (error.empty()) Broken("refused without a reason");
    return 0;
  }
  if (!error.empty()) Broken("taken with a reason:", error);
  if (record.frameMicros.size() > RunRecord::MAX_FRAMES ||
      record.commands.size() > RunRecord::MAX_COMMANDS)
    Broken("a record longer than a run");
  uint32_t last = 0;
  for (const RunRecord::Command& c : record.commands) {
    // Equal frames in a row pass, since several commands may come before one frame. A frame equal
    // to the frame count passes too: with 300 frames, a command at 300 follows the last one.
    if (c.frame < last || c.frame > record.frameMicros.size()) Broken("a command out of the run");
    last = c.frame;
  }
  for (const uint32_t micros : record.frameMicros)
    if (micros > RunRecord::MAX_FRAME_MICROS) Broken("a frame longer than the game steps");
  const std::vector<uint8_t> again = record.Encode();
  RunRecord back;
  // The error string is still empty here, so whatever gets printed comes from this second decode.
  if (!RunRecord::Decode(again, back, error)) Broken("a record read does not read back:", error);
  if (!(back == record)) Broken("a record read reads back different");
  return 0;
}

std::vector<std::vector<uint8_t>> RunRecordSeeds() {
  std::vector<std::vector<uint8_t>> seeds;
  RunRecord empty;
  seeds.push_back(empty.Encode());

  // A browser's frames: a 60 Hz display on a clock of 100 us, with a stall and a slow frame.
  RunRecord r;
  r.setup.seed = 0x9E3779B97F4A7C15ull;
  r.setup.magmaGuardNum = 3;
  r.setup.weaponSkin = WeaponId::ID(12);
  r.setup.armorSkin = ArmorId::ID(36);
  r.setup.clock.mNow = 0.25f;
  r.setup.clock.mMax = 0.6f;
  r.setup.clock.mIntervalTimer = 1.5f;
  r.setup.titleOpening = false;
  r.setup.demoTimeLeft = 0.4f;
  const uint32_t pattern[] = {16700, 16600, 16700};
  for (int i = 0; i < 300; ++i) r.frameMicros.push_back(pattern[i % 3]);
  r.frameMicros[100] = 100000;
  r.frameMicros[200] = 0;
  const RunCommand kinds[] = {RunCommand::RIGHT, RunCommand::HOP, RunCommand::LEFT};
  // Since 13 % 3 is 1, the frames 0, 13, 26 take RIGHT, HOP, LEFT and the cycle repeats up to
  // frame 299.
  for (uint32_t f = 0; f <= 300; f += 13) r.commands.push_back({f, kinds[f % 3]});
  r.commands.push_back({300, RunCommand::HOP});
  seeds.push_back(r.Encode());

  // A desktop's fixed step.
  RunRecord d;
  d.setup.seed = 7;
  d.frameMicros.assign(120, 16667);
  // Two commands on frame 0 cover the case of equal frames.
  d.commands = {{0, RunCommand::RIGHT}, {0, RunCommand::RIGHT}, {60, RunCommand::HOP}};
  seeds.push_back(d.Encode());
  return seeds;
}

}  // namespace qf::test
