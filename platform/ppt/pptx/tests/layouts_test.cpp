// Layouts as model objects with their own shapes, fields that show the
// slide's number and date, transitions of newer programs, broken zip files.
#include <gtest/gtest.h>

#include <thread>

#include <filesystem>

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/ppt/fields.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

namespace fs = std::filesystem;
using namespace pptx::testing;

namespace {

const std::string kNumberField = "\xE2\x80\xB9#\xE2\x80\xBA";  // ‹#›

struct Opened {
  plx::TempDir dir{"pptx-layouts"};
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  explicit Opened(const std::map<std::string, std::string>& parts) {
    pptx::InstallFileHandler(*app);
    const fs::path file = dir.path() / "deck.pptx";
    EXPECT_TRUE(plx::WriteFileAtomic(file, Zip(parts)));
    p = app->PresentationsOpen(file, false, false);
  }
  ppt::Slide& Slide(int i) const { return *p->Slides()(i); }
};

std::string TextOf(const ppt::ShapePtr& s) { return s->TextFrame()->TextRange().Text(); }

ppt::ShapePtr PlaceholderOf(ppt::SlideBase& page, int type) {
  for (const auto& s : page.Shapes().list())
    if (s->is_placeholder_raw() && s->PlaceholderFormat().Type == type) return s;
  return nullptr;
}

// The colour at a point of the page (points), as drawn at 96 dpi.
std::int32_t ColourAt(const ppt::Image& img, double x, double y) {
  const auto px = static_cast<std::size_t>(y * ppt::kPixelsPerPoint) * img.width +
                  static_cast<std::size_t>(x * ppt::kPixelsPerPoint);
  const std::uint8_t* c = &img.rgba[px * 4];
  return ppt::RGB(c[0], c[1], c[2]);
}

// A fixed local time: Wednesday 16 December 2026, 16:35:07.
struct FixedClock {
  plx::FakeClock clock;
  FixedClock() {
    plx::LocalDateTime t;
    t.year = 2026, t.month = 12, t.day = 16, t.hour = 16, t.minute = 35, t.second = 7,
    t.weekday = 3;
    clock.SetLocal(t);
    plx::SetDefaultClock(&clock);
  }
  ~FixedClock() { plx::SetDefaultClock(nullptr); }
};

constexpr std::int32_t kRed = ppt::RGB(255, 0, 0), kGreen = ppt::RGB(0, 255, 0),
                       kBlue = ppt::RGB(0, 0, 255), kBlack = 0, kOrange = ppt::RGB(255, 128, 0);

// ---- Layouts ---------------------------------------------------------------------------

TEST(PptxLayoutObjects, LayoutsAreObjectsOfTheirMasterWithShapesAndBackgroundGraphics) {
  Opened o(LayoutArtParts());
  auto master = o.p->Designs(1)->SlideMaster();
  ASSERT_EQ(master->CustomLayoutCount(), 2);
  auto banded = master->CustomLayouts(1), own = master->CustomLayouts(2);
  EXPECT_EQ(banded->Name(), "Banded");
  EXPECT_EQ(own->Name(), "Own");
  EXPECT_EQ(own->Index(), 2);
  EXPECT_EQ(banded->MasterOf(), master.get());
  EXPECT_TRUE(banded->DisplayMasterShapes);
  EXPECT_FALSE(own->DisplayMasterShapes);
  // The layout's placeholder and its art, in the file's order.
  ASSERT_EQ(banded->Shapes().Count(), 3);
  EXPECT_TRUE(banded->Shapes()(1)->is_placeholder_raw());
  EXPECT_EQ(banded->Shapes()(2)->Name(), "Band");
  EXPECT_EQ(banded->Shapes()(2)->Fill().ForeColor.RGB, kRed);
  // Its placeholder without a box takes the master's.
  EXPECT_NEAR(banded->Shapes()(1)->Top(), 21.625, 1e-3);

  EXPECT_EQ(o.Slide(1).CustomLayout(), banded);
  EXPECT_EQ(o.Slide(2).CustomLayout(), own);
  EXPECT_TRUE(o.Slide(1).ShowsMasterShapes());
  // The layout hides the master's shapes, not its own; the slide's flag is its own.
  EXPECT_TRUE(o.Slide(2).DisplayMasterShapes);
  EXPECT_FALSE(o.Slide(2).ShowsMasterShapes());
  EXPECT_FALSE(o.Slide(3).DisplayMasterShapes);
}

TEST(PptxLayoutObjects, PlaceholdersTakeTheirBoxAndAnchorFromTheLayoutThenTheMaster) {
  Opened o(LayoutArtParts());
  auto title1 = PlaceholderOf(o.Slide(1), ppt::ppPlaceholderTitle);
  auto title2 = PlaceholderOf(o.Slide(2), ppt::ppPlaceholderTitle);
  ASSERT_TRUE(title1 && title2);
  // Slide 1: neither the slide nor its layout gives a box: the master's.
  EXPECT_NEAR(title1->Left(), 36, 1e-3);
  EXPECT_NEAR(title1->Top(), 21.625, 1e-3);
  EXPECT_NEAR(title1->Width(), 648, 1e-3);
  EXPECT_NEAR(title1->Height(), 90, 1e-3);
  // Slide 2: the layout's box and its text anchor.
  EXPECT_DOUBLE_EQ(title2->Left(), 50);
  EXPECT_DOUBLE_EQ(title2->Top(), 200);
  EXPECT_DOUBLE_EQ(title2->Width(), 620);
  EXPECT_DOUBLE_EQ(title2->Height(), 80);
  EXPECT_EQ(title2->TextFrame()->VerticalAnchor, ppt::msoAnchorMiddle);
  EXPECT_EQ(title1->TextFrame()->VerticalAnchor, ppt::msoAnchorTop);
  // The slide's placeholders without a box of their own take the master's by type.
  auto number = PlaceholderOf(o.Slide(1), ppt::ppPlaceholderSlideNumber);
  ASSERT_TRUE(number);
  EXPECT_DOUBLE_EQ(number->Left(), 600);
  EXPECT_DOUBLE_EQ(number->Top(), 490);
}

TEST(PptxLayoutObjects, SlidePicturesDrawTheLayoutsArtAboveTheMastersAndBelowTheSlides) {
  Opened o(LayoutArtParts());
  const ppt::Image one = ppt::RenderPage(o.Slide(1));
  EXPECT_EQ(ColourAt(one, 10, 110), kRed);     // the layout's band
  EXPECT_EQ(ColourAt(one, 350, 110), kBlack);  // the slide's box over it
  EXPECT_EQ(ColourAt(one, 30, 30), kBlue);     // the master's logo
  EXPECT_EQ(ColourAt(one, 70, 70), kGreen);    // the layout's square over the logo

  // A layout that hides the master's shapes shows its own.
  const ppt::Image two = ppt::RenderPage(o.Slide(2));
  EXPECT_EQ(ColourAt(two, 30, 30), ColourAt(one, 400, 300));  // the background, no logo
  EXPECT_EQ(ColourAt(two, 10, 460), kOrange);

  // A slide that hides its background graphics shows neither.
  const ppt::Image three = ppt::RenderPage(o.Slide(3));
  EXPECT_NE(ColourAt(three, 10, 110), kRed);
  EXPECT_NE(ColourAt(three, 30, 30), kBlue);
  EXPECT_NE(ColourAt(three, 70, 70), kGreen);
  EXPECT_EQ(ColourAt(three, 320, 320), kBlack);

  // The layout's picture: its art over the master's.
  const ppt::Image layout = ppt::RenderPage(*o.Slide(1).CustomLayout());
  EXPECT_EQ(ColourAt(layout, 70, 70), kGreen);
  EXPECT_EQ(ColourAt(layout, 30, 30), kBlue);
}

// ---- Fields ----------------------------------------------------------------------------

TEST(PptxFields, SlideNumberAndDateShowTheSlidesValuesWhereverTheyAreDrawn) {
  FixedClock fixed;
  Opened o(LayoutArtParts());
  auto master = o.p->Designs(1)->SlideMaster();
  // The master shows the field itself and today's date.
  EXPECT_EQ(TextOf(PlaceholderOf(*master, ppt::ppPlaceholderSlideNumber)), kNumberField);
  EXPECT_EQ(TextOf(PlaceholderOf(*master, ppt::ppPlaceholderDate)), "12/16/2026");
  // A slide's own placeholders: its number (the file's stale "‹#›" replaced)
  // and the date in the field's format.
  auto number1 = PlaceholderOf(o.Slide(1), ppt::ppPlaceholderSlideNumber);
  auto number2 = PlaceholderOf(o.Slide(2), ppt::ppPlaceholderSlideNumber);
  EXPECT_EQ(TextOf(number1), "1");
  EXPECT_EQ(TextOf(number2), "2");
  EXPECT_EQ(TextOf(PlaceholderOf(o.Slide(2), ppt::ppPlaceholderDate)), "December 16, 2026");
  ASSERT_EQ(number2->TextFrame()->body().fields.size(), 1u);
  EXPECT_EQ(number2->TextFrame()->body().fields[0].Type, ppt::kFieldSlideNumber);

  // Drawing a slide shows its number as it stands now.
  o.Slide(2).MoveTo(1);
  o.p->PageSetup().FirstSlideNumber = 10;
  ppt::RenderPage(o.Slide(1));
  EXPECT_EQ(TextOf(number2), "10");

  // A copy of the master's item pasted onto a slide shows that slide's number.
  PlaceholderOf(*master, ppt::ppPlaceholderSlideNumber)->Copy();
  auto pasted = o.Slide(2).Shapes().Paste().Item(1);
  EXPECT_EQ(TextOf(pasted), "11");
  // Typing over the field leaves plain text.
  pasted->TextFrame()->TextRange().SetText("Page");
  ppt::UpdateFields(o.Slide(2));
  EXPECT_EQ(TextOf(pasted), "Page");
}

TEST(PptxFields, AMastersFieldIsDrawnWithTheSlidesNumber) {
  Opened o(LayoutArtParts());
  auto master = o.p->Designs(1)->SlideMaster();
  ppt::Slide& slide = o.Slide(3);
  slide.DisplayMasterShapes = true;
  slide.SetCustomLayout(nullptr);
  while (slide.Shapes().Count() > 0) slide.Shapes()(1)->Delete();
  auto box = master->Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 300, 300, 200, 60);
  box->TextFrame()->TextRange().SetText("Page " + kNumberField);
  auto& body = box->TextFrame()->body();
  body.fields.assign(body.chars.size(), {});
  std::fill(body.fields.begin() + 5, body.fields.end(), ppt::TextField{ppt::kFieldSlideNumber});
  const ppt::Image with_field = ppt::RenderPage(slide);
  EXPECT_EQ(TextOf(box), "Page " + kNumberField);  // the master keeps its field

