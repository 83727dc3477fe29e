/*
 * Makes presentation files full of generated pictures, so a benchmark needs no picture files of
 * its own. Each of the two public functions fills a map from media name to encoded bytes,
 * describes its slides as shape XML with matching relationships, and passes both to WriteDeck,
 * which fits them into a minimal package and zips it. Within a slide, rId1 is the layout, and the
 * id a picture embeds must appear again in that slide's relationships. Media names tie the
 * relationships to the map in the same way. The pictures depend only on their arguments, so
 * repeated runs draw the same ones.
 */
#include "engine/publish/bench/picture_deck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "swfwriter/media/bitmap.h"

#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

namespace tsy::bench {

namespace {

namespace t = pptx::testing;

constexpr long long kEmuPerPoint = 12700;
// Thirty slides in three kinds make ten of each, more than there are pictures, so pictures recur:
// photographs 1 to 4 and all screenshots appear twice, diagram 1 four times. The package stores
// each of them once.
constexpr int kSlides = 30;
constexpr int kPhotos = 6, kScreenshots = 5, kDiagrams = 3;

// A small, fast generator: the same pictures on every run.
struct Grain {
  std::uint32_t state;
  // Returns a value from -amplitude to amplitude. The state wraps at 32 bits, and the top byte is
  // used because the low bits of such a generator repeat quickly. With amplitude 10, a top byte of
  // 200 gives 200 % 21 - 10 = 1. The byte ends at 255, so an amplitude above 127 would not reach
  // its full range.
  int Next(int amplitude) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 24) % (2 * amplitude + 1)) - amplitude;
  }
};

// The bounds come first because converting a double outside the byte's range is undefined. The
// fraction is then cut off: 254.9 gives 254.
std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A "photograph" of width x height: sky-to-ground gradients, soft hills and
// grain of the given amplitude, as a baseline JPEG of quality 85 (what a
// camera or a phone saves).
std::string Photo(int n, int w = 3000, int h = 2000, int grainAmplitude = 10) {
  rendivex::ArgbRaster raster{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
  // Seeded from n alone, so each picture has its own grain and gets it again on the next run.
  Grain grain{std::uint32_t(n * 7919 + 1)};
  const double hue = n * 0.9;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      // Height of the horizon as a fraction from the top. The two waves add at most 0.12 either
      // way, so it stays between 0.43 and 0.67.
      const double hill = 0.55 + 0.08 * std::sin(fx * 9 + hue) + 0.04 * std::sin(fx * 23 + 2 * hue);
      const bool ground = fy > hill;
      // In the sky the shade falls from 1 at the top edge, so it is brightest there; on the ground
      // it varies between 0.1 and 0.9 as a texture.
      const double shade =
          ground ? 0.5 + 0.4 * std::sin(fx * 40 + fy * 30) * std::cos(fy * 17) : 1 - fy;
      // The first of the four bytes is alpha, already 255 from the raster's fill, so writing
      // starts at the second, red.
      std::uint8_t* p = &raster.argb[(std::size_t(y) * w + x) * 4 + 1];
      // One value for all three channels, so the grain changes brightness and not colour. It is
      // drawn once per pixel in row order; another loop order would give another picture.
      const int g = grainAmplitude > 0 ? grain.Next(grainAmplitude) : 0;
      p[0] = Clamp((ground ? 60 + 50 * shade : 90 + 120 * shade) + 40 * std::sin(hue) + g);
      p[1] = Clamp((ground ? 110 + 60 * shade : 140 + 90 * shade) + g);
      p[2] = Clamp((ground ? 40 + 30 * shade : 200 + 55 * shade) + 40 * std::cos(hue) + g);
    }
  }
  const rendivex::ByteStream jpeg = rendivex::EncodeJpeg(raster, 85);
  return std::string(jpeg.begin(), jpeg.end());
}

// Fills from x0, y0 up to but not including x1, y1, clipped to the image, so callers may pass
// rectangles that run over the edge. The colour is packed with red in the top byte and alpha in
// the lowest, and it replaces what was there without blending.
void FillRect(ppt::Image& img, int x0, int y0, int x1, int y1, std::uint32_t rgba) {
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
      p[0] = std::uint8_t(rgba >> 24), p[1] = std::uint8_t(rgba >> 16);
      p[2] = std::uint8_t(rgba >> 8), p[3] = std::uint8_t(rgba);
    }
}

