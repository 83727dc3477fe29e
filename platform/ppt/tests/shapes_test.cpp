/*
 * Drives a slide's shape collection through the object model: duplicating, pasting, grouping,
 * stacking, deleting, and adding lines, callouts, sounds, pictures and OLE objects. The fixture
 * lays out shapes A, B and C from back to front, and GoogleTest builds it afresh for each test, so
 * no test sees another's edits. Shapes are found by name, and the list of names read back is the
 * usual check on stacking. Refused operations are expected to raise ComError.
 */
#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/render.h"

namespace ppt {
namespace {

// Names follow list() order, the rearmost shape first. A group shows up as one entry and its items
// are not listed, which is what the grouping test relies on.
std::vector<std::string> Names(Shapes& shapes) {
  std::vector<std::string> out;
  for (auto& s : shapes.list()) out.push_back(s->Name());
  return out;
}

// Members are initialised in the order they are declared, so app_ has to stay above b_, which is
// built from *app_.
class PptShapes : public ::testing::Test {
 protected:
  // Name, Text and Tag act on the shape added just before them, so the order of the chain matters:
  // the text and the tag belong to A alone.
  void SetUp() override {
    b_.Slide().Rect(10, 20, 100, 50).Name("A").Text("alpha").Tag("KIND", "box")
        .Oval(200, 20, 60, 60).Name("B")
        .Rect(300, 300, 40, 40).Name("C");
  }
  std::shared_ptr<Application> app_ = Application::Create();
  PresentationBuilder b_{*app_};
  // Asks the builder on each call rather than keeping a reference. After another b_.Slide() this
  // means the new slide, no longer the one with A, B and C.
  Shapes& shapes() { return b_.slide().Shapes(); }
};

TEST_F(PptShapes, DuplicateCopiesEverythingUnderANewIdentity) {
  auto a = shapes().Item("A");
  auto copy = a->Duplicate()(1);
  EXPECT_NE(copy->Id(), a->Id());
  EXPECT_NE(copy->Name(), "A");
  // A duplicate is shifted by the same offset across and down, so it does not lie exactly over its
  // source.
  EXPECT_EQ(copy->Left(), a->Left() + kDuplicateOffset);
  EXPECT_EQ(copy->Top(), a->Top() + kDuplicateOffset);
  EXPECT_EQ(copy->TextFrame()->TextRange().Text(), "alpha");
  EXPECT_EQ(copy->Tags().Item("KIND"), "box");
  EXPECT_EQ(shapes().Count(), 4);
  EXPECT_EQ(shapes()(4), copy);  // in front of everything
  copy->TextFrame()->TextRange().SetText("changed");
  EXPECT_EQ(a->TextFrame()->TextRange().Text(), "alpha");  // deep copy
}

TEST_F(PptShapes, CopyPasteAcrossSlidesKeepsPositionAndFormat) {
  auto a = shapes().Item("A");
  // Changed before the copy is taken, so that a paste which lost formatting would show the default
  // colour instead.
  a->Fill().ForeColor.RGB = RGB(1, 2, 3);
  a->Copy();
  a->Delete();  // the clipboard keeps its own copy
  auto other = b_.Slide().slide().Shapes().Paste();
  ASSERT_EQ(other.Count(), 1);
  // Unlike Duplicate, pasting onto another slide adds no offset: A was at (10, 20) and lands there
  // again.
  EXPECT_EQ(other(1)->Left(), 10);
  EXPECT_EQ(other(1)->Top(), 20);
  EXPECT_EQ(other(1)->Fill().ForeColor.RGB, RGB(1, 2, 3));
  EXPECT_EQ(other(1)->TextFrame()->TextRange().Text(), "alpha");
  // Pasting twice gives two shapes.
  b_.slide().Shapes().Paste();
  // b_.slide() is now the added slide, which began without shapes, so the two pastes are all it
  // holds.
  EXPECT_EQ(b_.slide().Shapes().Count(), 2);
}

// What the clipboard holds decides the kind of shape a paste makes: nothing raises, text gives a
// text box and an image gives a picture shape.
TEST_F(PptShapes, PasteFlavours) {
  app_->Clipboard().Clear();
  EXPECT_THROW(shapes().Paste(), ComError);
  // Formatted text pastes as a text box keeping its fonts.
  auto a = shapes().Item("A");
  auto range = a->TextFrame()->TextRange();
  // Characters takes a 1-based start and a length, so (1, 2) makes "al" bold. Below, character 2
  // is therefore bold and character 3, the "p", is not.
  range.Characters(1, 2).ModifyFont([](Font& f) { f.Bold = true; });
  range.Copy();
  auto box = shapes().Paste()(1);
  EXPECT_EQ(box->Type(), msoTextBox);
  EXPECT_EQ(box->TextFrame()->TextRange().Text(), "alpha");
  EXPECT_TRUE(box->TextFrame()->TextRange().Characters(2, 1).Font().Bold);
  EXPECT_FALSE(box->TextFrame()->TextRange().Characters(3, 1).Font().Bold);
  // A picture pastes as a picture shape.
  app_->Clipboard().Clear();
  // Two pixels side by side in RGBA order, red then green. The clipboard is cleared first so that
  // the text copied above cannot be what gets pasted.
  app_->Clipboard().picture = Image{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
  auto pic = shapes().Paste()(1);
  EXPECT_EQ(pic->Type(), msoPicture);
  EXPECT_EQ(pic->PictureImage().width, 2);
}

TEST_F(PptShapes, ClipboardRegistersFormatsAndDropsRawFlavoursOnCopy) {
  Clipboard& cb = app_->Clipboard();
  // Ids are handed out upwards from 0xC000, where Windows also starts its registered formats. A
  // name already known in any letter case gives its old id, and an empty name gives 0, which is no
  // id.
  const std::uint32_t rtf = cb.RegisterFormat("Rich Text Format");
  EXPECT_EQ(rtf, 0xC000u);
  EXPECT_EQ(cb.RegisterFormat("rich text FORMAT"), rtf);
  EXPECT_EQ(cb.RegisterFormat("Other"), 0xC001u);
  EXPECT_EQ(cb.RegisterFormat(""), 0u);
  // The spelling of the first registration is the one kept, whatever case later callers used.
  EXPECT_EQ(cb.RegisteredFormatName(rtf), "Rich Text Format");
  EXPECT_EQ(cb.RegisteredFormatName(1), "");
  // Two names are registered, at 0xC000 and 0xC001, so 0xC002 is the first id without a name.
  EXPECT_EQ(cb.RegisteredFormatName(0xC002), "");
  // A copy empties the clipboard, raw flavours included; registrations stay.
  cb.Clear();
  // The length is passed so that the closing zero byte counts as data; built from the literal
  // alone, the string would stop at "abc".
  cb.raw.emplace_back(1, std::string("abc\0", 4));
  EXPECT_FALSE(cb.empty());
  shapes().Item("A")->Copy();
  EXPECT_TRUE(cb.raw.empty());
  EXPECT_EQ(cb.RegisterFormat("Other"), 0xC001u);
}

TEST_F(PptShapes, GroupAndUngroupKeepOrderAndGeometry) {
  // A covers 10 to 110 across and B covers 200 to 260, so the group's box runs from 10 to 260, a
  // width of 250.
  auto range = shapes().Range(std::vector<std::string>{"A", "B"});
  auto group = range.Group();
  EXPECT_EQ(group->Type(), msoGroup);
  EXPECT_EQ(Names(shapes()), (std::vector<std::string>{group->Name(), "C"}));
  EXPECT_EQ(group->Left(), 10);
  EXPECT_EQ(group->Width(), 250);
  EXPECT_EQ(group->GroupItems().Count(), 2);
  EXPECT_EQ(group->GroupItems()(1)->Name(), "A");
  // Positions count the group itself and then its items: the group is 1, A is 2, B is 3, and so C
  // comes out at 4 although the slide lists just two shapes.
  EXPECT_EQ(group->GroupItems()(2)->ZOrderPosition(), 3);
  EXPECT_EQ(shapes().Item("C")->ZOrderPosition(), 4);
  group->SetLeft(20);  // moving the group moves its items
  EXPECT_EQ(group->GroupItems()(1)->Left(), 20);

  auto pieces = group->Ungroup();
  EXPECT_EQ(pieces.Count(), 2);
  EXPECT_EQ(Names(shapes()), (std::vector<std::string>{"A", "B", "C"}));
  // Once ungrouped, an item must no longer point at its old group. It is then a plain shape, which
  // cannot be ungrouped, and a range of one shape cannot be grouped.
  EXPECT_EQ(shapes().Item("A")->ParentGroup(), nullptr);
  EXPECT_THROW(shapes().Item("A")->Ungroup(), ComError);
  EXPECT_THROW(ShapeRange({shapes().Item("A")}).Group(), ComError);
}

TEST_F(PptShapes, UngroupOfATurnedGroupTurnsItsItems) {
  auto group = shapes().Range(std::vector<std::string>{"A", "C"}).Group();
  // Box (10,20)-(340,340): centre (175,180).
  group->SetRotation(90);
  // Ungrouping hands the group's turn to the items: each takes the angle, and its centre is
  // carried round the group's centre. A's centre is (-115, -135) from it; with y pointing down, a
  // clockwise quarter turns (dx, dy) into (-dy, dx), giving (135, -115) and so (310, 65).
  group->Ungroup();
  auto a = shapes().Item("A");
  EXPECT_DOUBLE_EQ(a->Rotation(), 90);
  // A's centre (60,45) turned a quarter clockwise about (175,180) -> (310,65).
  EXPECT_NEAR(a->Left() + a->Width() / 2, 310, 1e-9);
  EXPECT_NEAR(a->Top() + a->Height() / 2, 65, 1e-9);
}

TEST_F(PptShapes, TablesUngroupIntoTheirCells) {
  // Three columns over 300 points and two rows over 100 make cells of 100 x 50, so cell (2, 3)
  // starts at (200, 50).
  auto table = b_.Table(2, 3, 0, 0, 300, 100).last_shape();
  table->Table().Cell(2, 3)->TextFrame()->TextRange().SetText("last");
  EXPECT_THROW(table->Table().Cell(3, 1), ComError);
  // Cells come out row by row, which makes the sixth one cell (2, 3). The table itself goes away,
  // leaving the three fixture shapes and six cells.
  auto cells = table->Ungroup();
  ASSERT_EQ(cells.Count(), 6);
  EXPECT_EQ(cells(6)->TextFrame()->TextRange().Text(), "last");
  EXPECT_EQ(cells(6)->Left(), 200);
  EXPECT_EQ(cells(6)->Top(), 50);
  EXPECT_EQ(shapes().Count(), 3 + 6);
}

TEST_F(PptShapes, ZOrderCommands) {
  struct Case { const char* shape; int command; std::vector<std::string> order; };
  const Case cases[] = {
      {"A", msoBringToFront, {"B", "C", "A"}},
      {"C", msoSendToBack, {"C", "A", "B"}},
      {"A", msoBringForward, {"B", "A", "C"}},
      {"B", msoSendBackward, {"B", "A", "C"}},
      {"A", msoSendBackward, {"A", "B", "C"}},
  };
  // Each case gets a deck of its own, because a command changes the order the next case would
  // start from. The last case asks the rearmost shape to go further back, which changes nothing.
  for (const auto& c : cases) {
    auto app = Application::Create();
    PresentationBuilder b(*app);
    b.Slide().Rect(0, 0, 1, 1).Name("A").Rect(0, 0, 1, 1).Name("B").Rect(0, 0, 1, 1).Name("C");
    b.slide().Shapes().Item(c.shape)->ZOrder(c.command);
    EXPECT_EQ(Names(b.slide().Shapes()), c.order) << c.shape << " " << c.command;
  }
}

TEST_F(PptShapes, RangeZOrderKeepsTheRangesOwnStacking) {
  // Given front shape first, the range still keeps A behind C.
  shapes().Range(std::vector<std::string>{"C", "A"}).ZOrder(msoSendToBack);
  EXPECT_EQ(Names(shapes()), (std::vector<std::string>{"A", "C", "B"}));
  shapes().Range(std::vector<std::string>{"C", "A"}).ZOrder(msoBringToFront);
  EXPECT_EQ(Names(shapes()), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(PptShapes, DeleteAndDeletedShapes) {
  // The handle is held across the deletion: the object lives on through it, but a shape that has
  // left its slide refuses further operations.
  auto c = shapes().Item("C");
  shapes().Range().Delete();
  EXPECT_EQ(shapes().Count(), 0);
  EXPECT_THROW(c->Delete(), ComError);
  EXPECT_THROW(c->Duplicate(), ComError);
}

TEST_F(PptShapes, ConnectorsAndLines) {
  // AddLine takes two end points. Going from x 100 to x 50 runs leftwards and sets the horizontal
  // flip; y 100 to 150 runs downwards, so there is no vertical flip.
  auto line = shapes().AddLine(100, 100, 50, 150);
  EXPECT_EQ(line->Type(), msoLine);
  EXPECT_TRUE(line->HorizontalFlip());
  EXPECT_FALSE(line->VerticalFlip());
  EXPECT_FALSE(line->Connector());
  auto elbow = shapes().AddConnector(msoConnectorElbow, 0, 0, 100, 100);
  EXPECT_TRUE(elbow->Connector());
  EXPECT_EQ(elbow->ConnectorFormat().Type, msoConnectorElbow);
  // A new elbow has a single bend, placed halfway along at 0.5, while a straight connector has
  // nothing to adjust.
  EXPECT_EQ(elbow->Adjustments().Count(), 1);
  EXPECT_DOUBLE_EQ(elbow->Adjustments().Item(1), 0.5);
  EXPECT_EQ(shapes().AddConnector(msoConnectorStraight, 0, 0, 100, 100)->Adjustments().Count(), 0);
  // An elbow's bends follow its adjustment count (a file gives zero to three).
  elbow->Adjustments().values() = {0.25, 0.5, 0.75};
  EXPECT_DOUBLE_EQ(elbow->Duplicate()(1)->Adjustments().Item(3), 0.75);
}

TEST_F(PptShapes, PresetAdjustmentsAnswerInTheModelsForm) {
  // Positions are fractions of the box from its top-left corner, across then
  // down; angles are degrees.
  struct Case { int type; std::vector<double> values; };
  const Case cases[] = {
      {msoShapeRectangularCallout, {0.29167, 1.125}},
      {msoShapeRoundedRectangularCallout, {0.29167, 1.125, 0.16667}},
      {msoShapeOvalCallout, {0.29167, 1.125}},
      {msoShapeCloudCallout, {0.29167, 1.125}},
      {msoShapeLineCallout1, {-0.08333, 0.1875, -0.38333, 1.125}},
      {msoShapeLineCallout2AccentBar, {-0.08333, 0.1875, -0.16667, 0.1875, -0.46667, 1.125}},
      {msoShapeLineCallout3NoBorder, {-0.08333, 0.1875, -0.16667, 0.1875, -0.16667, 1.0, -0.08333, 1.12963}},
      {msoShapeLineCallout4BorderandAccentBar, {-0.08333, 0.1875, -0.16667, 0.1875, -0.16667, 1.0, -0.08333, 1.12963}},
      {msoShapeArc, {-90, 0}},
      {msoShapeBlockArc, {180, 0, 0.25}},
      {msoShapeCircularArrow, {0.125, 19.03865, -19.03865, 180, 0.125}},
  };
  // Line callouts report their own type and the other presets are autoshapes. Adjustments count
  // from 1 and the table from 0, hence the i - 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto s = shapes().AddShape(c.type, 0, 0, 100, 50);
    EXPECT_EQ(s->Type(), IsLineCallout(c.type) ? msoCallout : msoAutoShape);
    auto& adj = s->Adjustments();
    ASSERT_EQ(adj.Count(), static_cast<int>(c.values.size()));
    for (int i = 1; i <= adj.Count(); ++i) EXPECT_DOUBLE_EQ(adj.Item(i), c.values[i - 1]) << i;
  }
}

TEST_F(PptShapes, SoundExportWritesTheEmbeddedFile) {
  auto sound = shapes().AddMediaObject(ppMediaTypeSound, 0, 0, 32, 32);
  EXPECT_EQ(sound->MediaType(), ppMediaTypeSound);
  // Without embedded data there is nothing to write, so the export raises instead of leaving an
  // empty file.
  EXPECT_THROW(sound->SoundFormat().Export("/tmp/none.wav"), ComError);
  // The bytes need not be a playable sound: the export writes them out unchanged.
  sound->SoundFormat().data = "RIFF....WAVE";
  plx::TempDir dir("ppt");
  sound->SoundFormat().Export(dir.path() / "s.wav");
  EXPECT_EQ(*plx::ReadFileBytes(dir.path() / "s.wav"), "RIFF....WAVE");
}

TEST_F(PptShapes, PicturesMadeOnFirstUseAreMadeOnceForEveryCopy) {
  int made = 0;
  const Image red{1, 1, {255, 0, 0, 255}};
  auto pic = shapes().AddPicture(PictureData::Deferred([&] { ++made; return red; }), 0, 0, 10, 10);
  // Duplicating must not run the maker. The copy's first use runs it, and the original then finds
  // the pixels already made, so the count stops at 1.
  auto copy = pic->Duplicate()(1);
  EXPECT_EQ(made, 0);
  EXPECT_FALSE(copy->picture_data_raw().ready());
  EXPECT_EQ(copy->PictureImage(), red);
  EXPECT_EQ(pic->PictureImage(), red);
  EXPECT_EQ(made, 1);
  // A maker that fails leaves the picture empty; drawing it draws no pixels of its own.
  auto failed = shapes().AddPicture(PictureData::Deferred([] { return Image{}; }), 0, 0, 10, 10);
  EXPECT_TRUE(failed->PictureImage().empty());
  EXPECT_NO_THROW(RenderShapes({failed}));
}

TEST_F(PptShapes, PicturesFromFilesAndOleObjects) {
  plx::TempDir dir("ppt");
  // Four pixels of four bytes each, 16 in all, with every byte 255: opaque white.
  const Image red{2, 2, std::vector<std::uint8_t>(16, 255)};
  const auto png = dir.path() / "red.png";
  ASSERT_TRUE(plx::WriteFileAtomic(png, EncodePng(red)));
  // Only the position is given, so the size comes from the pixels: 2 pixels x 72 / 96 = 1.5
  // points.
  auto pic = shapes().AddPicture(png, false, true, 5, 6);
  EXPECT_EQ(pic->Type(), msoPicture);
  EXPECT_EQ(pic->Width(), 1.5);  // 2 pixels at 96 dpi
  EXPECT_EQ(pic->PictureImage(), red);
  EXPECT_THROW(shapes().AddPicture(dir.path() / "missing.png", false, true, 0, 0), ComError);
  // This file exists but does not decode, and it must raise just as a missing one does.
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "junk.jpg", "not a picture"));
  EXPECT_THROW(shapes().AddPicture(dir.path() / "junk.jpg", false, true, 0, 0), ComError);

  auto flash = shapes().AddOLEObject(0, 0, 320, 240, "ShockwaveFlash.ShockwaveFlash.1");
  EXPECT_EQ(flash->Type(), msoOLEControlObject);
  EXPECT_EQ(flash->OLEFormat().ProgID, "ShockwaveFlash.ShockwaveFlash.1");
  flash->OLEFormat().Object["Movie"] = "intro.swf";
  flash->OLEFormat().SetFlag("Playing", true);
  flash->OLEFormat().SetFlag("EmbedMovie", false);
  // Both kinds of control state, the named properties and the flags, have to travel with a
  // duplicate.
  auto copy = flash->Duplicate()(1);
  EXPECT_EQ(copy->OLEFormat().Object["Movie"], "intro.swf");
  EXPECT_TRUE(copy->OLEFormat().Flag("Playing"));
  EXPECT_FALSE(copy->OLEFormat().Flag("EmbedMovie"));
  EXPECT_FALSE(copy->OLEFormat().Flag("Loop"));  // never set
  EXPECT_THROW(pic->OLEFormat(), ComError);
  EXPECT_THROW(flash->ThreeD(), ComError);
}

TEST_F(PptShapes, OleObjectsOfControlClassesAreControls) {
  struct Row {
    const char* class_name;
    bool linked;
    int type;
  };
  // A control is recognised by its ProgID in any letter case, with or without a version number at
  // the end. Extra letters after the name break the match, and a linked object of another class is
  // reported as linked.
  const Row rows[] = {
      {"ShockwaveFlash.ShockwaveFlash.1", false, msoOLEControlObject},
      {"ShockwaveFlash.ShockwaveFlash", false, msoOLEControlObject},
      {"shockwaveflash.shockwaveflash.10", false, msoOLEControlObject},
      {"ShockwaveFlash.ShockwaveFlashX", false, msoEmbeddedOLEObject},
      {"Excel.Sheet.12", false, msoEmbeddedOLEObject},
      {"", false, msoEmbeddedOLEObject},
      {"Excel.Sheet.12", true, msoLinkedOLEObject},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.class_name);
    auto s = shapes().AddOLEObject(10, 20, 30, 40, r.class_name, r.linked);
    EXPECT_EQ(s->Type(), r.type);
    EXPECT_EQ(s->OLEFormat().ProgID, r.class_name);
    EXPECT_EQ(ControlClassId(r.class_name).empty(), r.type != msoOLEControlObject);
  }
  // The lookup also works backwards: the class id found for a ProgID leads back to the versioned
  // name.
  EXPECT_EQ(ControlProgId(ControlClassId("ShockwaveFlash.ShockwaveFlash.1")),
            "ShockwaveFlash.ShockwaveFlash.1");
  EXPECT_EQ(ControlProgId("{00000000-0000-0000-0000-000000000000}"), "");
  // This class was accepted above, so the error here can only come from the injected fault.
  app_->Faults().Fail("Shapes.AddOLEObject", nullptr, 1);
  EXPECT_THROW(shapes().AddOLEObject(0, 0, 1, 1, "ShockwaveFlash.ShockwaveFlash.1"), ComError);
}

TEST_F(PptShapes, FillUserPictureTakesAPictureFileOrRaisesKeepingTheFill) {
  plx::TempDir dir("ppt");
  const Image blue{1, 2, {0, 0, 255, 255, 0, 0, 255, 255}};
  const auto png = dir.path() / "blue.png";
  ASSERT_TRUE(plx::WriteFileAtomic(png, EncodePng(blue)));
  auto box = shapes().AddShape(msoShapeRectangle, 0, 0, 10, 10);
  box->Fill().UserPicture(png);
  EXPECT_EQ(box->Fill().Type, msoFillPicture);
  EXPECT_TRUE(box->Fill().Visible);
  EXPECT_EQ(box->Fill().picture.image(), blue);

  FillFormat& background = b_.slide().Background();
  // Hidden beforehand because a successful call turns Visible on; a failed call that had changed
  // the fill halfway would then differ from the saved copy.
  background.Visible = false;
  const FillFormat before = background;
  for (const char* bad : {"missing.png", "junk.png", ""}) {
    SCOPED_TRACE(bad);
    // Only junk.png is written to disk, so missing.png tests absence and junk.png tests content
    // that is not a picture.
    if (std::string_view(bad) == "junk.png") {
      ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / bad, "no picture"));
    }
    EXPECT_THROW(background.UserPicture(dir.path() / bad), ComError);
    EXPECT_EQ(background, before);
  }
  background.UserPicture(png);
  EXPECT_EQ(background.Type, msoFillPicture);
  EXPECT_TRUE(background.Visible);
}

TEST_F(PptShapes, ParentDesignAndSlideShow) {
  auto a = shapes().Item("A");
  ASSERT_NE(a->Parent(), nullptr);
  EXPECT_EQ(a->Parent()->Design()->Index(), 1);
  auto p = b_.Build();
  EXPECT_EQ(app_->SlideShowWindowsCount(), 0);
  p->SlideShowSettings().RangeType = ppShowSlideRange;
  p->RunSlideShow();
  EXPECT_EQ(app_->SlideShowWindowsCount(), 1);
  // Windows are numbered from 1. Closing the only one leaves no window 1, so closing it again
  // raises.
  app_->SlideShowWindowExit(1);
  EXPECT_EQ(app_->SlideShowWindowsCount(), 0);
  EXPECT_THROW(app_->SlideShowWindowExit(1), ComError);
  auto win = app_->ActiveWindow();
  EXPECT_EQ(win->ActivePane().ViewType, ppViewSlide);
}

}  // namespace
}  // namespace ppt
