// Requests framed to exhaust or confuse the service: compressed bodies,
// chunked bodies past the limit, unknown transfer codings, too many headers,
// a second request hidden in a body.
#include <unistd.h>
#include <zlib.h>

#include "tests/raw_http_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A gzip stream of `bytes` zeros: a few kilobytes that would inflate to all of them.
std::string gzip_bomb(std::size_t bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string zeros(kMiB, '\0'), out;
  char buffer[64 * 1024];
  for (std::size_t done = 0; done < bytes; done += zeros.size()) {
    stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
    stream.avail_in = static_cast<uInt>(zeros.size());
    int flush = done + zeros.size() >= bytes ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

class FramingTest : public ::testing::Test {
 protected:
  static Settings small_photos() {
    Settings settings = fast_settings();
    settings.max_photo_bytes = 256 * 1024;  // a photo route takes 512 KiB with its form
    return settings;
  }
  TestServer server{small_photos()};
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token);
  std::string id = project["id"].get<std::string>();
  std::string host = "Host: 127.0.0.1\r\n";

  // Sends `head`, `start` as a first chunk and then `total` body bytes as
  // chunks of 16 KiB (with the final chunk); answers what came back before
  // the server closed or went quiet.
  std::string send_chunked(const std::string& head, std::size_t total, const std::string& start = "") {
    int fd = connect_and_send(server.port(), head + "Transfer-Encoding: chunked\r\n\r\n");
    std::string chunk(16 * 1024, ' ');
    char size_line[32];
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", start.size());
    if (!start.empty()) send_all(fd, size_line + start + "\r\n");
    std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk.size());
    bool open = true;
    for (std::size_t sent = 0; open && sent < total; sent += chunk.size())
      open = send_all(fd, size_line + chunk + "\r\n");
    if (open) send_all(fd, "0\r\n\r\n");
    auto answer = read_until_closed(fd, std::chrono::milliseconds(1000));
    ::close(fd);
    return answer;
  }

  bool has_access_code() {
    auto answer = server.send("GET", "/api/desktop/projects/" + id, token);
    return !body_of(answer)["project"]["activeAccessCode"].is_null();
  }
};

TEST_F(FramingTest, CompressedBodiesAreRefusedWithoutBeingInflated) {
  const std::string bomb = gzip_bomb(512 * kMiB);
  ASSERT_LT(bomb.size(), 1024 * 1024u);
  struct Case {
    const char* encoding;
    int status;
  };
  const Case cases[] = {{"gzip", 415}, {"br", 415}, {"deflate", 415}, {"identity, gzip", 415}, {"GZIP", 415}};
  auto before = resident_bytes();
  for (const auto& c : cases)
    for (int i = 0; i < 3; ++i) {
      auto answer = server.client().Post("/api/desktop/session", {{"Content-Encoding", c.encoding}}, bomb,
                                         "application/json");
      ASSERT_TRUE(answer) << c.encoding;
      EXPECT_EQ(answer->status, c.status) << c.encoding;
      EXPECT_EQ(body_of(answer)["error"], "Compressed request bodies are not accepted") << c.encoding;
    }
  EXPECT_LT(resident_bytes(), before + 64 * kMiB);
  // An identity body is read as it is.
  auto plain = server.client().Post("/api/desktop/session", {{"Content-Encoding", "identity"}},
                                    json{{"email", "ana@example.com"}, {"password", "correct horse"}}.dump(),
                                    "application/json");
  EXPECT_EQ(plain->status, 200);
}

TEST_F(FramingTest, ChunkedBodiesMeetTheRouteLimitWhileTheyAreRead) {
  struct Case {
    const char* name;
    std::string head;
    std::size_t bytes;
    std::string status_line;  // empty: the connection ends without an answer
    std::string start = "";
  };
  const std::string form_start =
      "--form-boundary-1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n";
  const std::string photos = "POST /api/desktop/projects/" + id + "/photos HTTP/1.1\r\n" + host +
                             "Authorization: Bearer " + token + "\r\nContent-Type: multipart/form-data; boundary=form-boundary-1\r\n";
  const std::string session = "POST /api/desktop/session HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
  const Case cases[] = {
      {"JSON route, past 64 KiB", session, 80 * 1024, "HTTP/1.1 413"},
      {"photo route, sixteen times its limit", photos, 8 * kMiB, "HTTP/1.1 413", form_start},
      {"photo route, past what is dropped", photos, 64 * kMiB, "", form_start},
  };
  for (const auto& c : cases) {
    auto before = resident_bytes();
    auto answer = send_chunked(c.head, c.bytes, c.start);
    EXPECT_LT(resident_bytes(), before + 4 * kMiB) << c.name;
    if (c.status_line.empty()) EXPECT_EQ(answer, "") << c.name;
    else {
      EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer;
      EXPECT_NE(answer.find("Request body too large"), std::string::npos) << c.name;
    }
  }
  // A chunked body within the limit is read as any other.
  auto signed_in = send_chunked(session, 0);
  EXPECT_TRUE(signed_in.starts_with("HTTP/1.1 400")) << signed_in;  // an empty JSON body
}

