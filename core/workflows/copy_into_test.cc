// The copy routine of the file workflows, on real files in a temporary folder.
#include "workflows/copy_into.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>

#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, so a test can name a path in a folder that does not exist
// yet. The stream is a temporary, closed at the end of the statement, so the bytes are on file
// before the next call reads or copies them. An existing file is replaced.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, not as an error, so the tests compare
// with bytes that are not empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in `dir`, hidden ones included.
std::set<std::string> names_in(const fs::path& dir) {
  // A set makes the comparison independent of the order in which the directory yields its entries.
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.insert(entry.path().filename().string());
  return out;
}

// Runs `work` with the process's file size limit at 1 MiB (a write past it
// fails with EFBIG, as on a disk that fills up).
template <typename Work>
auto with_small_file_size_limit(Work work) {
  rlimit before{};
  ::getrlimit(RLIMIT_FSIZE, &before);
  auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 1 << 20;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto result = work();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous_handler);
  return result;
}

class CopyIntoTest : public ::testing::Test {
 protected:
  // May be called repeatedly: creating an existing folder is no error, so every call in a test
  // returns the same folder with whatever it holds by then.
  fs::path target() {
    fs::path dir = tmp_.path() / "target";
    fs::create_directories(dir);
    return dir;
  }
  testing::TempDir tmp_;
};

// Attempt 0 is the name itself, attempt 1 adds "_copy", and later attempts add their number too.
// The text goes before the last dot, so "a.b.CR3" at attempt 3 gives "a.b_copy3.CR3". A leading
// dot starts no extension, and a trailing dot stays at the end.
TEST(CopyNameTest, StemCopyNumberExtension) {
  struct Case {
    const char* name;
    int attempt;
    const char* expected;
  };
  for (const Case& c : {Case{"a.jpg", 0, "a.jpg"}, Case{"a.jpg", 1, "a_copy.jpg"}, Case{"a.jpg", 2, "a_copy2.jpg"},
                        Case{"a.b.CR3", 3, "a.b_copy3.CR3"}, Case{"notes", 1, "notes_copy"},
                        Case{".hidden", 1, ".hidden_copy"}, Case{"a.", 1, "a_copy."}}) {
    EXPECT_EQ(copy_name(c.name, c.attempt), c.expected) << c.name << " " << c.attempt;
  }
}

TEST_F(CopyIntoTest, SameNameFromThreeFoldersGivesThreeFilesOnceOnly) {
  const fs::path out = target();
  std::vector<fs::path> sources;
  for (const char* folder : {"one", "two", "three"}) {
    sources.push_back(tmp_.path() / folder / "IMG.jpg");
    // The contents for "one" and "two" have the same length, so size alone cannot tell these two
    // photos apart.
    write_file(sources.back(), std::string("photo from ") + folder);
  }
  const std::vector<std::string> expected{"IMG.jpg", "IMG_copy.jpg", "IMG_copy2.jpg"};
  // The first source finds its name free. The second meets other bytes at IMG.jpg and takes
  // attempt 1; the third passes both and takes attempt 2.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto copy = copy_into(sources[i], out, "IMG.jpg");
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_FALSE(copy->already_there);
    EXPECT_EQ(copy->destination, out / expected[i]);
    EXPECT_EQ(read_file(out / expected[i]), read_file(sources[i]));
  }
  // Again, in another order: each finds its own copy, whichever name it has.
  for (std::size_t i : {2, 0, 1}) {
    // Source 2 goes first: it has to pass IMG.jpg and IMG_copy.jpg, whose bytes differ, before it
    // matches IMG_copy2.jpg. A search that gave up at the first taken name would write a fourth
    // file.
    auto copy = copy_into(sources[i], out, "IMG.jpg");
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_TRUE(copy->already_there);
    EXPECT_EQ(copy->destination, out / expected[i]);
  }
  // Comparing the whole set of names also shows that no temporary file stayed behind.
  EXPECT_EQ(names_in(out), std::set<std::string>(expected.begin(), expected.end()));
}