  // The same box on the slide, typed "Page 3", draws the same picture.
  box->Copy();
  box->Delete();
  auto typed = slide.Shapes().Paste().Item(1);
  typed->TextFrame()->body().fields.clear();
  typed->TextFrame()->TextRange().SetText("Page 3");
  const ppt::Image typed_in = ppt::RenderPage(slide);
  EXPECT_TRUE(with_field.rgba == typed_in.rgba);
}

TEST(PptxFields, DateFormats) {
  plx::LocalDateTime t;
  t.year = 2026, t.month = 3, t.day = 5, t.hour = 9, t.minute = 4, t.second = 7, t.weekday = 4;
  const std::pair<int, const char*> cases[] = {
      {1, "3/5/2026"},
      {2, "Thursday, March 05, 2026"},
      {3, "5 March 2026"},
      {4, "March 5, 2026"},
      {5, "5-Mar-26"},
      {6, "March 26"},
      {7, "Mar-26"},
      {8, "3/5/2026 9:04 AM"},
      {9, "3/5/2026 9:04:07 AM"},
      {10, "9:04"},
      {11, "9:04:07"},
      {12, "9:04 AM"},
      {13, "9:04:07 AM"},
      {0, "3/5/2026"},
  };
  for (const auto& [format, text] : cases)
    EXPECT_EQ(ppt::FormatDateField(format, t), text) << format;
  t.hour = 0;
  EXPECT_EQ(ppt::FormatDateField(12, t), "12:04 AM");
  t.hour = 23;
  EXPECT_EQ(ppt::FormatDateField(13, t), "11:04:07 PM");
}

