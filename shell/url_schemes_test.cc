#include "url_schemes.h"

#include <gtest/gtest.h>

#include "qt_test_app.h"

namespace loupewise::shell {
namespace {

TEST(AssetFilePath, DecodesThePathAfterTheHost) {
  const std::pair<const char*, const char*> cases[] = {
      // The front end encodes the whole path as one segment.
      {"asset://localhost/%2Fhome%2Fme%2FIMG_0001.JPG", "/home/me/IMG_0001.JPG"},
      {"asset://localhost/%2Fphotos%2Fday%20one%2F%231%20%C3%BC.jpg", "/photos/day one/#1 \u00fc.jpg"},
      {"asset://localhost/%2Fa%2F100%25%3F.jpg", "/a/100%?.jpg"},
      // Plain slashes name the same file.
      {"asset://localhost/home/me/IMG_0001.JPG", "/home/me/IMG_0001.JPG"},
      {"asset://localhost/", ""},
      {"asset://localhost", ""},
      {"asset://localhost/%2Fa%00b.jpg", ""},
  };
  for (const auto& [url, path] : cases)
    EXPECT_EQ(asset_file_path(QUrl(url, QUrl::StrictMode)), QString::fromUtf8(path)) << url;
}

TEST(AppResourcePath, MapsUrlsIntoTheFrontEndOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"app://localhost/", ":/frontend/index.html"},
      {"app://localhost", ":/frontend/index.html"},
      {"app://localhost/assets/index-abc.js", ":/frontend/assets/index-abc.js"},
      {"app://localhost/assets/index-abc.js?v=1#x", ":/frontend/assets/index-abc.js"},
  };
  for (const auto& [url, resource] : cases)
    EXPECT_EQ(app_resource_path(QUrl(url), ":/frontend"), QString(resource)) << url;

  // A path that climbs out of the front end (as the engine could hand it
  // over unnormalised) is refused.
  QUrl climbing("app://localhost/");
  climbing.setPath("/assets/../../qtwebchannel/qwebchannel.js", QUrl::DecodedMode);
  EXPECT_EQ(app_resource_path(climbing, ":/frontend"), QString());
}

TEST(ContentType, NamesTheMimeTypeAndACharsetForText) {
  testing::qt_test_app();
  const std::pair<const char*, const char*> cases[] = {
      {"/x/IMG_0001.JPG", "image/jpeg"},
      {"/x/pic.png", "image/png"},
      {"/x/pic.webp", "image/webp"},
      {"/x/index.html", "text/html; charset=utf-8"},
      {"/x/index-abc.css", "text/css; charset=utf-8"},
      {"/x/font.woff2", "font/woff2"},
      {"/x/no-extension-and-no-file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), QByteArray(type)) << path;
  const QByteArray script = content_type_for("/x/index-abc.js");
  EXPECT_TRUE(script.endsWith("javascript; charset=utf-8")) << script.constData();
}

}  // namespace
}  // namespace loupewise::shell
