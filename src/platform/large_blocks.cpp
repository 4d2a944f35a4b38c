#include "platform/large_blocks.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace pravella {

namespace {
int holders = 0;
}  // namespace

void holdLargeBlocksMapped() {
  if (holders++ > 0) return;
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void releaseLargeBlocksMapped() {
  if (holders == 0 || --holders > 0) return;
#ifdef M_MMAP_THRESHOLD
  // Where the library's own rule ends up once the application has freed large blocks.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

bool largeBlocksMapped() { return holders > 0; }

}  // namespace pravella
