// Photo uploads over real HTTP: only real JPEG within the limits is stored,
// a name uploaded again replaces its photo, media answers cache well, and
// large photos get a grid-sized copy that goes with them.
#include <chrono>
#include <set>

#include "catalog/sqlite.h"
#include "service/accounts.h"
#include "service/jpeg_check.h"
#include "tests/jpeg_test_support.h"
#include "service/sqlite_records.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

Settings small_limits() {
  Settings settings = fast_settings();
  settings.max_photo_bytes = 64 * 1024;
  settings.max_photos_per_project = 3;
  return settings;
}

class PhotoTest : public ::testing::Test {
 protected:
  json photos_of(const json& project, const std::string& cookie) {
    return body_of(server.client_send("GET", "/api/client/projects/" + project["slug"].get<std::string>(), cookie))
        ["photos"];
  }
  std::int64_t photo_count() {
    return body_of(server.send("GET", "/api/desktop/projects/" + id, token))["project"]["photoCount"];
  }

  TestServer server{small_limits()};
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token);
  std::string id = project["id"].get<std::string>();
};

TEST_F(PhotoTest, UploadStoresTheJpegAndServesItByItsPreviewUrl) {
  auto jpeg = make_jpeg(64, 48);
  auto answer = server.upload(token, id, jpeg, "DSC_0001.jpg");
  ASSERT_EQ(answer->status, 201) << answer->body;
  auto photo = body_of(answer)["photo"];
  EXPECT_EQ(photo["fileName"], "DSC_0001.jpg");
  EXPECT_EQ(photo["width"], 64);
  EXPECT_EQ(photo["height"], 48);
  EXPECT_EQ(photo_count(), 1);

  auto url = photo["previewUrl"].get<std::string>();
  ASSERT_TRUE(url.starts_with("/media/"));
  auto media = server.client().Get(url);  // the URL carries the sign-in's signed grant
  ASSERT_EQ(media->status, 200);
  EXPECT_EQ(media->body, jpeg);
  EXPECT_EQ(media->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(media->get_header_value("Cache-Control"), "private, max-age=3600");
  auto etag = media->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  auto again = server.client().Get(url, {{"If-None-Match", etag}});
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  auto path = url.substr(0, url.find('?'));
  EXPECT_EQ(server.client().Get(path, {{"Authorization", "Bearer " + token}})->body, jpeg);
  EXPECT_EQ(server.client().Get("/media/" + std::string(32, '0') + ".jpg" + url.substr(path.size()))->status, 404);
}

// Photo bytes need a grant a live session of the project signed for, or the
// owner's token; a new access code stops the client's URLs.
TEST_F(PhotoTest, MediaNeedsTheProjectsSessionOrItsOwner) {
  auto photo = body_of(server.upload(token, id, make_jpeg(64, 48), "a.jpg"))["photo"];
  auto cookie = server.client_cookie(token, project);
  auto client_url = photos_of(project, cookie)[0]["previewUrl"].get<std::string>();
  auto path = client_url.substr(0, client_url.find('?'));
  auto grant = client_url.substr(client_url.find("access=") + 7);
  auto other_token = server.signed_in_user("bob@example.com");
  auto tampered = grant;
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string url;
    httplib::Headers headers;
    int status;
  };
  const Case cases[] = {
      {"the client's URL", client_url, {}, 200},
      {"the desktop's URL", photo["previewUrl"], {}, 200},
      {"no grant", path, {}, 401},
      {"the session cookie alone", path, {{"Cookie", cookie}}, 401},
      {"a tampered grant", path + "?access=" + tampered, {}, 401},
      {"a grant with a later expiry", path + "?access=" + grant.replace(grant.find('.', 2) + 1, 1, "9"), {}, 401},
      {"another user's token", path, {{"Authorization", "Bearer " + other_token}}, 404},
  };
  for (const auto& c : cases) {
    auto answer = server.client().Get(c.url, c.headers);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    if (c.status != 200) EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name;
  }
  server.new_code(token, project);
  EXPECT_EQ(server.client().Get(client_url)->status, 401);
  EXPECT_EQ(server.client().Get(photo["previewUrl"].get<std::string>())->status, 200);
  ASSERT_EQ(server.send("DELETE", "/api/desktop/session", token)->status, 204);
  EXPECT_EQ(server.client().Get(photo["previewUrl"].get<std::string>())->status, 401);
}

