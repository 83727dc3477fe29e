/*
 * Converts channels between 8-bit and 16-bit samples. ConvertBitDepth empties Dst first, so Src
 * must be another channel, then reads Src in pieces and fills one new memory block per piece
 * through Widen8To16 or Narrow16To8. Dst receives the new blocks only when all are made.
 */
#include "audio/store/samples.h"

#include <algorithm>
#include <vector>

#include "platform/base/numbers.h"

namespace audio {

std::int16_t Narrow16To8(std::int16_t v) {
  // 32767 / 256 is 127.996, which rounds to 128 and is cut to 127; -32768 gives exactly -128.
  const double q = plx::RoundHalfEven(static_cast<double>(v) / 256.0);
  return static_cast<std::int16_t>(std::min(q, 127.0));
}

void ConvertBitDepth(BlockCarrBuffClass& Src, std::int32_t SrcBits, BlockCarrBuffClass& Dst,
                     std::int32_t DstBits) {
  Dst.BuffBlocksPutFresh({});
  const std::int32_t n = Src.WaveINos();
  if (n == 0) return;
  if (SrcBits == DstBits) {
    Dst.BuffBlocksPutFresh(Src.BuffBlocksGetCopy());
    return;
  }
  const bool widen = SrcBits == 8 && DstBits == 16;
  if (!widen && !(SrcBits == 16 && DstBits == 8)) return;
  BlockStore& store = Src.Store();
  const std::int32_t piece = Src.LargestNewBlock();
  BlockList made;
  std::vector<std::int16_t> samples;
  try {
    // Positions count from 1: 10 samples in pieces of 4 make blocks at 1, 5 and 9, the last of 2.
    for (std::int32_t from = 1; from <= n; from += std::min(piece, n - from + 1)) {
      const std::int32_t count = std::min(piece, n - from + 1);
      samples.assign(static_cast<std::size_t>(count), 0);
      Src.QuickBuffGet(from, samples);
      const std::int32_t block = store.NewBlock(count, Kind::Memory);
      made.push_back(block);
      AudioBlock& b = store.MutableBlock(block);
      std::transform(samples.begin(), samples.end(), b.Samples.begin(),
                     widen ? Widen8To16 : Narrow16To8);
      b.FirstPos = from;
    }
  } catch (...) {
    // No channel holds these blocks yet, so they would stay in the store if not freed here.
    for (std::int32_t block : made) store.FreeBlock(block);
    throw;
  }
  Dst.BuffBlocksPutFresh(std::move(made));
}

}  // namespace audio
