/*
 * Converts between sample vectors and RIFF/WAVE files, building or parsing the whole file in one
 * in-memory byte vector. Writing appends a fixed 44-byte header and then the samples; reading
 * walks the chunks in file order and copies out the format and the samples. Both directions go
 * through the small byte helpers, so the result does not depend on the host's byte order. Failures
 * surface as AssetError carrying the path.
 */
#include "synth/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/AssetError.h"
#include "synth/Synth.h"

namespace qf {

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

}  // namespace

void WavFile::Write(const std::string& path, const std::vector<float>& samples, int sampleRate) {
  std::vector<uint8_t> b;
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data header, then
  // the samples. 100 samples give 200 data bytes and a value of 236.
  Put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(sampleRate));
  // Bytes per second: one channel at two bytes a sample, so 44100 Hz gives 88200.
  Put32(b, static_cast<uint32_t>(sampleRate * 2));
  Put16(b, 2);
  Put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataBytes);
  for (float s : samples) Put16(b, static_cast<uint16_t>(Synth::ToPcm16(s)));
  std::error_code ec;
  // The error code keeps this call from throwing on failure, as with a bare file name whose parent
  // is empty; a directory that is really missing shows up in the stream check below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  // Closing flushes buffered bytes, so the check must come after it to catch a late write error.
  out.close();
  if (!out) throw AssetError(path, 0, "cannot write the sound");
}

WavData WavFile::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path, 0, "cannot open the sound");
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw AssetError(path, 0, "not a RIFF/WAVE file");
  WavData w;
  bool haveFmt = false, haveData = false;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    uint32_t size = Get32(b.data() + pos + 4);
    const uint8_t* body = b.data() + pos + 8;
    // The loop condition guarantees pos + 8 fits, so this subtraction cannot wrap.
    if (size > b.size() - pos - 8)
      throw AssetError(path, 0, "a chunk runs past the end of the file");
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
      if (size < 16) throw AssetError(path, 0, "the format chunk is too short");
      if (Get16(body) != 1) throw AssetError(path, 0, "not PCM");
      w.channels = static_cast<int>(Get16(body + 2));
      w.sampleRate = static_cast<int>(Get32(body + 4));
      w.bitsPerSample = static_cast<int>(Get16(body + 14));
      haveFmt = true;
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      if (!haveFmt) throw AssetError(path, 0, "the data chunk comes before the format chunk");
      if (w.bitsPerSample != 16) throw AssetError(path, 0, "not 16-bit samples");
      w.samples.resize(size / 2);
      for (size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<int16_t>(Get16(body + 2 * i));
      haveData = true;
    }
    // Chunks are padded to even length, and the pad byte is not in size: a size of 5 advances 14
    // bytes. Unknown chunks are skipped the same way.
    pos += 8 + size + (size & 1);
  }
  if (!haveFmt || !haveData) throw AssetError(path, 0, "the file lacks a format or a data chunk");
  return w;
}

}  // namespace qf
