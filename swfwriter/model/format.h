#pragma once
// SWF file format ground floor: byte and bit output, the primitive records
// (RECT, MATRIX, CXFORM, RGB/RGBA, fixed-point numbers), tag headers, the file
// header with its optional zlib compression, and character-id allocation.
//
// Conventions used by every encoder of the writer:
//  - a "byte output stream" is a ByteStream (std::vector<uint8_t>); records
//    append to it, bytes pass unchanged;
//  - multi-byte integers are little-endian;
//  - bit fields go through a BitWriter, most significant bit first, and are
//    padded with zero bits to a whole byte when flushed;
//  - a tag writes its body into its own ByteStream first and then its header
//    and body (WriteTag), so the length is known before the header.
// Coordinates are integers in twips (20 per pixel) and are never scaled here.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;  // zlib's stream state

namespace rendivex {

using ByteStream = std::vector<uint8_t>;

// The writer's one exception type. Public methods of ConversionModule turn it
// into S_FALSE and keep its text for GetLastError.
class ConversionException : public std::runtime_error {
 public:
  explicit ConversionException(const std::string& text) : std::runtime_error(text) {}
  std::string Text() const { return what(); }
};

// The text a movie that has used every character id fails with; callers that
// publish the movie without what it could not hold look for it.
inline constexpr std::string_view kTooManyCharacters = "Too many characters in one movie";

// The movie has used every character id: nothing more can be defined in it.
class CharacterIdsExhausted : public ConversionException {
 public:
  using ConversionException::ConversionException;
};

// ---- little-endian byte output -------------------------------------------------

inline void PutU8(ByteStream& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void PutU16(ByteStream& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(ByteStream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutBytes(ByteStream& out, const uint8_t* data, size_t count) {
  out.insert(out.end(), data, data + count);
}
inline void PutBytes(ByteStream& out, const ByteStream& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
// The text's bytes up to its first NUL, then a zero byte (a SWF STRING). The
// text is taken as it is; callers convert to single-byte text first (ToAnsi).
void PutString(ByteStream& out, std::string_view text);

// UTF-8 to the single-byte text that SWF 5 movies carry (Windows-1252);
// characters without a single-byte form become '?'.
std::string ToAnsi(std::string_view utf8);

// Sends one diagnostic line of the writer to the trace viewer.
void TraceWriter(std::string_view what, std::string_view detail = {});

// ---- bit counts ------------------------------------------------------------------

// Number of significant bits: 0 for 0 (and for negative inputs), else floor(log2 v) + 1.
inline int BitCount(uint32_t v) { return static_cast<int>(std::bit_width(v)); }
inline int BitCount(int32_t v) { return v <= 0 ? 0 : BitCount(static_cast<uint32_t>(v)); }
inline int BitCount16(int16_t v) { return v <= 0 ? 0 : BitCount(static_cast<uint32_t>(v)); }
// Width of a signed bit field that holds v: BitCount(|v|) + 1.
inline int SignedBitCount(int32_t v) {
  const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  return static_cast<int>(std::bit_width(magnitude)) + 1;
}

// ---- BitWriter -------------------------------------------------------------------

// Collects bit fields most significant bit first. The bytes go to the writer's
// own stream, or with BitWriter(out) straight onto the end of out; either way
// FlushTo(out) appends what is still collected, the last byte zero-padded:
//   BitWriter bits(out);  bits.WriteBits(n, 5);  ...  bits.FlushTo(out);
// The newest bits wait in a 64-bit accumulator and go to the stream as whole
// bytes when it is full.
class BitWriter {
 public:
  BitWriter() : out_(&own_) {}
  explicit BitWriter(ByteStream& out) : out_(&out), start_(out.size()) {}
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;

  // Appends the low n bits of value, most significant first; nothing when n <= 0.
  void WriteBits(int64_t value, int n) {
    if (n <= 0) return;
    if (n > 32) {  // the high part first, then the low 32 bits
      WriteBits(value >> 32, n - 32);
      n = 32;
    }
    if (pendingBits_ + n > 64) MoveWholeBytes();
    // Only the low pendingBits_ bits of pending_ count; what lies above them
    // is left over from bytes already moved.
    pending_ = pending_ << n | (static_cast<uint64_t>(value) & (~uint64_t{0} >> (64 - n)));
    pendingBits_ += n;
  }
  void WriteBytes(const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) WriteBits(data[i], 8);
  }
  // Pads the byte begun with zero bits, so the next field starts a new byte.
  void AlignToByte() {
    if (pendingBits_ % 8 != 0) WriteBits(0, 8 - pendingBits_ % 8);
  }
  // Appends the bytes of the writer's own stream and the bits still waiting to
  // out; the last byte is zero-padded.
  void FlushTo(ByteStream& out) const {
    if (!own_.empty()) AppendOwnBytes(out);
    int left = pendingBits_;
    for (; left >= 8; left -= 8) out.push_back(static_cast<uint8_t>(pending_ >> (left - 8)));
    if (left > 0) out.push_back(static_cast<uint8_t>(pending_ << (8 - left)));
  }
  int64_t BitPosition() const { return static_cast<int64_t>(Moved()) * 8 + pendingBits_; }

 private:
  size_t Moved() const { return out_->size() - start_; }
  void AppendOwnBytes(ByteStream& out) const;
  // Moves the whole bytes of the accumulator to the stream; fewer than 8 bits stay.
  void MoveWholeBytes() {
    for (; pendingBits_ >= 8; pendingBits_ -= 8) {
      out_->push_back(static_cast<uint8_t>(pending_ >> (pendingBits_ - 8)));
    }
  }

  ByteStream own_;
  ByteStream* out_;
  size_t start_ = 0;  // size of *out_ when the writer began
  uint64_t pending_ = 0;
  int pendingBits_ = 0;  // 0 ... 64
};

// ---- records ---------------------------------------------------------------------

// Root of the record model: carries the format version of the tag it will be
// written in (1 PlaceObject, 2 PlaceObject2, 3 DefineShape3).
class SwfRecord {
 public:
  virtual void SetVersion(int version) { version_ = version; }
  virtual int GetVersion() const { return version_; }
  virtual ~SwfRecord() = default;

 protected:
  SwfRecord() = default;
  SwfRecord(const SwfRecord&) = default;
  SwfRecord& operator=(const SwfRecord&) = default;
  int version_ = 1;
};

struct SwfColor {
  int16_t red = 0, green = 0, blue = 0, alpha = 255;
  bool hasAlpha = false;

  SwfColor() = default;
  SwfColor(int r, int g, int b, int a = 255, bool withAlpha = false)
      : red(static_cast<int16_t>(r)), green(static_cast<int16_t>(g)),
        blue(static_cast<int16_t>(b)), alpha(static_cast<int16_t>(a)), hasAlpha(withAlpha) {}
  // RGB, then alpha when hasAlpha; 255 or more is written 255, anything else as its low byte.
  void Write(ByteStream& out) const;
};

// 16.16 fixed-point number.
struct SwfFixed {
  int16_t integer = 0;
  uint16_t fraction = 0;

  // floor(v) and the truncated fraction; v is first clamped to -16384 ... 16384
  // so that every value fits a MATRIX field.
  static SwfFixed FromDouble(double v);
  int32_t Value() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16 |
                                fraction);
  }
};

// 8.8 fixed-point number (frame rate); written as a 16-bit field, fraction byte first.
struct SwfFixed8 {
  uint8_t integer = 0;
  uint8_t fraction = 0;

  static SwfFixed8 FromDouble(double v);
  void Write(ByteStream& out) const {
    PutU8(out, fraction);
    PutU8(out, integer);
  }
};

struct SwfRect {
  int32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool valid = false;

  SwfRect() = default;
  SwfRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool isValid = true)
      : xmin(x0), ymin(y0), xmax(x1), ymax(y1), valid(isValid) {}
  // Field width n of the encoding: the largest SignedBitCount of the coordinates.
  int FieldBits() const;
  // Encoded size: ceil((5 + 4n) / 8).
  int ByteLength() const { return (5 + 4 * FieldBits() + 7) / 8; }
  // n in 5 bits, then xmin, xmax, ymin, ymax in n bits each.
  void Write(ByteStream& out) const;
};

struct SwfMatrix {
  bool hasScale = false;
  SwfFixed scaleX, scaleY;
  bool hasRotate = false;
  SwfFixed rotateSkew0, rotateSkew1;
  int16_t translateX = 0, translateY = 0;

