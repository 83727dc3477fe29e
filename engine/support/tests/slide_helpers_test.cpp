/*
 * Exercises the helpers that measure, order, read, copy and script the shapes of a slide, on decks
 * put together by the builder. Table tests run their cases through one shared application with a
 * new deck for each, so a version set for one case has to be put back before the next. Failures
 * come from named faults: some helpers let them through, some return what they had reached, and
 * those that change the deck must leave the state StateOf recorded. The last part compiles a
 * generated script to prove that tag values stay plain data.
 */
#include "engine/support/slide_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/ppt/builder.h"
#include "swfwriter/ascompiler/ascompiler.h"

namespace tsy {
namespace {

using ppt::PresentationBuilder;

// What a failed step must leave as it was: per slide, the shapes' names and
// visibility in z order.
using DeckState = std::vector<std::vector<std::pair<std::string, bool>>>;

// Comparing two states also compares the number of slides and the order of shapes, so a slide or
// pasted shape left behind shows up. Text, position and size are not recorded, so a change to
// those passes unseen.
DeckState StateOf(ppt::Presentation& p) {
  DeckState state;
  for (const auto& slide : p.Slides().list()) {
    auto& shapes = state.emplace_back();
    for (const auto& s : slide->Shapes().list()) shapes.emplace_back(s->Name(), s->visible_geom());
  }
  return state;
}

// Paragraphs count from 1 while the vector counts from 0. Paragraphs beyond the end of the list
// keep the level they have, so an empty list changes nothing.
void SetParagraphLevels(ppt::Shape& shape, const std::vector<int>& levels) {
  auto text = shape.TextFrame()->TextRange();
  for (std::size_t i = 0; i < levels.size(); ++i)
    text.Paragraphs(static_cast<int>(i) + 1).SetIndentLevel(levels[i]);
}

ppt::Image OnePixel() { return ppt::Image{1, 1, {0, 0, 0, 255}}; }

class SlideHelpersTest : public ::testing::Test {
 protected:
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
};

// ---- GetShapeVisualBounds ------------------------------------------------------------------

struct BoundsCase {
  const char* name;
  int autoShape;
  // Where a callout's tip lies, x then y, as fractions of the shape's width and height from its
  // left and top edge: 0.5 is the middle, a negative value lies outside.
  std::vector<double> adjustments;
  bool hflip, vflip;
  bool shadow;
  // Shadow offsets, applied only when shadow is true.
  double dx, dy;
  // Left, top, right and bottom, then an x and a y shift. For callouts the shift is the shape's
  // centre less the centre of the bounds.
  VisualBounds expected;
};

// The shape spans 50 to 150 across and 40 to 100 down. A tip at -0.5 lies at 50 - 0.5 * 100 = 0,
// so the bounds run from 0 to 150 with centre 75, and the shift is 100 - 75 = 25. Flipped, the tip
// lies at 200, the centre is 125 and the shift -25. With a shadow the shift is minus half the
// offset: dx -6 gives 3 and dy 4 gives -2.
TEST_F(SlideHelpersTest, VisualBoundsTable) {
  const BoundsCase cases[] = {
      {.name = "rectangle",
       .autoShape = ppt::msoShapeRectangle,
       .adjustments = {},
       .hflip = false,
       .vflip = false,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {50, 40, 150, 100, 0, 0}},
      {.name = "callout to the left",
       .autoShape = ppt::msoShapeRectangularCallout,
       .adjustments = {-0.5, 0.5},
       .hflip = false,
       .vflip = false,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {0, 40, 150, 100, 25, 0}},
      {.name = "flipped callout reaches right",
       .autoShape = ppt::msoShapeRectangularCallout,
       .adjustments = {-0.5, 0.5},
       .hflip = true,
       .vflip = false,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {50, 40, 200, 100, -25, 0}},
      {.name = "callout above",
       .autoShape = ppt::msoShapeRectangularCallout,
       .adjustments = {0.5, -0.25},
       .hflip = false,
       .vflip = false,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {50, 25, 150, 100, 0, 7.5f}},
      {.name = "flipped callout below",
       .autoShape = ppt::msoShapeRectangularCallout,
       .adjustments = {0.5, -0.25},
       .hflip = false,
       .vflip = true,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {50, 40, 150, 115, 0, -7.5f}},
      {.name = "one adjustment is never widened",
       .autoShape = ppt::msoShapeRoundedRectangle,
       .adjustments = {-0.5},
       .hflip = false,
       .vflip = false,
       .shadow = false,
       .dx = 0,
       .dy = 0,
       .expected = {50, 40, 150, 100, 0, 0}},
      {.name = "shadow to the left and down",
       .autoShape = ppt::msoShapeRectangle,
       .adjustments = {},
       .hflip = false,
       .vflip = false,
       .shadow = true,
       .dx = -6,
       .dy = 4,
       .expected = {44, 40, 156, 104, 3, -2}},
      {.name = "shadow to the right",
       .autoShape = ppt::msoShapeRectangle,
       .adjustments = {},
       .hflip = false,
       .vflip = false,
       .shadow = true,
       .dx = 6,
       .dy = -4,
       .expected = {50, 36, 156, 104, -3, 2}},
  };
  for (const BoundsCase& c : cases) {
    PresentationBuilder b(*app_);
    b.Slide().AddShape(c.autoShape, 50, 40, 100, 60);
    ppt::Shape& shape = b.shape();
    // Replaces the whole list, so the values the new shape came with do not matter and a rectangle
    // is tested with none.
    shape.Adjustments().values() = c.adjustments;
    shape.SetHorizontalFlip(c.hflip);
    shape.SetVerticalFlip(c.vflip);
    if (c.shadow) b.Shadow(c.dx, c.dy, 0);
    EXPECT_EQ(GetShapeVisualBounds(shape), c.expected) << c.name;
  }
}

// The helper reads the count first and then the values one by one, and these tests depend on that
// order. A failure at the count gives -1, so it differs from a shape with no adjustments.
TEST_F(SlideHelpersTest, AdjustmentCountStopsAtTheFirstUnreadableValue) {
  PresentationBuilder b(*app_);
  b.Slide().AddShape(ppt::msoShapeRectangularCallout, 0, 0, 10, 10);
  ppt::Shape& shape = b.shape();
  EXPECT_EQ(GetAdjustmentCount(shape), 2);
  app_->Faults().Fail("Shape.Adjustments", &shape, 1);
  EXPECT_EQ(GetAdjustmentCount(shape), -1) << "the count itself cannot be read";
  app_->Faults().Clear();
  // Two reads pass, the count and the first value, and the third fails, which leaves 1. Reading
  // the adjustments one more time in the helper would shift the failure to another value.
  app_->Faults().Fail("Shape.Adjustments", &shape, 1, /*skip=*/2);
  EXPECT_EQ(GetAdjustmentCount(shape), 1) << "the second value cannot be read";
}

// No partial bounds are returned: the caller has to expect the error.
TEST_F(SlideHelpersTest, VisualBoundsLetAFailingReadThrough) {
  PresentationBuilder b(*app_);
  b.Slide().Rect(0, 0, 10, 10);
  app_->Faults().Fail("Shape.Left");
  EXPECT_THROW(GetShapeVisualBounds(b.shape()), ppt::ComError);
}

// ---- Legacy builds -------------------------------------------------------------------------

struct BuildCase {
  const char* name;
  bool animate;
  bool picture;
  // Paragraphs are separated by a carriage return, so "a\rb\rc" has three. An empty text is not
  // set at all.
  std::string text;
  std::vector<int> levels;  // indent level per paragraph (1 when not given)
  // The deepest indent level that still builds on its own: 1 builds by first-level paragraphs, 16
  // shows the text in one step, and 0 gives no paragraph steps.
  int textLevel;
  bool animateBackground;
  // Sets fill and line together. With both invisible there is no background to see, so it adds no
  // step even when it is set to animate.
  bool fillAndLine;
  int expectedSteps;
  std::string expectedList97;  // TextBuildList before the 2002 version
};

// Steps are the paragraphs that build, plus one for an animated, visible background: three
// paragraphs with background give 3 + 1 = 4. The list holds paragraph numbers and leaves the
// background out, so a blank second paragraph gives ":1:3:" with its gap. Count and list can
// differ: when the first paragraph lies at level 2 and the text builds by level 1, there are three
// steps but the list starts at 2.
TEST_F(SlideHelpersTest, BuildStepsAndBuildListTable) {
  const BuildCase cases[] = {
      {.name = "not animated",
       .animate = false,
       .picture = false,
       .text = "a\rb",
       .levels = {},
       .textLevel = 1,
       .animateBackground = true,
       .fillAndLine = true,
       .expectedSteps = 0,
       .expectedList97 = ":"},
      {.name = "animated picture",
       .animate = true,
       .picture = true,
       .text = "",
       .levels = {},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 1,
       .expectedList97 = ":"},
      {.name = "three paragraphs and the background",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {},
       .textLevel = 1,
       .animateBackground = true,
       .fillAndLine = true,
       .expectedSteps = 4,
       .expectedList97 = ":1:2:3:"},
      {.name = "all levels at once",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {},
       .textLevel = 16,
       .animateBackground = true,
       .fillAndLine = true,
       .expectedSteps = 1,
       .expectedList97 = ":1:"},
      {.name = "background that does not animate",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 3,
       .expectedList97 = ":1:2:3:"},
      {.name = "no visible fill or line",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {},
       .textLevel = 1,
       .animateBackground = true,
       .fillAndLine = false,
       .expectedSteps = 3,
       .expectedList97 = ":1:2:3:"},
      {.name = "a blank paragraph",
       .animate = true,
       .picture = false,
       .text = "a\r  \rc",
       .levels = {},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 2,
       .expectedList97 = ":1:3:"},
      {.name = "deeper paragraphs build with their parent",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {1, 2, 1},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 2,
       .expectedList97 = ":1:3:"},
      {.name = "a deep first paragraph is shown whole",
       .animate = true,
       .picture = false,
       .text = "a\rb\rc",
       .levels = {2, 1, 1},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 3,
       .expectedList97 = ":2:3:"},
      {.name = "no text level",
       .animate = true,
       .picture = false,
       .text = "a\rb",
       .levels = {},
       .textLevel = 0,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 1,
       .expectedList97 = ":"},
      {.name = "empty frame with its background",
       .animate = true,
       .picture = false,
       .text = "",
       .levels = {},
       .textLevel = 1,
       .animateBackground = true,
       .fillAndLine = true,
       .expectedSteps = 1,
       .expectedList97 = ":"},
      {.name = "empty frame",
       .animate = true,
       .picture = false,
       .text = "",
       .levels = {},
       .textLevel = 1,
       .animateBackground = false,
       .fillAndLine = true,
       .expectedSteps = 0,
       .expectedList97 = ":"},
  };
  for (const BuildCase& c : cases) {
    PresentationBuilder b(*app_);
    b.Slide();
    if (c.picture) {
      b.Picture(OnePixel(), 0, 0, 10, 10);
    } else {
      b.Rect(0, 0, 100, 100);
      if (!c.text.empty()) b.Text(c.text);
      SetParagraphLevels(b.shape(), c.levels);
    }
    ppt::Shape& shape = b.shape();
    shape.Fill().Visible = c.fillAndLine;
    shape.Line().Visible = c.fillAndLine;
    auto& a = shape.AnimationSettings();
    a.Animate = c.animate;
    a.TextLevelEffect = c.textLevel;
    a.AnimateBackground = c.animateBackground;
    EXPECT_EQ(GetBuildStepCount(shape), c.expectedSteps) << c.name;
    app_->SetVersion("9.0");
    EXPECT_EQ(TextBuildList(shape), c.expectedList97) << c.name;
    // The application outlives the case; without this the next case would count its steps under
    // version 9.
    app_->SetVersion("10.0");
  }
}

// From version 10 on, the list does not depend on animation, so the same text gives the same list
// before and after Animate is set. A shape without text still gives the lone colon, not an empty
// string.
TEST_F(SlideHelpersTest, BuildListFrom2002ListsEveryParagraph) {
  PresentationBuilder b(*app_);
  b.Slide().TextBox(0, 0, 100, 40, "first\rsecond");
  EXPECT_EQ(TextBuildList(b.shape()), ":1:2:") << "not animated";
  b.shape().AnimationSettings().Animate = true;
  EXPECT_EQ(TextBuildList(b.shape()), ":1:2:");
  b.Rect(0, 0, 10, 10);
  EXPECT_EQ(TextBuildList(b.shape()), ":") << "no text";
}

TEST_F(SlideHelpersTest, BuildCountAndListKeepWhatTheyReachedWhenAReadFails) {
  PresentationBuilder b(*app_);
  b.Slide().Rect(0, 0, 100, 100).Text("a\rb\rc");
  ppt::Shape& shape = b.shape();
  auto& a = shape.AnimationSettings();
  a.Animate = true;
  a.TextLevelEffect = 1;
  a.AnimateBackground = true;
  // The older version is needed for the second half of the test, where the list goes by indent
  // levels and so runs into the fault.
  app_->SetVersion("9.0");
  // The indent level of the second paragraph cannot be read.
  app_->Faults().Fail("TextRange.IndentLevel", shape.TextFrame().get(), -1, /*skip=*/1);
  // Background 1 plus first paragraph 1 makes 2; the error ends the count but does not reach the
  // caller.
  EXPECT_EQ(GetBuildStepCount(shape), 2) << "background and the first paragraph";
  app_->Faults().Clear();
  // Armed again because the first run used up the one read that was to pass.
  app_->Faults().Fail("TextRange.IndentLevel", shape.TextFrame().get(), -1, /*skip=*/1);
  EXPECT_EQ(TextBuildList(shape), ":1:");
}

// Build order comes from AnimationOrder, not from the z order, so Logo comes first although it was
// added last, and Still is absent because it does not animate. Bullets has three paragraphs and so
// appears three times with the same values.
TEST_F(SlideHelpersTest, AnimationOrderRepeatsEachShapeOncePerBuildStep) {
  PresentationBuilder b(*app_);
  // The second in build order lies behind the first.
  b.Slide().Rect(0, 0, 100, 100).Name("Bullets").Text("a\rb\rc");
  {
    auto& a = b.shape().AnimationSettings();
    a.Animate = true;
    a.AnimationOrder = 2;
    a.TextLevelEffect = 1;
    a.AfterEffect = ppt::ppAfterEffectDim;
    a.DimColor.RGB = 0x123456;
  }
  b.Rect(0, 0, 10, 10).Name("Still");
  b.Picture(OnePixel(), 0, 0, 10, 10).Name("Logo");
  {
    auto& a = b.shape().AnimationSettings();
    a.Animate = true;
    a.AnimationOrder = 1;
    a.AfterEffect = ppt::ppAfterEffectHide;
  }
  const auto steps = GetAnimationOrder(b.slide());
  ASSERT_TRUE(steps);
  // The second value is the step's own code for the after-effect, 1 for dim and 2 for hide, with 0
  // when none was set. The third is the dim colour and is 0 for a shape that does not dim.
  const std::vector<BuildStep> expected = {
      {"Logo", 2, 0}, {"Bullets", 1, 0x123456}, {"Bullets", 1, 0x123456}, {"Bullets", 1, 0x123456}};
  EXPECT_EQ(*steps, expected);
}

// An empty list and no list mean different things: a slide without animated shapes gives an empty
// list, a failed read gives nullopt.
TEST_F(SlideHelpersTest, AnimationOrderEdges) {
  PresentationBuilder b(*app_);
  b.Slide();
  EXPECT_EQ(GetAnimationOrder(b.slide()), std::vector<BuildStep>{}) << "no shapes";
  // A group in front counts its items in the z order; the animated shape
  // behind it is still found.
  b.Rect(0, 0, 10, 10).Rect(20, 0, 10, 10).Group(2);
  b.Picture(OnePixel(), 0, 0, 10, 10).Name("Logo");
  b.shape().AnimationSettings().Animate = true;
  b.shape().AnimationSettings().AnimationOrder = 1;
  EXPECT_EQ(GetAnimationOrder(b.slide()), (std::vector<BuildStep>{{"Logo", 0, 0}}));
  app_->Faults().Fail("Shape.AnimationSettings");
  EXPECT_EQ(GetAnimationOrder(b.slide()), std::nullopt);
}

// ---- Slide text ----------------------------------------------------------------------------

TEST_F(SlideHelpersTest, AllSlideTextWalksShapesGroupsAndTables) {
  // Each piece of text is followed by one blank, and vertical tabs and paragraph ends inside it
  // become blanks too. Table cells are read row by row, and an empty cell still adds its blank.
  PresentationBuilder b(*app_);
  b.Slide().TextBox(0, 0, 100, 20, "Line\vbreak\rnext");
  b.Picture(OnePixel(), 0, 0, 10, 10);
  b.TextBox(0, 0, 50, 20, "in").TextBox(0, 0, 50, 20, "group").Group(2);
  b.Rect(0, 0, 10, 10);  // no text: nothing, not even a blank
  b.Table(2, 3, 0, 0, 300, 100);
  auto& table = b.shape().Table();
  table.Cell(1, 1)->TextFrame()->TextRange().SetText("r1c1");
  // A line feed on its own (text from elsewhere) goes.
  auto frame = table.Cell(2, 3)->TextFrame();
  frame->body().Replace(0, 0, u"a\nb", ppt::Font{});
  frame->Changed();
  // After r1c1 come five blanks: its own and those of the four empty cells (1,2), (1,3), (2,1) and
  // (2,2). The last cell then gives "ab" with the line feed dropped, and its blank.
  EXPECT_EQ(AllSlideText(b.slide()), "Line break next in group r1c1     ab ");
}

TEST_F(SlideHelpersTest, AllSlideTextPassesOverWhatCannotBeRead) {
  PresentationBuilder b(*app_);
  b.Slide().TextBox(0, 0, 100, 20, "one");
  // Kept here because the builder's current shape moves on with the next one added, and the faults
  // below must strike this shape alone.
  auto first = b.last_shape();
  b.TextBox(0, 0, 100, 20, "two");
  b.Table(1, 2, 0, 0, 100, 20);
  auto cell = b.shape().Table().Cell(1, 1);
  cell->TextFrame()->TextRange().SetText("cell");
  b.shape().Table().Cell(1, 2)->TextFrame()->TextRange().SetText("other");
  app_->Faults().Fail("Shape.HasTextFrame", first.get());
  app_->Faults().Fail("TextFrame.TextRange", cell->TextFrame().get());
  // The unreadable shape adds nothing; the unreadable cell still adds its blank.
  EXPECT_EQ(AllSlideText(b.slide()), "two  other ");
  app_->Faults().Clear();
  app_->Faults().Fail("Shape.Type", first.get());
  EXPECT_EQ(AllSlideText(b.slide()), "one two cell other ") << "an unknown type is a plain shape";
}

// ---- Contrast colours ------------------------------------------------------------------------

struct ContrastCase {
  const char* name;
  std::int32_t font;
  // Decides what lies behind the text: the shape's fill when it is visible, otherwise the slide's
  // background.
  bool shapeFill = false;
  std::int32_t fillColour = 0;
  int backgroundType = ppt::msoFillSolid;
  // Has no default, so cases with a visible fill name it too. They use white, which must then have
  // no influence.
  std::int32_t backgroundColour;
  std::int32_t expected;
};

// On a solid backing the answer equals neither the font's colour nor the backing's: black on white
// and white on black both give grey, while black on red gives white. The colour of a gradient is
// not counted: red on a gradient with colour 0 gives black, where red on solid black gives white.
TEST_F(SlideHelpersTest, ContrastColourTable) {
  constexpr std::int32_t kWhite = 0xFFFFFF, kGrey = 0x969696, kRed = ppt::RGB(255, 0, 0);
  const ContrastCase cases[] = {
      {.name = "black on a black fill",
       .font = 0,
       .shapeFill = true,
       .backgroundColour = kWhite,
       .expected = kWhite},
      {.name = "white on a white background",
       .font = kWhite,
       .backgroundColour = kWhite,
       .expected = kGrey},
      {.name = "coloured on a gradient",
       .font = kRed,
       .backgroundType = ppt::msoFillGradient,
       .backgroundColour = 0,
       .expected = 0},
      {.name = "black on white", .font = 0, .backgroundColour = kWhite, .expected = kGrey},
      {.name = "white on a black fill",
       .font = kWhite,
       .shapeFill = true,
       .backgroundColour = kWhite,
       .expected = kGrey},
      {.name = "white on a coloured fill",
       .font = kWhite,
       .shapeFill = true,
       .fillColour = kRed,
       .backgroundColour = kWhite,
       .expected = 0},
      {.name = "coloured on a black background",
       .font = kRed,
       .backgroundColour = 0,
       .expected = kWhite},
      {.name = "black on a coloured fill",
       .font = 0,
       .shapeFill = true,
       .fillColour = kRed,
       .backgroundColour = kWhite,
       .expected = kWhite},
  };
  for (const ContrastCase& c : cases) {
    PresentationBuilder b(*app_);
    b.Slide().Rect(0, 0, 100, 40).Text("link");
    // The slide needs a background of its own, or the type and colour set below would not be the
    // ones in effect.
    b.slide().FollowMasterBackground = false;
    b.slide().Background().Type = c.backgroundType;
    b.slide().Background().BackColor.RGB = c.backgroundColour;
    b.shape().Fill().Visible = c.shapeFill;
    b.shape().Fill().ForeColor.RGB = c.fillColour;
    auto range = b.shape().TextFrame()->TextRange();
    range.ModifyFont([&](ppt::Font& f) { f.Color.RGB = c.font; });
    EXPECT_EQ(GetContrastColor(range), c.expected) << c.name;
  }
}

// ---- Master artwork ----------------------------------------------------------------------------

class MasterArtworkTest : public SlideHelpersTest {
 protected:
  // Title-only layout: the master starts with nothing but placeholders, which NothingToPaste
  // relies on, so artwork is what a test adds itself.
  void SetUp() override {
    deck_ = b_.Slide(ppt::ppLayoutTitleOnly).Build();
    master_ = deck_->SlideMaster();
  }
  ppt::ShapePtr AddToMaster(const std::string& name, const std::string& text = {}) {
    auto s = master_->Shapes().AddShape(ppt::msoShapeRectangle, 10, 10, 50, 50);
    s->SetName(name);
    if (!text.empty()) s->TextFrame()->TextRange().SetText(text);
    return s;
  }
  ppt::Slide& slide() { return b_.slide(); }
  // Reads one level of the group. It uses each item's text frame unchecked, so it is meant for
  // groups of plain text shapes and not for nested groups.
  std::vector<std::string> Items(const ppt::ShapePtr& group) {
    std::vector<std::string> texts;
    for (const auto& s : group->GroupItems().list())
      texts.push_back(s->TextFrame()->TextRange().Text());
    return texts;
  }

