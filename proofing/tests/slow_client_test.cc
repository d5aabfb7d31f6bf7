// Slow clients cannot take the service: a request must arrive in time,
// idle connections close, and connections are capped per address and in
// total, while everyone else is served.
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/raw_http_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

using namespace std::chrono_literals;

http::ServerOptions quick_deadlines() {
  http::ServerOptions options;
  options.head_timeout_ms = 2000;
  options.keep_alive_seconds = 1;
  return options;
}

// The loopback address of simulated client `n`, 50 clients an address.
std::string address_of(int n) { return "127.0.1." + std::to_string(1 + n / 50); }

TEST(SlowClientsTest, SlowHeadsAndSlowBodiesAreEndedWhileOthersAreServed) {
  TestServer server(fast_settings(), quick_deadlines());
  auto token = server.signed_in_user("ana@example.com");
  const std::string slow_head = "GET /api/desktop/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string slow_body =
      "POST /api/desktop/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 1000\r\n\r\n";
  std::vector<int> heads, bodies;
  for (int i = 0; i < 200; ++i) {
    heads.push_back(connect_from(server.port(), address_of(i)));
    bodies.push_back(connect_from(server.port(), address_of(200 + i)));
    ASSERT_GE(heads.back(), 0);
    ASSERT_GE(bodies.back(), 0);
    send_all(heads.back(), slow_head);
    send_all(bodies.back(), slow_body);
  }
  // One header line or one body byte a socket every 300 ms, until the service ends it.
  std::atomic<bool> dripping = true;
  std::thread drip([&] {
    for (int round = 0; dripping; ++round) {
      for (int fd : heads) send_all(fd, "X-Line-" + std::to_string(round) + ": 1\r\n");
      for (int fd : bodies) send_all(fd, " ");
      std::this_thread::sleep_for(300ms);
    }
  });

  auto client = server.client();
  client.set_read_timeout(5, 0);
  for (int i = 0; i < 20; ++i) {
    auto answer = client.Get("/api/desktop/projects", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(answer) << i;
    EXPECT_EQ(answer->status, 200) << i;
    std::this_thread::sleep_for(100ms);
  }
  std::size_t ended = 0, timed_out = 0;
  for (auto* group : {&heads, &bodies})
    for (int fd : *group) {
      auto rest = read_until_closed(fd, 6000ms);
      timed_out += rest.find("HTTP/1.1 408") != std::string::npos;
      ended += closed_within(fd, 100ms) || !rest.empty();
    }
  dripping = false;
  drip.join();
  for (auto* group : {&heads, &bodies})
    for (int fd : *group) ::close(fd);
  EXPECT_EQ(ended, 400u);
  EXPECT_EQ(timed_out, 400u);
}

TEST(SlowClientsTest, ABodyKeepsItsConnectionWhileItArrivesAtTheMinimumRate) {
  http::ServerOptions options;
  options.head_timeout_ms = 1000;
  TestServer server(fast_settings(), options);
  struct Case {
    const char* name;
    std::size_t bytes_a_second;
    std::string status_line;
  };
  const Case cases[] = {
      {"2 KB/s for 3 s", 2048, "HTTP/1.1 400"},  // the whole body arrives: a malformed sign-in
      {"300 B/s", 300, "HTTP/1.1 408"},
  };
  for (const auto& c : cases) {
    const std::size_t total = 6 * 1024;
    int fd = connect_and_send(server.port(), "POST /api/desktop/session HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                             "Content-Type: application/json\r\nContent-Length: " +
                                                 std::to_string(total) + "\r\n\r\n");
    std::size_t step = c.bytes_a_second / 10;
    for (std::size_t sent = 0; sent < total && send_all(fd, std::string(std::min(step, total - sent), ' '));
         sent += step)
      std::this_thread::sleep_for(100ms);
    auto answer = read_answer(fd);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer;
    ::close(fd);
  }
}

TEST(SlowClientsTest, IdleConnectionsCloseAfterTheKeepAliveTime) {
  TestServer server(fast_settings(), quick_deadlines());
  int kept = connect_and_send(server.port(), "GET /api/desktop/projects HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_TRUE(read_answer(kept).starts_with("HTTP/1.1 401"));
  int silent = connect_from(server.port());
  EXPECT_TRUE(closed_within(kept, 4s));
  EXPECT_TRUE(closed_within(silent, 4s));
  ::close(kept);
  ::close(silent);
}

TEST(SlowClientsTest, ConnectionsAreCappedPerAddressAndInTotal) {
  http::ServerOptions options = quick_deadlines();
  options.keep_alive_seconds = 30;
  options.head_timeout_ms = 30'000;
  options.max_connections_per_address = 4;
  options.max_connections = 8;
  TestServer server(fast_settings(), options);
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) held.push_back(connect_from(server.port(), "127.0.2.1"));
  std::this_thread::sleep_for(200ms);
  int fifth = connect_from(server.port(), "127.0.2.1");
  EXPECT_TRUE(closed_within(fifth, 2s));
  ::close(fifth);
  const std::string request = "GET /api/desktop/projects HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  int other = connect_from(server.port(), "127.0.2.2");
  send_all(other, request);
  EXPECT_TRUE(read_answer(other).starts_with("HTTP/1.1 401"));
  ::close(other);
  for (int i = 0; i < 4; ++i) held.push_back(connect_from(server.port(), "127.0.2." + std::to_string(3 + i)));
  std::this_thread::sleep_for(200ms);
  // Past the total, a connection waits in the listening queue until one ends.
  int ninth = connect_from(server.port(), "127.0.2.9");
  send_all(ninth, request);
  EXPECT_EQ(read_until_closed(ninth, 1000ms), "");
  ::close(held.back());
  held.pop_back();
  EXPECT_TRUE(read_answer(ninth).starts_with("HTTP/1.1 401"));
  ::close(ninth);
  for (int fd : held) ::close(fd);
}

TEST(SlowClientsTest, BehindAProxyRequestsInProgressAreCappedPerForwardedAddress) {
  http::ServerOptions options;
  options.trust_forwarded_for = true;
  options.max_connections_per_address = 2;
  TestServer server(fast_settings(), options);
  auto from = [](const std::string& address) {
    return "POST /api/desktop/session HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Forwarded-For: " + address +
           "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n";
  };
  // Two requests from one client wait for their bodies.
  std::vector<int> waiting = {connect_and_send(server.port(), from("203.0.113.7")),
                              connect_and_send(server.port(), from("10.0.0.1, 203.0.113.7"))};
  std::this_thread::sleep_for(200ms);
  struct Case {
    std::string address;
    std::string status_line;
  };
  const Case cases[] = {{"203.0.113.7", "HTTP/1.1 429"}, {"203.0.113.8", "HTTP/1.1 400"}};
  for (const auto& c : cases) {
    int fd = connect_and_send(server.port(), from(c.address) + "{}");
    auto answer = read_answer(fd);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.address << ": " << answer;
    ::close(fd);
  }
  for (int fd : waiting) {
    send_all(fd, "{}");
    EXPECT_TRUE(read_answer(fd).starts_with("HTTP/1.1 400"));
    ::close(fd);
  }
  int again = connect_and_send(server.port(), from("203.0.113.7") + "{}");
  EXPECT_TRUE(read_answer(again).starts_with("HTTP/1.1 400"));
  ::close(again);
}

}  // namespace
}  // namespace loupewise::proofing::testing
