// Dates as both sides of the ranking write and read them: ISO 8601 in UTC with milliseconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>

#include "platform/services/BackendSignature.h"

namespace qf {
namespace {

// What the C library says, for comparison.
std::string ByGmtime(int64_t millis) {
  // Integer division rounds toward zero, so -1 gives 0 seconds and -1 milliseconds. The correction
  // turns that into second -1 and 999 milliseconds, the last millisecond of 1969.
  int64_t secs = millis / 1000, ms = millis % 1000;
  if (ms < 0) {
    ms += 1000;
    secs -= 1;
  }
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

TEST(BackendSignatureTest, DatesAreWrittenAsTheCLibraryWouldAndReadBack) {
  // 2000 is a leap year and has a 29 February; 2100 is not, so its February ends on the 28th. The
  // last two cases are the limits of a four-digit year.
  struct Case {
    int64_t millis;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},
      {1798007400123, "2026-12-23T06:30:00.123Z"},
      {4107542399999, "2100-02-28T23:59:59.999Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {-62135596800000, "0001-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BackendSignature::FormatIsoMillis(c.millis), c.text);
    EXPECT_EQ(BackendSignature::ParseIsoMillis(c.text), c.millis) << c.text;
  }
  // The fixed seed gives the same dates in each run, so a failure can be repeated. The range is
  // that of the years 0001 to 9999.
  std::mt19937_64 rng(1);
  std::uniform_int_distribution<int64_t> any(-62135596800000, 253402300799999);
  for (int i = 0; i < 20000; ++i) {
    const int64_t t = any(rng);
    const std::string text = BackendSignature::FormatIsoMillis(t);
    ASSERT_EQ(text, ByGmtime(t)) << t;
    ASSERT_EQ(BackendSignature::ParseIsoMillis(text), t) << text;
  }
}

}  // namespace
}  // namespace qf