TEST_F(PhotoTest, InvalidUploadsAreRefusedAndStoreNothing) {
  auto jpeg = make_jpeg(32, 32);
  std::string padded = jpeg + std::string(70 * 1024, '\0');
  struct Case {
    const char* name;
    httplib::MultipartFormDataItems items;
    int status;
  };
  auto form = [](std::string bytes, std::string name) {
    return httplib::MultipartFormDataItems{{"file", std::move(bytes), name, "image/jpeg"},
                                           {"originalFileName", name, "", ""}};
  };
  const Case cases[] = {
      {"not a JPEG", form("\x89PNG\r\n\x1a\n" + std::string(100, 'x'), "a.jpg"), 415},
      {"text", form("hello, this is not a photo", "a.jpg"), 415},
      {"truncated JPEG", form(jpeg.substr(0, jpeg.size() / 2), "a.jpg"), 415},
      {"too large", form(padded, "a.jpg"), 413},
      {"zero bytes", form("", "a.jpg"), 400},
      {"side above 8192", form(make_jpeg(8193, 1), "a.jpg"), 415},
      {"file field misnamed", {{"photo", jpeg, "a.jpg", "image/jpeg"}, {"originalFileName", "a.jpg", "", ""}}, 400},
      {"name field missing", {{"file", jpeg, "a.jpg", "image/jpeg"}}, 400},
      {"name misnamed", {{"file", jpeg, "a.jpg", "image/jpeg"}, {"filename", "a.jpg", "", ""}}, 400},
      {"name is a path", form(jpeg, "../a.jpg"), 400},
      {"name is dot-dot", form(jpeg, ".."), 400},
      {"name not UTF-8", form(jpeg, "caf\xe9.jpg"), 400},
      {"name with NUL", form(jpeg, std::string("a\0b.jpg", 7)), 400},
      {"name empty", form(jpeg, ""), 400},
      {"name too long", form(jpeg, std::string(300, 'n') + ".jpg"), 400},
  };
  for (const auto& c : cases) {
    auto answer = server.client().Post("/api/desktop/projects/" + id + "/photos",
                                       {{"Authorization", "Bearer " + token}}, c.items);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name;
  }
  auto json_body = server.send("POST", "/api/desktop/projects/" + id + "/photos", token, json{{"file", "x"}});
  EXPECT_EQ(json_body->status, 400);
  EXPECT_EQ(photo_count(), 0);
  EXPECT_EQ(server.photo_file_count(), 0u);
  // The service keeps serving.
  EXPECT_EQ(server.upload(token, id, jpeg, "a.jpg")->status, 201);
}

TEST_F(PhotoTest, AnUploadCarriesTheDesktopsAssetIdOrNone) {
  auto send = [&](const std::string& name, std::optional<std::string> asset_id) {
    httplib::MultipartFormDataItems form{{"file", make_jpeg(64, 48), name, "image/jpeg"}, {"originalFileName", name, "", ""}};
    if (asset_id) form.push_back({"assetId", *asset_id, "", ""});
    return server.client().Post("/api/desktop/projects/" + id + "/photos", {{"Authorization", "Bearer " + token}}, form);
  };
  auto with_id = send("a.jpg", "0b6f8a52-1c1e-4a57-9d1a-6a1f3c9e2b10");
  ASSERT_EQ(with_id->status, 201) << with_id->body;
  EXPECT_EQ(body_of(with_id)["photo"]["assetId"], "0b6f8a52-1c1e-4a57-9d1a-6a1f3c9e2b10");
  auto without = send("b.jpg", std::nullopt);
  ASSERT_EQ(without->status, 201) << without->body;
  EXPECT_TRUE(body_of(without)["photo"]["assetId"].is_null());
  for (const std::string bad : {std::string(), std::string("../etc"), std::string(65, 'a'), std::string("id with space")}) {
    auto refused = send("c.jpg", bad);
    EXPECT_EQ(refused->status, 400) << bad;
  }
  EXPECT_EQ(photo_count(), 2);
}