// ---- Transitions -----------------------------------------------------------------------

TEST(PptxTransitions, NewerTransitionsBecomeTheNearestTheModelHasWithALoss) {
  const std::string mc =
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\""
      " xmlns:p15=\"http://schemas.microsoft.com/office/powerpoint/2012/main\""
      " xmlns:p159=\"http://schemas.microsoft.com/office/powerpoint/2015/09/main\"";
  auto alternate = [&](const std::string& requires_ns, const std::string& effect, bool fallback) {
    return "<mc:AlternateContent" + mc + "><mc:Choice Requires=\"" + requires_ns +
           "\"><p:transition spd=\"slow\" p14:dur=\"2000\" advTm=\"4000\">" + effect +
           "</p:transition></mc:Choice>" +
           (fallback ? "<mc:Fallback><p:transition spd=\"slow\" "
                       "advTm=\"4000\"><p:fade/></p:transition></mc:Fallback>"
                     : "") +
           "</mc:AlternateContent>";
  };
  struct Case {
    const char* name;
    std::string xml;
    std::int32_t effect;
    const char* loss;  // "" for none
    const char* shown;  // the effect the loss names
  };
  const Case cases[] = {
      {"vortex", alternate("p14", "<p14:vortex dir=\"r\"/>", true), ppt::ppEffectDissolve, "vortex",
       "Dissolve"},
      {"morph", alternate("p159", "<p159:morph option=\"byObject\"/>", true), ppt::ppEffectFade,
       "morph", "Fade"},
      {"curtains", alternate("p15", "<p15:prstTrans prst=\"curtains\"/>", false), ppt::ppEffectFade,
       "prstTrans", "Fade"},
      {"doors", alternate("p14", "<p14:doors dir=\"horz\"/>", true),
       ppt::ppEffectSplitHorizontalOut, "doors", "Split Horizontal Out"},
      {"push", "<p:transition spd=\"slow\" advTm=\"4000\"><p:push dir=\"u\"/></p:transition>",
       ppt::ppEffectCoverUp, "push", "Cover Up"},
      {"fade", "<p:transition spd=\"slow\" advTm=\"4000\"><p:fade/></p:transition>",
       ppt::ppEffectFade, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parts = MinimalParts();
    parts["ppt/slides/slide1.xml"] = Slide({}, c.xml);
    Opened o(parts);
    const auto& tr = o.Slide(1).SlideShowTransition();
    EXPECT_EQ(tr.EntryEffect, c.effect);
    EXPECT_EQ(tr.Speed, 1);
    EXPECT_TRUE(tr.AdvanceOnTime);
    EXPECT_DOUBLE_EQ(tr.AdvanceTime, 4);
    const auto& losses = o.Slide(1).Losses();
    if (*c.loss) {
      ASSERT_EQ(losses.size(), 1u);
      EXPECT_NE(losses[0].find(c.loss), std::string::npos) << losses[0];
      EXPECT_TRUE(losses[0].ends_with("shown as the nearest the model has, \"" +
                                      std::string(c.shown) + "\""))
          << losses[0];
    } else {
      EXPECT_TRUE(losses.empty());
    }
  }
}

// ---- Broken packages -------------------------------------------------------------------

TEST(PptxZip, ABrokenZipIsReportedWithLibzipsReason) {
  const std::string good = Zip(MinimalParts());
  const std::string cut = good.substr(0, good.size() / 2);  // a download cut short
  std::string corrupt = good;
  // The first entry's compressed data ([Content_Types].xml) overwritten.
  for (std::size_t i = 60; i < 90; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  std::string inconsistent = good;
  inconsistent.erase(200, 300);  // entries' data taken out, the directory kept
  const std::pair<std::string, std::string> cases[] = {
      {"this is plain text, not a package", "not a zip package: not a zip archive"},
      {cut, "not a zip package: not a zip archive"},
      {inconsistent, "the zip package is damaged (zip archive inconsistent)"},
      {corrupt, "part [Content_Types].xml is damaged ("},
  };
  for (const auto& [bytes, message] : cases) {
    plx::TempDir dir("pptx-zip");
    const fs::path file = dir.path() / "broken.pptx";
    ASSERT_TRUE(plx::WriteFileAtomic(file, bytes));
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    try {
      app->PresentationsOpen(file, false, false);
      ADD_FAILURE() << "opened";
    } catch (const ppt::ComError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      std::printf("%s\n", e.what());
    }
  }
}

// A part's first bytes, and a part read on another thread while the package
// goes on being read on its own: the same bytes as Read, and a damaged part
// is damaged for both.
TEST(PptxZip, PrefixesAndDetachedReadersReadWhatReadReads) {
  std::map<std::string, std::string> parts = MinimalParts();
  std::string big;
  for (int i = 0; big.size() < 200000; ++i) big += "row " + std::to_string(i * 7919 % 1000) + "\n";
  parts["ppt/media/big.bin"] = big;
  const pptx::Package good = pptx::Package::FromBytes(Zip(parts), "good.pptx");
  EXPECT_EQ(good.ReadPrefix("ppt/media/big.bin", 1000), big.substr(0, 1000));
  EXPECT_EQ(good.ReadPrefix("ppt/media/big.bin", 1 << 20), big);
  std::string fromThread;
  std::thread reader([read = good.DetachedReader("ppt/media/big.bin"), &fromThread] {
    fromThread = read();
  });
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(good.Read("[Content_Types].xml").empty());
  reader.join();
  EXPECT_EQ(fromThread, big);
  EXPECT_EQ(good.Read("ppt/media/big.bin"), big);
  EXPECT_THROW(good.DetachedReader("ppt/media/none.bin"), pptx::PackageError);

  // The big part's compressed data overwritten just after its local header.
  std::string corrupt = Zip(parts);
  const std::size_t at = corrupt.find("ppt/media/big.bin") + 40;
  for (std::size_t i = at; i < at + 30; ++i) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  const pptx::Package damaged = pptx::Package::FromBytes(corrupt, "damaged.pptx");
  EXPECT_THROW(damaged.DetachedReader("ppt/media/big.bin")(), pptx::PackageError);
  EXPECT_THROW(damaged.Read("ppt/media/big.bin"), pptx::PackageError);
}

}  // namespace