  SwfMatrix() = default;
  // Scale factors, a rotation in degrees (turned with 0.01745 per degree) and a
  // translation truncated to 16 bits. Scale and rotate parts are present when
  // sx != 1, sy != 1 or rotation != 0.
  SwfMatrix(double sx, double sy, double rotation, double tx, double ty);
  // A matrix holding a translation alone (low 16 bits of each value).
  static SwfMatrix Translation(int32_t tx, int32_t ty);
  void Write(ByteStream& out) const;
};

// CXFORM (version 1) or CXFORMWITHALPHA (version > 1); multiply terms count 256 as 1.0.
class SwfColorTransform : public SwfRecord {
 public:
  bool hasAddTerms = false;
  bool hasMultTerms = false;
  SwfColor addTerms;   // red, green, blue, alpha add terms
  SwfColor multTerms;  // red, green, blue, alpha multiply terms
  // Encodes; the alpha terms are present when the version is greater than 1.
  void Write(ByteStream& out);
};

// ---- tags ------------------------------------------------------------------------

enum TagCode : uint16_t {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagPlaceObject = 4,
  kTagDefineButton = 7,
  kTagDoAction = 12,
  kTagDefineSound = 14,
  kTagStartSound = 15,
  kTagSoundStreamBlock = 19,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJPEG2 = 21,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagDefineShape3 = 32,
  kTagDefineText2 = 33,
  kTagDefineBitsJPEG3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineSprite = 39,
  kTagSoundStreamHead2 = 45,
  kTagDefineMorphShape = 46,
  kTagDefineFont2 = 48,
};

struct TagHeader {
  uint16_t code = 0;
  uint32_t length = 0;
  // Short form (code*64 + length) below 63 bytes, else code*64 + 63 and a 32-bit length.
  void Write(ByteStream& out) const;
};

// Writes a complete tag: header with code and body length, then the body.
void WriteTag(ByteStream& out, uint16_t code, const ByteStream& body);
// Writes a tag in place, without a separate body buffer:
//   const size_t start = BeginTagBody(out);  ... body onto out ...  FinishTag(out, code, start);
// FinishTag fills in the header, widening it to the long form for 63 bytes or more.
size_t BeginTagBody(ByteStream& out);
void FinishTag(ByteStream& out, uint16_t code, size_t bodyStart);

// Root of the tag classes.
class SwfTag {
 public:
  virtual ~SwfTag() = default;
  // True only for ShowFrame; DefineSprite counts its frames with it.
  virtual bool IsShowFrame() const { return false; }
  // Writes the complete tag, header included.
  virtual void Write(ByteStream& out) = 0;
};

// ---- file header -----------------------------------------------------------------

struct SwfHeader {
  bool compressed = false;
  uint8_t version = 5;
  uint32_t bodyLength = 0;
  SwfRect frameRect;
  SwfFixed8 frameRate;
  uint16_t frameCount = 0;

