#include "platform/large_blocks.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace pravella {

void keepLargeBlocksMapped() {
#ifdef M_MMAP_THRESHOLD
  // Setting it also stops the library from raising it later. 1 MB: smaller blocks stay on the
  // heap (no system call each), larger ones are few and grow without a copy.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

namespace {
// As the program is loaded, before anything is allocated that could later serve a large block
// from the heap (a large free block there would be taken, and copied at each growth).
const bool mappedFromTheStart = (keepLargeBlocksMapped(), true);
}  // namespace

}  // namespace pravella
