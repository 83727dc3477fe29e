/*
 * Builds one slide shape into a registered sprite, with a second sprite when its text has to turn
 * or animate apart from it. LegacyBuild::Run reads the shape, settles its animation entry,
 * measures it and opens the sprite; the picture, line or content step then returns a Next value
 * that selects what follows. Tables and most mixed groups are handed to CreateGroupSprite piece by
 * piece. Child depths come from ChildObjectCounter and sprite depths from SpriteDepthOffset, both
 * kept in the shared PublishState, so the order of the steps fixes the stacking.
 */
#include "engine/sprites/legacy_sprites.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/sprites/action_script.h"
#include "engine/sprites/group_sprite.h"
#include "engine/sprites/shape_routines.h"
#include "engine/sprites/sprite_model.h"
#include "engine/support/slide_helpers.h"
#include "platform/base/scope.h"

namespace tsy {

namespace {

// Where the build goes on once the shape's sprite is open and filled.
enum class Next { Picture, InvisibleButton, WebButton, Done };

// One use builds one shape: the steps change box_, side_ and picture_ as they go, and later steps
// rely on those values. The fitted frame is put back when the object is destroyed, also when Run
// throws.
class LegacyBuild {
 public:
  LegacyBuild(SpriteBuild& build, ppt::Shape& shape, ppt::Presentation& presentation)
      : build_(build), state_(build.state), shape_(shape), presentation_(presentation) {}

  void Run();

 private:
  // The offset stays in the shared state and moves the later shapes too. With z-order 3 and offset
  // 0 the depth is 13; once a text sprite has raised the offset to 1, that sprite takes 14 and the
  // shape with z-order 4 takes 15.
  long Depth() const { return zOrder_ + 10 + state_.SpriteDepthOffset; }
  // False as well when the rotation could not be read. Such a shape is then opened as a square
  // like a turned one, though Rotation() gives 0.
  bool Unturned() const { return rotation_ && *rotation_ == 0; }
  float Rotation() const { return rotation_.value_or(0); }
  void Open(float tableWidth, float tableHeight, float width, float height, float rotate);
  void OpenTextSprite(float width, float height);
  void AddToAnimationList();

  void Animation();
  void TextEffect();
  bool ThreeD();
  Next Line();
  Next Content();
  void NewPicture();
  Next PlacePicture();
  void InvisibleButton();
  void WebButton();
  void Text();

  SpriteBuild& build_;
  PublishState& state_;
  ppt::Shape& shape_;
  ppt::Presentation& presentation_;

