/*
 * Turns the drawable shapes of a container into sprites holding a picture or vector lines, buttons
 * and text. CreateGroupSprite finds the reference centre or the slide-number shape, then runs one
 * ItemBuild per shape; the Container they share carries a depth step from shape to shape. A build
 * puts its shape into a drawable state under scope guards, measures it, opens a sprite and fills
 * it as a 3-D shape, a line or anything else. The Next value that comes back selects the picture
 * and button steps. Text comes last, since it may have to close the sprite and open another.
 */
#include "engine/sprites/group_sprite.h"

#include <algorithm>
#include <optional>

#include "engine/sprites/action_script.h"
#include "engine/sprites/shape_routines.h"
#include "engine/sprites/sprite_model.h"
#include "engine/support/placeholders.h"
#include "engine/support/slide_helpers.h"
#include "platform/base/names.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace {

namespace fs = std::filesystem;

// OLE objects, embedded or linked, count as pictures here, so they get the image quality values
// and not the non-image ones.
bool PictureLike(int type) {
  return type == ppt::msoPicture || type == ppt::msoLinkedPicture ||
         type == ppt::msoEmbeddedOLEObject || type == ppt::msoLinkedOLEObject;
}

// The picture of a prepared duplicate: autoshapes whose outline leaves their
// box, and callouts, on a scratch slide; every other shape by the model's
// own export.
void ExportDuplicate(ppt::Shape& duplicate, bool textFrame, const PictureTarget& file,
                     double pixelsPerPoint) {
  const int type = duplicate.Type();
  // A callout has a type of its own, so this test must come before the autoshape check; below it a
  // callout would leave by the plain export, as one without a text frame does.
  if (textFrame && type == ppt::msoCallout) {
    LogLine("CreateGroupSprite: Callout autoshape type.");
    ExportMixedAutoshape(duplicate, file);
    return;
  }
  if (type != ppt::msoAutoShape) {
    ExportPlainPicture(duplicate, file, pixelsPerPoint);
    return;
  }
  const int autoShape = duplicate.AutoShapeType();
  // Without a text frame just mixed shapes and arcs take the special export. With one, circular
  // arrows and block arcs join them in the switch below.
  if (!textFrame) {
    if (autoShape == ppt::msoShapeMixed || autoShape == ppt::msoShapeArc) {
      LogLine("CreateGroupSprite: mixed or arc autoshape type.");
      ExportMixedAutoshape(duplicate, file);
    } else {
      ExportPlainPicture(duplicate, file, pixelsPerPoint);
    }
    return;
  }
  LogLine("CreateGroupSprite: Checking autoshape type.");
  const char* special = nullptr;
  switch (autoShape) {
    case ppt::msoShapeMixed:
      special = "CreateGroupSprite: Mixed autoshape type.";
      break;
    case ppt::msoShapeCircularArrow:
      special = "CreateGroupSprite: Circulate arrrow autoshape type.";
      break;
    case ppt::msoShapeArc:
      special = "CreateGroupSprite: Arc autoshape type.";
      break;
    case ppt::msoShapeBlockArc:
      special = "CreateGroupSprite: Block arc autoshape type.";
      break;
    default:
      break;
  }
  if (!special) {
    ExportPlainPicture(duplicate, file, pixelsPerPoint);
    return;
  }
  // The kind is logged after the export, so the line does not appear when the export throws.
  ExportMixedAutoshape(duplicate, file);
  LogLine(special);
}

// What one call shares between its shapes.
struct Container {
  SpriteBuild& build;
  ppt::SlideBase& page;
  const ImageQualitySettings& quality;
  std::vector<std::string>* spriteNames;
  bool scratchSlide = false;
  float cx = 0, cy = 0;       // reference centre, SWF units
  long d = 1;                 // depth step
  ppt::ShapePtr slideNumber;  // a master's slide-number shape
};

// One shape of the container as its sprite.
class ItemBuild {
 public:
  ItemBuild(Container& c, ppt::Shape& shape) : c_(c), state_(c.build.state), shape_(shape) {}
  void Run();

 private:
  // The step Run goes on with after the sprite is filled. Picture leads on to InvisibleButton,
  // while WebButton skips both.
  enum class Next { Picture, InvisibleButton, WebButton };
  void SetQuality();
  bool LeftOut();
  void Begin(float rotate);
  void ThreeD(float side);
  Next Line();
  Next Other();
  Next PlacePicture();
  void InvisibleButton();
  void WebButton();
  void Text();
  std::string ButtonScript();

