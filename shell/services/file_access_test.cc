/*
 * Creates real files, folders and links in a temporary directory and looks them up. Results have
 * two layers, so the tests keep an error apart from a successful lookup that found nothing. The
 * fixture is built anew for each test, which gives each its own directory.
 */
#include "services/file_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>

#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class FileAccess : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return (dir_.path() / name).string(); }
  void write(const std::string& name, const std::string& content) {
    // The stream is a temporary and closes at the end of the statement, so the content is written
    // out before any lookup.
    std::ofstream(path(name), std::ios::binary) << content;
  }
  loupewise::testing::TempDir dir_;
};

TEST_F(FileAccess, TellsFilesFromFoldersAndGivesSizeAndModificationTime) {
  write("photo.jpg", "12345");
  // 2024-01-02T03:04:05.678Z
  const struct timeval times[2] = {{1704164645, 678000}, {1704164645, 678000}};
  // Set after writing, which would itself change the time. The 678000 microseconds are the 678 at
  // the end of modifiedMs.
  ASSERT_EQ(::utimes(path("photo.jpg").c_str(), times), 0);
  fs::create_directory(path("day one"));
  fs::create_symlink(path("day one"), path("link to folder"));

  auto file = file_status(path("photo.jpg"));
  // The first half rules out an error and the second an empty optional; the double dereference
  // below needs both.
  ASSERT_TRUE(file && *file);
  EXPECT_EQ(to_json(**file), Json::parse(R"({"isFile":true,"isDirectory":false,"size":5,"modifiedMs":1704164645678})"));
  for (const char* folder : {"day one", "link to folder"}) {
    auto status = file_status(path(folder));
    ASSERT_TRUE(status && *status) << folder;
    EXPECT_TRUE((*status)->is_directory) << folder;
    EXPECT_FALSE((*status)->is_file) << folder;
  }
}

TEST_F(FileAccess, NothingThereIsNoStatusWhileABadPathIsAnError) {
  write("photo.jpg", "x");
  fs::create_symlink(path("gone"), path("dangling"));
  for (const char* name : {"missing", "dangling", "photo.jpg/inside"}) {
    auto status = file_status(path(name));
    // The text after the assertion is evaluated only when it fails, which is the only case where
    // error() may be read.
    ASSERT_TRUE(status) << name << ": " << status.error();
    EXPECT_EQ(*status, std::nullopt) << name;
  }
  auto relative = file_status("photo.jpg");
  ASSERT_FALSE(relative);
  EXPECT_THAT(relative.error(), HasSubstr("Not an absolute path"));
  // Cut at the NUL, the path would name the folder that holds the photo.
  auto cut = file_status(dir_.path().string() + std::string("\0/photo.jpg", 11));
  // The explicit length of 11 counts the NUL and the ten characters after it; without a length the
  // string would end at the NUL and be empty.
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "A path must not contain a NUL character");
}

}  // namespace
}  // namespace loupewise::shell
