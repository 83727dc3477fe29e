// Feeds arbitrary bytes to the zip listing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/support/classes/unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Input that yields no listing skips the loop. Otherwise each entry's strings are touched, so a
  // damaged one can surface.
  if (auto entries = tsy::ListZipBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
    for (const auto& e : *entries) (void)(e.name.size() + e.folder.size());
  }
  return 0;
}
