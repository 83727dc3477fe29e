/*
 * Keeps a document's sound as two lists of block numbers, one per channel, over a BlockStore that
 * holds the samples; positions count from 1. A read goes through a list and takes what each block
 * shares with the range. An insert or delete checks its arguments, splits the blocks at its
 * borders, then shifts positions and links or unlinks whole blocks. It records an undo item unless
 * the document is temporary or undo is off, and the last operation of a group evens out the two
 * channels. A replace is built from a delete and an insert.
 */
#include "audio/store/wave_document.h"

#include <algorithm>
#include <limits>

#include "audio/store/progress.h"
#include "platform/base/trace.h"

namespace audio {
namespace {

constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The selector WorkChn is 0 for both channels, 1 for the left and 2 for the right; the methods
// that take one and return a Status refuse other values.
bool TouchesLeft(std::int32_t WorkChn) { return WorkChn == 0 || WorkChn == 1; }
bool TouchesRight(std::int32_t WorkChn) { return WorkChn == 0 || WorkChn == 2; }

plx::Status BadChannel(std::int32_t WorkChn) {
  return plx::Failure{"no channel selector " + std::to_string(WorkChn)};
}

}  // namespace

// The store is kept by pointer and used again in the destructor, so it has to outlive the
// document. editor may be null; the code that touches it tests for that first.
FileMemoClass::FileMemoClass(BlockStore& store, EditorState* editor)
    : store_(&store), editor_(editor), max_block_sz_(BlockSamplesFor(store.MemorySizeToUse())) {}

// An exception that left a destructor would end the program, so a failure to give the blocks back
// is traced and dropped.
FileMemoClass::~FileMemoClass() {
  editor_ = nullptr;  // the editor's menu and flags are no business of a document going away
  try {
    StorageReset();
  } catch (...) {
    plx::TraceCaught("~FileMemoClass");
  }
}

FileMemoClass::Channel FileMemoClass::ChannelOf(int which) {
  return which == 1 ? Channel{&blk_set_l_, &wave_i_nos_l_} : Channel{&blk_set_r_, &wave_i_nos_r_};
}

void FileMemoClass::SetWaveChanged() {
  if (editor_) editor_->WaveChanged = true;
}

// Cuts the block that spans P, so that Insert and WaveDataDelete can sort blocks by FirstPos
// alone. A block of samples 1 to 10 cut at 4 gives 1 to 3 and 4 to 10. Where P is the first sample
// of a block, or past the end, nothing has to be cut.
void FileMemoClass::SplitChannelAt(Channel ch, std::int32_t P) {
  for (std::size_t i = 0; i < ch.list->size(); ++i) {
    const AudioBlock& b = store_->Block((*ch.list)[i]);
    if (b.FirstPos < P &&
        static_cast<std::int64_t>(P) < static_cast<std::int64_t>(b.FirstPos) + b.SampleCount) {
      const std::int32_t old = (*ch.list)[i];
      std::int32_t first = 0, second = 0;
      store_->BreakBlock(old, P, first, second);
      if (first == 0) return;
      (*ch.list)[i] = first;
      // The second half goes to the end of the list, so the list is not in order of position; code
      // that reads it has to look at each block's FirstPos.
      ch.list->push_back(second);
      store_->FreeBlock(old);
      return;
    }
  }
}

// Marks belong to both channels, so an edit of one channel of a stereo document leaves them alone.
// During a replace neither the delete nor the insert moves them, as the new samples take the place
// of the old.
bool FileMemoClass::MarksFollow(std::int32_t WorkChn) const {
  return !in_replace_ && (WorkChn == 0 || fmt_channel_ == 1);
}

// ---- Reading --------------------------------------------------------------------

plx::Status FileMemoClass::WaveCollectBuff(std::int32_t FromPos, std::int32_t ToPos,
                                           std::int32_t WorkChn,
                                           std::vector<std::int16_t>& WavBuffL,
                                           std::vector<std::int16_t>& WavBuffR) {
  WavBuffL.clear();
  WavBuffR.clear();
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  // Both ends count: 5 to 8 is 4 samples. An empty or reversed range succeeds with empty buffers.
  const std::int64_t n = static_cast<std::int64_t>(ToPos) - FromPos + 1;
  if (n < 1) return {};
  auto collect = [&](const BlockList& list, std::vector<std::int16_t>& out) {
    out.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t block : list) {
      const AudioBlock& b = store_->Block(block);
      const std::int64_t s = b.FirstPos, e = s + b.SampleCount - 1;
      const std::int64_t from = std::max<std::int64_t>(s, FromPos);
      const std::int64_t to = std::min<std::int64_t>(e, ToPos);
      if (to < from) continue;
      store_->LoadBlockToMemory(block);
      const AudioBlock& loaded = store_->Block(block);
      if (loaded.Samples.size() != static_cast<std::size_t>(loaded.SampleCount)) continue;
      // For a request of 15 to 30 and a block of 11 to 20, samples 15 to 20 are taken from index 4
      // to 9 and land at 0 to 5. What no block covers stays zero.
      std::copy(loaded.Samples.begin() + (from - s), loaded.Samples.begin() + (to - s + 1),
                out.begin() + (from - FromPos));
    }
  };
  try {
    if (TouchesLeft(WorkChn)) collect(blk_set_l_, WavBuffL);
    if (TouchesRight(WorkChn) && fmt_channel_ == 2) collect(blk_set_r_, WavBuffR);
  } catch (const std::exception& e) {
    return plx::Failure{e.what()};
  }
  return {};
}

