// Feeds arbitrary 32-bit words as a block list array, as the playback server
// receives them: the parse, and the import into a server's store.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "audio/store/block_list_array.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  audio::BlockListArray array(size / 4);
  if (!array.empty()) std::memcpy(array.data(), data, array.size() * 4);
  (void)audio::ParseBlockListArray(array);
  audio::StoreOptions options;
  options.mode = audio::StoreMode::Server;
  audio::BlockStore store(options);
  plx::Result<audio::BlockList> list = audio::LongArrayToBlockList(store, array, false);
  if (list) {
    audio::BlockCarrBuffClass channel(store);
    channel.BuffBlocksPutFresh(*list);
  }
  return 0;
}