// Attempts 0, 1 and 2 are each taken by something that is not a copy of the source, so the file
// must land on attempt 3.
TEST_F(CopyIntoTest, OnlyTheSameBytesCountAsAlreadyThere) {
  const fs::path out = target();
  const fs::path source = tmp_.path() / "src" / "IMG.jpg";
  write_file(source, "abcdef");
  write_file(out / "IMG.jpg", "abcdeX");      // same size, other bytes
  fs::create_symlink(source, out / "IMG_copy.jpg");  // a link, even to the source, is not a copy
  fs::create_symlink(tmp_.path() / "nowhere", out / "IMG_copy2.jpg");  // never written through

  auto copy = copy_into(source, out, "IMG.jpg");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_FALSE(copy->already_there);
  EXPECT_EQ(copy->destination, out / "IMG_copy3.jpg");
  EXPECT_EQ(read_file(out / "IMG.jpg"), "abcdeX");
  // Opening IMG_copy2.jpg for writing would follow the dangling link and create this file.
  EXPECT_FALSE(fs::exists(tmp_.path() / "nowhere"));
  EXPECT_EQ(read_file(out / "IMG_copy3.jpg"), "abcdef");
}

TEST_F(CopyIntoTest, KeepsModificationTimeAndPermissions) {
  const fs::path source = tmp_.path() / "src" / "old.CR3";
  write_file(source, "raw bytes");
  // 400 days back, so a kept time cannot be mistaken for the time of the copy itself.
  const auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(source, when);
  // This is mode 0640, which is neither the 0644 that new files commonly get nor a private 0600,
  // so a match means the mode came from the source.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  auto copy = copy_into(source, target(), "old.CR3");
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(fs::last_write_time(copy->destination), when);
  EXPECT_EQ(fs::status(copy->destination).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CopyIntoTest, RefusalsLeaveTheTargetEmpty) {
  const fs::path good = tmp_.path() / "src" / "a.jpg";
  write_file(good, "a");
  const fs::path fifo = tmp_.path() / "src" / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: reading it would wait forever
  struct Case {
    fs::path source;
    std::string name;
    std::string error;
  };
  // The first three rows pair a bad source with an acceptable name, the last three a good source
  // with a bad name, so each row has a single reason to be refused.
  for (const Case& c : {Case{fifo, "pipe.jpg", "Not a regular file"},
                        Case{tmp_.path() / "src", "src", "Not a regular file"},
                        Case{tmp_.path() / "src" / "gone.jpg", "gone.jpg", "No such file or directory"},
                        Case{good, "", "Invalid file name: "}, Case{good, "..", "Invalid file name: .."},
                        Case{good, "sub/a.jpg", "Invalid file name: sub/a.jpg"}}) {
    auto copy = copy_into(c.source, target(), c.name);
    ASSERT_FALSE(copy) << c.source;
    EXPECT_EQ(copy.error(), c.error) << c.source;
  }
  // All rows shared this one folder, so a leftover from any of them would show here.
  EXPECT_TRUE(names_in(target()).empty());
}

// Permission failures; root passes every permission check, so they are
// seen only when the tests run as another user.
TEST_F(CopyIntoTest, UnreadableSourceOrUnwritableTargetLeavesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes anything";
  const fs::path source = tmp_.path() / "src" / "a.jpg";
  write_file(source, "photo");
  const fs::path out = target();
  struct Case {
    fs::perms source_perms, target_perms;
    std::string error;
  };
  // The first row blocks only the reading of the source. In the second the target can still be
  // listed and entered, but no file can be created in it.
  for (const Case& c : {Case{fs::perms::none, fs::perms::owner_all, "Permission denied"},
                        Case{fs::perms::owner_read, fs::perms::owner_read | fs::perms::owner_exec,
                             "Permission denied"}}) {
    fs::permissions(source, c.source_perms);
    fs::permissions(out, c.target_perms);
    auto copy = copy_into(source, out, "a.jpg");
    // Restored before the assertions: a failing ASSERT returns at once and would leave a folder
    // whose contents cannot be removed.
    fs::permissions(out, fs::perms::owner_all);
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.error(), c.error);
    EXPECT_TRUE(names_in(out).empty());
  }
}

