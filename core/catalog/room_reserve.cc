#include "catalog/room_reserve.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loupewise {

std::filesystem::path room_reserve_path(const std::filesystem::path& database) {
  return database.parent_path() / "room.reserve";
}

bool keep_room_reserve(const std::filesystem::path& reserve) {
  struct stat st {};
  if (::stat(reserve.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_blocks) * 512 >= kRoomReserveBytes)
    return true;
  int fd = ::open(reserve.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool kept = ::posix_fallocate(fd, 0, static_cast<off_t>(kRoomReserveBytes)) == 0;
  ::close(fd);
  if (!kept) ::unlink(reserve.c_str());
  return kept;
}

bool release_room_reserve(const std::filesystem::path& reserve) { return ::unlink(reserve.c_str()) == 0; }

bool is_disk_full_error(std::string_view error) { return error.find("database or disk is full") != std::string_view::npos; }

}  // namespace loupewise
