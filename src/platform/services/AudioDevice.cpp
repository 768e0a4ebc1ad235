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
  // Only the chunk headers and the format are read (a sound is checked at start-up without
  // reading its samples); the data chunk's length is what the file really holds of it.
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  if (end < 12) return 0;
  const size_t fileSize = size_t(end);
  auto readAt = [&](size_t at, uint8_t* out, size_t n) {
    if (at > fileSize || n > fileSize - at) return false;
    in.clear();
    in.seekg(std::streamoff(at));
    return bool(in.read(reinterpret_cast<char*>(out), std::streamsize(n)));
  };
  uint8_t head[12];
  if (!readAt(0, head, 12) || std::string(head, head + 4) != "RIFF" ||
      std::string(head + 8, head + 12) != "WAVE")
    return 0;
  uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= fileSize) {
    uint8_t chunk[8];
    if (!readAt(at, chunk, 8)) return 0;
    const std::string id(chunk, chunk + 4);
    const size_t size = Le(&chunk[4], 4);
    const size_t body = at + 8;
    const size_t avail = fileSize - body;
    if (id == "fmt " && size >= 16 && avail >= 16) {
      uint8_t f[26] = {};
      if (!readAt(body, f, std::min<size_t>(avail, 26))) return 0;
      format = Le(&f[0], 2);
      channels = Le(&f[2], 2);
      rate = Le(&f[4], 4);
      blockAlign = Le(&f[12], 2);
      bits = Le(&f[14], 2);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the start of the sub-format's GUID.
      if (format == 0xFFFE && size >= 40 && avail >= 26) format = Le(&f[24], 2);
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
    at = body + size + (size & 1);
  }
  return 0;
}

}  // namespace qf
