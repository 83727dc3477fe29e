/*
 * Checks that presentation files become the right object model and that saving writes the model
 * back without disturbing the rest of the package. Input is either a fixture deck made by
 * LibreOffice or a minimal package kept as a map of part names to text, which a test edits, zips,
 * writes to a temporary directory and opens through the application's file handler. Save tests
 * change the model, save, open the file again and compare, and some also compare raw parts or
 * rendered pixels. Files hold lengths in units of 1/12700 point and angles in 1/60000 degree,
 * while the model uses points and degrees.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/animation.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

namespace fs = std::filesystem;
using namespace pptx::testing;

namespace {

// Without PLX_SOURCE_DIR the path is relative to the current directory, so the tests then have to
// be started from the source root.
fs::path Fixture(const std::string& name) {
  const char* src = std::getenv("PLX_SOURCE_DIR");
  return fs::path(src ? src : ".") / "platform/ppt/pptx/tests/fixtures" / name;
}

// Opens a file the way a program would, through the application. The file handler has to be
// installed before PresentationsOpen is called. Because app is declared before p, the presentation
// is released first when the object goes away.
struct Opened {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  explicit Opened(const fs::path& file) {
    pptx::InstallFileHandler(*app);
    p = app->PresentationsOpen(file, false, false);
  }
};

// Uses EXPECT rather than ASSERT because the fatal macros return without a value and so cannot
// stand in a function that returns one. After a failed write the test goes on and fails again when
// it opens the path.
fs::path WriteTemp(const plx::TempDir& dir, const std::string& name, const std::string& bytes) {
  const auto path = dir.path() / name;
  EXPECT_TRUE(plx::WriteFileAtomic(path, bytes));
  return path;
}

// For shapes that have text; callers looking through mixed shapes ask HasTextFrame first.
std::string TextOf(const ppt::ShapePtr& s) { return s->TextFrame()->TextRange().Text(); }

// ---- The LibreOffice fixture ----------------------------------------------------------

TEST(PptxDeck, PresentationSlidesAndProperties) {
  Opened o(Fixture("deck.pptx"));
  auto& p = *o.p;
  EXPECT_EQ(p.Name(), "deck.pptx");
  // Path is the folder alone, without the file name that Name gives.
  EXPECT_EQ(p.Path(), Fixture("deck.pptx").parent_path().string());
  ASSERT_EQ(p.Slides().Count(), 5);
  EXPECT_DOUBLE_EQ(p.PageSetup().SlideWidth, 720);
  EXPECT_DOUBLE_EQ(p.PageSetup().SlideHeight, 540);
  EXPECT_EQ(p.PageSetup().SlideOrientation, ppt::msoOrientationHorizontal);
  for (int i = 1; i <= 5; ++i) {
    // The ids run from 256 to 260, and the save test for moved slides counts on these values.
    EXPECT_EQ(p.Slides()(i)->SlideID(), 255 + i);
    // Slide 4 is the hidden one; the comparison also proves that the other four are shown.
    EXPECT_EQ(p.Slides()(i)->SlideShowTransition().Hidden, i == 4) << i;
  }
  EXPECT_EQ(std::get<std::string>(p.CustomDocumentProperties().Item("TessalyPath").Value), "deck-out");
  // std::get throws if the variant holds another type, so this line checks the kind of the
  // property as well as its value: a number read from this file is a double.
  EXPECT_EQ(std::get<double>(p.CustomDocumentProperties().Item("Revision").Value), 3.0);
  EXPECT_EQ(std::get<std::string>(p.BuiltInDocumentProperties().Item("Title").Value), "Fixture Deck");
  EXPECT_EQ(std::get<std::string>(p.BuiltInDocumentProperties().Item("Author").Value), "Ada Author");
  EXPECT_GE(p.DesignCount(), 1);
}

TEST(PptxDeck, ShapesOfEachKind) {
  Opened o(Fixture("deck.pptx"));
  auto slide = o.p->Slides()(2);
  auto& shapes = slide->Shapes();
  // Positions are written as the file's own whole numbers divided by 12700, which gives points.
  // RedBox at 360000 is 28.35 points from the left, and Rounded at -822600 is -64.77, so a shape
  // that begins off the slide has to keep its negative position.
  struct Row { const char* name; int type; int autoshape; double left, top, width; };
  const Row rows[] = {
      {"RedBox", ppt::msoAutoShape, ppt::msoShapeRectangle, 360000 / 12700.0, 360000 / 12700.0, 1800000 / 12700.0},
      {"GreenOval", ppt::msoAutoShape, ppt::msoShapeOval, 5400000 / 12700.0, 360000 / 12700.0, 1440000 / 12700.0},
      {"Rounded", ppt::msoAutoShape, ppt::msoShapeRoundedRectangle, -822600 / 12700.0, 4678200 / 12700.0, 2160000 / 12700.0},
      {"Pic", ppt::msoPicture, ppt::msoShapeNotPrimitive, 6480000 / 12700.0, 4320000 / 12700.0, 1440000 / 12700.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = shapes.Item(r.name);
    EXPECT_EQ(s->Type(), r.type);
    EXPECT_EQ(s->AutoShapeType(), r.autoshape);
    EXPECT_NEAR(s->Left(), r.left, 1e-6);
    EXPECT_NEAR(s->Top(), r.top, 1e-6);
    EXPECT_NEAR(s->Width(), r.width, 1e-6);
  }
  auto red = shapes.Item("RedBox");
  EXPECT_EQ(red->Fill().ForeColor.RGB, ppt::RGB(255, 0, 0));
  EXPECT_EQ(red->Line().ForeColor.RGB, ppt::RGB(0, 0, 255));
  // 36000 / 12700 is about 2.83 points, which is one millimetre.
  EXPECT_NEAR(red->Line().Weight, 36000 / 12700.0, 1e-9);
  EXPECT_EQ(TextOf(red), "Box");
  EXPECT_EQ(shapes.Item("GreenOval")->Line().DashStyle, ppt::msoLineDash);

  auto rounded = shapes.Item("Rounded");
  EXPECT_DOUBLE_EQ(rounded->Rotation(), 30);
  ASSERT_EQ(rounded->Adjustments().Count(), 1);
  // The file counts adjustments in hundred-thousandths, the model in fractions: 0.16667 stands for
  // 16667.
  EXPECT_NEAR(rounded->Adjustments().Item(1), 0.16667, 1e-9);
  EXPECT_TRUE(rounded->Shadow().Visible);
  EXPECT_EQ(rounded->Shadow().ForeColor.RGB, ppt::RGB(128, 128, 128));
  // Equal offsets mean a shadow falling at 45 degrees; the distance itself is left open.
  EXPECT_NEAR(rounded->Shadow().OffsetX, rounded->Shadow().OffsetY, 1e-6);

  auto link = shapes.Item("Link");
  ASSERT_TRUE(link->Connector());
  EXPECT_EQ(link->ConnectorFormat().Type, ppt::msoConnectorElbow);
  EXPECT_EQ(link->Adjustments().Count(), 0);  // bentConnector2: one bend
  EXPECT_TRUE(link->ConnectorFormat().BeginConnected);
  EXPECT_TRUE(link->ConnectorFormat().EndConnected);
  EXPECT_EQ(link->Line().EndArrowheadStyle, ppt::msoArrowheadTriangle);
  EXPECT_EQ(link->Line().BeginArrowheadStyle, ppt::msoArrowheadNone);

  auto pair = shapes.Item("Pair");
  ASSERT_EQ(pair->Type(), ppt::msoGroup);
  // Items are counted from one, and a group can hold another group. Far, two groups down, still
  // reports its top in the slide's points, 3960000 / 12700, and not relative to its parent.
  ASSERT_EQ(pair->GroupItems().Count(), 2);
  EXPECT_EQ(pair->GroupItems()(1)->Name(), "Left");
  auto inner = pair->GroupItems()(2);
  ASSERT_EQ(inner->Type(), ppt::msoGroup);
  EXPECT_EQ(inner->GroupItems().Item("Far")->Top(), 3960000 / 12700.0);

  auto pic = shapes.Item("Pic");
  EXPECT_EQ(pic->PictureImage().width, 8);
  EXPECT_EQ(pic->PictureImage().height, 6);
  // Pixels are stored as red, green, blue and alpha from the top left, so index 0 is the red byte
  // of the first pixel.
  EXPECT_EQ(pic->PictureImage().rgba[0], 255);  // red in the first column

  // The z-order is the file's order.
  EXPECT_EQ(red->ZOrderPosition(), 1);
  EXPECT_LT(shapes.Item("Link")->ZOrderPosition(), pic->ZOrderPosition());

  // ActionSettings takes 1 for a click and 2 for the mouse passing over.
  EXPECT_EQ(shapes.Item("NextButton")->ActionSettings(1).Action, ppt::ppActionNextSlide);
  EXPECT_EQ(shapes.Item("JumpButton")->ActionSettings(1).Action, ppt::ppActionLastSlide);
}

TEST(PptxDeck, TextRunsBulletsHyperlinksAndNotes) {
  Opened o(Fixture("deck.pptx"));
  auto slide = o.p->Slides()(1);
  auto title = slide->Shapes().Item("Title");
  EXPECT_EQ(TextOf(title), "Welcome aboard");
  EXPECT_DOUBLE_EQ(title->Height(), 1080000 / 12700.0);  // the file's box, not one fitted to the text
  // Runs split where the formatting changes, so the second word is a run of its own, and its bold,
  // italic, size and colour can be checked apart from the first word.
  auto aboard = title->TextFrame()->TextRange().Runs(2);
  EXPECT_EQ(aboard.Text(), "aboard");
  EXPECT_TRUE(aboard.Font().Bold);
  EXPECT_TRUE(aboard.Font().Italic);
  EXPECT_DOUBLE_EQ(aboard.Font().Size, 28);
  EXPECT_EQ(aboard.Font().Color.RGB, ppt::RGB(0xC0, 0, 0));

  auto body = slide->Shapes().Item("Body")->TextFrame()->TextRange();
  ASSERT_EQ(body.CountParagraphs(), 3);
  EXPECT_EQ(body.Paragraphs(3).TrimText().Text(), "Nested point");
  // The model counts indent levels from one and the file from zero, so a nested paragraph marked
  // as level 1 in the file reads as 2 here.
  EXPECT_EQ(body.Paragraphs(3).IndentLevel(), 2);
  EXPECT_TRUE(body.Paragraphs(1).ParagraphFormat().Bullet.Visible);
  // Characters takes a start counted from one and a length: the six characters 19 to 24 of the
  // second paragraph are "a link". The hyperlink belongs to that stretch of text, not to the
  // shape.
  auto link = body.Paragraphs(2).Characters(19, 6);
  EXPECT_EQ(link.Text(), "a link");
  EXPECT_EQ(link.ActionSettings(1).Action, ppt::ppActionHyperlink);
  EXPECT_EQ(link.ActionSettings(1).Hyperlink.Address, "https://example.com/docs");

  auto notes = slide->NotesPage();
  // The notes are searched for by their text, so the test does not depend on the order or names of
  // the shapes on the notes page. HasTextFrame is asked first because a page may also hold shapes
  // without text.
  bool found = false;
  for (auto& s : notes->Shapes().list())
    if (s->HasTextFrame() && TextOf(s) == "Say hello first.") found = true;
  EXPECT_TRUE(found);
}

TEST(PptxDeck, TableCells) {
  Opened o(Fixture("deck.pptx"));
  auto grid = o.p->Slides()(3)->Shapes().Item("Grid");
  // Fatal, because the lines below use the table. Cells are addressed by row and then column, both
  // from one, while the fixture's texts name the column letter first: row 2, column 3 holds "C2".
  ASSERT_TRUE(grid->HasTable());
  auto& table = grid->Table();
  ASSERT_EQ(table.Rows(), 2);
  ASSERT_EQ(table.Columns(), 3);
  EXPECT_EQ(TextOf(table.Cell(1, 1)), "A1");
  EXPECT_EQ(TextOf(table.Cell(2, 3)), "C2");
}

TEST(PptxDeck, AnimationsOfEachClassAndTrigger) {
  Opened o(Fixture("deck.pptx"));
  auto slide = o.p->Slides()(5);
  auto& seq = slide->TimeLine().MainSequence;
  ASSERT_EQ(seq.Count(), 4);
  // Times are in seconds. Exit is a flag beside the effect type, so Leaver is an Appear effect
  // that runs as an exit, not a type of its own. Its duration of 0.001 is the file's one
  // millisecond.
  struct Row { const char* shape; int type; int trigger; bool exit; double duration; double delay; int direction; };
  const Row rows[] = {
      {"Actor", ppt::msoAnimEffectFly, ppt::msoAnimTriggerOnPageClick, false, 0.5, 0, ppt::msoAnimDirectionBottom},
      {"Spinner", ppt::msoAnimEffectSpin, ppt::msoAnimTriggerWithPrevious, false, 2, 0, ppt::msoAnimDirectionNone},
      {"Leaver", ppt::msoAnimEffectAppear, ppt::msoAnimTriggerAfterPrevious, true, 0.001, 0.5, ppt::msoAnimDirectionNone},
      {"Traveller", ppt::msoAnimEffectCustom + 0, ppt::msoAnimTriggerOnPageClick, false, 2, 0, ppt::msoAnimDirectionNone},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.shape);
    auto e = seq(i + 1);
    EXPECT_EQ(e->Shape()->Name(), r.shape);
    // Traveller's effect type is not compared; what it does is checked through its motion
    // behaviour after the loop.
    if (i != 3) {
      EXPECT_EQ(e->EffectType(), r.type);
    }
    EXPECT_EQ(e->Timing().TriggerType, r.trigger);
    EXPECT_EQ(e->Exit, r.exit);
    EXPECT_NEAR(e->Timing().Duration, r.duration, 1e-9);
    EXPECT_NEAR(e->Timing().TriggerDelayTime, r.delay, 1e-9);
    EXPECT_EQ(e->EffectParameters().Direction, r.direction);
  }
  EXPECT_EQ(seq(2)->Behaviors(1).Type, ppt::msoAnimTypeRotation);
  EXPECT_DOUBLE_EQ(seq(2)->Behaviors(1).RotationEffect.By, 360);
  EXPECT_EQ(seq(4)->Behaviors(1).Type, ppt::msoAnimTypeMotion);
  // The path is kept as the file's text. Its coordinates are fractions of the slide, so on this
  // slide, 720 points wide, 0.25 is a move of 180 points to the right.
  EXPECT_EQ(seq(4)->Behaviors(1).MotionEffect.Path, "M 0 0 L 0.25 0 E");

  // The legacy build settings follow the entrances.
  struct Legacy { const char* shape; bool animate; std::int32_t effect; int order; int advance; };
  // Actor has an entrance effect and so gets the old settings, first in order. Spinner has an
  // emphasis effect and Leaver an exit; neither counts as an entrance, so both show no animation,
  // no effect and order 0.
  const Legacy legacy[] = {
      {"Actor", true, ppt::ppEffectFlyFromBottom, 1, ppt::ppAdvanceOnClick},
      {"Spinner", false, ppt::ppEffectNone, 0, ppt::ppAdvanceOnClick},
      {"Leaver", false, ppt::ppEffectNone, 0, ppt::ppAdvanceOnClick},
  };
  for (const auto& l : legacy) {
    const auto& a = slide->Shapes().Item(l.shape)->AnimationSettings();
    EXPECT_EQ(a.Animate, l.animate) << l.shape;
    EXPECT_EQ(a.EntryEffect, l.effect) << l.shape;
    EXPECT_EQ(a.AnimationOrder, l.order) << l.shape;
    EXPECT_EQ(a.AdvanceMode, l.advance) << l.shape;
  }
}

TEST(PptxLayouts, PlaceholdersBackgroundsNumberingAndFreeforms) {
  Opened o(Fixture("layouts.pptx"));
  auto& p = *o.p;
  // 28 / 2.54 * 72 is 793.70 and 15.75 / 2.54 * 72 is 446.46. The tolerance leaves room for the
  // rounding of the file's lengths.
  EXPECT_NEAR(p.PageSetup().SlideWidth, 793.7, 0.1);   // 28 cm
  EXPECT_NEAR(p.PageSetup().SlideHeight, 446.5, 0.1);  // 15.75 cm
  EXPECT_EQ(p.PageSetup().SlideSize, ppt::ppSlideSizeCustom);

  auto cover = p.Slides()(1);
  EXPECT_FALSE(cover->FollowMasterBackground);
  EXPECT_EQ(cover->Background().Type, ppt::msoFillGradient);
  // A gradient's two colours arrive as ForeColor and BackColor, in that order. Reading them the
  // other way round would turn the gradient about.
  EXPECT_EQ(cover->Background().ForeColor.RGB, ppt::RGB(0x00, 0x33, 0x66));
  EXPECT_EQ(cover->Background().BackColor.RGB, ppt::RGB(0x99, 0xCC, 0xFF));
  ASSERT_TRUE(cover->Shapes().HasTitle());
  EXPECT_EQ(TextOf(cover->Shapes().Title()), "Layouts and placeholders");
  // Title() finds the shape by its placeholder, so the type is checked as well as the text.
  EXPECT_EQ(cover->Shapes().Title()->PlaceholderFormat().Type, ppt::ppPlaceholderTitle);

  auto steps = p.Slides()(2);
  EXPECT_TRUE(steps->FollowMasterBackground);
  auto list = steps->Shapes()(2)->TextFrame()->TextRange();
  ASSERT_EQ(list.CountParagraphs(), 3);
  // Number is the paragraph's own place in the list, not the number the list starts at: the three
  // paragraphs give 1, 2 and 3. BulletNumberText turns style and number into what is drawn.
  for (int i = 1; i <= 3; ++i) {
    const auto bullet = list.Paragraphs(i).ParagraphFormat().Bullet;
    EXPECT_EQ(bullet.Type, ppt::ppBulletNumbered);
    EXPECT_EQ(bullet.Number, i);
    // The file's "arabicPeriod" in the program's numbering codes: "1.", "2.", …
    EXPECT_EQ(bullet.Style, ppt::ppBulletArabicPeriod);
    EXPECT_EQ(ppt::BulletNumberText(bullet.Style, bullet.Number), std::to_string(i) + ".");
  }
  // Ghost is a hidden shape: it has to be loaded with Visible false, not left out. Zigzag has a
  // path of its own, so it is a freeform, with no preset shape type and no adjustments.
  struct Row { const char* name; int type; int autoshape; bool visible; int adjustments; };
  const Row rows[] = {
      {"Arrow", ppt::msoAutoShape, ppt::msoShapeRightArrow, true, 2},
      {"Ghost", ppt::msoAutoShape, ppt::msoShapeRectangle, false, 0},
      {"Zigzag", ppt::msoFreeform, ppt::msoShapeNotPrimitive, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = steps->Shapes().Item(r.name);
    EXPECT_EQ(s->Type(), r.type);
    EXPECT_EQ(s->AutoShapeType(), r.autoshape);
    EXPECT_EQ(s->Visible(), r.visible);
    EXPECT_EQ(s->Adjustments().Count(), r.adjustments);
    if (s->Fill().Visible) {
      EXPECT_EQ(s->Fill().ForeColor.RGB, ppt::RGB(0x33, 0x66, 0xCC));
    }
  }
  // The loop skips fills that are not visible, so without this line an arrow that had lost its
  // fill would pass.
  EXPECT_TRUE(steps->Shapes().Item("Arrow")->Fill().Visible);
  EXPECT_NEAR(steps->Shapes().Item("Arrow")->Adjustments().Item(2), 0.375, 1e-9);
  const auto& path = steps->Shapes().Item("Zigzag")->Path;
  // Path points are fractions of the shape's box, so the first corner after the starting move lies
  // a third of the way across at the very top, whatever the size of the shape.
  ASSERT_EQ(path.outlines.size(), 1u);
  const auto& steps_of = path.outlines[0].steps;
  ASSERT_GE(steps_of.size(), 4u);
  EXPECT_EQ(steps_of[0].kind, ppt::PathStep::kMove);
  EXPECT_NEAR(steps_of[1].p[0].first, 1.0 / 3, 0.01);
  EXPECT_NEAR(steps_of[1].p[0].second, 0, 0.01);
}

// ---- Hand-written packages ------------------------------------------------------------

TEST(PptxMinimal, PlaceholdersInheritGeometryStylesAndTheme) {
  plx::TempDir dir("pptx");
  // The first two shapes have an empty spPr and so take their boxes from elsewhere: the title is
  // matched by its type, the body by its index 1. The second paragraph of the body is one level
  // down and has a size of its own. Box is no placeholder and shows the flip, the scheme colour
  // and the default text size.
  const std::string shapes =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Title 1\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"ctrTitle\"/></p:nvPr></p:nvSpPr><p:spPr/>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Hello</a:t></a:r></a:p></p:txBody></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"Body\"/><p:cNvSpPr/><p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr/>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:t>One</a:t></a:r></a:p><a:p><a:pPr lvl=\"1\"/><a:r><a:rPr sz=\"1000\"/><a:t>Two</a:t></a:r></a:p></p:txBody></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"6\" name=\"Box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"25400\"/></a:xfrm>"
      "<a:prstGeom prst=\"star5\"/><a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod val=\"50000\"/></a:schemeClr></a:solidFill></p:spPr>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:t>x</a:t></a:r></a:p></p:txBody></p:sp>";
  const auto path = WriteTemp(dir, "m.pptx", Zip(MinimalParts(shapes)));
  Opened o(path);
  auto& p = *o.p;
  ASSERT_EQ(p.DesignCount(), 1);
  EXPECT_EQ(p.Designs(1)->Name, "Plain");
  auto master = p.SlideMaster();
  EXPECT_EQ(master->ColorScheme().Colors(ppt::ppFill), ppt::RGB(0x4F, 0x81, 0xBD));
  EXPECT_EQ(master->Background().ForeColor.RGB, ppt::RGB(0x4F, 0x81, 0xBD));
  EXPECT_EQ(master->Shapes().Count(), 2);

  auto slide = p.Slides()(1);
  EXPECT_EQ(slide->SlideID(), 300);
  EXPECT_EQ(slide->Layout(), ppt::ppLayoutTitle);
  auto title = slide->Shapes().Item("Title 1");
  EXPECT_EQ(title->PlaceholderFormat().Type, ppt::ppPlaceholderCenterTitle);
  // 685800 / 12700 is 54 points. The slide's title has no box of its own, so a loader that did not
  // look further would not arrive at this value.
  EXPECT_DOUBLE_EQ(title->Left(), 685800 / 12700.0);  // from the layout
  auto tf = title->TextFrame()->TextRange();
  EXPECT_DOUBLE_EQ(tf.Font().Size, 44);               // master title style
  EXPECT_EQ(tf.Font().Name, "Georgia");               // theme major font
  EXPECT_EQ(tf.Font().Color.RGB, ppt::RGB(0x1F, 0x49, 0x7D));
  // The colour keeps both forms: the resolved RGB value and the fact that it came from the scheme.
  EXPECT_EQ(tf.Font().Color.Type, ppt::msoColorTypeScheme);
  EXPECT_EQ(tf.ParagraphFormat().Alignment, ppt::ppAlignCenter);

  auto body = slide->Shapes().Item("Body");
  EXPECT_DOUBLE_EQ(body->Top(), 1600200 / 12700.0);   // from the master, by index
  auto r = body->TextFrame()->TextRange();
  EXPECT_DOUBLE_EQ(r.Paragraphs(1).Font().Size, 32);
  EXPECT_EQ(r.Paragraphs(1).Font().Name, "Verdana");
  // 0x2022 is the round bullet and 0x2013 the en dash, so the two levels take different bullets
  // from the inherited list styles.
  EXPECT_EQ(r.Paragraphs(1).ParagraphFormat().Bullet.Character, 0x2022);
  // The file gives sizes in hundredths of a point: sz 1000 is 10 points. It wins over the
  // inherited size, while the first paragraph, without one, gets 32.
  EXPECT_DOUBLE_EQ(r.Paragraphs(2).Font().Size, 10);  // the run's own size
  EXPECT_EQ(r.Paragraphs(2).ParagraphFormat().Bullet.Character, 0x2013);
  EXPECT_DOUBLE_EQ(body->TextFrame()->Ruler().Levels[0].LeftMargin, 27);

  auto box = slide->Shapes().Item("Box");
  EXPECT_EQ(box->AutoShapeType(), ppt::msoShape5pointStar);
  EXPECT_TRUE(box->HorizontalFlip());
  // lumMod 50000 is 50 percent: the hue stays and the luminance is halved.
  EXPECT_EQ(box->Fill().ForeColor.RGB, ppt::RGB(0x63, 0x25, 0x23));  // accent2 at half luminance
  EXPECT_DOUBLE_EQ(box->TextFrame()->TextRange().Font().Size, 14);   // presentation default
}

TEST(PptxMinimal, TagsOnPresentationSlidesAndShapes) {
  plx::TempDir dir("pptx");
  auto parts = MinimalParts(
      "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"Tagged\"/><p:cNvSpPr/><p:nvPr><p:custDataLst><p:tags r:id=\"rId9\"/></p:custDataLst></p:nvPr></p:nvSpPr><p:spPr/></p:sp>");
  const std::string tag_ns = std::string("<p:tagLst") + kNs + ">";
  parts["ppt/tags/tag1.xml"] = tag_ns + "<p:tag name=\"TESSALY_SLIDE_PAUSE\" val=\"5\"/><p:tag name=\"override\" val=\"x &amp; y\"/></p:tagLst>";
  // The part is replaced as a whole, so the layout relationship has to be written again. rId9 is
  // the id that the shape's custDataLst names.
  parts["ppt/slides/_rels/slide1.xml.rels"] = Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rId9", "tags", "../tags/tag1.xml"));
  const auto path = WriteTemp(dir, "t.pptx", Zip(parts));
  Opened o(path);
  auto shape = o.p->Slides()(1)->Shapes().Item("Tagged");
  ASSERT_EQ(shape->Tags().Count(), 2);
  EXPECT_EQ(shape->Tags().Item("TESSALY_SLIDE_PAUSE"), "5");
  // The file spells this name in lower case, and it has to be found in upper case too. The value
  // shows that the escaped ampersand is decoded.
  EXPECT_EQ(shape->Tags().Item("OVERRIDE"), "x & y");
}

// One effect node of a timing tree: class, id, subtype, node type, target and behaviours.
std::string EffectPar(int id, const char* cls, int preset, int subtype, const char* node, const std::string& extra_attrs,
                      const std::string& behaviours) {
  // The start delay is always 250 milliseconds, which the model reports as a trigger delay of 0.25
  // seconds.
  return "<p:par><p:cTn id=\"" + std::to_string(id) + "\" presetID=\"" + std::to_string(preset) + "\" presetClass=\"" + cls +
         "\" presetSubtype=\"" + std::to_string(subtype) + "\" nodeType=\"" + node + "\" fill=\"hold\"" + extra_attrs +
         "><p:stCondLst><p:cond delay=\"250\"/></p:stCondLst><p:childTnLst>" + behaviours + "</p:childTnLst></p:cTn></p:par>";
}
// A paragraph of -1 aims at the whole shape. From 0 up it aims at that one paragraph, counted from
// zero, by giving the same number as start and end.
std::string Target(int spid, int paragraph = -1) {
  return "<p:tgtEl><p:spTgt spid=\"" + std::to_string(spid) + "\">" +
         (paragraph >= 0 ? "<p:txEl><p:pRg st=\"" + std::to_string(paragraph) + "\" end=\"" + std::to_string(paragraph) + "\"/></p:txEl>" : "") +
         "</p:spTgt></p:tgtEl>";
}

TEST(PptxMinimal, TimingTreeToSequences) {
  plx::TempDir dir("pptx");
  const std::string shapes =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"10\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr/>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:t>One</a:t></a:r></a:p><a:p><a:r><a:t>Two</a:t></a:r></a:p></p:txBody></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"11\" name=\"Button\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  // The first effect carries a filter and a colour change marked afterEffect, both aimed at the
  // second paragraph of the text. The second effect is a scale on the whole button. They differ in
  // node type, so the click and after-previous triggers both occur.
  const std::string main =
      EffectPar(3, "entr", 22, 8, "clickEffect", " repeatCount=\"3000\" autoRev=\"1\"",
                "<p:animEffect transition=\"in\" filter=\"wipe(left)\"><p:cBhvr><p:cTn id=\"4\" dur=\"750\"/>" + Target(10, 1) + "</p:cBhvr></p:animEffect>"
                "<p:animClr clrSpc=\"rgb\"><p:cBhvr><p:cTn id=\"5\" dur=\"1\" afterEffect=\"1\"/>" + Target(10, 1) + "</p:cBhvr><p:to><a:srgbClr val=\"808080\"/></p:to></p:animClr>") +
      EffectPar(6, "emph", 6, 0, "afterEffect", "",
                "<p:animScale><p:cBhvr><p:cTn id=\"7\" dur=\"2000\"/>" + Target(11) + "</p:cBhvr><p:by x=\"150000\" y=\"150000\"/></p:animScale>");
  // An exit effect made of two behaviours: the fade itself and then the set that hides the shape.
  // Its node type says clickEffect, although it sits in an interactive sequence.
  const std::string interactive =
      EffectPar(9, "exit", 10, 0, "clickEffect", "",
                "<p:animEffect transition=\"out\" filter=\"fade\"><p:cBhvr><p:cTn id=\"10\" dur=\"500\"/>" + Target(10) + "</p:cBhvr></p:animEffect>"
                "<p:set><p:cBhvr><p:cTn id=\"11\" dur=\"1\"/>" + Target(10) + "<p:attrNameLst><p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val=\"hidden\"/></p:to></p:set>");
  // The main sequence holds its effects two par levels down, the interactive one a single level
  // down, so the loader has to find effects at either depth. The interactive sequence names the
  // button in its start condition, which makes that shape the trigger.
  const std::string timing =
      "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" nodeType=\"tmRoot\"><p:childTnLst>"
      "<p:seq><p:cTn id=\"2\" nodeType=\"mainSeq\"><p:childTnLst><p:par><p:cTn id=\"20\"><p:childTnLst><p:par><p:cTn id=\"21\"><p:childTnLst>" +
      main + "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq>"
      "<p:seq><p:cTn id=\"8\" nodeType=\"interactiveSeq\"><p:stCondLst><p:cond evt=\"onClick\" delay=\"0\">" + Target(11) +
      "</p:cond></p:stCondLst><p:childTnLst><p:par><p:cTn id=\"22\"><p:childTnLst>" + interactive +
      "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq>"
      "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
  auto parts = MinimalParts();
  parts["ppt/slides/slide1.xml"] = Slide(shapes, timing);
  Opened o(WriteTemp(dir, "a.pptx", Zip(parts)));
  auto slide = o.p->Slides()(1);
  auto& seq = slide->TimeLine().MainSequence;
  ASSERT_EQ(seq.Count(), 2);
  auto wipe = seq(1);
  EXPECT_EQ(wipe->EffectType(), ppt::msoAnimEffectWipe);
  EXPECT_EQ(wipe->EffectParameters().Direction, ppt::msoAnimDirectionLeft);
  // The file counts paragraphs from zero and the model from one: st 1 becomes paragraph 2.
  EXPECT_EQ(wipe->Paragraph(), 2);
  // repeatCount is in thousandths, so 3000 is three times. The durations are in milliseconds: 750
  // becomes 0.75.
  EXPECT_EQ(wipe->Timing().RepeatCount, 3);
  EXPECT_TRUE(wipe->Timing().AutoReverse);
  EXPECT_DOUBLE_EQ(wipe->Timing().Duration, 0.75);
  EXPECT_DOUBLE_EQ(wipe->Timing().TriggerDelayTime, 0.25);
  // The colour change marked afterEffect turns into the dim colour, 0x80 being 128, and is not
  // kept as a behaviour. That is why the count below is one although the file lists two.
  EXPECT_EQ(wipe->EffectInformation().AfterEffect, ppt::msoAnimAfterEffectDim);
  EXPECT_EQ(wipe->EffectInformation().Dim.RGB, ppt::RGB(128, 128, 128));
  EXPECT_EQ(wipe->BehaviorCount(), 1);
  EXPECT_EQ(wipe->Behaviors(1).Type, ppt::msoAnimTypeFilter);

  auto grow = seq(2);
  EXPECT_EQ(grow->EffectType(), ppt::msoAnimEffectGrowShrink);
  EXPECT_EQ(grow->Timing().TriggerType, ppt::msoAnimTriggerAfterPrevious);
  EXPECT_EQ(grow->Shape()->Name(), "Button");
  // The file's 150000 is 150 percent, and the behaviour and the effect's Size both report it.
  EXPECT_DOUBLE_EQ(grow->Behaviors(1).ScaleEffect.ByX, 150);
  EXPECT_DOUBLE_EQ(grow->EffectParameters().Size, 150);
  // An effect on a whole shape has no paragraph, and asking for one is an error rather than 0.
  EXPECT_THROW(grow->Paragraph(), ppt::ComError);

  ASSERT_EQ(slide->TimeLine().InteractiveSequences.size(), 1u);
  auto& inter = slide->TimeLine().InteractiveSequences[0];
  ASSERT_EQ(inter.Count(), 1);
  EXPECT_EQ(inter(1)->EffectType(), ppt::msoAnimEffectFade);
  EXPECT_TRUE(inter(1)->Exit);
  // Being in an interactive sequence outweighs the clickEffect node type: the trigger is a click
  // on the button, not on the page.
  EXPECT_EQ(inter(1)->Timing().TriggerType, ppt::msoAnimTriggerOnShapeClick);
  EXPECT_EQ(inter(1)->Timing().TriggerShape->Name(), "Button");
  EXPECT_EQ(inter(1)->Behaviors(2).SetEffect.To, "hidden");
}

// Preset ids are numbered separately for each class: id 1 is a fill colour change under emph and a
// circle under path. The subtype gives the direction and its meaning depends on the effect: for
// Fly 8 is left and 1 is top, for Split 21 is vertical in.
TEST(PptxMinimal, PresetTable) {
  struct Row { const char* cls; int id, subtype, type, direction; };
  const Row rows[] = {
      {"entr", 2, 8, ppt::msoAnimEffectFly, ppt::msoAnimDirectionLeft},
      {"entr", 2, 1, ppt::msoAnimEffectFly, ppt::msoAnimDirectionTop},
      {"entr", 22, 4, ppt::msoAnimEffectWipe, ppt::msoAnimDirectionDown},
      {"entr", 16, 21, ppt::msoAnimEffectSplit, ppt::msoAnimDirectionVerticalIn},
      {"exit", 10, 0, ppt::msoAnimEffectFade, ppt::msoAnimDirectionNone},
      {"emph", 1, 0, ppt::msoAnimEffectChangeFillColor, ppt::msoAnimDirectionNone},
      {"emph", 8, 0, ppt::msoAnimEffectSpin, ppt::msoAnimDirectionNone},
      {"emph", 35, 0, ppt::msoAnimEffectBlink, ppt::msoAnimDirectionNone},
      {"path", 0, 0, ppt::msoAnimEffectCustom, ppt::msoAnimDirectionNone},
      {"path", 1, 0, ppt::msoAnimEffectPathCircle, ppt::msoAnimDirectionNone},
  };
  for (const auto& r : rows) {
    // Calls the mapping directly, without a package, and compares both halves of the answer, so a
    // right type with a wrong direction still fails.
    const auto e = pptx::EffectOfPreset(r.cls, r.id, r.subtype);
    EXPECT_EQ(e.effect_type, r.type) << r.cls << " " << r.id;
    EXPECT_EQ(e.direction, r.direction) << r.cls << " " << r.id;
  }
}

TEST(PptxMinimal, ClickActionsAndHyperlinks) {
  plx::TempDir dir("pptx");
  // The link element goes inside cNvPr, where it belongs to the shape as a whole and not to a run
  // of its text.
  auto shape = [](int id, const std::string& click) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"S" + std::to_string(id) + "\">" + click +
           "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  };
  // The title shape is needed for S6, whose address ends with the title of the slide it jumps to.
  const std::string shapes =
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr/>"
      "<p:txBody><a:bodyPr/><a:p><a:r><a:t>Home</a:t></a:r></a:p></p:txBody></p:sp>" +
      shape(3, "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=previousslide\"/>") +
      shape(4, "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=firstslide\"/>") +
      shape(5, "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=endshow\"/>") +
      shape(6, "<a:hlinkClick r:id=\"rId7\" action=\"ppaction://hlinksldjump\"/>") +
      shape(7, "<a:hlinkClick r:id=\"rId8\"/>") +
      shape(8, "<a:hlinkHover r:id=\"rId9\" tooltip=\"Write\"/>") +
      shape(9, "<a:hlinkClick r:id=\"rId10\" action=\"ppaction://program\"/>");
  auto parts = MinimalParts(shapes);
  // Links out of the package are marked external by the last argument. The slide relationship is
  // internal, and here it leads back to the same slide.
  parts["ppt/slides/_rels/slide1.xml.rels"] = Rels(
      Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") + Rel("rId7", "slide", "slide1.xml") +
      Rel("rId8", "hyperlink", "https://example.com/a#part", true) + Rel("rId9", "hyperlink", "mailto:team@example.com", true) +
      Rel("rId10", "hyperlink", "file:///usr/bin/true", true));
  Opened o(WriteTemp(dir, "l.pptx", Zip(parts)));
  auto& s = o.p->Slides()(1)->Shapes();
  struct Row { const char* name; int which; int action; const char* address; const char* sub; };
  // The expected sub-address of S6 is the slide's id, its position and its title: 300, 1 and Home.
  // S7 is cut at the hash sign into address and sub-address. S8 uses 2, the setting for the mouse
  // passing over. S9 runs a program, so its target is found in Run and its address stays empty.
  const Row rows[] = {
      {"S3", 1, ppt::ppActionPreviousSlide, "", ""},
      {"S4", 1, ppt::ppActionFirstSlide, "", ""},
      {"S5", 1, ppt::ppActionEndShow, "", ""},
      {"S6", 1, ppt::ppActionHyperlink, "", "300,1,Home"},
      {"S7", 1, ppt::ppActionHyperlink, "https://example.com/a", "part"},
      {"S8", 2, ppt::ppActionHyperlink, "mailto:team@example.com", ""},
      {"S9", 1, ppt::ppActionRunProgram, "", ""},
  };
  for (const auto& r : rows) {
    const auto a = s.Item(r.name)->ActionSettings(r.which);
    EXPECT_EQ(a.Action, r.action) << r.name;
    EXPECT_EQ(a.Hyperlink.Address, r.address) << r.name;
    EXPECT_EQ(a.Hyperlink.SubAddress, r.sub) << r.name;
  }
  EXPECT_EQ(s.Item("S8")->ActionSettings(2).Hyperlink.ScreenTip, "Write");
  EXPECT_EQ(s.Item("S9")->ActionSettings(1).Run, "file:///usr/bin/true");
}

TEST(PptxMinimal, HeaderFooterFieldsAndPropertyKinds) {
  plx::TempDir dir("pptx");
  // The index is 10 plus the shape's id, so the three placeholders made here get 14, 15 and 16 and
  // do not collide with one another.
  auto ph = [](int id, const char* type, const std::string& body) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"P" + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"" + type + "\" idx=\"" + std::to_string(10 + id) +
           "\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + body + "</p:txBody></p:sp>";
  };
  auto parts = MinimalParts(ph(4, "ftr", "<a:p><a:r><a:t>Company confidential</a:t></a:r></a:p>") +
                            ph(5, "sldNum", "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>1</a:t></a:fld></a:p>") +
                            ph(6, "dt", "<a:p><a:fld id=\"{2}\" type=\"datetime1\"><a:t>1/2/2024</a:t></a:fld></a:p>"));
  // Four kinds of value the model can hold, and a blob, which it skips. The count of 4 below shows
  // that an unreadable property is left out without stopping the others from loading.
  parts["docProps/custom.xml"] =
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Flag\"><vt:bool>true</vt:bool></property>"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"When\"><vt:filetime>2024-05-01T00:00:00Z</vt:filetime></property>"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Ratio\"><vt:r8>0.5</vt:r8></property>"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"5\" name=\"Count\"><vt:i4>-7</vt:i4></property>"
      "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"6\" name=\"Blob\"><vt:blob>AAAA</vt:blob></property>"
      "</Properties>";
  // The custom properties are reached from the package's root relationships, so adding the part
  // alone would not be enough. The line to the presentation is repeated because the whole part is
  // replaced.
  parts["_rels/.rels"] = Rels(Rel("rId1", "officeDocument", "ppt/presentation.xml") + Rel("rId2", "custom-properties", "docProps/custom.xml"));
  Opened o(WriteTemp(dir, "h.pptx", Zip(parts)));
  auto& hf = o.p->Slides()(1)->HeadersFooters();
  EXPECT_TRUE(hf.Footer.Visible);
  EXPECT_EQ(hf.Footer.Text, "Company confidential");
  EXPECT_TRUE(hf.SlideNumber.Visible);
  EXPECT_TRUE(hf.DateAndTime.Visible);
  // The date on the slide is a field and not typed text, which is what UseFormat reports.
  EXPECT_TRUE(hf.DateAndTime.UseFormat);

  auto& props = o.p->CustomDocumentProperties();
  EXPECT_EQ(props.Count(), 4);  // the blob is skipped
  EXPECT_EQ(props.Item("Flag").Type, ppt::msoPropertyTypeBoolean);
  EXPECT_TRUE(std::get<bool>(props.Item("Flag").Value));
  EXPECT_EQ(props.Item("When").Type, ppt::msoPropertyTypeDate);
  EXPECT_EQ(std::get<double>(props.Item("Ratio").Value), 0.5);
  EXPECT_EQ(std::get<std::int32_t>(props.Item("Count").Value), -7);
}

// The colour of the slide picture at a point (in points).
std::array<int, 3> PixelAt(const ppt::Image& img, double x, double y) {
  // The picture has 4/3 pixels to the point, that is 96 to the inch: (300, 120) in points is pixel
  // (400, 160). Rows follow one another with four bytes a pixel. Nothing checks the range, so the
  // point has to lie on the slide.
  const auto px = static_cast<std::size_t>(std::lround(x * 4 / 3)), py = static_cast<std::size_t>(std::lround(y * 4 / 3));
  const auto at = (py * static_cast<std::size_t>(img.width) + px) * 4;
  return {img.rgba[at], img.rgba[at + 1], img.rgba[at + 2]};
}
// The sum runs from 0 to 765. Below 150 accepts black with softened edges but not a full colour:
// pure red already gives 255.
bool DarkAt(const ppt::Image& img, double x, double y) {
  const auto c = PixelAt(img, x, y);
  return c[0] + c[1] + c[2] < 150;
}

TEST(PptxMinimal, NotesPageHoldsTheFilesPlaceholdersInTheNotesMastersBoxes) {
  plx::TempDir dir("pptx");
  Opened o(WriteTemp(dir, "n.pptx", Zip(NotesParts())));
  auto notes = o.p->Slides()(1)->NotesPage();
  ASSERT_EQ(notes->Shapes().Count(), 2);  // no body placeholder of the model's own before the file's
  struct Row { const char* name; int type; double left, top, width, height; };
  // The file's shapes are expected to take their boxes from the notes master, so these numbers are
  // the master's and not the slide's.
  const Row rows[] = {
      {"Slide Image 1", ppt::ppPlaceholderObject, 90, 54, 360, 270},
      {"Notes 2", ppt::ppPlaceholderBody, 54, 342, 432, 324},  // matched by type, not by index
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = notes->Shapes().Item(r.name);
    EXPECT_EQ(s->PlaceholderFormat().Type, r.type);
    EXPECT_DOUBLE_EQ(s->Left(), r.left);
    EXPECT_DOUBLE_EQ(s->Top(), r.top);
    EXPECT_DOUBLE_EQ(s->Width(), r.width);
    EXPECT_DOUBLE_EQ(s->Height(), r.height);
  }
  // What readers of notes do: the text of the first body placeholder.
  ppt::ShapePtr body;
  for (auto& s : notes->Shapes().Placeholders())
    if (!body && s->PlaceholderFormat().Type == ppt::ppPlaceholderBody) body = s;
  ASSERT_TRUE(body);
  EXPECT_EQ(TextOf(body), "Speak slowly.");
  EXPECT_DOUBLE_EQ(body->TextFrame()->TextRange().Font().Size, 12);  // the notes style

  // Without its notes master the page still holds the file's placeholders.
  auto parts = NotesParts();
  // Removes the notes page's own relationships, and with them the way to its master. The slide
  // still leads to the page, so both placeholders and their text have to load; their boxes are not
  // checked here.
  parts.erase("ppt/notesSlides/_rels/notesSlide1.xml.rels");
  Opened bare(WriteTemp(dir, "bare.pptx", Zip(parts)));
  auto page = bare.p->Slides()(1)->NotesPage();
  ASSERT_EQ(page->Shapes().Count(), 2);
  EXPECT_EQ(TextOf(page->Shapes().Item("Notes 2")), "Speak slowly.");
}

TEST(PptxMinimal, LinesAndConnectorsKeepTheirTurn) {
  plx::TempDir dir("pptx");
  // 50800 is 4 points, a little over 5 pixels in the rendered picture, so a point on the middle of
  // a line meets full black.
  const std::string black = "<a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>";
  const std::string shapes =
      // 200 points across at (200, 200), turned a quarter: it stands upright through (300, 200).
      ShapeEl("cxnSp", 4, "Upright", "", "<p:spPr>" + Xfrm(2540000, 2540000, 2540000, 0, " rot=\"5400000\"") +
              "<a:prstGeom prst=\"straightConnector1\"/>" + black + "</p:spPr>") +
      // A flipped diagonal of a 100-point box at (100, 350), turned 45 degrees: it lies level through (150, 400).
      ShapeEl("sp", 5, "Level", "", "<p:spPr>" + Xfrm(1270000, 4445000, 1270000, 1270000, " rot=\"2700000\" flipH=\"1\"") +
              "<a:prstGeom prst=\"line\"/>" + black + "</p:spPr>") +
      // A flipped elbow at (450, 100), 100 by 50, turned a quarter: it runs
      // down from (475, 75) to (525, 175) about the centre (500, 125).
      ShapeEl("cxnSp", 6, "Elbow", "", "<p:spPr>" + Xfrm(5715000, 1270000, 1270000, 635000, " rot=\"5400000\" flipV=\"1\"") +
              "<a:prstGeom prst=\"bentConnector3\"/>" + black + "</p:spPr>");
  Opened o(WriteTemp(dir, "l.pptx", Zip(MinimalParts(shapes))));
  auto slide = o.p->Slides()(1);
  const auto picture = ppt::RenderPage(*slide);
  // Each row checks the model's numbers and the drawing together. Left, top, width and height are
  // those of the box before it is turned, so rotation must not change them.
  struct Row {
    const char* name; double rotation; bool hflip, vflip; double left, top, width, height;
    std::pair<double, double> on1, on2, off;  // drawn there, drawn there, not drawn there
  };
  // The point that must stay clear is one the line would cross if its turn were ignored. Upright,
  // unturned, would run level through (230, 200), and turned about (300, 200) it spans y 100 to
  // 300. Level, turned about (150, 400), spans x from about 79 to 221 at y 400, and unturned it
  // would pass through (185, 365).
  const Row rows[] = {
      {.name = "Upright",
       .rotation = 90,
       .hflip = false,
       .vflip = false,
       .left = 200,
       .top = 200,
       .width = 200,
       .height = 0,
       .on1 = {300, 120},
       .on2 = {300, 280},
       .off = {230, 200}},
      {.name = "Level",
       .rotation = 45,
       .hflip = true,
       .vflip = false,
       .left = 100,
       .top = 350,
       .width = 100,
       .height = 100,
       .on1 = {95, 400},
       .on2 = {205, 400},
       .off = {185, 365}},
      {.name = "Elbow",
       .rotation = 90,
       .hflip = false,
       .vflip = true,
       .left = 450,
       .top = 100,
       .width = 100,
       .height = 50,
       .on1 = {475, 80},
       .on2 = {525, 170},
       .off = {460, 150}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = slide->Shapes().Item(r.name);
    EXPECT_DOUBLE_EQ(s->Rotation(), r.rotation);
    EXPECT_EQ(s->HorizontalFlip(), r.hflip);
    EXPECT_EQ(s->VerticalFlip(), r.vflip);
    EXPECT_DOUBLE_EQ(s->Left(), r.left);
    EXPECT_DOUBLE_EQ(s->Top(), r.top);
    EXPECT_DOUBLE_EQ(s->Width(), r.width);
    EXPECT_DOUBLE_EQ(s->Height(), r.height);
    EXPECT_TRUE(DarkAt(picture, r.on1.first, r.on1.second));
    EXPECT_TRUE(DarkAt(picture, r.on2.first, r.on2.second));
    EXPECT_FALSE(DarkAt(picture, r.off.first, r.off.second));
  }
}

TEST(PptxMinimal, PresetGeometryInTheModelsForm) {
  plx::TempDir dir("pptx");
  Opened o(WriteTemp(dir, "g.pptx", Zip(GeometryParts())));
  auto slide = o.p->Slides()(1);
  struct Row { const char* name; std::vector<double> adjustments; };
  // The number of adjustments of an elbow follows from its number of bends: one bend has none,
  // four bends have three. The values are fractions of the box except for the angles, which are in
  // degrees.
  const Row rows[] = {
      {"Elbow0", {}},
      {"Elbow1", {0.25}},
      {"Elbow2", {0.25, 0.75}},
      {"Elbow3", {0.5, 0.5, 0.5}},
      // Across then down, from the top-left corner.
      {"Wedge", {1.5, -0.75}},
      {"Leader", {-0.5, 0.5, -0.25, 1.5, 0.5, 2.0}},
      {"Rounded", {0.29167, 1.125, 0.1}},
      // Degrees.
      {"Arc", {-90, 90}},
      {"Band", {0, 180, 0.1}},
      {"Turn", {0.125, 19.03865, -19.03865, 180, 0.125}},
  };
  // The count is compared first and is fatal, since the inner loop reads the expected list up to
  // adj.Count(). The model counts adjustments from one and the vector from zero.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto& adj = slide->Shapes().Item(r.name)->Adjustments();
    ASSERT_EQ(adj.Count(), static_cast<int>(r.adjustments.size()));
    for (int i = 1; i <= adj.Count(); ++i) EXPECT_NEAR(adj.Item(i), r.adjustments[i - 1], 1e-9) << i;
  }
  // The cropping in points of the picture at its own size (two pixels: 1.5
  // points); without a readable image, of its uncropped size on the slide.
  EXPECT_DOUBLE_EQ(slide->Shapes().Item("Cropped")->PictureFormat().CropLeft, 0.75);
  EXPECT_DOUBLE_EQ(slide->Shapes().Item("CroppedBroken")->PictureFormat().CropLeft, 200);
  EXPECT_DOUBLE_EQ(slide->Shapes().Item("Cropped")->PictureFormat().CropRight, 0);

  // The points tried below follow from the adjustments. Elbow1 starts at x 200 and bends at a
  // quarter of its 100 points, so (225, 45) is on its upright part. The leader's pairs give (150,
  // 145), (175, 195) and (250, 220); (162.5, 170) and (212.5, 207.5) are the middles of its two
  // stretches.
  const auto picture = ppt::RenderPage(*slide);
  // Elbows at (20 + 180 i, 20), 100 x 50, and the leader of the box at (200, 120).
  for (auto [x, y] : {std::pair{70.0, 20.0}, {120, 45}, {212, 20}, {225, 45}, {260, 70}, {405, 40}, {440, 57.5},
                      {480, 65}, {585, 20}, {610, 35}, {635, 70}, {162.5, 170}, {212.5, 207.5}})
    EXPECT_TRUE(DarkAt(picture, x, y)) << x << "," << y;
  // Places a wrong route would cross: (20, 45) if Elbow0 went down before across, and (260, 20) if
  // Elbow1 bent later than at a quarter.
  for (auto [x, y] : {std::pair{20.0, 45.0}, {260, 20}, {440, 70}, {640, 20}, {160, 200}})
    EXPECT_FALSE(DarkAt(picture, x, y)) << x << "," << y;
  // Only the picture's blue half shows.
  EXPECT_EQ(PixelAt(picture, 420, 150), (std::array<int, 3>{0, 0, 255}));
  // Near the other end of the same row, so blue has to fill the width between and the cropped red
  // pixel must not come back at the right.
  EXPECT_EQ(PixelAt(picture, 580, 150), (std::array<int, 3>{0, 0, 255}));
}

TEST(PptxMinimal, GroupsTakeTheirBoxFromTheFile) {
  plx::TempDir dir("pptx");
  // Coordinates are in the child space of the group that holds the rectangle, which the group's
  // own box then maps onto the slide.
  auto rect = [](int id, const char* name, long long x, long long y, long long cx, long long cy) {
    return ShapeEl("sp", id, name, "", "<p:spPr>" + Xfrm(x, y, cx, cy) + "<a:prstGeom prst=\"rect\"/></p:spPr>");
  };
  auto group = [](int id, const char* name, const std::string& xfrm, const std::string& items) {
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr>" + xfrm + "</p:grpSpPr>" + items + "</p:grpSp>";
  };
  // Inner: a 200-point box at (100, 100) whose items fill only its lower right quarter.
  const std::string inner_xfrm =
      "<a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"2540000\" cy=\"2540000\"/>"
      "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"2540000\" cy=\"2540000\"/></a:xfrm>";
  // 635000 is 50 points. The child space of the inner group is as large as its box, so items are
  // moved by 100 points and not scaled: A lands at 150 and B at 200.
  const std::string inner_items = rect(5, "A", 635000, 635000, 635000, 635000) + rect(6, "B", 1270000, 1270000, 635000, 635000);
  // Outer: twice the size of its child space.
  const std::string outer_xfrm =
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10160000\" cy=\"10160000\"/>"
      "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"5080000\" cy=\"5080000\"/></a:xfrm>";
  const std::string shapes = group(4, "Inner", inner_xfrm, inner_items) +
                             group(10, "Outer", outer_xfrm, group(11, "Nested", inner_xfrm, rect(12, "C", 635000, 635000, 635000, 635000) +
                                                                                            rect(13, "D", 1270000, 1270000, 635000, 635000)) +
                                                                rect(14, "E", 0, 0, 127000, 127000));
  Opened o(WriteTemp(dir, "g.pptx", Zip(MinimalParts(shapes))));
  auto& slide = o.p->Slides()(1)->Shapes();
  auto outer = slide.Item("Outer");
  auto nested = outer->GroupItems().Item("Nested");
  struct Row { const char* name; ppt::ShapePtr shape; double left, top, width, height; };
  // Inner stays 200 points wide although A and B together span just 100, from 150 to 250: the box
  // is the file's and is not refitted to the items. In Outer everything is doubled: Nested goes
  // from 100 to 200 and from 200 points wide to 400, and C lands at (100 + 50) * 2 = 300.
  const Row rows[] = {
      {"Inner", slide.Item("Inner"), 100, 100, 200, 200},
      {"A", slide.Item("Inner")->GroupItems().Item("A"), 150, 150, 50, 50},
      {"B", slide.Item("Inner")->GroupItems().Item("B"), 200, 200, 50, 50},
      {"Outer", outer, 0, 0, 800, 800},
      {"Nested", nested, 200, 200, 400, 400},
      {"C", nested->GroupItems().Item("C"), 300, 300, 100, 100},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_DOUBLE_EQ(r.shape->Left(), r.left);
    EXPECT_DOUBLE_EQ(r.shape->Top(), r.top);
    EXPECT_DOUBLE_EQ(r.shape->Width(), r.width);
    EXPECT_DOUBLE_EQ(r.shape->Height(), r.height);
  }
}

TEST(PptxMinimal, PicturesWhereABlipIsPlaceholdersWhereAPlaceholderIs) {
  plx::TempDir dir("pptx");
  Opened o(WriteTemp(dir, "f.pptx", Zip(FramesParts())));
  auto slide = o.p->Slides()(1);
  auto& shapes = slide->Shapes();
  // Zero means both no placeholder and no contained type.
  constexpr int kNone = 0;
  // A width of 0 is a picture without pixels: its PictureFormat still works and the image is
  // empty. -1 marks shapes for which PictureFormat has to throw.
  struct Row { const char* name; int type; int placeholder; int contained; int picture_width; };  // -1: not a picture
  const Row rows[] = {
      {"Photo", ppt::msoPicture, kNone, kNone, 2},
      {"PhotoInPicturePlaceholder", ppt::msoPlaceholder, ppt::ppPlaceholderPicture, ppt::msoPicture, 2},
      {"PhotoInContentPlaceholder", ppt::msoPlaceholder, ppt::ppPlaceholderObject, ppt::msoPicture, 2},
      {"EmptyFill", ppt::msoPicture, kNone, kNone, 0},
      {"BareBlip", ppt::msoPicture, kNone, kNone, 0},
      {"Linked", ppt::msoLinkedPicture, kNone, kNone, 0},
      {"Broken", ppt::msoPicture, kNone, kNone, 0},
      {"Huge", ppt::msoPicture, kNone, kNone, 0},  // beyond the bound on pixels
      {"TableInPlaceholder", ppt::msoPlaceholder, ppt::ppPlaceholderObject, ppt::msoTable, -1},
      {"ChartInPlaceholder", ppt::msoPlaceholder, ppt::ppPlaceholderChart, ppt::msoChart, -1},
      {"ObjectInPlaceholder", ppt::msoPlaceholder, ppt::ppPlaceholderObject, ppt::msoEmbeddedOLEObject, -1},
      {"Chart", ppt::msoChart, kNone, kNone, -1},
      {"Diagram", ppt::msoSmartArt, kNone, kNone, -1},
      {"Object", ppt::msoEmbeddedOLEObject, kNone, kNone, -1},
  };
  // Fatal, and exact: the rows have to name each shape on the slide, so a frame loaded twice or
  // dropped is noticed before the names are looked up.
  ASSERT_EQ(shapes.Count(), static_cast<int>(std::size(rows)));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto s = shapes.Item(r.name);
    EXPECT_EQ(s->Type(), r.type);
    EXPECT_FALSE(s->HasTextFrame());
    if (r.placeholder != kNone) {
      // For a filled placeholder the shape's type stays msoPlaceholder, and what fills it is told
      // by ContainedType. Shapes that are no placeholder throw instead of giving an empty answer.
      EXPECT_EQ(s->PlaceholderFormat().Type, r.placeholder);
      EXPECT_EQ(s->PlaceholderFormat().ContainedType, r.contained);
    } else {
      EXPECT_THROW(s->PlaceholderFormat(), ppt::ComError);
    }
    if (r.picture_width >= 0) {
      EXPECT_NO_THROW(s->PictureFormat());
      EXPECT_EQ(s->PictureImage().width, r.picture_width);
    } else {
      EXPECT_THROW(s->PictureFormat(), ppt::ComError);
    }
  }
  // What a placeholder holds is reached just as it would be outside one, the table by its cells
  // and the object by its class name.
  EXPECT_EQ(TextOf(shapes.Item("TableInPlaceholder")->Table().Cell(1, 1)), "c");
  EXPECT_EQ(shapes.Item("ObjectInPlaceholder")->OLEFormat().ProgID, "Excel.Sheet.12");
  // The slide's picture shows the picture in its placeholder (red, then blue).
  const auto picture = ppt::RenderPage(*slide);
  EXPECT_EQ(PixelAt(picture, 450, 150), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(PixelAt(picture, 550, 150), (std::array<int, 3>{0, 0, 255}));
}

TEST(PptxMinimal, PicturesAreDecodedOnFirstUse) {
  plx::TempDir dir("pptx");
  const auto path = WriteTemp(dir, "f.pptx", Zip(FramesParts()));
  Opened o(path);
  auto slide = o.p->Slides()(1);
  auto photo = slide->Shapes().Item("Photo");
  auto logo = o.p->SlideMaster()->Shapes().Item("Logo");
  // A reference, not a copy: the lines below check the slide's own picture data before and after
  // it is used.
  const auto& background = slide->Background();
  ASSERT_EQ(background.Type, ppt::msoFillPicture);  // the layout's
  // Loading has read the pictures' places but not their pixels. The order matters here: any
  // earlier use of one of the three would decode it and spoil the check.
  for (const auto* data : {&photo->picture_data_raw(), &logo->picture_data_raw(), &background.picture})
    EXPECT_FALSE(data->ready());
  EXPECT_EQ(photo->PictureImage().width, 2);
  EXPECT_TRUE(photo->picture_data_raw().ready());
  // Photo and Logo show the same media part, yet using one does not mark the other as ready.
  EXPECT_FALSE(logo->picture_data_raw().ready());
  // Still there once the presentation has been saved elsewhere.
  o.p->SaveAs(dir.path() / "saved.pptx");
  // Logo is first used after the save, so its undecoded bytes have to survive the presentation
  // moving to another file.
  EXPECT_EQ(logo->PictureImage(), (ppt::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}}));
  EXPECT_EQ(background.picture.image().height, 1);
}

TEST(PptxMinimal, PicturesOfOneMediaPartShareTheirPixels) {
  plx::TempDir dir("pptx");
  const auto path = WriteTemp(dir, "f.pptx", Zip(FramesParts()));
  Opened o(path);
  auto slide = o.p->Slides()(1);
  // Compares addresses, not contents: two equal copies of the pixels would fail the test.
  const auto* photo = slide->Shapes().Item("Photo")->picture_data_raw().pixels();
  const auto* logo = o.p->SlideMaster()->Shapes().Item("Logo")->picture_data_raw().pixels();
  const auto* broken = slide->Shapes().Item("Broken")->picture_data_raw().pixels();
  // Needed because two null pointers would be equal and the next check would pass without any
  // pixels.
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo, logo) << "one decoding of image1.png for both";
  EXPECT_NE(photo, broken);
}

TEST(PptxMinimal, MediaCallsBecomeMediaEffects) {
  plx::TempDir dir("pptx");
  Opened o(WriteTemp(dir, "m.pptx", Zip(MediaParts())));
  auto slide = o.p->Slides()(1);
  auto chime = slide->Shapes().Item("Chime");
  ASSERT_EQ(chime->Type(), ppt::msoMedia);
  EXPECT_EQ(chime->MediaType(), ppt::ppMediaTypeSound);
  auto& main = slide->TimeLine().MainSequence;
  ASSERT_EQ(slide->TimeLine().InteractiveSequences.size(), 1u);
  auto& clicks = slide->TimeLine().InteractiveSequences[0];
  ASSERT_EQ(main.Count(), 2);
  ASSERT_EQ(clicks.Count(), 1);
  // The effects are taken from both sequences into one table, since the media checks are the same
  // for the two; the trigger is what sets the click sequence apart.
  struct Row { ppt::EffectPtr effect; int type; int trigger; const char* command; bool plays; };
  const Row rows[] = {
      {main(1), ppt::msoAnimEffectMediaPlay, ppt::msoAnimTriggerOnPageClick, "playFrom(1.5)", true},
      {main(2), ppt::msoAnimEffectMediaStop, ppt::msoAnimTriggerOnPageClick, "stop", false},
      {clicks(1), ppt::msoAnimEffectMediaPause, ppt::msoAnimTriggerOnShapeClick, "togglePause", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    EXPECT_EQ(r.effect->EffectType(), r.type);
    // Shape pointers are compared, so the effect has to refer to the very shape on the slide and
    // not to a copy.
    EXPECT_EQ(r.effect->Shape(), chime);
    EXPECT_EQ(r.effect->Timing().TriggerType, r.trigger);
    // All three commands report the same 2.5 seconds, the stop and pause ones included.
    EXPECT_DOUBLE_EQ(r.effect->Timing().Duration, 2.5);
    // PlayOnEntry is true for the play command alone. The command text is kept as the file has it,
    // with its starting point of 1.5.
    EXPECT_EQ(r.effect->EffectInformation().PlayOnEntry, r.plays);
    ASSERT_EQ(r.effect->BehaviorCount(), 1);
    EXPECT_EQ(r.effect->Behaviors(1).Type, ppt::msoAnimTypeCommand);
    EXPECT_EQ(r.effect->Behaviors(1).CommandEffect.Type, ppt::msoAnimCommandTypeCall);
    EXPECT_EQ(r.effect->Behaviors(1).CommandEffect.Command, r.command);
  }
  EXPECT_EQ(clicks(1)->Timing().TriggerShape, chime);
  // A sound played first on the slide is its first animation.
  EXPECT_TRUE(chime->AnimationSettings().Animate);
  EXPECT_EQ(chime->AnimationSettings().AnimationOrder, 1);
}

TEST(PptxMinimal, LayoutWithoutItsMasterIsSkipped) {
  struct Case { const char* name; std::string layout_rels; };
  // The two ways a layout can lack its master: no relationship at all, and a relationship whose
  // target is not in the package.
  const Case cases[] = {
      {"no master relationship", Rels("")},
      {"master part missing", Rels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster9.xml"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plx::TempDir dir("pptx");
    Opened o(WriteTemp(dir, "o.pptx", Zip(LayoutWithoutMasterParts(c.layout_rels))));
    auto& slides = o.p->Slides();
    // The slide that used the layout is kept and moves to the first design, compared here by
    // address. Its shape is still there, and the second slide, whose layout is sound, keeps its
    // title layout.
    ASSERT_EQ(slides.Count(), 2);
    EXPECT_EQ(o.p->DesignCount(), 1);
    EXPECT_EQ(slides(1)->Design(), o.p->Designs(1).get());  // the first master's
    EXPECT_EQ(slides(1)->Shapes().Item("Kept")->Type(), ppt::msoAutoShape);
    EXPECT_EQ(slides(2)->Layout(), ppt::ppLayoutTitle);
  }
}

// bytes is a function so that a package is built when its case runs, and message is a part of the
// error text that has to appear.
struct BrokenCase {
  const char* name;
  std::function<std::string()> bytes;
  const char* message;
};

TEST(PptxBroken, FailsCleanlyNamingTheFileAndWritingNothing) {
  auto without = [](const char* part) {
    auto p = MinimalParts();
    p.erase(part);
    return Zip(p);
  };
  // Sets the part whether or not the minimal package has it, so the same helper replaces a slide
  // or adds a new media file.
  auto with = [](const char* part, std::string data) {
    auto p = MinimalParts();
    p[part] = std::move(data);
    return Zip(p);
  };
  // The presentation is found through the root relationships, so losing those gives the same
  // message as losing the part. A target that climbs out of the package resolves to nothing, and
  // its relationship then counts as missing. The last case is 8,388,608 zeros, which pack down to
  // a tiny fraction of that.
  const BrokenCase cases[] = {
      {"not a zip", [] { return std::string("this is plain text, not a package"); }, "not a zip package"},
      {"empty file", [] { return std::string(); }, "the package is empty"},
      {"no content types", [&] { return without("[Content_Types].xml"); }, "no content types part"},
      {"no presentation", [&] { return without("ppt/presentation.xml"); }, "no presentation part"},
      {"no package rels", [&] { return without("_rels/.rels"); }, "no presentation part"},
      {"broken xml", [&] { return with("ppt/slides/slide1.xml", "<p:sld><p:cSld>"); }, "not well-formed XML"},
      {"missing slide rel", [&] { return with("ppt/_rels/presentation.xml.rels", Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"))); }, "slide relationship rId2 is missing"},
      {"target climbs out", [&] { return with("ppt/_rels/presentation.xml.rels", Rels(Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml") + Rel("rId2", "slide", "../../../../etc/passwd"))); }, "slide relationship rId2 is missing"},
      {"absurd slide size", [&] {
         auto p = MinimalParts();
         auto& x = p["ppt/presentation.xml"];
         // 12 is the length of the text replaced, cx="9144000" with its quotes. If the minimal
         // package changed its slide width, find would fail and replace would throw.
         x.replace(x.find("cx=\"9144000\""), 12, "cx=\"99999999999\"");
         return Zip(p);
       }, "slide size is out of range"},
      {"zip bomb", [&] { return with("ppt/media/zeros.bin", std::string(8 << 20, '\0')); }, "zip bomb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plx::TempDir dir("pptx");
    const auto path = WriteTemp(dir, "bad.pptx", c.bytes());
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    // Opening through the application reports a ComError, while the loader called directly throws
    // a PackageError. The message has to name both the file and the reason.
    try {
      app->PresentationsOpen(path, false, false);
      ADD_FAILURE() << "opened";
    } catch (const ppt::ComError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // A failed open must not leave a half-loaded presentation in the application's list.
    EXPECT_EQ(app->PresentationCount(), 0);
    // The one entry is bad.pptx itself, so nothing was unpacked or left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(PptxBroken, ShapesAndTextBeyondTheLimitsAreCut) {
  plx::TempDir dir("pptx");
  std::string shapes, paras;
  for (int i = 0; i < 30; ++i)
    shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(100 + i) + "\" name=\"S\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  for (int i = 0; i < 50; ++i) paras += "<a:p><a:r><a:t>abcdefghij</a:t></a:r></a:p>";
  // Long is the last of 31 shapes, so a limit on shapes cuts it off first.
  shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"99\" name=\"Long\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + paras + "</p:txBody></p:sp>";
  const auto path = WriteTemp(dir, "many.pptx", Zip(MinimalParts(shapes)));
  auto app = ppt::Application::Create();
  struct Case { int shapes; std::size_t units; int count; int paragraphs; };
  // With 10 shapes Long is gone, and 0 paragraphs means its text is not looked at. With 100 units
  // nine paragraphs fit: nine times ten letters and eight breaks make 98, and a tenth would make
  // 109. With 1000 units all 50 stay.
  for (const auto& c : {Case{10, 1000, 10, 0}, Case{40, 100, 31, 9}, Case{40, 1000, 31, 50}}) {
    // Loads into an empty presentation directly, since this is the call that takes limits.
    auto p = app->PresentationsAdd(false);
    pptx::Limits limits;
    limits.max_shapes_per_page = c.shapes;
    limits.max_text_units = c.units;
    pptx::LoadPresentation(*p, path, limits);
    auto& list = p->Slides()(1)->Shapes();
    EXPECT_EQ(list.Count(), c.count);
    if (c.paragraphs) {
      auto text = list.Item("Long")->TextFrame()->TextRange();
      EXPECT_EQ(text.CountParagraphs(), c.paragraphs);
      EXPECT_LT(static_cast<std::size_t>(text.Length()), c.units);
    }
  }
}

TEST(PptxBroken, PartsBeyondTheLimitsAreRefused) {
  plx::TempDir dir("pptx");
  const auto path = WriteTemp(dir, "big.pptx", Zip(MinimalParts()));
  auto app = ppt::Application::Create();
  auto p = app->PresentationsAdd(false);
  struct Case { pptx::Limits limits; const char* message; };
  // Each of the three lowers one bound and leaves the others at their defaults, so the message
  // shows which bound stopped the load.
  pptx::Limits few, small, xml;
  few.max_entries = 3;
  small.max_total_size = 100;
  xml.max_xml_part_size = 50;
  for (const auto& c : {Case{few, "too many entries"}, Case{small, "too large together"}, Case{xml, "too large for an XML part"}}) {
    try {
      pptx::LoadPresentation(*p, path, c.limits);
      ADD_FAILURE() << c.message;
    } catch (const pptx::PackageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// ---- Saving ---------------------------------------------------------------------------

TEST(PptxSave, RoundTripKeepsTagsAndPropertiesAndLeavesOtherPartsAlone) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  // Opened ahead of the changes and read after them: it has to go on giving the old contents once
  // the file at this path has been replaced.
  const auto before = pptx::Package::Open(path);
  {
    Opened o(path);
    auto& p = *o.p;
    // The value holds the characters that XML needs escaped, so it comes back whole only if
    // writing and reading agree.
    p.Tags().Add("PUBLISH_TITLE", "Deck <one> & \"two\"");
    p.Slides()(2)->Tags().Add("TESSALY_SLIDE_PAUSE", "3");
    p.Slides()(2)->Shapes().Item("RedBox")->Tags().Add("OVERRIDE", "1");
    p.Slides()(5)->Shapes().Item("Spinner")->Tags().Add("AUDIO_ID", "7");
    // One property is changed and another is new. Count is an integer and has to come back as one,
    // not as a double.
    p.CustomDocumentProperties().Item("TessalyPath").Value = std::string("published");
    p.CustomDocumentProperties().Add("Count", false, ppt::msoPropertyTypeNumber, std::int32_t{42});
    p.Save();
    // A second change after the first save goes into the tag part made then.
    p.Slides()(2)->Tags().Add("TESSALY_SLIDE_PAUSE", "4");
    p.Save();
  }
  Opened again(path);
  auto& p = *again.p;
  EXPECT_EQ(p.Tags().Item("PUBLISH_TITLE"), "Deck <one> & \"two\"");
  EXPECT_EQ(p.Slides()(2)->Tags().Item("TESSALY_SLIDE_PAUSE"), "4");
  // Adding a tag under a name that exists replaces its value, so after the two saves there is
  // still one tag.
  EXPECT_EQ(p.Slides()(2)->Tags().Count(), 1);
  EXPECT_EQ(p.Slides()(2)->Shapes().Item("RedBox")->Tags().Item("OVERRIDE"), "1");
  EXPECT_EQ(p.Slides()(5)->Shapes().Item("Spinner")->Tags().Item("AUDIO_ID"), "7");
  EXPECT_EQ(std::get<std::string>(p.CustomDocumentProperties().Item("TessalyPath").Value), "published");
  EXPECT_EQ(std::get<std::int32_t>(p.CustomDocumentProperties().Item("Count").Value), 42);
  EXPECT_EQ(p.Slides()(5)->TimeLine().MainSequence.Count(), 4);

  // Every part other than the owners of new tag lists, their relationships,
  // the content types and the custom properties is as it was.
  const auto after = pptx::Package::Open(path);
  // A new tag list changes its owner and the owner's relationships. The presentation, slide 2 and
  // slide 5 own the new ones here, and the shapes count towards their slides. Parts outside this
  // list have to be equal byte for byte.
  const std::set<std::string> changed = {
      "[Content_Types].xml", "ppt/presentation.xml", "ppt/_rels/presentation.xml.rels",
      "ppt/slides/slide2.xml", "ppt/slides/_rels/slide2.xml.rels", "ppt/slides/slide5.xml",
      "ppt/slides/_rels/slide5.xml.rels", "docProps/custom.xml"};
  for (const auto& part : before.PartNames()) {
    ASSERT_TRUE(after.Has(part)) << part;
    if (!changed.contains(part)) {
      EXPECT_EQ(before.Read(part), after.Read(part)) << part;
    }
  }
  // One tag part each for the presentation, slide 2, RedBox and Spinner. The second save must not
  // have made a fifth.
  EXPECT_EQ(after.PartNames().size(), before.PartNames().size() + 4);  // four tag parts
}

TEST(PptxSave, SlidesAddedMovedAndDeletedAfterLoading) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  std::int32_t new_id = 0;
  {
    Opened o(path);
    auto& slides = o.p->Slides();
    auto added = slides.Add(2, ppt::ppLayoutBlank);
    // The id is given when the slide is made, and the file has to keep it, as the list of ids
    // below checks.
    new_id = added->SlideID();
    added->Tags().Add("TESSALY_WIZARD", "flash");
    auto box = added->Shapes().AddShape(ppt::msoShapeOval, 10, 20, 30, 40);
    box->SetName("Made");
    box->Tags().Add("OVERRIDE_SWF", "movie.swf");
    // The new slide at position 2 has pushed the file's third slide to position 4.
    slides(4)->Delete();  // the table slide (third in the file)
    o.p->Save();
    box->Tags().Add("OVERRIDE_SWF", "other.swf");  // the second save finds the new parts
    o.p->Save();
  }
  Opened again(path);
  auto& slides = again.p->Slides();
  ASSERT_EQ(slides.Count(), 5);
  // 258, the deleted table slide, is gone, and the new id sits between 256 and 257. The order in
  // the list is the order of the slides, not the order of the ids.
  const std::vector<std::int32_t> ids = {256, new_id, 257, 259, 260};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(slides(i)->SlideID(), ids[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(slides(2)->Tags().Item("TESSALY_WIZARD"), "flash");
  auto made = slides(2)->Shapes().Item("Made");
  EXPECT_EQ(made->AutoShapeType(), ppt::msoShapeOval);
  EXPECT_DOUBLE_EQ(made->Height(), 40);
  EXPECT_EQ(made->Tags().Item("OVERRIDE_SWF"), "other.swf");
  EXPECT_EQ(slides(3)->Shapes().Item("RedBox")->Fill().ForeColor.RGB, ppt::RGB(255, 0, 0));
}

TEST(PptxSave, ShapesAddedToAndDeletedFromLoadedSlides) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  {
    Opened o(path);
    auto slide = o.p->Slides()(2);
    auto stand_in = slide->Shapes().AddShape(ppt::msoShapeRectangle, 100, 100, 160, 120);
    stand_in->SetName("Flash stand-in");
    stand_in->Tags().Add("OVERRIDE_SWF", "intro.swf");
    // The single pixel is blue, so the byte at index 2 is what shows after loading that the image
    // was written with its channels in the right order.
    slide->Shapes().AddPicture(ppt::Image{1, 1, {0, 0, 255, 255}}, 300, 300, 10, 10)->SetName("Dot");
    slide->Shapes().Item("GreenOval")->Delete();
    o.p->Save();
  }
  Opened again(path);
  auto& shapes = again.p->Slides()(2)->Shapes();
  // Looking up a name that is not there throws, which is how the deletion is seen.
  EXPECT_THROW(shapes.Item("GreenOval"), ppt::ComError);
  auto stand_in = shapes.Item("Flash stand-in");
  EXPECT_EQ(stand_in->Tags().Item("OVERRIDE_SWF"), "intro.swf");
  EXPECT_DOUBLE_EQ(stand_in->Width(), 160);
  // Shapes added later belong in front, so the save has to put them after the shapes the file
  // already had.
  EXPECT_GT(stand_in->ZOrderPosition(), shapes.Item("JumpButton")->ZOrderPosition());  // in front
  EXPECT_EQ(shapes.Item("Dot")->PictureImage().rgba[2], 255);
  EXPECT_EQ(shapes.Item("Link")->ConnectorFormat().Type, ppt::msoConnectorElbow);
  // The untouched slides keep their shapes and animations.
  EXPECT_EQ(again.p->Slides()(5)->TimeLine().MainSequence.Count(), 4);
}

TEST(PptxSave, UnchangedSaveKeepsEveryPart) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  const auto before = pptx::Package::Open(path);
  // The temporary lives until the end of the statement, so the application and the presentation
  // are both still there while Save runs. It is gone before the package is opened again.
  Opened(path).p->Save();
  const auto after = pptx::Package::Open(path);
  // Equal names first: otherwise a part added by the save would go unnoticed, since the loop goes
  // over the old names.
  ASSERT_EQ(before.PartNames(), after.PartNames());
  for (const auto& part : before.PartNames()) EXPECT_EQ(before.Read(part), after.Read(part)) << part;
}

// A save that changes nothing leaves the file itself alone (the same file,
// not a new one renamed over it); a save that changes a tag replaces it.
TEST(PptxSave, ASaveThatChangesNothingLeavesTheFileAlone) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  // A file written anew and renamed into place has another inode number, so the number tells
  // whether the file was replaced even if its contents are equal.
  const auto inode = [&] {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  };
  Opened o(path);
  o.p->Tags().Add("PUBLISH_TITLE", "Deck");
  o.p->Save();
  // Taken after the first save, which really does change the fixture's copy. The comparison starts
  // from a file that already holds the tag.
  const auto saved = inode();
  o.p->Tags().Add("PUBLISH_TITLE", "Deck");  // the value it has
  o.p->Save();
  EXPECT_EQ(inode(), saved);
  o.p->Tags().Add("PUBLISH_TITLE", "Another");
  o.p->Save();
  EXPECT_NE(inode(), saved);
  EXPECT_EQ(Opened(path).p->Tags().Item("PUBLISH_TITLE"), "Another");
}

TEST(PptxSave, NewPresentationIsAValidPackage) {
  plx::TempDir dir("pptx");
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  // The builder's calls act on what was made last: Tag before the first slide belongs to the
  // presentation, right after Slide to that slide, and after a shape to the shape. Group(2) joins
  // the last two shapes, the two small rectangles, and Name then names the group.
  auto p = ppt::PresentationBuilder(*app, false)
               .Tag("PRESENTATION_TITLE", "Made here")
               .Slide().Rect(10, 20, 100, 50).Name("Box").Fill(ppt::RGB(255, 0, 0)).Text("Hi there").Tag("KIND", "box")
               .TextBox(200, 20, 100, 40, "Note")
               .Line(0, 0, 50, 50)
               .Slide().Tag("SECOND", "yes")
               .Slide()
               .Picture(ppt::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}}, 5, 5, 40, 20).Name("Dots")
               .Table(2, 3, 50, 50, 300, 100).Name("Grid")
               .Rect(0, 200, 10, 10).Rect(20, 220, 10, 10).Group(2).Name("Pair")
               .Connector(ppt::msoConnectorElbow, 100, 300, 200, 350).Name("Elbow")
               .Build();
  // The builder makes an empty grid, so the cell is filled through the model. It is the last cell,
  // which fails if rows and columns are swapped on the way.
  p->Slides()(3)->Shapes().Item("Grid")->Table().Cell(2, 3)->TextFrame()->TextRange().SetText("last");
  p->CustomDocumentProperties().Add("TessalyPath", false, ppt::msoPropertyTypeString, std::string("out"));
  const auto path = dir.path() / "new.pptx";
  p->SaveAs(path);

  Opened o(path);
  auto& q = *o.p;
  ASSERT_EQ(q.Slides().Count(), 3);
  auto& third = q.Slides()(3)->Shapes();
  auto dots = third.Item("Dots");
  EXPECT_EQ(dots->Type(), ppt::msoPicture);
  EXPECT_EQ(dots->PictureImage(), (ppt::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}}));
  auto grid = third.Item("Grid");
  ASSERT_TRUE(grid->HasTable());
  EXPECT_EQ(grid->Table().Columns(), 3);
  EXPECT_EQ(TextOf(grid->Table().Cell(2, 3)), "last");
  auto pair = third.Item("Pair");
  ASSERT_EQ(pair->Type(), ppt::msoGroup);
  EXPECT_EQ(pair->GroupItems().Count(), 2);
  // The second rectangle keeps its place on the slide, 220 points down, although it is now an item
  // of a group.
  EXPECT_DOUBLE_EQ(pair->GroupItems()(2)->Top(), 220);
  EXPECT_EQ(third.Item("Elbow")->ConnectorFormat().Type, ppt::msoConnectorElbow);
  EXPECT_EQ(q.Tags().Item("PRESENTATION_TITLE"), "Made here");
  EXPECT_EQ(q.Slides()(2)->Tags().Item("SECOND"), "yes");
  auto box = q.Slides()(1)->Shapes().Item("Box");
  EXPECT_DOUBLE_EQ(box->Left(), 10);
  EXPECT_DOUBLE_EQ(box->Width(), 100);
  EXPECT_EQ(box->Fill().ForeColor.RGB, ppt::RGB(255, 0, 0));
  EXPECT_EQ(TextOf(box), "Hi there");
  EXPECT_EQ(box->Tags().Item("KIND"), "box");
  // Box, the text box and the line. The group and the table belong to the third slide and must not
  // be counted here.
  EXPECT_EQ(q.Slides()(1)->Shapes().Count(), 3);
  EXPECT_EQ(std::get<std::string>(q.CustomDocumentProperties().Item("TessalyPath").Value), "out");
}

TEST(PptxSave, PresetGeometryGoesBackInTheFilesForm) {
  plx::TempDir dir("pptx");
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  const ppt::Image two{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  ppt::PresentationBuilder b(*app, false);
  b.Slide();
  // The number of values chooses the preset: none gives bentConnector2, and three give
  // bentConnector5.
  const std::vector<std::vector<double>> bends = {{}, {0.3}, {0.2, 0.8}, {0.1, 0.5, 0.9}};
  for (std::size_t n = 0; n < bends.size(); ++n)
    b.Connector(ppt::msoConnectorElbow, 10, 10 + 60 * n, 110, 50 + 60 * n).Name("Elbow" + std::to_string(n)).Adjust(bends[n]);
  b.AddShape(ppt::msoShapeRectangularCallout, 200, 10, 100, 50).Name("Wedge").Adjust({1.5, -0.75})
      .AddShape(ppt::msoShapeLineCallout2, 200, 100, 100, 50).Name("Leader").Adjust({-0.5, 0.5, -0.25, 1.5, 0.5, 2.0})
      .AddShape(ppt::msoShapeLineCallout4AccentBar, 200, 200, 100, 50).Name("Accent")
      .AddShape(ppt::msoShapeArc, 400, 10, 100, 50).Name("Arc").Adjust({-90, 90})
      .AddShape(ppt::msoShapeBlockArc, 400, 100, 100, 50).Name("Band").Adjust({0, 180, 0.1})
      .AddShape(ppt::msoShapeCircularArrow, 400, 200, 100, 100).Name("Turn")
      .Picture(two, 400, 350, 100, 50).Name("Cropped").Crop(0.75, 0, 0, 0);
  const auto path = dir.path() / "g.pptx";
  b.Build()->SaveAs(path);

  const std::string xml = pptx::Package::Open(path).Read("ppt/slides/slide1.xml");
  // The file's forms of the values above. The wedge is measured from the centre, so 1.5 becomes
  // (1.5 - 0.5) * 100000 = 100000 and -0.75 becomes -125000. The leader's pairs are swapped, down
  // before across. The arc's -90 degrees is written as 270 * 60000 = 16200000. A crop of 0.75 out
  // of 1.5 points is half, 50000.
  for (const char* piece : {"prst=\"bentConnector2\"", "prst=\"bentConnector3\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 30000\"/>",
                            "prst=\"bentConnector4\"", "prst=\"bentConnector5\"",
                            // The wedge's point from the centre, the leader's points down first.
                            "<a:gd name=\"adj1\" fmla=\"val 100000\"/><a:gd name=\"adj2\" fmla=\"val -125000\"/>",
                            "prst=\"borderCallout2\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 50000\"/><a:gd name=\"adj2\" fmla=\"val -50000\"/>",
                            "prst=\"accentCallout3\"",
                            "prst=\"arc\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 16200000\"/><a:gd name=\"adj2\" fmla=\"val 5400000\"/>",
                            "<a:srcRect l=\"50000\"/>"})
    EXPECT_NE(xml.find(piece), std::string::npos) << piece;

  Opened o(path);
  auto& shapes = o.p->Slides()(1)->Shapes();
  std::vector<std::pair<std::string, std::vector<double>>> want;
  for (std::size_t n = 0; n < bends.size(); ++n) want.emplace_back("Elbow" + std::to_string(n), bends[n]);
  want.emplace_back("Wedge", std::vector<double>{1.5, -0.75});
  want.emplace_back("Leader", std::vector<double>{-0.5, 0.5, -0.25, 1.5, 0.5, 2.0});
  // Accent was given no adjustments, so these eight numbers are the shape's own defaults, two for
  // each of its four points.
  want.emplace_back("Accent", std::vector<double>{-0.08333, 0.1875, -0.16667, 0.1875, -0.16667, 1.0, -0.08333, 1.12963});
  want.emplace_back("Arc", std::vector<double>{-90, 90});
  want.emplace_back("Band", std::vector<double>{0, 180, 0.1});
  want.emplace_back("Turn", std::vector<double>{0.125, 19.03865, -19.03865, 180, 0.125});
  for (const auto& [name, values] : want) {
    SCOPED_TRACE(name);
    auto& adj = shapes.Item(name)->Adjustments();
    ASSERT_EQ(adj.Count(), static_cast<int>(values.size()));
    // The file holds whole numbers, so values come back rounded: an angle can be off by half of
    // 1/60000 degree, about 0.000008, which this tolerance admits.
    for (int i = 1; i <= adj.Count(); ++i) EXPECT_NEAR(adj.Item(i), values[i - 1], 1e-5) << i;
  }
  EXPECT_EQ(shapes.Item("Accent")->AutoShapeType(), ppt::msoShapeLineCallout3AccentBar);  // the file has no four
  EXPECT_DOUBLE_EQ(shapes.Item("Cropped")->PictureFormat().CropLeft, 0.75);
}

TEST(PptxSave, CharactersXmlCannotHoldAreDroppedNotEscaped) {
  plx::TempDir dir("pptx");
  const auto loaded = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), loaded);
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  struct Case { const char* name; ppt::PresentationPtr p; fs::path path; };
  // The two cases cover a package written from nothing and one written over what was loaded. The
  // loaded deck is saved to the path it came from.
  const Case cases[] = {
      {"new package", ppt::PresentationBuilder(*app, false).Slide().Build(), dir.path() / "new.pptx"},
      {"loaded package", app->PresentationsOpen(loaded, false, false), loaded},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The literal is split because a hex escape takes in all hex digits that follow: written
    // together, \x01b would be a single character.
    c.p->Tags().Add("NOTE", "a\x01" "b\x1F" "<c>&\t");
    c.p->SaveAs(c.path);
    const auto pkg = pptx::Package::Open(c.path);
    for (const auto& part : pkg.PartNames())
      if (part.starts_with("ppt/tags/")) {
        // A character reference would not help, since XML 1.0 forbids these characters in that
        // form too, and a file with one would not be well-formed.
        EXPECT_EQ(pkg.Read(part).find("&#1"), std::string::npos) << pkg.Read(part);
        EXPECT_EQ(pkg.Read(part).find("&#01"), std::string::npos) << pkg.Read(part);
      }
    Opened again(c.path);
    // The characters 0x01 and 0x1F are gone, while the tab, which XML allows, is kept and the
    // angle brackets and ampersand come back as they were.
    EXPECT_EQ(again.p->Tags().Item("NOTE"), "ab<c>&\t");
  }
}

// Where a save writes a slide: a whole new package, a slide read from the
// file, a slide added to a loaded deck.
struct SavedSlide {
  const char* name;
  // The deck begins as a copy of the fixture rather than one made in memory.
  bool loaded;
  // A blank slide is inserted at position 2 before the test starts, so slide() gives a slide that
  // no part in the file stands for yet.
  bool new_slide;
};
constexpr SavedSlide kSavedSlides[] = {
    {"new package", false, false},
    {"loaded slide", true, false},
    {"new slide of a loaded deck", true, true},
};

// A deck to change: the fixture copied (loaded) or one made in memory; its
// slide 2 is the one the row names.
struct DeckToChange {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  fs::path path;
  DeckToChange(const plx::TempDir& dir, const SavedSlide& row) : path(dir.path() / "deck.pptx") {
    pptx::InstallFileHandler(*app);
    if (row.loaded) {
      // The fixture is copied just once per directory. A later DeckToChange over the same
      // directory opens what the earlier one saved, and the tests rely on this to reopen their own
      // result.
      if (!fs::exists(path)) fs::copy_file(Fixture("deck.pptx"), path);
      p = app->PresentationsOpen(path, false, false);
    } else {
      // Two slides, so that slide 2 exists here as well as in the fixture.
      p = ppt::PresentationBuilder(*app, false).Slide().Slide().Build();
    }
    if (row.new_slide) p->Slides().Add(2, ppt::ppLayoutBlank);
  }
  ppt::SlidePtr slide() { return p->Slides()(2); }
  // SaveAs serves the built deck too, which has not been saved to a path yet. Decks opened from
  // the file can also use p->Save().
  void Save() { p->SaveAs(path); }
};

using TagList = std::vector<std::pair<std::string, std::string>>;

TEST(PptxSave, FlashControlsGoBackAsControlsWithTheirPropertiesTagsAndPicture) {
  // The order is part of the test, as the whole list is compared after loading. The last value,
  // with an ampersand and quotes, is also used as the control's Movie property.
  const TagList tags = {{"OVERRIDE_SWF", "YES"},
                        {"CONTAINER", "movieloader"},
                        {"LOADER_BUFFER", "5"},
                        {"TSY_PLAYER", "YES"},
                        {"SWF_MOVIE_PATH", "/home/a/intro & \"more\".swf"}};
  for (const auto& row : kSavedSlides) {
    SCOPED_TRACE(row.name);
    plx::TempDir dir("pptx");
    // Kept outside the blocks because the shape is found again by name. Each block ends the life
    // of one deck, so the next one works from the file alone.
    std::string name;
    {
      DeckToChange deck(dir, row);
      auto flash = deck.slide()->Shapes().AddOLEObject(200, 150, 320, 240,
                                                       "ShockwaveFlash.ShockwaveFlash.1");
      auto& ole = flash->OLEFormat();
      // Flags are stored as text: false is "0" and true is "-1", as the comparison after reopening
      // shows.
      ole.SetFlag("EmbedMovie", false);
      ole.Object["Movie"] = tags.back().second;
      ole.SetFlag("Playing", true);
      for (auto& [tag, value] : tags) flash->Tags().Add(tag, value);
      name = flash->Name();
      deck.Save();
    }
    const auto pkg = pptx::Package::Open(dir.path() / "deck.pptx");
    // One control has to give exactly one part of this kind, with its own content type; the tags
    // and the picture go elsewhere.
    int control_parts = 0;
    for (const auto& part : pkg.PartNames())
      if (part.starts_with("ppt/activeX/")) {
        ++control_parts;
        EXPECT_EQ(pkg.ContentType(part), "application/vnd.ms-office.activeX+xml");
      }
    EXPECT_EQ(control_parts, 1);
    {
      DeckToChange deck{dir, {"reopened", true, false}};
      auto flash = deck.slide()->Shapes().Item(name);
      EXPECT_EQ(flash->Type(), ppt::msoOLEControlObject);
      EXPECT_EQ(flash->OLEFormat().ProgID, "ShockwaveFlash.ShockwaveFlash.1");
      // The whole map is compared, so a property added or lost by the save shows up as well as a
      // changed one.
      EXPECT_EQ(flash->OLEFormat().Object,
                (std::map<std::string, std::string>{
                    {"EmbedMovie", "0"}, {"Movie", tags.back().second}, {"Playing", "-1"}}));
      EXPECT_EQ(flash->Tags().items(), tags);
      EXPECT_DOUBLE_EQ(flash->Left(), 200);
      EXPECT_DOUBLE_EQ(flash->Top(), 150);
      EXPECT_DOUBLE_EQ(flash->Width(), 320);
      EXPECT_DOUBLE_EQ(flash->Height(), 240);
      EXPECT_FALSE(flash->Fill().Visible);
      // An edit: another movie, another size, the same place.
      flash->OLEFormat().Object["Movie"] = "/films/other.swf";
      // The box of a control that came from the file changes in size but not in place, so the next
      // block finds the same left edge.
      flash->SetWidth(400);
      flash->SetHeight(300);
      flash->Tags().Add("LOADER_BUFFER", "8");
      deck.p->Save();
    }
    {
      DeckToChange deck{dir, {"edited", true, false}};
      auto flash = deck.slide()->Shapes().Item(name);
      EXPECT_EQ(flash->OLEFormat().Object["Movie"], "/films/other.swf");
      EXPECT_TRUE(flash->OLEFormat().Flag("Playing"));
      EXPECT_DOUBLE_EQ(flash->Left(), 200);
      EXPECT_DOUBLE_EQ(flash->Width(), 400);
      EXPECT_DOUBLE_EQ(flash->Height(), 300);
      EXPECT_EQ(flash->Tags().Item("LOADER_BUFFER"), "8");
      flash->Delete();
      deck.p->Save();
    }
    // Opening at all shows that deleting the control left a package that can be read, and the
    // lookup then has to throw.
    DeckToChange deck{dir, {"deleted", true, false}};
    EXPECT_THROW(deck.slide()->Shapes().Item(name), ppt::ComError);
  }
}

TEST(PptxSave, ControlsOfUnknownClassesAndControlsInGroupsStayBoxes) {
  plx::TempDir dir("pptx");
  DeckToChange deck(dir, kSavedSlides[0]);
  auto& shapes = deck.slide()->Shapes();
  // A class other than the movie control is not written as a control. The shape comes back as an
  // ordinary box with its name.
  shapes.AddOLEObject(0, 0, 10, 10, "Excel.Sheet.12")->SetName("Sheet");
  auto a = shapes.AddOLEObject(0, 0, 10, 10, "ShockwaveFlash.ShockwaveFlash.1");
  auto b = shapes.AddShape(ppt::msoShapeRectangle, 20, 0, 10, 10);
  // The control becomes an item of a group, where it is written as a box like its neighbour.
  // Grouping replaces the two shapes with one, so the slide has two shapes in all.
  ppt::ShapeRange({a, b}).Group()->SetName("Grouped");
  deck.Save();
  DeckToChange again{dir, {"reopened", true, false}};
  auto& read = again.slide()->Shapes();
  EXPECT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Item("Sheet")->Type(), ppt::msoAutoShape);
  EXPECT_EQ(read.Item("Grouped")->GroupItems().Count(), 2);
  // Neither case may leave a control part behind in the package.
  for (const auto& part : pptx::Package::Open(deck.path).PartNames())
    EXPECT_FALSE(part.starts_with("ppt/activeX/"));
}

TEST(PptxSave, PictureBackgroundsAndTheMasterShapesSwitchGoBack) {
  const ppt::Image picture{2, 1, {10, 20, 30, 255, 40, 50, 60, 255}};
  for (const auto& row : kSavedSlides) {
    SCOPED_TRACE(row.name);
    plx::TempDir dir("pptx");
    const auto png = WriteTemp(dir, "placeholder.png", ppt::EncodePng(picture));
    {
      DeckToChange deck(dir, row);
      auto slide = deck.slide();
      // Has to be false for the slide's own background to count; otherwise the master's is shown.
      slide->FollowMasterBackground = false;
      slide->DisplayMasterShapes = false;
      slide->Background().UserPicture(png);
      slide->Background().Transparency = 0;
      deck.Save();
    }
    {
      DeckToChange deck{dir, {"reopened", true, false}};
      auto slide = deck.slide();
      EXPECT_FALSE(slide->FollowMasterBackground);
      EXPECT_FALSE(slide->DisplayMasterShapes);
      EXPECT_EQ(slide->Background().Type, ppt::msoFillPicture);
      EXPECT_EQ(slide->Background().picture.image(), picture);
      // Guards against the switch being written to the wrong slide, or to more than one.
      EXPECT_TRUE(deck.p->Slides()(1)->DisplayMasterShapes);  // the other slides as they were
      // Back to the master's look, and a plain colour on the first slide.
      slide->FollowMasterBackground = true;
      slide->DisplayMasterShapes = true;
      auto first = deck.p->Slides()(1);
      first->FollowMasterBackground = false;
      // Starts from a fresh fill, so nothing of the inherited background is mixed with the colour
      // set next.
      first->Background() = ppt::FillFormat{};
      first->Background().ForeColor.RGB = ppt::RGB(1, 2, 3);
      deck.p->Save();
    }
    DeckToChange deck{dir, {"restored", true, false}};
    EXPECT_TRUE(deck.slide()->DisplayMasterShapes);
    // The picture has to go from the file when the slide follows its master again, not merely be
    // switched off in the model.
    EXPECT_NE(deck.slide()->Background().Type, ppt::msoFillPicture);
    EXPECT_FALSE(deck.p->Slides()(1)->FollowMasterBackground);
    EXPECT_EQ(deck.p->Slides()(1)->Background().Type, ppt::msoFillSolid);
    EXPECT_EQ(deck.p->Slides()(1)->Background().ForeColor.RGB, ppt::RGB(1, 2, 3));
  }
}

TEST(PptxSave, LoadedShapesKeepTheirNewBoxes) {
  plx::TempDir dir("pptx");
  const auto path = dir.path() / "deck.pptx";
  fs::copy_file(Fixture("deck.pptx"), path);
  // One record per shape. Shapes are found again by slide and name, so names have to be unique on
  // a slide for the comparison to mean the same shape.
  struct Moved {
    int slide;
    std::string name;
    double left = 0, top = 0, width = 0, height = 0;
  };
  std::vector<Moved> moved;
  std::vector<Moved> kept;
  {
    Opened o(path);
    for (int i = 1; i <= o.p->Slides().Count(); ++i) {
      auto& shapes = o.p->Slides()(i)->Shapes();
      for (int k = 1; k <= shapes.Count(); ++k) {
        auto s = shapes(k);
        Moved m{i, s->Name()};
        // Positions count from one, so the first, third and fifth shapes move and those between
        // stay. Both lists are compared, because a save must not shift the neighbours of a changed
        // shape.
        if (k % 2 == 1) {  // every other shape moves and grows
          s->SetLeft(s->Left() + 7.5);
          s->SetTop(s->Top() + 3);
          // The added point makes shapes of zero width, such as upright lines, change too; 1.25
          // times 0 would leave them as they were.
          s->SetWidth(s->Width() * 1.25 + 1);
          s->SetHeight(s->Height() + 2);
        }
        // Read back after the setters, so the file is compared with what the model holds and not
        // with the numbers asked for.
        m.left = s->Left();
        m.top = s->Top();
        m.width = s->Width();
        m.height = s->Height();
        (k % 2 == 1 ? moved : kept).push_back(m);
      }
    }
    o.p->Save();
  }
  // Without enough moved shapes the loop below would pass while checking next to nothing.
  ASSERT_GT(moved.size(), 5u);
  Opened again(path);
  for (const auto* list : {&moved, &kept})
    for (const auto& m : *list) {
      SCOPED_TRACE(std::to_string(m.slide) + " " + m.name);
      auto s = again.p->Slides()(m.slide)->Shapes().Item(m.name);
      // One file unit, 1/12700 point: lengths are written as whole units, so a value can shift by
      // less than that.
      EXPECT_NEAR(s->Left(), m.left, 1.0 / 12700);
      EXPECT_NEAR(s->Top(), m.top, 1.0 / 12700);
      EXPECT_NEAR(s->Width(), m.width, 1.0 / 12700);
      EXPECT_NEAR(s->Height(), m.height, 1.0 / 12700);
    }
}

TEST(PptxPackage, TargetsResolveInsideThePackageOnly) {
  struct Case { const char* source; const char* target; std::optional<std::string> part; };
  // A target is taken from the folder of its source part, from the package root if it starts with
  // a slash or if the source is empty. From ppt/slides three steps up leave the package, which
  // gives no part. The backslash form goes up just two steps and is refused as well. Percent
  // escapes are decoded, so %20 becomes a space.
  const Case cases[] = {
      {"ppt/slides/slide1.xml", "../media/image1.png", "ppt/media/image1.png"},
      {"ppt/presentation.xml", "slides/slide1.xml", "ppt/slides/slide1.xml"},
      {"ppt/presentation.xml", "/ppt/slides/slide2.xml", "ppt/slides/slide2.xml"},
      {"", "ppt/presentation.xml", "ppt/presentation.xml"},
      {"ppt/slides/slide1.xml", "../../../x", std::nullopt},
      {"ppt/slides/slide1.xml", "..\\..\\x", std::nullopt},
      {"ppt/slides/slide1.xml", "my%20pic.png", "ppt/slides/my pic.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(pptx::ResolveTarget(c.source, c.target), c.part) << c.target;
  // The opposite direction, used when writing: from ppt/slides one step up and then down into
  // tags.
  EXPECT_EQ(pptx::RelativeTarget("ppt/slides/slide1.xml", "ppt/tags/tag1.xml"), "../tags/tag1.xml");
  EXPECT_EQ(pptx::RelsPartOf("ppt/slides/slide1.xml"), "ppt/slides/_rels/slide1.xml.rels");
}

}  // namespace
