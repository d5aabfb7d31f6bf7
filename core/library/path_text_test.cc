/*
 * Checks the path text functions with tables of inputs and exact results, where nullopt means that
 * there is no result. A mismatch prints its input, so the failing row can be found.
 */
#include "library/path_text.h"

#include <gtest/gtest.h>

namespace loupewise {
namespace {

TEST(PathTextTest, CatalogueTextIsThePathExactlyOrNothing) {
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  // The bytes C3 A9 form one UTF-8 character, while E9 followed by '.' or '/' is invalid, in a
  // folder name as much as in a file name.
  for (const Case& c : {
           Case{"/photos/back\\slash.jpg", "/photos/back\\slash.jpg"},
           Case{"C:\\Photos\\a b.jpg", "C:\\Photos\\a b.jpg"},
           Case{"/a/./b/../c/", "/a/./b/../c/"},  // nothing resolved or trimmed
           Case{"/photos/caf\xC3\xA9.nef", "/photos/caf\xC3\xA9.nef"},
           Case{"/photos/caf\xE9.nef", std::nullopt},
           Case{"/caf\xE9/a.nef", std::nullopt},
       }) {
    EXPECT_EQ(catalogue_path_text(c.path), c.text) << c.path;
  }
}

TEST(PathTextTest, LastComponent) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> last;
  };
  // A trailing slash or "." is passed over, but ".." and a bare drive or root give nothing.
  for (const Case& c :
       {Case{"/photos/2024", "2024"}, Case{"/photos/2024/", "2024"}, Case{"D:/shoot/", "shoot"},
        Case{"/photos/.", "photos"}, Case{"a.jpg", "a.jpg"}, Case{"/", std::nullopt}, Case{"D:/", std::nullopt},
        Case{"D:", std::nullopt}, Case{"", std::nullopt}, Case{"/photos/..", std::nullopt}}) {
    EXPECT_EQ(last_component(c.text), c.last) << c.text;
  }
}

TEST(PathTextTest, SplitFileName) {
  struct Case {
    std::string_view name;
    std::string_view stem;
    std::optional<std::string_view> extension;
  };
  // The last dot splits, unless it leads the name. "a." has an empty extension, which differs from
  // having none.
  for (const Case& c :
       {Case{"IMG_1.JPG", "IMG_1", "JPG"}, Case{"a.tar.gz", "a.tar", "gz"}, Case{".hidden", ".hidden", std::nullopt},
        Case{".hidden.nef", ".hidden", "nef"}, Case{"a.", "a", ""}, Case{"noext", "noext", std::nullopt},
        Case{"..", "..", std::nullopt}, Case{"..jpg", ".", "jpg"}}) {
    auto parts = split_file_name(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
  }
}

}  // namespace
}  // namespace loupewise
