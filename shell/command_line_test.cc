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

TEST(CommandLine, OpensFoldersAndPhotosAndRefusesTheRestSayingWhy) {
  loupewise::testing::TempDir dir;
  const QString root = QString::fromStdString(dir.path().string());
  QDir(root).mkdir("Shoot");
  QDir(root).mkdir("folder.jpg");
  for (const char* name : {"/IMG_1.CR2", "/IMG_2.JPG", "/notes.txt"}) {
    QFile file(root + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  using Reason = RefusedPath::Reason;
  const QList<RefusedPath> refused = paths_it_cannot_open({root + "/Shoot", root + "/IMG_1.CR2", root + "/IMG_2.JPG",
                                                           root + "/notes.txt", root + "/IMG_3.CR2", root + "/folder.jpg"});
  EXPECT_EQ(refused, (QList<RefusedPath>{{root + "/notes.txt", Reason::NotAPhoto}, {root + "/IMG_3.CR2", Reason::NotFound}}));

  EXPECT_EQ(cannot_open_message({{root + "/IMG_3.CR2", Reason::NotFound}}),
            "Cannot open \u201C" + root + "/IMG_3.CR2\u201D: there is no such file or folder.\n\n"
            "Loupewise opens folders of photos, and photos (JPEG, PNG and RAW files).");
  const QString both = cannot_open_message(refused);
  EXPECT_TRUE(both.startsWith("Cannot open these:\n" + root + "/notes.txt: it is neither a folder nor a photo\n" + root +
                              "/IMG_3.CR2: there is no such file or folder\n\n"))
      << both.toStdString();
}

}  // namespace
}  // namespace loupewise::shell
