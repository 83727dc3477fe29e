/*
 * Reduces one channel to the lowest and highest sample under each pixel column. With few samples
 * per pixel, Columns hands over to Exact, which reads the samples themselves; otherwise it merges
 * the chunk peaks of each block in range. SummaryOf reads a block once and keeps its peaks in
 * summaries_ under the text that KeyOf builds, so later redraws find them there. Columns counts
 * its summary draws in calls_, and that age decides which entries are dropped.
 */
#include "audio/editor/qt/wave_summary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/store/wave_document.h"

namespace audio::editor {
namespace {

// Samples read at a time. It must be a multiple of kChunk, or a chunk would straddle two reads and
// the second would overwrite the peaks of the first.
constexpr std::int32_t kReadPiece = 1 << 16;

// lo and hi point into entries of summaries_, so nothing may be erased there while columns are
// being merged.
struct Placed {
  std::int32_t first = 0;
  std::int32_t count = 0;
  const std::int16_t* lo = nullptr;  // the block's summary; nullptr for silence
  const std::int16_t* hi = nullptr;
};

}  // namespace

std::string WaveSummary::KeyOf(const audio::BlockStore& store, const audio::AudioBlock& b) const {
  using audio::Kind;
  // The block's place in the document is not part of the key, so a block that an edit only shifts
  // keeps its summary.
  const std::string where = "|" + std::to_string(b.FilePos) + "|" + std::to_string(b.SampleCount);
  switch (b.BlockKind) {
    case Kind::MemoryAndFile:
    case Kind::TempFile:
      // Block files are written once and never changed; their names are not
      // used twice in a run.
      return "t|" + store.TempFile(b.FileIndex).FileName + where;
    case Kind::Original: {
      // A track file may be replaced by a save: its identity is part of the key.
      const auto& org = store.OrgFile(b.FileIndex);
      struct stat st {};
      std::string id;
      if (::stat(org.FileName.c_str(), &st) == 0)
        id = std::to_string(st.st_ino) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec) + "." + std::to_string(st.st_size);
      return "o|" + org.FileName + "|" + id + "|" + std::to_string(org.ChannelCount) +
             std::to_string(org.BitsPerSample) + where;
    }
    case Kind::Memory:
      // A memory copy by what it holds: its generation changes with every
      // write, and a new block never takes an old one's (the storage of a
      // freed block is handed out again).
      return "m|" + std::to_string(b.Generation) + where;
    default:
      return {};
  }
}

const WaveSummary::Summary& WaveSummary::SummaryOf(audio::BlockStore& store, std::int32_t block) {
  const audio::AudioBlock& b = store.Block(block);
  std::string key = KeyOf(store, b);
  auto found = summaries_.find(key);
  if (found != summaries_.end()) {
    found->second.lastUse = calls_;
    return found->second;
  }
  Summary s;
  const std::int32_t chunks = (b.SampleCount + kChunk - 1) / kChunk;
  s.lo.assign(static_cast<std::size_t>(chunks), 0);
  s.hi.assign(static_cast<std::size_t>(chunks), 0);
  std::vector<std::int16_t> buffer(kReadPiece);
  const std::int32_t firstPos = b.FirstPos;
  const std::int32_t count = b.SampleCount;
  for (std::int32_t done = 0; done < count; done += kReadPiece) {
    const std::int32_t n = std::min(kReadPiece, count - done);
    store.ReadBlockRange(block, firstPos + done, firstPos + done + n - 1,
                         std::span<std::int16_t>(buffer.data(), static_cast<std::size_t>(n)));
    for (std::int32_t i = 0; i < n; i += kChunk) {
      const std::int32_t m = std::min(kChunk, n - i);
      auto [lo, hi] = std::minmax_element(buffer.begin() + i, buffer.begin() + i + m);
      const std::size_t c = static_cast<std::size_t>((done + i) / kChunk);
      s.lo[c] = *lo;
      s.hi[c] = *hi;
    }
  }
  s.lastUse = calls_;
  ++made_;
  return summaries_.emplace(std::move(key), std::move(s)).first->second;
}

std::vector<ColumnPeak> WaveSummary::Exact(audio::FileMemoClass& doc, int channel,
                                           std::int32_t start, std::int32_t length,
                                           double pixelPerSample, int width) {
  std::vector<ColumnPeak> out(static_cast<std::size_t>(std::max(width, 0)));
  std::vector<std::int16_t> l, r;
  // One more than length, as position start + length is shown too, but not past the end of the
  // wave.
  const std::int32_t n = std::min(length + 1, doc.WavWaveINos() - start + 1);
  if (n < 1 || !doc.QuickBuffGet(start, n, channel, l, r)) return out;
  const auto& samples = channel == 2 ? r : l;
  for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(samples.size()); ++i) {
    // Columns that no sample hits keep any false: at 2.5 pixels per sample, samples 0, 1 and 2
    // fall on columns 0, 3 and 5, and columns 1, 2 and 4 stay empty.
    const long x = std::lround(i * pixelPerSample);
    if (x < 0 || x >= width) continue;
    ColumnPeak& c = out[static_cast<std::size_t>(x)];
    const std::int16_t v = samples[static_cast<std::size_t>(i)];
    if (!c.any) {
      c.lo = c.hi = v;
      c.any = true;
    } else {
      c.lo = std::min(c.lo, v);
      c.hi = std::max(c.hi, v);
    }
  }
  return out;
}

