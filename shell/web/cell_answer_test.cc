// Cell pictures through the asset scheme: the request's form, and the
// answers the handler hands back from its own workers.
#include "web/cell_answer.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>

#include "preview/cell_picture.h"
#include "preview/picture_test_support.h"
#include "qt_test_support.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

TEST(CellRequest, ReadsOneSideAndRoundsItUpToAStep) {
  const std::pair<const char*, std::optional<std::expected<int, std::string>>> cases[] = {
      {"", std::nullopt},
      {"thumbnail", std::nullopt},
      {"cell=240", 240},
      {"cell=200", 240},
      {"cell=32", 160},
      {"cell=1024", 1024},
  };
  for (const auto& [query, want] : cases) {
    QUrl url("asset://localhost/%2Fp%2Fa.jpg");
    url.setQuery(query);
    EXPECT_EQ(cell_request_of(url), want) << query;
  }
  for (const char* malformed : {"cell=", "cell=31", "cell=1025", "cell=0240", "cell=-240", "cell=240px", "cell=240&cell=320"}) {
    QUrl url("asset://localhost/%2Fp%2Fa.jpg");
    url.setQuery(malformed);
    const auto got = cell_request_of(url);
    ASSERT_TRUE(got) << malformed;
    EXPECT_FALSE(*got) << malformed;
  }
}

// A preview cache in a temporary folder with its cell pictures; `write`
// puts a file there and answers its path.
class CellAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    ASSERT_TRUE(cache.initialize(host));
  }
  QString write(const char* name, const std::string& bytes) const {
    std::ofstream(tmp.path() / name, std::ios::binary) << bytes;
    return QString::fromStdString((tmp.path() / name).string());
  }

  loupewise::testing::TempDir tmp;
  loupewise::testing::FakeHost host{tmp.path()};
  preview::CacheRoot cache;
  preview::CellPictures cells{cache};
};

TEST_F(CellAnswer, TheHandlerAnswersCellsFromItsWorkersAndDropsCancelledOnes) {
  const QString photo =
      write("photo.jpg", preview::jpeg_of(preview::painted(1200, 800, [](int x, int) { return x < 600; })));
  const QString notes = write("notes.jpg", "not a picture");
  AssetSchemeHandler handler(nullptr, nullptr, &cells);

  std::map<std::string, AssetAnswer> answers;
  const auto request = [&](const char* name, const QString& path, const QString& query,
                           Cancelled cancelled = nullptr) {
    QUrl url("asset://localhost/" + QString::fromLatin1(QUrl::toPercentEncoding(path)));
    url.setQuery(query);
    handler.answer(url, [&, name](AssetAnswer answer) { answers[name] = std::move(answer); }, cancelled);
  };
  auto gave_up = std::make_shared<std::atomic<bool>>(true);
  request("cancelled", photo, "cell=480", gave_up);
  request("cell", photo, "cell=200");
  request("not a JPEG", notes, "cell=240");
  request("missing", photo + ".gone", "cell=240");
  request("malformed", photo, "cell=big");
  ASSERT_TRUE(testing::spin_until([&] { return answers.size() == 4; }, 10000)) << answers.size();

  ASSERT_TRUE(answers["cell"].body);
  EXPECT_EQ(answers["cell"].content_type, "image/jpeg");
  const QByteArray body = answers["cell"].body->readAll();
  const auto picture = preview::decoded(std::string_view(body.constData(), body.size()));
  EXPECT_EQ(picture.width, 240);
  EXPECT_EQ(picture.height, 160);
  EXPECT_EQ(answers["not a JPEG"].error, QWebEngineUrlRequestJob::RequestFailed);
  EXPECT_EQ(answers["missing"].error, QWebEngineUrlRequestJob::UrlNotFound);
  EXPECT_EQ(answers["malformed"].error, QWebEngineUrlRequestJob::UrlInvalid);
  EXPECT_FALSE(answers.contains("cancelled"));
  EXPECT_EQ(cells.made(), 1u);
}

TEST_F(CellAnswer, AFilmstripPictureOfALargeJpegWithoutAThumbnailIsItsSmallestCell) {
  // Noise does not compress: a large file for a modest picture.
  const std::string large = preview::jpeg_of(preview::painted(1500, 1000, [](int x, int y) { return (x * 7919 + y * 104729) % 3 == 0; }));
  ASSERT_GT(static_cast<qint64>(large.size()), kWholeThumbnailBytes);
  const std::string small = preview::jpeg_of(preview::painted(300, 200, [](int x, int) { return x < 150; }));
  struct Case {
    const char* name;
    QString path;
    preview::CellPictures* cells;
    int width;  // of the picture answered
  };
  const Case cases[] = {
      {"large JPEG", write("large.jpg", large), &cells, kFilmstripCell},
      {"small JPEG, whole", write("small.jpg", small), &cells, 300},
      {"large JPEG without the preview engine, whole", write("large2.jpg", large), nullptr, 1500},
  };
  for (const auto& c : cases) {
    AssetAnswer answer = answer_thumbnail(c.cells, c.path);
    ASSERT_TRUE(answer.body) << c.name;
    const QByteArray body = answer.body->readAll();
    EXPECT_EQ(preview::decoded(std::string_view(body.constData(), body.size())).width, c.width) << c.name;
  }
  EXPECT_EQ(answer_thumbnail(&cells, write("notes.jpg", std::string(600 * 1024, 'x'))).content_type, "image/jpeg");
  EXPECT_EQ(answer_thumbnail(&cells, "/no/such/file.jpg").error, QWebEngineUrlRequestJob::UrlNotFound);
}

TEST_F(CellAnswer, WithoutThePreviewEngineACellIsNotFound) {
  EXPECT_EQ(answer_cell(nullptr, "/any/preview.jpg", 240).error, QWebEngineUrlRequestJob::UrlNotFound);
}

}  // namespace
}  // namespace loupewise::shell
