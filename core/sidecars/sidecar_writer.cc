#include "sidecars/sidecar_writer.h"

#include <filesystem>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "preview/exiv2_setup.h"
#include "sidecars/sidecar_files.h"
#include "sidecars/sidecar_queue.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "loupewise_lib::sidecars";
// How often writes owed to folders that could not be listed are tried
// again while nothing else is to be written: a card put back gets them
// within this.
constexpr auto kRetryEvery = std::chrono::seconds(30);

}  // namespace

Writer::Writer(Host& host, std::shared_ptr<DbState> db, std::chrono::milliseconds settle)
    : host_(host), db_(std::move(db)), settle_(settle) {
  preview::prepare_exiv2();
  thread_ = std::thread([this] { run(); });
}

Writer::~Writer() {
  {
    // The lock must be released before join, because run needs the mutex to drain the map and
    // return.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Writer::queue(const std::vector<std::string>& asset_ids) {
  if (asset_ids.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    for (const std::string& id : asset_ids) queued_.insert_or_assign(id, now);
  }
  wake_.notify_all();
}

void Writer::resume(const std::optional<std::string>& folder_id) {
  std::vector<std::string> ids;
  {
    auto guard = db_->lock();
    auto owed = pending_asset_ids(guard.get(), folder_id);
    if (!owed) {
      log::warn(kTarget, "Sidecar writes still owed cannot be read: " + owed.error());
      return;
    }
    ids = std::move(*owed);
  }
  if (ids.empty()) return;
  log::info(kTarget, std::to_string(ids.size()) + " sidecar writes still owed are written now");
  // Settled already: written at once.
  const auto due = std::chrono::steady_clock::now() - settle_;
  {
    std::lock_guard lock(mutex_);
    for (std::string& id : ids) queued_.insert_or_assign(std::move(id), due);
  }
  wake_.notify_all();
}

void Writer::flush() {
  std::unique_lock lock(mutex_);
  flush_requested_ = true;
  wake_.notify_all();
  idle_.wait(lock, [&] { return (queued_.empty() && !writing_) || stopping_; });
  flush_requested_ = false;
}

std::unique_lock<std::mutex> Writer::hold_disk() { return std::unique_lock(disk_mutex_); }

std::int64_t Writer::files_written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

std::int64_t Writer::files_failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void Writer::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    if (queued_.empty()) {
      idle_.notify_all();
      if (stopping_) return;
      auto woken = [&] { return stopping_ || !queued_.empty(); };
      if (unreachable_folders_.empty()) {
        wake_.wait(lock, woken);
      } else if (!wake_.wait_for(lock, kRetryEvery, woken)) {
        lock.unlock();
        resume();
        lock.lock();
      }
      continue;
    }
    // Everything is written when asked to (a flush or the end); otherwise
    // only the writes that have settled.
    const bool all = flush_requested_ || stopping_;
    const auto now = std::chrono::steady_clock::now();
    auto oldest = std::chrono::steady_clock::time_point::max();
    std::vector<std::string> batch;
    for (auto it = queued_.begin(); it != queued_.end();) {
      if (all || it->second + settle_ <= now) {
        batch.push_back(it->first);
        it = queued_.erase(it);
      } else {
        oldest = std::min(oldest, it->second);
        ++it;
      }
    }
    if (batch.empty()) {
      wake_.wait_until(lock, oldest + settle_, [&] { return stopping_ || flush_requested_; });
      continue;
    }
    writing_ = true;
    lock.unlock();
    write_now(batch);
    lock.lock();
    writing_ = false;
  }
}

// Writes folder by folder, listing each folder once and clearing the
// temporary sidecars an interrupted write left there. A failure is logged
// and shown once per folder (a read-only card fails every photo the same
// way); the ratings are in the catalogue and their writes stay owed.
WriteReport Writer::write_now(const std::vector<std::string>& asset_ids,
                              const std::function<void(std::int64_t, std::int64_t)>& progress) {
  WriteReport report;
  auto disk = hold_disk();
  XmpSidecarPrefs prefs;
  std::vector<PendingWrite> writes;
  {
    auto guard = db_->lock();
    prefs = stored_sidecar_prefs(guard.get());
    auto owed = pending_writes(guard.get(), asset_ids);
    if (!owed) {
      report.failed = static_cast<std::int64_t>(asset_ids.size());
      report.first_error = "Sidecar writes cannot be read: " + owed.error();
      log::warn(kTarget, report.first_error);
      return report;
    }
    writes = std::move(*owed);
  }
  std::map<fs::path, std::vector<const PendingWrite*>> by_folder;
  for (const PendingWrite& w : writes) by_folder[fs::path(w.path).parent_path()].push_back(&w);

  const auto total = static_cast<std::int64_t>(writes.size());
  std::int64_t done = 0;
  bool folder_back = false;
  for (const auto& [folder, items] : by_folder) {
    auto index = index_folder(folder);
    if (index) {
      if (std::int64_t removed = remove_temp_sidecars(folder, *index); removed > 0)
        log::info(kTarget, std::to_string(removed) + " temporary sidecars left by an interrupted write removed in " +
                               folder.string());
    }
    std::vector<WrittenSidecars> written;
    std::int64_t failed = 0;
    std::string first_error;
    for (const PendingWrite* p : items) {
      const fs::path file(p->path);
      auto fingerprint = index ? write_rating(file, p->media_type, p->rating, prefs, *index)
                               : std::unexpected(folder.string() + ": " + index.error());
      if (fingerprint) {
        written.push_back({p->asset_id, p->seq, std::move(*fingerprint)});
        if (stem_is_shared(file, p->media_type, *index))
          log::info(kTarget, "Another file shares the stem of " + p->path + ": its rating goes to " +
                                 file.filename().string() + ".xmp");
      } else {
        ++failed;
        if (first_error.empty()) first_error = fingerprint.error();
        log::debug(kTarget, "Sidecar not written: " + fingerprint.error());
      }
      if (progress && (++done % 10 == 0 || done == total)) progress(done, total);
    }
    if (!written.empty()) {
      auto guard = db_->lock();
      // The sidecars hold the ratings either way; writes left owed are
      // written again, which changes nothing.
      if (auto ok = record_written(guard.get(), written); !ok)
        log::warn(kTarget, "Written sidecars not recorded: " + ok.error());
    }
    report.written += static_cast<std::int64_t>(written.size());
    report.failed += failed;
    if (report.first_error.empty()) report.first_error = first_error;
    bool show = false, back = false;
    {
      std::lock_guard lock(mutex_);
      written_ += static_cast<std::int64_t>(written.size());
      failed_ += failed;
      if (failed > 0) show = failed_folders_.insert(folder.string()).second;
      // A folder that cannot be listed is out (a card, a network share);
      // once it lists again it is back, and a later failure is shown anew.
      if (!index) {
        unreachable_folders_.insert(folder.string());
      } else if (unreachable_folders_.erase(folder.string()) > 0) {
        failed_folders_.erase(folder.string());
        back = true;
      }
    }
    if (back) {
      log::info(kTarget, "XMP sidecars can be written in " + folder.string() + " again");
      folder_back = true;
    }
    if (show) {
      log::warn(kTarget, "XMP sidecars cannot be written in " + folder.string() + " (the ratings are kept): " +
                             first_error);
      host_.emit("sidecar://failed", Json{{"folder", folder.string()}, {"message", first_error}});
    }
  }
  // A folder that is back gets the writes it still owes.
  if (folder_back) resume();
  return report;
}

}  // namespace loupewise::sidecars