  ShapeKind kind_;
  long zOrder_ = 0;
  std::optional<float> rotation_;
  SpriteBox box_;
  float side_ = 0;  // the larger of the box's width and height
  // Set for text effects and 3-D shapes, whose picture fills the box and is placed with BoxChild
  // rather than CentredChild.
  bool boxPicture_ = false;
  std::optional<TempPicture> picture_;
  AutoSizeFit fit_;  // puts the frame back when the build is over
};

// One sprite is open from the fill step to the end. Text closes it before opening another, so the
// single EndShapeSprite here matches whichever is open last.
void LegacyBuild::Run() {
  SpriteLevel level(state_);
  LogLine("Createsprites: Connector info.");
  kind_ = ClassifyShape(shape_);
  Step({}, [&] { zOrder_ = shape_.ZOrderPosition(); });
  Step({}, [&] { rotation_ = static_cast<float>(shape_.Rotation()); });
  LogLine("Createsprites:Checking animation information.");
  // Has to come before the box is measured, because it may fit the frame to overflowing text.
  Step({}, [&] { Animation(); });
  state_.ChildObjectCounter = 0;

  Next next = Next::Picture;
  if (kind_.type == ppt::msoTextEffect) {
    Step({}, [&] { TextEffect(); });
  } else {
    Step({}, [&] { box_ = ShapeVisualBox(shape_, kind_); });
    side_ = std::max(box_.width, box_.height);
    if (!ThreeD()) next = kind_.line ? Line() : Content();
  }
  // Done means that Content has already closed the sprite, so neither buttons nor text may follow.
  if (next == Next::Done) return;
  if (next == Next::Picture) next = PlacePicture();
  if (next == Next::InvisibleButton) InvisibleButton();
  WebButton();
  Step({}, [&] { Text(); });
  EndShapeSprite(state_);
}

// The table and the sprite share name, position and rotation but may differ in size. A turned
// shape of 300 by 100 is registered with that size and opened as a square of 300.
void LegacyBuild::Open(float tableWidth, float tableHeight, float width, float height,
                       float rotate) {
  const long depth = Depth();
  const std::string name = "Shape" + std::to_string(depth);
  RegisterSprite(state_, name, box_.x, box_.y, tableWidth, tableHeight, rotate);
  BeginShapeSprite(state_, name, box_.x, box_.y, width, height, depth, rotate);
}

// The text's own turn goes to the sprite and not to the table. With the shape at 30 and the text
// at 90, the table gets -30 and the sprite -120. The offset must be raised beforehand, or the
// sprite would repeat the depth and name of the shape's.
void LegacyBuild::OpenTextSprite(float width, float height) {
  const long depth = Depth();
  const std::string name = "Shape" + std::to_string(depth);
  RegisterSprite(state_, name, box_.x, box_.y, width, height, -Rotation());
  BeginShapeSprite(state_, name, box_.x, box_.y, width, height, depth,
                   -(Rotation() + state_.TextRotation));
}

void LegacyBuild::AddToAnimationList() {
  Step({}, [&] {
    if (build_.AddSpriteToAnimList) build_.AddSpriteToAnimList(state_, shape_, true);
  });
}

// The legacy build steps that name the shape's own sprite, and animated text
// larger than its invisible shape fitted before it is measured.
void LegacyBuild::Animation() {
  if (!Holds([&] { return shape_.AnimationSettings().Animate; })) return;
  const bool textFrame = Holds([&] { return shape_.HasTextFrame(); });
  if (textFrame && Holds([&] { return shape_.Fill().Visible || shape_.Line().Visible; })) {
    LogLine("Createsprites: Animated background.");
    // When the background is not animated, no entry is made here; Text adds one when it splits the
    // text off.
    if (Holds([&] { return shape_.AnimationSettings().AnimateBackground; })) AddToAnimationList();
  } else if (textFrame && Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; })) {
    // Text makes the list entry for this case, after opening the text sprite.
    fit_.FitWhenOverflowing(shape_);
  } else if (Holds([&] { return !shape_.HasTextFrame(); })) {
    AddToAnimationList();
  }
}

// The sprite is centred on the shape but takes the size of the whole slide. It fills box_ and
// side_ itself, since Run does not measure a text effect.
void LegacyBuild::TextEffect() {
  LogLine("Createsprites: Text effect.");
  boxPicture_ = true;
  const ppt::PageSetup& page = presentation_.PageSetup();
  box_.x = static_cast<float>(shape_.Left() + shape_.Width() / 2) * kSwfUnitsPerPoint;
  box_.y = static_cast<float>(shape_.Top() + shape_.Height() / 2) * kSwfUnitsPerPoint;
  box_.width = static_cast<float>(page.SlideWidth) * kSwfUnitsPerPoint;
  box_.height = static_cast<float>(page.SlideHeight) * kSwfUnitsPerPoint;
  side_ = std::max(box_.width, box_.height);
  Open(box_.width, box_.height, box_.width, box_.height, 0);
  NewPicture();
  ExportShapeOnScratchSlide(shape_, picture_->path());
}

// Returns true even when the export fails, because the sprite is already open and Run must not let
// Line or Content open a second one.
bool LegacyBuild::ThreeD() {
  const std::optional<float> side = ThreeDSide(shape_);
  if (!side) return false;
  boxPicture_ = true;
  box_.width = box_.height = side_ = *side;
  Open(*side, *side, *side, *side, -Rotation());
  Step({}, [&] {
    NewPicture();
    ExportShapeOnScratchSlide(shape_, picture_->path());
    LogLine("Sprite 3D effect: " + shape_.Name());
  });
  return true;
}

