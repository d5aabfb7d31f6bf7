#include "app/json.h"

#include <gtest/gtest.h>

namespace loupewise {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJsonDepthLimited, RefusesInvalidTextAndNestingPastTheLimit) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // empty: parses
  };
  const std::string too_deep = "the JSON nests deeper than 512 levels";
  const std::vector<Case> cases = {
      {"object", R"({"id":1,"args":{"ratings":[["a","keep"]]}})", ""},
      {"at the limit", nested_arrays(512), ""},
      {"objects at the limit", std::string(511, '[') + "{}" + std::string(511, ']'), ""},
      {"one past the limit", nested_arrays(513), too_deep},
      {"objects past the limit", std::string(512, '[') + R"({"a":1})" + std::string(512, ']'), too_deep},
      // Deep but unclosed: the depth is met before the text ends.
      {"a hundred thousand brackets", std::string(100000, '['), too_deep},
      {"deep inside an object", R"({"args":{"data":)" + nested_arrays(100000) + "}}", too_deep},
      {"not JSON", "{oops", "the text is not valid JSON"},
      {"empty", "", "the text is not valid JSON"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_json_depth_limited(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(parsed) << c.name << ": " << parsed.error();
    } else {
      ASSERT_FALSE(parsed) << c.name;
      EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
  }
  EXPECT_EQ(parse_json_depth_limited(R"({"a":[1,{"b":null}]})").value(), Json::parse(R"({"a":[1,{"b":null}]})"));
}

TEST(JsonText, WritesOneLineInInsertionOrderAndReplacesInvalidUtf8) {
  struct Case {
    std::string name;
    Json value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"keys in insertion order", Json{{"zeta", 1}, {"alpha", {true, nullptr}}}, R"({"zeta":1,"alpha":[true,null]})"},
      {"valid UTF-8 kept as it is", Json("caf\xc3\xa9"), "\"caf\xc3\xa9\""},
      {"a stray continuation byte", Json(std::string("a\x80" "b")), "\"a\xef\xbf\xbd" "b\""},
      {"a sequence cut short", Json{{"name", std::string("IMG\xe2\x82")}}, "{\"name\":\"IMG\xef\xbf\xbd\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_text(c.value), c.text);
  }
  // The unordered JSON of the proofing service takes the same path.
  EXPECT_EQ(json_text(nlohmann::json(std::string("\xff"))), "\"\xef\xbf\xbd\"");
}

}  // namespace
}  // namespace loupewise
