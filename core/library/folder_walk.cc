#include "library/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "library/file_classify.h"

namespace loupewise {
namespace {

// An open directory, closed on destruction.
class DirectoryListing {
 public:
  explicit DirectoryListing(const std::filesystem::path& dir)
      : dir_(::opendir(dir.c_str())), error_(dir_ ? 0 : errno) {}
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  ~DirectoryListing() {
    if (dir_) ::closedir(dir_);
  }

  int fd() const { return ::dirfd(dir_); }
  // The next entry; nullptr at the end, on a listing error or when the
  // directory could not be opened (error() tells these apart).
  const dirent* next() {
    if (!dir_) return nullptr;
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (!entry) error_ = errno;
    return entry;
  }
  // The errno of a failed open or listing; 0 when there was none.
  int error() const { return error_; }

 private:
  DIR* dir_;
  int error_;
};

// Reads the signature of a JPEG or PNG file and its metadata from the same
// open file. False when it cannot be opened or read, is no longer a regular
// file, or the signature differs.
bool check_signed_file(int dir_fd, const char* name, FileKind kind, struct stat& st) {
  int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && has_signature(fd, kind);
  ::close(fd);
  return ok;
}

}  // namespace

std::expected<WalkEnd, std::string> walk_folder(const std::filesystem::path& root,
                                                const std::function<bool()>& keep_going,
                                                const std::function<void(const WalkedFile&)>& accept,
                                                const std::function<void()>& unsupported) {
  if (!keep_going()) return WalkEnd::Stopped;
  DirectoryListing listing(root);
  while (const dirent* entry = listing.next()) {
    if (!keep_going()) return WalkEnd::Stopped;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    struct stat st {};
    if (entry->d_type == DT_UNKNOWN) {
      if (::fstatat(listing.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    } else if (entry->d_type != DT_REG) {
      continue;
    }
    FileKind kind = file_kind_for_name(name);
    if (kind == FileKind::Unsupported) {
      if (unsupported) unsupported();
      continue;
    }
    if (kind == FileKind::Raw) {
      if (::fstatat(listing.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    } else if (!check_signed_file(listing.fd(), name, kind, st)) {
      continue;
    }
    accept({name, media_type_of(kind), static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec)});
  }
  if (listing.error() != 0) return std::unexpected(std::error_code(listing.error(), std::generic_category()).message());
  return WalkEnd::Completed;
}

}  // namespace loupewise
