/*
 * Keeps audio samples in numbered blocks that live in memory, in a block file of the work folder,
 * in both, as a span of an original file, or as plain silence. Blocks and files sit in tables
 * whose slots are reused, and each file entry counts the blocks that refer to it; an entry at zero
 * may be reclaimed and its file deleted if it lies in the work folder. Making, copying, splitting
 * or loading a block in memory stamps it and then calls EnforceMemoryBudget, which moves the least
 * recently used blocks out to files. Reads go through one cached descriptor for block files and
 * one for originals.
 */
#include "audio/store/block_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace audio {
namespace {

template <class... A>
void Trace(const A&... a) {
  plx::TraceAs("TessalyAudio", a...);
}

// Positions are worked out in 64 bits and narrowed here, so a file or list position past 2^31 - 1
// throws instead of wrapping to a negative one.
std::int32_t CheckedInt32(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    throw std::overflow_error(std::string("overflow: ") + what);
  return static_cast<std::int32_t>(value);
}

// Reads exactly size bytes at offset (0-based); false at the end of the file.
void ReadExactly(int fd, const std::string& name, std::int64_t offset, std::uint8_t* data,
                 std::size_t size) {
  // pread may deliver less than asked, so the loop goes on from where it stopped. Both a real
  // error and an early end of the file leave by a StoreError; there is no return value to test.
  while (size > 0) {
    const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw StoreError("cannot read " + name + ": " + std::strerror(errno));
    }
    if (got == 0) throw StoreError("cannot read " + name + ": the file ends before the block");
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
}

void WriteExactly(int fd, const std::string& name, const std::uint8_t* data, std::size_t size) {
  // write may take only part of the data; the descriptor's own offset moves on with it, so only
  // the pointer and the remaining size need updating.
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw StoreError("cannot write " + name + ": " + std::strerror(errno));
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

// Reads `elements` elements (bytes or 16-bit little-endian samples) from a
// file in pieces, widened to 16 bits (8-bit elements are unsigned bytes less
// 128). Stride 1: element e goes to first[e]. Stride 2 (interleaved stereo):
// even elements go to first[e / 2], odd ones to second[e / 2], or nowhere
// when second is null.
void ReadElements(int fd, const std::string& name, std::int64_t offset, int bits,
                  std::int64_t elements, int stride, std::int16_t* first, std::int16_t* second) {
  constexpr std::int64_t kPieceElements = 1 << 19;  // even: pieces keep the parity
  const std::int64_t width = bits == 8 ? 1 : 2;
  // At most 2^19 elements are buffered, 1 MiB for 16-bit samples, however long the span is.
  std::vector<std::uint8_t> raw(
      static_cast<std::size_t>(std::min(elements, kPieceElements) * width));
  std::int64_t done = 0;
  while (done < elements) {
    const std::int64_t n = std::min(elements - done, kPieceElements);
    const std::uint8_t* p = raw.data();
    ReadExactly(fd, name, offset + done * width, raw.data(), static_cast<std::size_t>(n * width));
    // Values are widened, not scaled: the 8-bit bytes 0, 128 and 255 become -128, 0 and 127. For
    // 16 bits the pair 0x00 0x80 becomes 0x8000 and so -32768.
    auto value = [p, width](std::int64_t i) {
      return width == 1 ? static_cast<std::int16_t>(p[i] - 128)
                        : static_cast<std::int16_t>(
                              static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    };
    if (stride == 1) {
      std::int16_t* out = first + done;
      if (width == 1) {
        for (std::int64_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(p[i] - 128);
      } else {
        for (std::int64_t i = 0; i < n; ++i)
          out[i] =
              static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
      }
    } else {
      // done is a multiple of the even piece size here, so done / 2 is a whole number of frames
      // already delivered.
      std::int16_t* a = first + done / 2;
      std::int16_t* b = second ? second + done / 2 : nullptr;
      const std::int64_t frames = n / 2;
      for (std::int64_t f = 0; f < frames; ++f) a[f] = value(2 * f);
      if (b)
        for (std::int64_t f = 0; f < frames; ++f) b[f] = value(2 * f + 1);
      // An odd count ends on an even element, which belongs to first. Three samples of one channel
      // are 5 elements: the loop takes elements 0 and 2, this line element 4.
      if (n % 2) a[frames] = value(n - 1);  // the last piece of an odd count
    }
    done += n;
  }
}

}  // namespace

// Takes a twentieth of the budget, rounds it down to a multiple of 4 and keeps it between 524288
// and 2147483644. A budget of 20,000,100 gives 1,000,005 and then 1,000,004 samples; one of
// 1,000,000 gives 50,000 and is raised to 524288.
std::int32_t BlockSamplesFor(std::int64_t memorySizeToUse) {
  const double twentieth = plx::RoundHalfEven(static_cast<double>(memorySizeToUse) / 20.0);
  std::int64_t samples = static_cast<std::int64_t>(std::floor(twentieth / 4.0)) * 4;
  samples = std::min<std::int64_t>(samples, std::numeric_limits<std::int32_t>::max() / 4 * 4);
  return static_cast<std::int32_t>(std::max<std::int64_t>(samples, 524288));
}

BlockStore::BlockStore(StoreOptions options) : options_(std::move(options)) {
  blocks_.emplace_back();  // block 0 stands for no block
  // Entry 0 of both file tables is a placeholder too, so a FileIndex of 0 means no file and the
  // loops over files start at 1.
  temp_.emplace_back();
  org_.emplace_back();
}

BlockStore::~BlockStore() {
  // An exception leaving a destructor would end the program, so a failed cleanup is only traced.
  try {
    CloseAllBlockFiles();
  } catch (...) {
    plx::TraceCaught("~BlockStore");
  }
}

ProgressShower& BlockStore::Progress() const {
  static thread_local SilentProgress silent;
  return options_.progress ? *options_.progress : silent;
}

// Only tells of a problem and returns; the caller has to stop the operation itself. Without a
// notify callback the text goes to the trace alone.
void BlockStore::Report(const std::string& text, const std::string& caption) const {
  Trace(caption, text);
  if (options_.notify) options_.notify(StoreNotice{text, caption.empty() ? options_.title : caption});
}

// ---- Tables -------------------------------------------------------------------

bool BlockStore::ValidBlock(std::int32_t block) const {
  return block > 0 && block < static_cast<std::int32_t>(blocks_.size());
}

// Unlike MutableBlock this accepts 0, so the placeholder can be looked at but not changed. Freed
// slots pass both checks; callers that care must test BlockKind.
const AudioBlock& BlockStore::Block(std::int32_t block) const {
  if (block < 0 || block >= static_cast<std::int32_t>(blocks_.size()))
    throw std::out_of_range("no block " + std::to_string(block));
  return blocks_[block];
}

AudioBlock& BlockStore::MutableBlock(std::int32_t block) {
  if (!ValidBlock(block)) throw std::out_of_range("no block " + std::to_string(block));
  return blocks_[block];
}

const TempFileEntry& BlockStore::TempFile(std::int32_t entry) const {
  if (entry < 0 || entry >= static_cast<std::int32_t>(temp_.size()))
    throw std::out_of_range("no block file entry " + std::to_string(entry));
  return temp_[entry];
}

// Entry 0 is refused for writing, though TempFile lets it be read; the two accessors for originals
// differ in the same way.
TempFileEntry& BlockStore::MutableTempFile(std::int32_t entry) {
  if (entry <= 0 || entry >= static_cast<std::int32_t>(temp_.size()))
    throw std::out_of_range("no block file entry " + std::to_string(entry));
  return temp_[entry];
}

const OrgFileEntry& BlockStore::OrgFile(std::int32_t entry) const {
  if (entry < 0 || entry >= static_cast<std::int32_t>(org_.size()))
    throw std::out_of_range("no original file entry " + std::to_string(entry));
  return org_[entry];
}

OrgFileEntry& BlockStore::MutableOrgFile(std::int32_t entry) {
  if (entry <= 0 || entry >= static_cast<std::int32_t>(org_.size()))
    throw std::out_of_range("no original file entry " + std::to_string(entry));
  return org_[entry];
}

std::int32_t BlockStore::LiveBlocks() const {
  // Slot 0 and the freed slots don't count: a table of 6 slots with 2 free ones holds 3 live
  // blocks.
  return static_cast<std::int32_t>(blocks_.size()) - 1 -
         static_cast<std::int32_t>(free_slots_.size());
}

// The byte distance between two samples of one channel: 4 for 16-bit stereo, 1 for 8-bit mono. A
// bit depth other than 8 counts as 16.
std::int32_t BlockStore::BytesPerFrame(std::int32_t entry) const {
  const OrgFileEntry& e = OrgFile(entry);
  return (e.BitsPerSample == 8 ? 1 : 2) * (e.ChannelCount == 2 ? 2 : 1);
}

// Block numbers are reused. A reused slot is wiped first, which also clears the FirstPos that
// FreeBlock left in it, and it gets a new Generation like a slot added at the end.
std::int32_t BlockStore::TakeBlockSlot() {
  if (!free_slots_.empty()) {
    const std::int32_t slot = *free_slots_.begin();
    free_slots_.erase(free_slots_.begin());
    blocks_[slot] = AudioBlock{};
    blocks_[slot].Generation = NextGeneration();
    return slot;
  }
  if (blocks_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::overflow_error("overflow: too many blocks");
  blocks_.emplace_back();
  blocks_.back().Generation = NextGeneration();
  return static_cast<std::int32_t>(blocks_.size() - 1);
}

// Replaces the samples and keeps memory_bytes_ in step by taking off the old size before adding
// the new one. BlockKind is left to the caller, which must set it to a kind held in memory, or
// EnforceMemoryBudget won't see the block.
void BlockStore::GiveMemory(std::int32_t block, std::vector<std::int16_t> samples) {
  AudioBlock& b = blocks_[block];
  memory_bytes_ -= 2 * static_cast<std::int64_t>(b.Samples.size());
  b.Samples = std::move(samples);
  memory_bytes_ += 2 * static_cast<std::int64_t>(b.Samples.size());
}

void BlockStore::DropMemory(std::int32_t block) {
  AudioBlock& b = blocks_[block];
  memory_bytes_ -= 2 * static_cast<std::int64_t>(b.Samples.size());
  // Swapping with an empty vector really gives the memory back; clear would keep the capacity
  // while the total said it was gone.
  std::vector<std::int16_t>().swap(b.Samples);
}

// Stamps only rise, so a higher one means a more recent use; EnforceMemoryBudget sorts by them.
std::int64_t BlockStore::NextUseStamp() { return ++stamp_counter_; }

std::int32_t BlockStore::PairIndexOf(std::int32_t block) const {
  for (std::size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].LeftBlock == block || pairs_[i].RightBlock == block)
      return static_cast<std::int32_t>(i);
  return -1;
}

void BlockStore::RemovePairOf(std::int32_t block) {
  const std::int32_t at = PairIndexOf(block);
  if (at >= 0) pairs_.erase(pairs_.begin() + at);
}

// ---- Blocks -------------------------------------------------------------------

std::int32_t BlockStore::NewBlock(std::int32_t Count, Kind kind) {
  // Only Memory and Silence blocks can be made directly. Other members make a Silence block and
  // then set its file, position and kind themselves. A refused kind returns 0, the number that
  // stands for no block.
  if (kind == Kind::Free) {
    Report("Error - can not make free block");
    return 0;
  }
  if (kind != Kind::Memory && kind != Kind::Silence) {
    Report("Error - Can not create buffer block in both (memory and file) or in Orgfile");
    return 0;
  }
  if (Count < 0) throw std::invalid_argument("a block of a negative size");
  const std::int32_t block = TakeBlockSlot();
  AudioBlock& b = blocks_[block];
  b.SampleCount = Count;
  b.BlockKind = kind;
  if (kind == Kind::Memory) {
    GiveMemory(block, std::vector<std::int16_t>(static_cast<std::size_t>(Count)));
    // Stamped before the budget is enforced, so the new block is the last candidate for eviction.
    Stamp(block);
    EnforceMemoryBudget();
  }
  return block;
}

void BlockStore::FreeBlock(std::int32_t block) {
  // Freeing an unknown or already freed number does nothing, so a second call can't lower a use
  // count twice.
  if (!ValidBlock(block)) return;
  AudioBlock& b = blocks_[block];
  switch (b.BlockKind) {
    case Kind::Free:
      return;
    case Kind::MemoryAndFile:
      DropMemory(block);
      // The file stays on disk at a count of zero. TakeTempSlot, PurgeIdleFiles or
      // CloseAllBlockFiles deletes it later.
      if (b.FileIndex > 0 && b.FileIndex < TempFileSlots()) --temp_[b.FileIndex].UseCount;
      break;
    case Kind::Memory:
      DropMemory(block);
      break;
    case Kind::TempFile:
      if (b.FileIndex > 0 && b.FileIndex < TempFileSlots()) --temp_[b.FileIndex].UseCount;
      break;
    case Kind::Original: {
      RemovePairOf(block);
      const std::int32_t entry = b.FileIndex;
      if (entry > 0 && entry < OrgFileSlots() && --org_[entry].UseCount == 0) {
        // The block must stop being a span before the entry is released. ReleaseOriginalEntry
        // loads each span still pointing at the entry, so it would read this dying block and lower
        // the count to -1, and the entry would not be forgotten.
        blocks_[block].BlockKind = Kind::Free;
        blocks_[block].FileIndex = 0;
        ReleaseOriginalEntry(entry);
      }
      break;
    }
    case Kind::Silence:
      break;
  }
  AudioBlock& f = blocks_[block];
  const std::int32_t first = f.FirstPos;
  f = AudioBlock{};
  f.FirstPos = first;  // kept, as the record keeps it
  // From here on the number may be handed out again by TakeBlockSlot, so callers must drop it.
  free_slots_.insert(block);
}

// The copy gets its own samples when the source is in memory but shares the source's file, whose
// use count rises by one. For spans and silence no samples are read or copied.
std::int32_t BlockStore::CopyBlock(std::int32_t block) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - free block can not be copied");
    return 0;
  }
  // The slot is taken before the references below, because taking one may grow the table.
  const std::int32_t copy = TakeBlockSlot();
  const AudioBlock& src = blocks_[block];
  AudioBlock& c = blocks_[copy];
  c.FileIndex = src.FileIndex;
  c.FilePos = src.FilePos;
  c.FirstPos = src.FirstPos;
  c.BlockKind = src.BlockKind;
  c.SampleCount = src.SampleCount;
  c.UseStamp = src.UseStamp;
  c.Generation = src.Generation;
  switch (c.BlockKind) {
    case Kind::MemoryAndFile:
      // The file is counted before the budget runs: eviction may turn the block into a pure file
      // block, which relies on that count.
      ++temp_[c.FileIndex].UseCount;
      [[fallthrough]];
    case Kind::Memory:
      GiveMemory(copy, src.Samples);
      Stamp(copy);
      EnforceMemoryBudget();
      break;
    case Kind::TempFile:
      ++temp_[c.FileIndex].UseCount;
      Stamp(copy);
      break;
    case Kind::Original:
      ++org_[c.FileIndex].UseCount;
      Stamp(copy);
      break;
    default:
      break;
  }
  return copy;
}

// Splits a block so that the sample at list position Pos becomes the first of Second. A block of
// 50 samples from position 101, split at 121, gives 20 samples from 101 and 30 from 121. The
// source block is kept with its own file count; the caller frees it. On refusal both results are
// 0.
void BlockStore::BreakBlock(std::int32_t block, std::int32_t Pos, std::int32_t& First,
                            std::int32_t& Second) {
  First = Second = 0;
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - Could not brake a block");
    return;
  }
  const std::int64_t a = static_cast<std::int64_t>(Pos) - blocks_[block].FirstPos;
  const std::int64_t rest = blocks_[block].SampleCount - a;
  // Both halves must hold at least one sample: in a block covering 101 to 150, the splits at 101
  // and at 151 are refused.
  if (a < 1 || rest < 1) {
    Report("Error - Could not brake a block");
    return;
  }
  const Kind kind = blocks_[block].BlockKind;
  const std::int32_t fileIndex = blocks_[block].FileIndex;
  const std::int32_t filePos = blocks_[block].FilePos;
  const std::int32_t firstPos = blocks_[block].FirstPos;
  switch (kind) {
    case Kind::MemoryAndFile:
    case Kind::Memory: {
      Stamp(block);
      const auto& src = blocks_[block].Samples;
      // Both halves are copied out before NewBlock is called, since src refers into the block
      // table, which NewBlock may grow.
      std::vector<std::int16_t> head(src.begin(), src.begin() + a);
      std::vector<std::int16_t> tail(src.begin() + a, src.end());
      // Made as empty silence, not as Memory, so NewBlock neither allocates samples nor starts an
      // eviction while the halves are unfinished.
      First = NewBlock(0, Kind::Silence);
      Second = NewBlock(0, Kind::Silence);
      for (auto [part, samples] : {std::pair{First, &head}, std::pair{Second, &tail}}) {
        AudioBlock& p = blocks_[part];
        p.SampleCount = static_cast<std::int32_t>(samples->size());
        p.BlockKind = kind;
        GiveMemory(part, std::move(*samples));
        Stamp(part);
      }
      if (kind == Kind::MemoryAndFile) {
        blocks_[First].FileIndex = blocks_[Second].FileIndex = fileIndex;
        blocks_[First].FilePos = filePos;
        // Block files hold two bytes a sample: with filePos 1 and 20 samples in the first half,
        // the second starts at byte 41.
        blocks_[Second].FilePos = CheckedInt32(filePos + 2 * a, "block file position");
        temp_[fileIndex].UseCount += 2;
      }
      break;
    }
    case Kind::TempFile:
    case Kind::Original: {
      // Spans are split where they lie: nothing is read.
      const std::int64_t step = kind == Kind::TempFile ? 2 : BytesPerFrame(fileIndex);
      First = NewBlock(static_cast<std::int32_t>(a), Kind::Silence);
      Second = NewBlock(static_cast<std::int32_t>(rest), Kind::Silence);
      blocks_[First].FileIndex = blocks_[Second].FileIndex = fileIndex;
      blocks_[First].FilePos = filePos;
      // For an original the step is a whole frame, so the second half stays on the same channel:
      // 20 samples of 16-bit stereo from byte 1 put it at byte 81.
      blocks_[Second].FilePos = CheckedInt32(filePos + step * a, "file position");
      blocks_[First].BlockKind = blocks_[Second].BlockKind = kind;
      if (kind == Kind::TempFile)
        temp_[fileIndex].UseCount += 2;
      else
        org_[fileIndex].UseCount += 2;
      break;
    }
    case Kind::Silence:
      First = NewBlock(static_cast<std::int32_t>(a), Kind::Silence);
      Second = NewBlock(static_cast<std::int32_t>(rest), Kind::Silence);
      break;
    case Kind::Free:
      break;
  }
  blocks_[First].FirstPos = firstPos;
  blocks_[Second].FirstPos = CheckedInt32(firstPos + a, "position");
  // Runs last, when both halves have their file, position and count. An earlier run could evict a
  // half whose FileIndex was still 0.
  if (kind == Kind::MemoryAndFile || kind == Kind::Memory) EnforceMemoryBudget();
}

