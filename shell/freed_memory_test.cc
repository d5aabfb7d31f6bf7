#include "freed_memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace loupewise::shell {
namespace {

// Where the blocks go through, so the compiler keeps their allocation.
void* volatile sink = nullptr;

// Bytes of the heap that are free but kept by the allocator.
std::size_t kept_free_bytes() { return mallinfo2().fordblks; }

TEST(FreedMemory, LargeBlocksFreedOneAfterAnotherAreNotKept) {
  give_back_freed_memory();
  const std::size_t before = kept_free_bytes();
  // With glibc's default, freeing the first block raises the mapping
  // threshold to its size, so the smaller ones after it come from the heap
  // and stay there.
  for (const std::size_t size : {16u << 20, 8u << 20, 6u << 20, 8u << 20}) {
    sink = std::malloc(size);
    ASSERT_NE(sink, nullptr);
    std::memset(sink, 1, size);
    std::free(sink);
  }
  EXPECT_LT(kept_free_bytes(), before + 1024 * 1024);
}

}  // namespace
}  // namespace loupewise::shell
