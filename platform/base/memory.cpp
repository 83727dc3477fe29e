/*
 * Tunes glibc's allocator for the whole process through three mallopt parameters.
 */
#include "platform/base/memory.h"

#include <malloc.h>

namespace plx {

void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_ARENA_MAX, 1);
}

}  // namespace plx
