// The record and blob stores' contract, run against SQLite and files and
// against PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

#include "testing/temp_dir_test_support.h"
#include "tests/store_test_support.h"

namespace loupewise::proofing::testing {
namespace {

template <class Kind>
class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    auto options = Kind::make(&why);
    if (!options) GTEST_SKIP() << "PostgreSQL tests skipped: " << why;
    options_ = *options;
    auto opened = open_stores(dir_.path(), *options);
    ASSERT_TRUE(opened) << opened.error();
    stores_ = std::move(*opened);
    ASSERT_TRUE(db().add_user({"u1", "Ana@Example.com", "hash-1"}));
  }

  RecordStore& db() { return *stores_.records; }
  BlobStore& blobs() { return *stores_.blobs; }

  ProjectRecord project(const std::string& id, std::int64_t limit = 2) {
    ProjectRecord p;
    p.id = id;
    p.user_id = "u1";
    p.slug = "slug-" + id;
    p.name = "Project " + id;
    p.selection_limit = limit;
    p.source_folder_id = "folder";
    p.created_at = p.updated_at = 100;
    EXPECT_TRUE(db().insert_project(p));
    return p;
  }

  static PhotoRecord photo(const std::string& project_id, const std::string& id, const std::string& name,
                           std::optional<std::string> thumbnail = std::nullopt) {
    return PhotoRecord{id, project_id, name, "key-" + id, "etag-" + id, std::move(thumbnail), 10, 4, 3, 200,
                       "asset-" + id};
  }

  void add_photos(const std::string& project_id, int count) {
    for (int i = 0; i < count; ++i) {
      auto id = project_id + "-p" + std::to_string(i);
      ASSERT_TRUE(db().write_photo(photo(project_id, id, id + ".jpg"), 100));
    }
  }

  ::loupewise::testing::TempDir dir_;
  StoreOptions options_;
  Stores stores_;
};

using StoreKinds = ::testing::Types<SqliteStores, PostgresStores>;
TYPED_TEST_SUITE(RecordStoreTest, StoreKinds, StoreKindName);

TYPED_TEST(RecordStoreTest, UsersAreFoundWithoutRegardToCaseAndTakenEmailsRefused) {
  auto& db = this->db();
  EXPECT_EQ(db.add_user({"u2", "ana@example.COM", "x"}), Stored<bool>(false));
  auto found = db.find_user_by_email("ANA@example.com");
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->id, "u1");
  EXPECT_EQ((*found)->password_hash, "hash-1");
  EXPECT_EQ(db.record_failed_sign_in("u1", 5), Stored<int>(1));
  EXPECT_EQ(db.record_failed_sign_in("u1", 6), Stored<int>(2));
  auto users = db.list_users();
  ASSERT_TRUE(users && users->size() == 1);
  EXPECT_EQ((*users)[0].failed_sign_ins, 2);
  EXPECT_EQ((*users)[0].last_failed_sign_in_at, 6);
  EXPECT_EQ(db.set_password_hash("nobody", "h"), Stored<bool>(false));
}

TYPED_TEST(RecordStoreTest, AProjectKeepsItsExpiryAndDownloadSwitch) {
  auto p = this->project("p1");
  auto read = [&] {
    auto found = this->db().find_project("p1");
    EXPECT_TRUE(found && *found);
    return found && *found ? **found : ProjectRecord{};
  };
  EXPECT_EQ(read().expires_at, std::nullopt);
  EXPECT_FALSE(read().client_download);
  p.expires_at = 1'900'000'000'000;
  p.client_download = true;
  ASSERT_EQ(this->db().update_project(p), Stored<bool>(true));
  EXPECT_EQ(read().expires_at, 1'900'000'000'000);
  EXPECT_TRUE(read().client_download);
  p.expires_at.reset();
  p.client_download = false;
  ASSERT_EQ(this->db().update_project(p), Stored<bool>(true));
  EXPECT_EQ(read().expires_at, std::nullopt);
  EXPECT_FALSE(read().client_download);
}

