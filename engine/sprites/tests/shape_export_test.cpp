/*
 * Exercises the routines that turn a shape into a picture file, or leave it on the clipboard, and
 * the one that turns vertical text. The fixture builds a one-slide deck and records a description
 * of it and the files in the run's temporary folder; after the routine has run, usually with a
 * fault planted in the object model, ExpectLeftAsFound compares both again. Tests that change the
 * deck on purpose have to renew the description first, which Add does for new shapes. Expected
 * pixel sizes assume 96 dpi, so a point is 4/3 of a pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "engine/sprites/tests/deck_state.h"
#include "platform/base/paths.h"
#include "platform/emf/emf.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kRed = ppt::RGB(255, 0, 0);

// Files of the run's temporary folder: no routine may leave one behind.
std::set<fs::path> TempFiles() {
  // The walk goes into subfolders and lists them as well, so a forgotten directory counts as a
  // leftover too.
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(plx::RunTempDir()))
    files.insert(entry.path());
  return files;
}

// The size of a picture file in pixels: a PNG, or the bitmap of a metafile.
std::pair<int, int> PixelSize(const fs::path& file) {
  // Goes by what can be read and not by the extension. When neither reader succeeds the test is
  // marked as failed and 0 by 0 comes back, so the caller's own comparison goes on without a
  // crash.
  if (auto png = ppt::ReadPng(file)) return {png->width, png->height};
  if (auto emf = plx::emf::ReadEmf(file)) return {emf->width, emf->height};
  ADD_FAILURE() << "no picture at " << file;
  return {0, 0};
}

// The RGBA of one pixel of a PNG file.
std::uint32_t PixelAt(const fs::path& file, int x, int y) {
  // Pixels lie row by row, four bytes each, so (x, y) starts at (y * width + x) * 4. Red ends up
  // in the lowest byte and alpha in the highest. The caller must keep x and y inside the picture;
  // an unreadable file gives 0, which looks like a transparent pixel.
  const auto png = ppt::ReadPng(file);
  if (!png) return 0;
  const auto* p = &png->rgba[(static_cast<std::size_t>(y) * png->width + x) * 4];
  return static_cast<std::uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
// In PixelAt's packing: alpha FF on top, then blue 00, green 00 and red FF at the bottom.
constexpr std::uint32_t kOpaqueRed = 0xFF0000FF;

class ShapeExportTest : public ::testing::Test {
 protected:
  // The file list is taken anew for each test, so pictures that an earlier test left on disk do
  // not count against this one.
  void SetUp() override {
    builder_.Slide().Rect(300, 200, 100, 40).Name("Box").Fill(kRed).NoLine().Text("words");
    presentation_ = builder_.Build();
    before_ = testing::DescribePresentation(*presentation_);
    files_ = TempFiles();
  }
  // Nothing of the work may remain: the presentation as it was, no scratch
  // slide, no temporary file other than the pictures asked for.
  void ExpectLeftAsFound(const std::vector<fs::path>& pictures = {}) {
    // Faults go first, because describing the presentation reads the same members that a planted
    // fault would make fail. This also ends call counting, so a test that counts again must call
    // CountCalls again.
    app_->Faults().Clear();
    app_->Faults().CountCalls(false);
    EXPECT_EQ(testing::DescribePresentation(*presentation_), before_);
    std::set<fs::path> now = TempFiles();
    // Erasing a path that is not in the set does nothing, so callers may pass a picture whose
    // export failed.
    for (const auto& p : pictures) now.erase(p);
    EXPECT_EQ(now, files_);
  }
  // Counts the members called (the plan needs a rule to look at calls).
  void CountCalls() {
    app_->Faults().Fail("Nothing.Ever");
    app_->Faults().CountCalls(true);
  }
  ppt::Shape& Box() { return *presentation_->Slides()(1)->Shapes()(1); }
  // Puts a shape on the first slide and renews before_, since the deck has changed by intent.
  // Anything changed on the shape after this call, outside `make`, is not in that description.
  ppt::Shape& Add(const std::function<ppt::ShapePtr(ppt::Shapes&)>& make) {
    auto shape = make(presentation_->Slides()(1)->Shapes());
    before_ = testing::DescribePresentation(*presentation_);
    return *shape;
  }

  // Declared ahead of builder_, which is constructed from it; members are initialised in the order
  // of declaration.
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationBuilder builder_{*app_};
  ppt::PresentationPtr presentation_;
  std::string before_;
  std::set<fs::path> files_;
};

TEST_F(ShapeExportTest, PictureFilesAreNamedByUsInTheRunFolder) {
  const fs::path a = NewShapePictureFile(), b = NewShapePictureFile(".emf");
  EXPECT_EQ(a.parent_path(), plx::RunTempDir());
  EXPECT_EQ(a.extension(), ".png");
  EXPECT_EQ(b.extension(), ".emf");
  EXPECT_NE(a.stem(), b.stem());
  EXPECT_FALSE(fs::exists(a)) << "reserved, not left on disk";
}

TEST_F(ShapeExportTest, ScratchExportFrameCoversTheDepth) {
  // The frame is a square of the shape's longer side, 100 points, plus the depth on both sides.
  // For 36 that is 100 + 2 x 36 = 172 points, and 172 x 96 / 72 = 229 pixels. In the last row 1100
  // points make 1467 pixels, but the height stops at 1440, twice the slide's 720.
  struct Row {
    double depth;
    int width, height;  // pixels at 96 dpi of the square frame
  };
  const Row rows[] = {
      {0, 133, 133},       // 100 points
      {36, 229, 229},      // 100 + 2 x 36 = 172 points
      {-36, 229, 229},     // a negative depth counts by its size
      {9600, 1467, 1440},  // infinite depth: 1100 points, at most twice the slide's height
  };
  for (const Row& row : rows) {
    Box().ThreeD().Depth = row.depth;
    // The depth was changed on the deck's own shape, so the description has to be renewed before
    // the export.
    before_ = testing::DescribePresentation(*presentation_);
    const fs::path file = NewShapePictureFile();
    ASSERT_TRUE(ExportShapeOnScratchSlide(Box(), file)) << row.depth;
    EXPECT_EQ(PixelSize(file), std::make_pair(row.width, row.height)) << row.depth;
    // The shape sits in the middle of its frame, its text left out of the copy only.
    EXPECT_EQ(PixelAt(file, row.width / 2, row.height / 2), kOpaqueRed) << row.depth;
    EXPECT_EQ(PixelAt(file, 0, 0) >> 24, 0u) << "the frame is invisible";
    ExpectLeftAsFound({file});
    // Removed before the next round, whose check excuses only its own file.
    fs::remove(file);
  }
}

TEST_F(ShapeExportTest, TextEffectGetsASlideSizedFrame) {
  auto& art = Add([](ppt::Shapes& s) { return s.AddTextEffect("Hello", "Arial", 36, 50, 60); });
  const fs::path file = NewShapePictureFile();
  ASSERT_TRUE(ExportShapeOnScratchSlide(art, file));
  // The slide is 720 by 540 points, which is 960 by 720 pixels.
  EXPECT_EQ(PixelSize(file), std::make_pair(960, 720));
  ExpectLeftAsFound({file});
}

TEST_F(ShapeExportTest, OnPowerPoint2000TheMetafileComesFromTheEmptiedClipboard) {
  app_->SetVersion("9.0");
  const fs::path file = NewShapePictureFile(".emf");
  ASSERT_TRUE(ExportShapeOnScratchSlide(Box(), file));
  EXPECT_EQ(PixelSize(file), std::make_pair(133, 133));
  fs::remove(file);

  // A failed copy never leaves an earlier picture to stand in for the shape.
  app_->Clipboard().picture = ppt::Image{4, 4, std::vector<std::uint8_t>(64, 255)};
  app_->Faults().Fail("Shapes.Paste");
  EXPECT_FALSE(ExportShapeOnScratchSlide(Box(), file));
  EXPECT_FALSE(fs::exists(file));
  ExpectLeftAsFound();
}

// Every member failing once on the way: no picture or a whole one, and
// nothing left behind.
TEST_F(ShapeExportTest, FailuresMidRoutineLeaveNothingBehind) {
  const char* members[] = {"Slides.Add",        "Shape.Copy",   "Shapes.Paste", "Shapes.AddShape",
                           "ShapeRange.Export", "Slide.Delete", "Shape.ThreeD", "TextRange.Delete"};
  for (const char* member : members) {
    SCOPED_TRACE(member);
    // Null applies the fault to the member on whatever object it is called, and 1 makes it fail a
    // single time, so the cleanup that follows can use the same member.
    app_->Faults().Fail(member, nullptr, 1);
    const fs::path file = NewShapePictureFile();
    const bool made = ExportShapeOnScratchSlide(Box(), file);
    // Success is not prescribed, as some of these failures can be survived. What must hold is that
    // the result and the file agree.
    EXPECT_EQ(made, fs::exists(file));
    ExpectLeftAsFound({file});
    std::error_code ec;
    fs::remove(file, ec);
  }
}

TEST_F(ShapeExportTest, MixedAutoshapeCoversItsOwnBoxAndItsOutline) {
  auto& arc = Add([](ppt::Shapes& s) {
    auto a = s.AddShape(ppt::msoShapeBlockArc, 100, 100, 90, 60);
    return a;
  });
  const fs::path file = NewShapePictureFile();
  ExportMixedAutoshape(arc, file);
  const auto [w, h] = PixelSize(file);
  // Lower bounds only, because the outline adds to the 90 by 60 point box, which alone is 120 by
  // 80 pixels.
  EXPECT_GE(w, ppt::PixelsFor(90));
  EXPECT_GE(h, ppt::PixelsFor(60));
  ExpectLeftAsFound({file});

  // No file named: nothing written, the scratch slide still made and removed.
  CountCalls();
  ExportMixedAutoshape(arc, {});
  EXPECT_EQ(app_->Faults().Calls("Slides.Add"), 1);
  EXPECT_EQ(app_->Faults().Calls("Slide.Delete"), 1);
  // The picture from the first export is still on disk and has to be excused again.
  ExpectLeftAsFound({file});
}

TEST_F(ShapeExportTest, MixedAutoshapeFailureRemovesTheScratchSlideAndPassesTheError) {
  for (const char* member : {"Shapes.Paste", "Shapes.AddShape", "ShapeRange.Export"}) {
    SCOPED_TRACE(member);
    app_->Faults().Fail(member, nullptr, 1);
    const fs::path file = NewShapePictureFile();
    // Unlike ExportShapeOnScratchSlide, which reports failure by its result, this routine lets the
    // error through, so callers need their own handling.
    EXPECT_THROW(ExportMixedAutoshape(Box(), file), ppt::ComError);
    EXPECT_FALSE(fs::exists(file));
    ExpectLeftAsFound();
  }
}

TEST_F(ShapeExportTest, CopyShapeImageChoosesTheRouteByKind) {
  struct Row {
    std::function<ppt::ShapePtr(ppt::Shapes&)> make;
    bool scratch;  // drawn over a frame on a scratch slide
  };
  const Row rows[] = {
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeRectangle, 10, 10, 50, 20); }, false},
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeArc, 10, 10, 50, 20); }, true},
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeBlockArc, 10, 10, 50, 20); }, true},
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeCircularArrow, 10, 10, 50, 20); }, true},
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeLineCallout2, 10, 10, 50, 20); }, true},
      {[](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeOvalCallout, 10, 10, 50, 20); }, false},
      {[](ppt::Shapes& s) {
         return s.AddPicture(ppt::Image{2, 2, std::vector<std::uint8_t>(16, 200)}, 10, 10, 30, 30);
       },
       false},
  };
  for (const Row& row : rows) {
    // Repeated for every row because ExpectLeftAsFound switches counting off at the end of each.
    CountCalls();
    auto& shape = Add(row.make);
    // The difference is taken so that calls made before the copy do not count. One added slide
    // means the frame route was used, none means the direct one.
    const int added = app_->Faults().Calls("Slides.Add");
    fs::path file;
    ASSERT_TRUE(CopyShapeImage(shape, file));
    EXPECT_EQ(file.parent_path(), plx::RunTempDir());
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(app_->Faults().Calls("Slides.Add") - added, row.scratch ? 1 : 0) << shape.Name();
    ExpectLeftAsFound({file});
    fs::remove(file);
  }
}

TEST_F(ShapeExportTest, TwoShapesOfOneNameNeverShareAFile) {
  auto& twin = Add([](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeOval, 0, 0, 20, 20); });
  // The rename comes after Add has described the deck, so before_ no longer fits and this test
  // makes no ExpectLeftAsFound check.
  twin.SetName("Box");
  fs::path first, second;
  ASSERT_TRUE(CopyShapeImage(Box(), first));
  ASSERT_TRUE(CopyShapeImage(twin, second));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.filename().string().find("Box"), std::string::npos) << "no shape name in a path";
}

TEST_F(ShapeExportTest, CopyShapeImageFailureGivesNoFile) {
  for (const char* member : {"Shape.Export", "Shape.Type", "Shape.AutoShapeType"}) {
    SCOPED_TRACE(member);
    app_->Faults().Fail(member, nullptr, 1);
    // Starts with a path already filled in, to show that a failed copy leaves no picture there
    // either.
    fs::path file = NewShapePictureFile();
    EXPECT_FALSE(CopyShapeImage(Box(), file));
    EXPECT_FALSE(fs::exists(file));
    app_->Faults().Clear();
  }
  auto& arc = Add([](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeArc, 0, 0, 20, 20); });
  app_->Faults().Fail("Shapes.Paste", nullptr, 1);
  fs::path file;
  EXPECT_FALSE(CopyShapeImage(arc, file)) << "the mixed route's error ends it";
  // The routine had already chosen a path when the paste failed. The caller gets that path back
  // without a file behind it, so the result must be tested and not the path.
  EXPECT_FALSE(file.empty() || fs::exists(file));
  ExpectLeftAsFound();
}

TEST_F(ShapeExportTest, PicturesOfAbsurdShapesStayWithinTwiceTheSlide) {
  auto& huge = Add([](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeRectangle, 0, 0, 1e7, 3); });
  fs::path file;
  ASSERT_TRUE(CopyShapeImage(huge, file));
  // The width stops at 1920, twice the slide's 960 pixels. The height is not limited: 3 points
  // plus the 0.75 point outline make 5 pixels.
  EXPECT_EQ(PixelSize(file), std::make_pair(1920, ppt::PixelsFor(3 + 0.75)));
  auto& flat = Add([](ppt::Shapes& s) { return s.AddShape(ppt::msoShapeRectangle, 0, 0, 0, 0); });
  // Without this the outline would give the picture some size, and the one-pixel minimum would not
  // be reached.
  flat.Line().Visible = false;
  fs::path none;
  ASSERT_TRUE(CopyShapeImage(flat, none)) << "a shape of no size still gets its one pixel";
  EXPECT_EQ(PixelSize(none), std::make_pair(1, 1));
}

TEST_F(ShapeExportTest, CurveConnectorTurnedUprightOverTheSpritesBox) {
  auto& curve = Add([](ppt::Shapes& s) {
    auto c = s.AddConnector(ppt::msoConnectorCurve, 100, 100, 250, 160);
    c->SetRotation(30);
    return c;
  });
  const fs::path file = NewShapePictureFile();
  // The sprite's box in SWF units: 200 x 120 points.
  ASSERT_TRUE(ConvertCurveConnector(curve, file, 3200, 1920));
  EXPECT_EQ(PixelSize(file), std::make_pair(ppt::PixelsFor(200), ppt::PixelsFor(120)));
  ExpectLeftAsFound({file});
  fs::remove(file);

  ASSERT_TRUE(ConvertCurveConnector(curve, file, 0, 0)) << "0: the connector's own box";
  const auto [w, h] = PixelSize(file);
  EXPECT_GE(w, ppt::PixelsFor(150));
  // The bound is tight on purpose. Turned by 30 degrees, the 150 by 60 box would span 150 x 0.866
  // + 60 x 0.5 = 159.9 points, while the upright one is just over 150 with its outline.
  EXPECT_LT(w, ppt::PixelsFor(160)) << "upright: not the turned extent";
  EXPECT_GE(h, ppt::PixelsFor(60));
  fs::remove(file);

  app_->SetVersion("9.0");
  const fs::path emf = NewShapePictureFile(".emf");
  ASSERT_TRUE(ConvertCurveConnector(curve, emf, 3200, 1920));
  EXPECT_EQ(PixelSize(emf), std::make_pair(ppt::PixelsFor(200), ppt::PixelsFor(120)));
  ExpectLeftAsFound({emf});
}

TEST_F(ShapeExportTest, CurveConnectorStaysOnTheClipboardUpright) {
  auto& curve = Add([](ppt::Shapes& s) {
    auto c = s.AddConnector(ppt::msoConnectorCurve, 100, 100, 250, 160);
    c->SetRotation(30);
    return c;
  });
  for (const char* version : {"10.0", "9.0"}) {
    app_->SetVersion(version);
    // An empty path asks for no file; the framed connector is then left on the clipboard as the
    // result.
    ASSERT_TRUE(ConvertCurveConnector(curve, {}, 3200, 1920)) << version;
    const ppt::Clipboard& clipboard = app_->Clipboard();
    ASSERT_EQ(clipboard.shapes.size(), 2u) << "the connector and its frame";
    // Only the copy is upright. The deck's connector keeps its 30 degrees, which ExpectLeftAsFound
    // confirms below.
    EXPECT_EQ(clipboard.shapes[0]->rotation_geom(), 0);
    EXPECT_EQ(clipboard.shapes[0]->connector_type_raw(), ppt::msoConnectorCurve);
    // A caller that writes the clipboard's metafile itself gets the framed picture.
    const fs::path emf = NewShapePictureFile(".emf");
    // This function takes the height before the width, the reverse of ConvertCurveConnector, and
    // returns 1 on success.
    ASSERT_EQ(ppt::CopyEMFClipboardToFile(*app_, emf.string(), 120, 200), 1);
    EXPECT_EQ(PixelSize(emf), std::make_pair(ppt::PixelsFor(200), ppt::PixelsFor(120)));
    fs::remove(emf);
    ExpectLeftAsFound();
  }
}

TEST_F(ShapeExportTest, APictureNotMadeLeavesTheClipboardEmpty) {
  for (const char* version : {"10.0", "9.0"}) {
    SCOPED_TRACE(version);
    app_->SetVersion(version);
    const fs::path file = NewShapePictureFile();
    // With no count given, the fault stays until it is cleared, so it covers both routines called
    // below.
    app_->Faults().Fail("Shapes.Paste");
    EXPECT_FALSE(ExportShapeOnScratchSlide(Box(), file));
    EXPECT_TRUE(app_->Clipboard().empty()) << "not the shape copied before the paste failed";
    EXPECT_FALSE(ConvertCurveConnector(Box(), {}, 100, 100));
    EXPECT_TRUE(app_->Clipboard().empty());
    app_->Faults().Clear();
    // Together these two faults close the direct export and the scratch slide, so only the
    // clipboard route can still produce a picture, and that exists for 9.0 but not for 10.0.
    app_->Faults().Fail("Shape.Export");
    app_->Faults().Fail("Slides.Add");
    fs::path direct;
    EXPECT_EQ(CopyShapeImage(Box(), direct), std::string(version) == "9.0")
        << "on 97 and 2000 the clipboard route needs no export";
    // On 10.0 nothing was made, so nothing may remain; on 9.0 the copy that produced the picture
    // is still there.
    EXPECT_EQ(app_->Clipboard().empty(), std::string(version) == "10.0");
    ExpectLeftAsFound({direct});
  }
}

TEST_F(ShapeExportTest, CurveConnectorFailuresLeaveNothing) {
  auto& curve =
      Add([](ppt::Shapes& s) { return s.AddConnector(ppt::msoConnectorCurve, 0, 0, 50, 50); });
  for (const char* member :
       {"Slides.Add", "Shape.Copy", "Shapes.Paste", "ShapeRange.Export", "Slide.Delete"}) {
    SCOPED_TRACE(member);
    app_->Faults().Fail(member, nullptr, 1);
    const fs::path file = NewShapePictureFile();
    const bool made = ConvertCurveConnector(curve, file, 1000, 1000);
    // As with the scratch export, the outcome may be either one, provided that the result tells
    // whether a file exists.
    EXPECT_EQ(made, fs::exists(file));
    ExpectLeftAsFound({file});
    std::error_code ec;
    fs::remove(file, ec);
  }
}

TEST_F(ShapeExportTest, FixOrientationTurnsVerticalTextAndBack) {
  auto& box = Add([](ppt::Shapes& s) {
    auto b = s.AddShape(ppt::msoShapeRectangle, 10, 10, 80, 200);
    b->TextFrame()->TextRange().SetText("tall words");
    b->TextFrame()->Orientation = ppt::msoTextOrientationVerticalFarEast;
    b->SetRotation(15);
    return b;
  });
  // The calls work as a pair: the first turns the text horizontal and returns true, the second
  // turns it back to vertical and returns false. A caller that stops after the first leaves the
  // presentation changed.
  EXPECT_TRUE(FixOrientation(box));
  EXPECT_EQ(box.TextFrame()->Orientation, ppt::msoTextOrientationHorizontal);
  EXPECT_EQ(box.TextFrame()->TextRange().Text(), "tall words");
  EXPECT_FALSE(FixOrientation(box));
  ExpectLeftAsFound();

  // Failures of the text and clipboard members do not reach the text.
  for (const char* member :
       {"TextRange.Delete", "TextRange.Paste", "TextRange.Cut", "Shapes.Paste"}) {
    app_->Faults().Fail(member);
    // True again here shows that the previous pair really restored the vertical setting. The fault
    // stays active for both calls.
    EXPECT_TRUE(FixOrientation(box)) << member;
    EXPECT_FALSE(FixOrientation(box)) << member;
    ExpectLeftAsFound();
  }
  // Naming &box limits the fault to this shape. Here false means that nothing was turned, not that
  // it was turned back, and the final check confirms the text is still vertical.
  app_->Faults().Fail("Shape.TextFrame", &box, 1);
  EXPECT_FALSE(FixOrientation(box));
  app_->Faults().Fail("Shape.Type", &box, 1);
  EXPECT_FALSE(FixOrientation(box));
  ExpectLeftAsFound();
}

TEST_F(ShapeExportTest, FixOrientationLeavesPlaceholdersAndEmptyFramesAlone) {
  auto& title = Add([](ppt::Shapes& s) {
    auto t = s.AddPlaceholder(ppt::ppPlaceholderTitle, 10, 10, 300, 50);
    t->TextFrame()->TextRange().SetText("Title");
    t->TextFrame()->Orientation = ppt::msoTextOrientationVerticalFarEast;
    return t;
  });
  auto& empty = Add([](ppt::Shapes& s) {
    auto e = s.AddShape(ppt::msoShapeRectangle, 10, 10, 30, 30);
    e->TextFrame()->Orientation = ppt::msoTextOrientationVerticalFarEast;
    return e;
  });
  auto& line = Add([](ppt::Shapes& s) { return s.AddLine(0, 0, 10, 10); });
  // Each is refused for its own reason: the title is a placeholder although it has vertical text,
  // the rectangle is vertical but empty, and the line was given no text. The check afterwards
  // shows that both vertical settings are untouched.
  EXPECT_FALSE(FixOrientation(title));
  EXPECT_FALSE(FixOrientation(empty));
  EXPECT_FALSE(FixOrientation(line));
  ExpectLeftAsFound();
}

}  // namespace
}  // namespace tsy
