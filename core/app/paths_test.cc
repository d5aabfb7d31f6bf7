#include "app/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace loupewise {
namespace {

TEST(LossyUtf8, ReplacesInvalidSequences) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain/ascii name.cr2", "plain/ascii name.cr2"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"a\xC3", "a\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE6\x97" "x", "\xEF\xBF\xBD" "x"},             // truncated sequence
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
}

TEST(AppDataDir, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(default_app_data_dir(), std::filesystem::path("/tmp/xdg/com.loupewise.app"));
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(default_app_data_dir().filename(), "com.loupewise.app");
  EXPECT_EQ(default_app_data_dir().parent_path().filename(), "share");
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace loupewise
