#pragma once
// 16-bit PCM WAV files, mono, as the game's sound clips are stored.
#include <cstdint>
#include <string>
#include <vector>

namespace qf {

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::vector<int16_t> samples;  // interleaved when there are several channels
};

class WavFile {
 public:
  // Samples -1..1 are rounded to 16 bits; throws AssetError when the file cannot be written.
  static void Write(const std::string& path, const std::vector<float>& samples, int sampleRate);
  // Throws AssetError for a file that is missing, not RIFF/WAVE or not 16-bit PCM.
  static WavData Read(const std::string& path);
};

}  // namespace qf
