#include "preview/space_gate.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace loupewise::preview {

std::optional<DiskSpace> disk_space(const std::filesystem::path& path) {
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
  return DiskSpace{static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize,
                   static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize};
}

std::uint64_t space_reserve(std::uint64_t total) { return std::max<std::uint64_t>(200'000'000, total / 50); }

bool SpaceGate::has_room_locked() {
  const std::optional<DiskSpace> space = measure_ ? measure_() : std::nullopt;
  const bool room = !space || space->available > space_reserve(space->total);
  if (space && room == paused_) {
    paused_ = !room;
    if (notice_) notice_(paused_, *space, space_reserve(space->total));
  }
  return room;
}

bool SpaceGate::wait_for_room() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (has_room_locked()) return true;
    wake_.wait_for(lock, poll, [&] { return stopped_; });
  }
  return false;
}

void SpaceGate::set_measure(Measure measure) {
  std::lock_guard lock(mutex_);
  measure_ = std::move(measure);
}

void SpaceGate::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

}  // namespace loupewise::preview
