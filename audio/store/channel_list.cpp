/*
 * Keeps one run of samples as a list of block numbers whose data lives in a BlockStore, and reads,
 * writes, resizes or hands over that run. Single-sample access goes through last_hit_, the number
 * of the block found last (0 for none), and scans the list only when that block does not cover the
 * position; range reads walk the whole list instead. Whatever replaces or cuts the list also
 * resets last_hit_, because the number of a freed block must not be used again.
 */
#include "audio/store/channel_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/base/trace.h"

namespace audio {

BlockCarrBuffClass::BlockCarrBuffClass(BlockStore& store)
    : store_(&store), largest_new_block_(BlockSamplesFor(store.MemorySizeToUse())) {}

BlockCarrBuffClass::~BlockCarrBuffClass() {
  if (!store_) return;
  try {
    FreeAll();
    store_->PurgeIdleFiles();
  } catch (...) {
    plx::TraceCaught("~BlockCarrBuffClass");
  }
}

BlockCarrBuffClass::BlockCarrBuffClass(BlockCarrBuffClass&& other) noexcept
    : store_(other.store_),
      list_(std::move(other.list_)),
      wave_i_nos_(std::exchange(other.wave_i_nos_, 0)),
      last_hit_(std::exchange(other.last_hit_, 0)),
      largest_new_block_(other.largest_new_block_) {
  other.list_.clear();
}

BlockCarrBuffClass& BlockCarrBuffClass::operator=(BlockCarrBuffClass&& other) noexcept {
  if (this != &other) {
    // The blocks held so far go back to the old store, so this must run before store_ is
    // overwritten below. The function is noexcept, so an exception is traced here instead of
    // ending the program.
    try {
      FreeAll();
    } catch (...) {
      plx::TraceCaught("BlockCarrBuffClass move");
    }
    store_ = other.store_;
    list_ = std::move(other.list_);
    other.list_.clear();
    wave_i_nos_ = std::exchange(other.wave_i_nos_, 0);
    last_hit_ = std::exchange(other.last_hit_, 0);
    largest_new_block_ = other.largest_new_block_;
  }
  return *this;
}

// Empties the object before it frees anything, so if FreeBlock throws halfway the list no longer
// names blocks that are already gone.
void BlockCarrBuffClass::FreeAll() {
  BlockList old = std::move(list_);
  list_.clear();
  wave_i_nos_ = 0;
  last_hit_ = 0;
  for (std::int32_t b : old) store_->FreeBlock(b);
}

BlockList BlockCarrBuffClass::BuffBlocksGetCopy() {
  BlockList copies;
  copies.reserve(list_.size());
  for (std::int32_t b : list_) copies.push_back(store_->CopyBlock(b));
  return copies;
}

// The end of the block is reckoned in 64 bits, because a block near the top of the 32-bit range
// would overflow it.
bool BlockCarrBuffClass::Holds(std::int32_t block, std::int32_t Pos) const {
  if (block <= 0) return false;
  const AudioBlock& b = store_->Block(block);
  return b.BlockKind != Kind::Free && b.FirstPos <= Pos &&
         static_cast<std::int64_t>(Pos) < static_cast<std::int64_t>(b.FirstPos) + b.SampleCount;
}

std::int32_t BlockCarrBuffClass::LocateBlock(std::int32_t Pos) {
  last_hit_ = 0;
  for (std::int32_t b : list_) {
    if (Holds(b, Pos)) {
      last_hit_ = b;
      store_->MutableBlock(b).UseStamp = store_->NextUseStamp();
      break;
    }
  }
  return last_hit_;
}

void BlockCarrBuffClass::QuickBuffGet(std::int32_t FromPos, std::span<std::int16_t> QBuff) {
  if (QBuff.empty()) return;
  const std::int64_t last = static_cast<std::int64_t>(FromPos) + QBuff.size() - 1;
  for (std::int32_t block : list_) {
    const AudioBlock& b = store_->Block(block);
    const std::int64_t s = b.FirstPos, e = s + b.SampleCount - 1;
    // Clips the block to the wanted range. With FromPos 5 and 4 elements, last is 8; a block at 7
    // .. 10 gives from 7 and to 8, which fill elements 2 and 3 of QBuff.
    const std::int64_t from = std::max<std::int64_t>(s, FromPos);
    const std::int64_t to = std::min<std::int64_t>(e, last);
    if (to < from) continue;
    store_->ReadBlockRange(block, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to),
                           QBuff.subspan(static_cast<std::size_t>(from - FromPos),
                                         static_cast<std::size_t>(to - from + 1)));
  }
}

