// The proofing client and its commands against the real `loupewise-proofing
// serve` on a loopback port (and, for answers that service never gives, a
// small loopback server of the test's own).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

#include "library/library_test_support.h"
#include "proofing/http_exchange.h"
#include "preview/jpeg_rendition.h"
#include "proofing/service_client.h"
#include "proofing/web_copy.h"
#include "tests/child_service_test_support.h"
#include "tests/jpeg_test_support.h"
#include "testing/headless_process_test_support.h"

namespace loupewise::testing {
namespace {

using proofing::testing::ChildService;
using proofing::testing::make_jpeg;
using proofing::testing::run_command;

constexpr char kPassword[] = "correct horse";

// The service with one signed-in photographer; the client side of a
// project (unlock, pick, submit) as a browser would do it.
class Service {
 public:
  explicit Service(const std::filesystem::path& data_dir) : service_(prepared(data_dir)) {
    auto answer = client().Post("/api/desktop/session", Json{{"email", "ana@example.com"}, {"password", kPassword}}.dump(),
                                "application/json");
    if (!answer || answer->status != 200) throw std::runtime_error("sign-in failed");
    token_ = Json::parse(answer->body)["accessToken"];
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(service_.port()); }
  const std::string& token() const { return token_; }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", service_.port());
    client.set_read_timeout(20, 0);
    return client;
  }

  // Sends a desktop request with the photographer's token.
  Json desktop(const std::string& method, const std::string& path, const Json& body = nullptr) {
    httplib::Headers headers{{"Authorization", "Bearer " + token_}};
    auto c = client();
    httplib::Result answer = method == "GET" ? c.Get(path, headers) : c.Post(path, headers, body.dump(), "application/json");
    if (!answer) throw std::runtime_error("desktop request failed");
    return Json::parse(answer->body, nullptr, false);
  }

  // Picks every photo of the project on the client side as `name`, comments
  // the first when `comment` is given, and submits.
  void client_picks_all(const std::string& slug, const std::string& code, const std::string& name = "",
                        const std::string& comment = "") {
    const httplib::Headers origin{{"Origin", base_url()}};
    auto c = client();
    auto unlocked = c.Post("/api/client/projects/" + slug + "/unlock", origin, Json{{"code", code}, {"name", name}}.dump(),
                           "application/json");
    ASSERT_TRUE(unlocked && unlocked->status == 200) << (unlocked ? unlocked->body : "no answer");
    auto cookie = unlocked->get_header_value("Set-Cookie");
    httplib::Headers session{{"Origin", base_url()}, {"Cookie", cookie.substr(0, cookie.find(';'))}};
    auto project = c.Get("/api/client/projects/" + slug, session);
    ASSERT_TRUE(project && project->status == 200);
    const Json listed = Json::parse(project->body);
    for (const auto& photo : listed["photos"]) {
      auto picked = c.Put("/api/client/projects/" + slug + "/picks/" + photo["id"].get<std::string>(), session, "", "text/plain");
      ASSERT_TRUE(picked && picked->status / 100 == 2) << (picked ? picked->body : "no answer");
    }
    if (!comment.empty()) {
      auto said = c.Put("/api/client/projects/" + slug + "/comments/" + listed["photos"][0]["id"].get<std::string>(),
                        session, Json{{"text", comment}}.dump(), "application/json");
      ASSERT_TRUE(said && said->status == 200) << (said ? said->body : "no answer");
    }
    auto submitted = c.Post("/api/client/projects/" + slug + "/submit", session, "", "text/plain");
    ASSERT_TRUE(submitted && submitted->status / 100 == 2) << (submitted ? submitted->body : "no answer");
  }

 private:
  static const std::filesystem::path& prepared(const std::filesystem::path& data_dir) {
    auto added = run_command({"add-user", "--data-dir", data_dir.string(), "ana@example.com"}, std::string(kPassword) + "\n");
    if (added.exit_code != 0) throw std::runtime_error("add-user failed: " + added.output);
    return data_dir;
  }

