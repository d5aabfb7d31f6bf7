/*
 * Checks the shape of finished log lines, their level names and the dropping of debug lines, by
 * capturing them through the forwarder.
 */
#include "app/logging.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace loupewise {
namespace {

TEST(Logging, LineFormatLevelsAndNoDebug) {
  std::vector<std::string> lines;
  // A null stream leaves the lambda as the only receiver; it copies each view because the sink's
  // buffer ends with the call.
  log::init(nullptr, [&](std::string_view line) { lines.emplace_back(line); });
  log::info("loupewise_lib", "Loupewise application starting up");
  log::warn("loupewise_lib::db::migrations", "careful");
  log::error("loupewise_lib", "broken");
  log::debug("loupewise_lib", "App handle initialized for package: Loupewise");
  // Clears the forwarder, which refers to the local vector, because the sink outlives this test.
  log::init(stderr);
  // Four calls give three lines: debug is dropped.
  ASSERT_EQ(lines.size(), 3u);
  std::regex shape(R"(^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[([^\]]+)\]\[([A-Z]+)\] (.*)$)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, shape)) << lines[0];
  EXPECT_EQ(m[1], "loupewise_lib");
  EXPECT_EQ(m[2], "INFO");
  EXPECT_EQ(m[3], "Loupewise application starting up");
  ASSERT_TRUE(std::regex_match(lines[1], m, shape));
  EXPECT_EQ(m[1], "loupewise_lib::db::migrations");
  EXPECT_EQ(m[2], "WARN");
  ASSERT_TRUE(std::regex_match(lines[2], m, shape));
  EXPECT_EQ(m[2], "ERROR");
}

}  // namespace
}  // namespace loupewise
