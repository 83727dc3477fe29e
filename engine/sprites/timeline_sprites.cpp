/*
 * Builds the sprite of one shape: opens it at the shape's box, fills it with a picture or drawn
 * lines, adds the buttons, ends it and hands the text on. Run chooses a path by the kind of shape,
 * and the path's result says where the common tail goes on. Pictures travel through picture_,
 * which a path fills and PlacePicture reads. Box, rotation and depth have to be settled before
 * Open, which registers the sprite with them. Tables and groups with other content than textless
 * autoshapes have their pieces built inside the sprite and end it themselves, without buttons or
 * text.
 */
#include "engine/sprites/timeline_sprites.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/sprites/action_script.h"
#include "engine/sprites/group_sprite.h"
#include "engine/sprites/shape_routines.h"
#include "engine/sprites/sprite_model.h"
#include "engine/support/slide_helpers.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "swfwriter/media/bitmap.h"

namespace tsy {

namespace {

constexpr std::string_view kRoutine = "TimelineSprites";

// Where the build goes on once the shape's sprite is open and filled.
enum class Next { Picture, InvisibleButton, WebButton, Done };

class TimelineBuild {
 public:
  TimelineBuild(SpriteBuild& build, ppt::Shape& shape, ppt::Slide& slide,
                ppt::Presentation& presentation)
      : build_(build),
        state_(build.state),
        shape_(shape),
        slide_(slide),
        presentation_(presentation) {}

  void Run();

 private:
  // The name handed to Step. Nothing sets reporting_ back to true, so once it is cleared the
  // remaining steps get an empty name.
  std::string_view Report() const { return reporting_ ? kRoutine : std::string_view(); }
  // A rotation that could not be read counts as turned, which selects the diagonal square, while
  // Rotate gives 0 for it.
  bool Unturned() const { return rotation_ && *rotation_ == 0; }
  float Rotate() const { return -rotation_.value_or(0); }
  // The size in the table row and the size of the sprite are passed separately because they differ
  // for groups.
  void Open(float tableWidth, float tableHeight, float width, float height, float rotate);

  void FitAnimatedText();
  void TextEffectSprite();
  bool ThreeDSprite();
  Next LineSprite();
  Next ContentSprite();
  void PictureOfDuplicate(bool withoutText);
  bool KeepStoredJpeg(const ppt::Shape& duplicate);
  PicturePixels WriterPixels() const;
  Next PlacePicture();
  void InvisibleButton();
  void WebButton();
  void CloseAndText();

  SpriteBuild& build_;
  PublishState& state_;
  ppt::Shape& shape_;
  ppt::Slide& slide_;
  ppt::Presentation& presentation_;