  // Built from app_ of the base class, which exists before this member is initialised.
  PresentationBuilder b_{*app_};
  ppt::PresentationPtr deck_;
  std::shared_ptr<ppt::Master> master_;
};

// The group keeps the order the pieces had on the master, and the range returned holds the group,
// not its items. The slide gains one shape, on top of those already there.
TEST_F(MasterArtworkTest, TwoOrMorePiecesArePastedAsOneGroup) {
  AddToMaster("Band", "band");
  AddToMaster("Page", "Page \u2039#\u203A");  // the slide-number field stays on the master
  AddToMaster("Logo", "logo");
  const int before = slide().Shapes().Count();
  const ppt::ShapeRange pasted = NonPHMasterShapes(slide(), master_.get());
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted(1)->Type(), ppt::msoGroup);
  EXPECT_EQ(Items(pasted(1)), (std::vector<std::string>{"band", "logo"}));
  EXPECT_EQ(slide().Shapes().Count(), before + 1);
  EXPECT_EQ(slide().Shapes().list().back(), pasted(1));
}

// A single piece gets no group around it, so callers must be ready for a plain shape as well as a
// group.
TEST_F(MasterArtworkTest, OnePieceIsPastedAsItIs) {
  AddToMaster("Logo", "logo");
  const ppt::ShapeRange pasted = NonPHMasterShapes(slide(), master_.get());
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted(1)->Type(), ppt::msoAutoShape);
  EXPECT_EQ(pasted(1)->TextFrame()->TextRange().Text(), "logo");
}

