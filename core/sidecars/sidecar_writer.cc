/*
 * Collects ratings in a map keyed by file path and writes them from one background thread. queue
 * stores or replaces an entry and wakes the thread; run takes out the entries that are due and
 * gives them to write_batch with the mutex released. The mutex guards the map, the flags and the
 * counters. wake_ tells the thread of new work, and idle_ tells flush that nothing is left.
 */
#include "sidecars/sidecar_writer.h"

#include <filesystem>

#include "app/logging.h"
#include "preview/exiv2_setup.h"
#include "sidecars/sidecar_files.h"
#include "sidecars/xmp_packet.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "loupewise_lib::sidecars";

}  // namespace

// prepare_exiv2 has returned before the thread exists, so it is done before the first batch.
Writer::Writer(Host& host, std::chrono::milliseconds settle) : host_(host), settle_(settle) {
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

void Writer::queue(std::vector<RatingWrite> writes, const XmpSidecarPrefs& prefs) {
  if (writes.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex_);
    for (RatingWrite& write : writes) {
      // The key is copied first, since the write it comes from is moved in the same call.
      // Replacing an entry also renews its time, so the settling starts over.
      std::string key = write.path;
      pending_.insert_or_assign(std::move(key), Pending{std::move(write), prefs, now});
    }
  }
  wake_.notify_all();
}

void Writer::flush() {
  std::unique_lock lock(mutex_);
  flush_requested_ = true;
  wake_.notify_all();
  // An empty map is not enough: a batch being written has already left it, which is what writing_
  // shows. Ratings queued during the wait are waited for as well.
  idle_.wait(lock, [&] { return (pending_.empty() && !writing_) || stopping_; });
  flush_requested_ = false;
}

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
    if (pending_.empty()) {
      idle_.notify_all();
      if (stopping_) return;
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      continue;
    }
    // Everything is written when asked to (a flush or the end); otherwise
    // only the writes that have settled.
    const bool all = flush_requested_ || stopping_;
    const auto now = std::chrono::steady_clock::now();
    // The earliest time among the entries that stay. With a settle of 500 ms, A queued at 0 and B
    // at 200, the thread sleeps until 500, writes A, then sleeps until 700 for B.
    auto oldest = std::chrono::steady_clock::time_point::max();
    std::vector<Pending> batch;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (all || it->second.queued_at + settle_ <= now) {
        batch.push_back(std::move(it->second));
        it = pending_.erase(it);
      } else {
        oldest = std::min(oldest, it->second.queued_at);
        ++it;
      }
    }
    if (batch.empty()) {
      // An empty batch means at least one entry stayed, so oldest is a real time here. New writes
      // need not end this sleep, as they settle later.
      wake_.wait_until(lock, oldest + settle_, [&] { return stopping_ || flush_requested_; });
      continue;
    }
    writing_ = true;
    // Released so that queue does not wait for the disk. A newer rating of a file in this batch
    // becomes a new entry and is written after it.
    lock.unlock();
    write_batch(std::move(batch));
    lock.lock();
    writing_ = false;
  }
}

// Writes a batch folder by folder, listing each folder once. A failure is
// logged and shown once per folder (a read-only card fails every photo the
// same way); the ratings themselves are already in the catalogue.
void Writer::write_batch(std::vector<Pending> batch) {
  std::map<fs::path, std::vector<const Pending*>> by_folder;
  // The pointers refer into batch, which must not change until the loop below ends.
  for (const Pending& p : batch) by_folder[fs::path(p.write.path).parent_path()].push_back(&p);
  for (const auto& [folder, items] : by_folder) {
    auto index = index_folder(folder);
    std::int64_t ok = 0, failed = 0;
    std::string first_error;
    for (const Pending* p : items) {
      if (!index) {
        ++failed;
        first_error = folder.string() + ": " + index.error();
        continue;
      }
      auto done = write_rating(fs::path(p->write.path), p->write.media_type, p->write.tag, p->prefs, *index);
      if (done) {
        // Counts photos, not sidecars, and includes those whose sidecars needed no change.
        ++ok;
        if (stem_is_shared(fs::path(p->write.path), p->write.media_type, *index))
          log::info(kTarget, "Another file shares the stem of " + p->write.path + ": its rating goes to " +
                                 fs::path(p->write.path).filename().string() + ".xmp");
        continue;
      }
      ++failed;
      if (first_error.empty()) first_error = done.error();
      log::debug(kTarget, "Sidecar not written: " + done.error());
    }
    bool show = false;
    {
      std::lock_guard lock(mutex_);
      written_ += ok;
      failed_ += failed;
      // insert reports true only for a new name, and names are not removed, so a folder is
      // announced once in the writer's lifetime.
      if (failed > 0) show = failed_folders_.insert(folder.string()).second;
    }
    if (show) {
      log::warn(kTarget, "XMP sidecars cannot be written in " + folder.string() + " (the ratings are kept): " +
                             first_error);
      host_.emit("sidecar://failed", Json{{"folder", folder.string()}, {"message", first_error}});
    }
  }
}

}  // namespace loupewise::sidecars
