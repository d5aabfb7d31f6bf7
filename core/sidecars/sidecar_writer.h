#pragma once
// The background sidecar writer: ratings committed to the catalogue, each
// with its owed write recorded beside it (sidecar_queue.h), are written to
// their files' sidecars on a thread of its own, so rating never waits for a
// disk. A write is cleared from the catalogue only once the sidecars hold
// it: writes that a crash or an unplugged card interrupted are found again
// at the next start or rescan of the folder; for a folder that could not be
// listed (a card taken out), also every 30 seconds and as soon as a write
// finds it listed again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/host.h"
#include "app/records.h"

namespace loupewise {
class DbState;
}

namespace loupewise::sidecars {

// What one round of writes did.
struct WriteReport {
  std::int64_t written = 0;
  std::int64_t failed = 0;
  std::string first_error;
};

class Writer {
 public:
  // A rating is written once no newer rating of the same asset has come for
  // `settle`: stepping through a folder at full speed rewrites a file once,
  // with its last rating.
  Writer(Host& host, std::shared_ptr<DbState> db, std::chrono::milliseconds settle = std::chrono::milliseconds(500));
  // Writes whatever is still queued, then stops the thread.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues the writes owed for `asset_ids` (already recorded in the
  // catalogue); a newer one of an asset replaces its queued one. Never
  // touches the disk or the catalogue and never waits for a write.
  void queue(const std::vector<std::string>& asset_ids);

  // Queues, to be written at once, every write the catalogue still owes, of
  // one folder when `folder_id` is given: at start-up and after a rescan
  // (ratings made while a card was out are written once it is back). Takes
  // the catalogue lock; the caller must not hold it.
  void resume(const std::optional<std::string>& folder_id = std::nullopt);

  // Writes everything queued so far, settled or not, and returns when done.
  void flush();

  // Writes the owed writes of `asset_ids` now, on the caller's thread,
  // calling `progress(done, total)` after every tenth file and the last.
  // Takes the catalogue lock; the caller must not hold it.
  WriteReport write_now(const std::vector<std::string>& asset_ids,
                        const std::function<void(std::int64_t, std::int64_t)>& progress = {});

  // While the returned lock is held, this writer writes no sidecar: the
  // rescan reads sidecars and removes temporary ones under it. Take it
  // before the catalogue lock, never while holding that.
  std::unique_lock<std::mutex> hold_disk();

  // How many files had their sidecars written, and how many failed, since
  // the writer started.
  std::int64_t files_written() const;
  std::int64_t files_failed() const;

 private:
  void run();

  Host& host_;
  std::shared_ptr<DbState> db_;
  const std::chrono::milliseconds settle_;
  std::mutex disk_mutex_;  // held while sidecars are written; before db_'s lock
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, std::chrono::steady_clock::time_point> queued_;  // asset id → when queued
  std::set<std::string> failed_folders_;       // folders whose failure was shown
  std::set<std::string> unreachable_folders_;  // folders that could not be listed
  bool flush_requested_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  std::int64_t written_ = 0;
  std::int64_t failed_ = 0;
  std::thread thread_;
};

}  // namespace loupewise::sidecars