plx::Status FileMemoClass::QuickBuffGet(std::int32_t FromPos, std::int32_t BuffSz,
                                        std::int32_t WorkChn, std::vector<std::int16_t>& QBuffL,
                                        std::vector<std::int16_t>& QBuffR) {
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  const std::size_t size = BuffSz > 0 ? static_cast<std::size_t>(BuffSz) : 0;
  // The right buffer is sized and zeroed whatever the selector, while QBuffL keeps its old content
  // when just the right channel is asked for.
  QBuffR.assign(size, 0);
  if (TouchesLeft(WorkChn)) QBuffL.assign(size, 0);
  try {
    auto read = [&](const BlockList& list, std::vector<std::int16_t>& out) {
      const std::int64_t last = static_cast<std::int64_t>(FromPos) + BuffSz - 1;
      for (std::int32_t block : list) {
        const AudioBlock& b = store_->Block(block);
        const std::int64_t s = b.FirstPos, e = s + b.SampleCount - 1;
        const std::int64_t from = std::max<std::int64_t>(s, FromPos);
        const std::int64_t to = std::min<std::int64_t>(e, last);
        if (to < from) continue;
        store_->ReadBlockRange(
            block, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to),
            std::span<std::int16_t>(out).subspan(static_cast<std::size_t>(from - FromPos),
                                                 static_cast<std::size_t>(to - from + 1)));
      }
    };
    if (size == 0) return {};
    if (TouchesLeft(WorkChn)) read(blk_set_l_, QBuffL);
    if (TouchesRight(WorkChn)) read(blk_set_r_, QBuffR);
  } catch (const std::exception& e) {
    return plx::Failure{e.what()};
  }
  return {};
}

// Fills target with blocks that hold the part of list between FromPos and ToPos. The new numbers
// stay in made until the whole list is done, so that a failure halfway can free them and leave
// target as it was.
void FileMemoClass::CollectInto(const BlockList& list, std::int32_t FromPos, std::int32_t ToPos,
                                bool forPlay, BlockCarrBuffClass& target, float base, float share) {
  ProgressShower& progress = store_->Progress();
  BlockList made;
  try {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::int32_t block = list[i];
      if (forPlay) {
        const AudioBlock& b = store_->Block(block);
        const std::int64_t s = b.FirstPos, e = s + b.SampleCount - 1;
        // Written before the extract, so that the copy shares the document's file.
        if (b.BlockKind == Kind::Memory && s <= ToPos && e >= FromPos)
          store_->WriteBlockToFile(block);
      }
      const std::int32_t r = store_->ExtractBlockRange(block, FromPos, ToPos);
      if (r != 0) made.push_back(r);
      progress.SetCurrentProgress(base + share * static_cast<float>(i + 1) /
                                             static_cast<float>(list.size()));
    }
  } catch (...) {
    for (std::int32_t r : made) store_->FreeBlock(r);
    throw;
  }
  target.BuffBlocksPutFresh(std::move(made));
}

