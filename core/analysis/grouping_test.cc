#include "analysis/grouping.h"

#include <gtest/gtest.h>

#include <sstream>

namespace loupewise::analysis {
namespace {

constexpr std::uint64_t kScene = 0x0F0F'3C3C'5A5A'F00Full;
constexpr std::uint64_t kOther = ~kScene;

// A file "n" (stem n unless given) at time t of body "A", bias 0, hash kScene.
GroupCandidate shot(const std::string& id, std::optional<double> t, std::optional<double> bias = 0.0,
                    std::uint64_t hash = kScene, std::string body = "A", std::string stem = "") {
  return {id, stem.empty() ? id : stem, std::move(body), t, bias, hash};
}

// The groups as text: "burst(a b) bracket(c d e)".
std::string described(const std::vector<PhotoGroup>& groups) {
  std::ostringstream out;
  for (const PhotoGroup& g : groups) {
    out << (out.tellp() > 0 ? " " : "") << (g.kind == GroupKind::burst ? "burst(" : "bracket(");
    for (std::size_t i = 0; i < g.asset_ids.size(); ++i) out << (i ? " " : "") << g.asset_ids[i];
    out << ")";
  }
  return out.str();
}

TEST(GroupPhotos, FollowsTheRule) {
  struct Case {
    const char* name;
    std::vector<GroupCandidate> list;
    std::string groups;
  };
  const Case cases[] = {
      {"frames within the gap", {shot("a", 0), shot("b", 0.3), shot("c", 0.9)}, "burst(a b c)"},
      {"a step longer than the gap splits",
       {shot("a", 0), shot("b", 0.5), shot("c", 1.6), shot("d", 2.0)},
       "burst(a b) burst(c d)"},
      {"exactly the gap joins", {shot("a", 10), shot("b", 11)}, "burst(a b)"},
      {"a lone frame is no group", {shot("a", 0), shot("b", 5)}, ""},
      {"another body breaks the run",
       {shot("a", 0), shot("b", 0.2, 0.0, kScene, "B"), shot("c", 0.4)},
       ""},
      {"an unrelated frame breaks the chain",
       {shot("a", 0), shot("b", 0.2), shot("x", 0.4, 0.0, kOther), shot("c", 0.6), shot("d", 0.8)},
       "burst(a b) burst(c d)"},
      {"no capture time: never grouped", {shot("a", std::nullopt), shot("b", std::nullopt), shot("c", 1)}, ""},
      {"no hash: not close", {shot("a", 0), {"b", "b", "A", 0.1, 0.0, std::nullopt}}, ""},
      {"a RAW+JPEG pair is one frame",
       {shot("a.cr2", 0, 0.0, kScene, "A", "a"), shot("a.jpg", 0, 0.0, kScene, "A", "a")},
       ""},
      {"pairs in a burst count once",
       {shot("a.cr2", 0, 0.0, kScene, "A", "a"), shot("a.jpg", 0, 0.0, kScene, "A", "a"), shot("b", 0.2)},
       "burst(a.cr2 a.jpg b)"},
      {"a bracket of three", {shot("a", 0, 0.0), shot("b", 0.2, -1.0), shot("c", 0.4, 1.0)}, "bracket(a b c)"},
      {"a bracket of five keeps apart from the burst before it",
       {shot("p", 0), shot("q", 0.1), shot("a", 0.2, 0.0), shot("b", 0.3, -1.0), shot("c", 0.4, 1.0),
        shot("d", 0.5, -2.0), shot("e", 0.6, 2.0)},
       "burst(p q) bracket(a b c d e)"},
      {"two brackets back to back",
       {shot("a", 0, 0.0), shot("b", 0.2, -1.0), shot("c", 0.4, 1.0), shot("d", 0.6, 0.0), shot("e", 0.8, -1.0),
        shot("f", 1.0, 1.0)},
       "bracket(a b c) bracket(d e f)"},
      {"a bracket of RAW+JPEG pairs counts shots",
       {shot("a.cr2", 0, 0.0, kScene, "A", "a"), shot("a.jpg", 0, 0.0, kScene, "A", "a"),
        shot("b.cr2", 0.2, -1.0, kScene, "A", "b"), shot("b.jpg", 0.2, -1.0, kScene, "A", "b"),
        shot("c.cr2", 0.4, 1.0, kScene, "A", "c"), shot("c.jpg", 0.4, 1.0, kScene, "A", "c")},
       "bracket(a.cr2 a.jpg b.cr2 b.jpg c.cr2 c.jpg)"},
      {"four different biases are a bracket of three and a lone frame",
       {shot("a", 0, 0.0), shot("b", 0.2, -1.0), shot("c", 0.4, 1.0), shot("d", 0.6, 2.0)},
       "bracket(a b c)"},
      {"two biases are no bracket", {shot("a", 0, 0.0), shot("b", 0.2, -1.0)}, "burst(a b)"},
      {"no bias recorded: a burst", {shot("a", 0, std::nullopt), shot("b", 0.2, std::nullopt), shot("c", 0.4, std::nullopt)},
       "burst(a b c)"},
  };
  for (const Case& c : cases) EXPECT_EQ(described(group_photos(c.list)), c.groups) << c.name;
}

TEST(GroupPhotos, TheGapIsAPreference) {
  const std::vector<GroupCandidate> list{shot("a", 0), shot("b", 2.5)};
  EXPECT_EQ(described(group_photos(list)), "");
  EXPECT_EQ(described(group_photos(list, GroupingRule{.gap_seconds = 3.0})), "burst(a b)");
}

TEST(GroupPhotos, FiftyThousandFramesInOnePass) {
  std::vector<GroupCandidate> list;
  for (int i = 0; i < 50'000; ++i) list.push_back(shot(std::to_string(i), i * 0.1));
  const auto groups = group_photos(list);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].frames, 50'000);
}

TEST(SortForGrouping, BodyByBodyByTimeThenStemWithUntimedLast) {
  std::vector<GroupCandidate> list{shot("u", std::nullopt), shot("b.jpg", 1, 0.0, kScene, "A", "b"),
                                   shot("y", 0.7, 0.0, kScene, "B"), shot("c", 0.5), shot("x", 0.2, 0.0, kScene, "B"),
                                   shot("b.cr2", 1, 0.0, kScene, "A", "b"), shot("a", 1)};
  sort_for_grouping(list);
  std::string order;
  for (const auto& c : list) order += c.asset_id + " ";
  EXPECT_EQ(order, "c a b.cr2 b.jpg x y u ");
  // Two bodies shooting at once, interleaved in time: a burst each.
  EXPECT_EQ(described(group_photos(list)), "burst(c a b.cr2 b.jpg) burst(x y)");
}

}  // namespace
}  // namespace loupewise::analysis
