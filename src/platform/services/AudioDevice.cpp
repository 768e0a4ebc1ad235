/*
 * Holds the one current sound device, as a pointer it does not own, and measures WAV files without
 * needing a device. WavLength reads the whole file, walks its chunks and divides the sample frames
 * in the data chunk by the rate from the format chunk, which must therefore come first.
 */
#include "platform/services/AudioDevice.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace qf {

namespace {
AudioDevice* gDevice = nullptr;

// Reads little-endian bytes from the highest down: 44 AC 00 00 gives 0xAC44, or 44100.
uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
}  // namespace

AudioDevice* AudioDevice::Current() { return gDevice; }
void AudioDevice::SetCurrent(AudioDevice* device) { gDevice = device; }

double WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return 0;
  uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at),
                         b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    const size_t size = Le(&b[at + 4], 4);
    const size_t body = at + 8;
    // Cannot wrap below zero, since the loop condition guarantees a full 8-byte chunk header.
    const size_t avail = b.size() - body;
    if (id == "fmt " && size >= 16 && avail >= 16) {
      format = Le(&b[body], 2);
      channels = Le(&b[body + 2], 2);
      rate = Le(&b[body + 4], 4);
      blockAlign = Le(&b[body + 12], 2);
      bits = Le(&b[body + 14], 2);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the start of the sub-format's GUID.
      if (format == 0xFFFE && size >= 40 && avail >= 26) format = Le(&b[body + 24], 2);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat || channels == 0 || rate == 0 || blockAlign == 0) return 0;
      const bool plain = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool floats = format == 3 && (bits == 32 || bits == 64);
      if (!plain && !floats) return 0;
      // A short file plays what it holds, in whole sample frames.
      const size_t frames = std::min(size, avail) / blockAlign;
      return double(frames) / double(rate);
    }
    // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
    at = body + size + (size & 1);
  }
  return 0;
}

}  // namespace qf