// Makes a new block from the part of the block inside From .. To and leaves the source alone. Its
// FirstPos counts from From, as in a list that begins there: of a block at 101 to 150, the range
// 50 to 110 gives 10 samples with FirstPos 52. Returns 0 when nothing overlaps.
std::int32_t BlockStore::ExtractBlockRange(std::int32_t block, std::int32_t From, std::int32_t To) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) return 0;
  const std::int64_t s = blocks_[block].FirstPos;
  const std::int64_t e = s + blocks_[block].SampleCount - 1;
  const std::int64_t p = std::max<std::int64_t>(s, From);
  const std::int64_t last = std::min<std::int64_t>(e, To);
  if (last < p) return 0;
  const std::int64_t n = last - p + 1;
  const std::int64_t d = p - s;
  const Kind kind = blocks_[block].BlockKind;
  const std::int32_t fileIndex = blocks_[block].FileIndex;
  const std::int64_t filePos = blocks_[block].FilePos;
  std::int32_t made = 0;
  switch (kind) {
    case Kind::MemoryAndFile:
    case Kind::Memory: {
      Stamp(block);
      const auto& src = blocks_[block].Samples;
      std::vector<std::int16_t> part(src.begin() + d, src.begin() + d + n);
      made = NewBlock(0, Kind::Silence);
      blocks_[made].SampleCount = static_cast<std::int32_t>(n);
      // Counts as memory only until the file link below is complete.
      blocks_[made].BlockKind = Kind::Memory;
      GiveMemory(made, std::move(part));
      Stamp(made);
      if (kind == Kind::MemoryAndFile) {
        blocks_[made].FileIndex = fileIndex;
        blocks_[made].FilePos = CheckedInt32(filePos + 2 * d, "block file position");
        blocks_[made].BlockKind = Kind::MemoryAndFile;
        ++temp_[fileIndex].UseCount;
      }
      break;
    }
    case Kind::TempFile:
      made = NewBlock(static_cast<std::int32_t>(n), Kind::Silence);
      blocks_[made].FileIndex = fileIndex;
      blocks_[made].FilePos = CheckedInt32(filePos + 2 * d, "block file position");
      blocks_[made].BlockKind = Kind::TempFile;
      ++temp_[fileIndex].UseCount;
      break;
    case Kind::Original:
      made = NewBlock(static_cast<std::int32_t>(n), Kind::Silence);
      blocks_[made].FileIndex = fileIndex;
      // d counts samples of one channel, so it is scaled by the whole frame to stay on that
      // channel.
      blocks_[made].FilePos = CheckedInt32(filePos + d * BytesPerFrame(fileIndex), "file position");
      blocks_[made].BlockKind = Kind::Original;
      ++org_[fileIndex].UseCount;
      break;
    case Kind::Silence:
      made = NewBlock(static_cast<std::int32_t>(n), Kind::Silence);
      break;
    case Kind::Free:
      return 0;
  }
  blocks_[made].FirstPos = CheckedInt32(p - From + 1, "position");
  if (kind == Kind::MemoryAndFile || kind == Kind::Memory) EnforceMemoryBudget();
  return made;
}

