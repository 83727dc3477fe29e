// The block store: where every sample of the narration editor lives.
//
// A channel of audio is a list of numbered blocks (see channel_list.h); each
// block keeps its samples in one place:
//
//   kind 1  in memory and in its block file (both hold the same samples)
//   kind 2  in memory only
//   kind 3  in its block file only
//   kind 4  a span of an original audio file, opened read-only
//   kind 5  silence: no data, every sample reads as 0
//
// Samples are 16-bit signed. 8-bit material is held centred, not scaled: the
// unsigned byte b becomes b - 128. Sample positions are 1-based, ranges
// include both ends, byte positions in files are 1-based.
//
// A budget bounds the memory copies: when it is exceeded the least recently
// used copies (lowest UseStamp, at least four kept) are written out to block
// files. Block files are 16-bit little-endian samples without a header, made
// once in one piece in the work folder and only read afterwards; several
// blocks share one file after a split or a copy. Which blocks use which file
// is counted (UseCount); a file nothing uses any more is deleted, but only
// when it lies in the work folder: the author's own audio files are never
// deleted, whatever their names.
//
// The playback server carries the same store in StoreMode::Server: it never
// deletes a file, never makes a block file and only reads through
// ReadBlockRange (see README.md).
//
// One thread uses a store; nothing is locked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audio/store/progress.h"
#include "platform/base/openfile.h"

namespace audio {

inline constexpr std::string_view kEditorTitle = "Timeline Audio Editor";

// A file the store needed could not be opened, read or written. Thrown by the
// store's file work; the document and file classes catch it and report.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind : std::int32_t {
  Free = 0,
  MemoryAndFile = 1,
  Memory = 2,
  TempFile = 3,
  Original = 4,
  Silence = 5,
};

struct AudioBlock {
  // Entry of the temp file table (kinds 1 and 3) or the original file table
  // (kind 4); 0 otherwise.
  std::int32_t FileIndex = 0;
  // 1-based byte of the block's first sample in that file (for a span of a
  // stereo original: of the first sample of the block's own channel).
  std::int32_t FilePos = 0;
  // 1-based position of the block's first sample in the sequence that lists
  // it; kept by whoever builds the sequence.
  std::int32_t FirstPos = 0;
  Kind BlockKind = Kind::Free;
  // The memory copy: exactly SampleCount samples for kinds 1 and 2, empty
  // otherwise.
  std::vector<std::int16_t> Samples;
  std::int32_t SampleCount = 0;
  // The stamp counter's value at the block's last use; 0 = never used.
  std::int64_t UseStamp = 0;
  // What the block's samples are: a number of the store, new for every new
  // record and for every write into a memory copy, shared by a copy of the
  // block. Equal numbers hold equal samples (what a cache of them keys on).
  std::uint64_t Generation = 0;
};

struct TempFileEntry {
  std::string FileName;  // empty when the entry has no file
  std::int32_t UseCount = 0;
};

struct OrgFileEntry {
  std::string FileName;            // empty when the entry is free
  std::int32_t ChannelCount = 0;   // 1 or 2
  std::int32_t BitsPerSample = 0;  // 8 (unsigned bytes) or 16 (signed little-endian)
  std::int32_t UseCount = 0;
};

struct StereoPair {
  std::int32_t LeftBlock = 0;
  std::int32_t RightBlock = 0;
};

enum class StoreMode {
  Editor,  // the narration editor: owns its block files and deletes them
  Server,  // the playback server: reads the editor's files, never deletes or makes one
};

// Something the store has to tell the person: the text and, when it has one of
// its own, the caption (else the store's title).
struct StoreNotice {
  std::string text;
  std::string caption;
};

struct StoreOptions {
  StoreMode mode = StoreMode::Editor;
  // EditorWorkFolder: block files and decoded intermediate files are made
  // here, and only files directly in it are ever deleted. Empty: no block
  // file can be made and nothing is deleted.
  std::filesystem::path workFolder;
  // MemorySizeToUse, in bytes (see MemoryBudgetFor in file_utils.h).
  std::int64_t memorySizeToUse = 10'000'000;
  // Where the store hands what it has to tell the person and no call can
  // return (a file read with a warning, a fault inside a routine that answers
  // with a block number); the owner decides what to show. Empty: traced only.
  std::function<void(const StoreNotice&)> notify;
  // The progress display long operations drive; nullptr: none.
  ProgressShower* progress = nullptr;
  // Caption of the messages that have no title of their own.
  std::string title{kEditorTitle};
};

// The size unit of blocks made by one step (a loaded file's blocks, growth
// and padding silence): the budget / 20, rounded half to even, rounded down
// to a multiple of 4, at least 524,288.
std::int32_t BlockSamplesFor(std::int64_t memorySizeToUse);

