// What it costs to play the game's sound sources into samples: the browser build does it in the
// page, a slice per frame, so a whole sound's cost says how many frames its slices take.
//   bench_synth                 every sound whole, and the title music in the page's slices
#include <benchmark/benchmark.h>

#include <string>

#include "synth/Synth.h"
#include "synth/SynthSource.h"

namespace {

const char* const SOUNDS[] = {"se_ok",           "se_ng",          "se_cancel", "se_step",
                              "se_slash",        "se_damage",      "se_guard",  "se_death",
                              "se_get_coin",     "se_throw_block", "se_buy",    "jingle_game_over",
                              "jingle_new_item", "bgm_title",      "bgm_battle"};

qf::SynthSong Song(const std::string& name) {
  return qf::SynthSource::ParseFile(std::string(QF_SOUND_SOURCES) + "/" + name + ".snd");
}

void BM_RenderWhole(benchmark::State& state, const std::string& name) {
  const qf::SynthSong song = Song(name);
  size_t samples = 0;
  for (auto _ : state) {
    auto pcm = qf::Synth::Render(song);
    samples = pcm.size();
    benchmark::DoNotOptimize(pcm.data());
  }
  state.counters["seconds_of_sound"] = double(samples) / qf::Synth::SAMPLE_RATE;
  state.counters["samples_per_s"] =
      benchmark::Counter(double(samples), benchmark::Counter::kIsIterationInvariantRate);
}

// The page's way: steps of 2048 samples of work; reports the longest step.
void BM_RenderSliced(benchmark::State& state, const std::string& name) {
  const qf::SynthSong song = Song(name);
  double steps = 0;
  for (auto _ : state) {
    qf::SynthJob job(song);
    steps = 0;
    while (!job.Step(2048)) ++steps;
    benchmark::DoNotOptimize(job.Take().data());
  }
  state.counters["steps"] = steps + 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : SOUNDS)
    benchmark::RegisterBenchmark((std::string("Synth/whole/") + name).c_str(), BM_RenderWhole,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond);
  for (const char* name : {"bgm_title", "bgm_battle"})
    benchmark::RegisterBenchmark((std::string("Synth/sliced/") + name).c_str(), BM_RenderSliced,
                                 std::string(name))
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