// Has no Status to return: exceptions from the store pass to the caller, and a selector outside 0
// to 2 leaves both carriers empty.
void FileMemoClass::WaveCollectData(std::int32_t FromPos, std::int32_t ToPos, std::int32_t WorkChn,
                                    BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR) {
  ProgressScope progress(store_->Progress(), kLoadingColour);
  FileObL.BuffBlocksPutFresh({});
  FileObR.BuffBlocksPutFresh({});
  const float s = WorkChn == 0 ? 0.5f : 1.0f;
  if (TouchesLeft(WorkChn)) CollectInto(blk_set_l_, FromPos, ToPos, false, FileObL, 0, s);
  if (TouchesRight(WorkChn) && fmt_channel_ == 2)
    CollectInto(blk_set_r_, FromPos, ToPos, false, FileObR, TouchesLeft(WorkChn) ? 0.5f : 0.0f, s);
}

plx::Status FileMemoClass::WaveCollectData_ForPlay(std::int32_t FromPos, std::int32_t ToPos,
                                                   std::int32_t WorkChn,
                                                   BlockCarrBuffClass& FileObL,
                                                   BlockCarrBuffClass& FileObR) {
  ProgressScope progress(store_->Progress(), kLoadingColour);
  FileObL.BuffBlocksPutFresh({});
  FileObR.BuffBlocksPutFresh({});
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  const float s = WorkChn == 0 ? 0.5f : 1.0f;
  try {
    if (TouchesLeft(WorkChn)) CollectInto(blk_set_l_, FromPos, ToPos, true, FileObL, 0, s);
    if (TouchesRight(WorkChn) && fmt_channel_ == 2)
      CollectInto(blk_set_r_, FromPos, ToPos, true, FileObR, TouchesLeft(WorkChn) ? 0.5f : 0.0f, s);
  } catch (const std::exception& e) {
    // The left carrier may already be filled when the right one fails; both are emptied so that
    // the caller is not left with one channel.
    FileObL.BuffBlocksPutFresh({});
    FileObR.BuffBlocksPutFresh({});
    return plx::Failure{e.what()};
  }
  return {};
}

// Searches block by block, as the order of the list says nothing about position. A position that
// no block covers reads as 0.
std::int16_t FileMemoClass::ReadSample(const BlockList& list, std::int32_t position) {
  for (std::int32_t block : list) {
    const AudioBlock& b = store_->Block(block);
    if (b.FirstPos <= position &&
        static_cast<std::int64_t>(position) < static_cast<std::int64_t>(b.FirstPos) + b.SampleCount)
      return store_->ReadBlockSample(block, position);
  }
  return 0;
}

std::int16_t FileMemoClass::WaveL(std::int32_t WPosition) {
  return ReadSample(blk_set_l_, WPosition);
}

// ---- Edits --------------------------------------------------------------------------

bool FileMemoClass::WaveDataChangeFmt(std::int32_t NewChn, std::int32_t NewBits,
                                      std::int32_t NewFreq, const std::string& UndoName) {
  // The old format goes into the item before it changes: bits in EditPos, channels in EditChn,
  // rate in EditLen. Code that reads a kUndoFormat item has to use the same places.
  if (!is_temp_object_ && !switch_undo_off_) {
    UndoItem& item = AppendItem(kUndoFormat, UndoName, false);
    item.ItemName = UndoName;
    item.EditPos = fmt_bits_;
    item.EditChn = fmt_channel_;
    item.EditLen = fmt_freq_;
  }
  // 0 leaves a value as it is. The samples are not converted here.
  if (NewChn != 0) fmt_channel_ = NewChn;
  if (NewBits != 0) fmt_bits_ = NewBits;
  if (NewFreq != 0) fmt_freq_ = NewFreq;
  return false;
}

// The document gets copies and the carriers keep their blocks, so the same carriers can be
// inserted again.
plx::Status FileMemoClass::WaveDataInsert(std::int32_t PosStart, std::int32_t WorkChn,
                                          BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR,
                                          const std::string& UndoName, bool IsLastOperation) {
  return Insert(PosStart, WorkChn, FileObL, FileObR, UndoName, IsLastOperation, false);
}

// Hands the carriers' own blocks to the document instead of copies, so the caller should not count
// on their content afterwards.
plx::Status FileMemoClass::WaveDataInsert(std::int32_t PosStart, std::int32_t WorkChn,
                                          BlockCarrBuffClass&& FileObL,
                                          BlockCarrBuffClass&& FileObR, const std::string& UndoName,
                                          bool IsLastOperation) {
  return Insert(PosStart, WorkChn, FileObL, FileObR, UndoName, IsLastOperation, true);
}

