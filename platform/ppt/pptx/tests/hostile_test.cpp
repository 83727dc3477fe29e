// Decks from elsewhere: numbers past any bound, pictures past the drawing
// surface's side limit, tag lists naming parts that are no tag list or that
// another owner holds, and decks that are links or read-only files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/package.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

namespace fs = std::filesystem;
using namespace pptx::testing;

namespace {

// Feeds the deck reader and writer awkward packages and checks that the model stays usable and the
// files on disk stay intact. The tests take the parts of a small deck as a map of part name to
// text, splice in the odd piece, zip it into a fresh temporary folder with Write and open it
// through Opened, which sets up its own application with the file handler installed. Tests about
// saving do so in an inner scope and then open the path anew, so what they compare comes from the
// disk and not from the first model.
struct Opened {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  // Declared after app, so it is released first and the deck goes before this object's hold on its
  // application.
  ppt::PresentationPtr p;
  explicit Opened(const fs::path& file) {
    pptx::InstallFileHandler(*app);
    p = app->PresentationsOpen(file, false, false);
  }
};

fs::path Write(const plx::TempDir& dir, const std::string& name,
               const std::map<std::string, std::string>& parts) {
  const fs::path path = dir.path() / name;
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value; after a failed
  // write the path is still returned.
  EXPECT_TRUE(plx::WriteFileAtomic(path, Zip(parts)));
  return path;
}

std::string TagList(const std::string& name, const std::string& value) {
  // Name and value go in unescaped, so callers must pass text without quotes, ampersands or angle
  // brackets.
  return std::string("<p:tagLst") + kNs + "><p:tag name=\"" + name + "\" val=\"" + value +
         "\"/></p:tagLst>";
}

// ---- Numbers ----------------------------------------------------------------------

std::string Sp(int id, const std::string& name, const std::string& sppr,
               const std::string& text = {}) {
  // sppr lands inside p:spPr but text follows it as a sibling, so it must be a whole p:txBody
  // element, or empty for a shape without text.
  return ShapeEl("sp", id, name, "", "<p:spPr>" + sppr + "</p:spPr>" + text);
}
std::string XfrmText(const std::string& x, const std::string& y, const std::string& cx,
                     const std::string& cy) {
  // The numbers come as text so that a test can write "nan" or "1e308", which no integer argument
  // could carry.
  return "<a:xfrm><a:off x=\"" + x + "\" y=\"" + y + "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm>";
}

TEST(PptxHostile, NumbersPastAnyBoundAreClampedWhereTheFileIsRead) {
  const std::string rect = "<a:prstGeom prst=\"rect\"/>";
  // 1e308 is finite as a double yet far past any 64-bit integer, and -9223372036854775808 is the
  // lowest 64-bit value, whose negation overflows. Both must be caught before a conversion, as
  // must nan and inf.
  const std::string body =
      "<p:txBody><a:bodyPr lIns=\"nan\" tIns=\"1e308\" rIns=\"-9223372036854775808\" bIns=\"inf\"/>"
      "<a:p><a:pPr marL=\"9223372036854775807\" indent=\"-inf\"><a:lnSpc><a:spcPct "
      "val=\"1e308\"/></a:lnSpc>"
      "<a:spcBef><a:spcPts val=\"nan\"/></a:spcBef><a:buSzPct val=\"inf\"/><a:buAutoNum "
      "type=\"arabicPeriod\" startAt=\"1e308\"/></a:pPr>"
      "<a:r><a:rPr sz=\"1e308\" baseline=\"nan\"/><a:t>Far</a:t></a:r></a:p></p:txBody>";
  // The stops also run downwards, inf before -1e308, so they are out of order as well as out of
  // range.
  const std::string gradient =
      "<a:gradFill><a:gsLst><a:gs pos=\"inf\"><a:srgbClr val=\"FF0000\"/></a:gs>"
      "<a:gs pos=\"-1e308\"><a:scrgbClr r=\"nan\" g=\"inf\" b=\"-inf\"/></a:gs></a:gsLst>"
      "<a:lin ang=\"1e308\"/></a:gradFill>";
  // The path's own width and height are 0, so scaling its points by box size over path size would
  // divide by zero. Its shape's box is 0 by 0 too.
  const std::string custom =
      "<a:custGeom><a:pathLst><a:path w=\"0\" h=\"0\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
      "<a:lnTo><a:pt x=\"1e308\" y=\"-9223372036854775808\"/></a:lnTo><a:lnTo><a:pt x=\"nan\" "
      "y=\"inf\"/></a:lnTo>"
      "</a:path></a:pathLst></a:custGeom>";
  // The child space is 1 by 0: one axis scales up enormously, the other would divide by zero. The
  // inner shape's x minus the child offset is the highest 64-bit value minus the lowest, which
  // overflows 64 bits.
  const std::string group =
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"20\" name=\"Flat "
      "group\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
      "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9223372036854775807\" cy=\"1e308\"/>"
      "<a:chOff x=\"-9223372036854775808\" y=\"0\"/><a:chExt cx=\"1\" "
      "cy=\"0\"/></a:xfrm></p:grpSpPr>" +
      Sp(21, "Inside", XfrmText("9223372036854775807", "1", "1e308", "1") + rect) + "</p:grpSp>";
  const std::string shapes =
      Sp(4, "Huge",
         XfrmText("9223372036854775807", "-9223372036854775808", "1e308", "inf") + rect +
             "<a:ln w=\"1e308\"/>",
         body) +
      Sp(5, "NaN", XfrmText("nan", "nan", "nan", "-nan") + rect + gradient) +
      Sp(6, "Freeform", XfrmText("0", "0", "0", "0") + custom) + group;
  plx::TempDir dir("hostile");
  Opened o(Write(dir, "numbers.pptx", MinimalParts(shapes)));
  ppt::Slide& slide = *o.p->Slides()(1);
  // The largest 32-bit count of EMUs, at 12700 to the point: about 169093.2 points.
  constexpr double kBound = 2147483647.0 / 12700;
  auto bounded = [&](double v) { return std::isfinite(v) && std::abs(v) <= kBound; };
  // A copy, so that adding group items below does not disturb the slide's own list while it is
  // walked. One level of groups is enough for this deck.
  std::vector<ppt::ShapePtr> all = slide.Shapes().list();
  for (auto& s : slide.Shapes().list())
    if (s->Type() == ppt::msoGroup)
      for (auto& item : s->GroupItems().list()) all.push_back(item);
  for (auto& s : all) {
    SCOPED_TRACE(s->Name());
    EXPECT_TRUE(bounded(s->Left()) && bounded(s->Top()) && bounded(s->Width()) &&
                bounded(s->Height()))
        << s->Left() << " " << s->Top() << " " << s->Width() << " " << s->Height();
    // Path points need only be finite; they are not held to kBound. The o here is an outline and
    // hides the opened deck.
    for (const auto& o : s->Path.outlines)
      for (const auto& step : o.steps)
        for (auto [x, y] : step.p) EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  }
  ppt::Shape& huge = *slide.Shapes().Item("Huge");
  ppt::TextFrame& frame = *huge.TextFrame();
  for (double m : {frame.MarginLeft, frame.MarginTop, frame.MarginRight, frame.MarginBottom})
    EXPECT_TRUE(bounded(m)) << m;
  auto run = frame.TextRange();
  // sz counts hundredths of a point, so the 4000 points allowed here match an sz of 400000.
  EXPECT_TRUE(std::isfinite(run.Font().Size) && run.Font().Size <= 4000) << run.Font().Size;
  EXPECT_TRUE(std::isfinite(run.ParagraphFormat().SpaceWithin));
  EXPECT_TRUE(std::isfinite(run.ParagraphFormat().SpaceBefore));
  EXPECT_TRUE(bounded(huge.Line().Weight));
  // The page draws and the shapes turn into pictures without overflow.
  const ppt::Image page = ppt::RenderPage(slide, 96, 72);
  EXPECT_EQ(page.width, 96);
  for (const char* name : {"Huge", "NaN", "Freeform"}) {
    SCOPED_TRACE(name);
    // The name is reused for each shape, but a refused export skips the read below, so an earlier
    // shape's picture is not taken for this one's.
    const fs::path file = dir.path() / "shape.png";
    // Only ComError counts as a refusal; another exception type escapes and fails the test.
    try {
      slide.Shapes().Item(name)->Export(file, ppt::ppShapeFormatPNG);
    } catch (const ppt::ComError&) {  // a shape with nothing to draw may refuse
      continue;
    }
    const auto back = ppt::ReadPng(file);
    ASSERT_TRUE(back);
    // At most 33554432 pixels, such as 8192 x 4096. The product is taken in double because two
    // large int sides could overflow.
    EXPECT_LE(double(back->width) * back->height, double(1 << 25));
  }
}

// ---- Pictures past the surface's side limit -----------------------------------------

void PutChunk(std::string& png, const char* type, const std::string& data) {
  // Big-endian, highest byte first: 40000 is 0x9C40 and goes out as 00 00 9C 40.
  const auto be = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<char>(v >> s));
  };
  // The length counts the data alone, while the checksum below covers the type and the data.
  be(static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  be(static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A grey RGBA PNG of that size, its rows compressed as they are made (a tall
// one is a few hundred kilobytes).
std::string TallPng(std::uint32_t width, std::uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (std::uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<char>(v >> s));
  // The length 5 is needed: without it the string would stop at the first zero byte and the header
  // would be three bytes short of its 13.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  PutChunk(png, "IHDR", ihdr);
  // Zeroed, so zlib uses its default allocators.
  z_stream z{};
  deflateInit(&z, 1);
  // One row serves the whole picture: a filter byte, then four bytes a pixel. At width 4 that is
  // 17 bytes, however tall the picture.
  std::string row(1 + width * 4, '\x80');
  row[0] = 0;
  // Pixel n takes bytes 1 + 4n to 4 + 4n, so its alpha is at 4, 8, 12 and so on.
  for (std::size_t a = 4; a < row.size(); a += 4) row[a] = '\xFF';
  std::string idat;
  char out[65536];
  // One pass more than there are rows: the last gives no input and only finishes the stream.
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    // A completely filled buffer may mean more output is waiting, so deflate is called again until
    // it leaves room.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", "");
  return png;
}

TEST(PptxHostile, PicturesPastTheSurfaceSideLimitAreDrawnShrunk) {
  struct Case {
    std::uint32_t width, height;
  };
  // One too tall, one too wide, and one of 2^24 rows, which unpacks to 268435456 bytes of pixels.
  for (const Case c : {Case{1, 40000}, Case{40000, 2}, Case{4, 16777216}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto parts = MinimalParts(
        Pic(10, "Tall", "", "<a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch>"));
    parts["ppt/media/tall.png"] = TallPng(c.width, c.height);
    // This replaces the slide's whole relationship part, so the link to its layout has to be given
    // again beside the picture's.
    parts["ppt/slides/_rels/slide1.xml.rels"] =
        Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
             Rel("rIdImg", "image", "../media/tall.png"));
    plx::TempDir dir("hostile");
    Opened o(Write(dir, "tall.pptx", parts));
    ppt::Slide& slide = *o.p->Slides()(1);
    ppt::Shape& pic = *slide.Shapes().Item("Tall");
    // The model still holds the file's full height, so the shrinking belongs to drawing and not to
    // loading.
    ASSERT_EQ(pic.picture_raw().height, static_cast<int>(c.height));
    // The picture (200 x 100 points at 100, 100 on a 720-point page) is drawn
    // grey where it stands.
    const ppt::Image page = ppt::RenderPage(slide, 720, 540);
    // At one pixel a point, (200, 150) lies inside the picture's 100 to 300 by 100 to 200; the
    // byte offset is (150 * 720 + 200) * 4 = 432800.
    const std::uint8_t* px = &page.rgba[(static_cast<std::size_t>(150) * 720 + 200) * 4];
    EXPECT_NEAR(px[0], 0x80, 2);
    EXPECT_NEAR(px[1], 0x80, 2);
    const fs::path file = dir.path() / "pic.png";
    pic.Export(file, ppt::ppShapeFormatPNG);
    const auto back = ppt::ReadPng(file);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->empty());
  }
}

// ---- Tag lists ---------------------------------------------------------------------

TEST(PptxHostile, TagListNamingAPartThatIsNoTagListIsNeverWrittenOver) {
  // The target is relative to the owner's folder: "slide1.xml" from slide 1 is
  // ppt/slides/slide1.xml, the slide itself.
  struct Case {
    const char* name;
    const char* rels_part;
    const char* target;
  };
  for (const Case c :
       {Case{"presentation names itself", "ppt/_rels/presentation.xml.rels", "presentation.xml"},
        Case{"presentation names a slide", "ppt/_rels/presentation.xml.rels", "slides/slide1.xml"},
        Case{"slide names itself", "ppt/slides/_rels/slide1.xml.rels", "slide1.xml"}}) {
    SCOPED_TRACE(c.name);
    auto parts = MinimalParts();
    const bool on_presentation = std::string_view(c.rels_part).starts_with("ppt/_rels");
    std::string& owner = parts[on_presentation ? "ppt/presentation.xml" : "ppt/slides/slide1.xml"];
    // The marker must be present, since inserting at npos throws std::out_of_range.
    if (on_presentation)
      owner.insert(owner.find("<p:defaultTextStyle>"),
                   "<p:custDataLst><p:tags r:id=\"rId9\"/></p:custDataLst>");
    else
      owner.insert(owner.find("</p:cSld>"),
                   "<p:custDataLst><p:tags r:id=\"rId9\"/></p:custDataLst>");
    std::string& rels = parts[c.rels_part];
    rels.insert(rels.find("</Relationships>"), Rel("rId9", "tags", c.target));
    plx::TempDir dir("hostile");
    const fs::path path = Write(dir, "deck.pptx", parts);
    {
      Opened o(path);
      // Both owners get a tag in each case, so the one with the bad link and the one without are
      // both written.
      o.p->Tags().Add("PUBLISH_TITLE", "Mine");
      o.p->Slides()(1)->Tags().Add("TESSALY_SLIDE_PAUSE", "2");
      o.p->Save();
    }
    const auto saved = pptx::Package::Open(path);
    // Read from the raw package: a tag list written over either part would have replaced its root
    // element.
    EXPECT_NE(saved.Read("ppt/presentation.xml").find("<p:presentation"), std::string::npos);
    EXPECT_NE(saved.Read("ppt/slides/slide1.xml").find("<p:sld"), std::string::npos);
    Opened again(path);
    EXPECT_EQ(again.p->Slides().Count(), 1);
    EXPECT_EQ(again.p->Tags().Item("PUBLISH_TITLE"), "Mine");
    EXPECT_EQ(again.p->Slides()(1)->Tags().Item("TESSALY_SLIDE_PAUSE"), "2");
  }
}

TEST(PptxHostile, ATagListSharedByTwoOwnersIsSplitAtTheSave) {
  auto parts = MinimalParts();
  std::string& pres = parts["ppt/presentation.xml"];
  pres.insert(pres.find("<p:defaultTextStyle>"),
              "<p:custDataLst><p:tags r:id=\"rId9\"/></p:custDataLst>");
  std::string& slide = parts["ppt/slides/slide1.xml"];
  slide.insert(slide.find("</p:cSld>"), "<p:custDataLst><p:tags r:id=\"rId9\"/></p:custDataLst>");
  std::string& prels = parts["ppt/_rels/presentation.xml.rels"];
  prels.insert(prels.find("</Relationships>"), Rel("rId9", "tags", "tags/tag1.xml"));
  std::string& srels = parts["ppt/slides/_rels/slide1.xml.rels"];
  // From ppt/slides this leads to the same ppt/tags/tag1.xml as the presentation's link.
  srels.insert(srels.find("</Relationships>"), Rel("rId9", "tags", "../tags/tag1.xml"));
  parts["ppt/tags/tag1.xml"] = TagList("SHARED", "1");
  plx::TempDir dir("hostile");
  const fs::path path = Write(dir, "shared.pptx", parts);
  {
    Opened o(path);
    // Only the deck's tags change; written into the common part, the new tag would show up on the
    // slide too.
    o.p->Tags().Add("PUBLISH_TITLE", "Deck only");
    o.p->Save();
  }
  Opened again(path);
  EXPECT_EQ(again.p->Tags().Item("PUBLISH_TITLE"), "Deck only");
  EXPECT_EQ(again.p->Tags().Item("SHARED"), "1");
  ppt::Tags& tags = again.p->Slides()(1)->Tags();
  EXPECT_EQ(tags.Item("PUBLISH_TITLE"), "");
  EXPECT_EQ(tags.Item("SHARED"), "1");
  // An absent tag reads as "", just like one with an empty value, so the count proves that nothing
  // was added.
  EXPECT_EQ(tags.Count(), 1);
}

// ---- The deck's file ----------------------------------------------------------------

TEST(PptxHostile, ASaveWritesThroughALinkAndLeavesAReadOnlyDeckAlone) {
  plx::TempDir dir("hostile");
  // A link: its target gets the tags, the link stays a link.
  const fs::path real = Write(dir, "real.pptx", MinimalParts());
  const fs::path link = dir.path() / "link.pptx";
  fs::create_symlink(real, link);
  {
    Opened o(link);
    o.p->Tags().Add("PUBLISH_TITLE", "Through");
    o.p->Save();
  }
  // is_symlink looks at the link itself. A save that renamed a new file onto this path would leave
  // a regular file here.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Opened(real).p->Tags().Item("PUBLISH_TITLE"), "Through");

  // A read-only deck opens read-only; a save is refused and the file stays.
  const fs::path locked = Write(dir, "locked.pptx", MinimalParts());
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = *plx::ReadFileBytes(locked);
  {
    Opened o(locked);
    EXPECT_TRUE(o.p->ReadOnly);
    // Tags can still be changed in memory; it is the save that is refused.
    o.p->Tags().Add("PUBLISH_TITLE", "Never");
    EXPECT_THROW(o.p->Save(), ppt::ComError);
    // Called directly, the writer refuses too, with its own exception type, so the protection does
    // not rest on Save alone.
    EXPECT_THROW(pptx::SavePresentation(*o.p, locked, nullptr), pptx::PackageError);
  }
  EXPECT_EQ(*plx::ReadFileBytes(locked), before);
  // The mode is compared as well, as a refused save must not leave the file writable.
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
