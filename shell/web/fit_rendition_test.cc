#include "web/fit_rendition.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "preview/jpeg_rendition.h"
#include "preview/picture_test_support.h"
#include "web/url_schemes.h"

namespace loupewise::shell {

using preview::decode_scaled;
using preview::encode_jpeg;
using preview::Picture;
using preview::decoded;
using preview::jpeg_of;
using preview::painted;
using preview::red_at;
using preview::with_orientation;
namespace {

// A width × height JPEG whose top-left quarter is red and the rest blue,
// so a turned picture shows where its corner went; turned by `orientation`.
QByteArray corner_jpeg(int width, int height, int orientation = 1) {
  const std::string jpeg = jpeg_of(painted(width, height, [&](int x, int y) { return x < width / 2 && y < height / 2; }));
  return QByteArray::fromStdString(orientation == 1 ? jpeg : with_orientation(jpeg, orientation));
}

// The picture an answer's body holds.
Picture picture_in(const QByteArray& body) { return decoded(std::string_view(body.constData(), body.size())); }

class FitRenditionTest : public ::testing::Test {
 protected:
  FitRenditionTest() { testing::qt_test_app(); }

  QString write(const char* name, const QByteArray& bytes) const {
    QFile file(QString::fromStdString((dir.path() / name).string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  AssetAnswer answer(const QString& path, Fit fit) { return answer_fitted_asset(cache, path, fit); }

  loupewise::testing::TempDir dir;
  RenditionCache cache;
};

TEST_F(FitRenditionTest, ScalesDownToFitAndServesWhatAlreadyFitsAsItIs) {
  const QByteArray small = corner_jpeg(800, 600);
  const QByteArray large = corner_jpeg(1600, 1200);
  const QByteArray odd = corner_jpeg(3000, 2000);
  const QByteArray turned = corner_jpeg(1200, 800, 6);
  const QByteArray text = "not a picture";
  struct Case {
    const char* name;
    QString path;
    Fit fit;
    QByteArray type;
    QByteArray as_is;  // the file's bytes when it is served unchanged
    Fit size;          // else the rendition's size
  };
  const Case cases[] = {
      {"smaller than the box", write("small.jpg", small), {1600, 1200}, "image/jpeg", small, {}},
      {"exactly the box", write("large.jpg", large), {1600, 1200}, "image/jpeg", large, {}},
      {"half the box", write("large.jpg", large), {800, 600}, "image/jpeg", {}, {800, 600}},
      // The height bounds it: 3000 × 1067 / 2000 would be 1600 wide.
      {"odd box", write("odd.jpg", odd), {1599, 1067}, "image/jpeg", {}, {1599, 1066}},
      {"odd box, tall", write("odd.jpg", odd), {333, 1000}, "image/jpeg", {}, {333, 222}},
      {"one pixel", write("odd.jpg", odd), {1, 1}, "image/jpeg", {}, {1, 1}},
      // Stored 1200 × 800 and turned a quarter: 800 × 1200 upright.
      {"orientation 6, upright fits", write("turned.jpg", turned), {900, 1300}, "image/jpeg", turned, {}},
      {"orientation 6, scaled", write("turned.jpg", turned), {400, 400}, "image/jpeg", {}, {267, 400}},
      {"not a JPEG", write("notes.txt", text), {10, 10}, "text/plain; charset=utf-8", text, {}},
  };
  for (const Case& c : cases) {
    AssetAnswer got = answer(c.path, c.fit);
    ASSERT_EQ(got.error, QWebEngineUrlRequestJob::NoError) << c.name;
    EXPECT_EQ(got.content_type, c.type) << c.name;
    const QByteArray body = got.body->readAll();
    if (!c.as_is.isEmpty()) {
      EXPECT_TRUE(body == c.as_is) << c.name;
      continue;
    }
    const Picture picture = picture_in(body);
    EXPECT_EQ(Fit(picture.width, picture.height), c.size) << c.name << ": " << picture.width << "x" << picture.height;
  }
}

TEST_F(FitRenditionTest, TurnsAnOrientation6PreviewUpright) {
  // Turned a quarter clockwise, the stored top-left corner shows top right.
  AssetAnswer got = answer(write("turned.jpg", corner_jpeg(1200, 800, 6)), {400, 400});
  const Picture picture = picture_in(got.body->readAll());
  ASSERT_EQ(picture.width, 267);
  EXPECT_TRUE(red_at(picture, picture.width - 20, 20));
  EXPECT_FALSE(red_at(picture, 20, 20));
  EXPECT_FALSE(red_at(picture, picture.width - 20, picture.height - 20));
}

TEST_F(FitRenditionTest, FailsClearlyForMissingFilesAndMalformedFits) {
  const QString picture = write("large.jpg", corner_jpeg(1600, 1200));
  EXPECT_EQ(answer(QString::fromStdString((dir.path() / "gone.jpg").string()), {100, 100}).error,
            QWebEngineUrlRequestJob::UrlNotFound);
  EXPECT_EQ(answer(QString::fromStdString(dir.path().string()), {100, 100}).error, QWebEngineUrlRequestJob::UrlNotFound);
  EXPECT_EQ(answer_fitted_asset(cache, picture, std::unexpected("bad fit")).error, QWebEngineUrlRequestJob::UrlInvalid);
}

TEST_F(FitRenditionTest, AChangedFileIsServedFromItsNewContent) {
  const QString path = write("photo.jpg", corner_jpeg(1600, 1200));
  AssetAnswer before = answer(path, {400, 400});
  EXPECT_EQ(picture_in(before.body->readAll()).height, 300);
  write("photo.jpg", corner_jpeg(1200, 1600));
  AssetAnswer after = answer(path, {400, 400});
  EXPECT_EQ(picture_in(after.body->readAll()).height, 400);
}

TEST(FitRequest, ReadsOnlyAStrictWidthByHeight) {
  const std::pair<const char*, std::optional<Fit>> good[] = {
      {"?fit=1600x1067", Fit{1600, 1067}},
      {"?fit=1x1", Fit{1, 1}},
      {"?fit=16384x16384", Fit{16384, 16384}},
  };
  for (const auto& [query, fit] : good) {
    const auto got = fit_request_of(QUrl(QString("asset://localhost/%2Fa.jpg") + query));
    ASSERT_TRUE(got && *got) << query;
    EXPECT_EQ(**got, *fit) << query;
  }
  const char* malformed[] = {"?fit=",          "?fit=1600",        "?fit=0x100",       "?fit=100x0",
                             "?fit=-5x100",    "?fit=+5x100",      "?fit=16385x100",   "?fit=99999999999x1",
                             "?fit=0100x100",  "?fit=100X100",     "?fit=100x100x100", "?fit=1.5x100",
                             "?fit=100%20x100", "?fit=1x1&fit=2x2", "?fit=ax100"};
  for (const char* query : malformed) {
    const auto got = fit_request_of(QUrl(QString("asset://localhost/%2Fa.jpg") + query));
    ASSERT_TRUE(got) << query;
    EXPECT_FALSE(*got) << query;
  }
  for (const char* query : {"", "?thumbnail", "?max=100&quality=80"})
    EXPECT_FALSE(fit_request_of(QUrl(QString("asset://localhost/%2Fa.jpg") + query))) << query;
}

// A rendition of `size` bytes, counted in `made`.
std::function<RenditionResult()> making(std::size_t size, std::atomic<int>& made) {
  return [size, &made]() -> RenditionResult {
    ++made;
    return std::make_shared<const Rendition>(Rendition{"image/jpeg", QByteArray(qsizetype(size), 'x')});
  };
}

RenditionKey key(int n) { return {{"/photos/" + std::to_string(n) + ".jpg", 1, 2, 3, 4}, {1600, 1000}}; }

TEST(RenditionCache, KeepsTheRecentlyUsedWithinItsByteBound) {
  RenditionCache cache(1000, 100);
  std::atomic<int> made = 0;
  for (int n = 1; n <= 6; ++n) cache.get_or_make(key(n), making(200, made));
  EXPECT_EQ(cache.bytes(), 1000u);
  cache.get_or_make(key(6), making(200, made));
  EXPECT_EQ(made, 6) << "the newest is kept";
  cache.get_or_make(key(1), making(200, made));
  EXPECT_EQ(made, 7) << "the oldest was dropped";
  EXPECT_LE(cache.bytes(), 1000u);
  // Larger than a quarter of the bound: handed out, not kept.
  const auto big = cache.get_or_make(key(9), making(400, made));
  ASSERT_TRUE(big);
  EXPECT_EQ((*big)->bytes.size(), 400);
  cache.get_or_make(key(9), making(400, made));
  EXPECT_EQ(made, 9);
  EXPECT_LE(cache.bytes(), 1000u);
}

TEST(RenditionCache, KeepsAtMostItsEntriesAndForgetsFailures) {
  RenditionCache cache(1'000'000, 2);
  std::atomic<int> made = 0;
  for (int n = 1; n <= 3; ++n) cache.get_or_make(key(n), making(10, made));
  cache.get_or_make(key(1), making(10, made));
  EXPECT_EQ(made, 4);
  EXPECT_EQ(cache.bytes(), 20u);
  auto failed = cache.get_or_make(key(5), [] { return RenditionResult(std::unexpected(QWebEngineUrlRequestJob::UrlNotFound)); });
  EXPECT_EQ(failed.error(), QWebEngineUrlRequestJob::UrlNotFound);
  cache.get_or_make(key(5), making(10, made));
  EXPECT_EQ(made, 5);
}

// Stepping back over a few hundred photos at a small viewer's size (about
// 90 KB a rendition) finds every rendition still kept.
TEST(RenditionCache, KeepsAFolderSweepOfViewerRenditionsByDefault) {
  RenditionCache cache;
  std::atomic<int> made = 0;
  constexpr int kPhotos = 300;
  for (int n = 0; n < kPhotos; ++n) cache.get_or_make(key(n), making(90 * 1024, made));
  for (int n = kPhotos - 1; n >= 0; --n) cache.get_or_make(key(n), making(90 * 1024, made));
  EXPECT_EQ(made, kPhotos);
}

TEST(RenditionCache, MakesARenditionOnceForRequestsAtTheSameTime) {
  RenditionCache cache;
  std::atomic<int> made = 0;
  auto slow = [&]() -> RenditionResult {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::make_shared<const Rendition>(Rendition{"image/jpeg", "picture"});
  };
  std::vector<std::thread> requests;
  std::atomic<int> answered = 0;
  for (int i = 0; i < 4; ++i)
    requests.emplace_back([&] {
      if (auto got = cache.get_or_make(key(1), slow); got && (*got)->bytes == "picture") ++answered;
    });
  for (auto& request : requests) request.join();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(answered, 4);
}

}  // namespace
}  // namespace loupewise::shell
