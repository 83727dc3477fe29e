// A fluent builder so a test writes a presentation in a few lines:
//
//   auto app = ppt::Application::Create();
//   auto p = ppt::PresentationBuilder(*app)
//                .Slide().Rect(10, 10, 100, 50).Name("Box").Fill(ppt::RGB(255, 0, 0)).Text("Hi")
//                .Slide(ppt::ppLayoutTitle).Tag("KIND", "intro")
//                .Build();
//
// Tag, Text, Fill … apply to the shape added last, or to the slide when the
// slide has no shape yet, or to the presentation before the first slide.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ppt/ppt.h"

namespace ppt {

// Keeps a cursor of two pointers: slide_ is where new shapes go and shape_ is what the formatting
// calls change. Each call moves the cursor or edits what it points at, then returns the builder
// for chaining, so the order of calls decides what is affected.
class PresentationBuilder {
 public:
  // Holds the application by reference, so it must outlive the builder. The presentation is
  // created here, before the first chained call.
  explicit PresentationBuilder(Application& app, bool with_window = true)
      : app_(app), presentation_(app.PresentationsAdd(with_window)) {}

  // Changes the application itself, so it affects more than the presentation being built.
  PresentationBuilder& Version(const std::string& v) { app_.SetVersion(v); return *this; }
  PresentationBuilder& Size(double width, double height) {
    presentation_->PageSetup().SlideWidth = width;
    presentation_->PageSetup().SlideHeight = height;
    return *this;
  }
  PresentationBuilder& TitleMaster() { presentation_->Designs(1)->AddTitleMaster(); return *this; }
  PresentationBuilder& Slide(int layout = ppLayoutBlank) {
    // The position is one past the current count, so the new slide is always the last.
    slide_ = presentation_->Slides().Add(presentation_->Slides().Count() + 1, layout);
    // Without this a following Tag or Fill would still reach the last shape of the previous slide.
    shape_.reset();
    return *this;
  }
  PresentationBuilder& AddShape(int auto_shape_type, double l, double t, double w, double h) {
    return Put(slide().Shapes().AddShape(auto_shape_type, l, t, w, h));
  }
  PresentationBuilder& Rect(double l, double t, double w, double h) { return AddShape(msoShapeRectangle, l, t, w, h); }
  PresentationBuilder& Oval(double l, double t, double w, double h) { return AddShape(msoShapeOval, l, t, w, h); }
  PresentationBuilder& TextBox(double l, double t, double w, double h, const std::string& text = {}) {
    // Put makes the box the current shape first, so that Text below writes into it and not into
    // the shape before.
    Put(slide().Shapes().AddTextbox(msoTextOrientationHorizontal, l, t, w, h));
    if (!text.empty()) Text(text);
    return *this;
  }
  PresentationBuilder& Line(double x1, double y1, double x2, double y2) { return Put(slide().Shapes().AddLine(x1, y1, x2, y2)); }
  PresentationBuilder& Connector(int type, double x1, double y1, double x2, double y2) {
    return Put(slide().Shapes().AddConnector(type, x1, y1, x2, y2));
  }
  PresentationBuilder& Picture(const Image& image, double l, double t, double w = -1, double h = -1) {
    return Put(slide().Shapes().AddPicture(image, l, t, w, h));
  }
  PresentationBuilder& Placeholder(int type, double l, double t, double w, double h) {
    return Put(slide().Shapes().AddPlaceholder(type, l, t, w, h));
  }
  PresentationBuilder& Table(int rows, int columns, double l, double t, double w, double h) {
    return Put(slide().Shapes().AddTable(rows, columns, l, t, w, h));
  }
  // Groups the last n shapes of the slide.
  PresentationBuilder& Group(int n) {
    auto& list = slide().Shapes().list();
    // Checked before the iterator arithmetic below, since list.end() - n would otherwise point
    // before the list's start. Two shapes are the least that form a group.
    if (n < 2 || n > static_cast<int>(list.size())) Raise(kErrOutOfRange, "Group: not enough shapes");
    // The pointers are copied into a vector of their own before Group is called on them. With five
    // shapes and n = 2 the fourth and fifth are grouped, and the group becomes the current shape.
    return Put(ShapeRange(std::vector<ShapePtr>(list.end() - n, list.end())).Group());
  }

