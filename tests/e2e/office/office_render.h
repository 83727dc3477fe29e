#pragma once
// Slides drawn by an independent renderer: LibreOffice Impress renders every
// slide of a .pptx (one soffice run for any number of decks, through a PDF
// and pdftoppm), so a browser test can say how close a published slide in
// Ruffle comes to another program's picture of the same slide.
//
//   std::string why;
//   if (!e2e::OfficeAvailable(&why)) GTEST_SKIP() << why;
//   auto pictures = e2e::RenderSlides({"/abs/a.pptx"}, dir, 576, 432);
//   double d = e2e::NormalisedRmse(pictures.slides[0][0], snap);

#include <string>
#include <vector>

namespace e2e {

// True when soffice and pdftoppm are installed; else why not.
bool OfficeAvailable(std::string* why);

struct OfficeRender {
  // Per deck, in the order given, the PNG of each slide (width x height
  // pixels); empty for a deck that could not be rendered.
  std::vector<std::vector<std::string>> slides;
  std::string error;  // what went wrong, for the decks left empty
};

// Renders every slide of every deck in one soffice run (a profile of its
// own under outDir, so no user's settings are read) into outDir.
OfficeRender RenderSlides(const std::vector<std::string>& decks, const std::string& outDir,
                          int width, int height);

// The root-mean-square difference of two pictures over their red, green and
// blue channels, divided by 255: 0 for the same picture, 1 for black against
// white. Pictures of different sizes are compared over their common part; -1
// when either cannot be read.
double NormalisedRmse(const std::string& pngA, const std::string& pngB);

}  // namespace e2e
