// Any bytes as a camera file, searched in memory and through a small file
// window: the searches end, agree with each other, and what they find lies
// inside the data and starts with a start-of-image marker.
#include <unistd.h>

#include <cstdlib>

#include "memory_file.h"
#include "preview/embedded_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loupewise::preview;
  auto in_memory = find_embedded_jpeg(Bytes(data, size));
  if (in_memory.range) {
    const auto& r = *in_memory.range;
    if (r.begin >= r.end || r.end > size || data[r.begin] != 0xFF || data[r.begin + 1] != 0xD8) std::abort();
  }
  int fd = memory_file_with(data, size);
  ByteReader reader(fd, size, 1 + size % 61);
  auto from_file = find_embedded_jpeg(reader);
  close(fd);
  if (reader.error() || from_file.range != in_memory.range || from_file.raf != in_memory.raf) std::abort();
  return 0;
}