// Writes the samples of a memory block to a new block file and leaves them in memory as well. The
// block and the entry's use count change only after the file has been closed without error, so on
// failure the block stays as it was and the slot stays idle.
void BlockStore::SpillToNewFile(std::int32_t block) {
  const std::int32_t entry = TakeTempSlot();
  const std::string name = temp_[entry].FileName;
  // NewTempFileName gives no name in server mode or without a work folder; such a store can't
  // spill.
  if (name.empty()) throw StoreError("no work folder for block files");
  // O_EXCL refuses a name that has appeared since it was chosen, even a dangling link, so no
  // existing file is overwritten.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw StoreError("cannot make the block file " + name + ": " + std::strerror(errno));
  plx::UniqueFd file(fd);
  try {
    const auto& samples = blocks_[block].Samples;
    if constexpr (std::endian::native == std::endian::little) {
      WriteExactly(fd, name, reinterpret_cast<const std::uint8_t*>(samples.data()),
                   samples.size() * 2);
    } else {
      std::vector<std::uint8_t> le(samples.size() * 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<std::uint16_t>(samples[i]);
        le[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        le[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      WriteExactly(fd, name, le.data(), le.size());
    }
    // close can report a write error that write itself didn't, so its result counts. release hands
    // over the descriptor, so UniqueFd doesn't close it a second time.
    if (::close(file.release()) != 0)
      throw StoreError("cannot write " + name + ": " + std::strerror(errno));
  } catch (...) {
    std::error_code ec;
    // The overload with an error code doesn't throw, so the first failure is the one the caller
    // sees.
    std::filesystem::remove(name, ec);
    throw;
  }
  temp_[entry].UseCount = 1;
  AudioBlock& b = blocks_[block];
  b.FileIndex = entry;
  b.FilePos = 1;
  b.BlockKind = Kind::MemoryAndFile;
}

// Afterwards a Memory block or a Silence block also has a block file. Blocks already tied to a
// file, originals included, are left as they are.
void BlockStore::WriteBlockToFile(std::int32_t block) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - Free block can not be written to file");
    return;
  }
  const Kind kind = blocks_[block].BlockKind;
  if (kind == Kind::Silence) {
    // Silence is written as real zeros, so it needs a buffer for the time of the write. It remains
    // held in memory if the write succeeds and turns back into bufferless silence if it fails.
    GiveMemory(block,
               std::vector<std::int16_t>(static_cast<std::size_t>(blocks_[block].SampleCount)));
    blocks_[block].BlockKind = Kind::Memory;
    try {
      SpillToNewFile(block);
    } catch (...) {
      DropMemory(block);
      blocks_[block].BlockKind = Kind::Silence;
      throw;
    }
    return;
  }
  if (kind == Kind::Memory) SpillToNewFile(block);
}

// Leaves the block with a file and no samples in memory. A block that already has its file only
// drops its buffer; the others are written first, and if that throws, DropMemory isn't reached and
// the samples survive.
void BlockStore::EvictBlock(std::int32_t block) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - Free block can not be written to file");
    return;
  }
  switch (blocks_[block].BlockKind) {
    case Kind::MemoryAndFile:
      DropMemory(block);
      blocks_[block].BlockKind = Kind::TempFile;
      break;
    case Kind::Memory:
    case Kind::Silence:
      WriteBlockToFile(block);
      DropMemory(block);
      blocks_[block].BlockKind = Kind::TempFile;
      break;
    default:
      break;
  }
}