  ChildService service_;
  std::string token_;
};

class ProofingClientTest : public LibraryTest {
 protected:
  ProofingClientTest() : service_(make_dir("service")) { host_.set_proofing(service_.base_url(), {service_.token()}); }

  // A folder of camera files; a RAW gets `preview` as its cached preview.
  std::string folder_with(const std::vector<std::pair<std::string, std::string>>& files, const std::string& name = "shoot") {
    auto dir = make_dir(name);
    for (const auto& [file, bytes] : files) write_file(dir / file, bytes);
    return scan_folder(dir);
  }
  // Points a RAW at a preview file holding `bytes`.
  void give_preview(const std::string& folder_id, const std::string& file_name, const std::string& bytes) {
    auto path = make_dir("previews") / (file_name + ".jpg");
    write_file(path, bytes);
    exec("UPDATE photo_assets SET preview_cache_path = '" + path.string() + "' WHERE folder_id = '" + folder_id +
         "' AND file_name = '" + file_name + "'");
  }
  std::string asset_id(const std::string& folder_id, const std::string& file_name) {
    return scalar("SELECT id FROM photo_assets WHERE folder_id = ?1 AND file_name = ?2", {folder_id, file_name});
  }
  Json upload(const std::string& folder_id) {
    return ok("proofing_upload_folder", {{"folderId", folder_id}, {"projectName", "Wedding"}, {"selectionLimit", 10}});
  }
  // The synced selection of the folder.
  Json synced(const std::string& folder_id) {
    const Json answer = ok("proofing_sync");
    for (const auto& folder : answer["folders"])
      if (folder["folderId"] == folder_id) return folder["selection"];
    return nullptr;
  }