// An empty range is the answer both when the master has no artwork and when there is no master;
// neither case may touch the slide.
TEST_F(MasterArtworkTest, NothingToPaste) {
  const DeckState before = StateOf(*deck_);
  EXPECT_EQ(NonPHMasterShapes(slide(), master_.get()).Count(), 0) << "placeholders only";
  EXPECT_EQ(NonPHMasterShapes(slide(), nullptr).Count(), 0) << "no master";
  EXPECT_EQ(StateOf(*deck_), before);
}

// In version 8 the star is how the slide number shows in a shape's text, so the shape is taken for
// a number field; under later versions it is an ordinary character.
TEST_F(MasterArtworkTest, AnAsteriskKeepsAShapeOnTheMasterOnlyIn97) {
  AddToMaster("Stars", "* note");
  EXPECT_EQ(NonPHMasterShapes(slide(), master_.get()).Count(), 1);
  app_->SetVersion("8.0");
  // Recorded only now, because the first call has already pasted a shape onto the slide.
  const DeckState before = StateOf(*deck_);
  EXPECT_EQ(NonPHMasterShapes(slide(), master_.get()).Count(), 0);
  EXPECT_EQ(StateOf(*deck_), before);
}

// The result is nested: an outer group of two items, the master's own group and C. Flattening it
// would give three items and break the A and B grouping.
TEST_F(MasterArtworkTest, AGroupOnTheMasterComesOverWhole) {
  AddToMaster("A", "a");
  AddToMaster("B", "b");
  master_->Shapes().Range(std::vector<std::string>{"A", "B"}).Group();
  AddToMaster("C", "c");
  const ppt::ShapeRange pasted = NonPHMasterShapes(slide(), master_.get());
  ASSERT_EQ(pasted.Count(), 1);
  ASSERT_EQ(pasted(1)->GroupItems().Count(), 2);
  EXPECT_EQ(pasted(1)->GroupItems()(1)->GroupItems().Count(), 2) << "the master's group";
}

