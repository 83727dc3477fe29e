// Byte-exact checks of the primitive records, shapes, display tags and actions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <string>
#include <vector>

#include "swfwriter/effects/masks.h"
#include "swfwriter/model/actions.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"
#include "swfwriter/model/shapes.h"
#include "tests/swf/swf_reader.h"

using namespace rendivex;

namespace {

// Two digits and a space per byte, so buf holds three characters and the terminator. The last
// space is dropped; an empty stream gives an empty string.
std::string Hex(const ByteStream& b) {
  std::string s;
  char buf[4];
  for (uint8_t v : b) {
    std::snprintf(buf, sizeof buf, "%02X ", v);
    s += buf;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

template <class T>
std::string Encode(const T& record) {
  ByteStream out;
  record.Write(out);
  return Hex(out);
}

// The forwarding reference takes temporaries as well as named tags, and inside the function tag is
// a non-const lvalue, so a Write that changes the tag can be called too.
template <class T>
std::string EncodeTag(T&& tag) {
  ByteStream out;
  tag.Write(out);
  return Hex(out);
}

}  // namespace

TEST(SwfFormat, BitCounts) {
  EXPECT_EQ(BitCount(0), 0);
  EXPECT_EQ(BitCount(-5), 0);
  EXPECT_EQ(BitCount(1), 1);
  EXPECT_EQ(BitCount(255), 8);
  EXPECT_EQ(BitCount(0xFFFFFFFFu), 32);
  EXPECT_EQ(BitCount16(-1), 0);
  EXPECT_EQ(BitCount16(256), 9);
  EXPECT_EQ(SignedBitCount(0), 1);
  // The expected values fit the bits of the magnitude plus one sign bit: 50 needs 6, giving 7;
  // 2^31 needs 32, giving 33, one more than two's complement would take.
  EXPECT_EQ(SignedBitCount(-50), 7);
  EXPECT_EQ(SignedBitCount(INT32_MIN), 33);
}

TEST(SwfFormat, BitWriterMatchesBitByBitPacking) {
  // Reference: one bit at a time, most significant first, as the format defines it.
  struct Reference {
    int64_t pos = 0;
    ByteStream bytes;
    void Write(int64_t v, int n) {
      for (int i = n - 1; i >= 0; --i) {
        // A byte is added only when a bit is about to go into it, so aligning at the end of a run
        // adds no byte of its own.
        if (pos % 8 == 0) bytes.push_back(0);
        if ((v >> i) & 1) bytes[pos / 8] |= static_cast<uint8_t>(0x80 >> (pos % 8));
        ++pos;
      }
    }
  };
  // The fixed seed makes the case number in a failure message lead back to the same inputs on the
  // next run.
  std::mt19937 rng(3);
  for (int t = 0; t < 2000; ++t) {
    BitWriter w;
    Reference r;
    for (int i = static_cast<int>(rng() % 80); i > 0; --i) {  // long runs leave the inline buffer
      if (rng() % 10 == 0) {
        w.AlignToByte();
        // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16. The skipped bits are
        // already zero because bytes start as 0.
        r.pos = (r.pos + 7) / 8 * 8;
        continue;
      }
      // Widths run from 0 to 64, both included; a width of 0 must write nothing.
      const int n = static_cast<int>(rng() % 65);
      // All 64 bits are random even when n is small, so the writer has to drop the bits above n
      // instead of letting them spill into its neighbours.
      const int64_t v = static_cast<int64_t>(uint64_t{rng()} << 32 ^ rng());
      w.WriteBits(v, n);
      r.Write(v, n);
    }
    ByteStream out;
    w.FlushTo(out);
    ASSERT_EQ(out, r.bytes) << "case " << t;
    // Checked after the flush: the position counts the bits written and is not rounded up to the
    // padded last byte.
    ASSERT_EQ(w.BitPosition(), r.pos);
  }
}

TEST(SwfFormat, MatrixEncodings) {
  struct Case {
    SwfMatrix m;
    const char* bytes;
  } cases[] = {
      {SwfMatrix(), "02 00"},
      {SwfMatrix(1, 1, 0, 0, 0), "02 00"},
      {SwfMatrix::Translation(100, -50), "10 C9 9C"},
  };
  // For the translation the bits are 0 (no scale), 0 (no rotation), 01000 (8 bits per value),
  // 01100100 (100) and 11001110 (-50): 23 bits, padded to 10 C9 9C. A zero translation still takes
  // one bit per value, hence 02 00.
  for (const auto& c : cases) EXPECT_EQ(Encode(c.m), c.bytes);

  SwfMatrix bitmapFill;  // scale part only, as the bitmap fill builds it
  bitmapFill.hasScale = true;
  bitmapFill.scaleX = bitmapFill.scaleY = SwfFixed::FromDouble(20.0);
  // 20.0 is 0x140000 in 16.16, which needs 21 bits and a sign. So the bytes start with 1 (has
  // scale) and 10110 (22 bits), then come both scales, a 0 for no rotation and an empty
  // translation.
  EXPECT_EQ(Encode(bitmapFill), "D9 40 00 05 00 00 01 00");

  const SwfMatrix turned(1, 1, 90, 0, 0);
  EXPECT_TRUE(turned.hasScale);
  EXPECT_TRUE(turned.hasRotate);
  EXPECT_GT(turned.scaleX.Value(), 0);  // cos(90 * 0.01745) is small but not 0
  // cos(1.5705) is about 0.000296, or about 19 in units of 1/65536.
  EXPECT_LT(turned.scaleX.Value(), 100);
  // Translations wrap to 16 bits: 40000 - 65536 = -25536.
  EXPECT_EQ(SwfMatrix(1, 1, 0, 40000, 0).translateX, -25536);
}

TEST(SwfFormat, FixedPoint) {
  // The integer part is the floor and the fraction is added to it: -0.5 = -1 + 32768/65536.
  EXPECT_EQ(SwfFixed::FromDouble(-0.5).integer, -1);
  EXPECT_EQ(SwfFixed::FromDouble(-0.5).fraction, 32768);
  EXPECT_EQ(SwfFixed::FromDouble(1.0).integer, 1);
  EXPECT_EQ(SwfFixed::FromDouble(1.0).fraction, 0);
  EXPECT_EQ(SwfFixed::FromDouble(1e12).integer, 16383);  // kept within a MATRIX field
  EXPECT_EQ(SwfFixed::FromDouble(-1e12).integer, -16384);
  EXPECT_EQ(SwfFixed::FromDouble(std::nan("")).Value(), 0);
  // A MATRIX stores the width of its scale values in 5 bits, so 31 is the widest value that can be
  // written.
  EXPECT_LE(SignedBitCount(SwfMatrix(1e9, -1e9, 0, 0, 0).scaleY.Value()), 31);
  // 29.97 * 256 = 7672.32, cut to 7672 = 0x1DF8 and written low byte first.
  EXPECT_EQ(Encode(SwfFixed8::FromDouble(29.97)), "F8 1D");
  EXPECT_EQ(Encode(SwfFixed8::FromDouble(12.0)), "00 0C");
}

TEST(SwfFormat, RectEncodings) {
  // 11520 needs 14 bits and a sign, so each of the four fields gets 15: 5 + 4 * 15 = 65 bits,
  // which take 9 bytes. The order is xmin, xmax, ymin, ymax.
  EXPECT_EQ(Encode(SwfRect(0, 0, 11520, 8640)), "78 00 05 A0 00 00 10 E0 00");
  EXPECT_EQ(SwfRect(0, 0, 11520, 8640).FieldBits(), 15);
  EXPECT_EQ(Encode(SwfRect(0, 0, 0, 0)), "08 00");
}

TEST(SwfFormat, ColorsClampAndWrap) {
  // 300 is clamped to 255 (wrapping would give 44), while -1 in the alpha becomes 255.
  SwfColor c(254, 255, 300, -1, true);
  EXPECT_EQ(Encode(c), "FE FF FF FF");
  c.hasAlpha = false;
  EXPECT_EQ(Encode(c), "FE FF FF");
}

TEST(SwfFormat, ColorTransformWithAlpha) {
  SwfColorTransform cx;
  cx.hasMultTerms = true;
  cx.multTerms = SwfColor(256, 256, 256, 256);
  cx.SetVersion(2);
  ByteStream out;
  cx.Write(out);
  // 256 stands for a factor of 1.0 and takes 9 bits and a sign. The bits are 0 (no add terms), 1
  // (mult terms), 1010 (10 bits each) and four terms, alpha included: 46 bits in 6 bytes.
  EXPECT_EQ(Hex(out), "69 00 40 10 04 00");
}

TEST(SwfFormat, TagHeaderForms) {
  struct Case {
    uint16_t code;
    uint32_t length;
    const char* bytes;
  } cases[] = {
      {1, 0, "40 00"},          {0, 0, "00 00"},
      {12, 62, "3E 03"},        {12, 63, "3F 03 3F 00 00 00"},
      {28, 2, "02 07"},
  };
  // The 16-bit word is code * 64 + length, low byte first: 12 * 64 + 62 = 0x033E. A length field
  // of 63 marks the long form, so a length of 63 itself already needs the extra four bytes.
  for (const auto& c : cases) EXPECT_EQ(Encode(TagHeader{c.code, c.length}), c.bytes);
}

TEST(SwfFormat, FileHeaderLength) {
  for (auto [w, h] : {std::pair{11520, 8640}, std::pair{10000, 5000}}) {
    SwfHeader header(5, 1000, w, h, 12.0, 3);
    // The 21 bytes on top of the 1000 are 8 for signature, version and length, 9 for the stage
    // RECT, 2 for the frame rate and 2 for the frame count. Both stage sizes need 15-bit RECT
    // fields, so the total is the same.
    EXPECT_EQ(header.FileLength(), 1021u);
    ByteStream out;
    header.Write(out);
    ASSERT_EQ(out.size(), 21u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "FWS");
    EXPECT_EQ(out[4] | out[5] << 8, 1021);
  }
  SwfHeader compressed(5, 1000, 11520, 8640, 12.0, 3);
  compressed.compressed = true;
  ByteStream out;
  compressed.Write(out);
  // For a compressed movie only the first 8 bytes are written here, as the rest belongs to the
  // compressed part. The length is still the uncompressed 1021 = 0x03FD.
  EXPECT_EQ(Hex(out), "43 57 53 05 FD 03 00 00");
}

TEST(SwfFormat, CompressBufferInflates) {
  ByteStream data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 13);
  auto packed = CompressBuffer(data.data(), data.size());
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(swftest::Inflate(*packed), data);
}

TEST(SwfFormat, CharacterIdsContinueAndSkipZero) {
  // The counter is shared by the whole process, so a test that expects certain ids has to set it
  // first.
  SetNextCharacterIdForTesting(65534);
  BeginCharacterIdsOfMovie();
  EXPECT_EQ(NextCharacterId(), 65534);
  EXPECT_EQ(NextCharacterId(), 65535);
  EXPECT_EQ(NextCharacterId(), 1);  // never 0
  BeginCharacterIdsOfMovie();       // a second movie continues where the first stopped
  EXPECT_EQ(NextCharacterId(), 2);
}

TEST(SwfFormat, CharacterIdsNeverRepeatInsideOneMovie) {
  SetNextCharacterIdForTesting(1);
  BeginCharacterIdsOfMovie();
  // Uses up every id from 1 to 65535. One more would repeat an id within the movie, so the next
  // call throws.
  for (int i = 0; i < 65535; ++i) NextCharacterId();
  EXPECT_THROW(NextCharacterId(), ConversionException);
  BeginCharacterIdsOfMovie();
  // The call that threw did not use up an id: the new movie gets 1, the id that was refused
  // before.
  EXPECT_EQ(NextCharacterId(), 1);
}

TEST(SwfFormat, AnsiText) {
  EXPECT_EQ(ToAnsi("Box"), "Box");
  // The result is in Windows-1252, where the euro sign is the single byte 0x80. A character
  // outside it gives one question mark, however many UTF-8 bytes it had, and so does an invalid
  // byte.
  EXPECT_EQ(ToAnsi("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
  EXPECT_EQ(ToAnsi("\xE4\xB8\xAD"), "?");
  EXPECT_EQ(ToAnsi("a\xFF"), "a?");
}

// ---- shapes ----------------------------------------------------------------------

TEST(SwfShapes, RectangleTag) {
  SetNextCharacterIdForTesting(1);
  ShapeWithStyle s;
  s.fillStyles.Add(SolidFillStyle(SwfColor(0, 0, 255, 255)));
  StyleChangeRecord start(0, 0);
  start.SetFillStyle1(1);
  s.shape.AddStyleChange(start);
  s.shape.AddStraightEdge({100, 0});
  s.shape.AddStraightEdge({0, 50});
  s.shape.AddStraightEdge({-100, 0});
  s.shape.AddStraightEdge({0, -50});
  const SwfRect b = s.shape.ComputeBounds();
  // The maximum is one less than the outermost coordinate: the box reaches 100 x 50, the bounds 99
  // and 49.
  EXPECT_EQ(b.xmax, 99);
  EXPECT_EQ(b.ymax, 49);
  // 0x081A is tag code 32 with 26 bytes of body: id 1, the bounds in 8-bit fields, one solid RGBA
  // fill, no lines, the widths byte 0x10 (one fill bit, no line bit), then the edges.
  EXPECT_EQ(EncodeTag(DefineShape(s)),
            "1A 08 01 00 40 03 18 01 88 01 00 00 00 FF FF 00 10 14 27 61 93 55 96 C4 E6 AC E0 00");
}

TEST(SwfShapes, StraightEdges) {
  struct Case {
    int16_t dx, dy;
    const char* bytes;
  } cases[] = {{0, 0, "C5 00"}, {1, 0, "C4 20"}, {0, -1, "C5 E0"}, {100, 0, "D8 64"},
               {3, 4, "CA 68"}};
  // The 4-bit width field holds the width minus 2, and small deltas still get 3 bits. For (100, 0)
  // the bits are 11 (straight edge), 0110 (8 bits), 00 (horizontal) and 01100100. A zero edge
  // takes the vertical form.
  for (const auto& c : cases) {
    BitWriter bits;
    StraightEdgeRecord{c.dx, c.dy}.Write(bits);
    ByteStream out;
    bits.FlushTo(out);
    EXPECT_EQ(Hex(out), c.bytes) << c.dx << "," << c.dy;
  }
}

TEST(SwfShapes, EmptyShapeBoundsAndIndexWidths) {
  SwfShape empty;
  const SwfRect b = empty.ComputeBounds();
  EXPECT_FALSE(b.valid);
  EXPECT_EQ(b.xmax, -1);
  ShapeWithStyle s;
  s.fillStyles.Add(SolidFillStyle());
  s.fillStyles.Add(SolidFillStyle());
  s.lineStyles.Add(LineStyle(20, SwfColor()));
  // Version 3 colours carry alpha, which gives the 5-byte fills and the 6-byte line counted below.
  s.SetVersion(3);
  ByteStream out;
  s.Write(out);
  // count + 2 fills of 5 bytes, count + 1 line of 6 bytes, then the widths byte.
  ASSERT_GT(out.size(), 18u);
  // 1 + 2 * 5 + 1 + 6 = 18 bytes come before it. Fill indices 0 to 2 need two bits and line
  // indices 0 to 1 need one, hence 0x21.
  EXPECT_EQ(out[18], 0x21);
}

TEST(SwfShapes, CopiesOwnTheirStyles) {
  ShapeWithStyle a;
  a.fillStyles.Add(SolidFillStyle(SwfColor(1, 2, 3)));
  ShapeWithStyle b = a;
  // The change is made after the copy, so it would show up in b if the two shared their style
  // objects.
  static_cast<SolidFillStyle&>(a.fillStyles.At(0)).color.red = 9;
  EXPECT_EQ(static_cast<SolidFillStyle&>(b.fillStyles.At(0)).color.red, 1);
}

TEST(SwfShapes, MorphShapeOffsetAndCounts) {
  SwfShape start, end;
  start.AddStyleChange(StyleChangeRecord(0, 0));
  start.AddStraightEdge({10, 0});
  end.AddStyleChange(StyleChangeRecord(0, 0));
  end.AddStraightEdge({20, 0});
  DefineMorphShape m(start, end);
  m.fillStyles.push_back({SwfColor(255, 255, 255), SwfColor(255, 255, 255)});
  m.lineStyles.push_back({20, 20, SwfColor(255, 255, 255, 0), SwfColor(255, 255, 255, 0)});
  ByteStream out;
  m.Write(out);
  const auto tags = swftest::SplitTags(out);
  ASSERT_EQ(tags.size(), 1u);
  const swftest::Bytes& body = tags[0].body;
  // id, then two RECTs; the offset follows them.
  ByteStream rects;
  start.ComputeBounds().Write(rects);
  end.ComputeBounds().Write(rects);
  const size_t at = 2 + rects.size();
  const uint32_t offset = swftest::U32(body, at);
  EXPECT_EQ(body.at(at + 4), 0x01);  // one morph fill
  ByteStream endEdges;
  end.Write(endEdges);
  // The offset counts from the byte after its own four-byte field, and the end edges run from
  // there to the end of the tag.
  EXPECT_EQ(at + 4 + offset + endEdges.size(), body.size());
  EXPECT_EQ(body.at(at + 4 + offset), 0x11);
}

namespace {

// The start and the end edge lists of a DefineMorphShape without styles, in hex.
std::pair<std::string, std::string> MorphEdgeBytes(const SwfShape& start, const SwfShape& end) {
  DefineMorphShape m(start, end);
  ByteStream out;
  m.Write(out);
  ByteStream rects;
  start.ComputeBounds().Write(rects);
  end.ComputeBounds().Write(rects);
  // A length field of 0x3F means the long header with four more length bytes. The 2 added below
  // skips the character id.
  const size_t header = (out[0] & 0x3F) == 0x3F ? 6 : 2;
  const size_t at = header + 2 + rects.size();
  const uint32_t offset = out[at] | out[at + 1] << 8 | out[at + 2] << 16 | out[at + 3] << 24;
  // The start edges follow the two empty style lists.
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(at + 4 + 2);
  const auto second = out.begin() + static_cast<std::ptrdiff_t>(at + 4 + offset);
  return {Hex(ByteStream(first, second)), Hex(ByteStream(second, out.end()))};
}

}  // namespace

// The end edges of a morph carry no styles: a style change there is written as
// its move alone, and one without a move becomes a move to where the pen is
// (six zero bits would end the shape).
TEST(SwfShapes, MorphEndEdgesAreEdgesAndMoves) {
  SwfShape start, end;
  StyleChangeRecord first(0, 0);
  first.SetFillStyle1(1);
  first.SetLineStyle(1);
  StyleChangeRecord refill;
  refill.SetFillStyle0(1);
  // Both shapes get the same records, so the two byte strings differ only in how the morph writes
  // each side.
  for (SwfShape* s : {&start, &end}) {
    s->AddStyleChange(first);
    s->AddStraightEdge({10, 0});
    s->AddStyleChange(refill);
    s->AddStraightEdge({0, 10});
  }
  const auto [startBytes, endBytes] = MorphEdgeBytes(start, end);
  EXPECT_EQ(startBytes, "11 34 27 98 A0 B9 AA 00");  // the styles as given
  // move (0, 0), edge (10, 0), move (10, 0), edge (0, 10), end
  EXPECT_EQ(endBytes, "11 04 26 62 81 2A 81 9A A0 00");
}

// Box in on a 40 x 20 box: the start fills the border between the outer box
// and the inner one (the inner outline sets fill style 0 back to none), the
// end only moves to each outline and draws its edges.
TEST(SwfShapes, BoxInMorphEdges) {
  // The boxes are centred on the origin, so the outer outline starts at half the size, (-20, -10).
  const auto [start, end] = RevealMorph(40, 20, 0);
  const auto [startBytes, endBytes] = MorphEdgeBytes(start, end);
  // move (-20, -10) fill 0 = 1, line = 1; box 40 x 20; move (-18, -8) fill 0 = 0,
  // fill 1 = 1; box 36 x 16; end
  EXPECT_EQ(startBytes,
            "11 2C D6 6D EA 28 D1 53 52 C6 8D 83 9A EE 1D 44 9A 28 6A 5C D1 C0 00");
  // move (-20, -10); box 40 x 20; move (0, 0); box 1 x 1; end
  EXPECT_EQ(endBytes, "11 04 D6 6D A8 A3 45 4D 4B 1A 36 02 13 10 E2 9C 4F 8B C0");
}

// Every morph mask, also on boxes with edges too long for one record: the end
// edges hold moves and edges only; start and end hold the same records one for
// one (a move for a move, a straight edge for a straight edge, a curve for a
// curve); every outline closes on both sides; and no start edge has the same
// fill on both of its sides (such an edge leaves no trace in the mask).
TEST(SwfShapes, MorphMasksKeepStartAndEndInStep) {
  struct Case {
    const char* name;
    std::pair<SwfShape, SwfShape> (*make)(int, int, int);
    int param;
  };
  const Case cases[] = {{"split", SplitMorph, 2},   {"split", SplitMorph, 4},
                        {"reveal", RevealMorph, 0}, {"reveal", RevealMorph, 4},
                        {"reveal", RevealMorph, 5}};
  // Odd sides do not halve evenly, and 70000 does not fit the 16-bit delta of an edge, so such a
  // side must be split the same way in start and end.
  const std::pair<int, int> sizes[] = {{2000, 1200}, {2001, 1199}, {40000, 70000}, {20, 20}};
  for (const Case& c : cases) {
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.param) + " " +
                   std::to_string(w) + " x " + std::to_string(h));
      const auto [start, end] = c.make(w, h, c.param);
      const auto& a = start.Records();
      const auto& b = end.Records();
      ASSERT_EQ(a.size(), b.size());
      ASSERT_FALSE(a.empty());
      int64_t ax = 0, ay = 0, bx = 0, by = 0;  // where each outline began, and the pens
      int64_t aStartX = 0, aStartY = 0, bStartX = 0, bStartY = 0;
      int fill0 = 0, fill1 = 0;
      for (size_t i = 0; i < a.size(); ++i) {
        // Fatal, because the std::get calls below would throw on records of different kinds.
        ASSERT_EQ(a[i].index(), b[i].index()) << "record " << i;
        if (const auto* s = std::get_if<StyleChangeRecord>(&b[i])) {
          EXPECT_TRUE(s->moveTo && !s->fillStyle0 && !s->fillStyle1 && !s->lineStyle &&
                      !s->newStyles)
              << "end record " << i;
          const auto& t = std::get<StyleChangeRecord>(a[i]);
          ASSERT_TRUE(t.moveTo);
          // A move ends the outline before it, so the pens must be back where that one began. At
          // the first move all values are still 0 and the checks pass.
          EXPECT_EQ(ax, aStartX) << "start outline before record " << i << " is open";
          EXPECT_EQ(ay, aStartY);
          EXPECT_EQ(bx, bStartX) << "end outline before record " << i << " is open";
          EXPECT_EQ(by, bStartY);
          ax = aStartX = t.moveX, ay = aStartY = t.moveY;
          bx = bStartX = s->moveX, by = bStartY = s->moveY;
          // A style change without the flag leaves that side's fill as it was, so the old index
          // has to be carried along.
          if (t.fillStyle0) fill0 = t.fillStyle0Index;
          if (t.fillStyle1) fill1 = t.fillStyle1Index;
        } else if (const auto* e = std::get_if<StraightEdgeRecord>(&a[i])) {
          const auto& f = std::get<StraightEdgeRecord>(b[i]);
          ax += e->dx, ay += e->dy, bx += f.dx, by += f.dy;
          // Index 0 means no fill, so 0 on both sides is allowed here; only the same real fill on
          // both is an error.
          EXPECT_FALSE(fill0 != 0 && fill0 == fill1) << "start edge " << i;
        } else {
          const auto& e1 = std::get<CurvedEdgeRecord>(a[i]);
          const auto& f1 = std::get<CurvedEdgeRecord>(b[i]);
          // The anchor is relative to the control point, so the pen moves by the sum of both
          // deltas.
          ax += e1.controlDx + e1.anchorDx, ay += e1.controlDy + e1.anchorDy;
          bx += f1.controlDx + f1.anchorDx, by += f1.controlDy + f1.anchorDy;
          EXPECT_FALSE(fill0 != 0 && fill0 == fill1) << "start edge " << i;
        }
      }
      // No move follows the last outline, so the check inside the loop never reaches it.
      EXPECT_EQ(ax, aStartX) << "the last start outline is open";
      EXPECT_EQ(ay, aStartY);
      EXPECT_EQ(bx, bStartX) << "the last end outline is open";
      EXPECT_EQ(by, bStartY);
    }
  }
}

