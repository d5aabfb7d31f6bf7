#include "ingest/ingest_run.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <system_error>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/db_state.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kTarget = "loupewise_lib::commands::ingest";

// Progress of one source.
struct SourceProgress {
  int files_total = 0;
  std::uint64_t bytes_total = 0;
  int files_done = 0;
  std::uint64_t bytes_done = 0;  // whole files done
  Clock::time_point started;
  bool running = false;
};

class Reporter {
 public:
  Reporter(Host& host, const IngestOptions& options, std::string id, std::vector<SourceProgress>& sources)
      : host_(host), options_(options), id_(std::move(id)), sources_(sources) {}

  // Sends progress for `source` with `partial` bytes of the file in hand,
  // unless the last one went out less than 250 ms ago and `force` is off.
  void progress(std::size_t source, std::uint64_t partial, bool force) {
    const auto now = Clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const SourceProgress& p = sources_[source];
    const std::uint64_t done = p.bytes_done + partial;
    const double seconds = std::chrono::duration<double>(now - p.started).count();
    const double rate = seconds > 0.05 ? static_cast<double>(done) / seconds : 0.0;
    Json payload{{"ingest_id", id_},
                 {"source", path_to_text(options_.sources[source].path)},
                 {"label", options_.sources[source].label},
                 {"files_done", p.files_done},
                 {"files_total", p.files_total},
                 {"bytes_done", done},
                 {"bytes_total", p.bytes_total},
                 {"mb_per_s", rate / 1e6}};
    payload["seconds_left"] = rate > 0 ? Json(static_cast<double>(p.bytes_total - done) / rate) : Json(nullptr);
    host_.emit("ingest://progress", payload);
  }

  void landed(std::size_t source, const fs::path& path, const fs::path* backup) {
    host_.emit("ingest://file", {{"ingest_id", id_},
                                 {"source", path_to_text(options_.sources[source].path)},
                                 {"path", path_to_text(path)},
                                 {"backup_path", backup ? Json(path_to_text(*backup)) : Json(nullptr)}});
  }

 private:
  Host& host_;
  const IngestOptions& options_;
  std::string id_;
  std::vector<SourceProgress>& sources_;
  Clock::time_point last_{};
};

// The device a source's root lies on; 0 when it cannot be read.
dev_t device_of(const fs::path& root) {
  struct stat st {};
  return ::stat(root.c_str(), &st) == 0 ? st.st_dev : 0;
}

// True when a read error means the card itself is gone or failing rather
// than one file: its root is no longer there or on another device, or the
// system reports an I/O or device error.
bool card_lost(const CopyError& error, const fs::path& root, dev_t device) {
  if (error.error == EIO || error.error == ENODEV || error.error == ENXIO || error.error == ENOMEDIUM) return true;
  return device_of(root) != device;
}

std::string state_text(SourceState state) {
  switch (state) {
    case SourceState::Completed: return "completed";
    case SourceState::Stopped: return "stopped";
    case SourceState::Cancelled: return "cancelled";
  }
  return "completed";
}

std::expected<void, std::string> make_folders(const PlannedPhoto& photo) {
  std::error_code ec;
  for (const auto* list : {&photo.targets, &photo.backups})
    for (const fs::path& p : *list) {
      fs::create_directories(p.parent_path(), ec);
      if (ec) return std::unexpected("Cannot create " + path_to_text(p.parent_path()) + ": " + ec.message());
    }
  return {};
}

}  // namespace