// One unreadable shape is skipped and the rest still goes over. With Band out, a single piece is
// left, so it arrives without a group.
TEST_F(MasterArtworkTest, AShapeThatCannotBeReadStaysBehind) {
  auto band = AddToMaster("Band", "band");
  AddToMaster("Logo", "logo");
  app_->Faults().Fail("Shape.Type", band.get());
  const ppt::ShapeRange pasted = NonPHMasterShapes(slide(), master_.get());
  app_->Faults().Clear();
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted(1)->TextFrame()->TextRange().Text(), "logo");
}

TEST_F(MasterArtworkTest, AFailingStepLeavesTheSlideAsItWas) {
  AddToMaster("Band", "band");
  AddToMaster("Logo", "logo");
  // Something else is on the clipboard: a failed copy must not paste it.
  deck_->Slides()(1)->Shapes()(1)->Copy();
  // The three steps in the order they run. The last is the hardest to undo: when grouping fails,
  // both pieces are already on the slide and have to be taken off again.
  for (const char* member : {"ShapeRange.Copy", "Shapes.Paste", "ShapeRange.Group"}) {
    const DeckState before = StateOf(*deck_);
    app_->Faults().Fail(member);
    const ppt::ShapeRange pasted = NonPHMasterShapes(slide(), master_.get());
    // Cleared before the state is read, so that the check itself does not run into the fault.
    app_->Faults().Clear();
    EXPECT_EQ(pasted.Count(), 0) << member;
    EXPECT_EQ(StateOf(*deck_), before) << member;
  }
}

