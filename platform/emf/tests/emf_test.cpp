/*
 * Checks the picture codec from three sides: pixels written to a file and read back, encoded bytes
 * at fixed offsets, and the reasons given for refusals. Most altered inputs start from a
 * well-formed encoding in which PutU32 or a cut changes one known place. The offsets rest on one
 * layout: a 108-byte header, the bitmap record's 80 fixed bytes, a 40-byte info header at 188,
 * pixels from 228 and a closing 20-byte record.
 */
#include "platform/emf/emf.h"

#include <gtest/gtest.h>

#include "platform/base/paths.h"

namespace plx::emf {
namespace {

// Red follows the column, green the row and blue their sum, so swapped rows, columns or channels
// change the result. In the 7 by 5 picture the last pixel is 60, 80, 10.
std::vector<std::uint8_t> Gradient(int w, int h, std::uint8_t alpha) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.insert(px.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20),
                           static_cast<std::uint8_t>(x + y), alpha});
  return px;
}

// Overwrites four bytes in place, lowest byte first; the string must already reach at + 4.
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(Emf, RoundTripThroughFile) {
  plx::TempDir dir("emf");
  const auto path = dir.path() / "pic.emf";
  const auto px = Gradient(7, 5, 200);
  const plx::Status written = WriteEmf(path, 7, 5, px);
  ASSERT_TRUE(written) << written.Reason();
  const auto back = ReadEmf(path);
  ASSERT_TRUE(back) << back.Reason();
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->rgba, px);
}

TEST(Emf, LayoutOfTheThreeRecords) {
  const auto bytes = EncodeEmf(2, 3, Gradient(2, 3, 255));
  // For 2 by 3 pixels this is 108 + 80 + 40 + 24 + 20 = 272 bytes.
  ASSERT_EQ(bytes.size(), 108u + 80u + 40u + 2u * 3u * 4u + 20u);
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Goes from the highest byte down; the unsigned cast keeps a byte above 127 from spreading its
    // sign into the others.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(u32(0), 1u);                    // EMR_HEADER
  EXPECT_EQ(u32(40), 0x464D4520u);          // " EMF"
  EXPECT_EQ(u32(48), bytes.size());         // nBytes
  EXPECT_EQ(u32(52), 3u);                   // nRecords
  EXPECT_EQ(u32(108), 81u);                 // EMR_STRETCHDIBITS
  EXPECT_EQ(static_cast<std::int32_t>(u32(108 + 80 + 8)), -3);  // top-down DIB
  EXPECT_EQ(u32(bytes.size() - 20), 14u);   // EMR_EOF
}

TEST(Emf, ReadsBottomUpAndOpaqueWhenAlphaUnused) {
  auto bytes = EncodeEmf(1, 2, {1, 2, 3, 0, 4, 5, 6, 0});
  // Flip to a bottom-up DIB: positive height, rows stored last row first.
  const std::size_t bmi = 108 + 80, bits = bmi + 40;
  PutU32(bytes, bmi + 8, 2);
  // One row is a single pixel of four bytes, so swapping two neighbouring groups of four reverses
  // the row order.
  std::swap_ranges(bytes.begin() + bits, bytes.begin() + bits + 4, bytes.begin() + bits + 4);
  const auto pic = DecodeEmf(bytes);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->rgba, (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Emf, RejectsBadInputWithAReason) {
  const std::string good = EncodeEmf(3, 3, Gradient(3, 3, 255));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string other_record = good;
  PutU32(other_record, 108, 76);  // EMR_BITBLT in place of the bitmap
  std::string bpp24 = good;
  // Bits per pixel sit at offset 14 of the info header, byte 202 of the file.
  bpp24[108 + 80 + 14] = 24;
  std::string no_bitmap = good.substr(0, 108) + good.substr(good.size() - 20);
  std::string huge = good;
  PutU32(huge, 108 + 4, 0x7FFFFFF0);
  std::string short_bits = good;
  // Offset 60 of the record holds the byte count of the pixels: 8 is claimed where 3 x 3 x 4 = 36
  // are needed.
  PutU32(short_bits, 108 + 60, 8);
  const Case cases[] = {
      {"empty", "", "not an enhanced metafile"},
      {"garbage", std::string(200, 'x'), "not an enhanced metafile"},
      {"truncated header", good.substr(0, 60), "not an enhanced metafile"},
      {"truncated pixels", good.substr(0, 200), "damaged"},
      {"no eof", good.substr(0, good.size() - 20), "truncated"},
      {"other record", other_record, "unsupported enhanced metafile record 76"},
      {"24-bit", bpp24, "only 32-bit"},
      {"no bitmap", no_bitmap, "holds no bitmap"},
      {"oversized record", huge, "damaged"},
      {"short pixel data", short_bits, "truncated"},
  };
  for (const auto& c : cases) {
    const auto picture = DecodeEmf(c.bytes);
    EXPECT_FALSE(picture) << c.name;
    EXPECT_NE(picture.Reason().find(c.reason), std::string::npos) << c.name << ": " << picture.Reason();
  }
}

TEST(Emf, RefusesMismatchedPixelsAndMissingFile) {
  // Four pixels need 16 bytes, so 15 are one short.
  EXPECT_TRUE(EncodeEmf(2, 2, std::vector<std::uint8_t>(15)).empty());
  EXPECT_TRUE(EncodeEmf(0, 2, {}).empty());
  EXPECT_EQ(ReadEmf("/nonexistent/x.emf").Reason(), "cannot read /nonexistent/x.emf");
  // Pixels that do not fit the size, and a folder that is not there, say why.
  plx::TempDir dir("emf");
  EXPECT_EQ(WriteEmf(dir.path() / "a.emf", 2, 2, std::vector<std::uint8_t>(15)).Reason(),
            "picture size does not match its pixels");
  const plx::Status missing = WriteEmf(dir.path() / "gone" / "a.emf", 1, 1, {1, 2, 3, 4});
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.Reason().find((dir.path() / "gone" / "a.emf").string()), std::string::npos)
      << missing.Reason();
}

}  // namespace
}  // namespace plx::emf
