#pragma once
// Random access to the bytes of a buffer or of a file read through a fixed
// window, for the JPEG searches and the directory walks. A file is never held
// whole in memory: the window moves where the search looks, and a search over
// a whole file costs about one sequential read of it. Every read goes through
// pread and is counted against an optional work budget.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace loupewise::preview {

using Bytes = std::span<const std::uint8_t>;

// The bytes the readers sharing it have read from a file, and how many they
// may read in all. A read that would pass the limit fails (as ENOBUFS).
struct ReadBudget {
  std::size_t used = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

class ByteReader {
 public:
  // The bytes of `data`, all in memory.
  explicit ByteReader(Bytes data);
  // The first `size` bytes of the open file `fd`, read with pread through a
  // window of `window` bytes.
  ByteReader(int fd, std::size_t size, std::size_t window, ReadBudget* budget = nullptr);

  // A reader of the file from `origin` on that keeps everything it reads:
  // the first read takes `first` bytes, the next one the rest up to
  // `hint_end` (when the position lies before it), later ones at least as
  // many as are held. A walk over [origin, hint_end) so reads each byte
  // once in two requests, and the bytes stay available through held() and
  // take(). Positions before `origin` read as 0.
  static ByteReader growing(int fd, std::size_t size, std::size_t origin, std::size_t first, std::size_t hint_end,
                            ReadBudget* budget);

  std::size_t size() const { return size_; }

  // The byte at `pos` (< size()). After a read error every byte reads as 0.
  std::uint8_t at(std::size_t pos) {
    if (pos - begin_ < length_) return window_[pos - begin_];
    return load(pos) ? window_[pos - begin_] : 0;
  }

  // Position of the first FF in [from, to), or `to`.
  std::size_t find_ff(std::size_t from, std::size_t to);

  // The bytes of `range` when all of them are in the window, else empty.
  std::span<const std::uint8_t> held(std::size_t begin, std::size_t end) const;

  // The bytes of `range` as a vector of their own, taken from the window
  // without a copy when a growing reader holds them from its origin (the
  // reader is then empty), else copied; empty when not all are held.
  std::vector<std::uint8_t> take(std::size_t begin, std::size_t end);

  // The errno of the first failed read (an early end of the file counts as
  // EIO, a read past the budget as ENOBUFS), or 0.
  int error() const { return error_; }

 private:
  bool load(std::size_t pos);

  std::size_t size_ = 0;
  const std::uint8_t* window_ = nullptr;
  std::size_t begin_ = 0;   // file position of window_[0]
  std::size_t length_ = 0;  // bytes in the window
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  int error_ = 0;
  ReadBudget* budget_ = nullptr;
  bool growing_ = false;
  std::size_t first_ = 0;     // growing: the size of the first read
  std::size_t hint_end_ = 0;  // growing: where reads stop growing past on their own
};

}  // namespace loupewise::preview