// Brings samples into memory, in a form that depends on the source: a TempFile block keeps its
// file and becomes MemoryAndFile, while a span of an original is cut loose from the file and
// becomes Memory. Samples are read into local buffers first, so a failed read leaves the block
// unchanged.
void BlockStore::LoadBlockToMemory(std::int32_t block) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - Free block can not be copied to buffer");
    return;
  }
  const Kind kind = blocks_[block].BlockKind;
  if (kind == Kind::MemoryAndFile || kind == Kind::Memory) {
    Stamp(block);
    return;
  }
  const std::int64_t count = blocks_[block].SampleCount;
  if (kind == Kind::TempFile) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
    ReadTemp(blocks_[block].FileIndex, blocks_[block].FilePos, samples);
    GiveMemory(block, std::move(samples));
    blocks_[block].BlockKind = Kind::MemoryAndFile;
  } else if (kind == Kind::Original) {
    const std::int32_t entry = blocks_[block].FileIndex;
    OpenCachedOriginal(entry);
    const std::int32_t at = PairIndexOf(block);
    const bool stereo = org_[entry].ChannelCount == 2;
    // The joint read is used only while both blocks are still spans of this same entry with equal
    // lengths; if one half was loaded or moved meanwhile, the other is read alone.
    if (stereo && at >= 0 &&
        blocks_[pairs_[at].LeftBlock].SampleCount == blocks_[pairs_[at].RightBlock].SampleCount &&
        blocks_[pairs_[at].LeftBlock].BlockKind == Kind::Original &&
        blocks_[pairs_[at].RightBlock].BlockKind == Kind::Original &&
        blocks_[pairs_[at].LeftBlock].FileIndex == entry &&
        blocks_[pairs_[at].RightBlock].FileIndex == entry) {
      // Both channels of a stereo span with one read.
      const StereoPair pair = pairs_[at];
      std::vector<std::int16_t> left(static_cast<std::size_t>(count));
      std::vector<std::int16_t> right(static_cast<std::size_t>(count));
      // Reading starts at the left block's position and takes 2 * count elements, so even ones are
      // left samples and odd ones right. With 16 bits and the left channel at byte 1, the right
      // one lies at byte 3.
      ReadElements(cached_org_file_.get(), org_[entry].FileName,
                   blocks_[pair.LeftBlock].FilePos - 1, org_[entry].BitsPerSample, 2 * count, 2,
                   left.data(), right.data());
      pairs_.erase(pairs_.begin() + at);
      for (auto [part, samples] :
           {std::pair{pair.LeftBlock, &left}, std::pair{pair.RightBlock, &right}}) {
        GiveMemory(part, std::move(*samples));
        blocks_[part].FileIndex = 0;
        blocks_[part].BlockKind = Kind::Memory;
      }
      // Both spans are gone at once, and the count may reach zero. The entry isn't released here;
      // ReleaseOriginalEntry, PurgeIdleFiles or the next RegisterOriginalFile deals with an idle
      // one.
      org_[entry].UseCount -= 2;
    } else {
      std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
      ReadOriginalInto(entry, blocks_[block].FilePos, samples, stereo ? 2 : 1);
      GiveMemory(block, std::move(samples));
      blocks_[block].FileIndex = 0;
      blocks_[block].BlockKind = Kind::Memory;
      --org_[entry].UseCount;
    }
  } else if (kind == Kind::Silence) {
    GiveMemory(block, std::vector<std::int16_t>(static_cast<std::size_t>(count)));
    blocks_[block].BlockKind = Kind::Memory;
  }
  // The stamp comes before the budget check, so the block just loaded isn't the first to be thrown
  // out again.
  Stamp(block);
  EnforceMemoryBudget();
}

