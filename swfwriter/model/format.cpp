/*
 * Encodes the lowest layer of a SWF file: bit-packed records, tag framing, the file header, zlib
 * compression and character ids. Records measure their widest value, write that width, then pack
 * their fields through a BitWriter that pads the last byte. Tags are framed either from a finished
 * body or in place, by reserving a header and filling it in afterwards. The id counter is shared
 * by the process, while a second count limits each movie.
 */
#include "swfwriter/model/format.h"

#include "platform/base/text.h"
#include "platform/base/trace.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rendivex {

void PutString(ByteStream& out, std::string_view text) {
  text = text.substr(0, text.find('\0'));  // an inner NUL would end the string early
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

std::string ToAnsi(std::string_view utf8) { return plx::ToAnsi(utf8); }

void TraceWriter(std::string_view what, std::string_view detail) {
  if (detail.empty()) {
    plx::Trace(what);
  } else {
    plx::Trace(what, detail);
  }
}

// ---- BitWriter -------------------------------------------------------------------

void BitWriter::AppendOwnBytes(ByteStream& out) const {
  out.insert(out.end(), own_.begin(), own_.end());
}

// ---- primitive records -----------------------------------------------------------

void SwfColor::Write(ByteStream& out) const {
  auto put = [&out](int16_t c) { PutU8(out, c >= 255 ? 255 : static_cast<uint8_t>(c)); };
  put(red);
  put(green);
  put(blue);
  if (hasAlpha) put(alpha);
}

namespace {

SwfFixed FixedFromDouble(double v) {
  // A MATRIX field holds at most 31 bits: values are kept inside +-16384 so
  // that absurd scales cannot break the record (NaN counts as 0).
  v = std::isnan(v) ? 0.0 : std::clamp(v, -16383.99998, 16383.99998);
  // Flooring keeps the fraction non-negative: -1.25 becomes integer -2 and fraction 49152, and
  // Value() joins them to -81920, which is -1.25 * 65536.
  const double f = std::floor(v);
  SwfFixed r;
  r.integer = static_cast<int16_t>(static_cast<int64_t>(f));
  r.fraction = static_cast<uint16_t>(static_cast<int64_t>((v - f) * 65536.0));
  return r;
}

}  // namespace

SwfFixed SwfFixed::FromDouble(double v) { return FixedFromDouble(v); }

SwfFixed8 SwfFixed8::FromDouble(double v) {
  const double f = std::floor(v);
  SwfFixed8 r;
  r.integer = static_cast<uint8_t>(static_cast<int64_t>(f));
  r.fraction = static_cast<uint8_t>(static_cast<int64_t>((v - f) * 256.0));
  return r;
}

// A zero coordinate still counts one bit, so the width is at least 1. A frame of 11000 x 8000
// twips needs 15 bits, which makes 65 bits or 9 bytes in all.
int SwfRect::FieldBits() const {
  return std::max({SignedBitCount(xmin), SignedBitCount(xmax), SignedBitCount(ymin),
                   SignedBitCount(ymax)});
}

void SwfRect::Write(ByteStream& out) const {
  const int n = FieldBits();
  BitWriter bits(out);
  bits.WriteBits(n, 5);
  bits.WriteBits(xmin, n);
  bits.WriteBits(xmax, n);
  bits.WriteBits(ymin, n);
  bits.WriteBits(ymax, n);
  bits.FlushTo(out);
}

namespace {

// Truncates toward zero and keeps the low 16 bits, as a signed 16-bit value.
int16_t Low16(double v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(v);
  // Converting a double outside the int64_t range is undefined, so such values become 0 before the
  // cast. Smaller ones wrap: 40000 gives -25536.
  if (t >= 9.2e18 || t <= -9.2e18) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(t)));
}

}  // namespace

SwfMatrix::SwfMatrix(double sx, double sy, double rotation, double tx, double ty) {
  // Without a rotation the cosine is exactly 1 and the sine exactly 0, so the
  // rotate-skew terms stay 0.
  double cosine = 1.0;
  if (rotation != 0.0) {
    const double theta = rotation * 0.01745;
    cosine = std::cos(theta);
    const double sine = std::sin(theta);
    rotateSkew0 = FixedFromDouble(sx * sine);
    rotateSkew1 = FixedFromDouble(-sy * sine);
  }
  scaleX = FixedFromDouble(sx * cosine);
  scaleY = FixedFromDouble(sy * cosine);
  // Both parts are switched on together. A rotation changes the scale terms too, through the
  // cosine, and a plain scale writes two zero skew terms of one bit each.
  hasScale = hasRotate = (sx != 1.0 || sy != 1.0 || rotation != 0.0);
  translateX = Low16(tx);
  translateY = Low16(ty);
}

SwfMatrix SwfMatrix::Translation(int32_t tx, int32_t ty) {
  SwfMatrix m;
  m.translateX = static_cast<int16_t>(static_cast<uint16_t>(tx));
  m.translateY = static_cast<int16_t>(static_cast<uint16_t>(ty));
  return m;
}