// A 1920 x 1080 screenshot: a window with a title bar, a side bar, and rows
// of "text" (short dark bars) on flat colours.
std::string Screenshot(int n) {
  ppt::Image img{1920, 1080, std::vector<std::uint8_t>(std::size_t(1920) * 1080 * 4)};
  Grain grain{std::uint32_t(n + 11)};
  FillRect(img, 0, 0, 1920, 1080, 0xF4F4F6FF);
  // Takes n from the green byte, 0x3A: screenshot 2 gets 0x38. Up to 58 the subtraction borrows
  // nothing from red.
  FillRect(img, 0, 0, 1920, 48, 0x2B3A55FF - (std::uint32_t(n) << 16));
  FillRect(img, 0, 48, 320, 1080, 0xE1E5EEFF);
  for (int row = 0; row < 40; ++row) {
    const int y = 80 + row * 24;
    for (int x = 360; x < 1860;) {
      // The sum in brackets runs from 0 to 60, so a word is 20 to 140 pixels wide. One that starts
      // just before 1860 can pass the right edge at 1920, where FillRect cuts it.
      const int word = 20 + (grain.Next(30) + 30) * 2;
      FillRect(img, x, y, x + word, y + 12, row % 7 == 0 ? 0x1F5FBFFF : 0x303030FF);
      x += word + 12;
    }
    // Between 60 and 180 pixels wide, so a label ends at 204 at the latest, inside the 320-pixel
    // side bar.
    FillRect(img, 24, y, 24 + 120 + grain.Next(60), y + 12, 0x404850FF);
  }
  return ppt::EncodePng(img);
}

// A 1600 x 1000 diagram on a transparent ground: boxes joined by bars.
std::string Diagram(int n) {
  // The zeroed bytes are fully transparent pixels, which gives the diagram its ground; only the
  // rectangles below become opaque.
  ppt::Image img{1600, 1000, std::vector<std::uint8_t>(std::size_t(1600) * 1000 * 4)};
  const std::uint32_t colours[] = {0x4F81BDFF, 0xC0504DFF, 0x9BBB59FF, 0x8064A2FF};
  for (int i = 0; i < 4 + n; ++i) {
    // Three boxes to a row. For n from 0 to 2 there are 4 to 6 boxes in two rows; from n = 3 a
    // third row would start at 920 and be cut off at 1000.
    const int x = 80 + (i % 3) * 500, y = 80 + (i / 3) * 420;
    FillRect(img, x, y, x + 380, y + 260, colours[(i + n) % 4]);
    FillRect(img, x + 30, y + 100, x + 350, y + 120, 0xFFFFFFFF);
    // Fills the 120-pixel gap to the next column; the third column has none to its right.
    if (i % 3 != 2) FillRect(img, x + 380, y + 125, x + 500, y + 135, 0x404040FF);
  }
  return ppt::EncodePng(img);
}

// A 300 x 100 logo with soft edges.
std::string Logo() {
  ppt::Image img{300, 100, std::vector<std::uint8_t>(std::size_t(300) * 100 * 4)};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t(y) * 300 + x) * 4];
      const double dx = (x - 150) / 150.0, dy = (y - 50) / 50.0;
      p[0] = 200, p[1] = 60, p[2] = 30;
      // Opaque near the centre, where 255 * 1.2 is clamped to 255, and fading from a fifth of the
      // way out. The middle of the left edge gets 255 * 0.2 = 51, and the corners come out
      // negative and clamp to 0.
      p[3] = Clamp(255 * (1.2 - std::sqrt(dx * dx + dy * dy)));
    }
  return ppt::EncodePng(img);
}

// Takes points, where the function of the same name in the testing namespace takes EMU: a width of
// 960 becomes 12192000. Fractions of an EMU are cut off.
std::string Xfrm(double x, double y, double w, double h) {
  return t::Xfrm(static_cast<long long>(x * kEmuPerPoint), static_cast<long long>(y * kEmuPerPoint),
                 static_cast<long long>(w * kEmuPerPoint),
                 static_cast<long long>(h * kEmuPerPoint));
}

// The crop goes between the blip and the stretch because the schema fixes that order of children.
// The rid must match an ImageRel in the same slide's relationships.
std::string Picture(int id, const std::string& name, const std::string& rid, double x, double y,
                    double w, double h, const std::string& crop = {}) {
  return t::ShapeEl("pic", id, name, "",
                    "<p:blipFill><a:blip r:embed=\"" + rid + "\"/>" + crop +
                        "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
                        Xfrm(x, y, w, h) + "<a:prstGeom prst=\"rect\"/></p:spPr>");
}

// The lines go into the XML as they are, so they must not contain characters that need escaping,
// such as an ampersand.
std::string Paragraphs(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines)
    out += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + l + "</a:t></a:r></a:p>";
  return out;
}