// Loads the block and then cuts its tie to a block file too, so it depends on no file. The file
// itself is not deleted here; its entry only loses one use.
void BlockStore::MoveBlockToBuffer(std::int32_t block) {
  LoadBlockToMemory(block);
  if (!ValidBlock(block)) return;
  AudioBlock& b = blocks_[block];
  if (b.BlockKind == Kind::MemoryAndFile) {
    --temp_[b.FileIndex].UseCount;
    b.FileIndex = 0;
    b.FilePos = 0;
    b.BlockKind = Kind::Memory;
  } else if (b.BlockKind != Kind::Memory) {
    Report("Error - Block type has a problem in moving to buff");
  }
}

// Reads one sample by its list position, straight from the file if need be, without loading or
// stamping the block. Positions outside the block, free blocks and silence all give 0.
std::int16_t BlockStore::ReadBlockSample(std::int32_t block, std::int32_t Pos) {
  if (!ValidBlock(block)) return 0;
  const AudioBlock& b = blocks_[block];
  const std::int64_t d = static_cast<std::int64_t>(Pos) - b.FirstPos;
  if (b.BlockKind == Kind::Free || d < 0 || d >= b.SampleCount) return 0;
  std::int16_t value = 0;
  switch (b.BlockKind) {
    case Kind::MemoryAndFile:
    case Kind::Memory:
      return b.Samples[static_cast<std::size_t>(d)];
    case Kind::TempFile:
      ReadTemp(b.FileIndex, b.FilePos + 2 * d, std::span<std::int16_t>(&value, 1));
      return value;
    case Kind::Original:
      // One sample needs no stride: the byte position already selects the channel.
      ReadOriginalInto(b.FileIndex, b.FilePos + d * BytesPerFrame(b.FileIndex),
                       std::span<std::int16_t>(&value, 1), 1);
      return value;
    default:
      return 0;
  }
}

