#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>
#include <set>

#include "app/clock.h"
#include "app/ids.h"

namespace loupewise {
namespace {

TEST(CatalogueTimestamp, UtcWithoutZoneOrFraction) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00"},
      {1772355907, "2026-03-01T09:05:07"},
      {951782400, "2000-02-29T00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue_timestamp(c.seconds), c.text);
  EXPECT_GT(unix_seconds(), 1700000000);
}

// The formatter against the C library's calendar over a spread of instants
// (leap days, month and year ends, before 1970, far future).
TEST(CatalogueTimestamp, AgreesWithGmtimeAcrossTheCalendar) {
  auto reference = [](std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(buf);
  };
  for (std::int64_t s = -2208988800; s < 7258118400; s += 86399 * 7 + 3607)  // 1900 to 2200
    ASSERT_EQ(catalogue_timestamp(s), reference(s)) << s;
  for (std::int64_t s : {std::int64_t{-1}, std::int64_t{951868799}, std::int64_t{4107542399},
                         std::int64_t{253402300799}, std::int64_t{253402300800}})
    EXPECT_EQ(catalogue_timestamp(s), reference(s)) << s;
}

TEST(Uuid, VersionFourLowerCaseAndDistinct) {
  std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    auto id = new_uuid_v4();
    ASSERT_TRUE(std::regex_match(id, shape)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace loupewise