class BlockStore {
 public:
  explicit BlockStore(StoreOptions options = {});
  // Closes every file; in the editor's mode also deletes the block files
  // (CloseAllBlockFiles).
  ~BlockStore();
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;

  // ---- Settings -------------------------------------------------------------
  StoreMode Mode() const { return options_.mode; }
  const std::filesystem::path& WorkFolder() const { return options_.workFolder; }
  void SetWorkFolder(std::filesystem::path folder) { options_.workFolder = std::move(folder); }
  std::int64_t MemorySizeToUse() const { return options_.memorySizeToUse; }
  void SetMemorySizeToUse(std::int64_t bytes) { options_.memorySizeToUse = bytes; }
  ProgressShower& Progress() const;
  const std::string& Title() const { return options_.title; }

  // ---- Blocks ---------------------------------------------------------------
  // A new block of Count samples with FirstPos 0: kind 2 (Count zero samples
  // in memory, stamped, then the budget is enforced) or kind 5 (silence).
  // Other kinds are refused with a message and give 0.
  std::int32_t NewBlock(std::int32_t Count, Kind kind);
  // Releases the block for everyone (see README.md).
  void FreeBlock(std::int32_t block);
  // A duplicate record in a new slot sharing the block's file; a memory copy
  // is duplicated. 0 for a free block (with a message).
  std::int32_t CopyBlock(std::int32_t block);
  // Splits the block before sequence position Pos into First and Second,
  // which share its file; the source stays and the caller frees it. Pos must
  // lie strictly inside the block, else a message and First = Second = 0.
  void BreakBlock(std::int32_t block, std::int32_t Pos, std::int32_t& First, std::int32_t& Second);
  // A new block holding the part of the block at sequence positions
  // From..To, FirstPos relative to From (From is 1); 0 when they do not overlap.
  std::int32_t ExtractBlockRange(std::int32_t block, std::int32_t From, std::int32_t To);
  // Gives a kind-2 or kind-5 block a block file of its own (it becomes kind 1).
  void WriteBlockToFile(std::int32_t block);
  // Drops the memory copy, writing it out first when needed (kind 3 after).
  void EvictBlock(std::int32_t block);
  // Gives the block a memory copy (kinds 1 or 2 after); may read its file.
  void LoadBlockToMemory(std::int32_t block);
  // Makes the block memory-only (kind 2), no longer using any file.
  void MoveBlockToBuffer(std::int32_t block);
  // One sample at sequence position Pos without loading the block; 0 outside it.
  std::int16_t ReadBlockSample(std::int32_t block, std::int32_t Pos);
  // The samples at sequence positions From..To (inside the block) into
  // Buffer (To - From + 1 elements), without loading, stamping or counting.
  void ReadBlockRange(std::int32_t block, std::int32_t From, std::int32_t To,
                      std::span<std::int16_t> Buffer);
  // The bytes of an original as they lie, from the 1-based byte bytePos
  // (a writer copying spans whose layout it keeps).
  void ReadOriginalBytes(std::int32_t entry, std::int64_t bytePos, std::span<std::uint8_t> out);
  // Evicts memory copies while the budget is exceeded (at least 4 kept).
  void EnforceMemoryBudget();
  std::int64_t NextUseStamp();
  // A new Generation for a block whose samples changed.
  std::uint64_t NextGeneration() { return ++generation_counter_; }

  // ---- Files ----------------------------------------------------------------
  // The entry of a file registered already (same name and layout), else a
  // free entry (deleting the work-folder files of the free entries) or a new
  // one. The caller raises UseCount for every block it makes on the file.
  std::int32_t RegisterOriginalFile(const std::string& FileName, std::int32_t ChannelCount,
                                    std::int32_t BitsPerSample);
  void AddStereoPair(std::int32_t LeftBlock, std::int32_t RightBlock);
  // Makes every block that spans the file independent of it (loaded into
  // memory, or spilled to block files), before the file is replaced. Spans
  // of the store's own links to it (WorkFolderOriginal) need nothing: a file
  // is replaced by a rename, which leaves the linked file as it was.
  void ReleaseOriginalFile(const std::string& FileName);
  // The original's file under a name in the work folder, as an original
  // entry of the store: the entry itself when its file lies there, else a
  // hard link to the file made there (once per entry; the link goes when no
  // block spans it). 0 when no link can be made (the file lies on another
  // file system or is not this user's): the caller copies the samples.
  std::int32_t WorkFolderOriginal(std::int32_t entry);
  // Moves a span to another entry of the same file (its link): the block
  // then reads the same samples under that name.
  void MoveSpanToOriginal(std::int32_t block, std::int32_t entry);
  void ReleaseOriginalEntry(std::int32_t entry);
  // A temp file entry with a fresh file name; its UseCount is the caller's.
  std::int32_t TakeTempSlot();
  void OpenCachedOriginal(std::int32_t entry);
  void CloseCachedOriginal(std::int32_t entry);
  void OpenCachedTemp(std::int32_t entry);
  void CloseCachedTemp(std::int32_t entry);
  // Closes the open original and block file, if any (the playback server's
  // StopPlay).
  void CloseCachedFiles();
  // Deletes the block files no block uses, and unused originals that lie in
  // the work folder.
  void PurgeIdleFiles();
  // At the editor's close: every block file deleted, every file closed.
  void CloseAllBlockFiles();

