// The reader against movies put together here bit by bit, in both file forms.
#include "tests/swf/swf_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

namespace swftest {
namespace {

// Builds bytes in out, bit by bit or whole. used_ counts the bits put since the last whole-byte
// write, so used_ % 8 is the next bit's place in the last byte, and 0 there means a new byte has
// to be opened first.
class BitPacker {
 public:
  // Writes the low n bits of v, highest first. A negative v comes out in two's complement:
  // Put(-40, 9) writes 111011000, which is 512 - 40 = 472. For a signed field n has to leave room
  // for the sign bit.
  void Put(int64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ % 8 == 0) out.push_back(0);
      if ((v >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  // The unused low bits of a half-filled byte are already 0, so resetting the count is all the
  // alignment needed. An empty list therefore only aligns.
  void Bytes8(std::initializer_list<int> bytes) {
    used_ = 0;  // whole bytes start aligned
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
  }
  void Text(const std::string& s) {
    used_ = 0;
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  Bytes out;

 private:
  size_t used_ = 0;
};

// The header is one little-endian 16-bit word with the length in its low 6 bits. The value 0x3F
// there says that a 32-bit length follows, so a body of 63 bytes or more cannot use the short
// form. An empty kShowFrame gives 40 00; kDoAction in the long form gives 3F 03 and then the
// length.
Bytes TagBytes(uint16_t code, const Bytes& body, bool longForm = false) {
  Bytes out;
  const bool wide = longForm || body.size() >= 0x3F;
  const uint16_t head = static_cast<uint16_t>(code << 6 | (wide ? 0x3F : body.size()));
  out = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8)};
  if (wide) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A PlaceObject2 with character 7 at depth 3: scale 0.5, translation
// (-40, 100), a colour transform with add terms only, ratio 9, name "twice".
Bytes Placement() {
  BitPacker p;
  // The flag byte 0x3E announces a character, matrix, colour transform, ratio and name, written in
  // that order. Its lowest bit is clear, so this is no move.
  p.Bytes8({0x3E, 3, 0, 7, 0});
  // Scales are 16.16 fixed point: 32768 / 65536 is 0.5.
  p.Put(1, 1), p.Put(18, 5), p.Put(32768, 18), p.Put(32768, 18);  // scale
  p.Put(0, 1);                                                     // no rotation
  p.Put(9, 5), p.Put(-40, 9), p.Put(100, 9);                       // translation
  // Fills the matrix's 66 bits up to 9 bytes, because the colour transform starts on a whole byte.
  p.Bytes8({});
  p.Put(1, 1), p.Put(0, 1), p.Put(9, 4);  // add terms, 9 bits each
  for (int v : {255, 0, 0, -1}) p.Put(v, 9);
  p.Bytes8({9, 0});
  p.Text("twice");
  return p.out;
}

// setTarget-free stop of a holder: push "this", "twice" (and a number), then actions.
Bytes Script() {
  // Type 0x00 starts a NUL-ended string and type 0x07 a four-byte integer. The integer sits
  // between the strings, so PushedStrings has to step over it to reach the second one.
  Bytes push = {0x00, 't', 'h', 'i', 's', 0, 0x07, 1, 0, 0, 0, 0x00, 't', 'w', 'i', 'c', 'e', 0};
  Bytes out = {0x96, static_cast<uint8_t>(push.size()), 0};
  out.insert(out.end(), push.begin(), push.end());
  out.insert(out.end(), {0x1C, 0x4E, 0x07, 0x00});
  return out;
}

Bytes Movie(bool compressed) {
  BitPacker rest;
  rest.Put(15, 5);
  // 11520 needs 14 bits and a sign bit, hence 15. With the 5-bit width the stage takes 65 bits, so
  // 9 bytes.
  for (int v : {0, 11520, 0, 8640}) rest.Put(v, 15);
  rest.Bytes8({0, 12, 4, 0});  // 12 fps, 4 frames
  Bytes sprite = {5, 0, 1, 0};
  for (const Bytes& t : {TagBytes(kPlaceObject2, Placement()), TagBytes(kShowFrame, {}),
                         TagBytes(kEnd, {})})
    sprite.insert(sprite.end(), t.begin(), t.end());
  for (const Bytes& t : {TagBytes(kDefineSprite, sprite), TagBytes(kDoAction, Script(), true),
                         TagBytes(kShowFrame, {}), TagBytes(kEnd, {})})
    rest.out.insert(rest.out.end(), t.begin(), t.end());
  // Counts the 8 leading bytes and the body before compression, so both forms carry the same
  // length.
  const uint32_t length = static_cast<uint32_t>(8 + rest.out.size());
  Bytes file = {compressed ? uint8_t('C') : uint8_t('F'), 'W', 'S', 5};
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
  if (!compressed) {
    file.insert(file.end(), rest.out.begin(), rest.out.end());
    return file;
  }
  Bytes packed(compressBound(rest.out.size()));
  // Goes in as the room in packed and comes back as the bytes used, which is why only that many
  // are copied.
  uLongf size = packed.size();
  EXPECT_EQ(compress(packed.data(), &size, rest.out.data(), rest.out.size()), Z_OK);
  file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(size));
  return file;
}

TEST(SwfReader, BothFileFormsReadTheSame) {
  // The qualified name is needed: plain Movie means the builder function above.
  const swftest::Movie plain = Parse(Movie(false));
  const swftest::Movie packed = Parse(Movie(true));
  EXPECT_EQ(plain.signature, "FWS");
  EXPECT_EQ(packed.signature, "CWS");
  EXPECT_EQ(packed.afterHeader, plain.afterHeader);
  EXPECT_EQ(packed.fileLength, plain.afterHeader.size() + 8);
  EXPECT_EQ(plain.xmax, 11520);
  EXPECT_EQ(plain.ymax, 8640);
  EXPECT_EQ(plain.frameRate, 12 << 8);
  EXPECT_EQ(plain.frameCount, 4);
  ASSERT_EQ(plain.tags.size(), 4u);
  EXPECT_EQ(plain.tags[1].code, kDoAction);  // the long header form
  EXPECT_EQ(CountCode(plain.tags, kShowFrame), 1);
  EXPECT_EQ(Find(plain.tags, kShowFrame), &plain.tags[2]);
  EXPECT_EQ(Find(plain.tags, kShowFrame, 1), nullptr);
}

TEST(SwfReader, SpriteChildrenAndTheirPlacement) {
  const swftest::Movie movie = Parse(Movie(false));
  const auto children = SpriteChildren(movie.tags[0]);
  // The placement, the frame and the End tag, which SplitTags keeps.
  ASSERT_EQ(children.size(), 3u);
  const Place p = ReadPlaceObject2(children[0]);
  EXPECT_FALSE(p.move);
  EXPECT_EQ(p.depth, 3);
  EXPECT_EQ(p.id, 7);
  ASSERT_TRUE(p.hasMatrix);
  EXPECT_TRUE(p.hasScale);
  EXPECT_DOUBLE_EQ(p.sx, 0.5);
  EXPECT_DOUBLE_EQ(p.sy, 0.5);
  EXPECT_EQ(p.tx, -40);
  EXPECT_EQ(p.ty, 100);
  EXPECT_EQ(p.colorTransform.size(), 6u);  // 6 + 4 x 9 bits
  EXPECT_EQ(p.ratio, 9);
  EXPECT_EQ(p.name, "twice");
  EXPECT_EQ(p.clip, -1);
}

TEST(SwfReader, ActionsAndTheStringsTheyPush) {
  const auto actions = ReadActions(Parse(Movie(false)).tags[1].body);
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].code, 0x96);
  EXPECT_EQ(actions[3].code, 0x07);
  EXPECT_EQ(PushedStrings(actions), (std::vector<std::string>{"this", "twice"}));
}

TEST(SwfReader, ShortBytesThrowInsteadOfReadingPastTheEnd) {
  const Bytes file = Movie(false);
  // Cut in the header, in the stage, inside a tag, and between two tags.
  for (size_t cut : {size_t{3}, size_t{12}, file.size() - 30, file.size() - 2}) {
    // The whole file is 96 bytes. The third cut, at 66, falls in the long-form length of the
    // kDoAction tag that starts at 61; the last, at 94, leaves whole tags but no End tag.
    EXPECT_THROW(Parse(Bytes(file.begin(), file.begin() + static_cast<long>(cut))),
                 std::runtime_error)
        << cut;
  }
  Bytes packed = Movie(true);
  // These 4 bytes are the zlib stream's closing checksum, so the stream cannot finish although its
  // compressed data is complete.
  packed.resize(packed.size() - 4);
  EXPECT_THROW(Parse(packed), std::runtime_error);
  // The records themselves.
  const Bytes tags = TagBytes(kDoAction, Script());
  EXPECT_THROW(SplitTags(Bytes(tags.begin(), tags.end() - 1)), std::runtime_error);
  Bytes place = Placement();
  place.pop_back();  // the name's NUL
  EXPECT_THROW(ReadPlaceObject2({kPlaceObject2, place}), std::runtime_error);
  // The action claims 9 payload bytes and only one follows.
  EXPECT_THROW(ReadActions({0x96, 9, 0, 0}), std::runtime_error);
}

}  // namespace
}  // namespace swftest