// Fills the start of Buffer with samples From .. To, both included, leaving the block where it is.
// An empty range returns quietly, but one that leaves the block or exceeds Buffer throws, unlike
// ReadBlockSample, which answers 0.
void BlockStore::ReadBlockRange(std::int32_t block, std::int32_t From, std::int32_t To,
                                std::span<std::int16_t> Buffer) {
  if (!ValidBlock(block) || blocks_[block].BlockKind == Kind::Free) {
    Report("Error - A block can not be read for quick buffer");
    return;
  }
  const AudioBlock& b = blocks_[block];
  const std::int64_t n = static_cast<std::int64_t>(To) - From + 1;
  const std::int64_t d = static_cast<std::int64_t>(From) - b.FirstPos;
  if (n < 1) return;
  if (d < 0 || d + n > b.SampleCount || static_cast<std::int64_t>(Buffer.size()) < n)
    throw std::out_of_range("a range outside its block");
  std::span<std::int16_t> out = Buffer.first(static_cast<std::size_t>(n));
  switch (b.BlockKind) {
    case Kind::MemoryAndFile:
    case Kind::Memory:
      std::copy_n(b.Samples.begin() + d, n, out.begin());
      break;
    case Kind::TempFile:
      ReadTemp(b.FileIndex, b.FilePos + 2 * d, out);
      break;
    case Kind::Original: {
      const std::int32_t entry = b.FileIndex;
      ReadOriginalInto(entry, b.FilePos + d * BytesPerFrame(entry), out,
                       org_[entry].ChannelCount == 2 ? 2 : 1);
      break;
    }
    default:
      std::fill(out.begin(), out.end(), std::int16_t{0});
      break;
  }
}

// Moves blocks out of memory, least recently used first, until the total is below the budget or
// four held blocks are left. Callers must finish a block's file fields and stamp before calling,
// because any held block may become a pure file block here.
void BlockStore::EnforceMemoryBudget() {
  if (memory_bytes_ <= options_.memorySizeToUse) return;
  std::vector<std::int32_t> held;
  for (std::int32_t i = 1; i < BlockSlots(); ++i)
    if (blocks_[i].BlockKind == Kind::MemoryAndFile || blocks_[i].BlockKind == Kind::Memory)
      held.push_back(i);
  // On every hundredth pass over the budget the running total is replaced by a fresh sum over the
  // held blocks.
  if (++recount_counter_ >= 100) {
    recount_counter_ = 0;
    std::int64_t sum = 0;
    for (std::int32_t i : held) sum += 2 * static_cast<std::int64_t>(blocks_[i].Samples.size());
    memory_bytes_ = sum;
  }
  // With four or fewer blocks held nothing is evicted, even over the budget, so the blocks in
  // current use stay in memory.
  if (held.size() < 5) return;
  // Lowest stamp first; among equal stamps the one later in the table first.
  std::sort(held.begin(), held.end(), [&](std::int32_t x, std::int32_t y) {
    if (blocks_[x].UseStamp != blocks_[y].UseStamp)
      return blocks_[x].UseStamp < blocks_[y].UseStamp;
    return x > y;
  });
  std::size_t next = 0;
  do {
    try {
      EvictBlock(held[next]);
    } catch (const StoreError& e) {
      // The copy stays in memory: the budget is a limit on memory, not a
      // reason to fail the edit that made the block.
      Trace("EnforceMemoryBudget: ", e.what());
      Report(std::string("Error - A block could not be written to file: ") + e.what());
      return;
    }
    // Seven held blocks allow at most three evictions, after which four remain. DropMemory lowers
    // memory_bytes_ along the way, so the loop can stop sooner.
    ++next;
  } while (held.size() - next >= 5 && memory_bytes_ >= options_.memorySizeToUse);
}

// ---- Files --------------------------------------------------------------------

std::string BlockStore::NewTempFileName(std::string_view Extension) {
  if (options_.mode == StoreMode::Server || options_.workFolder.empty()) return {};
  const std::string ext = Extension.empty() ? std::string("tmp") : std::string(Extension);
  for (;;) {
    if (temp_name_counter_ == std::numeric_limits<std::int64_t>::max())
      throw std::overflow_error("overflow: temporary names");
    // The counter only goes up, so this store doesn't give the same name twice, even after the
    // file is gone.
    ++temp_name_counter_;
    const std::filesystem::path name =
        options_.workFolder / ("tm" + std::to_string(temp_name_counter_) + "." + ext);
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link counts as taken. The name is only
    // chosen, not reserved; the caller's own create or link call must fail if it exists by then.
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return name.string();
  }
}

// Decides by the path text alone, and only for files directly in the folder: with the folder /w,
// the path /w/sub/../a.tmp is inside and /w/sub/a.tmp is not. DeleteOwnFile relies on this test to
// spare files elsewhere.
bool BlockStore::IsInWorkFolder(const std::string& FileName) const {
  if (options_.workFolder.empty() || FileName.empty()) return false;
  const std::filesystem::path file = std::filesystem::path(FileName).lexically_normal();
  std::filesystem::path folder = options_.workFolder.lexically_normal();
  // A folder given with a trailing slash has an empty last part; taking the parent turns /w/ into
  // /w, so the comparison below can match.
  if (!folder.has_filename()) folder = folder.parent_path();
  return file.has_filename() && file.parent_path() == folder;
}

// True means that nothing is left under the name, also when there was no file to begin with. A
// server store deletes nothing.
bool BlockStore::DeleteOwnFile(const std::string& FileName) {
  if (options_.mode == StoreMode::Server || !IsInWorkFolder(FileName)) return false;
  std::error_code ec;
  std::filesystem::remove(FileName, ec);
  return !std::filesystem::exists(std::filesystem::symlink_status(FileName, ec));
}

void BlockStore::ForgetOrDeleteFile(std::string& FileName) {
  if (!FileName.empty()) DeleteOwnFile(FileName);
  // The name goes whether or not the file did, so a file outside the work folder is simply
  // forgotten.
  FileName.clear();
}

