#include "preview/byte_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace loupewise::preview {

ByteReader::ByteReader(Bytes data) : size_(data.size()), window_(data.data()), length_(data.size()) {}

ByteReader::ByteReader(int fd, std::size_t size, std::size_t window, ReadBudget* budget)
    : size_(size), fd_(fd), buffer_(std::max<std::size_t>(window, 1)), budget_(budget) {}

ByteReader ByteReader::growing(int fd, std::size_t size, std::size_t origin, std::size_t first, std::size_t hint_end,
                               ReadBudget* budget) {
  ByteReader reader(fd, size, 1, budget);
  reader.buffer_.clear();
  reader.growing_ = true;
  reader.begin_ = origin;
  reader.first_ = std::max<std::size_t>(first, 1);
  reader.hint_end_ = hint_end;
  return reader;
}

bool ByteReader::load(std::size_t pos) {
  if (fd_ < 0 || error_ || pos >= size_) return false;
  std::size_t from = pos;
  std::size_t want = std::min(buffer_.size(), size_ - pos);
  if (growing_) {
    if (pos < begin_) return false;
    // The first read takes the head; the next one the rest of the hinted
    // span at once; past it, steps that grow with what is held.
    from = begin_ + length_;
    std::size_t until = from + first_;
    if (length_ > 0) until = pos < hint_end_ ? hint_end_ : from + std::max(first_, length_);
    want = std::min(std::max(until, pos + 1), size_) - from;
  }
  if (budget_) {
    if (want > budget_->limit - std::min(budget_->used, budget_->limit)) {
      error_ = ENOBUFS;
      return false;
    }
    budget_->used += want;
  }
  if (growing_) buffer_.resize(length_ + want);
  std::uint8_t* into = buffer_.data() + (growing_ ? length_ : 0);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(fd_, into + got, want - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      if (growing_) buffer_.resize(length_);
      else length_ = 0;
      window_ = buffer_.data();
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  window_ = buffer_.data();
  if (growing_) {
    length_ += got;
  } else {
    begin_ = pos;
    length_ = got;
  }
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

std::vector<std::uint8_t> ByteReader::take(std::size_t begin, std::size_t end) {
  auto bytes = held(begin, end);
  if (!growing_ || bytes.empty() || begin != begin_) return {bytes.begin(), bytes.end()};
  buffer_.resize(end - begin);
  length_ = 0;
  return std::move(buffer_);
}

std::span<const std::uint8_t> ByteReader::held(std::size_t begin, std::size_t end) const {
  if (begin < begin_ || end < begin || end - begin_ > length_) return {};
  return {window_ + (begin - begin_), end - begin};
}

}  // namespace loupewise::preview
