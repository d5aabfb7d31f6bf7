/*
 * Checks the menu code from accelerator text up to the finished bar. The Accelerator and
 * MenuDescription tests call the two parsers directly and compare values or parts of error
 * messages. The NativeMenu fixture goes the whole way: build() parses a description and fills bar_
 * with handlers that write to activated_. Its tests then read the bar back with
 * describe_menu_bar() or press items with trigger_menu_item(), and activated_ shows which handlers
 * ran and in what order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QMenu>

#include "services/menu_description.h"
#include "services/native_menu.h"
#include "qt_test_support.h"

namespace loupewise::shell {
namespace {

using ::testing::HasSubstr;

TEST(Accelerator, ReadsModifiersAndKeys) {
  // In "Ctrl++" the first plus joins and the second is the key, so it must equal "Ctrl+Plus".
  // Spellings such as "shift+alt+F5" pin that case does not matter, and F24 is the last function
  // key accepted.
  const std::pair<const char*, QKeyCombination> cases[] = {
      {"CmdOrCtrl+,", Qt::CTRL | Qt::Key_Comma},
      {"CmdOrCtrl+1", Qt::CTRL | Qt::Key_1},
      {"CommandOrControl+Shift+p", Qt::CTRL | Qt::SHIFT | Qt::Key_P},
      {"shift+alt+F5", Qt::SHIFT | Qt::ALT | Qt::Key_F5},
      {"Super+Up", Qt::META | Qt::Key_Up},
      {"Ctrl++", Qt::CTRL | Qt::Key_Plus},
      {"Ctrl+Plus", Qt::CTRL | Qt::Key_Plus},
      {"Option+PageDown", Qt::ALT | Qt::Key_PageDown},
      {"Esc", QKeyCombination(Qt::Key_Escape)},
      {"F24", QKeyCombination(Qt::Key_F24)},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_accelerator(text);
    // The text after << is evaluated when the assertion fails and not otherwise, so error() is not
    // called on a result that holds a value.
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, expected) << text;
  }
}

TEST(Accelerator, RefusesWhatItCannotRead) {
  // "Ctrl+" and "Ctrl+Shift" have modifiers but no key, F25 is one past the last function key, and
  // "Ctrl+ +A" has a blank where a modifier belongs.
  for (const char* text : {"", "Ctrl+", "Hyper+A", "Ctrl+F25", "Ctrl+Foo", "Ctrl+Shift", "Ctrl+ +A"}) {
    auto parsed = parse_accelerator(text);
    EXPECT_FALSE(parsed) << text;
    if (!parsed) EXPECT_THAT(parsed.error(), HasSubstr("accelerator")) << text;
  }
}

TEST(MenuDescription, NamesTheFirstFault) {
  // Positions in the messages count from 1, and an item is placed by its nearest menu: the bad 7
  // is item 1 of "B", not of "A". The id "x" is repeated inside a submenu of another menu, so
  // uniqueness has to hold over the whole description, not per menu.
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "not an object"},
      {R"({"menus": []})", "no list of submenus"},
      {R"({"submenus": [{"items": []}]})", "Submenu 1 has no label"},
      {R"({"submenus": [{"label": "File"}]})", "\"File\" has no list of items"},
      {R"({"submenus": [{"label": "File", "items": [{"kind": "checkbox", "label": "x"}]}]})",
       "Item 1 of the menu \"File\" has an unknown kind: \"checkbox\""},
      {R"({"submenus": [{"label": "File", "items": [{"kind": "action", "label": "Open"}]}]})", "(\"Open\") has no id"},
      {R"({"submenus": [{"label": "A", "items": [{"kind": "action", "id": "x", "label": "One"}]},
                        {"label": "B", "items": [{"kind": "submenu", "label": "C", "items":
                           [{"kind": "action", "id": "x", "label": "Two"}]}]}]})",
       "id \"x\" is used twice"},
      {R"({"submenus": [{"label": "A", "items": [{"kind": "action", "id": "x", "label": "X", "accelerator": "Ctrl+Nope"}]}]})",
       "unknown key \"Nope\""},
      {R"({"submenus": [{"label": "A", "items": [{"kind": "action", "id": "x", "label": "X", "enabled": "yes"}]}]})",
       "enabled flag"},
      {R"({"submenus": [{"label": "A", "items": [{"kind": "standard", "role": "minimize", "label": "M"}]}]})",
       "unknown standard role: \"minimize\""},
      {R"({"submenus": [{"label": "A", "items": [{"kind": "submenu", "label": "B", "items": [7]}]}]})",
       "Item 1 of the menu \"B\" is not an object"},
  };
  for (const auto& [json, fault] : cases) {
    auto parsed = parse_menu_description(Json::parse(json));
    ASSERT_FALSE(parsed) << json;
    EXPECT_THAT(parsed.error(), HasSubstr("Cannot build the menu: ")) << json;
    EXPECT_THAT(parsed.error(), HasSubstr(fault)) << json;
  }
}

// The application menu the front end builds, in its description's form.
const char* kAppMenu = R"({"submenus": [
  {"label": "Loupewise", "items": [
    {"kind": "action", "id": "app.about", "label": "About Loupewise"},
    {"kind": "separator"},
    {"kind": "action", "id": "app.checkUpdates", "label": "Check for Updates..."},
    {"kind": "separator"},
    {"kind": "action", "id": "app.preferences", "label": "Preferences...", "accelerator": "CmdOrCtrl+,"},
    {"kind": "separator"},
    {"kind": "standard", "role": "hide", "label": "Hide Loupewise"},
    {"kind": "standard", "role": "hideOthers", "label": "Hide Others"},
    {"kind": "standard", "role": "showAll", "label": "Show All"},
    {"kind": "separator"},
    {"kind": "standard", "role": "quit", "label": "Quit Loupewise"}]},
  {"label": "View", "items": [
    {"kind": "action", "id": "view.left", "label": "Toggle Left Dock", "accelerator": "CmdOrCtrl+1"},
    {"kind": "action", "id": "view.right", "label": "Toggle Right Panel", "accelerator": "CmdOrCtrl+2", "enabled": false},
    {"kind": "separator"},
    {"kind": "submenu", "label": "Photos & Videos", "items": [
      {"kind": "standard", "role": "showAll", "label": "Show All"},
      {"kind": "action", "id": "view.nested", "label": "Nested"}]}]}]})";

class NativeMenu : public ::testing::Test {
 protected:
  void build(const char* json) {
    auto description = parse_menu_description(Json::parse(json));
    ASSERT_TRUE(description) << description.error();
    // Building copies the handlers into the actions' connections, so neither the description nor
    // this temporary MenuHandlers has to outlive the call.
    build_menu_bar(bar_, *description,
                   {.action = [this](const std::string& id) { activated_.push_back(id); },
                    .hide = [this] { activated_.push_back("(hide)"); },
                    .quit = [this] { activated_.push_back("(quit)"); }});
  }

  // Qt widgets need a QApplication before the first of them is constructed. Members are
  // initialised in the order they are declared, so this one must stay above bar_.
  QApplication& app_ = testing::qt_test_app();  // before the bar
  QMenuBar bar_;
  std::vector<std::string> activated_;
};

TEST_F(NativeMenu, BuildsTheDescribedMenusWithTheStandardItemsLinuxOffers) {
  build(kAppMenu);
  // Differs from kAppMenu in what building changes: hideOthers and showAll are gone, CmdOrCtrl
  // reads as Ctrl, quit has gained Ctrl+Q, and absent accelerators and enabled flags appear as ""
  // and true. The "&" in "Photos & Videos" must come back single although the menu holds it
  // doubled.
  const Json expected = Json::parse(R"({"submenus": [
    {"label": "Loupewise", "items": [
      {"kind": "action", "id": "app.about", "label": "About Loupewise", "accelerator": "", "enabled": true},
      {"kind": "separator"},
      {"kind": "action", "id": "app.checkUpdates", "label": "Check for Updates...", "accelerator": "", "enabled": true},
      {"kind": "separator"},
      {"kind": "action", "id": "app.preferences", "label": "Preferences...", "accelerator": "Ctrl+,", "enabled": true},
      {"kind": "separator"},
      {"kind": "standard", "role": "hide", "label": "Hide Loupewise", "accelerator": ""},
      {"kind": "separator"},
      {"kind": "standard", "role": "quit", "label": "Quit Loupewise", "accelerator": "Ctrl+Q"}]},
    {"label": "View", "items": [
      {"kind": "action", "id": "view.left", "label": "Toggle Left Dock", "accelerator": "Ctrl+1", "enabled": true},
      {"kind": "action", "id": "view.right", "label": "Toggle Right Panel", "accelerator": "Ctrl+2", "enabled": false},
      {"kind": "separator"},
      {"kind": "submenu", "label": "Photos & Videos", "items": [
        {"kind": "action", "id": "view.nested", "label": "Nested", "accelerator": "", "enabled": true}]}]}]})");
  EXPECT_EQ(describe_menu_bar(bar_), expected) << describe_menu_bar(bar_).dump(2);
}

TEST_F(NativeMenu, ReportsActivationsByIdAndRunsTheStandardItems) {
  build(kAppMenu);
  EXPECT_TRUE(trigger_menu_item(bar_, "app.preferences"));
  EXPECT_TRUE(trigger_menu_item(bar_, "view.nested"));
  EXPECT_FALSE(trigger_menu_item(bar_, "view.right")) << "disabled";
  EXPECT_FALSE(trigger_menu_item(bar_, "app.unknown"));
  // Standard items carry no id, so trigger_menu_item() cannot name them. They are found by the
  // role property instead, hide first and then quit.
  for (QAction* action : bar_.actions().first()->menu()->actions())
    if (action->property("loupewiseMenuRole").isValid()) action->trigger();
  // ElementsAre checks count and order, so the disabled and the unknown id must have left no
  // entry.
  EXPECT_THAT(activated_, ::testing::ElementsAre("app.preferences", "view.nested", "(hide)", "(quit)"));
}

TEST_F(NativeMenu, ABuildReplacesTheMenusBefore) {
  build(kAppMenu);
  build(R"({"submenus": [{"label": "查看", "items": [{"kind": "action", "id": "view.left", "label": "切换左侧栏"}]}]})");
  // The first build's menus were handed to deleteLater(), and no event loop runs here to destroy
  // them. Without this line the child count below would be 3, two old menus and the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const Json menu = describe_menu_bar(bar_);
  ASSERT_EQ(menu["submenus"].size(), 1u);
  EXPECT_EQ(menu["submenus"][0]["label"], "查看");
  EXPECT_EQ(bar_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
  EXPECT_TRUE(trigger_menu_item(bar_, "view.left"));
  EXPECT_FALSE(trigger_menu_item(bar_, "app.preferences"));
  EXPECT_THAT(activated_, ::testing::ElementsAre("view.left"));
}

}  // namespace
}  // namespace loupewise::shell
