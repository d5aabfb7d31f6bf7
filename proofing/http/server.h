#pragma once
// The HTTP side of the service over GNU libmicrohttpd: one event loop reads
// every connection, a request goes to a worker only once it has wholly
// arrived; limits, deadlines and security headers apply to every request.
#include <expected>
#include <memory>
#include <string>

#include "service/service.h"

namespace loupewise::proofing::http {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;              // 0 takes any free port
  std::string public_url;       // how clients reach the service, e.g. https://proof.example.com
  int threads = 16;             // requests handled at once (workers)
  int head_timeout_ms = 10'000;       // a request's head must arrive within this
  std::size_t min_body_rate = 1024;   // bytes a second, after the same grace
  int keep_alive_seconds = 5;         // an idle kept-alive connection closes after this
  int write_timeout_seconds = 10;     // an answer the client stops reading is dropped
  int max_connections = 4096;
  int max_connections_per_address = 64;  // with trust_forwarded_for: requests in progress per forwarded address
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
  // Serves until stop(); requests already being received or answered are
  // answered first (for at most the head timeout).
  bool run();
  // Stops accepting; safe from any thread.
  void stop();

  const ServerOptions& options() const { return options_; }

  struct State;

 private:
  ServerOptions options_;
  std::unique_ptr<State> state_;
};

}  // namespace loupewise::proofing::http