TEST_F(PhotoTest, UploadingANameAgainReplacesThePhotoAndKeepsItsPick) {
  auto first = body_of(server.upload(token, id, make_jpeg(40, 30, 1), "IMG_1.jpg"))["photo"];
  server.upload(token, id, make_jpeg(40, 30, 2), "IMG_2.jpg");
  auto cookie = server.client_cookie(token, project);
  auto slug = project["slug"].get<std::string>();
  ASSERT_EQ(server.client_send("PUT", "/api/client/projects/" + slug + "/picks/" + first["id"].get<std::string>(),
                               cookie)
                ->status,
            200);

  auto newer = make_jpeg(80, 60, 3);
  auto answer = server.upload(token, id, newer, "IMG_1.jpg");
  ASSERT_EQ(answer->status, 200) << answer->body;
  auto replaced = body_of(answer)["photo"];
  EXPECT_EQ(replaced["id"], first["id"]);
  EXPECT_EQ(replaced["width"], 80);
  EXPECT_NE(replaced["previewUrl"], first["previewUrl"]);
  EXPECT_EQ(photo_count(), 2);
  EXPECT_EQ(server.photo_file_count(), 2u);
  EXPECT_EQ(server.client().Get(first["previewUrl"].get<std::string>())->status, 404);
  EXPECT_EQ(server.client().Get(replaced["previewUrl"].get<std::string>())->body, newer);

  auto photos = photos_of(project, cookie);
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0]["id"], first["id"]);
  EXPECT_EQ(photos[0]["picked"], true);
}

TEST_F(PhotoTest, AProjectHoldsAtMostTheSetNumberOfPhotos) {
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(server.upload(token, id, make_jpeg(16, 16, i), "p" + std::to_string(i) + ".jpg")->status, 201);
  auto over = server.upload(token, id, make_jpeg(16, 16, 9), "p9.jpg");
  EXPECT_EQ(over->status, 409);
  EXPECT_FALSE(body_of(over).value("error", "").empty());
  EXPECT_EQ(server.photo_file_count(), 3u);
  // Replacing one of them is still allowed.
  EXPECT_EQ(server.upload(token, id, make_jpeg(16, 16, 7), "p1.jpg")->status, 200);
  EXPECT_EQ(photo_count(), 3);
}

TEST_F(PhotoTest, SelectionListsThePickedPhotosWithTheirOriginalNames) {
  auto a = body_of(server.upload(token, id, make_jpeg(16, 16, 1), "A 1.jpg"))["photo"];
  auto b = body_of(server.upload(token, id, make_jpeg(16, 16, 2), "相片.jpg"))["photo"];
  server.upload(token, id, make_jpeg(16, 16, 3), "C.jpg");
  auto cookie = server.client_cookie(token, project);
  auto picks = "/api/client/projects/" + project["slug"].get<std::string>() + "/picks/";
  server.client_send("PUT", picks + b["id"].get<std::string>(), cookie);
  server.client_send("PUT", picks + a["id"].get<std::string>(), cookie);

  auto selection = body_of(server.send("GET", "/api/desktop/projects/" + id + "/selection", token))["selection"];
  ASSERT_EQ(selection["photos"].size(), 2u);
  EXPECT_EQ(selection["photos"][0]["fileName"], "A 1.jpg");
  EXPECT_EQ(selection["photos"][1]["fileName"], "相片.jpg");
  EXPECT_EQ(selection["photos"][1]["previewUrl"], b["previewUrl"]);
}

// Files made to take the decoder's memory or time are judged by their header
// or stopped at the scan cap, quickly; ordinary progressive photos pass.
TEST(UploadBombTest, OversizedAndManyScanJpegsAreRefusedQuickly) {
  TestServer server;
  auto token = server.signed_in_user("ana@example.com");
  auto id = server.create_project(token)["id"].get<std::string>();
  struct Case {
    const char* name;
    std::string bytes;
    int status;
    std::string error;  // a part of the message
  };
  const auto small = make_progressive_jpeg(64, 64, 6);
  const Case cases[] = {
      {"progressive 18000 x 18000", with_declared_size(small, 18000, 18000), 415, "8192 pixels"},
      {"8192 x 2048 (16.8 megapixels)", with_declared_size(make_jpeg(64, 64), 8192, 2048), 415, "16 megapixels"},
      {"90 scans", make_progressive_jpeg(1024, 1024, 90), 415, "more than 32 scans"},
      {"progressive with 10 scans", make_progressive_jpeg(1024, 768, 10), 201, ""},
      {"4000 x 4000 baseline", make_jpeg(4000, 4000, 1), 201, ""},
  };
  for (const auto& c : cases) {
    auto started = std::chrono::steady_clock::now();
    auto answer = server.upload(token, id, c.bytes, std::string(c.name) + ".jpg");
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    EXPECT_NE(answer->body.find(c.error), std::string::npos) << c.name << ": " << answer->body;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
  }
  EXPECT_EQ(server.photo_file_count(), 4u);  // the two accepted photos and their grid copies
}

