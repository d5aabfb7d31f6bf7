#include <gtest/gtest.h>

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