// ---- Pasting text ------------------------------------------------------------------------------

TEST_F(SlideHelpersTest, TextChangesOnPasteUsesAScratchSlideItRemoves) {
  PresentationBuilder b(*app_);
  auto deck = b.Slide().TextBox(0, 0, 100, 20, "kept").Build();
  // Covers the slides as well as their shapes, so a scratch slide left in the deck would make the
  // comparison fail.
  ppt::Shape& shape = b.shape();
  const DeckState before = StateOf(*deck);
  // False means the pasted text equals the original. The answer leans one way: true may also mean
  // that a step failed.
  EXPECT_FALSE(TextChangesOnPaste(shape));
  EXPECT_EQ(StateOf(*deck), before);
  // When it cannot tell, it says the text changes, and the deck is as it was.
  for (const char* member : {"Slides.Add", "Shape.Copy", "Shapes.Paste", "TextFrame.TextRange"}) {
    app_->Faults().Fail(member);
    EXPECT_TRUE(TextChangesOnPaste(shape)) << member;
    app_->Faults().Clear();
    EXPECT_EQ(StateOf(*deck), before) << member;
  }
}

// ---- Web objects -------------------------------------------------------------------------------

using Tags = std::vector<std::pair<std::string, std::string>>;

struct WebObjectCase {
  const char* name;
  // A list of pairs and not a map, because the order in which the tags were set changes the
  // result.
  Tags tags;
  // Asks for the window features alone, without address, size or verb; in this mode a missing
  // address does not empty the answer.
  bool featuresOnly = false;
  std::string expected;
};