TEST(UploadBombTest, TheDecoderStopsAtItsMemoryCap) {
  // A progressive picture keeps all its coefficients: 2048 x 2048 x 3 x 2 bytes, 24 MB.
  const auto jpeg = make_progressive_colour_jpeg(2048, 2048);
  JpegLimits tight;
  tight.max_decoder_memory = 16L * 1024 * 1024;
  auto refused = decode_jpeg(jpeg, 8, tight);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("cannot be decoded"), std::string::npos) << refused.error();
  EXPECT_TRUE(decode_jpeg(jpeg, 8));
}

TEST(PhotoNameTest, NamesThatHideOrTurnTextAreRefusedAndNamesAreStoredNfc) {
  TestServer server;
  auto token = server.signed_in_user("ana@example.com");
  auto id = server.create_project(token)["id"].get<std::string>();
  const auto jpeg = make_jpeg(16, 16);
  for (const char* name : {"gpj.\u202eIMG.jpg", "a\u2066b\u2069.jpg", "zero\u200bwidth.jpg", "bom\ufeff.jpg",
                           "soft\u00adhyphen.jpg", "next\u0085line.jpg", "line\u2028break.jpg"}) {
    auto decoded = json::parse("\"" + std::string(name) + "\"").get<std::string>();
    auto answer = server.upload(token, id, jpeg, decoded);
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->status, 400) << name;
    EXPECT_NE(body_of(answer).value("error", "").find("invisible formatting characters"), std::string::npos) << name;
  }
  EXPECT_EQ(server.photo_file_count(), 0u);

  const std::string decomposed = "Cafe\xcc\x81.jpg", composed = "Caf\xc3\xa9.jpg";
  auto first = server.upload(token, id, jpeg, decomposed);
  ASSERT_EQ(first->status, 201) << first->body;
  EXPECT_EQ(body_of(first)["photo"]["fileName"], composed);
  auto again = server.upload(token, id, make_jpeg(16, 16, 1), composed);
  EXPECT_EQ(again->status, 200);  // the same name, so it replaces the photo
}