// A write that fails halfway (here: the file size limit of the process)
// leaves neither the destination nor the temporary file behind.
TEST_F(CopyIntoTest, CopyFailingHalfwayLeavesNothing) {
  const fs::path source = tmp_.path() / "src" / "big.CR3";
  write_file(source, std::string(3 << 20, 'r'));
  const fs::path out = target();

  auto copy = with_small_file_size_limit([&] { return copy_into(source, out, "big.CR3"); });

  ASSERT_FALSE(copy);
  EXPECT_EQ(copy.error(), "File too large");
  EXPECT_TRUE(names_in(out).empty());

  // Without the limit the same copy goes through.
  ASSERT_TRUE(copy_into(source, out, "big.CR3"));
  EXPECT_EQ(names_in(out), std::set<std::string>{"big.CR3"});
}

}  // namespace
}  // namespace loupewise

namespace loupewise {
namespace {

// A sidecar is named after the stem (IMG_1.xmp) or after the full file name (IMG_1.CR2.xmp). Each
// form is kept when the photo is renamed.
TEST(CopyWithSidecars, SidecarsFollowTheCopyUnderItsName) {
  testing::TempDir tmp;
  const fs::path src = tmp.path() / "card";
  const fs::path dst = tmp.path() / "out";
  write_file(src / "IMG_1.CR2", "raw");
  write_file(src / "IMG_1.xmp", "<stem sidecar/>");
  write_file(src / "IMG_1.CR2.xmp", "<file sidecar/>");
  write_file(src / "IMG_2.CR2", "raw 2");
  fs::create_symlink(src / "IMG_1.xmp", src / "IMG_2.xmp");  // a link is not a sidecar to copy
  fs::create_directories(dst);

  auto renamed = copy_with_sidecars(src / "IMG_1.CR2", dst, "2024_IMG_1.CR2");
  ASSERT_TRUE(renamed) << renamed.error();
  EXPECT_EQ(read_file(dst / "2024_IMG_1.xmp"), "<stem sidecar/>");
  EXPECT_EQ(read_file(dst / "2024_IMG_1.CR2.xmp"), "<file sidecar/>");

  // The only sidecar candidate of IMG_2 is a link. It is passed over without failing the copy of
  // the photo.
  ASSERT_TRUE(copy_with_sidecars(src / "IMG_2.CR2", dst, "IMG_2.CR2"));
  EXPECT_EQ(names_in(dst), (std::set<std::string>{"2024_IMG_1.CR2", "2024_IMG_1.xmp", "2024_IMG_1.CR2.xmp",
                                                  "IMG_2.CR2"}));

  // Copied again, the file is found there; a sidecar edited there since is
  // kept as it is.
  write_file(dst / "2024_IMG_1.xmp", "<edited in the target/>");
  auto again = copy_with_sidecars(src / "IMG_1.CR2", dst, "2024_IMG_1.CR2");
  ASSERT_TRUE(again);
  // This speaks for the photo alone: it is true although the sidecar beside it now differs from
  // the source.
  EXPECT_TRUE(again->already_there);
  EXPECT_EQ(read_file(dst / "2024_IMG_1.xmp"), "<edited in the target/>");
}

// A source rewritten while it is read: the copy is made again from the new
// state, and a source that keeps changing fails without leaving anything.
TEST_F(CopyIntoTest, SourceThatChangesWhileItIsCopiedIsCopiedAgainOrFails) {
  struct Case {
    const char* what;
    int changes;  // how many reads of the source see it change
    bool same_size;
    bool copied;
  };
  const std::string before(3 << 20, 'a');  // several chunks
  const std::string after(3 << 20, 'b');
  for (const Case& c : {Case{"rewritten once", 1, true, true}, Case{"grown once", 1, false, true},
                        Case{"rewritten twice", 2, true, false}, Case{"always changing", 100, false, false}}) {
    SCOPED_TRACE(c.what);
    const fs::path source = tmp_.path() / "src" / (std::string(c.what) + ".CR3");
    write_file(source, before);
    const fs::path out = tmp_.path() / ("out " + std::string(c.what));
    fs::create_directories(out);
    int changes = 0;
    set_copy_read_hook([&](const fs::path& path, std::uint64_t bytes_read) {
      // Once per attempt, after its first chunk.
      if (path != source || bytes_read != (1u << 20) || changes == c.changes) return;
      ++changes;
      std::string bytes = c.same_size ? after : after + "more";
      bytes[0] = static_cast<char>('0' + changes);
      std::fstream(source, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), bytes.size());
      const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000 + changes, 0}};
      ::utimensat(AT_FDCWD, source.c_str(), times, 0);
    });
    auto copy = copy_into(source, out, source.filename().string());
    set_copy_read_hook(nullptr);
    if (c.copied) {
      ASSERT_TRUE(copy) << copy.error();
      EXPECT_EQ(read_file(copy->destination), read_file(source));
      EXPECT_EQ(names_in(out), std::set<std::string>{source.filename().string()});
    } else {
      ASSERT_FALSE(copy);
      EXPECT_EQ(copy.error(), kSourceChanged);
      EXPECT_TRUE(names_in(out).empty());
    }
  }
}

