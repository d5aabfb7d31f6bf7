/*
 * Opens a path and holds its whole contents for reading through one pointer and length. A regular
 * file is mapped; other readable input is collected in a heap vector, so just one of the two backs
 * the bytes. The shared handle owns them, and its destructor unmaps a mapping.
 */
#include "preview/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loupewise::preview {
namespace {

std::string os_error(int code) { return std::strerror(code); }

// Closes the descriptor when leaving scope.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

MappedFile::~MappedFile() {
  if (mapping_) ::munmap(mapping_, size_);
}

std::expected<std::shared_ptr<const MappedFile>, std::string> MappedFile::open(const std::filesystem::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return std::unexpected(os_error(errno));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(os_error(errno));

  std::shared_ptr<MappedFile> out(new MappedFile());
  if (S_ISREG(info.st_mode)) {
    out->size_ = static_cast<std::size_t>(info.st_size);
    // Mapping zero bytes fails with EINVAL, so an empty file succeeds here with a null pointer and
    // size 0.
    if (out->size_ == 0) return out;
    void* mapping = ::mmap(nullptr, out->size_, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapping == MAP_FAILED) return std::unexpected(os_error(errno));
    ::madvise(mapping, out->size_, MADV_SEQUENTIAL);
    // Stored after the failure check, so the destructor cannot unmap MAP_FAILED. The mapping
    // outlives the descriptor closed on return.
    out->mapping_ = mapping;
    out->data_ = static_cast<const std::uint8_t*>(mapping);
    return out;
  }

  // Not a regular file: read it the ordinary way (a directory fails here
  // with its own error text).
  std::uint8_t chunk[1 << 16];
  while (true) {
    ssize_t got = ::read(file.fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error(errno));
    }
    if (got == 0) break;
    out->heap_.insert(out->heap_.end(), chunk, chunk + got);
  }
  // Taken after the last insert, because growing the vector may move its bytes.
  out->data_ = out->heap_.data();
  out->size_ = out->heap_.size();
  return out;
}

}  // namespace loupewise::preview