TYPED_TEST(RecordStoreTest, ASubmissionQueuesItsMailOnceAndTheOutboxHandsEachMessageToOneSender) {
  auto& db = this->db();
  this->project("p1");
  MailRecord notice{"m1", "ana@example.com", "New selection", "text", 100, 0, 100};
  ASSERT_EQ(db.submit_project("p1", 100, notice), Stored<bool>(true));
  ASSERT_EQ(db.submit_project("p1", 101, MailRecord{"m2", "x@y", "again", "t", 101, 0, 101}), Stored<bool>(false));
  EXPECT_EQ(db.user_email("u1"), Stored<std::optional<std::string>>("Ana@Example.com"));
  EXPECT_EQ(db.user_email("nobody"), Stored<std::optional<std::string>>(std::nullopt));

  EXPECT_EQ(db.claim_mail(99, 1000, 10)->size(), 0u);  // not due yet
  auto first = db.claim_mail(200, 1000, 10);
  ASSERT_TRUE(first && first->size() == 1);  // the second submission queued nothing
  EXPECT_EQ((*first)[0].id, "m1");
  EXPECT_EQ((*first)[0].attempts, 1);
  EXPECT_EQ((*first)[0].body, "text");
  EXPECT_EQ(db.claim_mail(200, 1000, 10)->size(), 0u);  // held for the sender that claimed it
  ASSERT_TRUE(db.mail_failed("m1", 5000, "refused"));
  EXPECT_EQ(db.claim_mail(4999, 1000, 10)->size(), 0u);
  auto again = db.claim_mail(5000, 1000, 10);
  ASSERT_TRUE(again && again->size() == 1);
  EXPECT_EQ((*again)[0].attempts, 2);
  ASSERT_TRUE(db.mail_sent("m1"));
  EXPECT_EQ(db.claim_mail(1'000'000, 1000, 10)->size(), 0u);
}

TYPED_TEST(RecordStoreTest, ARefreshTokenIsExchangedOnceAndItsReuseEndsTheSignIn) {
  auto& db = this->db();
  ASSERT_TRUE(db.add_sign_in("s1", "u1", "a1", 1000, "r1", 5000, 10));
  auto access = db.find_access_token("a1");
  ASSERT_TRUE(access && *access);
  EXPECT_EQ((*access)->sign_in_id, "s1");
  EXPECT_EQ(db.list_users()->at(0).last_sign_in_at, 10);

  struct Case {
    const char* what;
    std::string old_refresh;
    std::int64_t now;
    RefreshOutcome outcome;
  };
  const Case cases[] = {
      {"unknown token", "nope", 20, RefreshOutcome::unknown},
      {"first exchange", "r1", 20, RefreshOutcome::rotated},
      {"the new token after its expiry", "r2", 9000, RefreshOutcome::expired},
      {"the exchanged token again", "r1", 30, RefreshOutcome::reused},
  };
  for (const auto& c : cases) {
    auto rotated = db.rotate_refresh_token(c.old_refresh, "a2", 2000, "r2", 6000, c.now);
    ASSERT_TRUE(rotated) << c.what << ": " << rotated.error();
    EXPECT_EQ(rotated->outcome, c.outcome) << c.what;
  }
  EXPECT_FALSE(db.find_access_token("a2")->has_value());
  EXPECT_FALSE(db.find_sign_in_user("s1")->has_value());
}

TYPED_TEST(RecordStoreTest, ConcurrentExchangesOfOneRefreshTokenRotateItOnce) {
  auto& db = this->db();
  ASSERT_TRUE(db.add_sign_in("s1", "u1", "a1", 1000, "r1", 5000, 10));
  std::atomic<int> rotated = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      auto n = std::to_string(i);
      auto result = db.rotate_refresh_token("r1", "a-" + n, 2000, "r-" + n, 6000, 20);
      if (result && result->outcome == RefreshOutcome::rotated) ++rotated;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(rotated.load(), 1);
}