void BlockCarrBuffClass::ReDimSize(std::int32_t NewSz) {
  if (NewSz == 0) {
    store_->Report("Error:\nCan not create buffer with zero size");
    return;
  }
  if (NewSz < 0) throw std::invalid_argument("a negative length");
  if (wave_i_nos_ < NewSz) {
    while (wave_i_nos_ < NewSz) {
      // Growing from 10 to 17 with a largest block of 4 appends 4 samples at position 11 and 3 at
      // position 15.
      const std::int32_t size = std::min(largest_new_block_, NewSz - wave_i_nos_);
      const std::int32_t block = store_->NewBlock(size, Kind::Silence);
      store_->MutableBlock(block).FirstPos = wave_i_nos_ + 1;
      list_.push_back(block);
      wave_i_nos_ += size;
    }
  } else {
    // The first position to drop. Cutting 10 samples to 6 gives 7, so a block at 5 .. 10 is split
    // (5 < 7 < 11), while one starting at 7 is left for the second loop to free whole.
    const std::int64_t cut = static_cast<std::int64_t>(NewSz) + 1;
    for (std::int32_t& slot : list_) {
      const AudioBlock& b = store_->Block(slot);
      if (b.FirstPos < cut && cut < static_cast<std::int64_t>(b.FirstPos) + b.SampleCount) {
        std::int32_t first = 0, second = 0;
        const std::int32_t old = slot;
        store_->BreakBlock(old, static_cast<std::int32_t>(cut), first, second);
        if (first == 0) return;
        slot = first;
        store_->FreeBlock(old);
        store_->FreeBlock(second);
        break;
      }
    }
    BlockList kept;
    for (std::int32_t block : list_) {
      if (store_->Block(block).FirstPos <= NewSz)
        kept.push_back(block);
      else
        store_->FreeBlock(block);
    }
    list_ = std::move(kept);
    wave_i_nos_ = NewSz;
  }
  last_hit_ = list_.empty() ? 0 : list_.front();
}

std::int16_t BlockCarrBuffClass::WaveLR(std::int32_t WavPos) {
  if (!Holds(last_hit_, WavPos)) LocateBlock(WavPos);
  if (last_hit_ == 0) return 0;
  const Kind kind = store_->Block(last_hit_).BlockKind;
  if (kind == Kind::Silence) return 0;
  if (kind == Kind::TempFile || kind == Kind::Original) store_->LoadBlockToMemory(last_hit_);
  const AudioBlock& b = store_->Block(last_hit_);
  if (b.Samples.empty()) return 0;
  return b.Samples[static_cast<std::size_t>(WavPos - b.FirstPos)];
}

void BlockCarrBuffClass::WaveLR(std::int32_t WavPos, std::int16_t NewVal) {
  if (!Holds(last_hit_, WavPos)) LocateBlock(WavPos);
  if (last_hit_ == 0) return;
  if (store_->Block(last_hit_).BlockKind != Kind::Memory) store_->MoveBlockToBuffer(last_hit_);
  AudioBlock& b = store_->MutableBlock(last_hit_);
  if (b.BlockKind != Kind::Memory) return;
  b.Samples[static_cast<std::size_t>(WavPos - b.FirstPos)] = NewVal;
  b.Generation = store_->NextGeneration();
}

void BlockCarrBuffClass::BuffBlocksPutFresh(BlockList NewBlkSet) {
  // Adds up the new length before FreeAll, so a set that is too long throws while the old list is
  // still intact. NewBlkSet must not name blocks of the present list, since FreeAll would free
  // them.
  std::int64_t total = 0;
  for (std::int32_t b : NewBlkSet) total += store_->Block(b).SampleCount;
  if (total > std::numeric_limits<std::int32_t>::max())
    throw std::overflow_error("overflow: a sequence longer than 2^31 samples");
  FreeAll();
  list_ = std::move(NewBlkSet);
  wave_i_nos_ = static_cast<std::int32_t>(total);
  last_hit_ = list_.empty() ? 0 : list_.front();
}

BlockList BlockCarrBuffClass::TakeBlocks() {
  BlockList out = std::move(list_);
  list_.clear();
  wave_i_nos_ = 0;
  last_hit_ = 0;
  return out;
}

}  // namespace audio