// ---- display tags ----------------------------------------------------------------

TEST(SwfDisplay, Sprites) {
  SetNextCharacterIdForTesting(7);
  DefineSprite empty;
  EXPECT_EQ(EncodeTag(empty), "C6 09 07 00 00 00 00 00");
  // Set back so that the second sprite also gets id 7.
  SetNextCharacterIdForTesting(7);
  DefineSprite one;
  ShowFrame frame;
  PlaceObject2 place(1, 3);
  DoAction script;
  one.AddTag(&place);
  one.AddTag(&script);
  // Placements and scripts do not count as frames; only the ShowFrame added below raises the
  // count.
  EXPECT_EQ(one.frameCount, 0);
  one.children.clear();
  one.AddTag(&frame);
  EXPECT_EQ(EncodeTag(one), "C8 09 07 00 01 00 40 00 00 00");
}

TEST(SwfDisplay, Placements) {
  EXPECT_EQ(EncodeTag(PlaceObject2(1, 3, SwfMatrix())), "87 06 06 01 00 03 00 02 00");
  // Both constructors take the depth first, but the older PlaceObject writes the character id
  // before the depth. The flags byte 06 says that a character (2) and a matrix (4) follow.
  EXPECT_EQ(EncodeTag(PlaceObject(1, 5, SwfMatrix())), "06 01 05 00 01 00 02 00");
  EXPECT_EQ(EncodeTag(RemoveObject2(5)), "02 07 05 00");
  EXPECT_EQ(EncodeTag(ShowFrame()), "40 00");
  EXPECT_EQ(EncodeTag(EndTag()), "00 00");

  PlaceObject2 moved(1, 3, SwfMatrix(), SwfColorTransform());
  moved.move = true;
  ByteStream out;
  moved.Write(out);
  // The flags byte follows the two-byte header: move 1, character 2, matrix 4 and colour transform
  // 8 add up to 0x0F.
  EXPECT_EQ(out[2], 0x0F);

  PlaceObject2 mask(1, 3, SwfMatrix());
  mask.SetClipDepth(10000);
  // Write appends, so the bytes of the previous tag have to go first.
  out.clear();
  mask.Write(out);
  // The clip depth is the last field, low byte first: 10000 = 0x2710.
  EXPECT_EQ(out[out.size() - 2], 0x10);
  EXPECT_EQ(out[out.size() - 1], 0x27);

  PlaceObject2 named(2, 4);
  // The explicit length keeps the zero byte inside the string. The name is cut there, since a
  // reader would take it for the end of the name.
  named.SetName(std::string("ab\0cd", 5));
  EXPECT_EQ(EncodeTag(named), "88 06 22 02 00 04 00 61 62 00");
}

