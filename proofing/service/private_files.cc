#include "service/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loupewise::proofing {
namespace {

std::unexpected<std::string> errno_failure(const std::string& what, const std::filesystem::path& path) {
  return std::unexpected(what + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder) {
  if (folder.has_parent_path() && folder.parent_path() != folder && !std::filesystem::exists(folder.parent_path()))
    if (auto parent = make_private_folder(folder.parent_path()); !parent) return parent;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno_failure("Cannot create", folder);
  if (::chmod(folder.c_str(), 0700) != 0) return errno_failure("Cannot protect", folder);
  return {};
}

std::expected<void, std::string> make_private_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return errno_failure("Cannot create", file);
  bool protected_now = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!protected_now) return errno_failure("Cannot protect", file);
  return {};
}

}  // namespace loupewise::proofing