// The shape properties are left empty, so the title takes its position and size from the layout's
// title placeholder.
std::string Title(int id, const std::string& text) {
  return t::ShapeEl("sp", id, "Title " + std::to_string(id), "<p:ph type=\"title\"/>",
                    "<p:spPr/><p:txBody><a:bodyPr/>" + Paragraphs({text}) + "</p:txBody>");
}

std::string TextBox(int id, double x, double y, double w, double h,
                    const std::vector<std::string>& lines) {
  return t::ShapeEl(
      "sp", id, "TextBox " + std::to_string(id), "",
      "<p:spPr>" + Xfrm(x, y, w, h) +
          "<a:prstGeom prst=\"rect\"/></p:spPr><p:txBody><a:bodyPr wrap=\"square\"/>" +
          Paragraphs(lines) + "</p:txBody>");
}

// One slide's shapes and its relationships beyond its layout.
struct SlideParts {
  std::string shapes, rels;
};

// Takes rId1 on each slide, which is why the slides number their pictures from rId2.
std::string LayoutRel() { return t::Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"); }

// A 16:9 presentation (960 x 540 points) of the slides and media parts,
// written to file.
void WriteDeck(const std::filesystem::path& file, const std::map<std::string, std::string>& media,
               const std::vector<SlideParts>& slides) {
  auto parts = t::MinimalParts();
  auto& pres = parts["ppt/presentation.xml"];
  // Widens the slide from 720 to 960 points and leaves the height alone. The 12 is the length of
  // the text replaced; if that text were absent, replace would throw out_of_range.
  pres.replace(pres.find("cx=\"9144000\""), 12, "cx=\"12192000\"");
  // The relationships gathered here replace the package's whole part further down, so the master
  // has to be listed again.
  std::string ids, presRels = t::Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml");
  std::string types =
      "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>";
  for (const auto& [name, bytes] : media) parts["ppt/media/" + name] = bytes;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    parts["ppt/slides/slide" + n + ".xml"] = t::Slide(slides[i].shapes);
    parts["ppt/slides/_rels/slide" + n + ".xml.rels"] = t::Rels(LayoutRel() + slides[i].rels);
    // Slide ids must be unique and at least 256, hence the start at 300. The prefix rIdS keeps
    // slide relationships clear of the master's rId1. A slide must be in this list, in the
    // relationships and in the content types to be part of the deck.
    ids += "<p:sldId id=\"" + std::to_string(300 + i) + "\" r:id=\"rIdS" + n + "\"/>";
    presRels += t::Rel("rIdS" + n, "slide", "slides/slide" + n + ".xml");
    types +=
        "<Override PartName=\"/ppt/slides/slide" + n +
        ".xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>";
  }
  const auto a = pres.find("<p:sldIdLst>"), b = pres.find("</p:sldIdLst>");
  // Replaces the opening element and the slides it listed, and keeps the closing one, so the new
  // text has to open the list again.
  pres.replace(a, b - a, "<p:sldIdLst>" + ids);
  parts["ppt/_rels/presentation.xml.rels"] = t::Rels(presRels);
  auto& ct = parts["[Content_Types].xml"];
  ct.insert(ct.rfind("</Types>"), types);

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string zip = t::Zip(parts);
  out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
  // One check covers both steps: a file that could not be opened leaves the stream failed, and the
  // write then does nothing.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string ImageRel(const std::string& id, const std::string& media) {
  return t::Rel(id, "image", "../media/" + media);
}

}  // namespace

