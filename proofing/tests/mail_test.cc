// Mail to the photographer when a client submits: the message itself, and
// its way out through a real mail server on loopback (Debian's aiosmtpd),
// one that is down, one that refuses, and one that takes it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "service/mail_notice.h"
#include "service/mail_sender.h"
#include "testing/child_process_test_support.h"
#include "tests/jpeg_test_support.h"
#include "tests/pg_cluster.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPython = "/usr/bin/python3";

bool aiosmtpd_installed() {
  return ::loupewise::testing::run_and_capture({kPython, "-c", "import aiosmtpd"}).has_value();
}

// A mail server on `port` writing what it takes to `out`.
class SmtpSink {
 public:
  SmtpSink(int port, const fs::path& out, bool refuse = false)
      : child_({kPython, std::string(LOUPEWISE_PROOFING_TESTS_DIR) + "/smtp_sink.py", std::to_string(port),
                out.string(), refuse ? "--refuse" : "--take"}) {
    ready_ = child_.read_line(20s) == std::optional<std::string>("ready");
  }
  ~SmtpSink() { child_.wait(); }
  bool ready() const { return ready_; }

 private:
  ::loupewise::testing::ChildProcess child_;
  bool ready_ = false;
};

std::vector<json> messages_in(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<json> out;
  for (const auto& f : files) out.push_back(json::parse(std::ifstream(f)));
  return out;
}

template <class Done>
bool eventually(Done done, std::chrono::milliseconds limit = 15s) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

Settings mail_settings() {
  Settings settings = fast_settings();
  settings.notices = {true, "https://proof.example.com"};
  return settings;
}

TEST(MailMessage, CarriesTheSelectionAndKeepsHeadersOnOneLine) {
  ProjectRecord project;
  project.name = "海边婚礼";
  project.slug = "abc123";
  auto mail = selection_notice(project, "Mia", 3, "ana@example.com", "https://proof.example.com", "m1", 0);
  EXPECT_EQ(mail.subject, "New selection: 海边婚礼");
  EXPECT_NE(mail.body.find("Mia sent a selection of 3 photos in \"海边婚礼\"."), std::string::npos) << mail.body;
  EXPECT_NE(mail.body.find("https://proof.example.com/en/select/abc123"), std::string::npos);
  EXPECT_NE(selection_notice(project, "", 1, "a@b", "u", "m2", 0).body.find("Your client sent a selection of 1 photo "),
            std::string::npos);

  mail.subject = "Line\r\nBcc: everyone@example.com";
  auto wire = mime_message(mail, "proofing@example.com", 1'767'225'600'000);  // 2026-01-01
  EXPECT_NE(wire.find("Date: Thu, 01 Jan 2026 00:00:00 +0000\r\n"), std::string::npos) << wire;
  EXPECT_NE(wire.find("Subject: Line  Bcc: everyone@example.com\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(wire.find("Content-Transfer-Encoding: base64\r\n"), std::string::npos);
}

TEST(MailRetry, WaitsLongerAfterEachFailureUpToSixHours) {
  struct Case {
    int attempts;
    std::int64_t wait_ms;
  };
  for (auto [attempts, wait] : {Case{1, 60'000}, Case{2, 120'000}, Case{5, 960'000}, Case{9, 15'360'000}, Case{10, 6 * 3'600'000},
                                Case{40, 6 * 3'600'000}})
    EXPECT_EQ(next_mail_attempt(attempts, 1000), 1000 + wait) << attempts;
}

TEST(MailServerAddress, TakesOnlySmtpAndSmtps) {
  for (const char* good : {"smtps://mail.example.com:465", "smtp://mail.example.com:587", "smtp://127.0.0.1:2525"})
    EXPECT_TRUE(check_smtp_url(good)) << good;
  for (const char* bad : {"http://mail.example.com", "mail.example.com:25", "smtp://", "file:///etc/passwd"})
    EXPECT_FALSE(check_smtp_url(bad)) << bad;
}

class MailOnSubmissionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!aiosmtpd_installed()) GTEST_SKIP() << "Mail tests skipped: Debian's python3-aiosmtpd is not installed";
    fs::create_directories(out_);
    auto id = project["id"].get<std::string>();
    photo_id = body_of(server.upload(token, id, make_jpeg(16, 16), "IMG_1.jpg"))["photo"]["id"];
    cookie = server.client_cookie(token, project);
  }

  int submit() {
    const std::string base = "/api/client/projects/" + project["slug"].get<std::string>();
    EXPECT_EQ(server.client_send("PUT", base + "/picks/" + photo_id, cookie)->status, 200);
    return server.client_send("POST", base + "/submit", cookie)->status;
  }

  SmtpSettings smtp() const { return {"smtp://127.0.0.1:" + std::to_string(port_), "", "", "proofing@example.com"}; }

  TestServer server{mail_settings()};
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token, "Wedding", "folder-1", 2);
  std::string photo_id, cookie;
  ::loupewise::testing::TempDir dir_;
  fs::path out_ = dir_.path() / "mail";
  int port_ = free_port();
};

TEST_F(MailOnSubmissionTest, ThePhotographerIsToldWhenAClientSubmits) {
  SmtpSink sink(port_, out_);
  ASSERT_TRUE(sink.ready());
  MailSender sender(server.service(), smtp(), 50ms);
  ASSERT_EQ(submit(), 200);
  ASSERT_TRUE(eventually([&] { return messages_in(out_).size() == 1; }));
  auto message = messages_in(out_)[0];
  EXPECT_EQ(message["from"], "proofing@example.com");
  EXPECT_EQ(message["to"], json::array({"ana@example.com"}));
  EXPECT_EQ(message["subject"], "New selection: Wedding");
  EXPECT_EQ(message["content_type"], "text/plain");
  const std::string text = message["text"];
  EXPECT_NE(text.find("Your client sent a selection of 1 photo in \"Wedding\"."), std::string::npos) << text;
  EXPECT_NE(text.find("https://proof.example.com/en/select/" + project["slug"].get<std::string>()), std::string::npos);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(messages_in(out_).size(), 1u);  // sent once
}

TEST_F(MailOnSubmissionTest, ADownOrRefusingServerNeitherFailsTheSubmissionNorLosesTheMail) {
  {
    MailSender sender(server.service(), smtp(), 50ms);
    ASSERT_EQ(submit(), 200);  // nothing listens on the port
    ASSERT_TRUE(eventually([&] {
      auto due = server.service().records.claim_mail(server.service().now(), 0, 10);
      return due && due->empty();  // tried once and held back for a minute
    }));
  }
  {
    SmtpSink refusing(port_, out_, true);
    ASSERT_TRUE(refusing.ready());
    MailSender sender(server.service(), smtp(), 50ms);
    server.advance_ms(60'000);
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_TRUE(messages_in(out_).empty());
  SmtpSink sink(port_, out_);
  ASSERT_TRUE(sink.ready());
  MailSender sender(server.service(), smtp(), 50ms);
  server.advance_ms(6 * 3'600'000);
  ASSERT_TRUE(eventually([&] { return messages_in(out_).size() == 1; }));
  EXPECT_EQ(messages_in(out_)[0]["subject"], "New selection: Wedding");
}

}  // namespace
}  // namespace loupewise::proofing::testing