  SwfHeader() = default;
  SwfHeader(uint8_t version, uint32_t bodyLength, int32_t width, int32_t height, double frameRate,
            uint16_t frameCount);
  // The uncompressed file length: 12 + RECT bytes + body length.
  uint32_t FileLength() const;
  // "FWS"/"CWS", version, file length; for "FWS" also RECT, frame rate, frame count.
  void Write(ByteStream& out) const;
  // RECT, frame rate and frame count: the start of the compressed part of a "CWS" file.
  void WriteFrameFields(ByteStream& out) const;
};

// The zlib level of compressed movies.
inline constexpr int kMovieCompressionLevel = 1;

// zlib stream of the whole buffer at kMovieCompressionLevel; nothing when zlib fails.
std::optional<ByteStream> CompressBuffer(const uint8_t* data, size_t count);

// The same zlib stream made from pieces given one after the other, so that a
// movie held in several buffers is compressed without joining them first:
//   ZlibWriter z(out);  z.Add(a);  z.Add(b);  bool ok = z.Finish();
// gives the bytes of CompressBuffer over a and b joined, appended to out.
class ZlibWriter {
 public:
  explicit ZlibWriter(ByteStream& out);
  ~ZlibWriter();
  ZlibWriter(const ZlibWriter&) = delete;
  ZlibWriter& operator=(const ZlibWriter&) = delete;
  void Add(const uint8_t* data, size_t count);
  void Add(const ByteStream& bytes) { Add(bytes.data(), bytes.size()); }
  // Ends the stream; false when zlib failed at any point (out then holds no usable stream).
  bool Finish();

 private:
  bool Deflate(int flush);

  ByteStream& out_;
  std::unique_ptr<z_stream_s> stream_;
  ByteStream chunk_;  // output not yet moved to out_
  size_t chunkUsed_ = 0;
  bool ok_ = false;
};

// ---- character ids ---------------------------------------------------------------

// Process-wide character-id counter shared by every movie of the process: each
// character-defining tag takes the current value when it is constructed.
// The counter skips 0 when it wraps, and a movie that would reuse one of its
// own ids (more than 65535 characters) gets CharacterIdsExhausted instead.
uint16_t NextCharacterId();
// Called when a movie is opened: ids from here on belong to the new movie.
void BeginCharacterIdsOfMovie();
// The id the next character will get (for tests and diagnostics).
uint16_t PeekCharacterId();
// Tests only: puts the counter at a chosen value.
void SetNextCharacterIdForTesting(uint16_t id);
// Tests only: a movie holds at most this many characters (0: every id there
// is), so that running out is shown on a small deck.
void SetMostCharactersOfMovieForTesting(uint32_t most);

}  // namespace rendivex