void WritePictureDeck(const std::filesystem::path& file) {
  std::map<std::string, std::string> media;
  for (int i = 0; i < kPhotos; ++i) media["photo" + std::to_string(i + 1) + ".jpeg"] = Photo(i);
  for (int i = 0; i < kScreenshots; ++i)
    media["screen" + std::to_string(i + 1) + ".png"] = Screenshot(i);
  for (int i = 0; i < kDiagrams; ++i)
    media["diagram" + std::to_string(i + 1) + ".png"] = Diagram(i);
  media["logo.png"] = Logo();

  std::vector<SlideParts> slides;
  for (int i = 0; i < kSlides; ++i) {
    const std::string n = std::to_string(i + 1);
    // The remainder picks the kind of slide and i / 3 counts within that kind: i = 18 is the
    // seventh photograph slide and wraps round to photo1.
    switch (i % 3) {
      case 0:  // a photograph over the whole slide (3:2 cropped to 16:9), a caption
        // At 960 points wide a 3:2 picture is 640 high, 100 more than the slide. Half of that is
        // 7.8125 percent at the top and at the bottom, written in thousandths of a percent as
        // 7813.
        slides.push_back(
            {Picture(2, "Photo", "rId2", 0, 0, 960, 540, "<a:srcRect t=\"7813\" b=\"7813\"/>") +
                 TextBox(3, 60, 440, 840, 60, {"Photograph " + n + ": where we work"}),
             ImageRel("rId2", "photo" + std::to_string((i / 3) % kPhotos + 1) + ".jpeg")});
        break;
      case 1:  // a screenshot with the logo
        // The frames keep the pictures' proportions: 1920 x 1080 pixels on 640 x 360 points, and
        // the 3:1 logo on 105 x 35.
        slides.push_back(
            {Title(2, "The tool, step " + n) +
                 Picture(3, "Screenshot", "rId2", 160, 130, 640, 360) +
                 Picture(4, "Logo", "rId3", 840, 480, 105, 35),
             ImageRel("rId2", "screen" + std::to_string((i / 3) % kScreenshots + 1) + ".png") +
                 ImageRel("rId3", "logo.png")});
        break;
      default:  // a diagram saved as a picture, with bullets
        slides.push_back(
            {Title(2, "How it fits together (" + n + ")") +
                 Picture(3, "Diagram", "rId2", 40, 130, 560, 350) +
                 TextBox(4, 620, 140, 300, 300,
                         {"Requests come in", "The service answers", "Reports go out weekly"}),
             ImageRel("rId2", "diagram" + std::to_string((i / 3) % kDiagrams + 1) + ".png")});
    }
  }
  WriteDeck(file, media, slides);
}

// The title slide is written whatever the count, and the loop adds the rest, so a slideCount of 1
// or less gives a deck of one slide.
void WritePhotoDeck(const std::filesystem::path& file, int slideCount) {
  std::map<std::string, std::string> media;
  // Draws a picture the first time its name is asked for and returns the name for use in a
  // relationship. Later calls with that name ignore the other arguments, so a name must stand for
  // one set of them.
  auto photo = [&](const std::string& name, int n, int w, int h, int grainAmplitude) {
    if (!media.count(name)) media[name] = Photo(n, w, h, grainAmplitude);
    return name;
  };
  std::vector<SlideParts> slides;
  slides.push_back({Title(2, "How we work, in pictures") +
                        TextBox(3, 120, 300, 720, 120, {"A year of the team", "Photographs"}),
                    {}});
  for (int i = 1; i < slideCount; ++i) {
    const std::string n = std::to_string(i + 1);
    switch (i % 3) {
      case 1:  // a camera photograph over the whole slide (3:2 cropped to 16:9), a caption
        // The name and the seed both come from i / 3 % 4, so at most four large pictures are drawn
        // however long the deck is: slide index 13 uses camera1 again.
        slides.push_back(
            {Picture(2, "Photo", "rId2", 0, 0, 960, 540, "<a:srcRect t=\"7813\" b=\"7813\"/>") +
                 TextBox(3, 60, 440, 840, 60, {"Photograph " + n + ": where we work"}),
             ImageRel("rId2", photo("camera" + std::to_string(i / 3 % 4 + 1) + ".jpeg",
                                    i / 3 % 4, 3000, 2000, 4))});
        break;
      case 2:  // a 4:3 photograph beside bullets, drawn smaller than its pixels
        // The number in the name grows with i, so each of these slides adds a picture of its own
        // and the file grows with slideCount. 1024 x 768 pixels keep their 4:3 shape in 480 x 360
        // points.
        slides.push_back(
            {Title(2, "On site, day " + n) + Picture(3, "Photo", "rId2", 440, 130, 480, 360) +
                 TextBox(4, 40, 140, 380, 300, {"Who came", "What we built", "What is next"}),
             ImageRel("rId2",
                      photo("site" + std::to_string(i / 3 + 1) + ".jpeg", 10 + i, 1024, 768, 8))});
        break;
      default:  // a photograph of screen size over the whole slide, a caption
        // 800 x 450 is already 16:9, so it fills the slide without a crop. The first slide of this
        // kind is i = 3, so the names start at screen1.
        slides.push_back(
            {Picture(2, "Photo", "rId2", 0, 0, 960, 540) +
                 TextBox(3, 60, 440, 840, 60, {"Photograph " + n + ": the people"}),
             ImageRel("rId2",
                      photo("screen" + std::to_string(i / 3) + ".jpeg", 40 + i, 800, 450, 8))});
    }
  }
  WriteDeck(file, media, slides);
}

}  // namespace tsy::bench