  Container& c_;
  PublishState& state_;
  ppt::Shape& shape_;
  ShapeKind kind_;
  SpriteBox box_;
  float sx_ = 0, sy_ = 0;  // sprite centre, relative to the reference centre
  float rotation_ = 0;
  long z_ = 0;
  long n_ = 1;  // child counter
  bool threeD_ = false;
  bool curve_ = false;
  std::optional<ShapePicture> picture_;
};

// Both branches set the same three values, so a shape does not inherit those of the shape built
// before it. CType goes into the shared state, the other two to the writer. It reads kind_, so the
// shape must be classified first.
void ItemBuild::SetQuality() {
  rendivex::IConversionModule& writer = *state_.ActiveConversionModule;
  const ImageQualitySettings& q = c_.quality;
  if (PictureLike(kind_.type)) {
    state_.CurrentCType = q.CType;
    writer.SetJpegQualityFactor(q.JPEGQuality);
    writer.SetImageOversizePercent(q.ScaleFactor);
    plx::Trace("Image settings... ");
    plx::Trace("JPEG quality:" + std::to_string(q.JPEGQuality));
    plx::Trace("Oversize: " + std::to_string(q.ScaleFactor));
  } else {
    state_.CurrentCType = q.NonImgCType;
    writer.SetJpegQualityFactor(q.NonImgJPEGQuality);
    writer.SetImageOversizePercent(q.NonImgScaleFactor);
    plx::Trace("Non-image settings...");
    plx::Trace("JPEG quality" + std::to_string(q.NonImgJPEGQuality));
    plx::Trace("Oversize: " + std::to_string(q.NonImgScaleFactor));
  }
}

// A master's placeholders and slide-number shape are not drawn.
bool ItemBuild::LeftOut() {
  // On a scratch slide no piece is left out, placeholders included. On a master the slide-number
  // shape is recognised by its address, so GetSlideNumberShape has to return the same object that
  // the container's list holds.
  if (c_.scratchSlide) return false;
  return (c_.slideNumber && c_.slideNumber.get() == &shape_) || kind_.type == ppt::msoPlaceholder;
}

// ThreeD and Other raise d after this call, so a second Begin from Text lands one depth higher.
// The shape with z 1 and d 1 opens at 3, its text sprite at 4, and the next shape, with z 2 and d
// 2, at 5. The name depends on z_ alone, so a reopened sprite keeps it and spriteNames receives it
// twice.
void ItemBuild::Begin(float rotate) {
  const std::string name = "Item" + std::to_string(z_);
  if (c_.spriteNames) c_.spriteNames->push_back(name);
  BeginShapeSprite(state_, name, sx_, sy_, box_.width, box_.height, z_ + 1 + c_.d, rotate);
}

// The guards made along the way undo the changes in reverse order: frame, text rotation,
// orientation, visibility. They stand before the LeftOut return, so a shape that is not drawn is
// restored as well.
void ItemBuild::Run() {
  kind_ = ClassifyShape(shape_);
  Step({}, [&] { SetQuality(); });

  bool wasVisible = true;
  Step({}, [&] { wasVisible = shape_.Visible(); });
  // A hidden shape leaves here before anything on the shape has been changed; the guard that hides
  // it again is made after this point.
  if (!wasVisible && state_.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                                 plx::names::key::kProcessHiddenShapes, "0") == "0")
    return;
  const auto hideAgain = plx::ScopeExit([&] {
    if (!wasVisible) shape_.SetVisible(false);
  });
  shape_.SetVisible(true);

  bool turned = false;
  Step({}, [&] {
    if (Holds([&] {
          return shape_.HasTextFrame() && shape_.TextFrame()->HasText() &&
                 shape_.TextFrame()->Orientation == ppt::msoTextOrientationVerticalFarEast;
        }))
      turned = FixOrientation(shape_);
  });
  // The same call that turned the shape turns it back, so it may run only when the first one
  // reported a turn.
  const auto turnBack = plx::ScopeExit([&] {
    if (turned) FixOrientation(shape_);
  });
  const auto noTextRotation = plx::ScopeExit([&] { state_.GroupTextRotation = 0; });
  Step({}, [&] { state_.GroupTextRotation = c_.build.text.GetTextRotation(shape_); });

  AutoSizeFit fit;  // the frame is put back when the shape is done
  Step({}, [&] {
    if (Holds([&] {
          return shape_.HasTextFrame() && !shape_.Fill().Visible && !shape_.Line().Visible;
        }))
      fit.FitWhenOverflowing(shape_);
  });
  if (LeftOut()) return;

  // Measured after the frame was fitted, so that the box covers the fitted size.
  Step({}, [&] { box_ = ShapeVisualBox(shape_, kind_); });
  // On a master the reference centre stays 0, 0 and the sprite keeps its place on the page. On a
  // scratch slide the position becomes an offset: with cx at 3200, a piece centred at 3000 gets
  // -200.
  sx_ = box_.x - c_.cx;
  sy_ = box_.y - c_.cy;
  Step({}, [&] { z_ = shape_.ZOrderPosition(); });
  Step({}, [&] { rotation_ = static_cast<float>(shape_.Rotation()); });

  SpriteLevel level(state_);
  Next next = Next::Picture;
  // The 3-D test comes first and so wins over the line kind. It leaves next at Picture, because
  // the whole shape becomes one image.
  if (const std::optional<float> side = ThreeDSide(shape_)) {
    ThreeD(*side);
  } else if (kind_.line) {
    next = Line();
  } else {
    next = Other();
  }
  // PlacePicture returns InvisibleButton whether or not it placed anything, so a picture shape
  // runs through both steps.
  if (next == Next::Picture) next = PlacePicture();
  if (next == Next::InvisibleButton) InvisibleButton();
  WebButton();
  Step({}, [&] { Text(); });
}