// Cleaning a folder after an interrupted export takes the temporary files
// no copy holds, never the one a copy is writing.
TEST_F(CopyIntoTest, UnfinishedCopiesGoButACopyInProgressKeepsItsFile) {
  const fs::path out = target();
  write_file(out / ".loupewise-copy-00000000deadbeef.part", "left by a kill");
  const fs::path source = tmp_.path() / "src" / "big.NEF";
  write_file(source, std::string(2 << 20, 'n'));
  int removed_during_copy = -1;
  set_copy_read_hook([&](const fs::path&, std::uint64_t) {
    if (removed_during_copy < 0) removed_during_copy = remove_unfinished_copies(out);
  });
  auto copy = copy_into(source, out, "big.NEF");
  set_copy_read_hook(nullptr);
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(removed_during_copy, 1);  // the stale one only
  EXPECT_EQ(names_in(out), std::set<std::string>{"big.NEF"});
  EXPECT_EQ(read_file(out / "big.NEF"), read_file(source));
}

}  // namespace
}  // namespace loupewise

namespace loupewise {
namespace {

// What one batch copy answered for one item: "copied NAME", "there NAME",
// "failed: ERROR" or "not a request".
std::string outcome_text(const CopyResult* result) {
  if (!result) return "not a request";
  if (!*result) return "failed: " + result->error();
  return ((*result)->already_there ? "there " : "copied ") + (*result)->destination.filename().string();
}

std::vector<std::string> copy_all(const std::vector<std::optional<CopyRequest>>& items, const fs::path& target) {
  std::vector<std::string> outcomes;
  copy_all_with_sidecars(items, target, [&](std::size_t i, const CopyResult* result) {
    EXPECT_EQ(i, outcomes.size()) << "out of order";
    outcomes.push_back(outcome_text(result));
  });
  return outcomes;
}

// Many copies at once, over several windows: each item answered once and in
// order, each file whole under a name that was free, what was there before
// untouched, two requests for one name told apart by their bytes, and no
// temporary file left.
TEST_F(CopyIntoTest, OverlappingCopiesAreEachWholeAndNeverReplaceAFile) {
  const fs::path src = tmp_.path() / "src", out = target();
  write_file(out / "taken.jpg", "someone else's");
  write_file(src / "taken.jpg", "mine");
  write_file(src / "there.jpg", "exported before");
  write_file(out / "there.jpg", "exported before");
  write_file(src / "a" / "twin.jpg", "twin");
  write_file(src / "b" / "twin.jpg", "twin");
  write_file(src / "a" / "clash.jpg", "first clash");
  write_file(src / "b" / "clash.jpg", "second clash");
  write_file(src / "IMG_1.CR2", std::string(3 << 20, 'c'));
  write_file(src / "IMG_1.xmp", "<sidecar/>");
  ASSERT_EQ(::mkfifo((src / "pipe.jpg").c_str(), 0600), 0);

  struct Case {
    std::optional<CopyRequest> item;
    std::string expected;
  };
  std::vector<Case> cases{
      {CopyRequest{src / "taken.jpg", "taken.jpg"}, "copied taken_copy.jpg"},
      {CopyRequest{src / "there.jpg", "there.jpg"}, "there there.jpg"},
      {std::nullopt, "not a request"},
      {CopyRequest{src / "a" / "twin.jpg", "twin.jpg"}, "copied twin.jpg"},
      {CopyRequest{src / "b" / "twin.jpg", "twin.jpg"}, "there twin.jpg"},
      {CopyRequest{src / "a" / "clash.jpg", "clash.jpg"}, "copied clash.jpg"},
      {CopyRequest{src / "b" / "clash.jpg", "clash.jpg"}, "copied clash_copy.jpg"},
      {CopyRequest{src / "pipe.jpg", "pipe.jpg"}, "failed: Not a regular file"},
      {CopyRequest{src / "gone.jpg", "gone.jpg"}, "failed: No such file or directory"},
      {CopyRequest{src / "taken.jpg", "../up.jpg"}, "failed: Invalid file name: ../up.jpg"},
      {CopyRequest{src / "IMG_1.CR2", "IMG_1.CR2"}, "copied IMG_1.CR2"},
  };
  for (int i = 0; i < 60; ++i) {  // enough to cross into more windows
    const std::string name = "DSC_" + std::to_string(i) + ".NEF";
    write_file(src / name, std::string(100'000 + i, static_cast<char>('a' + i % 26)));
    cases.push_back({CopyRequest{src / name, name}, "copied " + name});
  }
  std::vector<std::optional<CopyRequest>> items;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    items.push_back(c.item);
    expected.push_back(c.expected);
  }

  EXPECT_EQ(copy_all(items, out), expected);
  EXPECT_EQ(read_file(out / "taken.jpg"), "someone else's");
  EXPECT_EQ(read_file(out / "clash.jpg"), "first clash");
  EXPECT_EQ(read_file(out / "clash_copy.jpg"), "second clash");
  EXPECT_EQ(read_file(out / "IMG_1.xmp"), "<sidecar/>");
  for (const auto& item : items)
    if (item && fs::exists(out / item->name) && item->name.starts_with("DSC_"))
      EXPECT_EQ(read_file(out / item->name), read_file(item->source)) << item->name;
  for (const std::string& name : names_in(out)) EXPECT_FALSE(name.starts_with(".loupewise-copy-")) << name;
  EXPECT_EQ(names_in(out).size(), 8u + 60u);
}

// One file among good ones cannot be written whole (here: past the file
// size limit): it alone fails,
// nothing of it is left, and the copies beside it are whole.
TEST_F(CopyIntoTest, AFileThatCannotBeWrittenFailsAloneAmongOverlappingCopies) {
  const fs::path src = tmp_.path() / "src", out = target();
  std::vector<std::optional<CopyRequest>> items;
  for (int i = 0; i < 7; ++i) {
    const std::string name = "IMG_" + std::to_string(i) + ".CR3";
    write_file(src / name, std::string(i == 3 ? 3 << 20 : 200'000, static_cast<char>('0' + i)));
    items.push_back(CopyRequest{src / name, name});
  }
  const std::vector<std::string> outcomes = with_small_file_size_limit([&] { return copy_all(items, out); });

  std::set<std::string> expected_names;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == 3) {
      EXPECT_EQ(outcomes[i], "failed: File too large");
      continue;
    }
    EXPECT_EQ(outcomes[i], "copied " + items[i]->name);
    EXPECT_EQ(read_file(out / items[i]->name), read_file(items[i]->source));
    expected_names.insert(items[i]->name);
  }
  EXPECT_EQ(names_in(out), expected_names);
}

}  // namespace
}  // namespace loupewise
