/*
 * Runs the UTF-8 helpers over one table of inputs and checks the data directory under changed
 * environment values.
 */
#include "app/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace loupewise {
namespace {

TEST(Utf8Text, LossyValidAndEscapedFormsAgree) {
  // Literals such as "a\xFF" "b" are split because a hex escape would otherwise take the "b" as
  // another digit.
  struct Case {
    std::string in, lossy, escaped;
  } cases[] = {
      {"plain/ascii name.cr2", "plain/ascii name.cr2", "plain/ascii name.cr2"},
      {"back\\slash.jpg", "back\\slash.jpg", "back\\slash.jpg"},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", "a\\xFFb"},
      {"a\xC3", "a\xEF\xBF\xBD", "a\\xC3"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xC0\\xAF"},  // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\\xED\\xA0\\x80"},  // surrogate
      {"\xE6\x97" "x", "\xEF\xBF\xBD" "x", "\\xE6\\x97x"},  // truncated sequence
      // above U+10FFFF
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\\xF4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.in), c.lossy) << c.in;
    // A text is valid exactly when the lossy form leaves it unchanged, so the table needs no
    // column for validity.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.lossy) << c.in;
    EXPECT_EQ(escaped_utf8(c.in), c.escaped) << c.in;
  }
  // Two names that one lossy text would merge stay apart when escaped.
  EXPECT_EQ(lossy_utf8("caf\xE9"), lossy_utf8("caf\xE8"));
  // E9 and E8 both open a three-byte sequence that is cut off here, so each turns into one
  // replacement character; the escapes keep the byte values.
  EXPECT_NE(escaped_utf8("caf\xE9"), escaped_utf8("caf\xE8"));
}

TEST(AppDataDir, FollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied before the first setenv, which may overwrite or free what getenv returned. Later, saved
  // is only tested for null.
  std::string keep = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(default_app_data_dir(), std::filesystem::path("/tmp/xdg/com.loupewise.app"));
  // A relative value is ignored. Only the tail of the path is compared, because the front depends
  // on HOME.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(default_app_data_dir().filename(), "com.loupewise.app");
  EXPECT_EQ(default_app_data_dir().parent_path().filename(), "share");
  // Tells a variable that was unset from one that was empty, so the environment ends as it began.
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace loupewise