// The sprite is opened outside the step, so a failed export still leaves one open for the buttons
// and the text. The box becomes a square, and threeD_ makes PlacePicture use BoxChild for it.
void ItemBuild::ThreeD(float side) {
  threeD_ = true;
  box_.width = box_.height = side;
  Begin(0);
  ++c_.d;
  Step({}, [&] {
    picture_.emplace(PictureSuffix(shape_));
    ExportShapeOnScratchSlide(shape_, picture_->Target());
  });
}

// Straight and elbow lines are drawn from the shape's geometry; a curve
// connector becomes the picture of its own upright copy.
ItemBuild::Next ItemBuild::Line() {
  Begin(-rotation_);
  curve_ = kind_.connector &&
           Holds([&] { return shape_.ConnectorFormat().Type == ppt::msoConnectorCurve; });
  if (curve_) {
    Step({}, [&] {
      picture_.emplace(PictureSuffix(shape_));
      ConvertCurveConnector(shape_, picture_->Target(), box_.width, box_.height);
    });
    return Next::Picture;
  }
  Step({}, [&] {
    if (!shape_.Line().Visible) return;
    const bool elbow = kind_.connector && Holds([&] {
                         return shape_.ConnectorFormat().Type == ppt::msoConnectorElbow;
                       });
    auto& writer = *state_.ActiveConversionModule;
    // The draw calls return the first depth after their lines. An elbow of three segments starting
    // at 1 uses 1 to 3 and returns 4, so n_ becomes 3. When nothing is drawn they return 1, and
    // the max keeps n_ from falling to 0.
    const long next = elbow ? DrawElbowConnector(writer, shape_, box_.width, box_.height, n_)
                            : DrawStraightConnector(writer, shape_, box_.width, box_.height, n_);
    n_ = std::max(n_, next - 1);
  });
  return Next::WebButton;
}

ItemBuild::Next ItemBuild::Other() {
  Begin(-rotation_);
  ++c_.d;
  const bool textFrame = Holds([&] { return shape_.HasTextFrame(); });
  // A text box with neither fill nor outline has nothing to picture, so no file is made and its
  // text alone will show.
  if (textFrame && Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; }))
    return Next::InvisibleButton;
  Step({}, [&] {
    picture_.emplace(PictureSuffix(shape_));
    ppt::ShapePtr duplicate = shape_.Duplicate().Item(1);
    // The guard deletes the duplicate even when preparing or exporting it throws; otherwise it
    // would stay among the container's shapes.
    const auto remove = plx::ScopeExit([&] { DeleteMadeShape(*duplicate); });
    PrepareDuplicate(*duplicate, textFrame);
    ExportDuplicate(*duplicate, textFrame, picture_->Target(), PicturePixelsPerPoint(c_.quality));
  });
  return Next::Picture;
}

// Takes a new child depth when there is an action script, and none when it is empty. A web-object
// script replaces the action script here; a shape with a web-object script alone is served by
// WebButton.
std::string ItemBuild::ButtonScript() {
  std::string script = GetActionScript(shape_);
  if (script.empty()) return script;
  ++n_;
  if (std::string web = GetWebObjectScript(shape_, false); !web.empty()) script = web;
  return script;
}

