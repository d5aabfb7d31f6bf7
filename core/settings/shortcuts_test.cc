#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "settings/settings_test_support.h"

namespace loupewise {
namespace {

// The built-in set as the front end relies on it: id, command, key, code,
// Control-and-Meta, sort order, Alt, Shift; all global_app, enabled, no
// platform.
struct Expected {
  const char* id;
  const char* command_id;
  const char* key;
  const char* code;
  bool ctrl_meta;
  int sort_order;
  bool alt = false;
  bool shift = false;
};
constexpr Expected kDefaults[] = {
    {"rating.keep.1", "rating.keep", "1", "Digit1", false, 0},
    {"rating.keep.f", "rating.keep", "f", "KeyF", false, 1},
    {"rating.keep.space", "rating.keep", " ", "Space", false, 2},
    {"rating.maybe.2", "rating.maybe", "2", "Digit2", false, 0},
    {"rating.reject.3", "rating.reject", "3", "Digit3", false, 0},
    {"rating.reject.x", "rating.reject", "x", "KeyX", false, 1},
    {"rating.clear.0", "rating.clear", "0", "Digit0", false, 0},
    {"rating.clear.backspace", "rating.clear", "Backspace", "Backspace", false, 1},
    {"rating.stars0.shift-0", "rating.stars0", "0", "Digit0", false, 0, false, true},
    {"rating.stars1.shift-1", "rating.stars1", "1", "Digit1", false, 0, false, true},
    {"rating.stars2.shift-2", "rating.stars2", "2", "Digit2", false, 0, false, true},
    {"rating.stars3.shift-3", "rating.stars3", "3", "Digit3", false, 0, false, true},
    {"rating.stars4.shift-4", "rating.stars4", "4", "Digit4", false, 0, false, true},
    {"rating.stars5.shift-5", "rating.stars5", "5", "Digit5", false, 0, false, true},
    {"label.red.alt-6", "label.red", "6", "Digit6", false, 0, true},
    {"label.yellow.alt-7", "label.yellow", "7", "Digit7", false, 0, true},
    {"label.green.alt-8", "label.green", "8", "Digit8", false, 0, true},
    {"label.blue.alt-9", "label.blue", "9", "Digit9", false, 0, true},
    {"label.purple.alt-0", "label.purple", "0", "Digit0", false, 0, true},
    {"label.none.alt-backquote", "label.none", "`", "Backquote", false, 0, true},
    {"rating.undo.z", "rating.undo", "z", "KeyZ", true, 0},
    {"rating.redo.shift-z", "rating.redo", "Z", "KeyZ", true, 0, false, true},
    {"rating.redo.y", "rating.redo", "y", "KeyY", true, 1},
    {"filter.all.alt-1", "filter.all", "1", "Digit1", false, 0, true},
    {"filter.keep.alt-2", "filter.keep", "2", "Digit2", false, 0, true},
    {"filter.maybe.alt-3", "filter.maybe", "3", "Digit3", false, 0, true},
    {"filter.reject.alt-4", "filter.reject", "4", "Digit4", false, 0, true},
    {"filter.unrated.alt-5", "filter.unrated", "5", "Digit5", false, 0, true},
    {"nav.next.right", "nav.next", "ArrowRight", "ArrowRight", false, 0},
    {"nav.next.d", "nav.next", "d", "KeyD", false, 1},
    {"nav.prev.left", "nav.prev", "ArrowLeft", "ArrowLeft", false, 0},
    {"nav.prev.a", "nav.prev", "a", "KeyA", false, 1},
    {"nav.folderNext.down", "nav.folderNext", "ArrowDown", "ArrowDown", false, 0},
    {"nav.folderPrev.up", "nav.folderPrev", "ArrowUp", "ArrowUp", false, 0},
    {"nav.first.home", "nav.first", "Home", "Home", false, 0},
    {"nav.last.end", "nav.last", "End", "End", false, 0},
    {"nav.pageNext.pagedown", "nav.pageNext", "PageDown", "PageDown", false, 0},
    {"nav.pagePrev.pageup", "nav.pagePrev", "PageUp", "PageUp", false, 0},
    {"panel.pinRight.i", "panel.pinRight", "i", "KeyI", false, 0},
    {"view.compare.c", "view.compare", "c", "KeyC", false, 0},
    {"compare.syncZoom.s", "compare.syncZoom", "s", "KeyS", false, 0},
    {"compare.lockReference.l", "compare.lockReference", "l", "KeyL", false, 0},
    {"compare.promote.p", "compare.promote", "p", "KeyP", false, 0},
    {"compare.nextPane.tab", "compare.nextPane", "Tab", "Tab", false, 0},
    {"compare.prevPane.shift-tab", "compare.prevPane", "Tab", "Tab", false, 0, false, true},
    {"view.exitDetail.esc", "view.exitDetail", "Escape", "Escape", false, 0},
    {"view.grid.g", "view.grid", "g", "KeyG", false, 0},
    {"app.commandPalette.k", "app.commandPalette", "k", "KeyK", true, 0},
    {"app.preferences.comma", "app.preferences", ",", "Comma", true, 0},
    {"app.shortcutSheet.question", "app.shortcutSheet", "?", "Slash", false, 0, false, true},
    {"burst.fold.e", "burst.fold", "e", "KeyE", false, 0},
    {"nav.nextBurst.bracketright", "nav.nextBurst", "]", "BracketRight", false, 0},
    {"nav.prevBurst.bracketleft", "nav.prevBurst", "[", "BracketLeft", false, 0},
    {"burst.keepRejectRest.shift-f", "burst.keepRejectRest", "F", "KeyF", false, 0, false, true},
    {"burst.compare.shift-c", "burst.compare", "C", "KeyC", false, 0, false, true},
    {"view.focusOverlay.o", "view.focusOverlay", "o", "KeyO", false, 0},
    {"view.clippingOverlay.j", "view.clippingOverlay", "j", "KeyJ", false, 0},
};

// The same ordered by command id, sort order and id.
const std::vector<std::string> kQueryOrder = {
    "app.commandPalette.k", "app.preferences.comma", "app.shortcutSheet.question",
    "burst.compare.shift-c", "burst.fold.e", "burst.keepRejectRest.shift-f",
    "compare.lockReference.l", "compare.nextPane.tab", "compare.prevPane.shift-tab",
    "compare.promote.p", "compare.syncZoom.s",
    "filter.all.alt-1", "filter.keep.alt-2", "filter.maybe.alt-3",
    "filter.reject.alt-4", "filter.unrated.alt-5", "label.blue.alt-9",
    "label.green.alt-8", "label.none.alt-backquote", "label.purple.alt-0",
    "label.red.alt-6", "label.yellow.alt-7", "nav.first.home",
    "nav.folderNext.down", "nav.folderPrev.up", "nav.last.end",
    "nav.next.right", "nav.next.d", "nav.nextBurst.bracketright", "nav.pageNext.pagedown",
    "nav.pagePrev.pageup", "nav.prev.left", "nav.prev.a", "nav.prevBurst.bracketleft",
    "panel.pinRight.i", "rating.clear.0", "rating.clear.backspace",
    "rating.keep.1", "rating.keep.f", "rating.keep.space",
    "rating.maybe.2", "rating.redo.shift-z", "rating.redo.y",
    "rating.reject.3", "rating.reject.x", "rating.stars0.shift-0",
    "rating.stars1.shift-1", "rating.stars2.shift-2", "rating.stars3.shift-3",
    "rating.stars4.shift-4", "rating.stars5.shift-5", "rating.undo.z",
    "view.clippingOverlay.j", "view.compare.c", "view.exitDetail.esc", "view.focusOverlay.o",
    "view.grid.g",
};

Json default_json(const Expected& e) {
  return Json{{"id", e.id},
              {"command_id", e.command_id},
              {"scope", "global_app"},
              {"key", e.key},
              {"code", e.code},
              {"modifiers_ctrl", e.ctrl_meta},
              {"modifiers_alt", e.alt},
              {"modifiers_shift", e.shift},
              {"modifiers_meta", e.ctrl_meta},
              {"platform", nullptr},
              {"enabled", true},
              {"sort_order", e.sort_order}};
}

Json defaults_in_table_order() {
  Json list = Json::array();
  for (const auto& e : kDefaults) list.push_back(default_json(e));
  return list;
}

Json default_binding(std::string_view id) {
  for (const auto& e : kDefaults)
    if (e.id == id) return default_json(e);
  return nullptr;
}

std::vector<std::string> ids(const Json& list) {
  std::vector<std::string> out;
  for (const auto& b : list) out.push_back(b["id"]);
  return out;
}

const Json* find_id(const Json& list, std::string_view id) {
  for (const auto& b : list)
    if (b["id"] == id) return &b;
  return nullptr;
}

class ShortcutsTest : public testing::SettingsTest {
 protected:
  Outcome set(const Json& binding) { return invoke("set_shortcut_binding", {{"binding", binding}}); }
  Json get() {
    auto got = invoke("get_shortcut_bindings");
    EXPECT_TRUE(got.ok) << got.value;
    return got.value;
  }
  std::string row_count() { return query_text("SELECT COUNT(*) FROM shortcut_bindings"); }
};

TEST_F(ShortcutsTest, FreshCatalogueAnswersDefaultsInTableOrderThenInQueryOrder) {
  EXPECT_EQ(get(), defaults_in_table_order());
  EXPECT_EQ(row_count(), std::to_string(std::size(kDefaults)));

  Json second = get();
  EXPECT_EQ(ids(second), kQueryOrder);
  for (const auto& b : second) EXPECT_EQ(b, default_binding(b["id"].get<std::string>()));
}

TEST_F(ShortcutsTest, MergeAddsMissingDefaultsAndKeepsStoredChanges) {
  // Only one binding stored, and changed: the thirty others are added and
  // the change survives.
  Json keep1 = default_binding("rating.keep.1");
  keep1["key"] = "0";
  keep1["code"] = "Digit0";
  ASSERT_TRUE(set(keep1).ok);
  ASSERT_EQ(row_count(), "1");

  Json merged = get();
  EXPECT_EQ(ids(merged), kQueryOrder);
  EXPECT_EQ(*find_id(merged, "rating.keep.1"), keep1);

  Json keepf = default_binding("rating.keep.f");
  keepf["key"] = "g";
  keepf["code"] = "KeyG";
  ASSERT_TRUE(set(keepf).ok);
  Json after = get();
  EXPECT_EQ(after.size(), kQueryOrder.size());
  EXPECT_EQ(*find_id(after, "rating.keep.f"), keepf);
  EXPECT_EQ(*find_id(after, "rating.keep.1"), keep1);
}

TEST_F(ShortcutsTest, SetStoresNewAndReplacedBindingsAsReceived) {
  get();
  Json custom = {{"id", " custom.pin "},     {"command_id", "panel.pinRight"}, {"scope", "detail_view"},
                 {"key", "P"},               {"code", nullptr},                {"modifiers_ctrl", false},
                 {"modifiers_alt", true},    {"modifiers_shift", true},        {"modifiers_meta", false},
                 {"platform", "linux"},      {"enabled", false},               {"sort_order", 7}};
  auto stored = set(custom);
  ASSERT_TRUE(stored.ok) << stored.value;
  EXPECT_TRUE(stored.value.is_null());
  EXPECT_EQ(*find_id(get(), " custom.pin "), custom);

  // Replacing touches every column, the scope included.
  custom["scope"] = "pairing";
  custom["code"] = "KeyP";
  custom["platform"] = nullptr;
  ASSERT_TRUE(set(custom).ok);
  EXPECT_EQ(*find_id(get(), " custom.pin "), custom);
  EXPECT_EQ(query_text("SELECT platform FROM shortcut_bindings WHERE id = ' custom.pin '"), "NULL");
  EXPECT_EQ(row_count(), std::to_string(std::size(kDefaults) + 1));
}

// The space bar's key value is one space: capturing it, or resetting the
// default that uses it, must be accepted.
TEST_F(ShortcutsTest, SpaceBarKeyIsAccepted) {
  get();
  Json space = default_binding("rating.keep.space");
  Json moved = space;
  moved["key"] = "s";
  moved["code"] = "KeyS";
  ASSERT_TRUE(set(moved).ok);
  auto restored = set(space);
  ASSERT_TRUE(restored.ok) << restored.value;
  EXPECT_EQ(*find_id(get(), "rating.keep.space"), space);
}

TEST_F(ShortcutsTest, SetRefusesBlankFieldsAndUnknownScopes) {
  get();
  struct Case {
    const char* field;
    Json value;
    std::string error_start;
  };
  const Case cases[] = {
      {"id", "", "Shortcut binding id is required"},
      {"id", "  \t", "Shortcut binding id is required"},
      {"command_id", "", "Shortcut command id is required"},
      {"command_id", "\u3000", "Shortcut command id is required"},
      {"key", "", "Shortcut key is required"},
      {"key", "  ", "Shortcut key is required"},
      {"key", "\n", "Shortcut key is required"},
      {"scope", "everywhere", "Failed to save shortcut binding: CHECK constraint failed"},
      {"scope", "Global_App", "Failed to save shortcut binding: CHECK constraint failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value.dump());
    Json binding = default_binding("nav.prev.a");
    binding["id"] = "custom.refused";
    binding[c.field] = c.value;
    auto refused = set(binding);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.value.get<std::string>().starts_with(c.error_start)) << refused.value;
  }
  // Checks run id, command id, key: the first blank one is named.
  Json all_blank = default_binding("nav.prev.a");
  all_blank["key"] = "";
  all_blank["command_id"] = " ";
  EXPECT_EQ(set(all_blank).value, "Shortcut command id is required");

  EXPECT_EQ(row_count(), std::to_string(std::size(kDefaults)));
  EXPECT_EQ(get(), [] {
    Json sorted = Json::array();
    for (const auto& id : kQueryOrder) sorted.push_back(default_binding(id));
    return sorted;
  }());
}

TEST_F(ShortcutsTest, ResetRemovesUserBindingsAndRestoresDefaults) {
  get();
  Json custom = default_binding("nav.next.d");
  custom["id"] = "custom.next.l";
  custom["key"] = "l";
  custom["scope"] = "quick_select";
  ASSERT_TRUE(set(custom).ok);
  Json keepf = default_binding("rating.keep.f");
  keepf["enabled"] = false;
  ASSERT_TRUE(set(keepf).ok);

  auto reset = invoke("reset_shortcut_bindings");
  ASSERT_TRUE(reset.ok) << reset.value;
  EXPECT_EQ(reset.value, defaults_in_table_order());
  Json after = get();
  EXPECT_EQ(ids(after), kQueryOrder);
  EXPECT_EQ(find_id(after, "custom.next.l"), nullptr);
  EXPECT_EQ(*find_id(after, "rating.keep.f"), default_binding("rating.keep.f"));
}

// Seeding writes one default at a time: a failure part way keeps what was
// written, and the next read adds the rest.
TEST_F(ShortcutsTest, ResetFailingPartWayIsCompletedByTheNextRead) {
  get();
  refuse_inserts("shortcut_bindings", "disk I/O error", "NEW.id = 'nav.next.right'");
  auto reset = invoke("reset_shortcut_bindings");
  EXPECT_FALSE(reset.ok);
  EXPECT_EQ(reset.value, "Failed to save shortcut binding: disk I/O error");
  // Every default before the refused one in the built-in order was written.
  const auto refused_at = std::ranges::find_if(kDefaults, [](const Expected& e) {
    return std::string_view(e.id) == "nav.next.right";
  });
  EXPECT_EQ(row_count(), std::to_string(refused_at - std::begin(kDefaults)));

  allow_inserts("shortcut_bindings");
  EXPECT_EQ(ids(get()), kQueryOrder);
}

TEST_F(ShortcutsTest, MissingTableGivesEachCommandItsOwnPrefix) {
  exec_sql("DROP TABLE shortcut_bindings");
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"get_shortcut_bindings", Json::object(),
       "Failed to prepare shortcut query: no such table: shortcut_bindings"},
      {"set_shortcut_binding", {{"binding", default_binding("nav.prev.a")}},
       "Failed to save shortcut binding: no such table: shortcut_bindings"},
      {"reset_shortcut_bindings", Json::object(),
       "Failed to reset shortcut bindings: no such table: shortcut_bindings"},
  };
  for (const auto& c : cases) {
    auto failed = invoke(c.command, c.args);
    EXPECT_FALSE(failed.ok) << c.command;
    EXPECT_EQ(failed.value, c.error);
  }
}

}  // namespace
}  // namespace loupewise
