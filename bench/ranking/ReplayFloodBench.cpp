// bench_replay_flood [--rate R] [--seconds S] [--threads T] [--memory-mb M] [--window-s W]
// The memory of signatures under a flood of signed requests: T threads check distinct
// signatures, paced together at R a second for S seconds on the real clock (default 100,000 a
// second for 60 s, four threads), with timestamps a few seconds off the server's clock as
// phones' are. Prints the checks done, how many were refused as replays (each is a false
// refusal: every signature is new) or let through unremembered, the memory of the filters and
// the process's peak RSS, the time of one check, and whether sampled copies are still caught.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ReplayGuard.h"
#include "platform/services/BackendSignature.h"

using qf::BackendSignature;
using qf::server::ReplayGuard;

namespace {

struct Options {
  double rate = 100'000;
  double seconds = 60;
  int threads = 4;
  size_t memoryMb = 256;
  int windowSeconds = 900;
};

[[noreturn]] void Usage(const char* why) {
  if (why) std::fprintf(stderr, "bench_replay_flood: %s\n", why);
  std::fprintf(why ? stderr : stdout,
               "usage: bench_replay_flood [--rate R] [--seconds S] [--threads T] [--memory-mb M] "
               "[--window-s W]\n");
  std::exit(why ? 2 : 0);
}

double Number(const char* s, double lo, double hi, const char* name) {
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  if (!*s || *end || v < lo || v > hi) {
    std::fprintf(stderr, "bench_replay_flood: %s takes %g to %g\n", name, lo, hi);
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") Usage(nullptr);
    if (i + 1 >= argc) Usage(("unknown option or missing value: " + a).c_str());
    const char* v = argv[++i];
    if (a == "--rate") o.rate = Number(v, 1, 10'000'000, "--rate");
    else if (a == "--seconds") o.seconds = Number(v, 1, 600, "--seconds");
    else if (a == "--threads") o.threads = static_cast<int>(Number(v, 1, 64, "--threads"));
    else if (a == "--memory-mb")
      o.memoryMb = static_cast<size_t>(Number(v, 1, 65536, "--memory-mb"));
    else if (a == "--window-s")
      o.windowSeconds = static_cast<int>(Number(v, 1, 86400, "--window-s"));
    else Usage(("unknown option " + a).c_str());
  }
  ReplayGuard::Limits limits;
  limits.memoryBytes = o.memoryMb << 20;
  ReplayGuard guard(static_cast<int64_t>(o.windowSeconds) * 1000, limits);

  std::atomic<long> fresh{0}, refused{0}, unremembered{0}, late{0};
  std::atomic<long long> checkNanos{0};
  std::mutex sampleMutex;
  std::vector<std::pair<std::string, int64_t>> samples;
  const auto start = std::chrono::steady_clock::now();
  const double perThread = o.rate / o.threads;
  std::vector<std::thread> workers;
  for (int t = 0; t < o.threads; ++t) {
    workers.emplace_back([&, t] {
      std::mt19937_64 rng(static_cast<uint64_t>(t) * 7919 + 1);
      std::uniform_int_distribution<int64_t> skew(-3000, 3000);
      const long total = static_cast<long>(perThread * o.seconds);
      long long nanos = 0;
      for (long n = 0; n < total; ++n) {
        // paced: request n of this thread is due at n / perThread seconds
        const auto due =
            start + std::chrono::nanoseconds(static_cast<long long>(n * 1e9 / perThread));
        auto now = std::chrono::steady_clock::now();
        if (now < due) std::this_thread::sleep_until(due);
        else if (now - due > std::chrono::milliseconds(100)) ++late;
        // a signature is 44 characters of base64, all different
        char sig[48];
        std::snprintf(sig, sizeof sig, "%02d%020ld%016llx====", t, n,
                      static_cast<unsigned long long>(rng()));
        const int64_t wall = BackendSignature::NowMillis();
        const int64_t ts = wall + skew(rng);
        const auto t0 = std::chrono::steady_clock::now();
        const auto v = guard.Check(sig, ts, wall);
        nanos += std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now() - t0)
                     .count();
        if (v == ReplayGuard::Verdict::Fresh) {
          ++fresh;
          if (n % 10007 == 0) {
            std::lock_guard lock(sampleMutex);
            samples.emplace_back(sig, ts);
          }
        } else if (v == ReplayGuard::Verdict::Replayed) {
          ++refused;
        } else {
          ++unremembered;
        }
      }
      checkNanos += nanos;
    });
  }
  for (auto& w : workers) w.join();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long caught = 0;
  const int64_t wall = BackendSignature::NowMillis();
  for (const auto& [sig, ts] : samples)
    caught += guard.Check(sig, ts, wall) == ReplayGuard::Verdict::Replayed;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  const long checks = fresh + refused + unremembered;
  std::printf("replay flood: %d threads, asked %.0f/s for %.0f s, window %d s, memory %zu MiB\n",
              o.threads, o.rate, o.seconds, o.windowSeconds, o.memoryMb);
  std::printf("  checks %ld in %.1f s = %.0f/s (%ld more than 100 ms behind the pace)\n", checks,
              elapsed, checks / elapsed, late.load());
  std::printf(
      "  fresh %ld, refused as replays %ld (false refusals), let through unremembered %ld\n",
      fresh.load(), refused.load(), unremembered.load());
  std::printf("  filters %.1f MiB (%.2f bytes a signature), peak RSS %.1f MiB\n",
              guard.MemoryBytes() / 1048576.0, double(guard.MemoryBytes()) / std::max(1L, checks),
              ru.ru_maxrss / 1024.0);
  std::printf("  one check %.0f ns on average (under the lock, with %d threads)\n",
              double(checkNanos.load()) / std::max(1L, checks), o.threads);
  std::printf("  sampled copies refused %ld of %zu; health %s\n", caught, samples.size(),
              guard.Saturated(wall) ? "degraded (replay filter full)" : "ok");
  return refused > 0 || caught != static_cast<long>(samples.size()) ? 1 : 0;
}