std::int32_t BlockStore::RegisterOriginalFile(const std::string& FileName,
                                              std::int32_t ChannelCount,
                                              std::int32_t BitsPerSample) {
  // A file registered already is that entry again: it counts the blocks of
  // every load, so the file stays while any of them spans it.
  for (std::int32_t i = 1; i < OrgFileSlots(); ++i)
    if (!FileName.empty() && org_[i].FileName == FileName && org_[i].ChannelCount == ChannelCount &&
        org_[i].BitsPerSample == BitsPerSample)
      return i;
  // Every idle entry is swept, not just the one that gets reused; the last idle one found is
  // chosen. A file survives the sweep if it is the one being registered now or if an entry in use
  // carries the same name.
  std::int32_t chosen = 0;
  for (std::int32_t i = 1; i < OrgFileSlots(); ++i) {
    if (org_[i].UseCount != 0) continue;
    CloseCachedOriginal(i);
    if (!org_[i].FileName.empty() && IsInWorkFolder(org_[i].FileName) &&
        org_[i].FileName != FileName && !OriginalInUse(org_[i].FileName))
      DeleteOwnFile(org_[i].FileName);
    org_[i].FileName.clear();
    chosen = i;
  }
  if (chosen == 0) {
    org_.emplace_back();
    chosen = OrgFileSlots() - 1;
  }
  // A new entry starts with no uses, so the caller must count its block before the next
  // registration, which could otherwise take the slot back.
  org_[chosen] = OrgFileEntry{FileName, ChannelCount, BitsPerSample, 0};
  work_links_.erase(chosen);  // a link made for the entry's last file is not this file's
  return chosen;
}

// Both blocks must start at the same frame of the same stereo original, left channel first:
// LoadBlockToMemory reads both from the left block's position and doesn't compare the right one's.
void BlockStore::AddStereoPair(std::int32_t LeftBlock, std::int32_t RightBlock) {
  pairs_.push_back(StereoPair{LeftBlock, RightBlock});
}

// Makes the store independent of a file by loading the blocks that span it into memory and
// forgetting its entries. A file that doesn't exist can be matched by path only.
void BlockStore::ReleaseOriginalFile(const std::string& FileName) {
  if (FileName.empty()) return;
  // The same file, by name or (through a link or another spelling of its
  // path) by identity.
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::absolute(FileName, ec).lexically_normal();
  struct stat target {};
  const bool exists = ::stat(FileName.c_str(), &target) == 0;
  for (std::int32_t i = 1; i < OrgFileSlots(); ++i) {
    const std::string& name = org_[i].FileName;
    if (name.empty()) continue;
    bool same = std::filesystem::absolute(name, ec).lexically_normal() == wanted;
    if (!same && IsInWorkFolder(name)) continue;  // our own link keeps its file
    struct stat st {};
    // Equal device and inode numbers mean the same file, whatever path leads to it.
    if (!same && exists && ::stat(name.c_str(), &st) == 0)
      same = st.st_dev == target.st_dev && st.st_ino == target.st_ino;
    if (same) ReleaseOriginalEntry(i);
  }
}

