#include "http/server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <optional>
#include <mutex>
#include <thread>

#include "app/logging.h"
#include "app/worker_pool.h"
#include "http/address_limit.h"
#include "http/answering.h"
#include "http/connection_watch.h"
#include "http/guard.h"
#include "http/listen_socket.h"
#include "http/mhd_exchange.h"
#include "http/request_limits.h"
#include "http/routes.h"

namespace loupewise::proofing::http {

// Per-connection memory: the head (at most kMaxHeaderBytes) and the read buffer.
constexpr std::size_t kConnectionMemory = 64 * 1024;

struct ProofingServer::State {
  Service& service;
  const ServerOptions& options;
  Router router;
  ListenSocket listener;
  ConnectionWatch watch;
  AddressLimit forwarded;  // requests in progress per forwarded address, behind a proxy
  std::mutex workers_mutex;
  std::unique_ptr<WorkerPool> workers;  // under workers_mutex; none once the stop closed it
  MHD_Daemon* daemon = nullptr;
  std::atomic<int> in_flight = 0;        // requests begun and not yet answered
  std::atomic<bool> stopping = false;    // answers end their connection
  std::mutex mutex;
  std::condition_variable stop_changed;
  bool stop_requested = false;

  State(Service& s, const ServerOptions& o)
      : service(s),
        options(o),
        watch(Deadlines{std::chrono::milliseconds(o.head_timeout_ms), o.min_body_rate}),
        forwarded(o.max_connections_per_address) {}
  ~State() {
    if (listener.fd >= 0) ::close(listener.fd);
  }
};

namespace {

using State = ProofingServer::State;

constexpr std::string_view kLog = "loupewise_proofing::http";

// Past a refusal the body is read and dropped, so a client that sends all of
// it before reading sees the answer; beyond this much the connection ends.
constexpr std::size_t kMaxDroppedBody = 8 * 1024 * 1024;

// One request from its head to its answer.
struct Exchange {
  httplib::Request req;
  httplib::Response res;
  std::size_t limit = 0;     // body bytes the route takes
  std::size_t received = 0;  // body bytes read so far
  bool keep_body = true;
  std::unique_ptr<FormReader> form;
  std::optional<Refusal> refusal;  // answered once the body is dropped; the connection ends
  bool early = false;              // the refusal went out before the body
  std::string forwarded_address;   // the place it holds in State::forwarded
  std::atomic<bool> answered = false;  // a worker made the answer
};

MHD_Result queue(State& state, MHD_Connection* connection, Exchange& exchange, bool close) {
  auto* response = to_response(exchange.res, close || state.stopping);
  auto queued = MHD_queue_response(connection, static_cast<unsigned>(exchange.res.status), response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result answer_refused(State& state, MHD_Connection* connection, Exchange& exchange) {
  state.watch.request_complete(connection);  // no 408 into the answer
  answer_refusal(*exchange.refusal, exchange.req, exchange.res);
  return queue(state, connection, exchange, true);
}

// The declared body length, or 0.
std::size_t declared_length(const httplib::Request& req) {
  auto text = req.get_header_value("Content-Length");
  return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 10);
}

// What refuses a request by its head alone, or nothing; may start reading
// its form.
std::optional<Refusal> check_request_head(State& state, MHD_Connection* connection, Exchange& exchange,
                                          const HeadSize& size) {
  auto& req = exchange.req;
  if (auto refusal = check_head(req, size.header_bytes, size.target_bytes, exchange.limit)) return refusal;
  if (!host_allowed(req, state.options)) return Refusal{421, "This service does not answer for that host name"};
  if (state.options.trust_forwarded_for) {
    auto address = client_address(req, state.options);
    if (!state.forwarded.take(address)) return Refusal{429, "Too many requests at once from your address"};
    exchange.forwarded_address = std::move(address);
  }
  if (exchange.keep_body && req.is_multipart_form_data()) {
    exchange.form = std::make_unique<FormReader>();
    if (!exchange.form->start(connection, req)) return Refusal{400, "Malformed multipart body"};
  }
  return std::nullopt;
}

MHD_Result begin(State& state, MHD_Connection* connection, const char* url, const char* method, void** context) {
  auto* exchange = new Exchange;
  *context = exchange;
  ++state.in_flight;
  if (!state.watch.head_received(connection)) return MHD_NO;
  MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                            static_cast<unsigned>(state.options.write_timeout_seconds));
  HeadSize size;
  exchange->req = read_head(connection, method, url, size);
  const auto& req = exchange->req;
  exchange->limit = body_limit(req.method, req.path, state.service.settings.max_photo_bytes);
  exchange->keep_body = keeps_body(req.method);
  exchange->refusal = check_request_head(state, connection, *exchange, size);
  // A body of an unknown transfer coding cannot be told from what follows it;
  // a client that waits for "100 Continue" has sent none yet.
  if (exchange->refusal && (exchange->refusal->status == 501 || req.has_header("Expect") ||
                            declared_length(req) > exchange->limit + kMaxDroppedBody)) {
    exchange->early = true;
    return answer_refused(state, connection, *exchange);
  }
  return MHD_YES;
}

MHD_Result receive(State& state, MHD_Connection* connection, Exchange& exchange, const char* data,
                   std::size_t size) {
  exchange.received += size;
  state.watch.body_received(connection, size);
  if (!exchange.refusal && exchange.received > exchange.limit) {
    exchange.refusal = Refusal{413, "Request body too large"};
    exchange.form.reset();
    exchange.req.files.clear();
    std::string().swap(exchange.req.body);
  }
  if (exchange.refusal) return exchange.received > exchange.limit + kMaxDroppedBody ? MHD_NO : MHD_YES;
  if (exchange.form && !exchange.form->feed(data, size)) exchange.refusal = Refusal{400, "Malformed multipart body"};
  else if (exchange.keep_body) exchange.req.body.append(data, size);
  return MHD_YES;
}

MHD_Result hand_to_worker(State& state, MHD_Connection* connection, Exchange& exchange) {
  if (exchange.form && !exchange.form->finish()) exchange.refusal = Refusal{400, "Malformed multipart body"};
  if (!state.watch.request_complete(connection)) return MHD_NO;
  std::lock_guard lock(state.workers_mutex);
  if (!exchange.refusal && !state.workers) exchange.refusal = Refusal{503, "The service is stopping"};
  if (exchange.refusal) return answer_refused(state, connection, exchange);
  MHD_suspend_connection(connection);
  state.workers->submit([&state, connection, &exchange] {
    answer_request(state.router, state.options, exchange.req, exchange.res);
    exchange.answered = true;
    MHD_resume_connection(connection);
  });
  return MHD_YES;
}

// Called for a request's head, then for each piece of its body, then once
// the body is complete, and again after a worker resumed the connection.
MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                      const char* upload_data, std::size_t* upload_data_size, void** context) {
  auto& state = *static_cast<State*>(cls);
  auto* exchange = static_cast<Exchange*>(*context);
  if (!exchange) return begin(state, connection, url, method, context);
  std::size_t size = *upload_data_size;
  *upload_data_size = 0;
  if (exchange->early) return MHD_YES;
  if (size > 0) return receive(state, connection, *exchange, upload_data, size);
  if (exchange->answered) return queue(state, connection, *exchange, false);
  return hand_to_worker(state, connection, *exchange);
}

void on_completed(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode) {
  auto& state = *static_cast<State*>(cls);
  auto* exchange = static_cast<Exchange*>(*context);
  if (!exchange) return;
  if (!exchange->forwarded_address.empty()) state.forwarded.give_back(exchange->forwarded_address);
  delete exchange;
  *context = nullptr;
  --state.in_flight;
  state.watch.answered(connection);
  MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                            static_cast<unsigned>(state.options.keep_alive_seconds));
}

