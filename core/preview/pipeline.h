#pragma once
// The preview engine of one start: cache root, result buffers, scheduler and
// the flush thread ("preview-flush") that writes results into the catalogue.
// The process keeps the engine started last in one slot; a new start
// replaces and stops the previous one.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/host.h"
#include "preview/cache.h"
#include "preview/results.h"
#include "preview/scheduler.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

class Engine {
 public:
  // `host` and `db` are the application handle the flush thread works with;
  // both must outlive the engine's threads (see stop()).
  Engine(Host& host, std::shared_ptr<DbState> db) : host_(&host), db_(std::move(db)), db_address_(db_.get()) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { stop(); }

  CacheRoot cache;
  ResultBuffers results;
  // Set during start-up before the engine is published; null when start-up
  // stopped before the workers existed.
  std::shared_ptr<PreviewScheduler> scheduler;

  Host& host() const { return *host_; }

  // True when the engine reports to `host` and writes into `db`.
  bool serves(const Host& host, const DbState& db) const { return host_ == &host && db_address_ == &db; }

  // Starts the flush thread. Error: "Failed to start preview flush thread: …".
  std::expected<void, std::string> start_flush_thread();

  // Queues a start of processing of `folder_id` for the flush thread, which
  // runs it before its next flush, and returns at once. False when the
  // flush thread is not running (never started, or stopping): nothing is
  // queued then. Starts still queued when the engine stops are dropped;
  // their assets stay unready and are queued by the next start.
  bool queue_start(std::string folder_id, bool reset);

  // Stops the workers (each finishes its current task) and the flush thread
  // and waits for them; results still buffered are dropped (their assets
  // are not ready and are queued again by the next start of processing).
  // After it returns no thread of this engine touches the host or the
  // catalogue. Safe to call more than once.
  void stop();

 private:
  void flush_loop();

  struct FolderStart {
    std::string folder_id;
    bool reset = false;
  };

  Host* host_;
  std::shared_ptr<DbState> db_;
  const DbState* db_address_;  // db_'s catalogue, kept after stop() drops db_
  std::mutex stop_mutex_;
  std::mutex mutex_;  // guards stopping_, accepting_starts_ and starts_
  std::condition_variable wake_;
  bool stopping_ = false;
  bool accepting_starts_ = false;
  std::deque<FolderStart> starts_;
  std::thread flush_thread_;
};

// The engine started last, or null (none started yet, or it was stopped).
std::shared_ptr<Engine> current_engine();

// Stops `engine` and empties the slot if it still holds it.
void stop_engine(const std::shared_ptr<Engine>& engine);

// Start of processing on the calling thread: heals the folder, selects its
// unready assets, queues them on `scheduler` (none: nothing is queued) and
// sends "pipeline://started". Takes the catalogue lock itself.
void run_start_of_processing(Host& host, DbState& db, PreviewScheduler* scheduler, const std::string& folder_id,
                             bool reset);

}  // namespace loupewise::preview