void SwfMatrix::Write(ByteStream& out) const {
  BitWriter bits(out);
  bits.WriteBits(hasScale, 1);
  if (hasScale) {
    // A scale of 1.0 is 65536 in fixed point and takes 18 bits, sign included.
    const int n = std::max(SignedBitCount(scaleX.Value()), SignedBitCount(scaleY.Value()));
    bits.WriteBits(n, 5);
    bits.WriteBits(scaleX.Value(), n);
    bits.WriteBits(scaleY.Value(), n);
  }
  bits.WriteBits(hasRotate, 1);
  if (hasRotate) {
    const int n =
        std::max(SignedBitCount(rotateSkew0.Value()), SignedBitCount(rotateSkew1.Value()));
    bits.WriteBits(n, 5);
    bits.WriteBits(rotateSkew0.Value(), n);
    bits.WriteBits(rotateSkew1.Value(), n);
  }
  const int n = std::max({1, SignedBitCount(translateX), SignedBitCount(translateY)});
  bits.WriteBits(n, 5);
  bits.WriteBits(translateX, n);
  bits.WriteBits(translateY, n);
  bits.FlushTo(out);
}

void SwfColorTransform::Write(ByteStream& out) {
  const bool alpha = GetVersion() > 1;
  addTerms.hasAlpha = multTerms.hasAlpha = alpha;
  auto width = [alpha](const SwfColor& c) {
    int n = std::max({SignedBitCount(c.red), SignedBitCount(c.green), SignedBitCount(c.blue)});
    if (alpha) n = std::max(n, SignedBitCount(c.alpha));
    return n;
  };
  // One width serves both groups, and a group counts even when its flag is off. The width field
  // has 4 bits, so terms must stay within -16383 to 16383 to need no more than 15.
  const int n = std::max(width(addTerms), width(multTerms));
  BitWriter bits(out);
  bits.WriteBits(hasAddTerms, 1);
  bits.WriteBits(hasMultTerms, 1);
  bits.WriteBits(n, 4);
  auto terms = [&](const SwfColor& c) {
    bits.WriteBits(c.red, n);
    bits.WriteBits(c.green, n);
    bits.WriteBits(c.blue, n);
    if (alpha) bits.WriteBits(c.alpha, n);
  };
  // The add flag comes first in the record, but the multiply terms come first in the data.
  if (hasMultTerms) terms(multTerms);
  if (hasAddTerms) terms(addTerms);
  bits.FlushTo(out);
}

// ---- tags ------------------------------------------------------------------------

void TagHeader::Write(ByteStream& out) const {
  // 63 in the low six bits marks the long form, so 62 is the longest body the short form can
  // state. Code 12 with one byte gives 769, written 01 03.
  if (length < 63) {
    PutU16(out, static_cast<uint32_t>(code) * 64 + length);
  } else {
    PutU16(out, static_cast<uint32_t>(code) * 64 + 63);
    PutU32(out, length);
  }
}

void WriteTag(ByteStream& out, uint16_t code, const ByteStream& body) {
  TagHeader{code, static_cast<uint32_t>(body.size())}.Write(out);
  PutBytes(out, body);
}

// Reserves the two bytes of a short header and returns the offset where the body starts.
size_t BeginTagBody(ByteStream& out) {
  PutU16(out, 0);
  return out.size();
}

// Everything from bodyStart to the end of out counts as the body, so nested tags must be finished
// first. Their widening moves only bytes behind the outer start, which therefore stays valid.
void FinishTag(ByteStream& out, uint16_t code, size_t bodyStart) {
  const size_t length = out.size() - bodyStart;
  auto at = out.begin() + static_cast<long>(bodyStart) - 2;
  if (length < 63) {
    const uint32_t head = static_cast<uint32_t>(code) * 64 + static_cast<uint32_t>(length);
    at[0] = static_cast<uint8_t>(head), at[1] = static_cast<uint8_t>(head >> 8);
    return;
  }
  const uint32_t head = static_cast<uint32_t>(code) * 64 + 63;
  const auto n = static_cast<uint32_t>(length);
  const uint8_t bytes[6] = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8),
                            static_cast<uint8_t>(n),    static_cast<uint8_t>(n >> 8),
                            static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  // The body shifts by four bytes to make room for the 32-bit length. The insert can invalidate
  // iterators, so the copy below starts again from out.begin(). Code 39 with 100 bytes becomes FF
  // 09 64 00 00 00.
  out.insert(at + 2, 4, 0);
  std::copy(bytes, bytes + 6, out.begin() + static_cast<long>(bodyStart) - 2);
}

// ---- file header -----------------------------------------------------------------

SwfHeader::SwfHeader(uint8_t v, uint32_t body, int32_t width, int32_t height, double rate,
                     uint16_t frames)
    : version(v), bodyLength(body), frameRect(0, 0, width, height, true),
      frameRate(SwfFixed8::FromDouble(rate)), frameCount(frames) {}

