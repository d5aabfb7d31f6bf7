// migrate-to-postgresql: what a data folder held is in PostgreSQL afterwards,
// record for record and byte for byte, and a second run writes nothing.
#include "cli/migrate.h"
#include "tests/jpeg_test_support.h"
#include "tests/server_test_support.h"
#include "tests/store_test_support.h"

namespace loupewise::proofing::testing {
namespace {

// Every record a store shows through its interface, as text to compare.
json everything(RecordStore& records, BlobStore& blobs) {
  json out;
  const auto users = records.list_users().value();
  for (const auto& summary : users) {
    auto user = records.find_user_by_email(summary.email).value().value();
    json projects = json::array();
    const auto listed = records.list_projects(user.id).value();
    for (const auto& p : listed) {
      json photos = json::array();
      const auto stored = records.list_photos(p.id).value();
      for (const auto& photo : stored)
        photos.push_back({photo.id, photo.original_file_name, photo.blob_key, photo.thumbnail_key.value_or(""),
                          photo.etag, photo.width, photo.height, photo.created_at, photo.asset_id.value_or(""),
                          blobs.get(photo.blob_key).value()});
      projects.push_back({p.id, p.slug, p.name, p.status, p.access_code.value_or(""), p.selection_limit,
                          p.submitted_at.value_or(0), p.created_at, photos, records.list_picks(p.id, std::nullopt).value()});
    }
    out.push_back({user.id, user.email, user.password_hash, summary.failed_sign_ins, summary.last_sign_in_at.value_or(0),
                   projects});
  }
  out.push_back(records.kept_secret("media", "not this one").value());
  out.push_back(records.attempts_since("x", 0).value().count);
  return out;
}

TEST(MigrateTest, EveryRecordAndPhotoOfADataFolderReachesPostgresql) {
  std::string why;
  auto target = PostgresStores::make(&why);
  if (!target) GTEST_SKIP() << "PostgreSQL tests skipped: " << why;
  TestServer server;
  auto token = server.signed_in_user("ana@example.com");
  auto project = server.create_project(token, "Wedding", "folder-1", 2);
  std::vector<std::string> photo_ids;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    photo_ids.push_back(body_of(server.upload(token, project["id"], make_jpeg(1200, 800, name[0]), name))["photo"]["id"]);
  auto cookie = server.client_cookie(token, project);
  const std::string base = "/api/client/projects/" + project["slug"].get<std::string>();
  ASSERT_EQ(server.client_send("PUT", base + "/picks/" + photo_ids[1], cookie)->status, 200);
  ASSERT_EQ(server.client_send("POST", base + "/submit", cookie)->status, 200);
  server.create_project(token, "Portraits", "folder-2");
  ASSERT_EQ(server.unlock(project, "WRONG1")->status, 401);
  auto before = everything(*server.stores().records, *server.stores().blobs);

  auto migrated = migrate_to_postgresql(server.data_dir(), *target);
  ASSERT_TRUE(migrated) << migrated.error();
  EXPECT_EQ(migrated->photos, 6);  // three photos and their grid copies
  auto opened = open_stores(server.data_dir() / "unused", *target);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(everything(*opened->records, *opened->blobs), before);
  // The client's session and the desktop sign-in carry over too.
  TestServer moved(fast_settings(), {}, *target);
  EXPECT_EQ(moved.send("GET", "/api/desktop/projects", token)->status, 200);
  EXPECT_EQ(moved.client_send("GET", base, cookie)->status, 200);

  auto again = migrate_to_postgresql(server.data_dir(), *target);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().find("already holds users"), std::string::npos);
}

}  // namespace
}  // namespace loupewise::proofing::testing