TEST(GridCopyTest, ALargePhotoGetsAGridCopyThatIsReplacedAndRemovedWithIt) {
  TestServer server;  // camera-sized previews need the default photo limit
  auto token = server.signed_in_user("ana@example.com");
  auto project = server.create_project(token);
  auto id = project["id"].get<std::string>();
  auto large = make_jpeg(2000, 1000, 1);
  auto photo = body_of(server.upload(token, id, large, "wide.jpg"))["photo"];
  auto small = body_of(server.upload(token, id, make_jpeg(64, 48), "small.jpg"))["photo"];
  EXPECT_EQ(small["thumbnailUrl"], small["previewUrl"]);  // small enough to show as it is
  auto grid_url = photo["thumbnailUrl"].get<std::string>();
  ASSERT_NE(grid_url, photo["previewUrl"].get<std::string>());
  EXPECT_EQ(server.photo_file_count(), 3u);

  auto grid = server.client().Get(grid_url);
  ASSERT_EQ(grid->status, 200);
  EXPECT_EQ(grid->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(grid->get_header_value("Cache-Control"), "private, max-age=3600");
  EXPECT_NE(grid->get_header_value("ETag"), server.client().Get(photo["previewUrl"].get<std::string>())
                                                ->get_header_value("ETag"));
  auto size = check_jpeg(grid->body);
  ASSERT_TRUE(size) << size.error();
  EXPECT_GE(size->width, 480);
  EXPECT_LT(size->width, 960);
  EXPECT_EQ(size->width, 2 * size->height);
  EXPECT_LT(grid->body.size(), large.size());
  auto listing = server.client_send("GET", "/api/client/projects/" + project["slug"].get<std::string>(),
                                    server.client_cookie(token, project));
  auto client_grid_url = body_of(listing)["photos"][0]["thumbnailUrl"].get<std::string>();
  EXPECT_EQ(client_grid_url.substr(0, client_grid_url.find('?')), grid_url.substr(0, grid_url.find('?')));

  // The start-up sweep keeps grid copies a row names.
  ASSERT_TRUE(remove_orphan_photos(server.stores()));
  EXPECT_EQ(server.client().Get(grid_url)->status, 200);

  // A replacement brings its own copy and the old one goes.
  auto replaced = body_of(server.upload(token, id, make_jpeg(1600, 1200, 2), "wide.jpg"))["photo"];
  EXPECT_NE(replaced["thumbnailUrl"], grid_url);
  EXPECT_EQ(server.client().Get(grid_url)->status, 404);
  EXPECT_EQ(server.client().Get(replaced["thumbnailUrl"].get<std::string>())->status, 200);
  EXPECT_EQ(server.photo_file_count(), 3u);

  ASSERT_TRUE(remove_user(server.service(), "ana@example.com"));
  EXPECT_EQ(server.photo_file_count(), 0u);
}

TEST(AssetIdTest, PhotosCarryTheDesktopsAssetIdAndOnesFromBeforeHaveNone) {
  ::loupewise::testing::TempDir dir;
  auto path = dir.path() / "proofing.db";
  auto make_photo = [](const std::string& id, const std::string& name, std::optional<std::string> asset_id) {
    PhotoRecord photo;
    photo.id = id;
    photo.project_id = "p1";
    photo.original_file_name = name;
    photo.blob_key = "blob-" + id;
    photo.etag = "tag";
    photo.asset_id = std::move(asset_id);
    return photo;
  };
  {
    auto records = SqliteRecords::open(path);
    ASSERT_TRUE(records);
    ASSERT_TRUE((*records)->add_user({"u1", "ana@example.com", "hash"}));
    ProjectRecord project;
    project.id = "p1";
    project.user_id = "u1";
    project.slug = "slug";
    project.name = "Wedding";
    ASSERT_TRUE((*records)->insert_project(project));
    ASSERT_TRUE((*records)->write_photo(make_photo("f1", "old.jpg", std::nullopt), 10));
  }
  {  // back to the shape data folders had before photos carried asset ids
    auto db = sql::open(path.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(sql::exec(db->get(), "ALTER TABLE photos DROP COLUMN asset_id; PRAGMA user_version = 2;"));
  }
  auto records = SqliteRecords::open(path);
  ASSERT_TRUE(records) << records.error();
  ASSERT_TRUE((*records)->write_photo(make_photo("f2", "new.jpg", "0b6f8a52-1c1e-4a57-9d1a-6a1f3c9e2b10"), 10));
  auto photos = (*records)->list_photos("p1");
  ASSERT_TRUE(photos);
  ASSERT_EQ(photos->size(), 2u);
  EXPECT_EQ((*photos)[0].asset_id, std::nullopt);
  EXPECT_EQ((*photos)[1].asset_id, "0b6f8a52-1c1e-4a57-9d1a-6a1f3c9e2b10");
  // A replacement keeps the photo and takes the id it is sent with.
  ASSERT_TRUE((*records)->write_photo(make_photo("f3", "old.jpg", "1f0e7c3a-aaaa-4bbb-8ccc-123456789abc"), 10));
  photos = (*records)->list_photos("p1");
  ASSERT_TRUE(photos);
  EXPECT_EQ((*photos)[0].id, "f1");
  EXPECT_EQ((*photos)[0].asset_id, "1f0e7c3a-aaaa-4bbb-8ccc-123456789abc");
}

TEST(GridCopyTest, ADatabaseFromBeforeGridCopiesOpensAndKeepsThem) {
  ::loupewise::testing::TempDir dir;
  auto path = dir.path() / "proofing.db";
  ASSERT_TRUE(SqliteRecords::open(path));
  {  // back to the shape data folders had before photos had grid copies
    auto db = sql::open(path.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(sql::exec(db->get(), "DROP INDEX photos_by_thumbnail; ALTER TABLE photos DROP COLUMN thumbnail_key; "
                                     "ALTER TABLE photos DROP COLUMN asset_id; PRAGMA user_version = 1;"));
  }
  auto records = SqliteRecords::open(path);
  ASSERT_TRUE(records) << records.error();
  auto& store = **records;
  ASSERT_TRUE(store.add_user({"u1", "ana@example.com", "hash"}));
  ProjectRecord project;
  project.id = "p1";
  project.user_id = "u1";
  project.slug = "slug";
  project.name = "Wedding";
  ASSERT_TRUE(store.insert_project(project));
  PhotoRecord photo;
  photo.id = "f1";
  photo.project_id = "p1";
  photo.original_file_name = "a.jpg";
  photo.blob_key = "aaaa";
  photo.thumbnail_key = "bbbb";
  photo.etag = "tag";
  ASSERT_TRUE(store.write_photo(photo, 10));
  auto found = store.find_photo_by_blob("bbbb");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->id, "f1");
  auto keys = store.all_blob_keys();
  ASSERT_TRUE(keys);
  EXPECT_EQ(std::set<std::string>(keys->begin(), keys->end()), (std::set<std::string>{"aaaa", "bbbb"}));
}

}  // namespace
}  // namespace loupewise::proofing::testing
