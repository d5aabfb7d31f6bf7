/*
 * Runs both validators over accepted and refused inputs and compares the whole message of each
 * refusal. The file-name messages are repeated as constants, so a change of wording in the
 * validator fails here.
 */
#include "app/validate.h"

#include <gtest/gtest.h>

namespace loupewise {
namespace {

constexpr const char* kEmpty = "Filename cannot be empty";
constexpr const char* kLong = "Filename too long (max 100 characters)";
constexpr const char* kInvalid =
    "Invalid filename: only alphanumeric characters, dashes, underscores, and dots allowed";

std::string repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

TEST(ValidateFilename, Cases) {
  // The length limit is tried from both sides: 100 letters pass and 101 fail. An "é" is two bytes,
  // so 100 of them take 200 bytes and still count as 100 characters.
  struct Case {
    std::string name;
    const char* error;  // nullptr when accepted
  } cases[] = {
      {"culling-session", nullptr},
      {"crash_2026-03-01.json", nullptr},
      {"a.b1", nullptr},
      {repeat("a", 100), nullptr},
      {"", kEmpty},
      {repeat("a", 101), kLong},
      {"a.b.json", kInvalid},
      {"../etc", kInvalid},
      {"a/b", kInvalid},
      {"with space", kInvalid},
      {".json", kInvalid},
      {"name.", kInvalid},
      {"name.js-on", kInvalid},
      {"line\nbreak", kInvalid},
      // 100 two-byte letters pass the length rule and then fail the pattern.
      {repeat("\xC3\xA9", 100), kInvalid},
      {repeat("\xC3\xA9", 101), kLong},
  };
  for (const auto& c : cases) {
    auto result = validate_filename(c.name);
    if (c.error) {
      // Has to stop the test on an unexpected success, because reading error() from a result that
      // holds no error is undefined.
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    } else {
      EXPECT_TRUE(result) << c.name;
    }
  }
}

TEST(ValidateTheme, OnlyThreeThemes) {
  for (auto t : {"light", "dark", "system"}) EXPECT_TRUE(validate_theme(t)) << t;
  for (auto t : {"Dark", "", "blue"})
    EXPECT_EQ(validate_theme(t).error(), "Invalid theme: must be 'light', 'dark', or 'system'") << t;
}

}  // namespace
}  // namespace loupewise
