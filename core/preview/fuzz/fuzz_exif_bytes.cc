// Any bytes as an extracted preview: the EXIF byte reader returns a record
// or nothing, and never throws or crashes.
#include "preview/exif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto record = loupewise::preview::read_exif_bytes(loupewise::preview::Bytes(data, size));
  (void)record;
  return 0;
}