// Straight and elbow lines are drawn from the shape's geometry, as on the
// later versions; a curve connector becomes the picture of its upright copy.
Next LegacyBuild::Line() {
  // The margin widens the sprite alone; the lines and the curve picture are still drawn to the
  // size of box_.
  const float w = box_.width + kLineSpriteMargin, h = box_.height + kLineSpriteMargin;
  if (Unturned())
    Open(w, h, w, h, 0);
  else
    Open(w, h, side_ + kLineSpriteMargin, side_ + kLineSpriteMargin, -Rotation());
  LogLine("Shape: Connector");
  const auto connectorType = [&](int type) {
    return kind_.connector && Holds([&] { return shape_.ConnectorFormat().Type == type; });
  };
  if (connectorType(ppt::msoConnectorCurve)) {
    Step({}, [&] {
      LogLine("Shape: Curve Connector");
      NewPicture();
      ConvertCurveConnector(shape_, picture_->path(), box_.width, box_.height);
    });
    return Next::Picture;
  }
  Step({}, [&] {
    if (!shape_.Line().Visible) return;
    auto& writer = *state_.ActiveConversionModule;
    // The counter is 0 here. An elbow of three segments takes depths 0 to 2 and returns 3, so the
    // counter becomes 2 and the web button gets 3. When nothing is drawn, next - 1 is -1 and the
    // max keeps 0.
    const long n = state_.ChildObjectCounter;
    const long next = connectorType(ppt::msoConnectorElbow)
                          ? DrawElbowConnector(writer, shape_, box_.width, box_.height, n)
                          : DrawStraightConnector(writer, shape_, box_.width, box_.height, n);
    state_.ChildObjectCounter = std::max(state_.ChildObjectCounter, next - 1);
  });
  return Next::WebButton;
}

Next LegacyBuild::Content() {
  const bool group = kind_.type == ppt::msoGroup;
  if (group) {
    const float w = box_.width + kLineSpriteMargin, h = box_.height + kLineSpriteMargin;
    if (Unturned())
      Open(w, h, w, h, -Rotation());
    else
      Open(w, h, side_ + kLineSpriteMargin, side_ + kLineSpriteMargin, -Rotation());
  } else {
    // The shift changes box_ itself, so a text sprite opened later for the picture moves with it.
    if (kind_.picture) {
      box_.x -= 10;
      box_.y -= 10;
    }
    if (Unturned())
      Open(box_.width, box_.height, box_.width, box_.height, -Rotation());
    else
      Open(box_.width, box_.height, side_, side_, -Rotation());
  }

  // A group made up of nothing but autoshapes without text is kept whole and becomes one picture
  // below. Tables and other groups are taken apart, and their pieces nest in the sprite opened
  // above.
  if (kind_.type == ppt::msoTable ||
      (group && !Holds([&] { return AreOnlyAutoShapesWithoutText(shape_); }))) {
    const long counter = state_.ChildObjectCounter;
    // The pieces with the fixed quality values of this version.
    Step({}, [&] {
      UngroupShape(shape_, [&](ppt::Slide& scratch) {
        CreateGroupSprite(build_, scratch, kFixedPieceQuality);
      });
    });
    // The pieces raise the shared counter for their own children, so the value from before them is
    // put back.
    state_.ChildObjectCounter = counter;
    EndShapeSprite(state_);
    return Next::Done;
  }
  const bool textFrame = Holds([&] { return shape_.HasTextFrame(); });
  // An invisible text box gets no picture; it goes straight to the button and the text.
  if (textFrame && Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; }))
    return Next::InvisibleButton;
  Step({}, [&] {
    NewPicture();
    ppt::ShapePtr duplicate = shape_.Duplicate().Item(1);
    const auto remove = plx::ScopeExit([&] { DeleteMadeShape(*duplicate); });
    PrepareDuplicate(*duplicate, textFrame);
    std::filesystem::path file = picture_->path();
    CopyShapeImage(*duplicate, file);
  });
  return Next::Picture;
}

// The file of the shape's picture: on this version the clipboard's metafile.
void LegacyBuild::NewPicture() {
  picture_.emplace(PictureSuffix(shape_));
  LogLine("Copying to clipboard and exporting file:" + picture_->path().string());
}