plx::Status FileMemoClass::Insert(std::int32_t PosStart, std::int32_t WorkChn,
                                  BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR,
                                  const std::string& UndoName, bool IsLastOperation, bool take) {
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  // Read before TakeBlocks is called on a carrier. Index 0 is unused, so that the channel number 1
  // or 2 is the index.
  const std::int32_t lengths[3] = {0, FileObL.WaveINos(), FileObR.WaveINos()};
  // Checked first, for both channels, so that a refused insert changes nothing.
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn)) || lengths[which] == 0)
      continue;
    const Channel ch = ChannelOf(which);
    if (PosStart < 1 || PosStart > static_cast<std::int64_t>(*ch.length) + 1)
      return plx::Failure{"cannot insert at sample " + std::to_string(PosStart) +
                          " of a channel of " + std::to_string(*ch.length) + " samples"};
    if (static_cast<std::int64_t>(*ch.length) + lengths[which] > kMax32)
      return plx::Failure{"the document would be longer than 2^31 - 1 samples"};
  }
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn)) || lengths[which] == 0)
      continue;
    BlockCarrBuffClass& carrier = which == 1 ? FileObL : FileObR;
    const std::int32_t n = lengths[which];
    const Channel ch = ChannelOf(which);
    SplitChannelAt(ch, PosStart);
    for (std::int32_t block : *ch.list) {
      AudioBlock& b = store_->MutableBlock(block);
      // Works on whole blocks because of the split: with 5 samples inserted at 11, a block at 11
      // moves to 16 and one at 1 stays.
      if (b.FirstPos >= PosStart) b.FirstPos += n;
    }
    const BlockList added = take ? carrier.TakeBlocks() : carrier.BuffBlocksGetCopy();
    for (std::int32_t block : added) {
      // Positions in a carrier start at 1, so with PosStart 11 its first block lands at 1 + 10 =
      // 11.
      store_->MutableBlock(block).FirstPos += PosStart - 1;
      ch.list->push_back(block);
    }
    *ch.length += n;
  }
  if (!is_temp_object_) {
    if (!switch_undo_off_) {
      const std::int32_t length = WorkChn == 2 ? lengths[2] : lengths[1];
      UndoItem& item = AppendItem(kUndoInsert, UndoName, IsLastOperation);
      item.EditPos = PosStart;
      item.EditChn = WorkChn;
      item.EditLen = length;
      if (MarksFollow(WorkChn) && editor_) {
        item.MarksSaved = 1;
        for (const SlideRec& s : editor_->SlideTable) item.SavedSlideStarts.push_back(s.StartPos);
        MoveMarksForInsert(PosStart, length);
      }
    }
    if (IsLastOperation) {
      // Waits for the last operation, since the channels may differ in length between the steps of
      // a group.
      if (fmt_channel_ == 2) PadChannels(UndoName);
      UndoInfoUpdateMenu();
    }
  }
  wave_i_nos_ = std::max(wave_i_nos_l_, wave_i_nos_r_);
  SetWaveChanged();
  return {};
}