  ShapeKind kind_;
  std::string name_;
  long depth_ = 0;
  std::optional<float> rotation_;
  SpriteBox box_;
  float diagonal_ = 0;
  bool boxPicture_ = false;  // exported to the sprite's exact box
  bool curve_ = false;
  bool reporting_ = true;
  std::optional<ShapePicture> picture_;
  AutoSizeFit fit_;  // puts the frame back when the build is over
};

void TimelineBuild::Run() {
  SpriteLevel level(state_);
  // Child numbers start over for this sprite. A picture is placed at the number as it stands,
  // whereas the script button and the web object button each raise it first.
  state_.ChildObjectCounter = 0;
  kind_ = ClassifyShape(shape_);
  name_ = SpriteNameOf(state_, shape_);
  try {
    depth_ = shape_.ZOrderPosition();
  } catch (...) {
    depth_ = 0;
  }
  // A z order of 4 with an offset of 2 gives depth 16; if the z order cannot be read, the same
  // offset gives 12.
  depth_ += 10 + state_.SpriteDepthOffset;
  try {
    rotation_ = static_cast<float>(shape_.Rotation());
  } catch (...) {
    rotation_.reset();
  }
  // Has to come before the box is measured, because fitting changes the shape's frame. fit_ is a
  // member, so the frame is still fitted when the text is built.
  Step(Report(), [&] { FitAnimatedText(); });

  Next next = Next::Picture;
  if (kind_.type == ppt::msoTextEffect) {
    Step(Report(), [&] { TextEffectSprite(); });
  } else {
    Step(Report(), [&] { box_ = ShapeVisualBox(shape_, kind_); });
    if (!ThreeDSprite()) {
      diagonal_ = ShapeDiagonal(box_.width, box_.height);
      next = kind_.line ? LineSprite() : ContentSprite();
    }
  }
  // The sprite has already been ended on this path, so the tail must not run.
  if (next == Next::Done) return;
  // PlacePicture leads on to the invisible button whether or not a picture was placed. Drawn lines
  // come back with WebButton and skip both steps.
  if (next == Next::Picture) next = PlacePicture();
  if (next == Next::InvisibleButton) InvisibleButton();
  WebButton();
  CloseAndText();
}

void TimelineBuild::Open(float tableWidth, float tableHeight, float width, float height,
                         float rotate) {
  RegisterSprite(state_, name_, box_.x, box_.y, tableWidth, tableHeight, rotate);
  BeginShapeSprite(state_, name_, box_.x, box_.y, width, height, depth_, rotate);
}

// Animated text larger than its invisible shape: the shape fits its text
// while it is measured and built.
void TimelineBuild::FitAnimatedText() {
  // A shape without an effect in the main sequence keeps its frame.
  if (!slide_.TimeLine().MainSequence.FindFirstAnimationFor(shape_)) return;
  if (!Holds([&] {
        return shape_.HasTextFrame() && !shape_.Line().Visible && !shape_.Fill().Visible;
      }))
    return;
  fit_.FitWhenOverflowing(shape_);
}

void TimelineBuild::TextEffectSprite() {
  boxPicture_ = true;
  const ppt::PageSetup& page = presentation_.PageSetup();
  // The position is the middle of the shape but the size is that of the page. A shape at 100 with
  // a width of 50 gives 125 points before scaling.
  box_.x = static_cast<float>(shape_.Left() + shape_.Width() / 2) * kSwfUnitsPerPoint;
  box_.y = static_cast<float>(shape_.Top() + shape_.Height() / 2) * kSwfUnitsPerPoint;
  box_.width = static_cast<float>(page.SlideWidth) * kSwfUnitsPerPoint;
  box_.height = static_cast<float>(page.SlideHeight) * kSwfUnitsPerPoint;
  Open(box_.width, box_.height, box_.width, box_.height, 0);
  picture_.emplace(".png");
  ExportShapeOnScratchSlide(shape_, picture_->Target());
}

bool TimelineBuild::ThreeDSprite() {
  const std::optional<float> side = ThreeDSide(shape_);
  if (!side) return false;
  // Cleared before the step starts, so it holds for this step and for the buttons and text that
  // follow.
  reporting_ = false;
  boxPicture_ = true;
  Step({}, [&] {
    plx::Trace("Timeline Sprites > Max: " + std::to_string(*side / kSwfUnitsPerPoint));
    // Replaces the measured box for the rest of the build: the picture, the buttons and the text
    // all take the square's size from here.
    box_.width = box_.height = *side;
    Open(*side, *side, *side, *side, 0);
    picture_.emplace(".png");
    plx::Trace("Timeline Sprites > Processing 3D non-group shape");
    ExportShapeOnScratchSlide(shape_, picture_->Target());
    plx::Trace("Timeline Sprites > Processing 3D non-group shape");
  });
  return true;
}

// Lines are drawn from the shape's own geometry; a curve connector becomes
// the picture of its upright copy.
Next TimelineBuild::LineSprite() {
  LogLine("Shape: Is this a connector?");
  curve_ = kind_.connector &&
           Holds([&] { return shape_.ConnectorFormat().Type == ppt::msoConnectorCurve; });
  // A square with the diagonal as its side holds the line at any angle. A box of 30 by 40 has a
  // diagonal of 50, to which the margin is added.
  const float side = diagonal_ + kLineSpriteMargin;
  Open(side, side, side, side, Rotate());
  if (curve_) {
    Step(Report(), [&] {
      LogLine("Shape: Connector");
      picture_.emplace(".png");
      ConvertCurveConnector(shape_, picture_->Target(), box_.width, box_.height);
    });
    return Next::Picture;
  }
  Step(Report(), [&] {
    // An invisible line still has its open sprite and goes on to the web object button; only the
    // drawing is left out.
    if (!shape_.Line().Visible) return;
    const bool elbow =
        Holds([&] { return shape_.ConnectorFormat().Type == ppt::msoConnectorElbow; });
    auto& writer = *state_.ActiveConversionModule;
    const long next = elbow ? DrawElbowConnector(writer, shape_, box_.width, box_.height,
                                                 state_.ChildObjectCounter)
                            : DrawStraightConnector(writer, shape_, box_.width, box_.height,
                                                    state_.ChildObjectCounter);
    // The drawing routines return the next number, while the counter holds the last one used. From
    // 0, a result of 3 leaves 2, and the web object button then takes 3; the maximum keeps a lower
    // result from moving the counter back.
    state_.ChildObjectCounter = std::max(state_.ChildObjectCounter, next - 1);
  });
  return Next::WebButton;
}

Next TimelineBuild::ContentSprite() {
  const bool group = kind_.type == ppt::msoGroup;
  if (group) {
    // An upright group of 30 by 40 opens a sprite of that size plus the margin, a turned one a
    // square of 50 plus the margin. The table row gets the bare diagonal in both cases.
    const float w = Unturned() ? box_.width : diagonal_, h = Unturned() ? box_.height : diagonal_;
    Open(diagonal_, diagonal_, w + kLineSpriteMargin, h + kLineSpriteMargin, Rotate());
  } else {
    if (kind_.picture) {
      // Moved before Open so that the table row and the sprite agree; the text placed at the end
      // starts from the moved corner as well.
      box_.x -= 10;
      box_.y -= 10;
    }
    if (Unturned())
      Open(box_.width, box_.height, box_.width, box_.height, Rotate());
    else
      Open(diagonal_, diagonal_, diagonal_, diagonal_, Rotate());
  }

  if (kind_.type == ppt::msoTable ||
      (group && !Holds([&] { return AreOnlyAutoShapesWithoutText(shape_); }))) {
    // Building the pieces works on the same state, so this sprite's own count is put back
    // afterwards.
    const long counter = state_.ChildObjectCounter;
    Step(Report(), [&] {
      UngroupShape(
          shape_, [&](ppt::Slide& scratch) { CreateGroupSprite(build_, scratch, build_.quality); });
    });
    state_.ChildObjectCounter = counter;
    // Ended here because Done makes Run return before CloseAndText.
    EndShapeSprite(state_);
    return Next::Done;
  }
  const bool textFrame = Holds([&] { return shape_.HasTextFrame(); });
  // With neither fill nor line there is nothing to picture, so the build goes straight to the
  // buttons and the text.
  if (textFrame && Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; })) {
    reporting_ = false;
    return Next::InvisibleButton;
  }
  Step({}, [&] { PictureOfDuplicate(textFrame); });
  return Next::Picture;
}

