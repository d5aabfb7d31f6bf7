#pragma once
// The preview engine of one running core: cache root, result buffers,
// scheduler and the flush thread ("preview-flush") that writes results into
// the catalogue. The core owns it from start-up to its end; command handlers
// reach it through their context.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/host.h"
#include "catalog/found_ratings.h"
#include "preview/analysis_worker.h"
#include "preview/cache.h"
#include "preview/cell_picture.h"
#include "preview/results.h"
#include "preview/scheduler.h"
#include "preview/space_gate.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

class Engine {
 public:
  // `host` and `db` are what the flush thread reports to and writes into;
  // `host` must outlive the engine. Nothing runs before start().
  Engine(Host& host, std::shared_ptr<DbState> db) : host_(&host), db_(std::move(db)) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { stop(); }

  // Creates the cache folders and starts the preview workers and the flush
  // thread. A failure leaves the engine without workers (previews are not
  // made, commands still answer); start-up logs it and goes on. Call once.
  std::expected<void, std::string> start();

  CacheRoot cache;
  // The grid's cell pictures, kept in the cache's "cells" folder.
  CellPictures cells{cache};
  // Where the flush hands the ratings cameras stored; set before start().
  TakeFoundRatings take_found_ratings;
  ResultBuffers results;
  // Set by start(); null when start() failed before the workers existed.
  std::shared_ptr<PreviewScheduler> scheduler;
  // Holds the workers while the data folder's disk is below its reserve;
  // reports "pipeline://paused" {free_bytes, reserve_bytes, folder} and
  // "pipeline://resumed" {free_bytes} once each. Set by start().
  std::unique_ptr<SpaceGate> space_gate;
  // Analyses the ready previews once no preview task waits. Set by start().
  std::unique_ptr<AnalysisWorker> analysis;

  // Sets the previews' size limit and evicts what lies beyond it now; the
  // evicted assets go back to pending with the next flush.
  void apply_cache_limit(std::uint64_t bytes);

  // Queues a start of processing of `folder_id` for the flush thread, which
  // runs it before its next flush, and returns at once. False when the
  // flush thread is not running (never started, or stopping): nothing is
  // queued then. Starts still queued when the engine stops are dropped;
  // their assets stay unready and are queued by the next start.
  bool queue_start(std::string folder_id, bool reset);

  // Flushes the next results as soon as they are buffered, not at the next
  // tick: called after a start of processing, whose first results hold the
  // photo on screen.
  void expect_first_results();

  // Stops the workers (each finishes its current task) and the flush thread
  // and waits for them; results still buffered are dropped (their assets
  // are not ready and are queued again by the next start of processing).
  // After it returns no thread of this engine touches the host or the
  // catalogue. Safe to call more than once.
  void stop();

 private:
  std::expected<void, std::string> start_flush_thread();
  void flush_loop();
  void wake_for_results();

  struct FolderStart {
    std::string folder_id;
    bool reset = false;
  };

  Host* host_;
  std::shared_ptr<DbState> db_;
  std::mutex stop_mutex_;
  std::mutex mutex_;  // guards stopping_, accepting_starts_ and starts_
  std::condition_variable wake_;
  bool stopping_ = false;
  bool accepting_starts_ = false;
  std::deque<FolderStart> starts_;
  // Set by a start of processing until its first results are flushed,
  // which happens as soon as they are buffered instead of at the next tick.
  std::atomic<bool> eager_{false};
  std::thread flush_thread_;
};

}  // namespace loupewise::preview