  Service service_;
};

TEST_F(ProofingClientTest, UploadSendsEachPhotoOnceWithItsAssetIdAndSyncMapsPicksBackByIt) {
  const std::string jpeg = make_jpeg(64, 48, 1);
  const std::string folder = folder_with({{"IMG_0001.CR3", "raw"}, {"IMG_0001.JPG", make_jpeg(64, 48, 2)},
                                          {"IMG_0002.JPG", make_jpeg(64, 48, 3)}, {"IMG_0003.CR3", "raw"},
                                          {"IMG_0003.NEF", "raw"}, {"IMG_0004.CR3", "raw"}});
  give_preview(folder, "IMG_0001.CR3", jpeg);
  give_preview(folder, "IMG_0003.CR3", make_jpeg(64, 48, 4));
  give_preview(folder, "IMG_0003.NEF", make_jpeg(64, 48, 5));
  give_preview(folder, "IMG_0004.CR3", "not a JPEG at all");

  Json result = upload(folder);
  // The pair goes once, the two RAWs of one stem both go, the broken preview is left out.
  EXPECT_EQ(result["uploaded"], 4);
  EXPECT_EQ(result["skipped"], 1);
  ASSERT_TRUE(result["code"].is_string());
  auto progress = events("proofing://upload-progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["processed"], 4);

  service_.client_picks_all(result["slug"], result["code"]);
  Json selection = synced(folder);
  ASSERT_TRUE(selection.is_object());
  EXPECT_TRUE(selection["submitted"].get<bool>());
  std::map<std::string, std::string> by_name;
  for (const auto& photo : selection["photos"]) {
    EXPECT_EQ(photo["assetId"], photo["localAssetId"]);
    EXPECT_TRUE(photo["previewUrl"].get<std::string>().starts_with(service_.base_url() + "/")) << photo;
    by_name[photo["fileName"]] = photo["localAssetId"];
  }
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name["IMG_0001.jpg"], asset_id(folder, "IMG_0001.CR3"));
  EXPECT_EQ(by_name["IMG_0002.jpg"], asset_id(folder, "IMG_0002.JPG"));
  std::set<std::string> stem3;
  for (const auto& [name, id] : by_name)
    if (name.starts_with("IMG_0003")) stem3.insert(id);
  EXPECT_EQ(stem3, (std::set<std::string>{asset_id(folder, "IMG_0003.CR3"), asset_id(folder, "IMG_0003.NEF")}));

  // The catalogue keeps the link the upload made and the selection the sync brought.
  Json picks = ok("proofing_picks");
  EXPECT_EQ(picks["links"][folder], Json({{"projectId", result["projectId"]}, {"slug", result["slug"]}, {"code", result["code"]}}));
  Json kept = picks["selections"][folder];
  EXPECT_TRUE(kept["syncedAt"].is_string());
  kept.erase("syncedAt");
  EXPECT_EQ(kept, selection);
}

TEST_F(ProofingClientTest, SyncBringsCommentsAndEachPersonsPicksAndSaysWhenASelectionIsNew) {
  const std::string folder = folder_with({{"IMG_0001.JPG", make_jpeg(64, 48, 1)}, {"IMG_0002.JPG", make_jpeg(64, 48, 2)}});
  Json result = upload(folder);
  service_.client_picks_all(result["slug"], result["code"], "Mia", "Warmer, <b>please</b>");
  Json answer = ok("proofing_sync");
  ASSERT_EQ(answer["folders"].size(), 1u);
  EXPECT_TRUE(answer["folders"][0]["newSelection"].get<bool>());
  Json selection = answer["folders"][0]["selection"];
  ASSERT_EQ(selection["comments"].size(), 1u);
  EXPECT_EQ(selection["comments"][0]["person"], "Mia");
  EXPECT_EQ(selection["comments"][0]["text"], "Warmer, <b>please</b>");
  EXPECT_EQ(selection["comments"][0]["photoId"], selection["photos"][0]["id"]);
  ASSERT_EQ(selection["people"].size(), 1u);
  EXPECT_EQ(selection["people"][0]["name"], "Mia");
  EXPECT_EQ(selection["people"][0]["photoIds"].size(), 2u);
  EXPECT_TRUE(selection["submittedAt"].is_number_integer());
  // Kept in the catalogue with the picks; the next sync brings nothing new.
  EXPECT_EQ(ok("proofing_picks")["selections"][folder]["comments"], selection["comments"]);
  EXPECT_FALSE(ok("proofing_sync")["folders"][0]["newSelection"].get<bool>());
}

TEST_F(ProofingClientTest, TheGalleryExpiryAndDownloadSwitchAreSetFromTheApp) {
  const std::string folder = folder_with({{"IMG_0001.JPG", make_jpeg(64, 48, 1)}});
  upload(folder);
  Json project = ok("proofing_gallery_options", {{"folderId", folder}, {"expiresAt", 1'900'000'000'000}, {"clientDownload", true}});
  EXPECT_EQ(project["expiresAt"], 1'900'000'000'000);
  EXPECT_EQ(project["clientDownload"], true);
  EXPECT_EQ(ok("proofing_folder_project", {{"folderId", folder}})["expiresAt"], 1'900'000'000'000);
  project = ok("proofing_gallery_options", {{"folderId", folder}, {"expiresAt", nullptr}, {"clientDownload", false}});
  EXPECT_EQ(project["expiresAt"], nullptr);
  EXPECT_EQ(project["clientDownload"], false);
  for (const Json& bad : {Json{{"folderId", folder}, {"expiresAt", "soon"}, {"clientDownload", false}},
                          Json{{"folderId", folder}, {"expiresAt", -1}, {"clientDownload", false}},
                          Json{{"folderId", folder}, {"expiresAt", nullptr}, {"clientDownload", "yes"}}})
    EXPECT_FALSE(error("proofing_gallery_options", bad).empty()) << bad.dump();
}

TEST_F(ProofingClientTest, UploadingAgainSendsOnlyWhatTheProjectLacksAndRegenerateGivesANewCode) {
  auto dir = make_dir("again");
  write_file(dir / "IMG_0002.JPG", make_jpeg(64, 48, 3));
  const std::string folder = scan_folder(dir);
  auto plan = [&] { return ok("proofing_upload_plan", {{"folderId", folder}}); };
  Json before = plan();
  EXPECT_TRUE(before["project"].is_null());
  EXPECT_EQ(before["pending"], 1);
  EXPECT_EQ(before["onWebsite"], 0);
  Json first = upload(folder);
  EXPECT_EQ(first["uploadedNames"], Json::array({"IMG_0002.jpg"}));
  EXPECT_EQ(error("proofing_upload_folder", {{"folderId", folder}, {"projectName", ""}, {"selectionLimit", 1}}),
            "NO_PREVIEWS");

  write_file(dir / "IMG_0003.JPG", make_jpeg(64, 48, 4));
  ok("start_folder_scan", {{"folderId", folder}});
  Json between = plan();
  EXPECT_EQ(between["project"]["id"], first["projectId"]);
  EXPECT_EQ(between["pending"], 1);
  EXPECT_EQ(between["onWebsite"], 1);
  Json second = upload(folder);
  EXPECT_EQ(second["projectId"], first["projectId"]);
  EXPECT_EQ(second["uploadedNames"], Json::array({"IMG_0003.jpg"}));
  EXPECT_EQ(second["alreadyOnline"], 1);

  Json project = ok("proofing_folder_project", {{"folderId", folder}});
  EXPECT_EQ(project["id"], first["projectId"]);
  EXPECT_EQ(project["activeAccessCode"]["code"], second["code"]);
  Json renewed = ok("proofing_regenerate_code", {{"folderId", folder}});
  EXPECT_NE(renewed["code"], second["code"]);
  EXPECT_EQ(ok("proofing_picks")["links"][folder]["code"], renewed["code"]);
  EXPECT_EQ(error("proofing_regenerate_code", {{"folderId", "no-such-folder"}}), "PROJECT_NOT_FOUND");
  EXPECT_TRUE(ok("proofing_folder_project", {{"folderId", "no-such-folder"}}).is_null());
}

TEST_F(ProofingClientTest, PhotosUploadedWithoutAnIdAreMappedByStemPreferringTheRaw) {
  // The JPEG sorts before the RAW, so only the preference picks the RAW.
  const std::string folder = folder_with({{"IMG_0007.RAF", "raw"}, {"IMG_0007.JPG", make_jpeg(64, 48, 7)}});
  Json project = service_.desktop("POST", "/api/desktop/projects",
                                  {{"name", "Old"}, {"selectionLimit", 5}, {"sourceFolderId", folder}, {"sourceFolderPath", "/x"}});
  const std::string project_id = project["project"]["id"];
  httplib::MultipartFormDataItems form{{"file", make_jpeg(64, 48, 8), "IMG_0007.jpg", "image/jpeg"},
                                       {"originalFileName", "IMG_0007.jpg", "", ""}};
  auto sent = service_.client().Post("/api/desktop/projects/" + project_id + "/photos",
                                     {{"Authorization", "Bearer " + service_.token()}}, form);
  ASSERT_TRUE(sent && sent->status == 201) << (sent ? sent->body : "no answer");
  Json code = service_.desktop("POST", "/api/desktop/projects/" + project_id + "/access-code");
  service_.client_picks_all(code["slug"], code["code"]);

  Json selection = synced(folder);
  ASSERT_EQ(selection["photos"].size(), 1u);
  EXPECT_TRUE(selection["photos"][0]["assetId"].is_null());
  EXPECT_EQ(selection["photos"][0]["localAssetId"], asset_id(folder, "IMG_0007.RAF"));
}

TEST_F(ProofingClientTest, ARefusedTokenIsRefreshedOnceAndTheRequestSentAgain) {
  const std::string folder = folder_with({{"IMG_0002.JPG", make_jpeg(64, 48, 3)}});
  host_.set_proofing(service_.base_url(), {"stale-token", service_.token()});
  EXPECT_TRUE(ok("proofing_folder_project", {{"folderId", folder}}).is_null());
  EXPECT_EQ(host_.proofing_refreshes(), 1);

  host_.set_proofing(service_.base_url(), {"stale-token", "still-stale"});
  const std::string text = error("proofing_folder_project", {{"folderId", folder}});
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find("Request failed"), std::string::npos) << "the service's own error text: " << text;
  EXPECT_EQ(host_.proofing_refreshes(), 2);