namespace {

// A file read from the card and written, waiting for its flush, check and
// name.
struct Pending {
  const PlannedPhoto* photo = nullptr;
  std::size_t file = 0;
  WrittenCopies written;
};

// One thread that finishes the copies the card reader has written, so that
// the card is read on while a copy is flushed and read back. At most one
// copy waits for it.
class Finisher {
 public:
  explicit Finisher(std::function<void(Pending&)> work) : work_(std::move(work)), thread_([this] { loop(); }) {}
  ~Finisher() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void push(Pending job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !waiting_; });
    waiting_ = std::move(job);
    changed_.notify_all();
  }
  // Returns once every copy pushed so far is finished.
  void drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !waiting_ && !busy_; });
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return waiting_ || closing_; });
      if (!waiting_) return;
      Pending job = std::move(*waiting_);
      waiting_.reset();
      busy_ = true;
      changed_.notify_all();
      lock.unlock();
      work_(job);
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::function<void(Pending&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Pending> waiting_;
  bool busy_ = false;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace

IngestSummary run_plan(const IngestPlan& plan, const IngestOptions& options, DbState& db, Host& host,
                       const std::string& ingest_id, const RunControl& control) {
  IngestSummary summary;
  summary.skipped = plan.skipped_ingested;
  summary.duplicates = plan.duplicates;
  summary.sources.resize(options.sources.size());
  std::vector<SourceProgress> progress(options.sources.size());
  std::vector<dev_t> devices;
  for (const auto& s : options.sources) devices.push_back(device_of(s.path));
  for (const auto& p : plan.photos) {
    progress[p.source].files_total += static_cast<int>(p.photo.files.size());
    progress[p.source].bytes_total += p.photo.bytes();
  }
  for (std::size_t s = 0; s < progress.size(); ++s) summary.sources[s].files_total = progress[s].files_total;
  Reporter reporter(host, options, ingest_id, progress);

  // Shared by the card reader (this thread) and the finisher.
  std::mutex state;
  std::optional<std::string> stop_all;  // a full destination stops every source
  std::set<const PlannedPhoto*> failed_photos;
  auto is_cancelled = [&] { return control.cancel && control.cancel->load(); };
  CopyControl copy_control{control.cancel, {}, control.tamper};

  Finisher finisher([&](Pending& job) {
    const PlannedPhoto& photo = *job.photo;
    {
      std::lock_guard lock(state);
      // A cancel drops what is not finished; a full destination does not:
      // a copy written whole before it filled still lands.
      if (is_cancelled() || failed_photos.contains(&photo)) return;  // its temporary files go
    }
    auto done = finish_copies(job.written, copy_control);
    const CardFile& file = photo.photo.files[job.file];
    if (done) {
      auto guard = db.lock();
      if (auto ok = record_ingested(guard.get(), photo.record[job.file], path_to_text(photo.targets[job.file])); !ok)
        log::warn(kTarget, "Failed to record the ingest of " + path_to_text(file.path) + ": " + ok.error());
    }
    bool photo_landed = false;
    {
      std::lock_guard lock(state);
      SourceProgress& p = progress[photo.source];
      if (!done) {
        const CopyError& e = done.error();
        summary.failed.push_back({path_to_text(file.path), e.message});
        failed_photos.insert(&photo);
        if (e.problem == CopyProblem::Full) stop_all = e.message;
        log::warn(kTarget, "Failed to ingest " + path_to_text(file.path) + ": " + e.message);
      } else {
        ++summary.copied;
        summary.verified += static_cast<int>(job.written.destinations.size());
        ++p.files_done;
        p.bytes_done += file.size;
        reporter.landed(photo.source, photo.targets[job.file],
                        photo.backups.empty() ? nullptr : &photo.backups[job.file]);
        photo_landed = job.file + 1 == photo.photo.files.size();
        if (photo_landed) reporter.progress(photo.source, 0, true);
      }
    }
    if (photo_landed && control.after_photo) control.after_photo(photo);
  });

  for (const PlannedPhoto& photo : plan.photos) {
    SourceOutcome& outcome = summary.sources[photo.source];
    {
      std::lock_guard lock(state);
      if (outcome.state != SourceState::Completed) continue;
      if (stop_all || is_cancelled()) break;
      SourceProgress& p = progress[photo.source];
      if (!p.running) {
        p.running = true;
        p.started = Clock::now();
      }
    }
    if (auto made = make_folders(photo); !made) {
      std::lock_guard lock(state);
      summary.failed.push_back({path_to_text(photo.photo.main().path), made.error()});
      continue;
    }
    for (std::size_t i = 0; i < photo.photo.files.size(); ++i) {
      const CardFile& file = photo.photo.files[i];
      std::vector<fs::path> destinations{photo.targets[i]};
      if (!photo.backups.empty()) destinations.push_back(photo.backups[i]);
      CopyControl reading = copy_control;
      reading.on_bytes = [&](std::uint64_t bytes) {
        std::lock_guard lock(state);
        reporter.progress(photo.source, bytes, false);
      };
      auto written = write_copies(file.path, destinations, reading);
      if (written) {
        finisher.push({&photo, i, std::move(*written)});
        continue;
      }
      const CopyError& e = written.error();
      if (e.problem == CopyProblem::Source && card_lost(e, options.sources[photo.source].path, devices[photo.source])) {
        finisher.drain();  // what was read before lands first, and is counted
        std::lock_guard lock(state);
        const SourceProgress& p = progress[photo.source];
        outcome.state = SourceState::Stopped;
        outcome.message = "The card " + options.sources[photo.source].label + " was removed or cannot be read (" +
                          e.message + "); " + std::to_string(p.files_done) + " of " +
                          std::to_string(p.files_total) + " files were copied. Ingest it again to go on where it stopped.";
        log::warn(kTarget, outcome.message);
      } else if (e.problem != CopyProblem::Cancelled) {
        std::lock_guard lock(state);
        summary.failed.push_back({path_to_text(file.path), e.message});
        failed_photos.insert(&photo);
        if (e.problem == CopyProblem::Full) stop_all = e.message;
        log::warn(kTarget, "Failed to ingest " + path_to_text(file.path) + ": " + e.message);
      }
      break;
    }
  }
  finisher.drain();

  for (std::size_t s = 0; s < summary.sources.size(); ++s) {
    SourceOutcome& o = summary.sources[s];
    o.files_done = progress[s].files_done;
    if (o.state != SourceState::Completed || o.files_done == o.files_total) continue;
    if (stop_all) {
      o.state = SourceState::Stopped;
      o.message = *stop_all;
    } else if (is_cancelled()) {
      o.state = SourceState::Cancelled;
    }
  }
  summary.cancelled = is_cancelled();
  return summary;
}

Json summary_json(const IngestSummary& summary, const IngestOptions& options) {
  Json failed = Json::array();
  for (const auto& f : summary.failed) failed.push_back({{"file", f.file}, {"reason", f.reason}});
  Json sources = Json::array();
  for (std::size_t s = 0; s < summary.sources.size(); ++s) {
    const SourceOutcome& o = summary.sources[s];
    sources.push_back({{"path", path_to_text(options.sources[s].path)},
                       {"label", options.sources[s].label},
                       {"state", state_text(o.state)},
                       {"message", o.message.empty() ? Json(nullptr) : Json(o.message)},
                       {"filesDone", o.files_done},
                       {"filesTotal", o.files_total}});
  }
  return {{"copied", summary.copied},     {"skipped", summary.skipped}, {"duplicates", summary.duplicates},
          {"verified", summary.verified}, {"failed", failed},           {"sources", sources},
          {"cancelled", summary.cancelled}, {"destination", path_to_text(options.destination)}};
}

}  // namespace loupewise::ingest
