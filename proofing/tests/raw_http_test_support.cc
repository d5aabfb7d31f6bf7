#include "tests/raw_http_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

namespace loupewise::proofing::testing {

int connect_from(int port, const std::string& source) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int connect_and_send(int port, const std::string& text) {
  int fd = connect_from(port);
  if (fd >= 0) send_all(fd, text);
  return fd;
}

bool send_all(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_answer(int fd) {
  std::string answer;
  char buffer[4096];
  pollfd waiting{fd, POLLIN, 0};
  while (::poll(&waiting, 1, 5000) == 1) {
    auto received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(received));
    auto head_end = answer.find("\r\n\r\n");
    if (head_end == std::string::npos) continue;
    auto length_at = answer.find("Content-Length: ");
    std::size_t length = length_at < head_end ? std::stoul(answer.substr(length_at + 16)) : 0;
    if (answer.size() >= head_end + 4 + length) break;
  }
  return answer;
}

std::string read_until_closed(int fd, std::chrono::milliseconds quiet) {
  std::string text;
  char buffer[4096];
  pollfd waiting{fd, POLLIN, 0};
  while (::poll(&waiting, 1, static_cast<int>(quiet.count())) == 1) {
    auto received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) break;
    text.append(buffer, static_cast<std::size_t>(received));
  }
  return text;
}

bool closed_within(int fd, std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  char buffer[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1) return false;
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
}

std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

int answer_count(const std::string& text) {
  int count = 0;
  for (auto at = text.find("HTTP/1."); at != std::string::npos; at = text.find("HTTP/1.", at + 1))
    if (at == 0 || text.compare(at - 2, 2, "\r\n") == 0 || text[at - 1] == '\n') ++count;
  return count;
}

}  // namespace loupewise::proofing::testing
