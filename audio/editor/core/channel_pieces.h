// Whole-channel sample work in pieces (inside the core): reading a channel
// front to back without loading its blocks, and building a new channel from
// computed samples as memory blocks the store may spill.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "audio/store/channel_list.h"

namespace audio::editor {

inline constexpr std::int32_t kPieceSamples = 1 << 16;

// Calls fn(samples, firstPosition) for consecutive pieces of the channel.
template <class F>
void ForEachPiece(BlockCarrBuffClass& list, F&& fn) {
  const std::int32_t n = list.WaveINos();
  std::vector<std::int16_t> buffer;
  for (std::int32_t from = 1; from <= n; from += kPieceSamples) {
    const std::int32_t count = std::min(kPieceSamples, n - from + 1);
    buffer.assign(static_cast<std::size_t>(count), 0);
    list.QuickBuffGet(from, buffer);
    fn(std::span<const std::int16_t>(buffer), from);
  }
}

// Random reads of a channel that mostly go forward, a piece at a time,
// without loading its blocks; a few samples behind the last read stay at hand.
class ChannelReader {
 public:
  explicit ChannelReader(BlockCarrBuffClass& list) : list_(list), n_(list.WaveINos()) {}
  // The sample at 1-based position p (1 .. length).
  std::int16_t operator()(std::int32_t p) {
    if (p < from_ || p >= from_ + static_cast<std::int32_t>(buffer_.size())) Fill(p);
    return buffer_[static_cast<std::size_t>(p - from_)];
  }

 private:
  void Fill(std::int32_t p) {
    from_ = std::max(1, p - 4);
    const std::int32_t count = std::min(kPieceSamples, n_ - from_ + 1);
    buffer_.assign(static_cast<std::size_t>(std::max(count, 1)), 0);
    list_.QuickBuffGet(from_, buffer_);
  }
  BlockCarrBuffClass& list_;
  std::int32_t n_;
  std::int32_t from_ = 0;
  std::vector<std::int16_t> buffer_;
};

// Collects samples and hands them to the store as memory blocks of at most
// the store's block size; blocks not taken are freed.
class ChannelWriter {
 public:
  explicit ChannelWriter(BlockCarrBuffClass& like)
      : store_(like.Store()), piece_(like.LargestNewBlock()) {
    pending_.reserve(static_cast<std::size_t>(piece_));
  }
  ~ChannelWriter() {
    for (std::int32_t block : made_) store_.FreeBlock(block);
  }
  ChannelWriter(const ChannelWriter&) = delete;
  ChannelWriter& operator=(const ChannelWriter&) = delete;

  void Put(std::int16_t v) {
    pending_.push_back(v);
    if (static_cast<std::int32_t>(pending_.size()) >= piece_) Flush();
  }
  // The list made; the writer gives up its blocks.
  BlockList Take() {
    Flush();
    return std::exchange(made_, {});
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    const auto count = static_cast<std::int32_t>(pending_.size());
    const std::int32_t block = store_.NewBlock(count, Kind::Memory);
    made_.push_back(block);
    AudioBlock& b = store_.MutableBlock(block);
    std::copy(pending_.begin(), pending_.end(), b.Samples.begin());
    b.FirstPos = written_ + 1;
    written_ += count;
    pending_.clear();
  }
  BlockStore& store_;
  std::int32_t piece_;
  std::vector<std::int16_t> pending_;
  BlockList made_;
  std::int32_t written_ = 0;
};

// The channel's samples replaced by fn(sample, position), as new blocks.
template <class F>
void MapSamples(BlockCarrBuffClass& list, F&& fn) {
  if (list.WaveINos() == 0) return;
  ChannelWriter out(list);
  ForEachPiece(list, [&](std::span<const std::int16_t> piece, std::int32_t from) {
    for (std::size_t i = 0; i < piece.size(); ++i)
      out.Put(fn(piece[i], from + static_cast<std::int32_t>(i)));
  });
  list.BuffBlocksPutFresh(out.Take());
}

}  // namespace audio::editor
