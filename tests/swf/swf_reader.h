#pragma once
// Reading SWF bytes back, for tests: the movie (a "CWS" body is inflated), its
// header and tags, the tags inside a DefineSprite, and the records tests look
// into: PlaceObject2, DefineText2, DefineFont2, DoAction. Every read is bounds
// checked and throws std::runtime_error on bytes that run short, so a broken
// movie fails its test rather than the test binary.
//
//   const swftest::Movie movie = swftest::ParseFile(path);
//   for (const swftest::Tag& t : movie.tags)
//     if (t.code == 39) for (const auto& c : swftest::SpriteChildren(t)) ...

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace swftest {

using Bytes = std::vector<uint8_t>;

// Tag codes the tests look for.
enum Code : uint16_t {
  kEnd = 0,
  kShowFrame = 1,
  kDoAction = 12,
  kDefineSound = 14,
  kStartSound = 15,
  kSoundStreamHead = 18,
  kSoundStreamBlock = 19,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineSprite = 39,
  kSoundStreamHead2 = 45,
};

struct Tag {
  uint16_t code = 0;
  Bytes body;
};

struct Movie {
  std::string signature;  // "FWS" or "CWS"
  uint8_t version = 0;
  uint32_t fileLength = 0;
  int32_t xmax = 0, ymax = 0;  // the stage, twips
  uint16_t frameRate = 0;      // 8.8
  uint16_t frameCount = 0;
  Bytes afterHeader;  // the uncompressed bytes after the first 8
  std::vector<Tag> tags;
};

// ---- bytes -------------------------------------------------------------------------

Bytes ReadFile(const std::filesystem::path& path);
uint16_t U16(const Bytes& b, size_t at);
uint32_t U32(const Bytes& b, size_t at);
// The zlib stream at data[at ...]; throws when it does not inflate completely.
Bytes Inflate(const Bytes& data, size_t at = 0);

// Bits most significant first, as SWF records pack them.
class Bits {
 public:
  explicit Bits(const Bytes& b, size_t at = 0) : b_(b), bit_(at * 8) {}
  uint32_t U(int n);
  int32_t S(int n);  // sign-extended from bit n - 1
  void Align() { bit_ = (bit_ + 7) / 8 * 8; }
  uint8_t U8();  // whole bytes: aligned first, little-endian
  uint16_t U16();
  uint32_t U32();
  size_t Byte() const { return (bit_ + 7) / 8; }  // the next whole byte

 private:
  const Bytes& b_;
  size_t bit_;
};

// ---- tags ---------------------------------------------------------------------------

// The tags of a tag stream from at up to end or an End tag (kept).
std::vector<Tag> SplitTags(const Bytes& b, size_t at = 0, size_t end = SIZE_MAX);
// The child tags of a DefineSprite (after its id and frame count).
std::vector<Tag> SpriteChildren(const Tag& sprite);
// The whole file: header fields and top-level tags. Throws unless the header's
// file length is the movie's and the tags end with an End tag.
Movie Parse(const Bytes& file);
Movie ParseFile(const std::filesystem::path& path);

int CountCode(const std::vector<Tag>& tags, uint16_t code);
// The nth tag with that code; nullptr when there are fewer.
const Tag* Find(const std::vector<Tag>& tags, uint16_t code, size_t nth = 0);

// ---- records ------------------------------------------------------------------------

struct Rect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
Rect ReadRect(Bits& bits);

struct Matrix {
  bool hasScale = false;
  double sx = 1, sy = 1;
  bool hasRotate = false;
  int32_t tx = 0, ty = 0;
};
Matrix ReadMatrix(Bits& bits);

// A DefineShape (1 to 3): its bounds, and its first fill style when that is a
// bitmap fill (the bitmap's id and the fill's matrix; nullopt otherwise).
struct BitmapFill {
  uint16_t bitmap = 0;
  double sx = 1, sy = 1;
  int32_t tx = 0, ty = 0;
};
Rect ShapeBounds(const Tag& shape);
std::optional<BitmapFill> FirstBitmapFill(const Tag& shape);

// A PlaceObject2; absent fields keep these values.
struct Place {
  bool move = false;
  int depth = 0, id = -1, ratio = -1, clip = -1;
  bool hasMatrix = false, hasScale = false;
  double sx = 1, sy = 1;
  int tx = 0, ty = 0;
  Bytes colorTransform;  // the record's bytes as written; empty when absent
  std::string name;
};
Place ReadPlaceObject2(const Tag& tag);

struct TextRecord {
  uint8_t flags = 0;
  uint16_t fontId = 0;
  uint8_t rgba[4] = {};
  int16_t x = 0, y = 0;
  uint16_t height = 0;
  std::vector<std::pair<uint32_t, int32_t>> entries;  // glyph index, advance
};
struct Text {
  uint16_t id = 0;
  Rect bounds;
  int glyphBits = 0, advanceBits = 0;
  std::vector<TextRecord> records;
};
// Throws when bytes follow the end of the records.
Text ReadDefineText2(const Bytes& body);

struct Font {
  uint16_t id = 0;
  uint8_t flags = 0;
  std::string name;
  std::vector<uint32_t> offsets;
  uint32_t codeTableOffset = 0;
  std::vector<Bytes> glyphs;  // each glyph's SHAPE bytes
  std::vector<uint16_t> codes;  // each glyph's character (two bytes each with wide codes)
};
Font ReadDefineFont2(const Bytes& body);

struct Action {
  uint8_t code = 0;
  Bytes payload;  // for codes 0x80 and above
};
// The actions of a DoAction body (or any action list) up to its end byte.
std::vector<Action> ReadActions(const Bytes& body, size_t at = 0);
// The strings the actions push (ActionPush values of type string), in order.
std::vector<std::string> PushedStrings(const std::vector<Action>& actions);

}  // namespace swftest
