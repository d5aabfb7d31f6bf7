#include "preview/byte_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace loupewise::preview {

ByteReader::ByteReader(Bytes data) : size_(data.size()), window_(data.data()), length_(data.size()) {}

ByteReader::ByteReader(int fd, std::size_t size, std::size_t window) : size_(size), fd_(fd), buffer_(window) {}

bool ByteReader::load(std::size_t pos) {
  if (fd_ < 0 || error_ || pos >= size_) return false;
  const std::size_t want = std::min(buffer_.size(), size_ - pos);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(fd_, buffer_.data() + got, want - got, static_cast<off_t>(pos + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      length_ = 0;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  window_ = buffer_.data();
  begin_ = pos;
  length_ = got;
  return true;
}

std::size_t ByteReader::find_ff(std::size_t from, std::size_t to) {
  to = std::min(to, size_);
  while (from < to) {
    if (from - begin_ >= length_ && !load(from)) return to;
    const std::size_t end = std::min(to, begin_ + length_);
    const std::uint8_t* start = window_ + (from - begin_);
    if (const void* hit = std::memchr(start, 0xFF, end - from))
      return from + static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - start);
    from = end;
  }
  return to;
}

}  // namespace loupewise::preview