  PresentationBuilder& Name(const std::string& n) { shape().SetName(n); return *this; }
  PresentationBuilder& Text(const std::string& t) { shape().TextFrame()->TextRange().SetText(t); return *this; }
  PresentationBuilder& Font(const std::string& name, double size) {
    auto r = shape().TextFrame()->TextRange();
    // The type is written ppt::Font because inside this class plain Font names the method.
    r.ModifyFont([&](ppt::Font& f) { f.Name = name; f.Size = size; });
    return *this;
  }
  PresentationBuilder& Fill(std::int32_t rgb) { shape().Fill().Visible = true; shape().Fill().ForeColor.RGB = rgb; return *this; }
  PresentationBuilder& NoFill() { shape().Fill().Visible = false; return *this; }
  PresentationBuilder& Outline(std::int32_t rgb, double weight) {
    auto& l = shape().Line();
    l.Visible = true; l.ForeColor.RGB = rgb; l.Weight = weight;
    return *this;
  }
  PresentationBuilder& NoLine() { shape().Line().Visible = false; return *this; }
  PresentationBuilder& Rotation(double degrees) { shape().SetRotation(degrees); return *this; }
  // Replaces the shape's adjustments (their count too: an elbow's bends).
  PresentationBuilder& Adjust(std::vector<double> values) {
    // Assigns the whole vector, so fewer or more values than before are taken as given.
    shape().Adjustments().values() = std::move(values);
    return *this;
  }
  PresentationBuilder& Flip(bool horizontal, bool vertical) {
    shape().SetHorizontalFlip(horizontal);
    shape().SetVerticalFlip(vertical);
    return *this;
  }
  // A picture's cropping, in points of the picture at its own size.
  PresentationBuilder& Crop(double left, double top, double right, double bottom) {
    auto& pf = shape().PictureFormat();
    pf.CropLeft = left; pf.CropTop = top; pf.CropRight = right; pf.CropBottom = bottom;
    return *this;
  }
  PresentationBuilder& Hidden() { shape().SetVisible(false); return *this; }
  PresentationBuilder& Shadow(double dx, double dy, std::int32_t rgb) {
    auto& s = shape().Shadow();
    s.Visible = true; s.OffsetX = dx; s.OffsetY = dy; s.ForeColor.RGB = rgb;
    return *this;
  }
  PresentationBuilder& Effect(int effect_type, int trigger = msoAnimTriggerOnPageClick,
                              int direction = msoAnimDirectionNone, bool exit = false) {
    auto e = slide().TimeLine().MainSequence.AddEffect(shape_, effect_type, trigger);
    e->EffectParameters().Direction = direction;
    e->Exit = exit;
    return *this;
  }
  PresentationBuilder& Tag(const std::string& name, const std::string& value) {
    // Looks from the narrowest target to the widest. Right after Slide() the shape is null, so the
    // tag lands on the slide.
    if (shape_) shape_->Tags().Add(name, value);
    else if (slide_) slide_->Tags().Add(name, value);
    else presentation_->Tags().Add(name, value);
    return *this;
  }

  // Adds a blank slide on first use, so a chain may start with a shape and skip Slide().
  ppt::Slide& slide() {
    if (!slide_) Slide();
    return *slide_;
  }
  // Unlike slide(), this cannot invent its target: formatting before the first shape, or right
  // after Slide(), is an error. The dereference below relies on Raise not returning.
  ppt::Shape& shape() {
    if (!shape_) Raise(kErrInvalidRequest, "builder: no shape added yet");
    return *shape_;
  }
  // Null until a shape is added, and again after each Slide().
  ShapePtr last_shape() const { return shape_; }
  PresentationPtr Build() {
    // Marked as saved last, so that the changes made while building do not count as unsaved work.
    // The builder keeps its own pointer, and further calls still change the presentation returned
    // here.
    presentation_->SetSaved(true);
    return presentation_;
  }

 private:
  // Each method that adds or groups shapes ends here, which makes the new one current.
  PresentationBuilder& Put(ShapePtr s) { shape_ = std::move(s); return *this; }
  Application& app_;
  PresentationPtr presentation_;
  SlidePtr slide_;
  ShapePtr shape_;
};

}  // namespace ppt
