#pragma once
// The analysis thread ("loupe-analysis"): once no preview task is queued or
// running, it analyses ready previews that have no analysis yet (or one
// older than their file), a few at a time, at the lowest CPU priority the
// system has (SCHED_IDLE), so it takes one core only when nothing else
// wants it. Each batch is stored in one short transaction and announced
// with "analysis://ready" {asset_ids}.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/host.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

class PreviewScheduler;

class AnalysisWorker {
 public:
  // Starts the thread; `host`, `db` and `scheduler` (may be null: no
  // previews to wait for) must outlive the worker.
  AnalysisWorker(Host& host, DbState& db, const PreviewScheduler* scheduler);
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
  std::thread thread_;
};

}  // namespace loupewise::preview