  // ---- File utilities that need the store's work folder ---------------------
  // A name in the work folder that no file has yet: "tm<n>.<Extension>",
  // "tmp" when Extension is empty; n counts up over the whole run.
  std::string NewTempFileName(std::string_view Extension);
  // True when the file lies directly in the work folder (compared as paths,
  // never as a piece of text); false when there is no work folder.
  bool IsInWorkFolder(const std::string& FileName) const;
  // Deletes a file the store owns: only in the editor's mode and only when it
  // lies in the work folder. True when no such file is left.
  bool DeleteOwnFile(const std::string& FileName);

  // ---- What the store holds (read-only views) ---------------------------------
  const AudioBlock& Block(std::int32_t block) const;
  AudioBlock& MutableBlock(std::int32_t block);
  // Number of block slots, element 0 included.
  std::int32_t BlockSlots() const { return static_cast<std::int32_t>(blocks_.size()); }
  const TempFileEntry& TempFile(std::int32_t entry) const;
  TempFileEntry& MutableTempFile(std::int32_t entry);
  std::int32_t TempFileSlots() const { return static_cast<std::int32_t>(temp_.size()); }
  const OrgFileEntry& OrgFile(std::int32_t entry) const;
  OrgFileEntry& MutableOrgFile(std::int32_t entry);
  std::int32_t OrgFileSlots() const { return static_cast<std::int32_t>(org_.size()); }
  const std::vector<StereoPair>& StereoPairs() const { return pairs_; }
  std::int64_t MemoryBytes() const { return memory_bytes_; }
  // Blocks that are not free.
  std::int32_t LiveBlocks() const;
  // Bytes per sample frame of an original entry (1, 2 or 4).
  std::int32_t BytesPerFrame(std::int32_t entry) const;

  // Traces the text and hands it to the owner (StoreOptions::notify).
  void Report(const std::string& text, const std::string& caption = {}) const;

 private:
  bool ValidBlock(std::int32_t block) const;
  std::int32_t TakeBlockSlot();
  void GiveMemory(std::int32_t block, std::vector<std::int16_t> samples);
  void DropMemory(std::int32_t block);
  void Stamp(std::int32_t block) { blocks_[block].UseStamp = NextUseStamp(); }
  void RemovePairOf(std::int32_t block);
  std::int32_t PairIndexOf(std::int32_t block) const;
  // Writes the block's memory copy to a new block file; kind 1 after.
  void SpillToNewFile(std::int32_t block);
  // Elements (every stride-th) from the 1-based byte bytePos of an
  // original, widened to 16 bits.
  void ReadOriginalInto(std::int32_t entry, std::int64_t bytePos, std::span<std::int16_t> out,
                        std::int64_t stride);
  void ReadTemp(std::int32_t entry, std::int64_t bytePos, std::span<std::int16_t> out);
  void ForgetOrDeleteFile(std::string& FileName);
  // True when an entry with blocks on it names the file.
  bool OriginalInUse(const std::string& FileName) const;
  // Forgets an unused original's name, deleting the file when it is the
  // store's own and no other entry still reads it.
  void ForgetOriginal(std::int32_t entry);

  StoreOptions options_;
  std::vector<AudioBlock> blocks_;
  std::set<std::int32_t> free_slots_;
  std::vector<TempFileEntry> temp_;
  std::vector<OrgFileEntry> org_;
  std::vector<StereoPair> pairs_;
  std::int64_t memory_bytes_ = 0;
  std::int64_t stamp_counter_ = 0;
  std::uint64_t generation_counter_ = 0;
  std::int32_t recount_counter_ = 0;
  std::int64_t temp_name_counter_ = 0;
  std::int32_t cached_org_index_ = 0;
  plx::UniqueFd cached_org_file_;
  std::int32_t cached_temp_index_ = 0;
  plx::UniqueFd cached_temp_file_;
  // The links WorkFolderOriginal made: the original's entry and name, and
  // the link's.
  struct WorkLink {
    std::string original;
    std::int32_t entry = 0;
    std::string name;
  };
  std::map<std::int32_t, WorkLink> work_links_;
};

}  // namespace audio