std::vector<ColumnPeak> WaveSummary::Columns(audio::FileMemoClass& doc, int channel,
                                             std::int32_t start, std::int32_t length,
                                             double pixelPerSample, int width) {
  // Returning here also keeps the division below from meeting a scale of 0.
  if (width <= 0 || pixelPerSample <= 0 || doc.WavWaveINos() < 1) return std::vector<ColumnPeak>(std::max(width, 0));
  if (1.0 / pixelPerSample < kExactBelow)
    return Exact(doc, channel, start, length, pixelPerSample, width);

  std::vector<ColumnPeak> out(static_cast<std::size_t>(width));
  audio::BlockStore& store = doc.Store();
  const audio::BlockList& list = channel == 2 ? doc.RightBlocks() : doc.LeftBlocks();
  const std::int32_t last = std::min<std::int64_t>(static_cast<std::int64_t>(start) + length,
                                                    channel == 2 ? doc.WaveINosR() : doc.WaveINosL());
  std::vector<Placed> blocks;
  blocks.reserve(list.size());
  for (std::int32_t b : list) {
    const audio::AudioBlock& blk = store.Block(b);
    const std::int64_t end = static_cast<std::int64_t>(blk.FirstPos) + blk.SampleCount - 1;
    // Blocks out of range are skipped before SummaryOf, so a zoomed view does not read their
    // samples.
    if (end < start || blk.FirstPos > last) continue;
    Placed p{blk.FirstPos, blk.SampleCount};
    if (blk.BlockKind != audio::Kind::Silence) {
      const Summary& s = SummaryOf(store, b);
      p.lo = s.lo.data();
      p.hi = s.hi.data();
    }
    blocks.push_back(p);
  }
  // The merge below moves forward through blocks and columns together, which needs ascending
  // positions.
  std::sort(blocks.begin(), blocks.end(), [](const Placed& a, const Placed& b) { return a.first < b.first; });

  std::size_t bi = 0;
  const double perColumn = 1.0 / pixelPerSample;
  for (int x = 0; x < width; ++x) {
    // Column x shows the positions whose pixel rounds to x.
    const std::int64_t a = std::max<std::int64_t>(
        start, static_cast<std::int64_t>(std::ceil(start + (x - 0.5) * perColumn)));
    // Ends just before the next column's first position, so no sample is lost or counted twice:
    // with start 1 and 1000 samples per pixel, column 0 holds 1 .. 500 and column 1 holds 501 ..
    // 1500.
    const std::int64_t z = std::min<std::int64_t>(
        last, static_cast<std::int64_t>(std::ceil(start + (x + 0.5) * perColumn)) - 1);
    if (z < a) continue;
    while (bi < blocks.size() && static_cast<std::int64_t>(blocks[bi].first) + blocks[bi].count - 1 < a) ++bi;
    ColumnPeak& c = out[static_cast<std::size_t>(x)];
    // bi stays on the first block that reaches a while k runs ahead, since a long block can serve
    // several columns and a wide column several blocks.
    for (std::size_t k = bi; k < blocks.size() && blocks[k].first <= z; ++k) {
      const Placed& p = blocks[k];
      const std::int64_t r0 = std::max<std::int64_t>(a, p.first) - p.first;
      const std::int64_t r1 = std::min<std::int64_t>(z, static_cast<std::int64_t>(p.first) + p.count - 1) - p.first;
      // Silence has no summary and counts as level 0, so its columns are filled and not left
      // empty.
      std::int16_t lo = 0, hi = 0;
      if (p.lo) {
        // Whole chunks are taken, so a peak can come from just outside the column, by less than a
        // chunk on either side. Views with few samples per pixel go through Exact instead.
        const std::int64_t c0 = r0 / kChunk, c1 = r1 / kChunk;
        lo = p.lo[c0];
        hi = p.hi[c0];
        for (std::int64_t c = c0 + 1; c <= c1; ++c) {
          lo = std::min(lo, p.lo[c]);
          hi = std::max(hi, p.hi[c]);
        }
      }
      if (!c.any) {
        c.lo = lo;
        c.hi = hi;
        c.any = true;
      } else {
        c.lo = std::min(c.lo, lo);
        c.hi = std::max(c.hi, hi);
      }
    }
  }
  // Summaries of blocks that left the document go (an edit's split halves
  // keep theirs only while in use).
  ++calls_;
  // For 10 blocks in range the limit is 104 entries. Beyond it, entries not used in the last eight
  // counted calls go; as a call serves one channel, this margin spares the other channel's, drawn
  // just before. Erasing is possible only here, after the last read through the Placed pointers.
  if (summaries_.size() > 4 * blocks.size() + 64) {
    for (auto it = summaries_.begin(); it != summaries_.end();)
      it = it->second.lastUse + 8 >= calls_ ? std::next(it) : summaries_.erase(it);
  }
  return out;
}

}  // namespace audio::editor
