/*
 * Turns a list of blocks into one flat array of 32-bit integers and back. Export walks the list,
 * packs the file name of each block into integers and appends six fields. Import runs in two
 * stages: ParseBlockListArray reads and checks the whole array without a store, then
 * BlockListFromEntries makes the blocks, ties them to file entries found or taken in the store,
 * and on request reads their samples into memory. CheckEntry guards both stages, so no block is
 * made before all entries have passed.
 */
#include "audio/store/block_list_array.h"

#include <cmath>
#include <limits>

#include "platform/base/numbers.h"

namespace audio {
namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

std::int32_t PackedLastIndex(std::size_t length) {
  if (length == 0) return 1;
  // The result always reaches the element of the last byte, but may leave one spare: 5 bytes give
  // 3.25, so 3, and fill [2] and [3]; 4 bytes also give 3, where [3] stays zero; 10 bytes give
  // 4.5, which rounds to the even 4.
  return static_cast<std::int32_t>(plx::RoundHalfEven(static_cast<double>(length) / 4.0 + 2.0));
}

// The rules every entry keeps, whether read from an array or handed in.
plx::Status CheckEntry(const BlockListEntry& e) {
  if (e.Kind != 3 && e.Kind != 4 && e.Kind != 5)
    return plx::Failure{"Error - Block type can not be converted to Block"};
  if (e.SampleCount < 1) return plx::Failure{"no samples"};
  // The sum is taken in 64 bits because both values may be close to 2^31. SampleCount is known to
  // be at least 1 here, so the last position is not before the first.
  if (e.FirstPos < 1 || static_cast<std::int64_t>(e.FirstPos) + e.SampleCount - 1 > kMax32)
    return plx::Failure{"a position outside 1 .. 2^31 - 1"};
  if (e.Kind == 3 || e.Kind == 4) {
    if (e.FileName.empty() || e.FileName.find('\0') != std::string::npos)
      return plx::Failure{"no usable file name"};
    std::int64_t bytes = 2 * static_cast<std::int64_t>(e.SampleCount);
    if (e.Kind == 4) {
      if ((e.ChannelCount != 1 && e.ChannelCount != 2) ||
          (e.BitsPerSample != 8 && e.BitsPerSample != 16))
        return plx::Failure{"an original of an unknown format"};
      // A channel's span ends at its own last sample, not at the end of the frame: 100 samples of
      // 16-bit stereo take 99 * 4 + 2 = 398 bytes from FilePos on.
      bytes =
          static_cast<std::int64_t>(e.SampleCount - 1) * e.ChannelCount * (e.BitsPerSample / 8) +
          e.BitsPerSample / 8;
    }
    if (e.FilePos < 1 || e.FilePos - 1 + bytes > kMax32)
      return plx::Failure{"a file position outside the file's 2 GB"};
  }
  return {};
}

}  // namespace

std::vector<std::int32_t> StringToLongArray(const std::string& text) {
  if (text.size() > static_cast<std::size_t>(kMax32) / 2)
    throw std::length_error("a name too long to pack");
  const std::int32_t u = PackedLastIndex(text.size());
  std::vector<std::int32_t> packed(static_cast<std::size_t>(u) + 1, 0);
  packed[0] = u;
  packed[1] = static_cast<std::int32_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto& element = packed[2 + i / 4];
    auto bits = static_cast<std::uint32_t>(element);
    // The cast through unsigned char keeps bytes from 128 up from spreading their sign over the
    // neighbours. "abcde" packs as 3, 5, 0x64636261, 0x65.
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
    element = static_cast<std::int32_t>(bits);
  }
  return packed;
}

plx::Result<std::string> LongArrayToString(const std::vector<std::int32_t>& packed) {
  if (packed.size() < 2) return plx::Failure{"a packed name without its length"};
  const std::int64_t length = packed[1];
  if (length <= 0) return std::string();
  // packed[0] is not consulted: the elements really present decide. A length of 5 needs at least
  // two elements after the first two.
  if (static_cast<std::int64_t>(packed.size() - 2) * 4 < length)
    return plx::Failure{"a packed name shorter than its length"};
  std::string text(static_cast<std::size_t>(length), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto bits = static_cast<std::uint32_t>(packed[2 + i / 4]);
    text[i] = static_cast<char>((bits >> (8 * (i % 4))) & 0xFF);
  }
  return text;
}

