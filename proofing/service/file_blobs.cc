#include "service/file_blobs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/ids.h"
#include "service/private_files.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kSuffix = ".jpg";
constexpr std::string_view kPartMarker = ".part-";

bool valid_key(const std::string& key) {
  if (key.size() < 4 || key.size() > 128) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The failure errno describes, taken right after the failing call.
PutFailure put_failure(const char* what) {
  return PutFailure{errno_text(what), errno == ENOSPC || errno == EDQUOT};
}

// Writes all of `bytes` to `path` (mode 0600) and flushes it to disk.
std::expected<void, PutFailure> write_durably(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(put_failure("open"));
  auto fail = [fd](const char* what) {
    auto failure = put_failure(what);
    ::close(fd);
    return std::unexpected(failure);
  };
  if (::fchmod(fd, 0600) != 0) return fail("fchmod");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write");
    if (n == 0) {
      errno = ENOSPC;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("fsync");
  if (::close(fd) != 0) return std::unexpected(put_failure("close"));
  return {};
}

void sync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

FileBlobs::FileBlobs(std::filesystem::path root) : root_(std::move(root)) {
  std::error_code ec;
  (void)make_private_folder(root_);
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().filename().string().find(kPartMarker) != std::string::npos)
      std::filesystem::remove(it->path(), ec);
  }
}

std::filesystem::path FileBlobs::path_of(const std::string& key) const {
  return root_ / key.substr(0, 2) / (key + std::string(kSuffix));
}

std::expected<void, PutFailure> FileBlobs::put(const std::string& key, std::string_view bytes) {
  if (!valid_key(key)) return std::unexpected(PutFailure{"invalid blob key"});
  auto target = path_of(key);
  std::error_code ec;
  if (auto folder = make_private_folder(target.parent_path()); !folder)
    return std::unexpected(PutFailure{folder.error(), errno == ENOSPC || errno == EDQUOT});
  auto temp = target;
  temp += std::string(kPartMarker) + new_uuid_v4();
  if (auto written = write_durably(temp, bytes); !written) {
    std::filesystem::remove(temp, ec);
    return written;
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(PutFailure{ec.message(), ec == std::errc::no_space_on_device});
  }
  sync_folder(target.parent_path());
  return {};
}

std::expected<std::string, std::string> FileBlobs::get(const std::string& key) {
  if (!valid_key(key)) return std::unexpected("invalid blob key");
  int fd = ::open(path_of(key).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text("open"));
  struct stat info {};
  std::string bytes;
  if (::fstat(fd, &info) == 0) bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size()) return std::unexpected("short read of a photo file");
  return bytes;
}

std::expected<void, std::string> FileBlobs::remove(const std::string& key) {
  if (!valid_key(key)) return std::unexpected("invalid blob key");
  std::error_code ec;
  std::filesystem::remove(path_of(key), ec);
  if (ec) return std::unexpected(ec.message());
  return {};
}

std::expected<std::vector<std::string>, std::string> FileBlobs::keys() {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    auto name = it->path().filename().string();
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) {
      auto key = name.substr(0, name.size() - kSuffix.size());
      if (valid_key(key)) found.push_back(std::move(key));
    }
  }
  if (ec) return std::unexpected(ec.message());
  return found;
}

}  // namespace loupewise::proofing
