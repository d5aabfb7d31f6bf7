#include "http/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>

#include "app/logging.h"
#include "http/answer.h"
#include "http/guard.h"
#include "http/routes.h"

namespace loupewise::proofing::http {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::http";

// The library listens with a backlog of 5, so a burst of clients connecting
// at once overflows it; listening again on the bound socket widens it.
class Listener : public httplib::Server {
 public:
  void widen_backlog(int backlog) { ::listen(svr_sock_, backlog); }
};

std::string default_error_text(int status) {
  switch (status) {
    case 400: return "Bad request";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request body too large";
    case 414: return "Request line too long";
    case 416: return "Range not satisfiable";
    default: return status >= 500 ? "Internal server error" : "Request failed";
  }
}

// The library's thread pool, counting the connections accepted and not yet
// ended: those beyond the number of threads wait for one.
class CountingPool : public httplib::TaskQueue {
 public:
  CountingPool(std::size_t threads, std::atomic<int>& open) : pool_(threads), open_(open) {}

  void enqueue(std::function<void()> serve) override {
    ++open_;
    pool_.enqueue([this, serve = std::move(serve)] {
      serve();
      --open_;
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>& open_;
};

}  // namespace

ProofingServer::ProofingServer(Service& service, ServerOptions options)
    : service_(service), options_(std::move(options)), server_(std::make_unique<Listener>()) {}

ProofingServer::~ProofingServer() = default;

std::expected<int, std::string> ProofingServer::bind() {
  auto& server = *server_;
  int threads = std::max(2, options_.threads);
  // Each thread serves one connection, kept alive between requests; while
  // connections wait for a thread, a kept connection closes after its next
  // answer, so a few busy clients cannot hold every thread.
  server.new_task_queue = [this, threads] {
    return new CountingPool(static_cast<std::size_t>(threads), open_connections_);
  };
  server.set_read_timeout(options_.read_timeout_seconds, 0);
  server.set_write_timeout(options_.write_timeout_seconds, 0);
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(100);
  // Headers and body go out in separate writes; without this, each answer
  // after the first on a connection waits for a delayed acknowledgement.
  server.set_tcp_nodelay(true);
  // A photo plus its form fields; JSON routes check their own, smaller limit.
  server.set_payload_max_length(service_.settings.max_photo_bytes + 256 * 1024);

  server.set_pre_routing_handler([this, threads](const httplib::Request& req, httplib::Response& res) {
    // Runs before the body is read; the request is the library's own,
    // writable object, handed over as const.
    mark_missing_body_empty(const_cast<httplib::Request&>(req));
    if (open_connections_ > threads) close_after_answer(const_cast<httplib::Request&>(req));
    if (answer_preflight(req, res)) return httplib::Server::HandlerResponse::Handled;
    if (!same_origin_or_safe(req, options_)) {
      answer_json(res, 403, {{"error", "Cross-origin request refused"}});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        answer_json(res, res.status, {{"error", default_error_text(res.status)}});
        return httplib::Server::HandlerResponse::Handled;
      }));
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    log::error(kLog, "A request handler failed with an exception");
    answer_json(res, 500, {{"error", "Internal server error"}});
  });
  server.set_post_routing_handler(add_security_headers);
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    log::info(kLog, req.method + " " + loggable_path(req.path) + " " + std::to_string(res.status));
  });

  RouteContext context{service_, options_};
  add_session_routes(server, context);
  add_project_routes(server, context);
  add_client_routes(server, context);
  add_media_routes(server, context);
  add_page_routes(server, context);

  int port = options_.port;
  if (port == 0) port = server.bind_to_any_port(options_.host);
  else if (!server.bind_to_port(options_.host, port)) port = -1;
  if (port <= 0) return std::unexpected("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
  static_cast<Listener&>(server).widen_backlog(512);
  return port;
}

bool ProofingServer::run() { return server_->listen_after_bind(); }

void ProofingServer::stop() { server_->stop(); }

}  // namespace loupewise::proofing::http
