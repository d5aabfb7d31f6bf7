#pragma once
// The listening socket, opened before the server's threads start.
#include <expected>
#include <string>

namespace loupewise::proofing::http {

struct ListenSocket {
  int fd = -1;
  int port = 0;
};

// Binds `host`:`port` (0 takes a free port) and listens with a backlog wide
// enough for a burst of clients; fails with a message.
std::expected<ListenSocket, std::string> listen_on(const std::string& host, int port);

}  // namespace loupewise::proofing::http
