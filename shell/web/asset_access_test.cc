#include "web/asset_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QUrl>

#include "library/library_test_support.h"
#include "qt_test_support.h"
#include "web/url_schemes.h"

namespace loupewise::shell {
namespace {

namespace fs = std::filesystem;

class AssetAccessTest : public loupewise::testing::LibraryTest {
 protected:
  AssetAccessTest() {
    fs::create_directories(cache_ / "previews");
    fs::create_directories(cache_ / "thumbnails");
    fs::create_directories(cache_ / "exif");
    loupewise::testing::write_file(shoot_ / "a.jpg", loupewise::testing::jpeg_bytes(64));
    loupewise::testing::write_file(shoot_ / "b.CR2", std::string(64, 'r'));
    folder_id_ = scan_folder(shoot_);
    for (const auto& asset : assets(folder_id_)) ids_[asset["fileName"]] = asset["id"];
  }

  const fs::path cache_ = tmp_.path() / "cache";
  const fs::path shoot_ = make_dir("shoot");
  std::string folder_id_;
  std::map<std::string, std::string> ids_;
};

TEST_F(AssetAccessTest, ServesCachedAndCataloguedFilesOnly) {
  ASSERT_EQ(ids_.size(), 2u);
  loupewise::testing::write_file(cache_ / "previews" / "p.jpg", "preview");
  loupewise::testing::write_file(cache_ / "thumbnails" / "t.jpg", "thumbnail");
  loupewise::testing::write_file(cache_ / "exif" / "e.json", "{}");
  loupewise::testing::write_file(shoot_ / "unknown.jpg", "not scanned");
  fs::create_symlink("/etc/passwd", cache_ / "previews" / "passwd.jpg");
  // A link in the cache to a catalogued photo is that photo.
  fs::create_symlink(shoot_ / "a.jpg", cache_ / "thumbnails" / "a-link.jpg");
  fs::create_directories(cache_ / "previews" / "nested");
  loupewise::testing::write_file(cache_ / "previews" / "nested" / "n.jpg", "deeper");

  const AssetAccess access(cache_, core_.db);
  struct Case {
    const char* name;
    fs::path path;
    std::optional<fs::path> served;
  };
  const Case cases[] = {
      {"cached preview", cache_ / "previews" / "p.jpg", fs::canonical(cache_ / "previews" / "p.jpg")},
      {"cached thumbnail", cache_ / "thumbnails" / "t.jpg", fs::canonical(cache_ / "thumbnails" / "t.jpg")},
      {"catalogued JPEG", shoot_ / "a.jpg", fs::canonical(shoot_ / "a.jpg")},
      {"catalogued RAW", shoot_ / "b.CR2", fs::canonical(shoot_ / "b.CR2")},
      {"cache link to a catalogued photo", cache_ / "thumbnails" / "a-link.jpg", fs::canonical(shoot_ / "a.jpg")},
      {"unknown file beside the photos", shoot_ / "unknown.jpg", std::nullopt},
      {"cache link to /etc/passwd", cache_ / "previews" / "passwd.jpg", std::nullopt},
      {"/etc/passwd itself", "/etc/passwd", std::nullopt},
      {"a catalogued photo reached through ..", shoot_ / ".." / "shoot" / "a.jpg", std::nullopt},
      {"a cached preview reached through .", cache_ / "previews" / "." / "p.jpg", std::nullopt},
      {"a relative path", "shoot/a.jpg", std::nullopt},
      {"a file below a cache folder", cache_ / "previews" / "nested" / "n.jpg", std::nullopt},
      {"the EXIF cache", cache_ / "exif" / "e.json", std::nullopt},
      {"the cache folder itself", cache_ / "previews", std::nullopt},
      {"a missing file", shoot_ / "gone.jpg", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(access.servable(c.path.string()), c.served);
  }
}

TEST_F(AssetAccessTest, StopsServingAPhotoOnceItLeavesTheLibrary) {
  const AssetAccess access(cache_, core_.db);
  const auto photo = (shoot_ / "a.jpg").string();
  ASSERT_TRUE(access.servable(photo));
  exec("DELETE FROM photo_assets WHERE id = '" + ids_["a.jpg"] + "'");
  EXPECT_FALSE(access.servable(photo));
  EXPECT_TRUE(fs::exists(photo));
}

TEST_F(AssetAccessTest, AskedThroughALinkedLibraryFolderServesTheCataloguedPath) {
  // A library folder added by a path through a link is catalogued by that path.
  const auto real = make_dir("disk");
  loupewise::testing::write_file(real / "c.jpg", loupewise::testing::jpeg_bytes(64));
  fs::create_directory_symlink(real, tmp_.path() / "linked");
  scan_folder(tmp_.path() / "linked");
  const AssetAccess access(cache_, core_.db);
  EXPECT_EQ(access.servable((tmp_.path() / "linked" / "c.jpg").string()), fs::canonical(real / "c.jpg"));
}

TEST_F(AssetAccessTest, TheAssetSchemeAnswersWhatTheCheckRefusesWithNotFound) {
  testing::qt_test_app();
  loupewise::testing::write_file(shoot_ / "unknown.jpg", loupewise::testing::jpeg_bytes(64));
  const AssetAccess access(cache_, core_.db);
  AssetSchemeHandler handler(nullptr, &access);
  std::map<std::string, QWebEngineUrlRequestJob::Error> answers;
  for (const char* name : {"a.jpg", "unknown.jpg"}) {
    const QUrl url("asset://localhost/" + QUrl::toPercentEncoding(QString::fromStdString((shoot_ / name).string())));
    handler.answer(url, [&answers, name](AssetAnswer answer) { answers[name] = answer.error; });
  }
  ASSERT_TRUE(testing::spin_until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers["a.jpg"], QWebEngineUrlRequestJob::NoError);
  EXPECT_EQ(answers["unknown.jpg"], QWebEngineUrlRequestJob::UrlNotFound);
}

}  // namespace
}  // namespace loupewise::shell
