#include "library/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "app/file_classify.h"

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

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Takes the size and last-write time of `st` into `file`, with "empty" as
// the problem of an empty file. False for an entry that is not a regular
// file: it is no photo.
bool take_stat(const struct stat& st, WalkedFile& file, std::string& problem) {
  if (!S_ISREG(st.st_mode)) {
    problem = "Not a regular file";
    file.photo = false;
    return false;
  }
  file.size = static_cast<std::uint64_t>(st.st_size);
  file.modified_seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  if (st.st_size == 0) problem = "The file is empty (0 bytes)";
  return true;
}

// Checks a JPEG or PNG file through one open file: fills `file` (its size,
// time and problem, if any) from it. False when it vanished meanwhile.
bool check_signed_file(int dir_fd, const char* name, FileKind kind, WalkedFile& file, std::string& problem) {
  int fd = ::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    if (errno == ELOOP) {  // a symbolic link, which the walk does not follow
      problem = "Not a regular file";
      file.photo = false;
    } else {
      problem = "Cannot open the file: " + system_text(errno);
    }
    return true;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    problem = "Cannot read the file: " + system_text(errno);
  } else if (take_stat(st, file, problem) && st.st_size > 0) {
    const SignatureCheck check = check_signature(fd, kind);
    const char* kind_name = kind == FileKind::Jpeg ? "JPEG" : "PNG";
    using Result = SignatureCheck::Result;
    if (check.result == Result::ReadError) {
      problem = "Cannot read the file: " + system_text(check.error);
    } else if (check.result == Result::TooShort) {
      problem = std::string("The file ends before its ") + kind_name + " signature";
    } else if (check.result == Result::Differs) {
      problem = std::string("The file is not a ") + kind_name + " image";
      file.photo = false;
    }
  }
  ::close(fd);
  return true;
}

// Fills `file` (size, time, whether it is a photo) and `problem` for the
// entry `name` of the open folder `dir_fd`, of the supported `kind`, listed
// with the type `d_type` (DT_UNKNOWN when not known). False when it vanished
// meanwhile.
bool inspect_entry(int dir_fd, const char* name, FileKind kind, unsigned char d_type, WalkedFile& file,
                   std::string& problem) {
  problem.clear();
  struct stat st {};
  if (d_type != DT_REG && d_type != DT_UNKNOWN) {
    problem = "Not a regular file";
    file.photo = false;
  } else if (has_signature(kind)) {
    // One open file gives the signature and the metadata.
    return check_signed_file(dir_fd, name, kind, file, problem);
  } else if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    problem = "Cannot read the file: " + system_text(errno);
  } else {
    take_stat(st, file, problem);
  }
  return true;
}

}  // namespace

std::optional<std::string> check_file(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  // A name of no supported kind is looked at like a RAW file: not opened.
  FileKind kind = file_kind_for_name(name);
  if (kind == FileKind::Unsupported) kind = FileKind::Raw;
  const int dir_fd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return "Cannot open the folder: " + system_text(errno);
  }
  WalkedFile file{name, media_type_of(kind)};
  std::string problem;
  const bool found = inspect_entry(dir_fd, name.c_str(), kind, DT_UNKNOWN, file, problem);
  ::close(dir_fd);
  if (!found) return std::nullopt;
  return problem;
}

std::expected<WalkEnd, std::string> walk_folder(const std::filesystem::path& root,
                                                const std::function<bool()>& keep_going,
                                                const std::function<void(const WalkedFile&)>& accept,
                                                const std::function<void()>& unsupported) {
  if (!keep_going()) return WalkEnd::Stopped;
  DirectoryListing listing(root);
  std::string problem;
  while (const dirent* entry = listing.next()) {
    if (!keep_going()) return WalkEnd::Stopped;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const FileKind kind = file_kind_for_name(name);
    if (kind == FileKind::Unsupported) {
      struct stat st {};
      const bool regular = entry->d_type == DT_REG ||
                           (entry->d_type == DT_UNKNOWN &&
                            ::fstatat(listing.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode));
      if (regular && unsupported) unsupported();
      continue;
    }
    WalkedFile file{name, media_type_of(kind)};
    if (!inspect_entry(listing.fd(), name, kind, entry->d_type, file, problem)) continue;  // vanished
    file.problem = problem;
    accept(file);
  }
  if (listing.error() != 0) return std::unexpected(system_text(listing.error()));
  return WalkEnd::Completed;
}

}  // namespace loupewise
