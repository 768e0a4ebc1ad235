#pragma once
// How a request to our ranking server is signed. The game's backend client and the server share
// this one file, so both sides build the canonical string the same way; the README documents it
// for anybody who writes another client.
//
//   canonical = METHOD \n HOST \n PATH \n QUERY \n TIMESTAMP \n hex(sha256(BODY))
//   X-Signature = base64(HMAC-SHA256(client key, canonical))
//
// QUERY is the query string's parameters, each kept exactly as sent (still percent-encoded),
// sorted by name (then by value) and joined with '&'; empty when there is none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

class BackendSignature {
 public:
  static std::string CanonicalQuery(std::string_view rawQuery);
  static std::string CanonicalString(std::string_view method, std::string_view host,
                                     std::string_view path, std::string_view rawQuery,
                                     std::string_view timestamp, std::string_view body);
  // base64 of HMAC-SHA256 keyed with clientKey.
  static std::string Sign(std::string_view clientKey, std::string_view canonical);
  // Constant-time comparison of the expected and the given signature.
  static bool Verify(std::string_view clientKey, std::string_view canonical,
                     std::string_view signature);
  static std::string Sha256Hex(std::string_view data);

  // ISO 8601 in UTC with milliseconds: 2026-12-23T06:30:00.000Z
  static std::string FormatIsoMillis(int64_t unixMillis);
  // Accepts YYYY-MM-DDTHH:MM:SS[.fff]Z; nullopt for anything else.
  static std::optional<int64_t> ParseIsoMillis(std::string_view text);
  static int64_t NowMillis();

  // Percent-encodes everything but unreserved characters (RFC 3986), for query values.
  static std::string UrlEncode(std::string_view text);
  // Random printable key material (base64url of n random bytes), for generating key pairs.
  static std::string RandomKey(int bytes);
};

}  // namespace qf