// Finds or makes an entry in the work folder that holds the same data through a hard link, which
// stays readable after the original name is removed. Returns 0 when that isn't possible, and the
// caller goes on with the entry it has.
std::int32_t BlockStore::WorkFolderOriginal(std::int32_t entry) {
  if (entry <= 0 || entry >= OrgFileSlots() || org_[entry].FileName.empty() ||
      options_.mode == StoreMode::Server)
    return 0;
  if (IsInWorkFolder(org_[entry].FileName)) return entry;
  if (auto it = work_links_.find(entry); it != work_links_.end()) {
    const WorkLink& w = it->second;
    // Entry numbers are reused, so a remembered link counts only while both entries still carry
    // the names it was made for.
    if (w.original == org_[entry].FileName && w.entry < OrgFileSlots() &&
        org_[w.entry].FileName == w.name)
      return w.entry;
    work_links_.erase(it);
  }
  // A copy, because RegisterOriginalFile may grow the table or rewrite its entries.
  const std::string original = org_[entry].FileName;
  struct stat st {};
  // Only a regular file owned by the current user is linked.
  if (::stat(original.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
    return 0;
  const std::string name = NewTempFileName("wav");
  // A hard link can't cross file systems, so failing here is an ordinary case and is traced, not
  // reported.
  if (name.empty() || ::link(original.c_str(), name.c_str()) != 0) {
    Trace("WorkFolderOriginal: no link to ", original, std::strerror(errno));
    return 0;
  }
  const std::int32_t channels = org_[entry].ChannelCount, bits = org_[entry].BitsPerSample;
  const std::int32_t made = RegisterOriginalFile(name, channels, bits);
  // Stored after the registration, which erases the link record of the slot it hands out.
  work_links_[entry] = WorkLink{original, made, name};
  return made;
}

// Points a span at another entry without touching FilePos, so both entries must hold the same
// bytes in the same layout, as with a link from WorkFolderOriginal.
void BlockStore::MoveSpanToOriginal(std::int32_t block, std::int32_t entry) {
  if (!ValidBlock(block) || blocks_[block].BlockKind != Kind::Original || entry <= 0 ||
      entry >= OrgFileSlots())
    throw std::invalid_argument("not a span to move");
  const std::int32_t old = blocks_[block].FileIndex;
  if (old == entry) return;
  // The block is moved and counted at its new entry before the old one may be released; otherwise
  // ReleaseOriginalEntry would still find it there and load it into memory.
  blocks_[block].FileIndex = entry;
  ++org_[entry].UseCount;
  if (old > 0 && old < OrgFileSlots() && --org_[old].UseCount == 0) ReleaseOriginalEntry(old);
}

// Loads each block that still spans the entry, which lowers its count one by one or, for a stereo
// pair, by two. The entry is forgotten only if the count then stands at zero.
void BlockStore::ReleaseOriginalEntry(std::int32_t entry) {
  if (entry <= 0 || entry >= OrgFileSlots()) return;
  for (std::int32_t i = 1; i < BlockSlots(); ++i)
    if (blocks_[i].BlockKind == Kind::Original && blocks_[i].FileIndex == entry)
      LoadBlockToMemory(i);
  CloseCachedOriginal(entry);
  if (org_[entry].UseCount != 0) return;
  ForgetOriginal(entry);
}

bool BlockStore::OriginalInUse(const std::string& FileName) const {
  for (std::int32_t i = 1; i < OrgFileSlots(); ++i)
    if (org_[i].UseCount != 0 && org_[i].FileName == FileName) return true;
  return false;
}

// Called for entries whose count is zero, so a match in OriginalInUse is another entry with the
// same name, and its file must stay.
void BlockStore::ForgetOriginal(std::int32_t entry) {
  work_links_.erase(entry);
  std::string& name = org_[entry].FileName;
  if (OriginalInUse(name))
    name.clear();  // another entry still reads it
  else
    ForgetOrDeleteFile(name);
}

// Reuses the first idle slot, deleting its old file if that was the store's own, or adds one. The
// slot comes back with a new name and a count of zero, so the caller must count it before another
// call could take it again.
std::int32_t BlockStore::TakeTempSlot() {
  std::int32_t chosen = 0;
  for (std::int32_t i = 1; i < TempFileSlots(); ++i) {
    if (temp_[i].UseCount == 0) {
      chosen = i;
      break;
    }
  }
  if (chosen == 0) {
    temp_.emplace_back();
    chosen = TempFileSlots() - 1;
  } else {
    // The cached descriptor is known by slot number only; left open, it would serve the old file's
    // data under the slot's new name.
    CloseCachedTemp(chosen);
    ForgetOrDeleteFile(temp_[chosen].FileName);
  }
  temp_[chosen].FileName = NewTempFileName({});
  return chosen;
}

// Keeps one original open at a time, so repeated reads of the same file don't reopen it. The cache
// is emptied before the new file is opened, and a failed open leaves it empty rather than tied to
// the wrong entry.
void BlockStore::OpenCachedOriginal(std::int32_t entry) {
  if (cached_org_index_ == entry && cached_org_file_) return;
  cached_org_file_.reset();
  cached_org_index_ = 0;
  const std::string& name = OrgFile(entry).FileName;
  plx::OpenedFile opened = plx::OpenRegularFile(name);
  if (!opened) throw StoreError("cannot open " + name + ": " + opened.reason);
  cached_org_file_ = std::move(opened.fd);
  cached_org_index_ = entry;
}

void BlockStore::CloseCachedOriginal(std::int32_t entry) {
  if (cached_org_index_ == entry) {
    cached_org_file_.reset();
    cached_org_index_ = 0;
  }
}

void BlockStore::OpenCachedTemp(std::int32_t entry) {
  if (cached_temp_index_ == entry && cached_temp_file_) return;
  cached_temp_file_.reset();
  cached_temp_index_ = 0;
  const std::string& name = TempFile(entry).FileName;
  plx::OpenedFile opened = plx::OpenRegularFile(name);
  if (!opened) throw StoreError("cannot open " + name + ": " + opened.reason);
  cached_temp_file_ = std::move(opened.fd);
  cached_temp_index_ = entry;
}

void BlockStore::CloseCachedTemp(std::int32_t entry) {
  if (cached_temp_index_ == entry) {
    cached_temp_file_.reset();
    cached_temp_index_ = 0;
  }
}

// Drops both descriptors without touching entries or files; the next read opens its file again.
void BlockStore::CloseCachedFiles() {
  cached_org_file_.reset();
  cached_org_index_ = 0;
  cached_temp_file_.reset();
  cached_temp_index_ = 0;
}

// Gives up the files of entries without uses now instead of when their slots are next taken. The
// slots stay in the tables with empty names, ready for reuse.
void BlockStore::PurgeIdleFiles() {
  for (std::int32_t i = 1; i < TempFileSlots(); ++i) {
    if (temp_[i].UseCount != 0 || temp_[i].FileName.empty()) continue;
    CloseCachedTemp(i);
    ForgetOrDeleteFile(temp_[i].FileName);
  }
  for (std::int32_t i = 1; i < OrgFileSlots(); ++i) {
    if (org_[i].UseCount != 0 || org_[i].FileName.empty()) continue;
    CloseCachedOriginal(i);
    ForgetOriginal(i);
  }
}

// Deletes the store's own block files whatever their use counts say, so blocks kept only in such a
// file can't be read afterwards. This is for the end of the store's life.
void BlockStore::CloseAllBlockFiles() {
  for (std::int32_t i = 1; i < TempFileSlots(); ++i) {
    CloseCachedTemp(i);
    ForgetOrDeleteFile(temp_[i].FileName);
  }
  CloseCachedFiles();
}

// bytePos is the 1-based position of the first wanted sample, hence the - 1. With a stride of 2
// the elements between, which belong to the other channel, are read and dropped: 3 samples take 5
// elements.
void BlockStore::ReadOriginalInto(std::int32_t entry, std::int64_t bytePos,
                                  std::span<std::int16_t> out, std::int64_t stride) {
  if (out.empty()) return;
  OpenCachedOriginal(entry);
  const std::int64_t count = static_cast<std::int64_t>(out.size());
  // A channel of a stereo original: 2n - 1 elements, so the read ends at the
  // block's last sample.
  ReadElements(cached_org_file_.get(), org_[entry].FileName, bytePos - 1, org_[entry].BitsPerSample,
               (count - 1) * stride + 1, static_cast<int>(stride), out.data(), nullptr);
}

// Block files always hold 16-bit samples of one channel, so width and stride are fixed here, and
// bytePos is 1-based as for originals.
void BlockStore::ReadTemp(std::int32_t entry, std::int64_t bytePos, std::span<std::int16_t> out) {
  if (out.empty()) return;
  OpenCachedTemp(entry);
  ReadElements(cached_temp_file_.get(), temp_[entry].FileName, bytePos - 1, 16,
               static_cast<std::int64_t>(out.size()), 1, out.data(), nullptr);
}

// Hands out the file's bytes as they are, with no conversion of samples or channels; a range past
// the end of the file throws.
void BlockStore::ReadOriginalBytes(std::int32_t entry, std::int64_t bytePos,
                                   std::span<std::uint8_t> out) {
  if (out.empty()) return;
  OpenCachedOriginal(entry);
  ReadExactly(cached_org_file_.get(), org_[entry].FileName, bytePos - 1, out.data(), out.size());
}

}  // namespace audio