// Does no escaping, so it suits only values without quotes, backslashes or control characters; the
// test of such values spells out its expected script.
std::string Call(const std::string& url, const std::string& window, const std::string& verb) {
  return "_root.pptHyperMediaObject(\"" + url + "\", \"" + window + "\", \"" + verb + "\");";
}

// The form with no feature tags set: each name stays in the list with nothing after its equals
// sign, which is neither yes nor no.
constexpr const char* kNoFeatures = "menubar=,status=,location=,toolbar=,resizable=,scrollbars=";

// A feature tag of "1" gives yes, another value no, and a missing tag leaves it blank. Sizes 1 to
// 4 stand for 0 x 0, 640 x 480, 800 x 600 and 1024 x 768, and verbs 0 to 3 for resume, advance,
// stop and replay; unknown numbers leave the fields empty. Tags apply in order, so size 2 followed
// by width 300 gives 300 x 480, while the reverse order ends at 640 x 480.
TEST_F(SlideHelpersTest, WebObjectScriptTable) {
  const Tags allFeatures = {{"WOMBAR", "1"}, {"WOSBAR", "1"},   {"WOABAR", "1"},
                            {"WOTBAR", "1"}, {"WORESIZE", "1"}, {"WOSCROLL", "1"}};
  Tags all = allFeatures;
  all.emplace_back("WOSIZE", "3");
  all.emplace_back("WOURL", "http://example.org/");
  const std::string allYes =
      "menubar=yes,status=yes,location=yes,toolbar=yes,resizable=yes,scrollbars=yes";
  const WebObjectCase cases[] = {
      {.name = "no address", .tags = {{"WOSIZE", "2"}, {"WOVERB", "1"}}, .expected = ""},
      {.name = "a blank address", .tags = {{"WOURL", "   "}}, .expected = ""},
      {.name = "every feature and 800 x 600",
       .tags = all,
       .expected = Call("http://example.org/", "width=800,height=600," + allYes, "")},
      {.name = "features only", .tags = all, .featuresOnly = true, .expected = allYes},
      {.name = "features only without tags",
       .tags = {{"WOURL", "x"}},
       .featuresOnly = true,
       .expected = kNoFeatures},
      {.name = "features off",
       .tags = {{"WOMBAR", "0"}, {"WOSCROLL", "no"}},
       .featuresOnly = true,
       .expected = "menubar=no,status=,location=,toolbar=,resizable=,scrollbars=no"},
      {.name = "size 1",
       .tags = {{"WOURL", "u"}, {"WOSIZE", "1"}},
       .expected = Call("u", "width=0,height=0," + std::string(kNoFeatures), "")},
      {.name = "verb 0",
       .tags = {{"WOURL", "u"}, {"WOVERB", "0"}},
       .expected = Call("u", "width=,height=," + std::string(kNoFeatures), "resume")},
      {.name = "size 4",
       .tags = {{"WOURL", "u"}, {"WOSIZE", "4"}, {"WOVERB", "3"}},
       .expected = Call("u", "width=1024,height=768," + std::string(kNoFeatures), "replay")},
      {.name = "unknown size and verb",
       .tags = {{"WOURL", "u"}, {"WOSIZE", "9"}, {"WOVERB", "7"}},
       .expected = Call("u", "width=,height=," + std::string(kNoFeatures), "")},
      {.name = "size, then own width",
       .tags = {{"WOURL", "u"}, {"WOSIZE", "2"}, {"WOHRES", "300"}, {"WOVERB", "2"}},
       .expected = Call("u", "width=300,height=480," + std::string(kNoFeatures), "stop")},
      {.name = "own width, then size",
       .tags = {{"WOURL", "u"}, {"WOHRES", "300"}, {"WOSIZE", "2"}, {"WOVERB", "1"}},
       .expected = Call("u", "width=640,height=480," + std::string(kNoFeatures), "advance")},
  };
  for (const WebObjectCase& c : cases) {
    PresentationBuilder b(*app_);
    b.Slide().Rect(0, 0, 10, 10);
    // Set in table order, which the two cases mixing size and own width depend on.
    for (const auto& [name, value] : c.tags) b.Tag(name, value);
    EXPECT_EQ(GetWebObjectScript(b.shape(), c.featuresOnly), c.expected) << c.name;
  }
}

