// The slide's own background picture and the master's slide-number, footer
// and date items pasted onto a slide.
#include "engine/slidemovie/slide_background.h"

#include <gtest/gtest.h>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

// Checks two operations that work on a live slide: CreateSlideBGJPEG draws the background into a
// picture file, and CopyMasterHeadersFooters pastes the master's items onto a slide and hands back
// the pasted shapes. The master tests follow one path: set the slide's switches with Show, fill
// the master's placeholders, copy, look at the handed-back shapes and their place in the stacking
// order, then delete them with Remove. Comparing shape ids before and after shows whether the
// slide is as it was. Faults set on the application make single steps fail.
const std::string kSlideNumberField = "\xE2\x80\xB9#\xE2\x80\xBA";  // ‹#›

// Gives the first placeholder of that kind in shape order, or null. The type is tested first, so
// PlaceholderFormat is read from placeholders only. Callers use the result without a null check
// and so rely on the master holding a footer, a date and a slide number.
ppt::ShapePtr Placeholder(ppt::SlideBase& page, int type) {
  for (const ppt::ShapePtr& s : page.Shapes().list())
    if (s->Type() == ppt::msoPlaceholder && s->PlaceholderFormat().Type == type) return s;
  return nullptr;
}

std::string TextOf(const ppt::ShapePtr& shape) { return shape->TextFrame()->TextRange().Text(); }

// The ids come in stacking order, so comparing two of these lists catches a reordered shape as
// well as an added or deleted one.
std::vector<std::int64_t> Ids(const ppt::Slide& slide) {
  std::vector<std::int64_t> ids;
  for (const ppt::ShapePtr& s : slide.Shapes().list()) ids.push_back(s->Id());
  return ids;
}

// ---- Background picture ----------------------------------------------------------------

class SlideBackgroundTest : public ::testing::Test {
 protected:
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  plx::TempDir dir{"background"};
};

TEST_F(SlideBackgroundTest, PictureHoldsTheBackgroundAloneAndTheSlideStays) {
  ppt::PresentationBuilder b(*app);
  b.Slide().Rect(0, 0, 720, 540).Fill(ppt::RGB(255, 0, 0));
  auto p = b.Slide().Build();
  // Both the red rectangle on the slide and this oval on the master span the page, so either would
  // show at the centre pixel if it were drawn into the picture.
  p->Designs(1)->SlideMaster()->Shapes().AddShape(ppt::msoShapeOval, 0, 0, 720, 540);
  ppt::Slide& slide = *p->Slides()(1);
  // Yellow set on the slide itself differs from the red rectangle above it, which lets the pixel
  // checks tell background from shape.
  slide.FollowMasterBackground = false;
  slide.Background().ForeColor.RGB = ppt::RGB(255, 255, 0);
  const fs::path file = dir.path() / "slide1.png";
  CreateSlideBGJPEG(&slide, file);
  const auto picture = ppt::ReadPng(file);
  ASSERT_TRUE(picture);
  // The 720 by 540 point page is drawn at 4/3: 720 × 4/3 = 960 and 540 × 4/3 = 720.
  EXPECT_EQ(picture->width, 960);
  EXPECT_EQ(picture->height, 720);
  for (auto [x, y] : {std::pair{480, 360}, {5, 5}, {950, 700}}) {
    // Pixels lie row by row at four bytes each. For (5, 5) the offset is (5 × 960 + 5) × 4 =
    // 19220.
    const std::uint8_t* px = &picture->rgba[(static_cast<std::size_t>(y) * 960 + x) * 4];
    EXPECT_EQ(ppt::RGB(px[0], px[1], px[2]), ppt::RGB(255, 255, 0)) << x << ", " << y;
  }
  // The picture is made from a duplicate of the slide. A count of two shows the duplicate is gone,
  // and the next two checks show that the source slide kept its visible shape and its master
  // setting.
  EXPECT_EQ(p->Slides().Count(), 2);
  EXPECT_TRUE(slide.Shapes()(1)->Visible());
  EXPECT_TRUE(slide.DisplayMasterShapes);

  // A slide without shapes gives its background as well.
  CreateSlideBGJPEG(p->Slides()(2).get(), dir.path() / "slide2.png");
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "slide2.png"));
}