  host_.set_proofing(service_.base_url(), {});
  EXPECT_EQ(error("proofing_sync"), "Not signed in");
}

TEST_F(ProofingClientTest, NothingToUploadFailsWithNoPreviews) {
  const std::string folder = folder_with({{"IMG_0009.CR3", "raw"}});
  EXPECT_EQ(error("proofing_upload_folder", {{"folderId", folder}, {"projectName", ""}, {"selectionLimit", 1}}),
            "NO_PREVIEWS");
}

// A loopback server that answers every request with a fixed status and body.
class FixedAnswerServer {
 public:
  FixedAnswerServer(int status, std::string body, std::string type = "application/json") {
    server_.Get(".*", [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, type);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FixedAnswerServer() {
    server_.stop();
    thread_.join();
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(ProofingServiceClient, AnswersThatAreNotUsableEndInTheirTexts) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string error_starts;  // empty: the request succeeds with an empty object
  };
  const std::vector<Case> cases = {
      {"5xx with an error", 503, R"({"error":"Service paused"})", "Service paused"},
      {"5xx not JSON", 502, "<html>Bad gateway</html>", "Request failed (502)"},
      {"success not JSON", 200, "<html>hello</html>", ""},
      {"oversized", 200, std::string(5u * 1024 * 1024, ' '), "The proofing service's answer was refused: The answer is larger"},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixedAnswerServer server(c.status, c.body);
    FakeHost host(tmp.path());
    host.set_proofing(server.base_url() + "/", {"token"});
    proofing::ServiceClient client(host, "en");
    auto answer = client.send({"GET", "/api/desktop/projects"});
    if (c.error_starts.empty()) {
      ASSERT_TRUE(answer) << answer.error().message;
      EXPECT_EQ(*answer, Json::object());
    } else {
      ASSERT_FALSE(answer);
      EXPECT_TRUE(answer.error().message.starts_with(c.error_starts)) << answer.error().message;
    }
  }
}

TEST(ProofingWebCopy, APictureThatIsNotAJpegOrTooLargeOrNotOnTheServiceIsRefusedAndNothingStored) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string error_starts;
  };
  const std::vector<Case> cases = {
      {"not a JPEG", 200, "<html>not a picture</html>", "The picture from the proofing service is not a JPEG"},
      {"too large", 200, std::string(9u * 1024 * 1024, 'x'), "The answer is larger than 8388608 bytes"},
      {"a failure", 404, "gone", "Request failed (404)"},
  };
  TempDir tmp;
  const auto previews = tmp.path() / "previews";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixedAnswerServer server(c.status, c.body, "image/jpeg");
    auto copy = proofing::web_copy(server.base_url(), server.base_url() + "/media/p1?grant=x", previews);
    ASSERT_FALSE(copy);
    EXPECT_TRUE(copy.error().starts_with(c.error_starts)) << copy.error();
    EXPECT_FALSE(std::filesystem::exists(previews) && !std::filesystem::is_empty(previews));
  }
  FixedAnswerServer server(200, proofing::testing::make_jpeg(32, 24, 1), "image/jpeg");
  for (const std::string& url : std::vector<std::string>{"http://127.0.0.1:9/media/p1", server.base_url() + "evil/media/p1"})
    EXPECT_EQ(proofing::web_copy(server.base_url(), url, previews).error(), "The picture is not on the proofing service") << url;
}