void on_connection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
  auto& state = *static_cast<State*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info) state.watch.opened(connection, info->connect_fd);
  } else {
    state.watch.closed(connection);
  }
}

std::size_t unescape(void*, MHD_Connection*, char* text) { return unescape_without_nul(text); }

void log_library(void*, const char* format, va_list arguments) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  std::string_view text(line);
  while (text.ends_with('\n')) text.remove_suffix(1);
  log::debug(kLog, std::string(text));
}

// Waits until no request is in progress, or `deadline`.
void wait_for_requests(const State& state, std::chrono::steady_clock::time_point deadline) {
  while (state.in_flight > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Takes no more requests to workers and waits for those handed over: each
// has resumed its connection, so none stays suspended.
void close_workers(State& state) {
  std::unique_ptr<WorkerPool> workers;
  {
    std::lock_guard lock(state.workers_mutex);
    workers = std::move(state.workers);
  }
  workers.reset();  // runs every job already handed over
}

// Lets the process hold as many sockets as the connection limit needs.
void raise_open_file_limit(int connections) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  auto wanted = static_cast<rlim_t>(connections) + 256;
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

ProofingServer::ProofingServer(Service& service, ServerOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>(service, options_)) {}

ProofingServer::~ProofingServer() = default;

std::expected<int, std::string> ProofingServer::bind() {
  RouteContext context{state_->service, options_};
  add_session_routes(state_->router, context);
  add_project_routes(state_->router, context);
  add_client_routes(state_->router, context);
  add_media_routes(state_->router, context);
  add_page_routes(state_->router, context);
  auto listener = listen_on(options_.host, options_.port);
  if (!listener) return std::unexpected(listener.error());
  state_->listener = *listener;
  return listener->port;
}

bool ProofingServer::run() {
  auto& state = *state_;
  raise_open_file_limit(options_.max_connections);
  state.watch.start(std::chrono::milliseconds(std::min(250, std::max(10, options_.head_timeout_ms / 4))));
  state.workers = std::make_unique<WorkerPool>(static_cast<unsigned>(std::max(1, options_.threads)));
  unsigned per_address = options_.trust_forwarded_for ? 0u : static_cast<unsigned>(options_.max_connections_per_address);
  state.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &on_request,
      &state, MHD_OPTION_EXTERNAL_LOGGER, &log_library, nullptr, MHD_OPTION_LISTEN_SOCKET, state.listener.fd, MHD_OPTION_CONNECTION_LIMIT,
      static_cast<unsigned>(options_.max_connections), MHD_OPTION_PER_IP_CONNECTION_LIMIT, per_address,
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(options_.keep_alive_seconds),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_NOTIFY_COMPLETED, &on_completed, &state,
      MHD_OPTION_NOTIFY_CONNECTION, &on_connection, &state, MHD_OPTION_UNESCAPE_CALLBACK, &unescape, nullptr,
      MHD_OPTION_END);
  if (!state.daemon) {
    log::error(kLog, "The HTTP server could not start");
    return false;
  }
  {
    std::unique_lock lock(state.mutex);
    state.stop_changed.wait(lock, [&] { return state.stop_requested; });
  }
  // Stop accepting; answer what has begun, for at most the head timeout. A
  // connection already open may begin a request until the daemon stops:
  // past the closing of the workers it is refused, and the answers already
  // made go out before the daemon stops.
  state.stopping = true;
  MHD_quiesce_daemon(state.daemon);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.head_timeout_ms);
  wait_for_requests(state, deadline);
  close_workers(state);
  wait_for_requests(state, deadline);
  MHD_stop_daemon(state.daemon);
  state.daemon = nullptr;
  return true;
}

void ProofingServer::stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stop_requested = true;
  }
  state_->stop_changed.notify_all();
}

}  // namespace loupewise::proofing::http