// The picture of an upright duplicate (without its text when it has a
// frame); the duplicate goes on every path.
void TimelineBuild::PictureOfDuplicate(bool withoutText) {
  picture_.emplace(".png");
  ppt::ShapePtr duplicate = shape_.Duplicate().Item(1);
  // Declared after the duplicate, so it runs while the pointer still holds the shape.
  const auto remove = plx::ScopeExit([&] { DeleteMadeShape(*duplicate); });
  PrepareDuplicate(*duplicate, withoutText);
  if (kind_.picture && KeepStoredJpeg(*duplicate)) return;
  // Only pictures are given a target raster; other shapes go with the default PicturePixels.
  CopyShapeImage(*duplicate, picture_->Target(), kind_.picture ? WriterPixels() : PicturePixels{});
}

// A picture that is its JPEG file stretched over its box, no larger than the
// writer's raster, is handed to the writer as the deck stores it: the writer
// keeps it as it is (rendivex::KeptAsStored), so it is neither drawn nor
// encoded again.
bool TimelineBuild::KeepStoredJpeg(const ppt::Shape& duplicate) {
  if (!state_.KeepJpegPictures) return false;
  const PicturePixels raster = WriterPixels();
  std::optional<std::string> stored;
  // The order matters: an empty raster is refused first, and the stored bytes are dereferenced
  // only once they are known to be there.
  if (raster.width <= 0 || !Holds([&] { return (stored = duplicate.StoredPicture()).has_value(); }) ||
      !rendivex::KeptAsStored(*stored, raster.width, raster.height))
    return false;
  // Swaps the .png target for a .jpg one. If the file cannot be written, a new .png target takes
  // its place and the caller draws the picture in the usual way.
  picture_.emplace(".jpg");
  if (plx::WriteScratchFileAtomic(picture_->File(), *stored)) return true;
  picture_.emplace(".png");
  return false;
}

