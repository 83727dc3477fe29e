// Every routine run over every shape of a slide, as the sprite builders run
// them: the presentation afterwards deep-equals what it was, on both routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "engine/sprites/tests/deck_state.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// The parameter is the application version, which decides the picture format that New asks for.
// Convert stands in for a sprite builder, and the counters and the path list it fills are checked
// once the whole slide has been through.
class WholeSlideTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    app_->SetVersion(GetParam());
    builder_.Slide()
        .Rect(20, 20, 100, 50)
        .Fill(ppt::RGB(0, 128, 0))
        .Text("filled")
        .Oval(150, 20, 60, 60)
        .Shadow(3, -2, 0)
        .AddShape(ppt::msoShapeBlockArc, 250, 20, 80, 80)
        .AddShape(ppt::msoShapeLineCallout2, 350, 20, 80, 40)
        .Text("note")
        .TextBox(20, 300, 200, 40, "vertical words")
        .Connector(ppt::msoConnectorElbow, 20, 400, 200, 480)
        .Connector(ppt::msoConnectorCurve, 250, 400, 400, 500)
        .Rotation(20)
        .Line(450, 400, 600, 420)
        .Shadow(2, 2, 0)
        .Rect(450, 100, 40, 40)
        .Rect(500, 100, 40, 40)
        .TextBox(450, 150, 90, 20, "in group")
        .Group(3)
        .Rotation(10)
        .Table(3, 3, 300, 250, 240, 120);
    auto& slide = builder_.slide();
    // Indexes start at 1 and follow the order of the calls above: 5 is the text box with the
    // vertical words, 1 the filled rectangle.
    slide.Shapes()(5)->TextFrame()->Orientation = ppt::msoTextOrientationVerticalFarEast;
    slide.Shapes()(1)->ThreeD() = {true, 12, 0, 0};
    slide.Shapes().AddTextEffect("Art", "Arial", 30, 600, 300);
    builder_.Build();
  }

  // What a sprite builder does with one shape, through the routines alone.
  void Convert(ppt::Shape& shape) {
    // Remembers whether FixOrientation changed the shape, because the call at the end of this
    // method has to be paired with it to bring the shape back.
    const bool turned = shape.HasTextFrame() &&
                        shape.TextFrame()->Orientation == ppt::msoTextOrientationVerticalFarEast &&
                        FixOrientation(shape);
    const int type = shape.Type();
    if (type == ppt::msoLine || IsConnector(shape)) {
      if (IsConnector(shape) && shape.ConnectorFormat().Type == ppt::msoConnectorCurve)
        Picture(ConvertCurveConnector(shape, New(), 4000, 4000));
      else if (IsConnector(shape))
        DrawElbowConnector(module_, shape, shape.Width() * 16, shape.Height() * 16, 0);
      else
        DrawStraightConnector(module_, shape, shape.Width() * 16, shape.Height() * 16, 0);
    } else if (type == ppt::msoTable ||
               (type == ppt::msoGroup && !AreOnlyAutoShapesWithoutText(shape))) {
      UngroupShape(shape, [&](ppt::Slide& scratch) {
        // A copy of the list, since converting a piece adds a duplicate to the slide and deletes
        // it again during the loop. Convert calls itself, so a piece is handled like a shape of
        // the slide.
        const auto pieces = scratch.Shapes().list();
        for (const auto& piece : pieces) Convert(*piece);
      });
    } else if (type == ppt::msoTextEffect || shape.ThreeD().Visible) {
      Picture(ExportShapeOnScratchSlide(shape, New()));
    } else {
      // Text and rotation are removed from a duplicate so that the shape itself stays untouched.
      // The duplicate has to be deleted afterwards, or the final comparison would find an extra
      // shape.
      auto duplicate = shape.Duplicate().Item(1);
      if (duplicate->HasTextFrame()) duplicate->TextFrame()->TextRange().Delete();
      duplicate->SetRotation(0);
      fs::path file;
      Picture(CopyShapeImage(*duplicate, file));
      pictures_.push_back(file);
      duplicate->Delete();
    }
    if (turned) FixOrientation(shape);
  }
  fs::path New() {
    // The path is recorded before anything is written to it, so a picture that never appears is
    // noticed when the files are checked. Version 10.0 asks for .png, 9.0 for .emf.
    pictures_.push_back(NewShapePictureFile(app_->MajorVersion() > 9 ? ".png" : ".emf"));
    return pictures_.back();
  }
  void Picture(bool made) {
    ++exports_;
    if (made) ++made_;
  }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationBuilder builder_{*app_};
  testing::RecordingWriter module_;
  std::vector<fs::path> pictures_;
  int exports_ = 0, made_ = 0;
};

TEST_P(WholeSlideTest, SlideIsLeftAsFound) {
  auto& p = *app_->ActivePresentation();
  const std::string before = testing::DescribePresentation(p);
  std::set<fs::path> files;
  // The directory may already hold other files, so only the difference from this listing counts.
  for (const auto& entry : fs::directory_iterator(plx::RunTempDir())) files.insert(entry.path());

  // Copied for the same reason as the pieces: duplicates come and go on this slide while the loop
  // runs.
  const auto shapes = p.Slides()(1)->Shapes().list();
  for (const auto& shape : shapes) Convert(*shape);

  EXPECT_EQ(testing::DescribePresentation(p), before);
  EXPECT_EQ(made_, exports_) << "every picture made";
  // Oval, block arc, callout, text box and curve connector; the group's three
  // pieces and the table's nine cells; the 3-D rectangle and the WordArt.
  EXPECT_EQ(exports_, 5 + 3 + 9 + 2);
  EXPECT_EQ(module_.lines.size(), 3u + 2u) << "an elbow chain of three, a line and its shadow";
  std::set<fs::path> now;
  for (const auto& entry : fs::directory_iterator(plx::RunTempDir())) now.insert(entry.path());
  for (const auto& picture : pictures_) {
    // erase returns 0 for a path that is not there, which fails the check. What is left in the set
    // afterwards must be exactly the files found at the start.
    EXPECT_TRUE(now.erase(picture)) << picture;
    fs::remove(picture);
  }
  EXPECT_EQ(now, files) << "no other temporary file";
}

INSTANTIATE_TEST_SUITE_P(BothRoutes, WholeSlideTest, ::testing::Values("10.0", "9.0"));

}  // namespace
}  // namespace tsy