TEST_F(FramingTest, AClientWaitingToSendABodyTooLargeIsRefusedAtOnce) {
  int fd = connect_and_send(server.port(), "POST /api/desktop/session HTTP/1.1\r\n" + host +
                                               "Content-Type: application/json\r\nContent-Length: 5000000\r\n"
                                               "Expect: 100-continue\r\n\r\n");
  auto answer = read_until_closed(fd, std::chrono::milliseconds(1000));
  ::close(fd);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
}

TEST_F(FramingTest, TransferCodingsOtherThanChunkedAreNotImplemented) {
  for (const char* coding : {"gzip, chunked", "gzip", "chunked, gzip", "identity"}) {
    int fd = connect_and_send(server.port(), "POST /api/desktop/session HTTP/1.1\r\n" + host +
                                                 "Transfer-Encoding: " + coding + "\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    auto answer = read_until_closed(fd, std::chrono::milliseconds(3000));
    ::close(fd);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 501")) << coding << ": " << answer;
    EXPECT_EQ(answer_count(answer), 1) << coding;
  }
}

TEST_F(FramingTest, HeaderFieldsAreLimitedInNumberAndSize) {
  auto fields = [](int count, std::size_t value_size) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "X-Field-" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string fields;
    std::string status_line;
  };
  const Case cases[] = {
      {"100 fields with Host", fields(99, 8), "HTTP/1.1 401"},
      {"101 fields with Host", fields(100, 8), "HTTP/1.1 431"},
      {"one field of 16,000 bytes", fields(1, 16000), "HTTP/1.1 401"},
      {"two fields of 9,000 bytes", fields(2, 9000), "HTTP/1.1 431"},
      {"sixty fields of 8 KB", fields(60, 8000), "HTTP/1.1 431"},
  };
  for (const auto& c : cases) {
    auto before = resident_bytes();
    int fd = connect_and_send(server.port(), "GET /api/desktop/projects HTTP/1.1\r\n" + host + c.fields + "\r\n");
    auto answer = read_answer(fd);
    ::close(fd);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer.substr(0, 80);
    EXPECT_LT(resident_bytes(), before + 4 * kMiB) << c.name;
  }
  // Sixty thousand headers: the connection is answered and ended long before.
  int fd = connect_from(server.port());
  send_all(fd, "GET /api/desktop/projects HTTP/1.1\r\n" + host);
  std::string field = "X-Flood: " + std::string(8000, 'v') + "\r\n";
  int sent = 0;
  while (sent < 60000 && send_all(fd, field)) ++sent;
  EXPECT_LT(sent, 60000);
  ::close(fd);
}

TEST_F(FramingTest, ARequestHiddenInABodyIsNeverAnswered) {
  const std::string hidden = "POST /api/desktop/projects/" + id + "/access-code HTTP/1.1\r\n" + host +
                             "Authorization: Bearer " + token + "\r\nContent-Length: 0\r\n\r\n";
  char size[16];
  std::snprintf(size, sizeof size, "%zx", hidden.size());
  const std::string chunked = std::string(size) + "\r\n" + hidden + "\r\n0\r\n\r\n";
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"chunked DELETE", "DELETE /api/desktop/session HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
      {"chunked GET", "GET /api/desktop/projects HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n" + chunked},
      {"GET with a length", "GET /api/desktop/projects HTTP/1.1\r\n" + host + "Content-Length: " +
                                std::to_string(hidden.size()) + "\r\n\r\n" + hidden},
      {"length and chunked", "DELETE /api/desktop/session HTTP/1.1\r\n" + host +
                                 "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked},
      {"unknown coding", "DELETE /api/desktop/session HTTP/1.1\r\n" + host +
                             "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked},
      {"compressed", "DELETE /api/desktop/session HTTP/1.1\r\n" + host + "Content-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(hidden.size()) + "\r\n\r\n" + hidden},
  };
  for (const auto& c : cases) {
    int fd = connect_and_send(server.port(), c.request);
    auto answers = read_until_closed(fd, std::chrono::milliseconds(1000));
    ::close(fd);
    EXPECT_EQ(answer_count(answers), 1) << c.name << ": " << answers;
    EXPECT_FALSE(has_access_code()) << c.name;
  }
  // The same request sent on its own is answered: the test would see it.
  int fd = connect_and_send(server.port(), hidden);
  EXPECT_TRUE(read_answer(fd).starts_with("HTTP/1.1 200"));
  ::close(fd);
  EXPECT_TRUE(has_access_code());
}

}  // namespace
}  // namespace loupewise::proofing::testing
