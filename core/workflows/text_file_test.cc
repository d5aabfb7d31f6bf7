#include <gtest/gtest.h>

#include <algorithm>

#include "workflows/workflow_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

class WriteTextFileTest : public testing::WorkflowTest {
 protected:
  Outcome write(const fs::path& path, const std::string& text, Json overwrite = nullptr) {
    return invoke("write_text_file", Json{{"path", path.string()}, {"text", text}, {"overwrite", overwrite}});
  }
  // The names in `folder`, temporary ones included.
  static std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(WriteTextFileTest, WritesTheWholeTextUnderItsNameOnly) {
  const fs::path folder = dir("out");
  const std::string text = "\xEF\xBB\xBF" "file name,person\r\n\xE5\xBC\xA0.jpg,\"a, b\"\r\n";
  ASSERT_TRUE(write(folder / "comments.csv", text).ok);
  EXPECT_EQ(read_file(folder / "comments.csv"), text);
  EXPECT_EQ(names(folder), std::vector<std::string>{"comments.csv"});
}

TEST_F(WriteTextFileTest, KeepsAnExistingFileUnlessAskedToReplaceIt) {
  const fs::path folder = dir("out");
  write_file(folder / "comments.csv", "mine");
  for (const Json& refuse : {Json(nullptr), Json(false)}) {
    Outcome refused = write(folder / "comments.csv", "new", refuse);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "FILE_EXISTS");
    EXPECT_EQ(read_file(folder / "comments.csv"), "mine");
  }
  ASSERT_TRUE(write(folder / "comments.csv", "new", true).ok);
  EXPECT_EQ(read_file(folder / "comments.csv"), "new");
  EXPECT_EQ(names(folder), std::vector<std::string>{"comments.csv"});
}

TEST_F(WriteTextFileTest, PlacesItCannotWriteFailAndLeaveNoTemporaryFile) {
  const fs::path folder = dir("out");
  write_file(folder / "not-a-folder", "x");
  fs::create_directory(folder / "comments.csv");
  struct Case {
    const char* name;
    fs::path path;
    bool overwrite;
  };
  for (const Case& c : {Case{"missing folder", folder / "gone" / "comments.csv", false},
                        Case{"a file for a folder", folder / "not-a-folder" / "comments.csv", false},
                        Case{"a folder in the way", folder / "comments.csv", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(write(c.path, "text", c.overwrite).ok);
    EXPECT_EQ(names(folder), (std::vector<std::string>{"comments.csv", "not-a-folder"}));
  }
  EXPECT_TRUE(fs::is_directory(folder / "comments.csv"));
}

}  // namespace
}  // namespace loupewise