plx::Status FileMemoClass::WaveDataDelete(std::int32_t PosStart, std::int32_t WorkChn,
                                          std::int32_t DeleteLen, const std::string& UndoName,
                                          bool IsLastOperation) {
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  if (DeleteLen < 1) return plx::Failure{"cannot delete " + std::to_string(DeleteLen) + " samples"};
  // The first position after the cut: 5 samples from 11 give 16, so 11 to 15 go.
  const std::int64_t E = static_cast<std::int64_t>(PosStart) + DeleteLen;
  bool any = false;
  // Both channels are checked before either is cut, so a refused delete changes nothing.
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn))) continue;
    const Channel ch = ChannelOf(which);
    // A channel without samples (the right one of a mono document) has
    // nothing to lose and keeps its length.
    if (*ch.length == 0) continue;
    if (PosStart < 1 || E - 1 > *ch.length)
      return plx::Failure{"cannot delete samples " + std::to_string(PosStart) + " to " +
                          std::to_string(E - 1) + " of a channel of " + std::to_string(*ch.length) +
                          " samples"};
    any = true;
  }
  if (!any) return plx::Failure{"cannot delete from an empty channel"};
  BlockList removed[3];
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn))) continue;
    const Channel ch = ChannelOf(which);
    if (*ch.length == 0) continue;
    SplitChannelAt(ch, PosStart);
    // A cut that reaches the end of the channel needs no second split; the test also makes sure
    // that E fits 32 bits.
    if (E <= *ch.length) SplitChannelAt(ch, static_cast<std::int32_t>(E));
    BlockList kept;
    kept.reserve(ch.list->size());
    for (std::int32_t block : *ch.list) {
      AudioBlock& b = store_->MutableBlock(block);
      if (b.FirstPos >= PosStart && b.FirstPos < E) {
        // Removed blocks are numbered from 1 within the cut, as in a carrier: with PosStart 11, a
        // block at 13 becomes 3.
        b.FirstPos = b.FirstPos - PosStart + 1;
        removed[which].push_back(block);
      } else {
        if (b.FirstPos >= E) b.FirstPos -= DeleteLen;
        kept.push_back(block);
      }
    }
    *ch.list = std::move(kept);
    *ch.length -= DeleteLen;
  }
  // Without an undo item nothing would hold the removed blocks, so they go back to the store. With
  // one, the item takes them over and they must not be freed here.
  auto release = [&] {
    for (const BlockList& list : removed)
      for (std::int32_t block : list) store_->FreeBlock(block);
  };
  if (is_temp_object_) {
    release();
  } else {
    if (!switch_undo_off_) {
      UndoItem& item = AppendItem(kUndoDelete, UndoName, IsLastOperation);
      item.EditPos = PosStart;
      item.EditChn = WorkChn;
      item.EditLen = DeleteLen;
      item.RemovedBlkSetL = std::move(removed[1]);
      item.RemovedBlkSetR = std::move(removed[2]);
      if (MarksFollow(WorkChn) && editor_) {
        item.MarksSaved = 1;
        for (const SlideRec& s : editor_->SlideTable) item.SavedSlideStarts.push_back(s.StartPos);
        MoveMarksForDelete(PosStart, DeleteLen, item.SavedMarkers);
      }
    } else {
      release();
    }
    if (IsLastOperation) {
      if (fmt_channel_ == 2) PadChannels(UndoName);
      UndoInfoUpdateMenu();
    }
  }
  wave_i_nos_ = std::max(wave_i_nos_l_, wave_i_nos_r_);
  SetWaveChanged();
  return {};
}

plx::Status FileMemoClass::WaveDataReplace(std::int32_t PosStart, std::int32_t WorkChn,
                                           BlockCarrBuffClass& FileObL, BlockCarrBuffClass& FileObR,
                                           const std::string& UndoName, bool IsLastOperation) {
  if (WorkChn < 0 || WorkChn > 2) return BadChannel(WorkChn);
  // Tests the start for both channels before the first delete. A channel whose carrier is empty is
  // not tested, as it loses and gains nothing.
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn))) continue;
    const Channel ch = ChannelOf(which);
    const std::int32_t n = (which == 1 ? FileObL : FileObR).WaveINos();
    if (n > 0 && (PosStart < 1 || PosStart > static_cast<std::int64_t>(*ch.length) + 1))
      return plx::Failure{"cannot replace from sample " + std::to_string(PosStart) +
                          " of a channel of " + std::to_string(*ch.length) + " samples"};
  }
  in_replace_ = true;
  // Clears the flag on each way out, early returns and exceptions included; left set, it would
  // stop the marks from following later edits.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_replace_};
  for (int which : {1, 2}) {
    if (!(which == 1 ? TouchesLeft(WorkChn) : TouchesRight(WorkChn))) continue;
    const Channel ch = ChannelOf(which);
    // Deletes no more than the channel has from PosStart on: 30 samples at 91 of a channel of 100
    // delete 10, and the insert then brings the length to 120.
    const std::int64_t n =
        std::min<std::int64_t>((which == 1 ? FileObL : FileObR).WaveINos(),
                               static_cast<std::int64_t>(*ch.length) - PosStart + 1);
    // Each channel is cut on its own, since n can differ. The false keeps WaveDataDelete from
    // padding the shortened channel before the insert.
    if (n >= 1)
      if (plx::Status s =
              WaveDataDelete(PosStart, which, static_cast<std::int32_t>(n), UndoName, false);
          !s)
        return s;
  }
  if (plx::Status s =
          WaveDataInsert(PosStart, WorkChn, FileObL, FileObR, UndoName, IsLastOperation);
      !s)
    return s;
  return {};
}