// A picture that was not written is traced and passed over, and the build goes on with the buttons
// and the text.
Next LegacyBuild::PlacePicture() {
  if (!picture_ || !picture_->Written()) {
    if (picture_) TraceNoPicture(shape_);
    return Next::InvisibleButton;
  }
  const std::filesystem::path file = picture_->path();
  picture_->Keep(state_);
  LogLine((boxPicture_ ? "Shape: Importing B - " : "Shape: Importing A - ") + file.string());
  const ChildArea area =
      boxPicture_ ? BoxChild(box_.width, box_.height) : CentredChild(box_.width, box_.height);
  AddChildPicture(state_, state_.ChildObjectCounter, file, area);
  // The counter rises only when there is a script, which puts the button one depth above the
  // picture: picture at 0, button at 1.
  Step({}, [&] {
    if (const std::string script = GetActionScript(shape_); !script.empty())
      AddChildButton(state_, ++state_.ChildObjectCounter, area, script);
  });
  YieldToMessages(state_);
  return Next::InvisibleButton;
}

void LegacyBuild::InvisibleButton() {
  Step({}, [&] { AddInvisibleButton(state_, shape_, box_.width, box_.height); });
}

void LegacyBuild::WebButton() {
  // Raised even when the shape has no web object, so the depth given to this button is not that of
  // the last child.
  ++state_.ChildObjectCounter;
  Step({}, [&] {
    AddWebObjectButton(state_, shape_, state_.ChildObjectCounter, box_.width, box_.height);
  });
}

// The text goes into the shape's sprite, or into a text sprite of its own
// when the legacy build animates it apart from the shape or turns it.
void LegacyBuild::Text() {
  const bool animated = Holds([&] { return shape_.AnimationSettings().Animate; });
  const bool hasText =
      Holds([&] { return shape_.HasTextFrame() && shape_.TextFrame()->HasText(); });
  // The same choice as when the sprite was opened: the box for an unturned shape, the square of
  // the larger side for the rest.
  const float width = Unturned() ? box_.width : side_;
  const float height = Unturned() ? box_.height : side_;
  // An animated shape without text ends here. One that is not animated goes on to the text writer
  // even when it has no text.
  if (animated && !hasText) return;
  if (!animated) {
    if (state_.TextRotation != 0) {
      EndShapeSprite(state_);
      ++state_.SpriteDepthOffset;
      OpenTextSprite(width, height);
    }
    build_.text.GetXMLString(build_, shape_, {-1, -1, box_.width, box_.height});
    return;
  }
  const bool byParagraph = Holds(
      [&] { return shape_.AnimationSettings().TextLevelEffect != ppt::ppAnimateByAllLevels; });
  // Text built by paragraph gets a sprite one depth above the shape's, and the writer receives the
  // box position as well as the size.
  if (byParagraph) {
    EndShapeSprite(state_);
    ++state_.SpriteDepthOffset;
    OpenTextSprite(box_.width, box_.height);
    if (TextBuildList(shape_).find(":1:") != std::string::npos) AddToAnimationList();
    build_.text.GetXMLString(build_, shape_, {box_.x, box_.y, width, height});
    return;
  }
  // The offset rises even if the text stays in the shape's sprite. From offset 0 and z-order 3,
  // text with an unanimated background gets depth 14, and text of an invisible shape, which raises
  // the offset twice, gets 15.
  ++state_.SpriteDepthOffset;
  if (Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; })) {
    EndShapeSprite(state_);
    ++state_.SpriteDepthOffset;
    OpenTextSprite(width, height);
    AddToAnimationList();
  } else if (Holds([&] { return !shape_.AnimationSettings().AnimateBackground; })) {
    // The entry is added between closing the shape's sprite and opening the text's, while the
    // branch above adds it after opening.
    EndShapeSprite(state_);
    AddToAnimationList();
    OpenTextSprite(width, height);
  }
  build_.text.GetXMLString(build_, shape_, {-1, -1, width, height});
}

}  // namespace

// An exception that leaves the build is reported and goes no further, so the caller can go on to
// the next shape.
void CreateSprites(SpriteBuild& build, ppt::Shape& shape, ppt::Slide&,
                   ppt::Presentation& presentation) {
  if (!build.state.ActiveConversionModule) return;
  try {
    LegacyBuild(build, shape, presentation).Run();
  } catch (...) {
    ReportStepError({});
  }
}

}  // namespace tsy
