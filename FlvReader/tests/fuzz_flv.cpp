// Feeds arbitrary bytes to both walks of the FLV reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "FlvReader/flv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass opens its own stream over the same bytes, so the second walk starts at offset
    // zero, wherever the first one stopped reading.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    if (pass == 0) {
      (void)vidsift::ReadFlvDimensions(file);
    } else {
      (void)vidsift::ReadFlvDuration(file);
    }
    std::fclose(file);
  }
  return 0;
}
