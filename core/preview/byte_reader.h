#pragma once
// Random access to the bytes of a buffer or of a file read through a fixed
// window, for the JPEG searches. A file is never held whole in memory: the
// window moves where the search looks, and a search over a whole file costs
// about one sequential read of it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace loupewise::preview {

using Bytes = std::span<const std::uint8_t>;

class ByteReader {
 public:
  // The bytes of `data`, all in memory.
  explicit ByteReader(Bytes data);
  // The first `size` bytes of the open file `fd`, read with pread through a
  // window of `window` bytes.
  ByteReader(int fd, std::size_t size, std::size_t window);

  std::size_t size() const { return size_; }

  // The byte at `pos` (< size()). After a read error every byte reads as 0.
  std::uint8_t at(std::size_t pos) {
    if (pos - begin_ < length_) return window_[pos - begin_];
    return load(pos) ? window_[0] : 0;
  }

  // Position of the first FF in [from, to), or `to`.
  std::size_t find_ff(std::size_t from, std::size_t to);

  // The errno of the first failed read (an early end of the file counts as
  // EIO), or 0.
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
};

}  // namespace loupewise::preview
