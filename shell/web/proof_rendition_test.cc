#include "web/proof_rendition.h"

#include <gtest/gtest.h>

#include "library/library_test_support.h"
#include "web/picture_test_support.h"
#include "web/proof_source.h"
#include "web/url_schemes.h"

namespace loupewise::shell {
namespace {

// A width × height picture whose left half is red and right half blue.
Picture halves(int width, int height) {
  return painted(width, height, [&](int x, int) { return x < width / 2; });
}

class ProofRendererTest : public ::testing::Test {
 protected:
  ProofRendererTest()
      : renderer([this](const std::string& id) -> std::expected<std::string, std::string> {
          if (auto found = files.find(id); found != files.end()) return (dir.path() / found->second).string();
          return std::unexpected("No photo in the library has the id " + id);
        }) {}

  void add(const std::string& id, const std::string& name, const std::string& bytes) {
    loupewise::testing::write_file(dir.path() / name, bytes);
    files[id] = name;
  }

  loupewise::testing::TempDir dir;
  std::map<std::string, std::string> files;
  ProofRenderer renderer;
};

TEST_F(ProofRendererTest, ScalesTheLongSideToTheAskedSize) {
  add("a", "a.jpg", jpeg_of(halves(600, 400)));
  struct Case {
    int max;
    int width, height;
  };
  // Exact halvings come from the scaled decode alone; the rest are resampled.
  const Case cases[] = {{600, 600, 400}, {300, 300, 200}, {150, 150, 100}, {75, 75, 50},
                        {500, 500, 333}, {401, 401, 267}, {2000, 600, 400}, {1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    auto proof = renderer.render({"a", c.max, 80});
    ASSERT_TRUE(proof) << proof.error();
    const Picture picture = decoded(*proof);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    if (c.width > 4) {
      EXPECT_TRUE(red_at(picture, 1, c.height / 2));
      EXPECT_FALSE(red_at(picture, c.width - 2, c.height / 2));
    }
  }
}

TEST_F(ProofRendererTest, LowerQualityGivesFewerBytesOfTheSameSize) {
  add("a", "a.jpg", jpeg_of(halves(600, 400)));
  auto high = renderer.render({"a", 300, 95});
  auto low = renderer.render({"a", 300, 20});
  ASSERT_TRUE(high && low);
  EXPECT_LT(low->size(), high->size());
  EXPECT_EQ(decoded(*low).width, 300);
}

TEST_F(ProofRendererTest, AnOrientation6PreviewStaysUpright) {
  // Stored lying on its side: the red half shows at the top once turned.
  add("turned", "turned.jpg", with_orientation(jpeg_of(halves(600, 400)), 6));
  auto proof = renderer.render({"turned", 300, 85});
  ASSERT_TRUE(proof) << proof.error();
  const Picture picture = decoded(*proof);
  EXPECT_EQ(picture.width, 200);
  EXPECT_EQ(picture.height, 300);
  EXPECT_TRUE(red_at(picture, 100, 5));
  EXPECT_FALSE(red_at(picture, 100, 294));
}

TEST_F(ProofRendererTest, RefusesWhatItCannotMakeAProofOf) {
  add("png", "p.png", loupewise::testing::png_bytes(400));
  add("cut", "cut.jpg", jpeg_of(halves(600, 400)).substr(0, 100));
  add("gone", "gone.jpg", "");
  std::filesystem::remove(dir.path() / "gone.jpg");
  struct Case {
    const char* id;
    const char* says;
  };
  for (const Case& c : {Case{"png", "not a usable JPEG"}, Case{"cut", "not a usable JPEG"},
                        Case{"gone", "cannot be read"}, Case{"unknown", "No photo in the library has the id unknown"}}) {
    SCOPED_TRACE(c.id);
    auto proof = renderer.render({c.id, 300, 80});
    ASSERT_FALSE(proof);
    EXPECT_NE(proof.error().find(c.says), std::string::npos) << proof.error();
  }
}

TEST(ProofUrlTest, ReadsProofAddressesAndLeavesFileAddressesAlone) {
  struct Case {
    const char* url;
    bool proof;
    const char* error;  // nullptr: a valid request
  };
  const Case cases[] = {
      {"asset://localhost/%2Fhome%2Fana%2Fa.jpg", false, nullptr},
      {"asset://localhost/%2Fhome%2Fana%2Fa.jpg?thumbnail", false, nullptr},
      {"asset://localhost/proof/abc?max=1600&quality=85", true, nullptr},
      {"asset://localhost/proof/abc?max=0&quality=85", true, "size"},
      {"asset://localhost/proof/abc?max=1600&quality=101", true, "quality"},
      {"asset://localhost/proof/abc?max=1600", true, "quality"},
      {"asset://localhost/proof/?max=1600&quality=85", true, "names no photo"},
      {"asset://localhost/proof/a/b?max=1600&quality=85", true, "names no photo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto request = proof_request_of(QUrl(c.url));
    ASSERT_EQ(request.has_value(), c.proof);
    if (!c.proof) continue;
    if (c.error) {
      ASSERT_FALSE(*request);
      EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
    } else {
      ASSERT_TRUE(*request);
      EXPECT_EQ((*request)->asset_id, "abc");
      EXPECT_EQ((*request)->max_long_side, 1600);
      EXPECT_EQ((*request)->quality, 85);
    }
  }
}

class CatalogueProofSourceTest : public loupewise::testing::LibraryTest {};

TEST_F(CatalogueProofSourceTest, PrefersTheCachedPreviewAndOffersOnlyJpegs) {
  const auto folder = make_dir("shoot");
  loupewise::testing::write_file(folder / "a.jpg", jpeg_of(halves(64, 48)));
  loupewise::testing::write_file(folder / "b.png", loupewise::testing::png_bytes(64));
  const auto folder_id = scan_folder(folder);
  std::map<std::string, std::string> ids;
  for (const auto& asset : assets(folder_id)) ids[asset["fileName"]] = asset["id"];
  ASSERT_EQ(ids.size(), 2u);

  const auto lookup = catalogue_proof_sources(core_.db);
  EXPECT_EQ(lookup(ids["a.jpg"]), (folder / "a.jpg").string());
  const auto png = lookup(ids["b.png"]);
  ASSERT_FALSE(png);
  EXPECT_NE(png.error().find("b.png"), std::string::npos) << png.error();
  const auto unknown = lookup("no-such-id");
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().find("no-such-id"), std::string::npos);

  const auto preview = tmp_.path() / "preview.jpg";
  loupewise::testing::write_file(preview, jpeg_of(halves(32, 24)));
  exec("UPDATE photo_assets SET preview_cache_path = '" + preview.string() + "' WHERE id = '" + ids["a.jpg"] + "'");
  EXPECT_EQ(lookup(ids["a.jpg"]), preview.string());
  // A cached preview whose file went away falls back to the photo itself.
  std::filesystem::remove(preview);
  EXPECT_EQ(lookup(ids["a.jpg"]), (folder / "a.jpg").string());
}

}  // namespace
}  // namespace loupewise::shell

namespace loupewise::shell {
namespace {

TEST(ProofAnswerTest, AnswersTheJpegOrPlainTextSayingWhy) {
  loupewise::testing::TempDir dir;
  loupewise::testing::write_file(dir.path() / "a.jpg", jpeg_of(halves(120, 80)));
  ProofRenderer renderer([&dir](const std::string& id) -> std::expected<std::string, std::string> {
    if (id == "a") return (dir.path() / "a.jpg").string();
    return std::unexpected("No photo in the library has the id " + id);
  });
  struct Case {
    const char* url;
    const char* type;
    const char* says;  // in a text answer
  };
  for (const Case& c : {Case{"asset://localhost/proof/a?max=60&quality=80", "image/jpeg", nullptr},
                        Case{"asset://localhost/proof/b?max=60&quality=80", "text/plain", "the id b"},
                        Case{"asset://localhost/proof/a?max=60&quality=0", "text/plain", "quality"}}) {
    SCOPED_TRACE(c.url);
    AssetAnswer answer = answer_proof(renderer, QUrl(c.url));
    ASSERT_TRUE(answer.body);
    EXPECT_TRUE(answer.content_type.startsWith(c.type)) << answer.content_type.toStdString();
    const QByteArray body = answer.body->readAll();
    if (c.says) EXPECT_TRUE(body.contains(c.says)) << body.toStdString();
    else EXPECT_EQ(decoded(body.toStdString()).width, 60);
  }
}

}  // namespace
}  // namespace loupewise::shell