TYPED_TEST(RecordStoreTest, PhotosAreInsertedReplacedByNameAndLimitedPerProject) {
  auto& db = this->db();
  this->project("p1");
  ASSERT_EQ(db.write_photo(this->photo("p1", "a", "a.jpg", "thumb-a"), 2)->outcome, PhotoWrite::inserted);
  ASSERT_EQ(db.write_photo(this->photo("p1", "b", "b.jpg"), 2)->outcome, PhotoWrite::inserted);
  EXPECT_EQ(db.write_photo(this->photo("p1", "c", "c.jpg"), 2)->outcome, PhotoWrite::project_full);
  auto replaced = db.write_photo(this->photo("p1", "a2", "a.jpg"), 2);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->outcome, PhotoWrite::replaced);
  EXPECT_EQ(replaced->photo.id, "a");
  EXPECT_EQ(replaced->old_blob_key, "key-a");
  EXPECT_EQ(replaced->old_thumbnail_key, "thumb-a");

  auto photos = db.list_photos("p1");
  ASSERT_TRUE(photos && photos->size() == 2);
  EXPECT_EQ((*photos)[0].id, "a");
  EXPECT_EQ((*photos)[0].blob_key, "key-a2");
  EXPECT_EQ((*photos)[0].asset_id, "asset-a2");  // the replacing upload's
  EXPECT_EQ((*photos)[1].id, "b");
  EXPECT_EQ(db.find_project("p1")->value().photo_count, 2);
  EXPECT_EQ(db.find_photo_by_blob("key-b")->value().id, "b");
  EXPECT_FALSE(db.find_photo_by_blob("key-a")->has_value());
  auto keys = db.all_blob_keys();
  ASSERT_TRUE(keys);
  std::ranges::sort(*keys);
  EXPECT_EQ(*keys, (std::vector<std::string>{"key-a2", "key-b"}));

  auto removed = db.remove_user("ana@example.com");
  ASSERT_TRUE(removed && *removed);
  std::ranges::sort(**removed);
  EXPECT_EQ(**removed, (std::vector<std::string>{"key-a2", "key-b"}));
  EXPECT_TRUE(db.all_blob_keys()->empty());
  EXPECT_FALSE(db.find_project("p1")->has_value());
}

TYPED_TEST(RecordStoreTest, PicksStopAtTheLimitAndFreezeOnSubmission) {
  auto& db = this->db();
  this->project("p1", 2);
  this->project("other");
  this->add_photos("p1", 3);
  this->add_photos("other", 1);
  struct Case {
    std::string photo;
    PickOutcome outcome;
  };
  const Case cases[] = {
      {"p1-p0", PickOutcome::picked},        {"p1-p0", PickOutcome::already_picked},
      {"other-p0", PickOutcome::no_such_photo}, {"p1-p1", PickOutcome::picked},
      {"p1-p2", PickOutcome::limit_reached},
  };
  for (const auto& c : cases) EXPECT_EQ(db.add_pick("p1", c.photo, "", 300), Stored<PickOutcome>(c.outcome)) << c.photo;
  EXPECT_EQ(db.list_picks("p1", std::nullopt), Stored<std::vector<std::string>>(std::vector<std::string>{"p1-p0", "p1-p1"}));
  EXPECT_EQ(db.submit_project("p1", 400), Stored<bool>(true));
  EXPECT_EQ(db.submit_project("p1", 401), Stored<bool>(false));
  EXPECT_EQ(db.add_pick("p1", "p1-p2", "", 402), Stored<PickOutcome>(PickOutcome::submitted));
  EXPECT_EQ(db.remove_pick("p1", "p1-p0", ""), Stored<bool>(false));
  EXPECT_EQ(db.list_picks("p1", std::nullopt)->size(), 2u);
  EXPECT_EQ(db.find_project("p1")->value().status, "submitted");
}

TYPED_TEST(RecordStoreTest, CommentsAreKeptPerPhotoAndPersonUntilSubmission) {
  auto& db = this->db();
  this->project("p1");
  this->project("other");
  this->add_photos("p1", 2);
  this->add_photos("other", 1);
  using Comments = Stored<std::vector<CommentRecord>>;
  struct Case {
    CommentRecord comment;
    CommentOutcome outcome;
  };
  const Case cases[] = {
      {{"p1-p1", "", "Crop tighter", 10}, CommentOutcome::saved},
      {{"p1-p0", "Bo", "For the album", 11}, CommentOutcome::saved},
      {{"p1-p0", "", "Too dark", 12}, CommentOutcome::saved},
      {{"p1-p0", "", "Brighter, please", 13}, CommentOutcome::saved},  // replaces the person's own
      {{"other-p0", "", "Not here", 14}, CommentOutcome::no_such_photo},
      {{"p1-p1", "", "", 15}, CommentOutcome::saved},  // removes it
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.set_comment("p1", c.comment), Stored<CommentOutcome>(c.outcome)) << c.comment.text;
  EXPECT_EQ(db.set_comment("missing", {"p1-p0", "", "x", 16}), Stored<CommentOutcome>(CommentOutcome::no_such_photo));
  const Comments kept(std::vector<CommentRecord>{{"p1-p0", "", "Brighter, please", 13}, {"p1-p0", "Bo", "For the album", 11}});
  EXPECT_EQ(db.list_comments("p1"), kept);
  EXPECT_EQ(db.list_comments("other"), Comments(std::vector<CommentRecord>{}));

  ASSERT_EQ(db.submit_project("p1", 20), Stored<bool>(true));
  EXPECT_EQ(db.set_comment("p1", {"p1-p0", "", "Later", 21}), Stored<CommentOutcome>(CommentOutcome::submitted));
  EXPECT_EQ(db.set_comment("p1", {"p1-p0", "", "", 22}), Stored<CommentOutcome>(CommentOutcome::submitted));
  EXPECT_EQ(db.list_comments("p1"), kept);
}