ItemBuild::Next ItemBuild::PlacePicture() {
  if (!picture_ || !picture_->Written()) {
    if (picture_) TraceNoPicture(shape_);
    return Next::InvisibleButton;
  }
  const ChildArea area =
      threeD_ ? BoxChild(box_.width, box_.height) : CentredChild(box_.width, box_.height);
  picture_->Place(state_, n_, area);
  // ButtonScript runs first and advances n_, so the button lies above the picture: picture at 1,
  // button at 2.
  Step({}, [&] {
    if (const std::string script = ButtonScript(); !script.empty())
      AddChildButton(state_, n_, area, script);
  });
  YieldToMessages(state_);
  return Next::InvisibleButton;
}

void ItemBuild::InvisibleButton() {
  Step({}, [&] {
    if (!Holds([&] { return !shape_.Fill().Visible && !shape_.Line().Visible; })) return;
    if (const std::string script = ButtonScript(); !script.empty())
      AddChildButton(state_, n_, CentredChild(box_.width, box_.height), script);
  });
}

// The counter advances even without a script, so n_ is past the picture or lines when Text passes
// it on.
void ItemBuild::WebButton() {
  ++n_;
  Step({}, [&] {
    if (const std::string script = GetWebObjectScript(shape_, false); !script.empty())
      AddChildButton(state_, n_, CentredChild(box_.width, box_.height), script);
  });
}

void ItemBuild::Text() {
  if (!Holds([&] { return shape_.HasTextFrame() && shape_.TextFrame()->HasText(); })) return;
  // A piece whose text changes when pasted onto the slide being converted
  // takes the text its copy shows there.
  Step({}, [&] {
    // The paste needs a slide being converted, whose index counts from 1, and a container that
    // belongs to a presentation. The step is nested, so a failed paste leaves the old text in
    // place and the text is still written.
    if (state_.CurrentSlideIndex <= 0 || !c_.page.Parent() || !TextChangesOnPaste(shape_)) return;
    ppt::SlidePtr slide = c_.page.Parent()->Slides()(static_cast<int>(state_.CurrentSlideIndex));
    shape_.Copy();
    ppt::ShapePtr pasted = slide->Shapes().Paste().Item(1);
    const auto remove = plx::ScopeExit([&] { DeleteMadeShape(*pasted); });
    shape_.TextFrame()->TextRange().SetText(pasted->TextFrame()->TextRange().Text());
  });
  // Turned text cannot share the sprite of its shape, whose angle is already set. A shape at 30
  // with text turned by 90 gets a second sprite opened at -120.
  if (state_.GroupTextRotation != 0) {
    EndShapeSprite(state_);
    Begin(-(rotation_ + state_.GroupTextRotation));
  }
  // The text objects take depths above the sprite's picture and buttons.
  state_.ChildObjectCounter = std::max(state_.ChildObjectCounter, n_);
  c_.build.text.GetXMLString(c_.build, shape_, {-1, -1, box_.width, box_.height});
}

}  // namespace

void CreateGroupSprite(SpriteBuild& build, ppt::SlideBase& container,
                       const ImageQualitySettings& quality, std::vector<std::string>* spriteNames) {
  PublishState& state = build.state;
  if (!state.ActiveConversionModule) return;
  plx::Trace("CreateGroupSprite: " + std::to_string(quality.JPEGQuality) + ", " +
                 std::to_string(quality.CType) + ", " + std::to_string(quality.NonImgJPEGQuality) +
                 ", " + std::to_string(quality.NonImgCType),
             "False");
  Container c{build, container, quality, spriteNames, false, 0, 0, 1, nullptr};
  c.scratchSlide = dynamic_cast<ppt::Slide*>(&container) != nullptr;
  // The pieces' common centre, as a group of them all would have it; the
  // slide is not grouped for it.
  Step({}, [&] {
    // An empty scratch slide leaves the centre at 0, 0. Otherwise it is the middle of the range's
    // bounds: pieces spanning 100 to 300 points have their centre at 200 points, then scaled to
    // SWF units.
    if (c.scratchSlide) {
      if (container.Shapes().Count() == 0) return;
      const ppt::ShapeRange all = container.Shapes().Range();
      c.cx = static_cast<float>(all.Left() + all.Width() / 2) * kSwfUnitsPerPoint;
      c.cy = static_cast<float>(all.Top() + all.Height() / 2) * kSwfUnitsPerPoint;
    } else {
      c.slideNumber = GetSlideNumberShape(container);
    }
  });
  std::vector<ppt::ShapePtr> shapes;
  // The list is copied before the loop, because building a shape adds duplicates to the container
  // and deletes them again.
  Step({}, [&] { shapes = container.Shapes().list(); });
  for (const ppt::ShapePtr& shape : shapes) {
    // Each shape has a step of its own, so one that fails does not stop the shapes after it.
    Step({}, [&] { ItemBuild(c, *shape).Run(); });
  }
}

}  // namespace tsy