plx::Result<BlockListArray> BlockListToLongArray(BlockStore& store, const BlockList& list) {
  // Element 0 is a placeholder until the total is known; the count can be set at once, since each
  // block adds exactly one entry or ends the export.
  BlockListArray array{0, static_cast<std::int32_t>(list.size())};
  for (std::int32_t block : list) {
    const AudioBlock& b = store.Block(block);
    std::string name;
    std::int32_t kind = 0, channels = 0, bits = 0;
    switch (b.BlockKind) {
      case Kind::MemoryAndFile:
      case Kind::TempFile:
        kind = 3;
        name = store.TempFile(b.FileIndex).FileName;
        break;
      case Kind::Original:
        kind = 4;
        name = store.OrgFile(b.FileIndex).FileName;
        channels = store.OrgFile(b.FileIndex).ChannelCount;
        bits = store.OrgFile(b.FileIndex).BitsPerSample;
        break;
      case Kind::Silence:
        kind = 5;
        name = " ";
        break;
      default:
        store.Report("Error - Block should be written to file before converting");
        return plx::Failure{"block " + std::to_string(block) + " is not on file"};
    }
    const std::vector<std::int32_t> packed = StringToLongArray(name);
    array.insert(array.end(), packed.begin(), packed.end());
    array.insert(array.end(), {b.SampleCount, kind, b.FirstPos, b.FilePos, channels, bits});
    // Tested after each entry, so the last index written to element 0 below is sure to fit 32
    // bits.
    if (static_cast<std::int64_t>(array.size()) > kMax32)
      return plx::Failure{"a block list too long to export"};
  }
  array[0] = static_cast<std::int32_t>(array.size() - 1);
  return array;
}

plx::Result<std::vector<BlockListEntry>> ParseBlockListArray(const BlockListArray& array) {
  if (array.size() < 2) return plx::Failure{"a block list array without its count"};
  if (static_cast<std::int64_t>(array[0]) + 1 != static_cast<std::int64_t>(array.size()))
    return plx::Failure{"a block list array whose length field is wrong"};
  const std::int64_t n = array[1];
  // An entry takes at least 8 elements (a packed name of 2 and 6 fields).
  if (n < 0 || n > static_cast<std::int64_t>(array.size() - 2) / 8)
    return plx::Failure{"a block list array with a wrong block count"};
  // The count was bounded by the array's own size above, so a wrong count can't make this reserve
  // ask for a huge amount of memory.
  std::vector<BlockListEntry> entries;
  entries.reserve(static_cast<std::size_t>(n));
  std::size_t at = 2;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string where = "block " + std::to_string(i + 1) + " of a block list array: ";
    if (at >= array.size()) return plx::Failure{where + "missing"};
    const std::int64_t u = array[at];
    // The entry runs from at to at + u + 6. A silence block named " " has u = 2 and so takes 9
    // elements; alone in an array it ends at index 10, and the array has 11 elements.
    if (u < 1 ||
        static_cast<std::int64_t>(at) + u + 6 > static_cast<std::int64_t>(array.size()) - 1)
      return plx::Failure{where + "cut short"};
    std::vector<std::int32_t> packed(array.begin() + at, array.begin() + at + u + 1);
    plx::Result<std::string> name = LongArrayToString(packed);
    if (!name) return plx::Failure{where + name.Reason()};
    // The step follows u, not the byte count, so spare zero elements behind the name are skipped
    // too.
    at += static_cast<std::size_t>(u) + 1;
    BlockListEntry e;
    e.FileName = *name;
    e.SampleCount = array[at];
    e.Kind = array[at + 1];
    e.FirstPos = array[at + 2];
    e.FilePos = array[at + 3];
    e.ChannelCount = array[at + 4];
    e.BitsPerSample = array[at + 5];
    at += 6;
    if (plx::Status ok = CheckEntry(e); !ok) return plx::Failure{where + ok.Reason()};
    entries.push_back(std::move(e));
  }
  if (at != array.size())
    return plx::Failure{"a block list array with elements after its last block"};
  return entries;
}

plx::Result<BlockList> LongArrayToBlockList(BlockStore& store, const BlockListArray& array,
                                            bool TakeIntoMemory) {
  plx::Result<std::vector<BlockListEntry>> entries = ParseBlockListArray(array);
  if (!entries) return plx::Failure{entries.Reason()};
  return BlockListFromEntries(store, *entries, TakeIntoMemory);
}