uint32_t SwfHeader::FileLength() const {
  // The 12 bytes are signature 3, version 1, file length 4, frame rate 2 and frame count 2.
  return 12 + static_cast<uint32_t>(frameRect.ByteLength()) + bodyLength;
}

void SwfHeader::Write(ByteStream& out) const {
  const char* signature = compressed ? "CWS" : "FWS";
  PutBytes(out, reinterpret_cast<const uint8_t*>(signature), 3);
  PutU8(out, version);
  PutU32(out, FileLength());
  // For a compressed movie the caller puts these fields at the start of the zlib stream; the
  // length above still counts uncompressed bytes.
  if (!compressed) WriteFrameFields(out);
}

void SwfHeader::WriteFrameFields(ByteStream& out) const {
  frameRect.Write(out);
  frameRate.Write(out);
  PutU16(out, frameCount);
}

std::optional<ByteStream> CompressBuffer(const uint8_t* data, size_t count) {
  // compressBound gives the worst-case size, so the output fits in one call; compress2 then sets
  // capacity to the size really used.
  uLongf capacity = compressBound(static_cast<uLong>(count));
  ByteStream out(capacity);
  if (compress2(out.data(), &capacity, data, static_cast<uLong>(count),
                kMovieCompressionLevel) != Z_OK) {
    return std::nullopt;
  }
  out.resize(capacity);
  return out;
}

ZlibWriter::ZlibWriter(ByteStream& out)
    : out_(out), stream_(std::make_unique<z_stream>()), chunk_(64 * 1024) {
  ok_ = deflateInit(stream_.get(), kMovieCompressionLevel) == Z_OK;
}

ZlibWriter::~ZlibWriter() {
  if (ok_) deflateEnd(stream_.get());
}

// Runs deflate until it has taken all input (and for Z_FINISH, written the
// end of the stream); the output collects in chunk_ and moves to out when full.
bool ZlibWriter::Deflate(int flush) {
  z_stream& z = *stream_;
  while (true) {
    z.next_out = chunk_.data() + chunkUsed_;
    z.avail_out = static_cast<uInt>(chunk_.size() - chunkUsed_);
    const int result = deflate(&z, flush);
    chunkUsed_ = chunk_.size() - z.avail_out;
    // Z_BUF_ERROR only means that no progress was possible. It occurs when the input ran out just
    // as the chunk filled: the chunk is moved out, and the next call has nothing to do.
    if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END) return false;
    if (z.avail_out == 0 || result == Z_STREAM_END) {
      out_.insert(out_.end(), chunk_.begin(), chunk_.begin() + static_cast<long>(chunkUsed_));
      chunkUsed_ = 0;
    }
    if (result == Z_STREAM_END) return true;
    // Output left in chunk_ waits for the next Add or for Finish, which moves the rest to out_.
    if (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out != 0) return true;
  }
}

void ZlibWriter::Add(const uint8_t* data, size_t count) {
  z_stream& z = *stream_;
  while (ok_ && count > 0) {
    // avail_in is a uInt, so a larger buffer goes in slices. Deflate returns true only once a
    // slice is used up, so data can then advance by the whole step.
    const size_t step = std::min<size_t>(count, std::numeric_limits<uInt>::max());
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(step);
    ok_ = Deflate(Z_NO_FLUSH);
    data += step;
    count -= step;
  }
}

bool ZlibWriter::Finish() {
  if (!ok_) return false;
  stream_->avail_in = 0;
  const bool done = Deflate(Z_FINISH);
  deflateEnd(stream_.get());
  // Clearing ok_ keeps the destructor from ending the stream twice; a later Add does nothing and a
  // second Finish returns false.
  ok_ = false;
  return done;
}

// ---- character ids ---------------------------------------------------------------

namespace {
uint16_t gNextId = 1;
uint32_t gIdsOfMovie = 0;  // ids handed out since the current movie was opened
uint32_t gMostIdsOfMovie = 65535;
}  // namespace

uint16_t NextCharacterId() {
  // The count decides, not the id value, because a movie may start anywhere: one starting at 65000
  // runs to 65535, continues at 1 and may go up to 64999 before an id would repeat.
  if (gIdsOfMovie >= gMostIdsOfMovie) {
    throw CharacterIdsExhausted(std::string(kTooManyCharacters) +
                                ": every character id from 1 to 65535 is in use");
  }
  const uint16_t id = gNextId;
  gNextId = gNextId == 65535 ? 1 : static_cast<uint16_t>(gNextId + 1);
  ++gIdsOfMovie;
  return id;
}

// Only the count restarts; gNextId runs on from the previous movie.
void BeginCharacterIdsOfMovie() { gIdsOfMovie = 0; }

uint16_t PeekCharacterId() { return gNextId; }

void SetNextCharacterIdForTesting(uint16_t id) { gNextId = id == 0 ? 1 : id; }

void SetMostCharactersOfMovieForTesting(uint32_t most) {
  gMostIdsOfMovie = most == 0 || most > 65535 ? 65535 : most;
}

}  // namespace rendivex
