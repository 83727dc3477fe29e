// The peaks the wave views draw: for every pixel column the smallest and the
// largest sample of the positions it covers, taken from per-block summaries.
//
// A block's summary holds the minimum and maximum of each run of kChunk
// samples of the block. It is made once, by reading the block's samples where
// they lie (block file, track file or memory), and found again by what the
// block holds (its file, first byte and length; or its memory copy's
// generation), so an edit that splits one block leaves every other block's
// summary in place.
// A redraw then costs a walk over the chunks in view, however long the
// document; views of fewer than kExactBelow samples per column are read
// sample by sample instead.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "audio/store/channel_list.h"

namespace audio {
class FileMemoClass;
}

namespace audio::editor {

struct ColumnPeak {
  std::int16_t lo = 0;
  std::int16_t hi = 0;
  bool any = false;  // the column covers at least one sample
};

class WaveSummary {
 public:
  static constexpr std::int32_t kChunk = 256;
  static constexpr double kExactBelow = 2.0 * kChunk;

  // The peaks of `width` columns: column x covers the positions from
  // start + x / pixelPerSample up to the next column's first. channel 1 is the
  // left (or only) channel, 2 the right one.
  std::vector<ColumnPeak> Columns(audio::FileMemoClass& doc, int channel, std::int32_t start,
                                  std::int32_t length, double pixelPerSample, int width);

  // Summaries kept (tests, benchmarks).
  std::size_t Kept() const { return summaries_.size(); }
  // Summaries made since the object was made.
  std::size_t Made() const { return made_; }
  void Clear() { summaries_.clear(); }

 private:
  struct Summary {
    std::vector<std::int16_t> lo, hi;
    std::uint64_t lastUse = 0;  // the call that last used it
  };
  std::string KeyOf(const audio::BlockStore& store, const audio::AudioBlock& b) const;
  const Summary& SummaryOf(audio::BlockStore& store, std::int32_t block);
  std::vector<ColumnPeak> Exact(audio::FileMemoClass& doc, int channel, std::int32_t start,
                                std::int32_t length, double pixelPerSample, int width);

  std::map<std::string, Summary> summaries_;
  std::size_t made_ = 0;
  std::uint64_t calls_ = 0;
};

}  // namespace audio::editor
