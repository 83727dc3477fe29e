// Picture decoding, the raster of a bitmap and the four bitmap tags.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/emf/emf.h"
#include "platform/base/paths.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/media/image_decode.h"
#include "swfwriter/tests/media_fixtures.h"
#include "tests/swf/swf_reader.h"

namespace rendivex {
namespace {

namespace fx = media_fixtures;
namespace fs = std::filesystem;

// The one tag a stream holds.
swftest::Tag OnlyTag(const ByteStream& s) {
  const auto tags = swftest::SplitTags(s);
  EXPECT_EQ(tags.size(), 1u);
  // EXPECT lets the function go on after a wrong count, so an empty stream must not reach tags[0];
  // it gives a blank tag instead.
  return tags.empty() ? swftest::Tag{} : tags[0];
}

class PictureFiles : public ::testing::Test {
 protected:
  plx::TempDir tmp_{"swfmedia"};
  // Initialised from tmp_, so it has to stay declared after it: members are set up in the order of
  // their declaration.
  fs::path dir_ = tmp_.path();
};

// Every format decodes to the same four quadrants (JPEG within its loss).
TEST_F(PictureFiles, EveryFormatDecodesToTheSamePixels) {
  const fx::Pixels q = fx::Quadrants(32, 16);
  struct Case {
    const char* name;
    int tolerance;
  };
  ASSERT_TRUE(fx::WritePng(dir_ / "q.png", q));
  ASSERT_TRUE(fx::WriteJpeg(dir_ / "q.jpg", q, 100));
  ASSERT_TRUE(fx::WriteBmp24(dir_ / "q24.bmp", q));
  fx::WriteBytes(dir_ / "q8.bmp", fx::Bmp(q, 8));
  // The 32-bit file has its rows stored top down; a decoder that took every BMP as bottom up would
  // swap its upper and lower quadrants.
  fx::WriteBytes(dir_ / "q32.bmp", fx::Bmp(q, 32, /*topDown=*/true));
  fx::WriteBytes(dir_ / "q.gif", fx::Gif(q));
  ASSERT_TRUE(plx::emf::WriteEmf(dir_ / "q.emf", q.width, q.height, q.rgba));
  // Only the JPEG gets a tolerance, since even quality 100 loses a little; the other formats must
  // give back each byte exactly.
  for (const Case& c : {Case{"q.png", 0}, Case{"q.jpg", 12}, Case{"q24.bmp", 0},
                        Case{"q8.bmp", 0}, Case{"q32.bmp", 0}, Case{"q.gif", 0},
                        Case{"q.emf", 0}}) {
    SCOPED_TRACE(c.name);
    auto image = LoadPicture(dir_ / c.name);
    ASSERT_TRUE(image) << image.Reason();
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 16);
    // Probe away from the quadrant borders, where JPEG smears.
    for (auto [x, y] : {std::pair{4, 4}, {28, 4}, {4, 12}, {28, 12}}) {
      // Four bytes per pixel, row by row: the probe at (4, 12) is pixel 12 * 32 + 4 = 388 and
      // starts at byte 1552.
      const uint8_t* want = &q.rgba[(size_t(y) * 32 + x) * 4];
      const uint8_t* got = &image->rgba[(size_t(y) * 32 + x) * 4];
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], c.tolerance) << x << "," << y;
    }
  }
}