// The raster the writer keeps of the picture placed by PlacePicture: a
// picture drawn at that size is not scaled again.
PicturePixels TimelineBuild::WriterPixels() const {
  return WriterRaster(box_, build_.quality);
}

Next TimelineBuild::PlacePicture() {
  // Either no path got as far as choosing a target, or the export left no file. The sprite then
  // stays without a picture but still gets its buttons and text.
  if (!picture_ || !picture_->Written()) {
    if (picture_) {
      LogLine("Shape: Not found - " + picture_->Describe());
      TraceNoPicture(shape_);
    }
    return Next::InvisibleButton;
  }
  const std::string picture = picture_->Describe();
  LogLine("Shape: File found - " + picture);
  ChildArea area;
  // Text effects and 3-D shapes are exported to the box itself, while other pictures show an
  // upright copy that is centred so that the sprite's rotation turns it about its middle.
  if (boxPicture_) {
    area = BoxChild(box_.width, box_.height);
  } else {
    if (curve_) plx::Trace("Shape: Curve connector not supported, switching.");
    plx::Trace("Inserting shape image: " + picture);
    area = CentredChild(box_.width, box_.height);
  }
  picture_->Place(state_, state_.ChildObjectCounter, area);
  const std::string script = GetActionScript(shape_);
  // The button covers the same area as the picture and takes the number after it.
  if (!script.empty()) AddChildButton(state_, ++state_.ChildObjectCounter, area, script);
  YieldToMessages(state_);
  return Next::InvisibleButton;
}

void TimelineBuild::InvisibleButton() {
  Step(Report(), [&] { AddInvisibleButton(state_, shape_, box_.width, box_.height); });
}

void TimelineBuild::WebButton() {
  // Raised outside the step, so the number is used up even when no button is added.
  ++state_.ChildObjectCounter;
  Step(Report(), [&] {
    AddWebObjectButton(state_, shape_, state_.ChildObjectCounter, box_.width, box_.height);
  });
}

void TimelineBuild::CloseAndText() {
  // The sprite is ended before the text is handed on, because the text opens sprites of its own
  // that must not be nested in this one.
  EndShapeSprite(state_);
  Step(Report(), [&] {
    if (!Holds([&] { return shape_.HasTextFrame() && shape_.TextFrame()->HasText(); })) return;
    // Lifts the text above the shape. With z order 4 and offset 0 the shape lies at 14;
    // TextBookkeeping raises the offset once more for each paragraph, so its first one lies at 16.
    ++state_.SpriteDepthOffset;
    // Worked out again from the current box, since text effects and 3-D shapes never set
    // diagonal_.
    const float diagonal = ShapeDiagonal(box_.width, box_.height);
    const bool unturned = Unturned();
    build_.text.GetTextRangeString(
        build_, shape_,
        {box_.x, box_.y, unturned ? box_.width : diagonal, unturned ? box_.height : diagonal});
  });
}

}  // namespace

void TimelineSprites(SpriteBuild& build, ppt::Shape& shape, ppt::Slide& slide,
                     ppt::Presentation& presentation) {
  // Without a writer there is nothing to draw into, and the state is left as it was.
  if (!build.state.ActiveConversionModule) return;
  try {
    // An error that gets past the single steps is reported under the routine's name here instead
    // of reaching the caller.
    TimelineBuild(build, shape, slide, presentation).Run();
  } catch (...) {
    ReportStepError(kRoutine);
  }
}

}  // namespace tsy
