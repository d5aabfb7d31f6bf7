#include "url_schemes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "qt_test_app.h"
#include "testing/temp_dir.h"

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

TEST(ExifThumbnailOf, ServesTheThumbnailBytesOfAJpegFile) {
  // SOI, APP1 "Exif" with a little-endian TIFF: an empty IFD0 linking to an
  // IFD1 whose two entries place a 4-byte JPEG right after it; then EOI.
  const QByteArray thumbnail = QByteArray::fromHex("FFD8FFD9");
  const QByteArray tiff = QByteArray::fromHex(
      "49492A0008000000"                      // header, IFD0 at 8
      "00000E000000"                          // IFD0: no entries, IFD1 at 14
      "0200"                                  // IFD1: two entries
      "01020400010000002C000000"              // thumbnail offset 44
      "020204000100000004000000"              // thumbnail length 4
      "00000000") + thumbnail;                // no next directory; the thumbnail at 44
  const QByteArray body = QByteArray("Exif", 4) + QByteArray(2, '\0') + tiff;
  QByteArray jpeg = QByteArray::fromHex("FFD8FFE1");
  jpeg.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
  jpeg.append(QByteArray::fromHex("FFD9"));

  loupewise::testing::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(folder + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  EXPECT_EQ(exif_thumbnail_of(write("camera.jpg", jpeg)), thumbnail);
  EXPECT_EQ(exif_thumbnail_of(write("plain.jpg", QByteArray::fromHex("FFD8FFDB0004AABBFFD9"))), QByteArray());
  EXPECT_EQ(exif_thumbnail_of(folder + "/missing.jpg"), QByteArray());
  EXPECT_EQ(exif_thumbnail_of(QString()), QByteArray());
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
