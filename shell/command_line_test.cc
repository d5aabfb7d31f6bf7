#include "command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

using Action = LaunchRequest::Action;

TEST(CommandLine, ReadsFoldersAndTheTwoOptions) {
  struct Case {
    QStringList arguments;
    Action action;
    QStringList paths;
  };
  const Case cases[] = {
      {{}, Action::Run, {}},
      {{"/photos/Shoot 1", "relative/dir"}, Action::Run, {"/photos/Shoot 1", "/home/me/relative/dir"}},
      {{"../up/./there/", "."}, Action::Run, {"/home/up/there", "/home/me"}},
      // Qt's and Chromium's options pass by; "--" ends the options.
      {{"--disable-gpu", "/a", "--", "--odd name"}, Action::Run, {"/a", "/home/me/--odd name"}},
      {{"/a", "--version"}, Action::PrintVersion, {}},
      {{"--help", "/a"}, Action::PrintHelp, {}},
      {{"-h"}, Action::PrintHelp, {}},
      {{"--", "--version"}, Action::Run, {"/home/me/--version"}},
      {{""}, Action::Run, {}},
  };
  for (const Case& c : cases) {
    const LaunchRequest request = parse_command_line(c.arguments, "/home/me");
    EXPECT_EQ(request.action, c.action) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(request.paths, c.paths) << c.arguments.join(' ').toStdString();
  }
}

TEST(CommandLine, RefusesEveryPathThatIsNoFolder) {
  loupewise::testing::TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  QDir(root).mkdir("Shoot");
  QFile file(root + "/photo.jpg");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QStringList refused =
      paths_that_are_not_folders({root + "/Shoot", root + "/photo.jpg", root + "/missing", root});
  EXPECT_EQ(refused, (QStringList{root + "/photo.jpg", root + "/missing"}));

  EXPECT_TRUE(not_a_folder_message({root + "/photo.jpg"}).contains("\u201C" + root + "/photo.jpg\u201D: it is not a folder"));
  const QString both = not_a_folder_message(refused);
  EXPECT_TRUE(both.contains(root + "/photo.jpg\n" + root + "/missing"));
}

}  // namespace
}  // namespace loupewise::shell
