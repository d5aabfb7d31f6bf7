// Any bytes as a camera file: the search ends, and what it finds lies
// inside the data and starts with a start-of-image marker.
#include <cstdlib>

#include "preview/embedded_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  loupewise::preview::Bytes bytes(data, size);
  auto found = loupewise::preview::find_embedded_jpeg(bytes);
  if (found.range) {
    const auto& r = *found.range;
    if (r.begin >= r.end || r.end > size || data[r.begin] != 0xFF || data[r.begin + 1] != 0xD8) std::abort();
  }
  return 0;
}
