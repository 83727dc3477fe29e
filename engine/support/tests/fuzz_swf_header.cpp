// Feeds arbitrary bytes to the movie header parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/support/classes/swf_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)tsy::ParseSwfHeader(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