TEST_F(PictureFiles, TransparencyOfPngAndGifIsKept) {
  fx::Pixels p = fx::Solid(4, 4, 10, 20, 30, 255);
  p.at(1, 1)[3] = 0;
  p.at(2, 1)[3] = 128;
  ASSERT_TRUE(fx::WritePng(dir_ / "a.png", p));
  fx::WriteBytes(dir_ / "a.gif", fx::Gif(p));
  auto png = LoadPicture(dir_ / "a.png");
  ASSERT_TRUE(png);
  // Row 1 of a picture 4 pixels wide, column 1, is pixel 5; its alpha is byte 5 * 4 + 3 = 23.
  EXPECT_EQ(png->rgba[(1 * 4 + 1) * 4 + 3], 0);
  EXPECT_EQ(png->rgba[(1 * 4 + 2) * 4 + 3], 128);
  auto gif = LoadPicture(dir_ / "a.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->rgba[(1 * 4 + 1) * 4 + 3], 0);    // the transparent index
  EXPECT_EQ(gif->rgba[(1 * 4 + 2) * 4 + 3], 255);  // GIF has no partial alpha
  EXPECT_EQ(gif->rgba[0], 10);
}

TEST_F(PictureFiles, UnreadablePicturesAreErrorsWithAText) {
  fx::WriteBytes(dir_ / "junk.png", "not a picture at all");
  std::string png = "\x89PNG\r\n\x1a\n";
  // The signature is whole, so the file is recognised as PNG and the refusal has to come from the
  // decoding that follows, not from the format check.
  fx::WriteBytes(dir_ / "cut.png", png + std::string(20, '\0'));
  fx::WriteBytes(dir_ / "cut.jpg", "\xFF\xD8\xFF\xE0 truncated");
  std::string rle = fx::Bmp(fx::Solid(2, 2, 1, 2, 3), 8);
  // The compression field starts 16 bytes into the info header, which follows the 14-byte file
  // header: 14 + 16 = 30. Its low byte comes first.
  rle[30] = 1;  // BI_RLE8
  fx::WriteBytes(dir_ / "rle.bmp", rle);
  std::string emf = plx::emf::EncodeEmf(2, 2, fx::Solid(2, 2, 1, 2, 3).rgba);
  // XOR with a non-zero value changes the byte whatever it held before.
  emf[emf.size() - 20] ^= 0x55;  // damage the end record
  fx::WriteBytes(dir_ / "bad.emf", emf);
  struct Case {
    const char* file;
    const char* text;
  };
  for (const Case& c : {Case{"missing.png", "Could not open picture file"},
                        Case{"junk.png", "Unknown picture format"},
                        Case{"cut.png", "Damaged PNG picture"},
                        Case{"cut.jpg", "Damaged JPEG picture"},
                        Case{"rle.bmp", "Compressed BMP pictures are not supported"},
                        Case{"bad.emf", ""}}) {
    SCOPED_TRACE(c.file);
    const auto image = LoadPicture(dir_ / c.file);
    EXPECT_FALSE(image);
    EXPECT_NE(image.Reason().find(c.text), std::string::npos) << image.Reason();
    // The reason must name the file as well as the cause, so that a message about one picture
    // among many can be acted on.
    EXPECT_NE(image.Reason().find(c.file), std::string::npos) << image.Reason();
  }
}

TEST(PictureDecode, OversizedHeaderIsRefusedBeforeAllocating) {
  // A BMP header claiming 60000 x 60000 pixels with no data behind it.
  std::string bmp = fx::Bmp(fx::Solid(1, 1, 0, 0, 0), 32);
  // Width is at offset 18 and height at 22, low byte first, so 60 EA reads as 0xEA60 = 60000. At 4
  // bytes a pixel the raster would need 14.4 billion bytes.
  bmp[18] = char(0x60), bmp[19] = char(0xEA), bmp[22] = char(0x60), bmp[23] = char(0xEA);
  const auto image = DecodePicture(bmp);
  EXPECT_FALSE(image);
  // The whole text is compared here, because DecodePicture is given bytes and has no file name to
  // add, unlike LoadPicture.
  EXPECT_EQ(image.Reason(), "The picture is too large");
}

TEST(PictureDecode, InterlacedGifRowsLandInPlace) {
  fx::Pixels p = fx::Solid(3, 11, 0, 0, 0);
  // Each row gets a red value of its own, 0 to 100, so a row put in the wrong place shows.
  // Interlacing stores rows 0 and 8, then 4, then 2, 6 and 10, then the odd ones; 11 rows are
  // enough to use all four passes.
  for (int y = 0; y < 11; ++y) p.at(1, y)[0] = uint8_t(10 * y);
  const std::string gif = fx::Gif(p, /*interlaced=*/true);
  auto image = DecodePicture(gif);
  ASSERT_TRUE(image);
  for (int y = 0; y < 11; ++y) EXPECT_EQ(image->rgba[(size_t(y) * 3 + 1) * 4], 10 * y) << y;
}

// Cut or damaged files of every format are refused or decoded, never read
// beyond their end; a GIF image claiming 65535 x 65535 pixels is refused
// before anything is allocated for it.
TEST(PictureDecode, CutAndDamagedFilesAreSafe) {
  const fx::Pixels q = fx::Quadrants(24, 10, 200);
  const plx::TempDir tmp("swfmedia");
  const fs::path dir = tmp.path();
  ASSERT_TRUE(fx::WritePng(dir / "q.png", q));
  ASSERT_TRUE(fx::WriteJpeg(dir / "q.jpg", q));
  std::vector<std::string> files = {fx::Gif(q), fx::Gif(q, true), fx::Bmp(q, 8), fx::Bmp(q, 32),
                                    plx::emf::EncodeEmf(q.width, q.height, q.rgba)};
  for (const char* name : {"q.png", "q.jpg"}) {
    std::ifstream in(dir / name, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A fixed seed makes the damage the same on each run with the same C library, so a failure can
  // be repeated.
  srand(7);
  for (const std::string& file : files) {
    // The step keeps the work bounded at about 97 cuts a file: 970 bytes give a step of 11 and 89
    // cuts, while a file under 97 bytes is cut at each length. The result is dropped because
    // refusing and decoding are both allowed.
    for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 97) (void)DecodePicture(file.substr(0, cut));
    for (int round = 0; round < 60; ++round) {
      std::string damaged = file;
      for (int k = 0; k < 4; ++k) damaged[size_t(rand()) % damaged.size()] = char(rand());
      (void)DecodePicture(damaged);
    }
  }
  std::string huge = fx::Gif(fx::Solid(2, 2, 1, 2, 3));
  // The search for the image separator starts behind the 13 bytes of signature and screen
  // descriptor and the 768 bytes of a 256-colour palette, since a palette byte could also be 0x2C.
  const size_t desc = huge.find(char(0x2C), 13 + 768);
  ASSERT_NE(desc, std::string::npos);
  // After the separator come two bytes each for left and top, so width is at 5 and 6 and height at
  // 7 and 8; all ones make both 65535.
  huge[desc + 5] = huge[desc + 6] = huge[desc + 7] = huge[desc + 8] = char(0xFF);
  const auto image = DecodePicture(huge);
  EXPECT_FALSE(image);
  EXPECT_EQ(image.Reason(), "The picture is too large");
}

// ---- JPEG files kept as they are -----------------------------------------------------

// Which JPEG files a movie carries as they are: a table of one file changed in
// the one place each case is about.
TEST_F(PictureFiles, OnlyBaselineGreyOrYcbcrJpegsAreCarriedAsTheyAre) {
  ASSERT_TRUE(fx::WriteJpeg(dir_ / "q.jpg", fx::Quadrants(40, 30)));
  const std::string jpeg = plx::ReadFileBytes(dir_ / "q.jpg").value();
  // FF C0 marks a baseline frame header. Counted from here, 1 is the byte that tells the coding
  // process, 4 the sample precision, and 10, 13 and 16 the ids of the three components, which take
  // three bytes each.
  const size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // Overwrites bytes without changing the length, so offsets taken from the unchanged file stay
  // valid.
  const auto changed = [&](size_t at, std::string_view bytes) {
    std::string b = jpeg;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // An Adobe segment (transform: 1 YCbCr, 0 none) just after the start marker.
  const auto adobe = [&](char transform) {
    std::string b = jpeg;
    // The length 15 is given because the text holds zero bytes that would otherwise end it. The
    // literal is split before "Adobe" so that the A is not read as a further hex digit of \x0E.
    // The segment's own length, 14, counts itself and the transform byte added last, but not the
    // marker.
    b.insert(2, std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00", 15) + transform);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool carried;
  };
  const Case cases[] = {
      {.name = "baseline YCbCr", .bytes = jpeg, .carried = true},
      {.name = "Adobe YCbCr", .bytes = adobe('\x01'), .carried = true},
      {.name = "extended sequential", .bytes = changed(sof + 1, "\xC1"), .carried = false},
      {.name = "progressive", .bytes = changed(sof + 1, "\xC2"), .carried = false},
      {.name = "arithmetic coding", .bytes = changed(sof + 1, "\xC9"), .carried = false},
      {.name = "12-bit samples", .bytes = changed(sof + 4, "\x0C"), .carried = false},
      {.name = "components named R G B", .bytes = changed(sof + 10, "R"), .carried = true},
      {.name = "Adobe without colour transform", .bytes = adobe('\x00'), .carried = false},
      {.name = "cut before the scan", .bytes = jpeg.substr(0, sof + 8), .carried = false},
      {.name = "PNG", .bytes = "\x89PNG\r\n\x1a\n", .carried = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = CarriableJpegSize(c.bytes);
    EXPECT_EQ(size.has_value(), c.carried);
    if (size) {
      EXPECT_EQ(std::pair(size->width, size->height), std::pair(40, 30));
    }
  }
  // R G B as the names of all three components is RGB.
  std::string rgb = jpeg;
  // The table renames the first component alone and the file is still carried; it takes all three
  // names to make it RGB.
  rgb[sof + 10] = 'R', rgb[sof + 13] = 'G', rgb[sof + 16] = 'B';
  EXPECT_FALSE(CarriableJpegSize(rgb));
  // Kept only when no side is larger than the raster.
  EXPECT_TRUE(KeptAsStored(jpeg, 40, 30));
  EXPECT_TRUE(KeptAsStored(jpeg, 400, 300));
  // The picture is 40 x 30. One side short by a single pixel is enough to refuse it, however much
  // room the other side has.
  EXPECT_FALSE(KeptAsStored(jpeg, 39, 300));
  EXPECT_FALSE(KeptAsStored(jpeg, 400, 29));
}

// ---- raster ---------------------------------------------------------------------

TEST(Raster, SameSizeIsPremultipliedArgbWithoutResampling) {
  // The input is RGBA, the raster is ARGB with colour scaled by alpha: red 255 at alpha 128
  // becomes 128, 128, 0, 0, while the opaque pixel only changes its byte order.
  RgbaImage image{2, 1, {255, 0, 0, 128, 10, 200, 30, 255}};
  const ArgbRaster r = PrepareRaster(image, 2, 1);
  EXPECT_EQ(r.argb, (std::vector<uint8_t>{128, 128, 0, 0, 255, 10, 200, 30}));
}

TEST(Raster, ResamplingKeepsUniformColourAndPremultipliedBounds) {
  RgbaImage image{3, 3, {}};
  for (int i = 0; i < 9; ++i) image.rgba.insert(image.rgba.end(), {200, 100, 50, 255});
  // Pixel 4 of the nine is the middle one; its alpha is byte 19. Its colour stays, so only
  // premultiplying keeps it from bleeding into the neighbours.
  image.rgba[4 * 4 + 3] = 0;  // a transparent centre pixel
  const ArgbRaster big = PrepareRaster(image, 12, 7);
  ASSERT_EQ(big.argb.size(), 12u * 7 * 4);
  // In premultiplied data no colour byte may exceed its alpha. A resampling filter that overshoots
  // at the edge of the hole could break this.
  for (size_t i = 0; i < big.argb.size(); i += 4)
    for (int k = 1; k < 4; ++k) EXPECT_LE(big.argb[i + k], big.argb[i]);
  // The corners lie beyond the filter's reach of the hole in the middle... almost.
  EXPECT_NEAR(big.argb[0], 255, 2);
  EXPECT_NEAR(big.argb[1], 200, 2);
  const ArgbRaster small = PrepareRaster(image, 1, 1);
  EXPECT_LT(small.argb[0], 255);  // the hole lowers the average alpha
}

// ---- zlib rules -----------------------------------------------------------------

TEST(BitmapZlib, ShortResultsAreStoredAndLongOnesPacked) {
  const ByteStream uniform(4000, 7);  // level 9 packs this far below 256 bytes
  auto stored = CompressLosslessData(uniform.data(), uniform.size());
  ASSERT_TRUE(stored);
  // A result longer than its input can only come from stored blocks, which add their headers and a
  // checksum to the unchanged bytes.
  EXPECT_GT(stored->size(), uniform.size());  // stored blocks
  EXPECT_EQ(swftest::Inflate(*stored), uniform);

  ByteStream noisy(4000);
  srand(1);
  // Sixteen values hold four bits of information a byte, so 4000 bytes pack to roughly 2000:
  // smaller than the input, yet well above the 256 bytes that decide between storing and packing.
  for (auto& b : noisy) b = uint8_t(rand() % 16);
  auto packed = CompressLosslessData(noisy.data(), noisy.size());
  ASSERT_TRUE(packed);
  EXPECT_LT(packed->size(), noisy.size());
  EXPECT_EQ(swftest::Inflate(*packed), noisy);
}

// ---- tags -----------------------------------------------------------------------

TEST(BitmapTags, Lossless2Format5Layout) {
  SetNextCharacterIdForTesting(40);
  RgbaImage image{2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255}};
  ByteStream out;
  EXPECT_EQ(MakeLosslessBitmap(PrepareRaster(image, 2, 2), out), 40);
  const swftest::Tag t = OnlyTag(out);
  EXPECT_EQ(t.code, 36);
  EXPECT_EQ(ByteStream(t.body.begin(), t.body.begin() + 7),
            (ByteStream{40, 0, 5, 2, 0, 2, 0}));
  // Green at alpha 128 is halved to 128, and the pixel with alpha 0 loses its blue altogether.
  // Without premultiplying, the third group would end in 255.
  EXPECT_EQ(swftest::Inflate(t.body, 7),
            (ByteStream{255, 255, 0, 0, 128, 0, 128, 0, 0, 0, 0, 0, 255, 9, 9, 9}));
}

TEST(BitmapTags, LosslessFormat3PadsThePaletteAndDropsAlpha) {
  SetNextCharacterIdForTesting(9);
  // The 0 as first argument leaves the id to the counter, so the tag gets 9.
  DefineBitsLossless tag(0, 3, 1, 1);
  tag.colorTable = {{1, 2, 3, 4}};
  tag.pixels = {0, 0, 0, 0};  // one index byte, row padded to 4
  ByteStream out;
  tag.Write(out);
  const swftest::Tag t = OnlyTag(out);
  EXPECT_EQ(t.code, 20);
  // The last header byte is the table size less one, so 1 stands for two entries. The data is then
  // 2 * 3 palette bytes, the second entry being padding, and one row of 4, ten bytes in all.
  EXPECT_EQ(ByteStream(t.body.begin(), t.body.begin() + 8), (ByteStream{9, 0, 3, 1, 0, 1, 0, 1}));
  EXPECT_EQ(swftest::Inflate(t.body, 8), (ByteStream{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(BitmapTags, IdOverrideReplacesTheIdButTheCounterAdvances) {
  SetNextCharacterIdForTesting(100);
  DefineBitsJPEG2 tag(7);
  EXPECT_EQ(tag.id, 7);
  // The counter moved on from 100 although that id was not used, so later ids do not depend on
  // whether an id was overridden.
  EXPECT_EQ(PeekCharacterId(), 101);
}

TEST(BitmapTags, Jpeg3CarriesPremultipliedColourAndTheAlphaPlane) {
  SetNextCharacterIdForTesting(5);
  RgbaImage image{16, 16, {}};
  for (int i = 0; i < 256; ++i) image.rgba.insert(image.rgba.end(), {255, 0, 0, 128});
  ByteStream out;
  EXPECT_EQ(MakeJpegBitmap(PrepareRaster(image, 16, 16), 90, out), 5);
  const swftest::Tag t = OnlyTag(out);
  EXPECT_EQ(t.code, 35);
  EXPECT_EQ(t.body[0] | t.body[1] << 8, 5);
  // The JPEG's length is stored low byte first in bytes 2 to 5. The top byte is widened before the
  // shift, because shifting an int by 24 could run into its sign bit.
  const size_t jpegLength = t.body[2] | t.body[3] << 8 | t.body[4] << 16 | size_t(t.body[5]) << 24;
  const std::string jpeg(t.body.begin() + 6, t.body.begin() + 6 + long(jpegLength));
  auto decoded = DecodePicture(jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_NEAR(decoded->rgba[0], 128, 3);  // red 255 at alpha 128, against black
  EXPECT_NEAR(decoded->rgba[1], 0, 3);
  // The alpha plane starts right behind the JPEG, which is why the length is needed to find it; it
  // holds one byte per pixel, 16 * 16 = 256.
  const ByteStream alpha = swftest::Inflate(t.body, 6 + jpegLength);
  EXPECT_EQ(alpha, ByteStream(256, 128));
}

TEST(BitmapTags, Jpeg2WrapsTheStreamInItsMarkers) {
  SetNextCharacterIdForTesting(3);
  DefineBitsJPEG2 tag;
  tag.jpeg = {0xFF, 0xD8, 0xAA, 0xFF, 0xD9};
  ByteStream out;
  tag.Write(out);
  // The first two bytes are the tag header 0x054D: code 21 shifted left by 6, plus the body length
  // 13. The body is 2 bytes of id, 4 of markers, the 5 given and 2 of closing marker.
  EXPECT_EQ(out, (ByteStream{0x4D, 0x05, 3, 0, 0xFF, 0xD9, 0xFF, 0xD8, 0xFF, 0xD8, 0xAA, 0xFF, 0xD9,
                             0xFF, 0xD9}));
}

TEST(BitmapTags, JpegQualityOutsideTheEncoderRangeIsClamped) {
  RgbaImage image{8, 8, std::vector<uint8_t>(256, 200)};
  const ArgbRaster r = PrepareRaster(image, 8, 8);
  EXPECT_EQ(EncodeJpeg(r, 150), EncodeJpeg(r, 100));
  EXPECT_EQ(EncodeJpeg(r, -4), EncodeJpeg(r, 1));
  // Without this check an encoder that ignored the quality would pass the two comparisons above.
  EXPECT_LT(EncodeJpeg(r, 1).size(), EncodeJpeg(r, 100).size());
}

}  // namespace
}  // namespace rendivex