TEST_F(SlideBackgroundTest, NoPictureWhenTheSlideCannotBeDrawn) {
  auto p = ppt::PresentationBuilder(*app).Slide().Rect(0, 0, 10, 10).Build();
  ppt::Slide& slide = *p->Slides()(1);
  // A null slide must return without writing a file or raising.
  CreateSlideBGJPEG(nullptr, dir.path() / "none.png");
  // Each fault strikes one call. The first leaves no duplicate to draw; the second strikes when
  // the duplicate already exists and has to be cleaned up.
  app->Faults().Fail("Slide.Duplicate", nullptr, 1);
  CreateSlideBGJPEG(&slide, dir.path() / "duplicate.png");
  app->Faults().Fail("Slide.Export", nullptr, 1);
  CreateSlideBGJPEG(&slide, dir.path() / "export.png");
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(p->Slides().Count(), 1);  // the duplicate was removed after the failed export
}

// ---- Master items -------------------------------------------------------------------------

class MasterItemsTest : public ::testing::Test {
 protected:
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  // Members are initialised in the order they are declared: app has to come before p, and p before
  // the two references that point into it.
  ppt::PresentationPtr p = ppt::PresentationBuilder(*app).Slide().Rect(100, 100, 50, 50).Build();
  ppt::Slide& slide = *p->Slides()(1);
  ppt::Master& master = *p->Designs(1)->SlideMaster();

  // Sets all three switches on each call, so a test does not depend on what an earlier step left
  // on.
  void Show(bool number, bool footer, bool date) {
    auto& hf = slide.HeadersFooters();
    hf.SlideNumber.Visible = number;
    hf.Footer.Visible = footer;
    hf.DateAndTime.Visible = date;
  }
  // Deletes what was handed back; the slide must then be as before.
  void Remove(const MasterItems& items) {
    // Items that were not copied are null and are skipped.
    for (const ppt::ShapePtr& s : {items.slideNumber, items.footer, items.date})
      if (s) s->Delete();
  }
};

TEST_F(MasterItemsTest, FooterAndFixedDateTextRule) {
  // kept says whether the copy stays on the slide; atBack says whether it ends up behind the
  // slide's own shape.
  struct Case {
    std::string text;
    bool kept;
    bool atBack;
  };
  // Blank text and a lone question mark, spaces aside, drop the copy. A single character sends it
  // to the back, and longer text stays in front. The é takes two bytes in UTF-8 yet counts as one
  // character, so the length is not a byte count.
  const Case cases[] = {
      {"", false, false},           {"   ", false, false}, {"?", false, false},
      {" ? ", false, false},        {"A", true, true},     {"\xC3\xA9", true, true},  // é
      {"Footer text", true, false},
  };
  Show(false, true, true);
  const auto before = Ids(slide);
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    Placeholder(master, ppt::ppPlaceholderFooter)->TextFrame()->TextRange().SetText(c.text);
    Placeholder(master, ppt::ppPlaceholderDate)->TextFrame()->TextRange().SetText(c.text);
    slide.HeadersFooters().DateAndTime.Text = "fixed";  // a fixed date is copied
    const MasterItems items = CopyMasterHeadersFooters(*p, slide);
    EXPECT_EQ(items.footer != nullptr, c.kept);
    EXPECT_EQ(items.date != nullptr, c.kept);
    EXPECT_EQ(items.slideNumber, nullptr);
    EXPECT_EQ(slide.Shapes().Count(), static_cast<int>(before.size()) + (c.kept ? 2 : 0));
    if (c.kept) {
      // Both behind the slide's own shape, or both above it (date pasted last).
      EXPECT_EQ(slide.Shapes()(c.atBack ? 3 : 1)->Id(), before[0]);
      // Position 1 is the back. With one shape of its own the slide is stacked date, footer, own
      // shape in the first case, and own shape, footer, date in the second.
      EXPECT_EQ(items.date->ZOrderPosition(), c.atBack ? 1 : 3);
    }
    Remove(items);
    EXPECT_EQ(Ids(slide), before);
  }
}

