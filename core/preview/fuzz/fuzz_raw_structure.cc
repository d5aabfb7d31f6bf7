// Any bytes as a RAW file read by its structure: the locator ends within
// its read bounds, and what it chooses lies inside the data, is the JPEG
// the search's rule finds at that start, and comes with the file's bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "memory_file.h"
#include "preview/embedded_jpeg.h"
#include "preview/preview_locator.h"
#include "preview/raw_structure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace loupewise::preview;
  int fd = memory_file_with(data, size);
  ReadBudget count;
  auto located = locate_by_structure(fd, size, count);
  close(fd);
  if (count.used > kDirectoryBudget + size) std::abort();
  if (!located) return 0;
  const ByteRange r = located->range;
  if (r.begin >= r.end || r.end > size || located->bytes.size() != r.size()) std::abort();
  if (!std::equal(located->bytes.begin(), located->bytes.end(), data + r.begin)) std::abort();
  ByteReader memory(Bytes(data, size));
  if (is_raf(memory)) return 0;  // a RAF slot is taken as it is declared
  if (jpeg_at(memory, r.begin) != r) std::abort();
  return 0;
}
