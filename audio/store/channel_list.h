// BlockCarrBuffClass: one channel (or any sequence of samples) as a list of
// blocks of the block store.
//
// The listed blocks tile the positions 1 .. WaveINos() without gaps or
// overlaps, each placed by its FirstPos; the list order is free (lists taken
// from the wave document are in no particular order). The object owns every
// listed block and frees them when its list is replaced or it ends.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/store/block_store.h"

namespace audio {

// Block numbers of one sequence, in list order (no unused element 0).
using BlockList = std::vector<std::int32_t>;

class BlockCarrBuffClass {
 public:
  explicit BlockCarrBuffClass(BlockStore& store);
  // Frees every listed block, then deletes the files nothing uses any more.
  ~BlockCarrBuffClass();
  BlockCarrBuffClass(BlockCarrBuffClass&& other) noexcept;
  BlockCarrBuffClass& operator=(BlockCarrBuffClass&& other) noexcept;
  BlockCarrBuffClass(const BlockCarrBuffClass&) = delete;
  BlockCarrBuffClass& operator=(const BlockCarrBuffClass&) = delete;

  BlockStore& Store() const { return *store_; }
  // Length of the sequence in samples.
  std::int32_t WaveINos() const { return wave_i_nos_; }
  std::int32_t BlockCount() const { return static_cast<std::int32_t>(list_.size()); }

  // The list; the blocks still belong to the object.
  const BlockList& BuffBlocksGet() const { return list_; }
  // Copies of the listed blocks (CopyBlock), in list order; they belong to
  // the caller.
  BlockList BuffBlocksGetCopy();
  // The samples at positions FromPos .. FromPos + size - 1 into QBuff,
  // without loading any block; elements no block covers keep their values.
  void QuickBuffGet(std::int32_t FromPos, std::span<std::int16_t> QBuff);
  // Makes the sequence NewSz samples long: grows with silence blocks of at
  // most the largest new block each, or cuts (splitting the block at the
  // cut). 0 is refused with a message.
  void ReDimSize(std::int32_t NewSz);
  // The sample at WavPos (loading its block); 0 where no block lies.
  std::int16_t WaveLR(std::int32_t WavPos);
  // Sets the sample at WavPos; its block becomes memory-only first. Ignored
  // where no block lies.
  void WaveLR(std::int32_t WavPos, std::int16_t NewVal);
  // Frees every listed block and takes NewBlkSet as the list (taking over its
  // blocks with their FirstPos as they are). An empty NewBlkSet leaves an
  // empty sequence.
  void BuffBlocksPutFresh(BlockList NewBlkSet);
  // Gives up the list without freeing its blocks (the caller now owns them);
  // the sequence is empty afterwards.
  BlockList TakeBlocks();

  // The most samples one block appended by ReDimSize may hold.
  std::int32_t LargestNewBlock() const { return largest_new_block_; }

 private:
  void FreeAll();
  std::int32_t LocateBlock(std::int32_t Pos);
  bool Holds(std::int32_t block, std::int32_t Pos) const;

  BlockStore* store_;
  BlockList list_;
  std::int32_t wave_i_nos_ = 0;
  std::int32_t last_hit_ = 0;
  std::int32_t largest_new_block_;
};

}  // namespace audio
