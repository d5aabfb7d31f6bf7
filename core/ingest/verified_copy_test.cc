#include "ingest/verified_copy.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "testing/temp_dir_test_support.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;

std::string pattern(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return out;
}

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry of the folders, hidden temporary copies included.
std::vector<std::string> entries(std::initializer_list<fs::path> dirs) {
  std::vector<std::string> out;
  for (const auto& dir : dirs)
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class VerifiedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    source = tmp.path() / "card" / "IMG_0001.CR3";
    // Larger than one 4 MiB chunk, and not a whole number of blocks.
    bytes = pattern((5 << 20) + 123);
    write(source, bytes);
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 500}};
    ::utimensat(AT_FDCWD, source.c_str(), times, 0);
    fs::create_directories(tmp.path() / "work");
    fs::create_directories(tmp.path() / "backup");
    targets = {tmp.path() / "work" / "A.CR3", tmp.path() / "backup" / "A.CR3"};
  }
  testing::TempDir tmp;
  fs::path source;
  std::string bytes;
  std::vector<fs::path> targets;
};

TEST_F(VerifiedCopy, WritesBothCopiesFromOneReadWithTheModificationTime) {
  auto done = copy_verified(source, targets);
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->bytes_read, bytes.size());
  EXPECT_EQ(done->retried, 0);
  for (const auto& t : targets) {
    EXPECT_EQ(read(t), bytes) << t;
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  }
  EXPECT_EQ(entries({tmp.path() / "work", tmp.path() / "backup"}), (std::vector<std::string>{"A.CR3", "A.CR3"}));
  EXPECT_EQ(read(source), bytes);
}

TEST_F(VerifiedCopy, ACorruptedWriteIsFoundAndWrittenAgain) {
  CopyControl control;
  control.tamper = [](const fs::path&, std::size_t index, int attempt, std::span<char> chunk) {
    if (index == 1 && attempt == 0) chunk[chunk.size() / 2] ^= 0x01;
  };
  auto done = copy_verified(source, targets, control);
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->retried, 1);
  EXPECT_EQ(done->bytes_read, 2 * bytes.size());  // the retry reads the card again
  EXPECT_EQ(read(targets[0]), bytes);
  EXPECT_EQ(read(targets[1]), bytes);
}

TEST_F(VerifiedCopy, ACopyWrongTwiceFailsAndLeavesNothing) {
  CopyControl control;
  control.tamper = [](const fs::path&, std::size_t index, int, std::span<char> chunk) {
    if (index == 0) chunk[0] ^= 0x80;
  };
  auto done = copy_verified(source, targets, control);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().problem, CopyProblem::Mismatch);
  EXPECT_NE(done.error().message.find("differs from the card"), std::string::npos);
  EXPECT_TRUE(entries({tmp.path() / "work", tmp.path() / "backup"}).empty());
}

TEST_F(VerifiedCopy, ATakenNameIsNeverOverwritten) {
  write(targets[1], "earlier");
  auto done = copy_verified(source, targets);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().problem, CopyProblem::Taken);
  EXPECT_EQ(read(targets[1]), "earlier");
  // No temporary copy stays behind in either folder.
  for (const auto& name : entries({tmp.path() / "work", tmp.path() / "backup"}))
    EXPECT_FALSE(name.starts_with(".loupewise-copy-")) << name;
}

TEST_F(VerifiedCopy, CancelStopsBetweenChunksAndRemovesThePartialCopies) {
  std::atomic<bool> cancel{false};
  CopyControl control;
  control.cancel = &cancel;
  control.on_bytes = [&](std::uint64_t) { cancel = true; };
  auto done = copy_verified(source, targets, control);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().problem, CopyProblem::Cancelled);
  EXPECT_TRUE(entries({tmp.path() / "work", tmp.path() / "backup"}).empty());
}

TEST_F(VerifiedCopy, AnUnreadableSourceIsASourceProblem) {
  auto done = copy_verified(tmp.path() / "card" / "gone.CR3", targets);
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().problem, CopyProblem::Source);
  EXPECT_EQ(done.error().error, ENOENT);
}

TEST_F(VerifiedCopy, TheHashReadBackMatchesForEverySize) {
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, (4u << 20) + 1u}) {
    write(tmp.path() / "h", pattern(size));
    fs::path other = tmp.path() / "h2";
    write(other, pattern(size));
    auto a = hash_from_medium(tmp.path() / "h");
    auto b = hash_from_medium(other);
    ASSERT_TRUE(a && b) << size;
    EXPECT_EQ(*a, *b) << size;
    std::string changed = pattern(size) + "x";
    write(other, changed);
    EXPECT_NE(*hash_from_medium(other), *a) << size;
  }
}

}  // namespace
}  // namespace loupewise::ingest