// Appends silence to the shorter channel until both are equally long, in blocks of at most
// max_block_sz_: lengths of 1000 and 2500 with blocks of 1024 give pieces of 1024 and 476.
void FileMemoClass::PadChannels(const std::string& UndoName) {
  if (wave_i_nos_l_ == wave_i_nos_r_) return;
  const int which = wave_i_nos_l_ < wave_i_nos_r_ ? 1 : 2;
  const Channel ch = ChannelOf(which);
  const std::int32_t target = std::max(wave_i_nos_l_, wave_i_nos_r_);
  const std::int32_t P = *ch.length + 1;
  const std::int32_t d = target - *ch.length;
  while (*ch.length < target) {
    const std::int32_t size = std::min(max_block_sz_, target - *ch.length);
    const std::int32_t block = store_->NewBlock(size, Kind::Silence);
    store_->MutableBlock(block).FirstPos = *ch.length + 1;
    ch.list->push_back(block);
    *ch.length += size;
  }
  if (!switch_undo_off_) {
    UndoItem& item = AppendItem(kUndoPadding, UndoName, true);
    item.EditPos = P;
    item.EditChn = which;
    item.EditLen = d;
    item.SavedSelStart = item.SavedSelEnd = item.SavedViewStart = item.SavedViewLength = 0;
  }
  wave_i_nos_ = std::max(wave_i_nos_l_, wave_i_nos_r_);
}

void FileMemoClass::StorageReset() {
  // Undo items can hold removed blocks that are in neither list, so freeing the two lists alone
  // would not reach them.
  UndoInfoReset();
  // The members are emptied before the first FreeBlock, so if one throws the document does not
  // list freed blocks.
  BlockList left = std::move(blk_set_l_), right = std::move(blk_set_r_);
  blk_set_l_.clear();
  blk_set_r_.clear();
  for (std::int32_t block : left) store_->FreeBlock(block);
  for (std::int32_t block : right) store_->FreeBlock(block);
  wave_i_nos_ = wave_i_nos_l_ = wave_i_nos_r_ = 0;
  store_->PurgeIdleFiles();
}

// ---- Marks ---------------------------------------------------------------------------

void FileMemoClass::MoveMarksForInsert(std::int32_t P, std::int32_t n) {
  if (!editor_) return;
  // A slide that starts at P stays and takes in the new samples: with 50 samples inserted at 100,
  // starts of 1, 100 and 200 become 1, 100 and 250. Once such a slide has been met, a following
  // entry moves unless it starts at P too.
  bool earlierAtP = false;
  for (SlideRec& slide : editor_->SlideTable) {
    if (slide.StartPos == P) {
      earlierAtP = true;
      continue;
    }
    if (slide.StartPos > P || earlierAtP) slide.StartPos += n;
  }
  for (MarkerRec& m : editor_->MarkerTable)
    if (m.Position > P) m.Position += n;
}

void FileMemoClass::MoveMarksForDelete(std::int32_t P, std::int32_t len,
                                       std::vector<MarkerRec>& removed) {
  if (!editor_) return;
  const std::int64_t L = static_cast<std::int64_t>(P) + len - 1;
  for (SlideRec& slide : editor_->SlideTable) {
    // Slides inside the cut move to P and are not removed, so several can share a start. The table
    // keeps its size and order, and the starts saved by WaveDataDelete still match it by index.
    if (slide.StartPos >= P && slide.StartPos <= L)
      slide.StartPos = P;
    else if (slide.StartPos > L)
      slide.StartPos -= len;
  }
  // 5 samples cut from 11 give L = 15: a marker at 15 goes to removed with its old position, one
  // at 16 moves to 11, and one at 10 stays.
  std::vector<MarkerRec> kept;
  for (const MarkerRec& m : editor_->MarkerTable) {
    if (m.Position > L) {
      MarkerRec moved = m;
      moved.Position -= len;
      kept.push_back(moved);
    } else if (m.Position >= P) {
      removed.push_back(m);
    } else {
      kept.push_back(m);
    }
  }
  editor_->MarkerTable = std::move(kept);
}

}  // namespace audio
