#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(WriteTextFileTest, AFolderItCannotWriteToFailsAndLeavesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path folder = dir("locked");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  Outcome failed = write(folder / "comments.csv", "text");
  ::chmod(folder.c_str(), 0755);
  ASSERT_FALSE(failed.ok);
  EXPECT_TRUE(names(folder).empty());
}

TEST_F(WriteTextFileTest, AMissingFolderFails) {
  Outcome failed = write(tmp_.path() / "gone" / "comments.csv", "text");
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(fs::exists(tmp_.path() / "gone"));
}

}  // namespace
}  // namespace loupewise
