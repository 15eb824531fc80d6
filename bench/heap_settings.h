#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace bidquill::bench {

// Keeps freed memory with the program and serves blocks up to 32 MiB from it. By default glibc
// maps a large block afresh and gives it back when freed, so whichever side of a comparison
// happens to allocate after such a free pays for the kernel handing out fresh pages, and a 4 MiB
// block pays where a 1 MiB one does not: the figures would measure the allocator's thresholds
// rather than the work compared.
inline void KeepFreedMemoryInTheHeap() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace bidquill::bench
