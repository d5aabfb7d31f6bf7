#include "web/url_schemes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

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

// A folder of files for asset requests.
class AssetFiles {
 public:
  QString path(const char* name) const { return folder_ + "/" + name; }
  QString write(const char* name, const QByteArray& bytes) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QString fifo(const char* name) const {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);
    return path(name);
  }
  // Lets a reader stuck on the FIFO at `fifo` go, so a faulty open fails the
  // test instead of hanging it.
  static void release_reader(const QString& fifo) {
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }

 private:
  loupewise::testing::TempDir dir_;
  QString folder_ = QString::fromStdString(dir_.path().string());
};

// A JPEG whose EXIF block holds `thumbnail`: SOI, APP1 "Exif" with a
// little-endian TIFF (an empty IFD0 linking to an IFD1 whose two entries
// place the thumbnail right after it), then EOI.
QByteArray jpeg_with_thumbnail(const QByteArray& thumbnail) {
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
  return jpeg.append(QByteArray::fromHex("FFD9"));
}

QByteArray body_of(AssetAnswer& answer) { return answer.body ? answer.body->readAll() : QByteArray(); }

TEST(AnswerAsset, ServesRegularFilesAndTheirThumbnails) {
  testing::qt_test_app();
  AssetFiles files;
  const QByteArray thumbnail = QByteArray::fromHex("FFD8FFD9");
  const QByteArray camera = jpeg_with_thumbnail(thumbnail);
  const QByteArray plain = QByteArray::fromHex("FFD8FFDB0004AABBFFD9");
  const QByteArray large = QByteArray(kAssetReadAhead + 1, '\0');
  struct Case {
    QString path;
    bool thumbnail;
    QByteArray type, body;
  };
  const Case cases[] = {
      {files.write("camera.jpg", camera), true, "image/jpeg", thumbnail},
      {files.path("camera.jpg"), false, "image/jpeg", camera},
      // A file without a thumbnail is served whole, as without the query.
      {files.write("plain.jpg", plain), true, "image/jpeg", plain},
      {files.write("notes.txt", "keep these"), false, "text/plain; charset=utf-8", "keep these"},
      {files.write("empty.png", ""), false, "image/png", ""},
      {files.write("large.bin", large), false, "application/octet-stream", large},
  };
  for (const Case& c : cases) {
    AssetAnswer answer = answer_asset(c.path, c.thumbnail);
    ASSERT_EQ(answer.error, QWebEngineUrlRequestJob::NoError) << c.path.toStdString();
    EXPECT_EQ(answer.content_type, c.type) << c.path.toStdString();
    EXPECT_TRUE(body_of(answer) == c.body) << c.path.toStdString();
  }
}

// FIFOs: see AssetSchemeHandler below, which asks on a worker thread.
TEST(AnswerAsset, AnswersNotFoundForAnythingButARegularFile) {
  testing::qt_test_app();
  AssetFiles files;
  QDir().mkpath(files.path("folder"));
  QLocalServer socket;
  ASSERT_TRUE(socket.listen(files.path("socket.jpg")));
  const std::pair<QString, const char*> cases[] = {
      {files.path("missing.jpg"), "missing"},
      {QString(), "no path"},
      {files.path("folder"), "folder"},
      {files.path("socket.jpg"), "socket"},
      {"/dev/null", "empty device"},
      {"/dev/zero", "endless device"},
  };
  for (const auto& [path, name] : cases)
    for (bool thumbnail : {false, true}) {
      AssetAnswer answer = answer_asset(path, thumbnail);
      EXPECT_EQ(answer.error, QWebEngineUrlRequestJob::UrlNotFound) << name;
      EXPECT_EQ(answer.body, nullptr) << name;
    }
}

TEST(AssetSchemeHandler, AnswersAFifoWithNotFoundWhileTheWindowKeepsAnswering) {
  testing::qt_test_app();
  AssetFiles files;
  const QString fifo = files.fifo("pipe.jpg");
  const QString photo = files.write("photo.jpg", QByteArray::fromHex("FFD8FFD9"));
  AssetSchemeHandler handler;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);

  std::vector<std::pair<std::string, QWebEngineUrlRequestJob::Error>> answers;
  QByteArray photo_body;
  const auto request = [&](const char* name, const QString& path, const QString& query = {}) {
    QUrl url("asset://localhost/" + QString::fromLatin1(QUrl::toPercentEncoding(path)));
    url.setQuery(query);
    handler.answer(url, [&, name](AssetAnswer answer) {
      if (answer.body) {
        EXPECT_EQ(answer.body->thread(), QThread::currentThread()) << "the body belongs to the GUI thread";
        photo_body = body_of(answer);
      }
      answers.emplace_back(name, answer.error);
    });
  };
  request("FIFO thumbnail", fifo, "thumbnail");
  request("FIFO", fifo);
  request("folder", files.path(""));
  request("photo thumbnail", photo, "thumbnail");
  const bool answered = testing::spin_until([&] { return answers.size() == 4 && ticks > 0; }, 5000);
  AssetFiles::release_reader(fifo);
  ASSERT_TRUE(answered) << answers.size() << " answers, " << ticks << " ticks";
  EXPECT_THAT(answers, ::testing::UnorderedElementsAre(
                           std::pair{std::string("FIFO thumbnail"), QWebEngineUrlRequestJob::UrlNotFound},
                           std::pair{std::string("FIFO"), QWebEngineUrlRequestJob::UrlNotFound},
                           std::pair{std::string("folder"), QWebEngineUrlRequestJob::UrlNotFound},
                           std::pair{std::string("photo thumbnail"), QWebEngineUrlRequestJob::NoError}));
  EXPECT_EQ(photo_body, QByteArray::fromHex("FFD8FFD9"));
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