TEST_F(MasterItemsTest, SlideNumberPlaceholderOnlyWhenShownPlainFieldAlways) {
  Show(false, false, false);
  EXPECT_EQ(CopyMasterHeadersFooters(*p, slide).slideNumber, nullptr);
  Show(true, false, false);
  MasterItems items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.slideNumber, nullptr);
  // The master's placeholder holds the slide-number field: the copy shows the number.
  EXPECT_EQ(TextOf(Placeholder(master, ppt::ppPlaceholderSlideNumber)), kSlideNumberField);
  EXPECT_EQ(TextOf(items.slideNumber), "1");
  // The slide follows the master's background here, so the number goes right to the back, behind
  // the rectangle.
  EXPECT_EQ(items.slideNumber->ZOrderPosition(), 1);
  Remove(items);

  // A slide that holds its own slide-number placeholder shows its number
  // there: the master's is not pasted a second time (nor footer and date).
  Show(true, true, true);
  slide.HeadersFooters().DateAndTime.UseFormat = true;
  Placeholder(master, ppt::ppPlaceholderFooter)->TextFrame()->TextRange().SetText("Footer");
  Placeholder(master, ppt::ppPlaceholderDate)->TextFrame()->TextRange().SetText("12/16/2026");
  // Taken while the slide holds just its rectangle; the loop further down deletes from the front
  // until this count is reached again.
  const int before = slide.Shapes().Count();
  items = CopyMasterHeadersFooters(*p, slide);
  EXPECT_NE(items.slideNumber, nullptr);
  EXPECT_NE(items.footer, nullptr);
  EXPECT_NE(items.date, nullptr);
  Remove(items);
  for (int type : {ppt::ppPlaceholderSlideNumber, ppt::ppPlaceholderFooter, ppt::ppPlaceholderDate})
    slide.Shapes().AddPlaceholder(type, 0, 500, 100, 20)->TextFrame()->TextRange().SetText("own");
  items = CopyMasterHeadersFooters(*p, slide);
  EXPECT_EQ(items.slideNumber, nullptr);
  EXPECT_EQ(items.footer, nullptr);
  EXPECT_EQ(items.date, nullptr);
  // The three extra shapes are the slide's own placeholders, so nothing was pasted on top of them.
  EXPECT_EQ(slide.Shapes().Count(), before + 3);
  while (slide.Shapes().Count() > before) slide.Shapes()(slide.Shapes().Count())->Delete();
  Show(false, false, false);

  // A text box holding the field is no placeholder: copied to every slide.
  Placeholder(master, ppt::ppPlaceholderSlideNumber)->Delete();
  auto box = master.Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 600, 500, 100, 20);
  box->TextFrame()->TextRange().SetText("Page " + kSlideNumberField);
  Show(false, false, false);
  slide.FollowMasterBackground = false;  // one step above the slide's own background
  items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.slideNumber, nullptr);
  // With a single shape on the slide, position 2 is in front of it, where the copied placeholder
  // above went to position 1.
  EXPECT_EQ(items.slideNumber->ZOrderPosition(), 2);
  Remove(items);
}

TEST_F(MasterItemsTest, StarBecomesTheSlidesNumber) {
  // Six slides added to the one from the fixture make seven, so the expected number differs from
  // the first slide's.
  for (int i = 0; i < 6; ++i) p->Slides().Add(p->Slides().Count() + 1, ppt::ppLayoutBlank);
  ppt::Slide& seventh = *p->Slides()(7);
  seventh.HeadersFooters().SlideNumber.Visible = true;
  auto number = Placeholder(master, ppt::ppPlaceholderSlideNumber);
  number->TextFrame()->TextRange().SetText(kSlideNumberField + " *");
  MasterItems items = CopyMasterHeadersFooters(*p, seventh);
  ASSERT_NE(items.slideNumber, nullptr);
  // The number replaces the whole text, the field mark and the star together, and is not put in
  // beside them.
  EXPECT_EQ(TextOf(items.slideNumber), "7");
  Remove(items);
  number->TextFrame()->TextRange().SetText(kSlideNumberField);
  items = CopyMasterHeadersFooters(*p, seventh);
  // Without the star the copy's text still reads as the field mark, so it was the star that
  // brought in the plain number.
  EXPECT_EQ(TextOf(items.slideNumber), kSlideNumberField);
}