TYPED_TEST(RecordStoreTest, EachPersonPicksWithinTheLimitOnTheirOwnList) {
  auto& db = this->db();
  this->project("p1", 2);
  this->add_photos("p1", 3);
  using Ids = Stored<std::vector<std::string>>;
  struct Case {
    std::string person, photo;
    PickOutcome outcome;
  };
  const Case cases[] = {
      {"Ana", "p1-p0", PickOutcome::picked},        {"Ana", "p1-p1", PickOutcome::picked},
      {"Ana", "p1-p2", PickOutcome::limit_reached}, {"Bo", "p1-p1", PickOutcome::picked},
      {"Bo", "p1-p1", PickOutcome::already_picked}, {"Bo", "p1-p2", PickOutcome::picked},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db.add_pick("p1", c.photo, c.person, 300), Stored<PickOutcome>(c.outcome)) << c.person << c.photo;
  EXPECT_EQ(db.mark_pick("p1", "p1-p1", "Bo", true), Stored<MarkOutcome>(MarkOutcome::marked));
  EXPECT_EQ(db.remove_pick("p1", "p1-p1", "Bo"), Stored<bool>(true));  // the mark goes with the pick
  EXPECT_EQ(db.mark_pick("p1", "p1-p1", "Bo", true), Stored<MarkOutcome>(MarkOutcome::not_picked));
  EXPECT_EQ(db.mark_pick("p1", "p1-p1", "Ana", true), Stored<MarkOutcome>(MarkOutcome::marked));
  EXPECT_EQ(db.mark_pick("p1", "p1-p0", "Ana", true), Stored<MarkOutcome>(MarkOutcome::marked));
  EXPECT_EQ(db.mark_pick("p1", "p1-p0", "Ana", false), Stored<MarkOutcome>(MarkOutcome::marked));
  EXPECT_EQ(db.list_picks("p1", "Ana"), Ids(std::vector<std::string>{"p1-p0", "p1-p1"}));
  EXPECT_EQ(db.list_picks("p1", "Bo"), Ids(std::vector<std::string>{"p1-p2"}));
  EXPECT_EQ(db.list_picks("p1", std::nullopt), Ids(std::vector<std::string>{"p1-p0", "p1-p1", "p1-p2"}));
  EXPECT_EQ(db.list_people_picks("p1", std::nullopt),
            Stored<std::vector<PersonPick>>(std::vector<PersonPick>{{"Ana", "p1-p0"}, {"Ana", "p1-p1", true}, {"Bo", "p1-p2"}}));
  EXPECT_EQ(db.list_people_picks("p1", "Ana"),
            Stored<std::vector<PersonPick>>(std::vector<PersonPick>{{"Ana", "p1-p0"}, {"Ana", "p1-p1", true}}));
  EXPECT_EQ(db.list_people_picks("p1", ""), Stored<std::vector<PersonPick>>(std::vector<PersonPick>{}));
  ASSERT_EQ(db.submit_project("p1", 400), Stored<bool>(true));
  EXPECT_EQ(db.mark_pick("p1", "p1-p0", "Ana", true), Stored<MarkOutcome>(MarkOutcome::submitted));
}

TYPED_TEST(RecordStoreTest, ConcurrentPicksNeverPassTheLimit) {
  auto& db = this->db();
  this->project("p1", 5);
  this->add_photos("p1", 40);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = t; i < 40; i += 8) (void)db.add_pick("p1", "p1-p" + std::to_string(i), "", 300);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(db.list_picks("p1", std::nullopt)->size(), 5u);
}

