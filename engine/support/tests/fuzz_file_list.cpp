// Feeds arbitrary bytes to the reader of clipboard file-list blocks, and
// writes back what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/support/classes/custom_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  const auto paths = tsy::ParseFileListBlock(block);
  (void)tsy::ParseFileListBlock(tsy::FileListBlock(paths));
  return 0;
}
