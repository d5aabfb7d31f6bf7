#pragma once
// The preview engine of one start: cache root, result buffers, scheduler and
// the flush thread ("preview-flush") that writes results into the catalogue.
// The process keeps the engine started last in one slot; a new start
// replaces and stops the previous one.
#include <condition_variable>
#include <memory>
#include <mutex>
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
  Engine(Host& host, std::shared_ptr<DbState> db) : host_(&host), db_(std::move(db)) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { stop(); }

  CacheRoot cache;
  ResultBuffers results;
  // Set during start-up before the engine is published; null when start-up
  // stopped before the workers existed.
  std::shared_ptr<PreviewScheduler> scheduler;

  Host& host() const { return *host_; }

  // Starts the flush thread. Error: "Failed to start preview flush thread: …".
  std::expected<void, std::string> start_flush_thread();

  // Stops the workers (each finishes its current task) and the flush thread
  // and waits for them; results still buffered are dropped (their assets
  // are not ready and are queued again by the next start of processing).
  // After it returns no thread of this engine touches the host or the
  // catalogue. Safe to call more than once.
  void stop();

 private:
  void flush_loop();

  Host* host_;
  std::shared_ptr<DbState> db_;
  std::mutex stop_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread flush_thread_;
};

// The engine started last, or null (none started yet, or it was stopped).
std::shared_ptr<Engine> current_engine();

// Stops `engine` and empties the slot if it still holds it.
void stop_engine(const std::shared_ptr<Engine>& engine);

}  // namespace loupewise::preview
