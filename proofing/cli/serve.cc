#include "cli/serve.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/logging.h"
#include "cli/data_dir.h"
#include "service/sweep.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing";
constexpr auto kStopGrace = std::chrono::seconds(10);

// Waits for SIGTERM or SIGINT and stops the server; ends the process when
// the requests in flight take longer than the grace period.
class SignalWatcher {
 public:
  explicit SignalWatcher(http::ProofingServer& server) : server_(server) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGTERM);
    sigaddset(&signals_, SIGINT);
    // Blocked here, before any other thread starts, so only sigwait sees them.
    pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    thread_ = std::thread([this] { watch(); });
  }

  ~SignalWatcher() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    finished_changed_.notify_all();
    if (!signalled_) kill(getpid(), SIGTERM);  // wakes the sigwait below
    thread_.join();
  }

 private:
  void watch() {
    int received = 0;
    sigwait(&signals_, &received);
    {
      std::lock_guard lock(mutex_);
      if (finished_) return;
    }
    signalled_ = true;
    log::info(kLog, std::string("Stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM") +
                        ": finishing requests in flight");
    server_.stop();
    std::unique_lock lock(mutex_);
    if (!finished_changed_.wait_for(lock, kStopGrace, [this] { return finished_; })) {
      log::error(kLog, "Requests still running after the grace period; exiting");
      std::_Exit(1);
    }
  }

  http::ProofingServer& server_;
  sigset_t signals_{};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable finished_changed_;
  bool finished_ = false;
  std::atomic<bool> signalled_ = false;
};

}  // namespace

int serve(const ServeOptions& options) {
  auto stores = open_stores(options.data_dir, options.stores);
  if (!stores) {
    log::error(kLog, stores.error());
    return 1;
  }
  if (auto orphans = remove_orphan_photos(*stores); !orphans)
    log::warn(kLog, "Could not check for orphan photo files: " + orphans.error());
  else if (*orphans > 0)
    log::info(kLog, "Removed " + std::to_string(*orphans) + " photo files without a record");

  Settings settings = options.settings;
  if (options.smtp) {
    settings.notices.enabled = true;
    settings.notices.public_url = !options.server.public_url.empty()
                                      ? options.server.public_url
                                      : "http://" + options.server.host + ":" + std::to_string(options.server.port);
  }
  Service service(*stores->records, *stores->blobs, settings);
  http::ProofingServer server(service, options.server);
  auto port = server.bind();
  if (!port) {
    log::error(kLog, port.error());
    return 1;
  }
  {
    SignalWatcher watcher(server);  // first: threads started after it inherit the blocked signals
    PeriodicSweep sweep(service);
    std::optional<MailSender> mail;
    if (options.smtp) mail.emplace(service, *options.smtp);
    if (!options.port_file.empty()) std::ofstream(options.port_file) << *port << "\n";
    // The database URL is not logged: it may hold a password.
    log::info(kLog, "Serving " + (options.stores.database.empty() ? options.data_dir.string() : "PostgreSQL records") +
                        " on http://" + options.server.host + ":" + std::to_string(*port));
    server.run();
  }
  stores->records.reset();
  log::info(kLog, "Stopped; the database is closed");
  return 0;
}

}  // namespace loupewise::proofing
