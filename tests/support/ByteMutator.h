#pragma once
// Random mutations of a valid input for the fuzz checks of the readers (the save streams, the
// run records): bit flips, stray bytes, interesting 32-bit numbers, cuts, dropped and repeated
// ranges, inserted small bytes.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace qf::test {

inline std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < steps; ++k) {
    switch (rng() % 7) {
      case 0:
        if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng());
        break;
      case 2: {  // an interesting 32-bit number over four bytes
        static const uint32_t values[] = {0,   1,   0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                          255, 256, 65536,      37};
        if (b.size() >= 4) {
          const uint32_t v = values[rng() % std::size(values)];
          const size_t at = pick(b.size() - 3);
          for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
        break;
      }
      case 3: b.resize(pick(b.size() + 1)); break;
      case 4: {  // drop a range
        const size_t at = pick(b.size() + 1);
        const size_t n = std::min(b.size() - at, pick(16) + 1);
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        break;
      }
      case 5: {  // repeat a range somewhere else
        if (b.empty()) break;
        const size_t at = pick(b.size());
        const size_t n = std::min(b.size() - at, pick(24) + 1);
        const std::vector<uint8_t> chunk(b.begin() + static_cast<long>(at),
                                         b.begin() + static_cast<long>(at + n));
        b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), chunk.begin(), chunk.end());
        break;
      }
      case 6:
        b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)),
                 static_cast<uint8_t>(rng() % 18));
        break;
    }
  }
  return b;
}

}  // namespace qf::test
