// The flat form of a block list (BlockListArray): how a list leaves the store
// that owns its blocks (to the playback server, into the clipboard files) and
// is rebuilt as blocks of another store, reusing the files it already knows.
//
// One array of 32-bit signed integers, indexed from 0:
//
//   [0]  index of the last element (the array has that many elements + 1)
//   [1]  n, the number of blocks
//   then n entries, in list order:
//        packed file name (u + 1 elements, below)
//        SampleCount
//        kind: 3 samples in a block file, 4 span of an original, 5 silence
//        FirstPos (1-based position of the block's first sample in the list)
//        FilePos (1-based byte of the block's first sample in its file; for a
//                 stereo original, of the first sample of the block's channel)
//        ChannelCount (kind 4: 1 or 2; otherwise ignored)
//        BitsPerSample (kind 4: 8 or 16; otherwise ignored)
//
// Block files hold 16-bit little-endian samples without a header; an
// original holds interleaved frames of ChannelCount samples of BitsPerSample
// bits (8-bit unsigned, read as the byte less 128; 16-bit signed little-endian).
// Kind 5 carries the name " " (one blank).
//
// Packed string: [0] u, the index of its last element; [1] L, the number of
// bytes; [2..u] the bytes, four per element, little-endian (byte 1 in the
// lowest byte of [2]), zero-padded. u = L / 4 + 2 rounded half to even; the
// empty string is the two elements 1, 0. Names are packed as the bytes of the
// path (UTF-8), not converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/store/channel_list.h"
#include "platform/base/result.h"

namespace audio {

using BlockListArray = std::vector<std::int32_t>;

// One entry of a BlockListArray, as read.
struct BlockListEntry {
  std::string FileName;
  std::int32_t SampleCount = 0;
  std::int32_t Kind = 0;
  std::int32_t FirstPos = 0;
  std::int32_t FilePos = 0;
  std::int32_t ChannelCount = 0;
  std::int32_t BitsPerSample = 0;
};

std::vector<std::int32_t> StringToLongArray(const std::string& text);
// L <= 0 gives the empty string. Failure when the packed string is cut short.
plx::Result<std::string> LongArrayToString(const std::vector<std::int32_t>& packed);

// Exports a list. Every block must be on file or silence (kinds 1, 3, 4, 5):
// callers first call WriteBlockToFile for each block. A memory-only or free
// block is refused with a message, and nothing is exported. The store is not
// changed: the names refer to files the exporting store still owns.
plx::Result<BlockListArray> BlockListToLongArray(BlockStore& store, const BlockList& list);

// Reads an array without touching any store: every length, count, kind and
// size is checked, so a damaged or hostile array is refused as a whole.
plx::Result<std::vector<BlockListEntry>> ParseBlockListArray(const BlockListArray& array);

// Imports an array into new blocks of the store, in the array's order.
// TakeIntoMemory true (a paste): samples in files this store does not use yet
// are read into memory at once and the foreign files are left alone for good.
// False (the playback server): the files are adopted by name; the store reads
// them where they lie. A refused array creates no block.
plx::Result<BlockList> LongArrayToBlockList(BlockStore& store, const BlockListArray& array,
                                            bool TakeIntoMemory);

// The import's second half: entries as ParseBlockListArray gives them (a
// reader may look at every name, and replace one by the file it resolved,
// before any block is made) become new blocks of the store, in their order,
// exactly as LongArrayToBlockList makes them. Entries that did not come from
// ParseBlockListArray are checked the same way first.
plx::Result<BlockList> BlockListFromEntries(BlockStore& store,
                                            const std::vector<BlockListEntry>& entries,
                                            bool TakeIntoMemory);

}  // namespace audio