plx::Result<BlockList> BlockListFromEntries(BlockStore& store,
                                            const std::vector<BlockListEntry>& entries,
                                            bool TakeIntoMemory) {
  // All entries are checked before the first NewBlock, so a bad last entry leaves the store as it
  // was.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (plx::Status ok = CheckEntry(entries[i]); !ok)
      return plx::Failure{"block " + std::to_string(i + 1) + " of a block list: " + ok.Reason()};
  BlockList list;
  list.reserve(entries.size());
  try {
    for (const BlockListEntry& e : entries) {
      // The block starts as empty silence and is listed at once. Until its file is counted, the
      // cleanup below can free it without lowering the use count of a file.
      const std::int32_t block = store.NewBlock(0, Kind::Silence);
      list.push_back(block);
      {
        AudioBlock& b = store.MutableBlock(block);
        b.SampleCount = e.SampleCount;
        b.FirstPos = e.FirstPos;
        b.FilePos = e.FilePos;
      }
      if (e.Kind == 5) {
        store.MutableBlock(block).FilePos = 0;
        continue;
      }
      std::int32_t entry = 0;
      bool found = false;
      if (e.Kind == 3) {
        // Only entries with a use count match: an idle slot may still carry a name, but its file
        // is due for deletion.
        for (std::int32_t i = 1; i < store.TempFileSlots() && !found; ++i)
          if (store.TempFile(i).UseCount != 0 && store.TempFile(i).FileName == e.FileName)
            entry = i, found = true;
        if (!found) {
          entry = store.TakeTempSlot();
          // Replaces the fresh name that TakeTempSlot made up; no file was created under it.
          store.MutableTempFile(entry).FileName = e.FileName;
        }
        ++store.MutableTempFile(entry).UseCount;
      } else {
        for (std::int32_t i = 1; i < store.OrgFileSlots() && !found; ++i) {
          const OrgFileEntry& o = store.OrgFile(i);
          if (o.UseCount != 0 && o.FileName == e.FileName && o.ChannelCount == e.ChannelCount &&
              o.BitsPerSample == e.BitsPerSample)
            entry = i, found = true;
        }
        if (!found) entry = store.RegisterOriginalFile(e.FileName, e.ChannelCount, e.BitsPerSample);
        ++store.MutableOrgFile(entry).UseCount;
      }
      {
        // The kind changes only after the use count was raised, so FreeBlock gives back exactly
        // what was taken.
        AudioBlock& b = store.MutableBlock(block);
        b.FileIndex = entry;
        b.BlockKind = e.Kind == 3 ? Kind::TempFile : Kind::Original;
      }
      // A file the store already uses stays shared, even for a paste. A new one is read and its
      // entry wiped, so a second block naming the same file isn't found either and is read again.
      if (TakeIntoMemory && !found) {
        // Read at once; the foreign file is never counted, so never deleted.
        try {
          store.MoveBlockToBuffer(block);
        } catch (...) {
          if (e.Kind == 3) {
            store.CloseCachedTemp(entry);
            store.MutableTempFile(entry) = TempFileEntry{};
          } else {
            store.CloseCachedOriginal(entry);
            store.MutableOrgFile(entry) = OrgFileEntry{};
          }
          // The entry was just wiped, so the block must let go of it before the outer handler
          // calls FreeBlock, which would otherwise lower the count of a blank slot below zero.
          AudioBlock& b = store.MutableBlock(block);
          b.FileIndex = 0;
          b.BlockKind = Kind::Silence;
          throw;
        }
        if (e.Kind == 3) {
          store.CloseCachedTemp(entry);
          // Blanking the entry drops the foreign name, so no later reuse or purge of the slot
          // hands it to ForgetOrDeleteFile.
          store.MutableTempFile(entry) = TempFileEntry{};
        } else {
          store.CloseCachedOriginal(entry);
          store.MutableOrgFile(entry) = OrgFileEntry{};
        }
      }
    }
  } catch (const std::exception& ex) {
    // One failure undoes the whole import, including blocks that were finished before it.
    for (std::int32_t block : list) store.FreeBlock(block);
    return plx::Failure{ex.what()};
  }
  return list;
}

}  // namespace audio