TYPED_TEST(RecordStoreTest, ClientSessionsKeepTheNewestPerSourceAndEndWithANewCode) {
  auto& db = this->db();
  this->project("p1");
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(db.add_client_session("h" + std::to_string(i),
                                      {"id" + std::to_string(i), "p1", "addr", 100 + i, 1000}, 3));
  ASSERT_TRUE(db.add_client_session("other", {"id-other", "p1", "elsewhere", 100, 1000}, 3));
  const std::pair<const char*, bool> live[] = {{"h0", false}, {"h1", true}, {"h3", true}, {"other", true}};
  for (auto [hash, kept] : live) EXPECT_EQ(db.find_client_session(hash, 500)->has_value(), kept) << hash;
  EXPECT_FALSE(db.find_client_session("h3", 1000)->has_value());  // expired

  ASSERT_TRUE(db.set_access_code("p1", "ABC234", 600));
  EXPECT_FALSE(db.find_client_session("h3", 700)->has_value());
  EXPECT_EQ(db.find_project("p1")->value().access_code, "ABC234");
}

TYPED_TEST(RecordStoreTest, ASessionsReadsHoldItsProjectAndOnlyThatProjectsPhotos) {
  auto& db = this->db();
  auto p1 = this->project("p1");
  p1.expires_at = 5000;
  ASSERT_TRUE(db.update_project(p1));
  this->project("p2");
  ASSERT_TRUE(db.write_photo(this->photo("p1", "a", "a.jpg", "grid-a"), 10));
  ASSERT_TRUE(db.write_photo(this->photo("p2", "b", "b.jpg"), 10));
  ASSERT_TRUE(db.add_client_session("hash-1", {"s1", "p1", "addr", 100, 1000, "Ana"}, 3));

  auto opened = db.find_session_project("hash-1", 500);
  ASSERT_TRUE(opened && *opened);
  EXPECT_EQ((*opened)->project.slug, "slug-p1");
  EXPECT_EQ((*opened)->project.expires_at, 5000);
  EXPECT_EQ((*opened)->session.id, "s1");
  EXPECT_EQ((*opened)->session.person, "Ana");
  EXPECT_EQ((*opened)->session.expires_at, 1000);
  EXPECT_FALSE(db.find_session_project("hash-1", 1000)->has_value());  // expired
  EXPECT_FALSE(db.find_session_project("s1", 500)->has_value());       // an id is no token hash

  struct Case {
    const char* what;
    std::string session_id;
    std::string blob_key;
    std::int64_t now;
    bool session;
    std::optional<std::string> photo;
  };
  const Case cases[] = {
      {"the photo's bytes", "s1", "key-a", 500, true, "a"},
      {"its grid copy", "s1", "grid-a", 500, true, "a"},
      {"another project's photo", "s1", "key-b", 500, true, std::nullopt},
      {"no photo", "s1", "key-x", 500, true, std::nullopt},
      {"an expired session", "s1", "key-a", 1000, false, std::nullopt},
      {"an unknown session", "s9", "key-a", 500, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto media = db.find_session_media(c.session_id, c.blob_key, c.now);
    ASSERT_TRUE(media) << c.what;
    ASSERT_EQ(media->has_value(), c.session) << c.what;
    if (!c.session) continue;
    EXPECT_EQ((*media)->gallery_expires_at, 5000) << c.what;
    EXPECT_EQ((*media)->photo ? std::optional((*media)->photo->id) : std::nullopt, c.photo) << c.what;
  }
  ASSERT_TRUE(db.set_access_code("p1", "ABC234", 600));  // a new code ends the session
  EXPECT_FALSE(db.find_session_media("s1", "key-a", 700)->has_value());
  EXPECT_FALSE(db.find_session_project("hash-1", 700)->has_value());
}

TYPED_TEST(RecordStoreTest, AttemptsAndAccountFailuresAreCountedAndSweptAfterADay) {
  auto& db = this->db();
  for (std::int64_t at : {100, 200, 300}) ASSERT_TRUE(db.record_attempt("k", at));
  ASSERT_TRUE(db.record_attempt("other", 250));
  auto window = db.attempts_since("k", 150);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->count, 2);
  EXPECT_EQ(window->oldest_at, 200);
  EXPECT_EQ(db.attempts_since("none", 0)->count, 0);

  EXPECT_FALSE(db.account_failures("acct")->has_value());
  ASSERT_TRUE(db.record_account_failure("acct", 10));
  auto failures = db.record_account_failure("acct", 20);
  ASSERT_TRUE(failures);
  EXPECT_EQ(failures->count, 2);
  EXPECT_EQ(db.account_failures("acct")->value().last_at, 20);
  ASSERT_TRUE(db.clear_account_failures("acct"));
  EXPECT_FALSE(db.account_failures("acct")->has_value());
  ASSERT_TRUE(db.record_account_failure("acct", 30));

  const std::int64_t day = 86'400'000;
  EXPECT_EQ(db.purge_expired(250 + day), Stored<std::int64_t>(4));  // three attempts, the account
  EXPECT_EQ(db.attempts_since("k", 0)->count, 1);
}

