#pragma once
// The pause of the preview pipeline while the data folder's disk is nearly
// full: the cache must never take the room the catalogue needs to store a
// rating.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace loupewise::preview {

struct DiskSpace {
  std::uint64_t available = 0;  // bytes an unprivileged writer may still use
  std::uint64_t total = 0;
};

// The free and total bytes of the file system holding `path`; nothing when
// it cannot be asked.
std::optional<DiskSpace> disk_space(const std::filesystem::path& path);

// The room kept free on a disk of `total` bytes: 200 MB or 2 %, whichever
// is larger.
std::uint64_t space_reserve(std::uint64_t total);

// Lets preview work through while the disk has more free space than its
// reserve. Shared by every worker; the first to find the disk short reports
// the pause, and the report of the resume comes once the room is back.
class SpaceGate {
 public:
  using Measure = std::function<std::optional<DiskSpace>()>;
  // Called once when the pipeline pauses (`paused` true) and once when it
  // resumes, with the space measured then and the reserve.
  using Notice = std::function<void(bool paused, const DiskSpace& space, std::uint64_t reserve)>;

  SpaceGate(Measure measure, Notice notice) : measure_(std::move(measure)), notice_(std::move(notice)) {}

  // Returns true at once while there is room; otherwise waits, measuring
  // again every `poll`, until there is (true) or the gate is stopped
  // (false). A disk that cannot be measured counts as having room.
  bool wait_for_room();

  // Replaces the measure (tests put a scripted one in).
  void set_measure(Measure measure);

  // Wakes every waiting worker with false; later calls return false too.
  void stop();

  std::chrono::milliseconds poll{500};

 private:
  // Measures under the lock; reports a change of state.
  bool has_room_locked();

  std::mutex mutex_;
  std::condition_variable wake_;
  Measure measure_;
  Notice notice_;
  bool paused_ = false;
  bool stopped_ = false;
};

}  // namespace loupewise::preview
