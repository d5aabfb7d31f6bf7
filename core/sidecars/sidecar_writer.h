#pragma once
// The background sidecar writer: ratings committed to the catalogue are
// handed over here and written to their files' sidecars on a thread of its
// own, so rating never waits for a disk.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/host.h"
#include "app/records.h"

namespace loupewise::sidecars {

// One rating to write: the camera file, its media type and its new rating.
struct RatingWrite {
  std::string path;
  MediaType media_type = MediaType::Raw;
  RatingTag tag = RatingTag::None;
};

class Writer {
 public:
  // A rating is written once no newer rating of the same file has come for
  // `settle`: stepping through a folder at full speed rewrites a file once,
  // with its last rating.
  explicit Writer(Host& host, std::chrono::milliseconds settle = std::chrono::milliseconds(500));
  // Writes whatever is still pending, then stops the thread.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Queues the writes under `prefs`; a newer write of a file replaces its
  // pending one. Never touches the disk and never waits for a write.
  void queue(std::vector<RatingWrite> writes, const XmpSidecarPrefs& prefs);

  // Writes everything queued so far, settled or not, and returns when done.
  void flush();

  // How many files had their sidecars written, and how many failed, since
  // the writer started.
  std::int64_t files_written() const;
  std::int64_t files_failed() const;

 private:
  struct Pending {
    RatingWrite write;
    XmpSidecarPrefs prefs;
    std::chrono::steady_clock::time_point queued_at;
  };

  void run();
  void write_batch(std::vector<Pending> batch);

  Host& host_;
  const std::chrono::milliseconds settle_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, Pending> pending_;  // by file path
  std::set<std::string> failed_folders_;    // folders whose failure was shown
  bool flush_requested_ = false;
  bool writing_ = false;
  bool stopping_ = false;
  std::int64_t written_ = 0;
  std::int64_t failed_ = 0;
  std::thread thread_;
};

}  // namespace loupewise::sidecars