TYPED_TEST(RecordStoreTest, HashSlotsAreHeldUpToTheCapacityUntilLeftOrTheirLeaseRunsOut) {
  auto& db = this->db();
  constexpr std::int64_t lease = 1000;
  EXPECT_EQ(db.enter_hash_slot("a", 100, lease, 2), Stored<bool>(true));
  EXPECT_EQ(db.enter_hash_slot("b", 200, lease, 2), Stored<bool>(true));
  EXPECT_EQ(db.enter_hash_slot("c", 300, lease, 2), Stored<bool>(false));
  ASSERT_TRUE(db.leave_hash_slot("a"));
  EXPECT_EQ(db.enter_hash_slot("c", 300, lease, 2), Stored<bool>(true));
  EXPECT_EQ(db.enter_hash_slot("d", 400, lease, 2), Stored<bool>(false));
  ASSERT_TRUE(db.leave_hash_slot("unknown"));  // leaving twice or never entered changes nothing
  EXPECT_EQ(db.enter_hash_slot("d", 400, lease, 2), Stored<bool>(false));
  // b's lease ends at 1200: from then on its place is free, c's still held.
  EXPECT_EQ(db.enter_hash_slot("d", 1199, lease, 2), Stored<bool>(false));
  EXPECT_EQ(db.enter_hash_slot("d", 1200, lease, 2), Stored<bool>(true));
  EXPECT_EQ(db.enter_hash_slot("e", 1200, lease, 2), Stored<bool>(false));
}

TYPED_TEST(RecordStoreTest, TwoConnectionsEnteringAtOnceNeverHoldMoreThanTheCapacity) {
  // The same records opened a second time, as a second process would.
  auto second = open_stores(this->dir_.path(), this->options_);
  ASSERT_TRUE(second) << second.error();
  RecordStore* stores[] = {&this->db(), second->records.get()};
  constexpr int capacity = 5;
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> entered = 0;
    std::latch start(16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        auto in = stores[t % 2]->enter_hash_slot("h" + std::to_string(round) + "-" + std::to_string(t), 100,
                                                 60'000, capacity);
        if (in && *in) ++entered;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(entered.load(), capacity) << "round " << round;
    for (int t = 0; t < 16; ++t) ASSERT_TRUE(this->db().leave_hash_slot("h" + std::to_string(round) + "-" + std::to_string(t)));
  }
}

TYPED_TEST(RecordStoreTest, TheFirstKeptSecretStays) {
  auto& db = this->db();
  EXPECT_EQ(db.kept_secret("media", "one"), Stored<std::string>("one"));
  EXPECT_EQ(db.kept_secret("media", "two"), Stored<std::string>("one"));
}

TYPED_TEST(RecordStoreTest, BlobsKeepEveryByteAndGoWhenRemoved) {
  auto& blobs = this->blobs();
  const std::string bytes("\xff\xd8\0\x01zero\0bytes\xff\xd9", 16);
  ASSERT_TRUE(blobs.put("aaaa0001", bytes));
  ASSERT_TRUE(blobs.put("bbbb0002", "x"));
  EXPECT_EQ(blobs.get("aaaa0001").value_or(""), bytes);
  auto keys = blobs.keys();
  ASSERT_TRUE(keys);
  std::ranges::sort(*keys);
  EXPECT_EQ(*keys, (std::vector<std::string>{"aaaa0001", "bbbb0002"}));
  ASSERT_TRUE(blobs.remove("aaaa0001"));
  ASSERT_TRUE(blobs.remove("aaaa0001"));
  EXPECT_FALSE(blobs.get("aaaa0001"));
}

}  // namespace
}  // namespace loupewise::proofing::testing