TEST(ProofingServiceClient, AnUnreachableServiceIsNamedInTheFailure) {
  TempDir tmp;
  FakeHost host(tmp.path());
  // A port nothing listens on: bound once by the test, then closed.
  int port = 0;
  {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    ::close(sock);
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  host.set_proofing(base, {"token"});
  proofing::ServiceClient client(host, "zh-CN");
  auto answer = client.send({"GET", "/api/desktop/projects"});
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().message.starts_with("Could not connect to the proofing service at " + base + ". "))
      << answer.error().message;
}

TEST(ProofingServiceClient, PlainHttpGoesOnlyToThisComputer) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://proof.example.com", true}, {"http://127.0.0.1:8787/api", true}, {"http://localhost:1/x", true},
      {"http://[::1]:8787/", true},        {"http://proof.example.com/", false}, {"http://127.0.0.1.example.com/", false},
      {"ftp://127.0.0.1/", false},         {"not a url", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(proofing::check_service_url(url).has_value(), allowed) << url;
}

TEST_F(ProofingClientTest, APickedPictureBecomesALocalWebCopyFetchedOnce) {
  const std::string folder = folder_with({{"IMG_0010.JPG", make_jpeg(640, 480, 6)}});
  Json result = upload(folder);
  service_.client_picks_all(result["slug"], result["code"]);
  const std::string url = synced(folder)["photos"][0]["previewUrl"];
  Json first = ok("proofing_web_copy", {{"url", url}});
  const std::filesystem::path path = first.get<std::string>();
  EXPECT_EQ(path.parent_path().filename(), "previews");
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto picture = preview::decode_scaled(bytes, 4096);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_GT(picture->width, 0);
  // A later sync gives the picture a new grant: the copy already made answers.
  const auto written = std::filesystem::last_write_time(path);
  EXPECT_EQ(ok("proofing_web_copy", {{"url", url + "&again=1"}}), first);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST_F(ProofingClientTest, HeadlessUploadsAndSyncsThroughJsonLines) {
  const std::filesystem::path photos = make_dir("headless-photos");
  write_file(photos / "IMG_0005.JPG", make_jpeg(64, 48, 9));
  const std::filesystem::path token_file = tmp_.path() / "token";
  write_file(token_file, service_.token() + "\n");
  HeadlessProcess headless(LOUPEWISE_HEADLESS_BIN, make_dir("headless-data"),
                           {"--proofing-url", service_.base_url(), "--proofing-token-file", token_file.string()});
  headless.pick(photos);
  Json folder = headless.request("select_library_folder");
  ASSERT_TRUE(folder.contains("ok")) << folder;
  const std::string folder_id = folder["ok"]["id"];
  headless.request("start_folder_scan", {{"folderId", folder_id}});
  ASSERT_TRUE(headless.wait_for("scan://completed"));

  Json uploaded = headless.request("proofing_upload_folder",
                                   {{"folderId", folder_id}, {"projectName", "Script"}, {"selectionLimit", 1}});
  ASSERT_TRUE(uploaded.contains("ok")) << uploaded;
  EXPECT_EQ(uploaded["ok"]["uploaded"], 1);
  EXPECT_TRUE(headless.wait_for("proofing://upload-progress"));
  service_.client_picks_all(uploaded["ok"]["slug"], uploaded["ok"]["code"]);

  Json sync = headless.request("proofing_sync");
  ASSERT_TRUE(sync.contains("ok")) << sync;
  ASSERT_EQ(sync["ok"]["folders"].size(), 1u);
  const Json& photo = sync["ok"]["folders"][0]["selection"]["photos"][0];
  EXPECT_EQ(photo["fileName"], "IMG_0005.jpg");
  EXPECT_FALSE(photo["localAssetId"].is_null());
  EXPECT_EQ(headless.finish(), 0);
}

}  // namespace
}  // namespace loupewise::testing