TEST_F(MasterItemsTest, UpdatingDateWhateverItsTextFixedDateOnlyWithText) {
  Show(false, false, true);
  auto date = Placeholder(master, ppt::ppPlaceholderDate);
  auto& dt = slide.HeadersFooters().DateAndTime;

  dt.UseFormat = true;
  date->TextFrame()->TextRange().SetText("12/16/26");
  MasterItems items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.date, nullptr);
  // An updating date goes to the back although its text is eight characters long; a fixed date of
  // that length would stay in front.
  EXPECT_EQ(items.date->ZOrderPosition(), 1);
  Remove(items);
  date->TextFrame()->TextRange().SetText("");
  EXPECT_EQ(CopyMasterHeadersFooters(*p, slide).date, nullptr);  // pasted and deleted again
  EXPECT_EQ(slide.Shapes().Count(), 1);

  dt.UseFormat = false;
  // For a fixed date the slide's own text decides whether a copy is made at all.
  dt.Text = "";
  EXPECT_EQ(CopyMasterHeadersFooters(*p, slide).date, nullptr);  // nothing to show: not copied
  dt.Text = "Spring 2026";
  // The pasted copy carries the master's text, which has to be filled too or the copy would be
  // dropped as blank.
  date->TextFrame()->TextRange().SetText("Spring 2026");
  items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.date, nullptr);
  Remove(items);
}

TEST_F(MasterItemsTest, ItemsComeFromTheMasterBehindTheSlide) {
  Show(false, true, false);
  Placeholder(master, ppt::ppPlaceholderFooter)
      ->TextFrame()
      ->TextRange()
      .SetText("From the slide master");
  slide.SetLayout(ppt::ppLayoutTitle);
  MasterItems items = CopyMasterHeadersFooters(*p, slide);  // no title master: the slide master's
  ASSERT_NE(items.footer, nullptr);
  EXPECT_EQ(TextOf(items.footer), "From the slide master");
  Remove(items);

  // Once the design has a title master, the same title-layout slide takes its footer from there
  // instead of from the slide master.
  auto title = p->Designs(1)->AddTitleMaster();
  title->Shapes()
      .AddPlaceholder(ppt::ppPlaceholderFooter, 0, 500, 200, 20)
      ->TextFrame()
      ->TextRange()
      .SetText("From the title master");
  items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.footer, nullptr);
  EXPECT_EQ(TextOf(items.footer), "From the title master");
  Remove(items);

  // A layout that cannot be read is no title layout.
  app->Faults().Fail("Slide.Layout", &slide);
  // The title master still exists and the layout is unchanged, so it is the failed read alone that
  // leads back to the slide master.
  items = CopyMasterHeadersFooters(*p, slide);
  ASSERT_NE(items.footer, nullptr);
  EXPECT_EQ(TextOf(items.footer), "From the slide master");
  Remove(items);
}

TEST_F(MasterItemsTest, FailingStepsLeaveTheSlideAsItWas) {
  Show(true, true, true);
  Placeholder(master, ppt::ppPlaceholderFooter)->TextFrame()->TextRange().SetText("Footer");
  slide.HeadersFooters().DateAndTime.Text = "Today";
  const auto before = Ids(slide);

  // Settings that cannot be read show nothing.
  app->Faults().Fail("Slide.HeadersFooters", &slide);
  MasterItems items = CopyMasterHeadersFooters(*p, slide);
  EXPECT_EQ(items.slideNumber, nullptr);
  EXPECT_EQ(items.footer, nullptr);
  EXPECT_EQ(items.date, nullptr);
  EXPECT_EQ(Ids(slide), before);
  // Cleared between the cases so that each fault is seen on its own.
  app->Faults().Clear();

  // A copy that fails pastes nothing (not the clipboard's older content).
  app->Faults().Fail("Shape.Copy");
  items = CopyMasterHeadersFooters(*p, slide);
  EXPECT_EQ(items.footer, nullptr);
  EXPECT_EQ(Ids(slide), before);
  app->Faults().Clear();

  // A copy whose text cannot be read is handed back as pasted.
  app->Faults().Fail("TextRange.TrimText");
  items = CopyMasterHeadersFooters(*p, slide);
  EXPECT_NE(items.footer, nullptr);
  app->Faults().Clear();
  // The faults are lifted before the deletion, so the id check judges the copy and not a disturbed
  // clean-up.
  Remove(items);
  EXPECT_EQ(Ids(slide), before);
}

}  // namespace
}  // namespace tsy::testing