// Whether the compiled script holds the text as one whole string.
bool HoldsString(const std::vector<std::uint8_t>& code, const std::string& text) {
  // Looks for the text with a zero byte on both sides, so a match inside a longer string does not
  // count. The zero is built as a one-character string because the literal "\0" would convert to
  // an empty one.
  const std::string bytes(code.begin(), code.end());
  return bytes.find(std::string(1, '\0') + plx::ToAnsi(text) + '\0') != std::string::npos;
}

TEST_F(SlideHelpersTest, WebObjectTagValuesStayStringContent) {
  // Holds what could end the string early or break the script: a quote followed by a closing
  // bracket and a further call, a backslash, a line feed, a carriage return, a tab and an
  // apostrophe.
  const std::string url = "http://x.test/a?q=\"b\");_root.evil(\"c\\d\n\r\t'e";
  const std::string width = "1\",\"x";
  PresentationBuilder b(*app_);
  b.Slide().Rect(0, 0, 10, 10).Tag("WOURL", url).Tag("WOHRES", width).Tag("WOVRES", "2");
  const std::string script = GetWebObjectScript(b.shape(), false);
  // Every quote, backslash and control character from the tags appears escaped, so the script
  // still has one call with three arguments. The width is escaped in the same way, although a
  // number is expected there.
  EXPECT_EQ(script,
            "_root.pptHyperMediaObject(\"http://x.test/"
            "a?q=\\\"b\\\");_root.evil(\\\"c\\\\d\\n\\r\\t\\'e\", "
            "\"width=1\\\",\\\"x,height=2," +
                std::string(kNoFeatures) + "\", \"\");");
  std::vector<std::uint8_t> code;
  ascompiler::Diagnostic diag;
  ASSERT_TRUE(ascompiler::CompileActionScript(5, script, code, &diag)) << diag.message;
  // Compiling undoes the escapes, so the whole address has to come back unchanged as one string.
  EXPECT_TRUE(HoldsString(code, url));
  EXPECT_TRUE(HoldsString(code, "width=" + width + ",height=2," + kNoFeatures));
  // As a call, the name would stand in the code as a string of its own; here it occurs only inside
  // the address.
  EXPECT_FALSE(HoldsString(code, "evil")) << "no call of its own";
}

// The error must not turn into an empty script, since that is the answer for a shape without an
// address.
TEST_F(SlideHelpersTest, WebObjectScriptLetsAFailingReadThrough) {
  PresentationBuilder b(*app_);
  b.Slide().Rect(0, 0, 10, 10).Tag("WOURL", "u");
  app_->Faults().Fail("Shape.Tags");
  EXPECT_THROW(GetWebObjectScript(b.shape(), false), ppt::ComError);
}

}  // namespace
}  // namespace tsy