// ---- actions ---------------------------------------------------------------------

TEST(SwfActions, RecordsAndDoAction) {
  EXPECT_EQ(Encode(ActionRecord(0x07)), "07");
  // Action codes from 0x80 up carry a two-byte length even when they have no data; lower codes are
  // a single byte.
  EXPECT_EQ(Encode(ActionRecord(0x9E)), "9E 00 00");
  EXPECT_EQ(Encode(ActionRecord(0x81, {3, 0})), "81 02 00 03 00");

  DoAction nothing;
  nothing.AddAction(std::make_unique<RawActionRecord>(ByteStream{}));
  EXPECT_EQ(EncodeTag(nothing), "01 03 00");

  // The closing zero byte counts towards the tag's length: 61 + 1 = 62 still fits the short
  // header, 62 + 1 = 63 needs the long one.
  for (auto [size, header] : {std::pair{61, "3E 03"}, std::pair{62, "3F 03 3F 00 00 00"}}) {
    DoAction tag;
    tag.AddAction(std::make_unique<RawActionRecord>(ByteStream(size, 0x00)));
    ByteStream out;
    tag.Write(out);
    EXPECT_EQ(Hex(ByteStream(out.begin(), out.begin() + (size == 61 ? 2 : 6))), header);
    EXPECT_EQ(out.back(), 0x00);
    EXPECT_EQ(out.size(), (size == 61 ? 2u : 6u) + size + 1);
  }
}

TEST(SwfActions, ScriptThatDoesNotCompileGivesEmptyDoAction) {
  ByteStream out;
  // A failed compile is reported by the return value, yet a complete tag holding only the end byte
  // is still written.
  EXPECT_FALSE(WriteScriptDoAction(out, "this is ( not a script"));
  EXPECT_EQ(Hex(out), "01 03 00");
}
