// qf-synth: plays our sound sources into the game's WAV files.
//   qf-synth --out DIR SOURCE.snd...     writes DIR/<source name>.wav for each source
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AssetError.h"
#include "synth/Synth.h"
#include "synth/SynthSource.h"
#include "synth/WavFile.h"

// Renders each source to a WAV file: reads the arguments, parses all sources, then renders, writes
// and measures one song after another. It returns 0 on success, 2 for wrong usage and 1 for an
// error. An error while rendering or writing ends the run, and files already written stay.
int main(int argc, char** argv) {
  std::string outDir;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) outDir = argv[++i];
    else if (a.rfind("--", 0) == 0) sources.clear(), outDir.clear(), i = argc;
    else sources.push_back(a);
  }
  if (outDir.empty() || sources.empty()) {
    std::fprintf(stderr, "usage: qf-synth --out DIR SOURCE.snd...\n");
    return 2;
  }
  try {
    // parse everything first, so a broken source leaves the old sounds alone
    std::vector<std::pair<std::string, qf::SynthSong>> songs;
    for (const auto& src : sources)
      songs.emplace_back(std::filesystem::path(src).stem().string(),
                         qf::SynthSource::ParseFile(src));
    for (const auto& [name, song] : songs) {
      std::vector<float> pcm;
      try {
        pcm = qf::Synth::Render(song);
      } catch (const qf::AssetError& e) {
        // Render gets only the song, so the source name is put in front here.
        throw qf::AssetError(name + ".snd: " + e.what());
      }
      qf::WavFile::Write(outDir + "/" + name + ".wav", pcm, qf::Synth::SAMPLE_RATE);
      // Measures the float samples, before their rounding to 16 bits.
      auto l = qf::Synth::Measure(pcm);
      std::printf("qf-synth: %-18s %6.2f s  peak %6.2f dBFS  rms %6.2f dBFS%s\n",
                  (name + ".wav").c_str(), static_cast<double>(pcm.size()) / qf::Synth::SAMPLE_RATE,
                  l.peakDb, l.rmsDb, song.loop ? "  (loop)" : "");
    }
  } catch (const qf::AssetError& e) {
    std::fprintf(stderr, "qf-synth: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qf-synth: unexpected error: %s\n", e.what());
    return 1;
  }
  return 0;
}
