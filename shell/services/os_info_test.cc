/*
 * Checks the conversion of locale names and the precedence of the variables, using maps in place
 * of the process environment.
 */
#include "services/os_info.h"

#include <gtest/gtest.h>

#include <map>

namespace loupewise::shell {
namespace {

TEST(OsLocale, TurnsPosixLocaleNamesIntoLanguageTags) {
  // Codeset and modifier are dropped, "EN_us" has its case put right, and a script part such as
  // "Hant" is kept. "english" and "en_USA" fail on the length of a part.
  const std::pair<const char*, const char*> cases[] = {
      {"zh_CN.UTF-8", "zh-CN"}, {"zh_TW", "zh-TW"},         {"fr_FR.utf8@euro", "fr-FR"},
      {"en", "en"},             {"de_DE@euro", "de-DE"},    {"sr_RS@latin", "sr-RS"},
      {"es_419.UTF-8", "es-419"}, {"zh-Hant-TW", "zh-Hant-TW"}, {"EN_us", "en-US"},
      {"C", ""},                {"C.UTF-8", ""},            {"POSIX", ""},
      {"", ""},                 {"english", ""},            {"en_USA", ""},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(bcp47_from_posix_locale(name), tag) << name;
}

TEST(OsLocale, TakesTheFirstVariableThatIsSet) {
  const std::pair<std::map<std::string, QString>, const char*> cases[] = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "zh_CN"}}, "de-DE"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "zh_CN"}}, "fr-FR"},
      {{{"LANG", "zh_CN.UTF-8"}}, "zh-CN"},
      {{{"LC_ALL", "C"}, {"LANG", "zh_CN.UTF-8"}}, ""},  // C in LC_ALL wins: no language
      {{}, ""},
  };
  for (const auto& [environment, tag] : cases) {
    // A variable absent from the map reads as an empty string, the same as one set to nothing, so
    // both are passed over.
    const auto lookup = [&](const char* name) {
      const auto found = environment.find(name);
      return found == environment.end() ? QString() : found->second;
    };
    EXPECT_EQ(locale_from_environment(lookup), tag);
  }
}

}  // namespace
}  // namespace loupewise::shell
