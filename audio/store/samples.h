// Sample depths: 16-bit samples, and 8-bit samples held centred (the file's
// unsigned byte less 128, -128 .. 127). Every change of depth goes through
// these, so 8-bit material fills the 16-bit range the same way everywhere.
#pragma once

#include <cstdint>

#include "audio/store/channel_list.h"

namespace audio {

// 8 to 16 bits: x 256, so -128 gives -32768 and 127 gives 32512 (the full
// range, as a 16-bit file of the same sound holds it).
inline std::int16_t Widen8To16(std::int16_t v) {
  return static_cast<std::int16_t>(static_cast<std::int32_t>(v) * 256);
}

// 16 to 8 bits: / 256 rounded half to even, 128 limited to 127.
std::int16_t Narrow16To8(std::int16_t v);

// Dst becomes Src's samples at DstBits (8 or 16); the same depth copies the
// blocks; any other pair of depths leaves Dst empty. New blocks are memory
// blocks of at most the store's block size each, under its budget.
void ConvertBitDepth(BlockCarrBuffClass& Src, std::int32_t SrcBits, BlockCarrBuffClass& Dst,
                     std::int32_t DstBits);

}  // namespace audio
