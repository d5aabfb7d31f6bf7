#pragma once
// How the app's allocator (glibc's malloc) gives freed memory back.

namespace loupewise::shell {

// Large blocks (decoded pictures of the renditions, whole files read) are
// mapped on their own and unmapped when freed, and the free top of the heap
// is trimmed past 128 KiB. By default glibc raises both thresholds after
// each large block is freed, so later ones come from the heap and stay
// there: stepping through a folder kept tens of MB this way. Call first in
// main, before any thread exists.
void give_back_freed_memory();

}  // namespace loupewise::shell
