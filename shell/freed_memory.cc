#include "freed_memory.h"

#include <malloc.h>

namespace loupewise::shell {

void give_back_freed_memory() {
  constexpr int kThreshold = 128 * 1024;
  // Setting either fixes it: glibc no longer moves it.
  mallopt(M_MMAP_THRESHOLD, kThreshold);
  mallopt(M_TRIM_THRESHOLD, kThreshold);
}

}  // namespace loupewise::shell
