#include <fstream>

#include "settings/settings_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

const Json kSidecarDefaults = {
    {"enabled", false}, {"include_jpeg", false}, {"keep_stars", 1}, {"maybe_label", "Yellow"}};
const Json kDefaults = {{"theme", "system"},
                        {"language", nullptr},
                        {"auto_advance_after_rating", true},
                        {"restore_workspace_on_startup", true},
                        {"xmp_sidecars", kSidecarDefaults},
                        {"preview_cache_limit_bytes", 10'000'000'000u},
                        {"burst_gap_seconds", 1.0},
                        {"blurry_below", 35},
                        {"pairs_as_one", true},
                        {"pair_export", "both"}};

class PreferencesTest : public testing::SettingsTest {
 protected:
  fs::path legacy() const { return app_dir() / "preferences.json"; }
  fs::path archived() const { return app_dir() / "preferences.json.migrated"; }
  void write_legacy(const std::string& text) { std::ofstream(legacy(), std::ios::binary) << text; }
  std::string row_count() { return query_text("SELECT COUNT(*) FROM app_preferences"); }
};

TEST_F(PreferencesTest, FreshCatalogueStoresDefaultsOnFirstLoadAndReadsThemBack) {
  auto first = invoke("load_preferences");
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_EQ(first.value, kDefaults);
  EXPECT_EQ(row_count(), "1");
  EXPECT_TRUE(logged("[loupewise_lib::commands::preferences][INFO] Initialized preferences in database"));
  EXPECT_FALSE(logged("Migrating legacy"));

  lines_.clear();
  auto second = invoke("load_preferences");
  ASSERT_TRUE(second.ok) << second.value;
  EXPECT_EQ(second.value, kDefaults);
  EXPECT_TRUE(logged("[INFO] Successfully loaded preferences from database"));
  EXPECT_FALSE(logged("Initialized preferences"));
}

TEST_F(PreferencesTest, LegacyFileIsImportedOnceThenArchived) {
  write_legacy(R"({"theme": "dark", "language": "zh", "window": {"w": 3}})");

  auto loaded = invoke("load_preferences");
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(loaded.value, (Json{{"theme", "dark"},
                                {"language", "zh"},
                                {"auto_advance_after_rating", true},
                                {"restore_workspace_on_startup", true},
                                {"xmp_sidecars", kSidecarDefaults},
                                {"preview_cache_limit_bytes", 10'000'000'000u},
                                {"burst_gap_seconds", 1.0},
                                {"blurry_below", 35},
                                {"pairs_as_one", true},
                                {"pair_export", "both"}}));
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_TRUE(fs::exists(archived()));
  EXPECT_EQ(query_text("SELECT theme || '/' || language FROM app_preferences WHERE id = 1"), "dark/zh");
  EXPECT_TRUE(logged("[INFO] Migrating legacy preferences.json to SQLite"));
  EXPECT_TRUE(logged("[INFO] Archived legacy preferences to " + archived().string()));
  EXPECT_TRUE(logged("Initialized preferences in database"));

  // A new legacy file is never looked at once the row exists.
  write_legacy(R"({"theme": "light"})");
  auto again = invoke("load_preferences");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.value["theme"], "dark");
  EXPECT_TRUE(fs::exists(legacy()));
}

TEST_F(PreferencesTest, SidecarAndCacheSettingsRoundTripAndAnOlderRowReadsTheDefaults) {
  ASSERT_TRUE(invoke("load_preferences").ok);
  // A row from before these settings: the columns are NULL.
  ASSERT_EQ(query_text("SELECT xmp_sidecars IS NOT NULL FROM app_preferences"), "1");
  exec_sql("UPDATE app_preferences SET xmp_sidecars = NULL, preview_cache_limit_bytes = NULL, burst_gap_seconds = NULL, "
           "blurry_below = NULL");
  EXPECT_EQ(invoke("load_preferences").value, kDefaults);

  Json prefs = kDefaults;
  prefs["xmp_sidecars"] = {{"enabled", true}, {"include_jpeg", true}, {"keep_stars", 3}, {"maybe_label", nullptr}};
  prefs["preview_cache_limit_bytes"] = 2'000'000'000u;
  prefs["burst_gap_seconds"] = 0.5;
  prefs["blurry_below"] = 20;
  ASSERT_TRUE(invoke("save_preferences", Json{{"preferences", prefs}}).ok);
  EXPECT_EQ(invoke("load_preferences").value, prefs);

  // A limit under 100 MB would empty the cache as fast as it fills.
  prefs["preview_cache_limit_bytes"] = 5'000'000u;
  EXPECT_FALSE(invoke("save_preferences", Json{{"preferences", prefs}}).ok);
  EXPECT_EQ(query_text("SELECT preview_cache_limit_bytes FROM app_preferences"), "2000000000");
  // A gap beyond ten seconds would join unrelated frames; none at all, every burst.
  prefs["preview_cache_limit_bytes"] = 2'000'000'000u;
  for (double gap : {0.0, 11.0}) {
    prefs["burst_gap_seconds"] = gap;
    EXPECT_FALSE(invoke("save_preferences", Json{{"preferences", prefs}}).ok) << gap;
  }
  EXPECT_EQ(query_text("SELECT burst_gap_seconds FROM app_preferences"), "0.5");
  EXPECT_EQ(query_text("SELECT blurry_below FROM app_preferences"), "20");
}

TEST_F(PreferencesTest, ImportedThemeIsStoredUnchecked) {
  write_legacy(R"({"theme": "Solarized", "auto_advance_after_rating": false})");
  auto loaded = invoke("load_preferences");
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(loaded.value["theme"], "Solarized");
  EXPECT_EQ(loaded.value["auto_advance_after_rating"], false);
  EXPECT_EQ(loaded.value["restore_workspace_on_startup"], true);
}

// A legacy file that cannot be imported fails every load and stays where it
// is, until a save creates the row.
TEST_F(PreferencesTest, UnreadableLegacyFileFailsEveryLoadUntilASave) {
  struct Case {
    const char* name;
    std::string content;  // empty: a directory stands at the legacy path
    std::string error_start;
  };
  const Case cases[] = {
      {"not JSON", "theme = dark", "Failed to parse legacy preferences: "},
      {"no theme", R"({"language": "en"})", "Failed to parse legacy preferences: missing field `theme`"},
      {"not an object", "[1, 2]", "Failed to parse legacy preferences: "},
      {"a directory", "", "Failed to read legacy preferences file: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec_sql("DELETE FROM app_preferences");
    fs::remove_all(legacy());
    if (c.content.empty())
      fs::create_directory(legacy());
    else
      write_legacy(c.content);

    for (int attempt = 0; attempt < 2; ++attempt) {
      auto loaded = invoke("load_preferences");
      EXPECT_FALSE(loaded.ok);
      EXPECT_TRUE(loaded.value.get<std::string>().starts_with(c.error_start)) << loaded.value;
    }
    EXPECT_TRUE(fs::exists(legacy()));
    EXPECT_FALSE(fs::exists(archived()));
    EXPECT_EQ(row_count(), "0");

    auto saved = invoke("save_preferences", {{"preferences", {{"theme", "light"}}}});
    ASSERT_TRUE(saved.ok) << saved.value;
    auto loaded = invoke("load_preferences");
    ASSERT_TRUE(loaded.ok) << loaded.value;
    EXPECT_EQ(loaded.value["theme"], "light");
    EXPECT_TRUE(fs::exists(legacy()));
  }
}

// The row is written before the legacy file is renamed, so a failed write
// keeps the user's old settings for the next load.
TEST_F(PreferencesTest, FailedFirstSaveKeepsLegacyFileForTheNextLoad) {
  write_legacy(R"({"theme": "dark"})");
  refuse_inserts("app_preferences", "database or disk is full");

  auto failed = invoke("load_preferences");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "Failed to save preferences: database or disk is full");
  EXPECT_TRUE(fs::exists(legacy()));
  EXPECT_FALSE(fs::exists(archived()));

  allow_inserts("app_preferences");
  auto loaded = invoke("load_preferences");
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(loaded.value["theme"], "dark");
  EXPECT_TRUE(fs::exists(archived()));
}

TEST_F(PreferencesTest, SaveChecksThemeAndStoresTheRecord) {
  for (const char* theme : {"Dark", "", "blue", " light"}) {
    auto refused = invoke("save_preferences", {{"preferences", {{"theme", theme}}}});
    EXPECT_FALSE(refused.ok) << theme;
    EXPECT_EQ(refused.value, "Invalid theme: must be 'light', 'dark', or 'system'");
  }
  EXPECT_EQ(row_count(), "0");

  // Saved before any load: the row is created and the legacy file is left
  // alone, then and on every later load.
  write_legacy(R"({"theme": "dark"})");
  Json prefs = {{"theme", "light"},
                {"language", nullptr},
                {"auto_advance_after_rating", false},
                {"restore_workspace_on_startup", true},
                {"xmp_sidecars", kSidecarDefaults},
                {"preview_cache_limit_bytes", 10'000'000'000u},
                {"burst_gap_seconds", 1.0},
                {"blurry_below", 35},
                {"pairs_as_one", true},
                {"pair_export", "both"}};
  auto saved = invoke("save_preferences", {{"preferences", prefs}});
  ASSERT_TRUE(saved.ok) << saved.value;
  EXPECT_TRUE(saved.value.is_null());
  EXPECT_TRUE(logged("[INFO] Successfully saved preferences to database"));
  EXPECT_EQ(query_text("SELECT language FROM app_preferences"), "NULL");
  EXPECT_EQ(query_text("SELECT auto_advance_after_rating FROM app_preferences"), "0");

  auto loaded = invoke("load_preferences");
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.value, prefs);
  EXPECT_TRUE(fs::exists(legacy()));

  prefs["theme"] = "dark";
  prefs["language"] = "zh";
  ASSERT_TRUE(invoke("save_preferences", {{"preferences", prefs}}).ok);
  EXPECT_EQ(invoke("load_preferences").value, prefs);
  EXPECT_EQ(row_count(), "1");
}

TEST_F(PreferencesTest, CatalogueAndHostFailuresCarryTheirPrefixes) {
  host_.fail_app_data_dir("no home directory");
  auto no_dir = invoke("load_preferences");
  EXPECT_FALSE(no_dir.ok);
  EXPECT_EQ(no_dir.value, "Failed to get app data directory: no home directory");

  exec_sql("DROP TABLE app_preferences");
  auto load = invoke("load_preferences");
  EXPECT_FALSE(load.ok);
  EXPECT_EQ(load.value, "Failed to load preferences from database: no such table: app_preferences");
  auto save = invoke("save_preferences", {{"preferences", {{"theme", "dark"}}}});
  EXPECT_FALSE(save.ok);
  EXPECT_EQ(save.value, "Failed to save preferences: no such table: app_preferences");
}

}  // namespace
}  // namespace loupewise
