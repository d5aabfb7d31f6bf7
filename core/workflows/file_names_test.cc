/*
 * Checks the text helpers behind file names and stem keys against tables of literal inputs; no
 * file on disk is touched. Each test walks its rows with EXPECT and prints the input, so one
 * failing row neither hides the others nor stays anonymous. The two stem keys share the
 * lowercasing and the loss of the last extension, while the pair key also drops edit suffixes.
 */
#include <gtest/gtest.h>

#include "app/paths.h"
#include "workflows/file_names.h"
#include "workflows/stem_key.h"

namespace loupewise {
namespace {

// A trailing separator is ignored, while a root, an empty text and a final ".." have no name at
// all.
TEST(FileNames, LastComponentAndStemSplit) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> name;
  } components[] = {
      {"/shoot/IMG_1.CR3", "IMG_1.CR3"}, {"IMG_1.CR3", "IMG_1.CR3"}, {"/shoot/day 1/", "day 1"},
      {"/", std::nullopt},               {"", std::nullopt},         {"/shoot/..", std::nullopt},
  };
  for (const auto& c : components) EXPECT_EQ(last_component(c.path), c.name) << c.path;

  // No extension and an empty one are different answers: "IMG_1" has none, "IMG_1." has an empty
  // one, so the dot is not lost.
  struct Split {
    std::string_view name, stem;
    std::optional<std::string_view> extension;
  } splits[] = {
      {"IMG_1.CR3", "IMG_1", "CR3"},   {"IMG_1.edit.jpg", "IMG_1.edit", "jpg"}, {"IMG_1", "IMG_1", std::nullopt},
      {".hidden", ".hidden", std::nullopt}, {"IMG_1.", "IMG_1", ""},
  };
  for (const auto& s : splits) {
    auto parts = split_file_name(s.name);
    EXPECT_EQ(parts.stem, s.stem) << s.name;
    EXPECT_EQ(parts.extension, s.extension) << s.name;
  }
}

// An inner "." is dropped, but a leading one stays a component of its own, so "./shoot" has two
// components and "shoot" has one.
TEST(FileNames, SamePathComparesComponents) {
  struct Case {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"/shoot", "/shoot/", true},
      {"/shoot//day", "/shoot/day", true},
      {"/shoot/./day", "/shoot/day", true},
      {"/shoot", "/Shoot", false},          // letter case matters
      {"/shoot/raw/..", "/shoot", false},   // ".." is not resolved
      {"shoot", "/shoot", false},           // relative is not absolute
      {"./shoot", "shoot", false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_path_components(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

// Only the last extension goes, so "IMG_0042.edit.jpg" keeps ".edit". A path without a last
// component gives an empty key.
TEST(StemKeys, SelectionKeyIgnoresCaseAndLastExtension) {
  struct Case {
    std::string_view name, key;
  } cases[] = {
      {"IMG_0042.JPG", "img_0042"},
      {"img_0042", "img_0042"},
      {"/library/day 1/IMG_0042.cr3", "img_0042"},
      {"IMG_0042.edit.jpg", "img_0042.edit"},
      {"\xC3\x89T\xC3\x89_01.JPG", "\xC3\xA9t\xC3\xA9_01"},           // ÉTÉ_01 → été_01
      {"\xCE\xA3\xCE\x91\xCE\xA3.jpg", "\xCF\x83\xCE\xB1\xCF\x82"},   // ΣΑΣ → σας (final sigma)
      {"\xC4\xB0STANBUL.jpg", "i\xCC\x87stanbul"},                     // İ → i + combining dot
      {"bad\xFF.jpg", "bad\xEF\xBF\xBD"},                              // invalid UTF-8 → U+FFFD
      {"/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(selection_stem_key(c.name), c.key) << c.name;
}

// Suffixes are cut before lowercasing, and only from the end of the stem. "IMG_0042_final_edited"
// loses "_edited" and then "_final"; in "IMG_0042_edited.final" neither stands at the end.
TEST(StemKeys, PairKeyStripsEditSuffixesInOrder) {
  struct Case {
    std::string_view name, key;
  } cases[] = {
      {"IMG_0042_edited.jpg", "img_0042"},
      {"IMG_0042-edit.JPG", "img_0042"},
      {"IMG_0042_final.jpg", "img_0042"},
      {"img_0042.CR3", "img_0042"},
      {"IMG_0042_edited_edited.jpg", "img_0042"},
      {"IMG_0042_final_edited.jpg", "img_0042"},
      {"IMG_0042_edited_final.jpg", "img_0042_edited"},  // the _edited pass ran already
      {"IMG_0042_EDITED.jpg", "img_0042_edited"},        // suffixes are case-sensitive
      {"IMG_0042_edited.final.jpg", "img_0042_edited.final"},
      {"\xC3\x89T\xC3\x89_01_final.JPG", "\xC3\xA9t\xC3\xA9_01"},
  };
  for (const auto& c : cases) EXPECT_EQ(pair_stem_key(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace loupewise
