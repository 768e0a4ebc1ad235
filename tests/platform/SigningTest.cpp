// The request signature is made of our own SHA-256, HMAC and base64, the same on the desktop and
// in the browser. They are checked here against OpenSSL, which the ranking server still uses.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/services/BackendSignature.h"
#include "platform/services/Base64.h"
#include "platform/services/Hmac.h"
#include "platform/services/SecureRandom.h"
#include "platform/services/Sha256.h"

namespace qf {
namespace {

std::string Hex(const unsigned char* p, size_t n) { return Sha256::Hex(p, n); }

std::string OpenSslSha256(const std::string& data) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), d);
  return Hex(d, sizeof d);
}

std::string OpenSslHmac(const std::string& key, const std::string& data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
  return Hex(mac, len);
}

std::string OpenSslBase64(const std::string& data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string HmacHex(const std::string& key, const std::string& data) {
  const Sha256::Digest d = Hmac::Sha256Of(key, data);
  return Hex(d.data(), d.size());
}

std::string Base64Of(const std::string& data) {
  return Base64::Encode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

TEST(SigningTest, KnownDigestsAndMacs) {
  // FIPS 180-2 examples, and a million 'a's fed in uneven pieces
  EXPECT_EQ(Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256::HexOf("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256::HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  Sha256 h;
  const std::string a(1001, 'a');
  for (int i = 0; i < 1000; ++i) h.Update(a.data(), i % 2 ? 999 : 1001);
  const Sha256::Digest million = h.Finish();
  EXPECT_EQ(Hex(million.data(), million.size()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // the object starts afresh after a digest
  h.Update("abc");
  const Sha256::Digest again = h.Finish();
  EXPECT_EQ(Hex(again.data(), again.size()), Sha256::HexOf("abc"));

  // RFC 4231: a short key, a key shorter than the data, and a key longer than a block
  EXPECT_EQ(HmacHex(std::string(20, '\x0b'), "Hi There"),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(HmacHex("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  EXPECT_EQ(HmacHex(std::string(131, '\xaa'),
                    "Test Using Larger Than Block-Size Key - Hash Key First"),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");

  // RFC 4648 base64
  const char* b64[][2] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
  for (const auto& c : b64) EXPECT_EQ(Base64Of(c[0]), c[1]) << c[0];
  const uint8_t url[] = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(Base64::EncodeUrl(url, 3), "-_-_");
  EXPECT_EQ(Base64::EncodeUrl(url, 2), "-_8");
}

TEST(SigningTest, EveryLengthAgreesWithOpenSsl) {
  std::mt19937 rng(17);
  auto bytes = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  };
  for (size_t n = 0; n <= 1000; ++n) {
    const std::string data = bytes(n);
    ASSERT_EQ(Sha256::HexOf(data), OpenSslSha256(data)) << n;
    ASSERT_EQ(Base64Of(data), OpenSslBase64(data)) << n;
    // keys of every length up to past two blocks, and the block's edges in the data
    const std::string key = bytes(n % 150);
    ASSERT_EQ(HmacHex(key, data), OpenSslHmac(key, data)) << n << " key " << key.size();
  }
  // data fed in pieces that straddle the block boundaries hashes as one piece
  for (size_t n : {55, 56, 63, 64, 65, 119, 120, 127, 128, 129}) {
    const std::string data = bytes(n);
    for (size_t cut = 0; cut <= n; cut += 7) {
      Sha256 h;
      h.Update(data.substr(0, cut));
      h.Update(data.substr(cut));
      const Sha256::Digest d = h.Finish();
      ASSERT_EQ(Hex(d.data(), d.size()), OpenSslSha256(data)) << n << " cut " << cut;
    }
  }
}

TEST(SigningTest, RequestsAreSignedAsTheDesktopAlwaysSignedThem) {
  // signatures the game's client made before it had its own HMAC: a row's creation and a list
  // look-up, and a key longer than a block
  const std::string body =
      R"({"uuid1":1234567890,"uuid2":1026122306,"name":"クイルビー","score":123})";
  const std::string post =
      BackendSignature::CanonicalString("post", "127.0.0.1:8080", "/v1/classes/RankingDataClass",
                                        "", "2026-12-23T06:30:00.123Z", body);
  EXPECT_EQ(post,
            "POST\n127.0.0.1:8080\n/v1/classes/RankingDataClass\n\n2026-12-23T06:30:00.123Z\n"
            "a542f4f79a89db031d5939fdb4ebdcce5dd3b6ecdf6461f968c8e4c7737854f1");
  EXPECT_EQ(BackendSignature::Sign("clientKeyForTheGame0123456789abcdef", post),
            "ZY1r6vUrS/ynNq0Xk1rShbty2ukVnzDdL0ONTb8Uc4Y=");
  const std::string get = BackendSignature::CanonicalString(
      "GET", "127.0.0.1:8080", "/v1/classes/RankingDataClass",
      "where=%7B%22ng_flg%22%3Afalse%7D&order=-score,-coin&limit=10&nonce=0011223344556677",
      "2027-01-02T14:00:00.000Z", "");
  EXPECT_EQ(BackendSignature::Sign("k", get), "EV4urvfMxju6h7NcJvBZVQ4MH3zTdG9GCMTJ6k0lqDg=");
  EXPECT_EQ(BackendSignature::Sign(std::string(100, 'x'), get),
            "r1kNaMbS62U45xaTTQt615xhv27ZjGdw6yq+dG9i53M=");

  EXPECT_TRUE(BackendSignature::Verify("k", get, "EV4urvfMxju6h7NcJvBZVQ4MH3zTdG9GCMTJ6k0lqDg="));
  EXPECT_FALSE(BackendSignature::Verify("k", get, "EV4urvfMxju6h7NcJvBZVQ4MH3zTdG9GCMTJ6k0lqDh="));
  EXPECT_FALSE(BackendSignature::Verify("k", get, "EV4urvfMxju6h7NcJvBZVQ4MH3zTdG9GCMTJ6k0lqDg"));
  EXPECT_FALSE(BackendSignature::Verify("k", get, ""));
}

TEST(SigningTest, RandomBytesAndKeys) {
  // more than one getentropy call's worth, and two fills that differ
  std::string a(1000, '\0'), b(1000, '\0');
  ASSERT_TRUE(SecureRandom::Fill(a.data(), a.size()));
  ASSERT_TRUE(SecureRandom::Fill(b.data(), b.size()));
  EXPECT_NE(a, b);
  EXPECT_NE(a.substr(900), std::string(100, '\0'));  // the last chunk was filled too
  EXPECT_TRUE(SecureRandom::Fill(nullptr, 0));

  const std::string key = BackendSignature::RandomKey(32);
  EXPECT_EQ(key.size(), 43u);  // 32 bytes, url-safe base64 without padding
  EXPECT_EQ(key.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_NE(key, BackendSignature::RandomKey(32));
  EXPECT_EQ(BackendSignature::RandomKey(0), "");
}

}  // namespace
}  // namespace qf
