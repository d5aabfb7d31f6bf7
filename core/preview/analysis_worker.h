#pragma once
// The analysis thread ("loupe-analysis"): once no preview task is queued or
// running, it analyses ready previews that have no analysis yet (or one
// older than their file), a few at a time, at the lowest CPU priority the
// system has (SCHED_IDLE), so it takes a core only when nothing else wants
// it: one core while the user steps through photos, every core once no step
// came for kStepQuiet. Each batch is stored in one short transaction and announced
// with "analysis://ready" {asset_ids}.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "app/host.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

class PreviewScheduler;

inline constexpr auto kStepQuiet = std::chrono::seconds(3);

class AnalysisWorker {
 public:
  // Starts the thread; `host`, `db` and `scheduler` (may be null: no
  // previews to wait for) must outlive the worker.
  AnalysisWorker(Host& host, DbState& db, const PreviewScheduler* scheduler);

  // The user stepped to a photo (the page asked for its preview): for the
  // next kStepQuiet the analysis keeps to one core.
  void note_step();
  AnalysisWorker(const AnalysisWorker&) = delete;
  AnalysisWorker& operator=(const AnalysisWorker&) = delete;
  ~AnalysisWorker() { stop(); }

  // Ends the thread after the preview it is analysing. Safe to call twice.
  void stop();

 private:
  void run();
  // One batch; false when there was nothing to do.
  bool analyse_batch();

  Host& host_;
  DbState& db_;
  const PreviewScheduler* scheduler_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<std::int64_t> last_step_ns_{0};  // steady clock; 0: none yet
  std::thread thread_;
};

}  // namespace loupewise::preview
