// Linked into the benchmark programs: they measure with the allocator
// setting the publishing programs run with.
#include "platform/base/memory.h"

namespace {

const bool kKept = [] {
  plx::KeepFreedMemoryForReuse();
  return true;
}();

}  // namespace
