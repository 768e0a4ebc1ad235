// Random mutations of valid save streams through the same entry point as the libFuzzer target.
// Short by default; QF_FUZZ_ITERATIONS=N runs longer by hand, and QF_FUZZ_SEED_DIR=DIR writes
// the seeds out as a libFuzzer corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "fuzz/FuzzSaveStream.h"
#include "support/ByteMutator.h"

namespace qf {
namespace {

TEST(SaveStreamFuzz, MutatedStreamsNeverCrashTheReaders) {
  const std::vector<std::vector<uint8_t>> seeds = test::FuzzSeeds();
  if (const char* dir = std::getenv("QF_FUZZ_SEED_DIR")) {
    for (size_t i = 0; i < seeds.size(); ++i)
      std::ofstream(std::string(dir) + "/seed" + std::to_string(i) + ".bytes", std::ios::binary)
          .write(reinterpret_cast<const char*>(seeds[i].data()),
                 static_cast<std::streamsize>(seeds[i].size()));
  }
  for (const auto& s : seeds) test::FuzzSaveStream(s.data(), s.size());

  long iterations = 20000;
  if (const char* n = std::getenv("QF_FUZZ_ITERATIONS")) iterations = std::atol(n);
  std::mt19937 rng(20261223);
  for (long i = 0; i < iterations; ++i) {
    const std::vector<uint8_t> input =
        test::Mutate(seeds[static_cast<size_t>(i) % seeds.size()], rng);
    test::FuzzSaveStream(input.data(), input.size());
  }
}

}  // namespace
}  // namespace qf
