#pragma once
// The HTTP side of the service: routes, limits, timeouts and security
// headers over cpp-httplib.
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "service/service.h"

namespace httplib {
class Server;
}

namespace loupewise::proofing::http {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;              // 0 takes any free port
  std::string public_url;       // how clients reach the service, e.g. https://proof.example.com
  int threads = 64;             // connections served at once (one thread each)
  int read_timeout_seconds = 10;
  int write_timeout_seconds = 10;
  bool trust_forwarded_for = false;  // client address from X-Forwarded-For (behind a proxy)
};

class ProofingServer {
 public:
  ProofingServer(Service& service, ServerOptions options);
  ~ProofingServer();
  ProofingServer(const ProofingServer&) = delete;
  ProofingServer& operator=(const ProofingServer&) = delete;

  // Binds the listening socket; answers the port.
  std::expected<int, std::string> bind();
  // Serves until stop(); connections already accepted are answered first.
  bool run();
  // Stops accepting; safe from any thread.
  void stop();

  const ServerOptions& options() const { return options_; }

 private:
  Service& service_;
  ServerOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::atomic<int> open_connections_ = 0;  // accepted and not yet ended
};

}  // namespace loupewise::proofing::http
