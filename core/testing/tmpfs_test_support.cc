#include "testing/tmpfs_test_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace loupewise::testing {

std::unique_ptr<Tmpfs> Tmpfs::mount(const std::filesystem::path& at, std::uint64_t bytes, std::string& why) {
  if (::geteuid() != 0) {
    why = "needs root to mount a tmpfs";
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(at, ec);
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<Tmpfs>(new Tmpfs(at));
}

Tmpfs::~Tmpfs() { ::umount2(path_.c_str(), MNT_DETACH); }

void Tmpfs::fill(const std::string& name) const {
  int fd = ::open((path_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::vector<char> block(64 * 1024, 0);
  for (std::size_t size = block.size(); size > 0; size /= 2)
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
}

}  // namespace loupewise::testing
