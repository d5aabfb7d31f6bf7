#include "cards/mount_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/mount_table_watcher.h"
#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace loupewise::shell {
namespace {

const std::vector<std::string> kRoots = default_media_roots();

struct MountCase {
  const char* name;
  const char* line;
  std::vector<std::string> mount_points;
};

class MediaMounts : public ::testing::TestWithParam<MountCase> {};

TEST_P(MediaMounts, KeepsOnlyMountsBelowTheMediaFolders) {
  std::vector<std::string> found;
  for (const auto& volume : media_mounts(GetParam().line, kRoots)) found.push_back(volume.mount_point);
  EXPECT_EQ(found, GetParam().mount_points);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MediaMounts,
    ::testing::Values(
        MountCase{"desktop", "36 35 8:17 / /media/ana/EOS_DIGITAL rw,nosuid shared:1 - exfat /dev/sdb1 rw\n", {"/media/ana/EOS_DIGITAL"}},
        MountCase{"run_media", "36 35 8:17 / /run/media/ana/NIKON rw - vfat /dev/sdc1 rw\n", {"/run/media/ana/NIKON"}},
        MountCase{"mnt_no_optional_fields", "40 1 8:33 / /mnt/card rw - ext4 /dev/sdd1 rw\n", {"/mnt/card"}},
        MountCase{"escaped_space", "36 35 8:17 / /media/ana/MY\\040CARD rw - exfat /dev/sdb1 rw\n", {"/media/ana/MY CARD"}},
        MountCase{"the_root_itself", "30 1 0:40 / /media rw - tmpfs tmpfs rw\n", {}},
        MountCase{"a_lookalike_folder", "30 1 0:40 / /mediafiles/x rw - tmpfs tmpfs rw\n", {}},
        MountCase{"system_mounts", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 22 0:5 / /proc rw - proc proc rw\n", {}},
        MountCase{"malformed", "36 35 8:17 /media/ana/X\n", {}},
        MountCase{"mounted_twice", "36 35 8:17 / /mnt/c rw - vfat /dev/sdb1 rw\n37 35 8:18 / /mnt/c rw - vfat /dev/sdb2 rw\n", {"/mnt/c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MediaMounts, NamesTheCardByItsMountPointAndKeepsItsDevice) {
  const auto found = media_mounts("36 35 8:17 / /media/ana/EOS_DIGITAL rw - exfat /dev/sdb1 rw\n", kRoots);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].label, "EOS_DIGITAL");
  EXPECT_EQ(found[0].source, "/dev/sdb1");
  EXPECT_EQ(found[0].fs_type, "exfat");
}

// A real mount appearing and going away under a media root of the test's own.
TEST(MountTableWatcher, SeesATmpfsMountedBelowItsRootAndItsUnmount) {
  testing::qt_test_app();
  loupewise::testing::TempDir root;
  MountTableWatcher watcher("/proc/self/mountinfo", {root.path().string()});
  int changes = 0;
  QObject::connect(&watcher, &CardWatcher::changed, [&changes] { ++changes; });
  watcher.refresh();
  EXPECT_TRUE(watcher.cards().empty());

  std::string why;
  auto card = loupewise::testing::Tmpfs::mount(root.path() / "EOS_DIGITAL", 1 << 20, why);
  if (!card) GTEST_SKIP() << "needs root to mount a tmpfs: " << why;
  watcher.refresh();
  ASSERT_EQ(watcher.cards().size(), 1u);
  EXPECT_EQ(watcher.cards()[0].label, "EOS_DIGITAL");
  EXPECT_EQ(watcher.cards()[0].mount_point, (root.path() / "EOS_DIGITAL").string());
  EXPECT_EQ(changes, 1);

  watcher.refresh();
  EXPECT_EQ(changes, 1) << "an unchanged table is no change";

  card.reset();
  watcher.refresh();
  EXPECT_TRUE(watcher.cards().empty());
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace loupewise::shell
