/*
 * Builds the text that a request signature covers, signs and checks it, and supplies the
 * timestamps, percent-encoding and random keys that go with it. CanonicalString joins the
 * request's parts, using CanonicalQuery for the parameters and Sha256Hex for the body; Sign turns
 * the result into a keyed MAC in base64, and Verify signs again and compares. The functions keep
 * no state, so they have no order of calls, but both ends must feed in identical parts. Dates are
 * worked out with integer arithmetic as days since 1970 plus milliseconds within the day.
 */
#include "platform/services/BackendSignature.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/services/Base64.h"
#include "platform/services/Hmac.h"
#include "platform/services/SecureRandom.h"
#include "platform/services/Sha256.h"

namespace qf {

namespace {

// Days since 1970-01-01 for a civil date (proleptic Gregorian), Howard Hinnant's algorithm.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last. For
  // 1970-01-01 the year becomes 1969, with era 4, year of era 369 and day of year 306; the day of
  // era is 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The civil date of a day since 1970-01-01, the inverse of DaysFromCivil.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  // Division rounds towards zero, so negative days are shifted first to land in the era below: -1
  // belongs to era -1, not 0.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Fills from the right and pads with zeros, so 7 in three places is "007". Higher digits that do
// not fit are dropped, and no terminator is written.
void PutDigits(char* at, unsigned value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Accepts digits alone, with no sign or space, and leaves out untouched on failure.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

// Empty parts are skipped and a bare name gains an "=": "b=2&a=1&&c" becomes "a=1&b=2&c=". A part
// splits at its first "=", so "a=b=c" has the value "b=c". The views point into rawQuery, which
// must outlive the sort.
std::string BackendSignature::CanonicalQuery(std::string_view rawQuery) {
  std::vector<std::pair<std::string_view, std::string_view>> params;
  size_t start = 0;
  while (start <= rawQuery.size() && !rawQuery.empty()) {
    size_t end = rawQuery.find('&', start);
    if (end == std::string_view::npos) end = rawQuery.size();
    std::string_view part = rawQuery.substr(start, end - start);
    if (!part.empty()) {
      size_t eq = part.find('=');
      if (eq == std::string_view::npos) params.emplace_back(part, std::string_view{});
      else params.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    start = end + 1;
  }
  std::sort(params.begin(), params.end());
  std::string out;
  for (const auto& [name, value] : params) {
    if (!out.empty()) out += '&';
    out.append(name);
    out += '=';
    out.append(value);
  }
  return out;
}

// Only the method is normalised, to upper case; host, path and timestamp go in as given. An empty
// query still leaves its empty line, so the fields keep their places.
std::string BackendSignature::CanonicalString(std::string_view method, std::string_view host,
                                              std::string_view path, std::string_view rawQuery,
                                              std::string_view timestamp, std::string_view body) {
  std::string out;
  for (char c : method) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  out += '\n';
  out.append(host);
  out += '\n';
  out.append(path);
  out += '\n';
  out += CanonicalQuery(rawQuery);
  out += '\n';
  out.append(timestamp);
  out += '\n';
  out += Sha256Hex(body);
  return out;
}

std::string BackendSignature::Sign(std::string_view clientKey, std::string_view canonical) {
  const Sha256::Digest mac = Hmac::Sha256Of(clientKey, canonical);
  return Base64::Encode(mac.data(), mac.size());
}

// The base64 texts are compared, not decoded bytes, so the same MAC written in another form does
// not match.
bool BackendSignature::Verify(std::string_view clientKey, std::string_view canonical,
                              std::string_view signature) {
  return Hmac::EqualInConstantTime(Sign(clientKey, canonical), signature);
}

std::string BackendSignature::Sha256Hex(std::string_view data) { return Sha256::HexOf(data); }

// Written by hand: a page of the ranking carries sixty dates, and gmtime with snprintf cost more
// than the rest of its text.
std::string BackendSignature::FormatIsoMillis(int64_t unixMillis) {
  int64_t days = unixMillis / 86400000;
  int64_t rest = unixMillis % 86400000;
  // Times before 1970 leave a negative remainder, so a day is borrowed: -1 becomes day -1 with
  // 86399999 ms, which prints as 1969-12-31T23:59:59.999Z.
  if (rest < 0) {
    rest += 86400000;
    days -= 1;
  }
  int64_t y;
  unsigned mo, d;
  CivilFromDays(days, y, mo, d);
  const auto ms = static_cast<unsigned>(rest);
  if (y < 0 || y > 9999) {  // not four digits: spelled out as C would
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02u.%03uZ",
                  static_cast<long long>(y), mo, d, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return buf;
  }
  // The template already holds the punctuation, and the offsets below overwrite just the digits. A
  // remainder of 23400000 ms gives hour 6 and minute 390 % 60 = 30.
  std::string out = "0000-00-00T00:00:00.000Z";
  PutDigits(&out[0], static_cast<unsigned>(y), 4);
  PutDigits(&out[5], mo, 2);
  PutDigits(&out[8], d, 2);
  PutDigits(&out[11], ms / 3600000, 2);
  PutDigits(&out[14], ms / 60000 % 60, 2);
  PutDigits(&out[17], ms / 1000 % 60, 2);
  PutDigits(&out[20], ms % 1000, 3);
  return out;
}

std::optional<int64_t> BackendSignature::ParseIsoMillis(std::string_view s) {
  int y, mo, d, h, mi, se;
  // The shortest valid form has 20 characters, and checking that first keeps the fixed indexes
  // inside the text.
  if (s.size() < 20 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || s[10] != 'T' || !Digits(s, 11, 2, h) || s[13] != ':' ||
      !Digits(s, 14, 2, mi) || s[16] != ':' || !Digits(s, 17, 2, se))
    return std::nullopt;
  size_t pos = 19;
  int ms = 0;
  if (s[pos] == '.') {
    ++pos;
    int scale = 100;
    size_t digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // Digits past the third are read but not counted, so the fraction is cut, not rounded: ".5"
      // is 500 ms and ".1234" is 123 ms.
      if (digits < 3) ms += (s[pos] - '0') * scale;
      scale /= 10;
      ++pos;
      ++digits;
    }
    if (digits == 0 || digits > 9) return std::nullopt;
  }
  // The length is tested first, so s[pos] is read only when it is the last character.
  if (pos + 1 != s.size() || s[pos] != 'Z') return std::nullopt;
  static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] || h > 23 || mi > 59 || se > 60)
    return std::nullopt;
  int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  // For 1970-01-02T00:00:01.5Z this is 1 * 24 * 60 * 60000 + 1000 + 500 = 86401500.
  return ((days * 24 + h) * 60 + mi) * 60000 + static_cast<int64_t>(se) * 1000 + ms;
}

int64_t BackendSignature::NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string BackendSignature::UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, so a UTF-8 "é" becomes "%C3%A9", and a "/" becomes "%2F" and cannot split a
  // path segment. The unsigned type keeps c >> 4 between 0 and 15 for the table look-up.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A negative count is treated as zero. When the system gives no randomness the result is empty, so
// callers must check for that before using it as a key.
std::string BackendSignature::RandomKey(int bytes) {
  std::vector<uint8_t> raw(static_cast<size_t>(std::max(bytes, 0)));
  if (!SecureRandom::Fill(raw.data(), raw.size())) return {};
  return Base64::EncodeUrl(raw.data(), raw.size());
}

}  // namespace qf
