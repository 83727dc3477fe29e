// TIFF and PDF pictures decoded, and pictures of those kinds in a deck drawn.
#include "platform/ppt/pptx/picture_decode.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <iterator>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

namespace {

using namespace pptx::testing;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A 4 x 2 pixel TIFF: the left half red, the right half blue.
std::string SampleTiff(const std::filesystem::path& dir) {
  const auto file = dir / "sample.tif";
  TIFF* t = TIFFOpen(file.c_str(), "w");
  // The layout fields must be set before the first scanline is written, as libtiff sizes its rows
  // from them. Two rows per strip puts the whole image in one strip.
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
  // Four pixels of three bytes each, red, red, blue, blue. There is no alpha channel, so the
  // opaque 255 that the tests expect has to come from the decoder.
  std::uint8_t row[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
  for (std::uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, row, y, 0);
  // Closing writes the directory that describes the image, so the file must not be read before
  // this.
  TIFFClose(t);
  return ReadAll(file);
}

// A PDF page of 100 x 50 points: the left half red, the right half blue.
std::string SamplePdf(const std::filesystem::path& dir) {
  const auto file = dir / "sample.pdf";
  cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 100, 50);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 0, 0, 50, 50);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_rectangle(cr, 50, 0, 50, 50);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Finishing the surface writes out the end of the PDF, which has to happen before ReadAll.
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return ReadAll(file);
}

// Pixels are stored row by row, four bytes each without padding: (20, 30) in an image 133 wide
// starts at byte (30 * 133 + 20) * 4 = 16040. The caller must keep x and y inside the image.
std::array<int, 4> Px(const ppt::Image& img, int x, int y) {
  const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Whether the process has loaded the PDF library.
bool PdfLibraryLoaded() {
  // Linux lists the files mapped into the process here, shared libraries among them. Where there
  // is no such file the text is empty and the answer is false.
  std::ifstream maps("/proc/self/maps");
  const std::string all{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  return all.find("libpoppler") != std::string::npos;
}

// The PDF library comes into the process with the first PDF picture, not before.
TEST(PictureDecode, TiffAndPdfPictures) {
  // Holds only while nothing earlier in the process has decoded a PDF, so this test has to run
  // before the deck test below.
  EXPECT_FALSE(PdfLibraryLoaded());
  plx::TempDir dir;
  const auto tiff = pptx::DecodeTiff(SampleTiff(dir.path()));
  ASSERT_TRUE(tiff);
  EXPECT_EQ(tiff->width, 4);
  EXPECT_EQ(tiff->height, 2);
  // The two points are in opposite corners, so both rows and both halves are covered.
  EXPECT_EQ(Px(*tiff, 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Px(*tiff, 3, 0), (std::array<int, 4>{0, 0, 255, 255}));

  // Checked again because decoding a TIFF must not bring the PDF library in either.
  EXPECT_FALSE(PdfLibraryLoaded());
  const auto pdf = pptx::DecodePdf(SamplePdf(dir.path()));
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(PdfLibraryLoaded());
  EXPECT_EQ(pdf->width, 200) << "twice the page's size in points";
  EXPECT_EQ(pdf->height, 100);
  // The colours meet at x = 100; both samples keep 80 pixels away, clear of any smoothing at the
  // border.
  EXPECT_EQ(Px(*pdf, 20, 50), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Px(*pdf, 180, 50), (std::array<int, 4>{0, 0, 255, 255}));

  // Anything else, or a damaged file, is no such picture.
  for (const std::string& bytes :
       {std::string(), std::string("II*\0garbage", 11), std::string("MM\0*"),
        std::string("%PDF-1.4 broken"), std::string("\x89PNG")}) {
    // Each input goes to both decoders, so a PDF header also has to be refused as a TIFF. "II*"
    // and a zero byte is a valid TIFF signature, so that case has to fail later than the signature
    // check.
    EXPECT_FALSE(pptx::DecodeTiff(bytes));
    EXPECT_FALSE(pptx::DecodePdf(bytes));
  }
}

TEST(PictureDecode, TiffAndPdfPicturesOfADeckAreDrawn) {
  plx::TempDir dir;
  // x is in points. The box is 100 by 50 points, the same 2:1 shape as both sample images, so
  // neither is distorted.
  const auto pic = [](int id, long long x, const std::string& rid) {
    return ShapeEl("pic", id, "Picture " + std::to_string(id), "",
                   "<p:blipFill><a:blip r:embed=\"" + rid +
                       "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
                       Xfrm(x * 12700, 0, 1270000, 635000) +
                       "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>");
  };
  auto p = MinimalParts(pic(10, 0, "rIdT") + pic(11, 200, "rIdP"));
  p["ppt/media/image1.tif"] = SampleTiff(dir.path());
  p["ppt/media/image2.pdf"] = SamplePdf(dir.path());
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(
      Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
      Rel("rIdT", "image", "../media/image1.tif") + Rel("rIdP", "image", "../media/image2.pdf"));
  auto app = ppt::Application::Create();
  auto deck = app->PresentationsAdd(false);
  pptx::LoadPresentationBytes(*deck, Zip(p), "pictures.pptx");
  // Shapes count from 1 in the order they were added: the TIFF first, then the PDF.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    const ppt::Image img = ppt::RenderShapes({deck->Slides()(1)->Shapes()(i)});
    // 100 points at 96 pixels to the inch are 133.3, hence 133. It is an ASSERT because the
    // samples below index by this width; x = 20 and 113 lie equally far from the two edges.
    ASSERT_EQ(img.width, 133);
    EXPECT_EQ(Px(img, 20, 30), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Px(img, 113, 30), (std::array<int, 4>{0, 0, 255, 255}));
  }
}

TEST(PictureDecode, RecolouringChangesOnlyWhatItNames) {
  ppt::Image img{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  pptx::Recolor change;
  change.from = ppt::RGB(0, 0, 255);
  change.to = ppt::RGB(0, 255, 0);
  // Half of 255 is 127.5, which is expected to round up to 128.
  change.to_alpha = 0.5;
  const ppt::Image changed = pptx::Recolored(img, change);
  EXPECT_EQ(Px(changed, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Px(changed, 1, 0), (std::array<int, 4>{0, 255, 0, 128}));
  pptx::Recolor none;
  // A default Recolor names no change, and the image must then come back equal to the input.
  EXPECT_FALSE(none.any());
  EXPECT_EQ(pptx::Recolored(img, none), img);
}

}  // namespace
