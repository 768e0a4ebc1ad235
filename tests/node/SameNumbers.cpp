// Prints the game's random draws and the request signature's digests for fixed inputs. Built
// twice, for the desktop and as WebAssembly for Node.js, and the two outputs compared byte for
// byte: both builds must draw the same towers and sign alike.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/Random.h"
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
  return 0;
}
