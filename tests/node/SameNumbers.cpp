// Prints the game's random draws, the request signature's digests and the renderer's pixel mixes
// for fixed inputs. Built twice, for the desktop and as WebAssembly for Node.js, and the two
// outputs compared byte for byte: both builds must draw the same towers, sign alike and mix
// pixels alike (each with its own vector instructions: SSE2 or AVX2, WebAssembly's SIMD).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/render/PixelBlend.h"
#include "platform/services/BackendSignature.h"
#include "platform/services/Base64.h"
#include "platform/services/Hmac.h"
#include "platform/services/Sha256.h"

int main() {
  using namespace qf;
  const uint64_t seeds[] = {0, 1, 3, 77, 20261223, 4294967295u, 0x9e3779b97f4a7c15u};
  const int ranges[][2] = {{0, 1},
                           {5, 6},
                           {0, 2},
                           {-1, 1},
                           {0, 13},
                           {1, 37},
                           {23, 41},
                           {0, 7},
                           {-50, -10},
                           {1000000000, 2000000000},
                           {INT_MIN, INT_MAX},
                           {-2000000000, 2000000000}};
  for (uint64_t seed : seeds) {
    for (const auto& r : ranges) {
      Random::Seed(seed);
      std::printf("seed %llu [%d, %d):", static_cast<unsigned long long>(seed), r[0], r[1]);
      for (int i = 0; i < 12; ++i) std::printf(" %d", Random::Range(r[0], r[1]));
      std::printf("\n");
    }
    Random::Seed(seed);
    std::printf("seed %llu fractions:", static_cast<unsigned long long>(seed));
    for (int i = 0; i < 12; ++i) {
      const float v = Random::Value();
      const float f = Random::Range(-3.5f, 9.25f);
      std::printf(" %a %a", static_cast<double>(v), static_cast<double>(f));
    }
    std::printf("\n");
  }
  // digests of every length up to past two blocks, keyed with keys of every length
  std::string data, key;
  uint32_t x = 12345;
  for (int n = 0; n <= 300; ++n) {
    const Sha256::Digest mac = Hmac::Sha256Of(key, data);
    std::printf("%d %s %s %s\n", n, Sha256::HexOf(data).c_str(),
                Sha256::Hex(mac.data(), mac.size()).c_str(),
                Base64::Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size()).c_str());
    x = x * 1103515245u + 12345u;
    data += static_cast<char>(x >> 16);
    key += static_cast<char>(x >> 24);
  }
  const std::string canonical = BackendSignature::CanonicalString(
      "GET", "127.0.0.1:8080", "/v1/classes/RankingDataClass",
      "where=%7B%22ng_flg%22%3Afalse%7D&order=-score,-coin&limit=10&nonce=0011223344556677",
      "2027-01-02T14:00:00.000Z", "");
  std::printf("%s\n", BackendSignature::Sign("k", canonical).c_str());
  // one colour of every alpha mixed over a row, and rows of tinted picture pixels of every kind
  // put over a row, forwards and mirrored: the digest of the rows' bytes for each
  std::vector<uint32_t> row(43), picture(43);
  auto fillRandom = [&x](std::vector<uint32_t>& v) {
    for (uint32_t& p : v) {
      x = x * 1103515245u + 12345u;
      p = x ^ (x >> 13) * 2654435761u;
    }
  };
  auto digest = [](const std::vector<uint32_t>& v) {
    std::string bytes;
    for (uint32_t p : v)
      for (int k = 0; k < 4; ++k) bytes += static_cast<char>(p >> (8 * k));  // little end first
    return Sha256::HexOf(bytes);
  };
  for (uint32_t alpha = 1; alpha <= 254; ++alpha) {
    fillRandom(row);
    const uint32_t c = x % 256;
    BlendSpan(row.data(), int(row.size()), c * alpha, (255 - c) * alpha, c / 2 * alpha,
              255 - alpha);
    std::printf("mix %u %s\n", alpha, digest(row).c_str());
  }
  const uint32_t alphas[] = {0, 1, 7, 128, 254, 255, 255, 255};
  const uint32_t factors[] = {256, 256, 255, 230, 128, 5, 1, 0};
  for (int i = 0; i < 64; ++i) {
    fillRandom(row);
    fillRandom(picture);
    for (uint32_t& p : picture) p = alphas[p % 8] << 24 | (p >> 8);
    const PixelTint t{factors[i % 8], factors[i / 8], factors[(i * 3) % 8], factors[(i * 5) % 8]};
    PutPixels(row.data(), picture.data(), 41, 1, t);
    PutPixels(row.data() + 2, picture.data() + 42, 39, -1, t);
    std::printf("put %d %s\n", i, digest(row).c_str());
  }
  return 0;
}
