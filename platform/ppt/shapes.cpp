/*
 * Implements the editable model of a page's shapes: making, finding, moving, scaling, cloning,
 * grouping, stacking and deleting them, along with tags, document properties and tables. A Shapes
 * list holds shared pointers in stacking order, back-most first, while shapes point back to their
 * list and group with raw pointers that have to be cleared when those go. New shapes pass through
 * Make and Adopt, which give them id, name and owner; a copy from Shape::Clone has no owner until
 * it is adopted. Group items and table cells hold page coordinates, so moving or scaling the outer
 * shape is passed down to them. Wrong use is reported through Raise.
 */
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/ppt/fields.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/render.h"

namespace ppt {

// ---- Errors and faults -------------------------------------------------------------

void Raise(std::int32_t number, const std::string& description) {
  // Lookups such as Tags::Name and Shapes::Item rely on this throwing: some end in a Raise call
  // where a return would stand, others index straight after their range check.
  throw ComError(number, description);
}

// Registers a rule for Check. The first skip matching calls pass, the next times calls throw, and
// a negative times throws without limit, since Check counts down positive values only. A null
// target matches calls on every object. With skip 2 and times 1, calls one and two pass, the third
// throws and the fourth passes.
void FaultPlan::Fail(std::string member, const void* target, int times, int skip,
                     std::int32_t number, std::string description) {
  // Built before the next line moves member away; afterwards the name could no longer be read.
  if (description.empty()) description = member + " failed (injected)";
  rules_.push_back({std::move(member), target, skip, times, number, std::move(description)});
}

void FaultPlan::Check(std::string_view member, const void* target) {
  // Counting comes before the rules, so a call that is then made to fail is still counted by
  // Calls.
  if (counting_) {
    auto it = std::find_if(calls_.begin(), calls_.end(), [&](auto& c) { return c.first == member; });
    if (it == calls_.end()) calls_.emplace_back(std::string(member), 1);
    else ++it->second;
  }
  for (auto& r : rules_) {
    // A rule whose times has reached 0 is spent but stays in the list, where it is passed over.
    if (r.member != member || (r.target && r.target != target) || r.times == 0) continue;
    // A rule that is still skipping lets the search go on, so a later rule for the same member can
    // throw on this very call.
    if (r.skip > 0) { --r.skip; continue; }
    if (r.times > 0) --r.times;
    throw ComError(r.number, r.description);
  }
}

int FaultPlan::Calls(std::string_view member) const {
  for (auto& c : calls_)
    if (c.first == member) return c.second;
  // Also the answer when counting was off, as Check then records nothing.
  return 0;
}

// ---- Tags ----------------------------------------------------------------------------

std::string Tags::Item(std::string_view name) const {
  // Tags may be built without a context; the hook is then left out.
  if (ctx_) ctx_->Hook("Tags.Item", this);
  for (auto& [n, v] : items_)
    if (plx::EqualsNoCase(n, name)) return v;
  // A missing tag reads as an empty string, the same as a tag whose value is empty. Callers that
  // must tell them apart have to go through Name.
  return {};
}

// Indexes start at 1, as in the object model, so item 1 is items_[0].
std::string Tags::Name(int index) const {
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "Tags.Name: index out of range");
  return items_[index - 1].first;
}

std::string Tags::Value(int index) const {
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "Tags.Value: index out of range");
  return items_[index - 1].second;
}

// Sets or adds a tag. Names are compared without regard to case and a new name is stored in upper
// case, so adding "kind" and then "Kind" leaves one tag, "KIND", with the second value.
void Tags::Add(std::string_view name, std::string_view value) {
  if (ctx_) ctx_->Hook("Tags.Add", this);
  if (name.empty()) Raise(kErrOutOfRange, "Tags.Add: a tag needs a name");
  for (auto& [n, v] : items_) {
    if (!plx::EqualsNoCase(n, name)) continue;
    // Writing the value a tag already has does not mark the presentation as changed.
    if (v == value) return;
    v = value;
    Changed();
    return;
  }
  items_.emplace_back(plx::ToUpperAscii(name), std::string(value));
  Changed();
}

// Deleting a tag that does not exist is no error and leaves the presentation unmarked.
void Tags::Delete(std::string_view name) {
  if (ctx_) ctx_->Hook("Tags.Delete", this);
  if (std::erase_if(items_, [&](auto& p) { return plx::EqualsNoCase(p.first, name); }) > 0)
    Changed();
}

void Tags::Changed() const {
  // The holder is a function asked at the moment of the change, because the owner of the tags may
  // have moved to another page or to none since they were made. A null answer means there is no
  // presentation to mark.
  if (!holder_) return;
  if (Presentation* p = holder_()) p->MarkChanged();
}

// ---- Document properties -------------------------------------------------------------

DocumentProperties::DocumentProperties(Context* ctx, bool builtin, Presentation* holder)
    : ctx_(ctx), builtin_(builtin), holder_(holder) {
  // Custom properties start empty, while the built-in set is filled below with empty strings under
  // fixed names, so looking up a built-in name finds an entry even before a value is set.
  if (!builtin) return;
  static const char* const kNames[] = {
      "Title", "Subject", "Author", "Keywords", "Comments", "Template", "Last Author",
      "Revision Number", "Application Name", "Last Print Date", "Creation Date",
      "Last Save Time", "Total Editing Time", "Number of Pages", "Number of Words",
      "Number of Characters", "Security", "Category", "Format", "Manager", "Company",
      "Number of Bytes", "Number of Lines", "Number of Paragraphs", "Number of Slides",
      "Number of Notes", "Number of Hidden Slides", "Number of Multimedia Clips",
      "Hyperlink base", "Number of Characters (with spaces)"};
  for (const char* n : kNames) items_.push_back({n, msoPropertyTypeString, std::string(), false, {}});
}

bool DocumentProperties::Has(std::string_view name) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](auto& p) { return plx::EqualsNoCase(p.Name, name); });
}

DocumentProperty& DocumentProperties::Item(std::string_view name) {
  ctx_->Hook(builtin_ ? "BuiltInDocumentProperties.Item" : "CustomDocumentProperties.Item", this);
  for (auto& p : items_)
    if (plx::EqualsNoCase(p.Name, name)) return p;
  Raise(kErrInvalidRequest, "Invalid procedure call or argument: no document property \"" +
                                std::string(name) + "\"");
}

DocumentProperty& DocumentProperties::Item(int index) {
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "DocumentProperties: index out of range");
  return items_[index - 1];
}

DocumentProperty& DocumentProperties::Add(std::string_view name, bool link_to_content, int type,
                                          PropertyValue value, std::string_view link_source) {
  // The hook comes first, then the checks, then the insertion: a rejected call leaves the list as
  // it was. Names must be non-empty and unique without regard to case, since Item returns the
  // first match.
  ctx_->Hook("CustomDocumentProperties.Add", this);
  if (builtin_) Raise(kErrInvalidRequest, "Built-in document properties cannot be added");
  if (name.empty() || Has(name))
    Raise(kErrInvalidRequest, "A document property named \"" + std::string(name) + "\" exists");
  items_.push_back({std::string(name), type, std::move(value), link_to_content, std::string(link_source)});
  if (holder_) holder_->MarkChanged();
  return items_.back();
}

void DocumentProperties::Delete(std::string_view name) {
  ctx_->Hook("CustomDocumentProperties.Delete", this);
  if (builtin_) Raise(kErrInvalidRequest, "Built-in document properties cannot be deleted");
  // Unlike Tags::Delete, removing a name that is not there is an error.
  if (!Has(name)) Raise(kErrInvalidRequest, "No document property \"" + std::string(name) + "\"");
  std::erase_if(items_, [&](auto& p) { return plx::EqualsNoCase(p.Name, name); });
  if (holder_) holder_->MarkChanged();
}

// ---- Adjustments, sound --------------------------------------------------------------

double Adjustments::Item(int index) const {
  // The number of valid indexes depends on the preset: SetAutoShapeType fills values_ from
  // DefaultAdjustments, and a shape without adjustments rejects every index.
  if (index < 1 || index > Count())
    Raise(kErrOutOfRange, "Adjustments: the index " + std::to_string(index) + " is out of range");
  return values_[index - 1];
}

void Adjustments::SetItem(int index, double value) {
  if (index < 1 || index > Count())
    Raise(kErrOutOfRange, "Adjustments: the index " + std::to_string(index) + " is out of range");
  values_[index - 1] = value;
}

void SoundFormat::Export(const std::filesystem::path& path) const {
  // A sound without data has nothing to write, so this raises before a file is touched.
  if (data.empty()) Raise(kErrInvalidRequest, "SoundFormat.Export: the sound is not embedded");
  if (!plx::WriteFileAtomic(path, data)) Raise(kErrFail, "SoundFormat.Export: cannot write " + path.string());
}

// ---- Shape ------------------------------------------------------------------------------

namespace {

// A line callout's leader points, across then down for each: one, two or
// three segments from beside the box to below it.
std::vector<double> LineCalloutAdjustments(int t) {
  // The values are pairs of fractions of the box, negative ones lying left of it. With one segment
  // on a box 120 wide and 80 high, the leader runs from (-10, 15), as -0.08333 x 120 and 0.1875 x
  // 80, to (-46, 90), which is 10 below the bottom edge.
  switch (LineCalloutSegments(t)) {
    case 1: return {-0.08333, 0.1875, -0.38333, 1.125};
    case 2: return {-0.08333, 0.1875, -0.16667, 0.1875, -0.46667, 1.125};
    case 3: return {-0.08333, 0.1875, -0.16667, 0.1875, -0.16667, 1.0, -0.08333, 1.12963};
    default: return {};
  }
}

// Default adjustment values of the presets that have adjustments, in the
// form the object model answers: positions as fractions of the box from its
// top-left corner (odd items across, even items down), angles in degrees.
std::vector<double> DefaultAdjustments(int t) {
  // The length of the list matters as much as its values, since Adjustments takes its valid
  // indexes from it. Line callouts are reached through the default case; a preset found in neither
  // place gets an empty list.
  switch (t) {
    case msoShapeRoundedRectangle: case msoShapeOctagon: case msoShapeCan: case msoShapeCube:
    case msoShapeBevel: case msoShapeFoldedCorner: case msoShapePlaque: case msoShapeDonut:
    case msoShapeNoSymbol: case msoShapeMoon: case msoShapeSun: case msoShapeSmileyFace:
    case msoShapeParallelogram: case msoShapeTrapezoid: case msoShapeHexagon: case msoShapeCross:
    case msoShapePentagon: case msoShapeChevron: case msoShapeIsoscelesTriangle:
    case msoShapeDoubleBracket: case msoShapeLeftBracket: case msoShapeRightBracket:
      return {t == msoShapeIsoscelesTriangle ? 0.5 : 0.16667};
    case msoShapeRightArrow: case msoShapeLeftArrow: case msoShapeUpArrow: case msoShapeDownArrow:
    case msoShapeLeftRightArrow: case msoShapeUpDownArrow: case msoShapeStripedRightArrow:
    case msoShapeNotchedRightArrow:
      return {0.5, 0.5};
    case msoShapeArc: return {-90, 0};
    case msoShapeBlockArc: return {180, 0, 0.25};
    case msoShapeRectangularCallout: case msoShapeOvalCallout: case msoShapeCloudCallout:
      return {0.29167, 1.125};
    case msoShapeRoundedRectangularCallout: return {0.29167, 1.125, 0.16667};
    case msoShape5pointStar: return {0.19};
    case msoShape4pointStar: case msoShape8pointStar: return {0.125};
    case msoShape16pointStar: case msoShape24pointStar: case msoShape32pointStar: return {0.375};
    case msoShapeWave: case msoShapeDoubleWave: return {0.125, 0};
    // Band thickness, head turn, end and start directions, head half width.
    case msoShapeCircularArrow: return {0.125, 19.03865, -19.03865, 180, 0.125};
    default: return LineCalloutAdjustments(t);
  }
}

// Gives the word that goes before the id in a new shape's name, as in "Oval 7". The shape type
// decides first; the preset is looked at only for types without a word of their own.
std::string DefaultBaseName(int type, int auto_shape_type) {
  switch (type) {
    case msoTextBox: return "Text Box";
    case msoLine: return "Line";
    case msoPicture: case msoLinkedPicture: return "Picture";
    case msoGroup: return "Group";
    case msoTable: return "Table";
    case msoPlaceholder: return "Placeholder";
    case msoMedia: return "Media";
    case msoTextEffect: return "WordArt";
    case msoEmbeddedOLEObject: case msoLinkedOLEObject: return "Object";
    case msoCallout: return "Callout";
    default: break;
  }
  switch (auto_shape_type) {
    case msoShapeOval: return "Oval";
    case msoShapeRectangle: return "Rectangle";
    case msoShapeRoundedRectangle: return "Rounded Rectangle";
    default: return "AutoShape";
  }
}

}  // namespace

// The tags are given a function that climbs to the presentation when called, so they follow the
// shape from page to page. It captures this, which is why Clone copies just the tag items and
// leaves each shape its own function.
Shape::Shape(std::shared_ptr<Context> ctx, int type)
    : ctx_(std::move(ctx)), type_(type), tags_(ctx_.get(), [this]() -> Presentation* {
        SlideBase* page = Parent();
        return page ? page->Parent() : nullptr;
      }) {
  base_name = DefaultBaseName(type, auto_shape_type_);
  // Decided once from the type given here and copied by Clone. A later SetPlaceholder changes
  // type_ but not this flag.
  threed_supported_ = !(type == msoTable || type == msoMedia || type == msoEmbeddedOLEObject ||
                        type == msoLinkedOLEObject || type == msoChart || type == msoGroup ||
                        type == msoOLEControlObject || type == msoSmartArt || type == msoDiagram);
}

Shape::~Shape() {
  // Ranges may keep the frame alive after the shape has gone.
  if (text_frame_) text_frame_->shape_ = nullptr;
}

// These accessors call Hook before touching any state, so if it throws the shape is unchanged. A
// property's getter and setter pass the same name. Code in this file that works on shapes
// internally mostly reads the fields directly and so avoids the hooks.
int Shape::Type() const { Hook("Shape.Type"); return type_; }
int Shape::AutoShapeType() const {
  Hook("Shape.AutoShapeType");
  // The stored preset is reported just for types drawn as presets. A group answers msoShapeMixed
  // and other types, such as pictures and lines, msoShapeNotPrimitive, whatever auto_shape_type_
  // holds.
  if (type_ == msoAutoShape || type_ == msoTextBox || type_ == msoPlaceholder || type_ == msoCallout)
    return auto_shape_type_;
  return type_ == msoGroup ? msoShapeMixed : msoShapeNotPrimitive;
}
// Replaces the adjustments with the defaults of the new preset, so values set earlier are lost:
// set the type first and the adjustments after it. The shape's name does not change with the
// preset.
void Shape::SetAutoShapeType(int t) {
  auto_shape_type_ = t;
  adjustments_.values() = DefaultAdjustments(t);
}
std::string Shape::Name() const { Hook("Shape.Name"); return name_; }
double Shape::Left() const { Hook("Shape.Left"); return left_; }
double Shape::Top() const { Hook("Shape.Top"); return top_; }
double Shape::Width() const { Hook("Shape.Width"); return width_; }
double Shape::Height() const { Hook("Shape.Height"); return height_; }
// Goes through MoveBy with the difference, not by assigning left_, so that group items and table
// cells come along.
void Shape::SetLeft(double v) { Hook("Shape.Left"); MoveBy(v - left_, 0); }
void Shape::SetTop(double v) { Hook("Shape.Top"); MoveBy(0, v - top_); }
// Goes through ScaleTo with the other dimension as it stands, which scales the items of a group in
// this direction alone.
void Shape::SetWidth(double v) { Hook("Shape.Width"); ScaleTo(v, height_); }
void Shape::SetHeight(double v) { Hook("Shape.Height"); ScaleTo(width_, v); }
double Shape::Rotation() const { Hook("Shape.Rotation"); return rotation_; }
void Shape::SetRotation(double d) {
  Hook("Shape.Rotation");
  // fmod keeps the sign of its argument, so a negative remainder is lifted by a full turn: -450
  // becomes -90 and then 270, while 720 becomes 0.
  d = std::fmod(d, 360.0);
  rotation_ = d < 0 ? d + 360.0 : d;
}
bool Shape::HorizontalFlip() const { Hook("Shape.HorizontalFlip"); return hflip_; }
bool Shape::VerticalFlip() const { Hook("Shape.VerticalFlip"); return vflip_; }
void Shape::Flip(int direction) {
  Hook("Shape.Flip");
  // A flip toggles, so two in the same direction cancel out. Direction 0 is across; any other
  // value is taken as down.
  if (direction == 0) hflip_ = !hflip_; else vflip_ = !vflip_;
}
bool Shape::Visible() const { Hook("Shape.Visible"); return visible_; }

// Moves the shape and what it contains, without a hook. Group items store page coordinates, not
// offsets from the group, so each gets the same shift, and nested groups pass it on.
void Shape::MoveBy(double dx, double dy) {
  left_ += dx;
  top_ += dy;
  if (group_items_)
    for (auto& c : group_items_->list()) c->MoveBy(dx, dy);
  // Cells take their places from the table shape's left_ and top_, so the layout has to run after
  // those have changed.
  if (table_) table_->Layout();
  if (text_frame_) text_frame_->Invalidate();
}

// Resizes the shape with its left top corner fixed and scales group items about that corner. This
// has to finish before width_ and height_ are overwritten, as the factors come from the old size.
void Shape::ScaleTo(double w, double h) {
  if (w < 0 || h < 0) Raise(kErrOutOfRange, "Shape: the size cannot be negative");
  if (group_items_) {
    // A group with no extent in one direction keeps its items' size there, which avoids a division
    // by zero.
    const double sx = width_ > 0 ? w / width_ : 1, sy = height_ > 0 ? h / height_ : 1;
    for (auto& c : group_items_->list()) {
      // Moves first, then scales. With the group at left 100 and sx 2, an item at left 150 moves
      // by 50 x (2 - 1) to 200 and then doubles in width. A nested group is thus in its new place
      // before its own items are scaled about its corner.
      c->MoveBy((c->left_ - left_) * (sx - 1), (c->top_ - top_) * (sy - 1));
      c->ScaleTo(c->width_ * sx, c->height_ * sy);
    }
  }
  width_ = w;
  height_ = h;
  if (table_) table_->Layout();
  if (text_frame_) text_frame_->Invalidate();
}

// Sets the box alone: unlike ScaleTo it leaves group items and table cells as they are, and turns
// a negative size into 0 instead of raising.
void Shape::SetBoxSize(double w, double h) {
  width_ = std::max(0.0, w);
  height_ = std::max(0.0, h);
  if (text_frame_) text_frame_->Invalidate();
}

// Position 1 is the back-most shape. With A, a group G of B and C, and then D in the list, the
// answers are A 1, G 2, B 3, C 4 and D 5. The answer is 0 for a shape without an owner and for a
// table cell, which the walk does not enter.
int Shape::ZOrderPosition() const {
  Hook("Shape.ZOrderPosition");
  // Counted over the owner's shapes front to back, groups before their items.
  const Shape* top = this;
  while (top->parent_group_) top = top->parent_group_;
  if (!top->owner_) return 0;
  int pos = 0;
  // A std::function, because the lambda calls itself for nested groups. It returns true as soon as
  // this shape is met, which stops the count at its position.
  std::function<bool(const Shape&)> walk = [&](const Shape& s) {
    ++pos;
    if (&s == this) return true;
    if (s.group_items_)
      for (auto& c : s.group_items_->list())
        if (walk(*c)) return true;
    return false;
  };
  for (auto& s : top->owner_->list())
    if (walk(*s)) return pos;
  return 0;
}

FillFormat& Shape::Fill() { Hook("Shape.Fill"); return fill_; }
LineFormat& Shape::Line() { Hook("Shape.Line"); return line_; }
ShadowFormat& Shape::Shadow() { Hook("Shape.Shadow"); return shadow_; }
ThreeDFormat& Shape::ThreeD() {
  Hook("Shape.ThreeD");
  // The flag was settled by the constructor from the shape type, so this raises for tables, media,
  // charts and groups among others.
  if (!threed_supported_) Raise(kErrInvalidRequest, "This member can only be accessed for a single shape that supports 3-D");
  return threed_;
}
ppt::PictureFormat& Shape::PictureFormat() {
  Hook("Shape.PictureFormat");
  if (contained_type_raw() != msoPicture && contained_type_raw() != msoLinkedPicture)
    Raise(kErrInvalidRequest, "This member can only be accessed for a picture");
  return picture_format_;
}
void Shape::SetPlaceholder(int placeholder_type) {
  // The contained type must be read before type_ is overwritten on the next line, or the record of
  // what the shape was would be lost.
  placeholder_ = ppt::PlaceholderFormat{placeholder_type, contained_type_raw()};
  type_ = msoPlaceholder;
}
ppt::PlaceholderFormat& Shape::PlaceholderFormat() {
  Hook("Shape.PlaceholderFormat");
  if (!placeholder_) Raise(kErrInvalidRequest, "This member can only be accessed for a placeholder");
  return *placeholder_;
}
bool Shape::Connector() const { Hook("Shape.Connector"); return connector_.has_value(); }
ppt::ConnectorFormat& Shape::ConnectorFormat() {
  Hook("Shape.ConnectorFormat");
  if (!connector_) Raise(kErrInvalidRequest, "This member can only be accessed for a connector");
  return *connector_;
}
ppt::Adjustments& Shape::Adjustments() { Hook("Shape.Adjustments"); return adjustments_; }
ppt::AnimationSettings& Shape::AnimationSettings() { Hook("Shape.AnimationSettings"); return animation_; }
ActionSetting& Shape::ActionSettings(int which) {
  Hook("Shape.ActionSettings");
  // The two accepted values are 1 and 2 and index the two entries of actions_, which Clone copies
  // one by one.
  if (which != ppMouseClick && which != ppMouseOver) Raise(kErrOutOfRange, "ActionSettings: index out of range");
  return actions_[which - 1];
}
ppt::Tags& Shape::Tags() { Hook("Shape.Tags"); return tags_; }
const ppt::Tags& Shape::Tags() const { Hook("Shape.Tags"); return tags_; }
bool Shape::HasTextFrame() const { Hook("Shape.HasTextFrame"); return text_frame_ != nullptr; }
std::shared_ptr<ppt::TextFrame> Shape::TextFrame() {
  Hook("Shape.TextFrame");
  if (!text_frame_) Raise(kErrInvalidRequest, "This shape does not have a text frame");
  // The frame is shared, so a caller may hold it longer than the shape lives; the destructor then
  // clears its pointer back to the shape.
  return text_frame_;
}
void Shape::RequireGroup() const {
  if (!group_items_) Raise(kErrInvalidRequest, "This member can only be accessed for a group");
}
Shapes& Shape::GroupItems() { Hook("Shape.GroupItems"); RequireGroup(); return *group_items_; }
ppt::Table& Shape::Table() {
  Hook("Shape.Table");
  if (!table_) Raise(kErrInvalidRequest, "This shape does not have a table");
  return *table_;
}
ppt::SoundFormat& Shape::SoundFormat() {
  Hook("Shape.SoundFormat");
  if (!sound_) Raise(kErrInvalidRequest, "This member can only be accessed for a sound");
  return *sound_;
}
ppt::OLEFormat& Shape::OLEFormat() {
  Hook("Shape.OLEFormat");
  if (!ole_) Raise(kErrInvalidRequest, "This member can only be accessed for an OLE object");
  return *ole_;
}
int Shape::MediaType() const {
  Hook("Shape.MediaType");
  if (contained_type_raw() != msoMedia) Raise(kErrInvalidRequest, "This member can only be accessed for a media object");
  // Having a sound_ is what makes a media object a sound; AddMediaObject sets it for that type
  // alone.
  return sound_ ? ppMediaTypeSound : ppMediaTypeMovie;
}

SlideBase* Shape::Parent() const {
  // Items of a group, cells of a table and shapes of a drawing all have a parent_group_, so
  // climbing from them reaches the outermost shape, whose list knows the page. The answer is
  // nullptr when that shape has no owner, as with a fresh clone.
  const Shape* top = this;
  while (top->parent_group_) top = top->parent_group_;
  return top->owner_ ? top->owner_->owner() : nullptr;
}

// Makes a copy with its own text frame, group items and table, belonging to no list: the caller
// must hand it to Adopt or set its owner. With new_identity the copy and its group items get fresh
// ids and names; otherwise they keep the old ones, as the clipboard needs.
ShapePtr Shape::Clone(bool new_identity) const {
  auto c = std::make_shared<Shape>(ctx_, type_);
  c->auto_shape_type_ = auto_shape_type_;
  c->base_name = base_name;
  c->name_ = name_;
  c->id_ = id_;
  c->left_ = left_; c->top_ = top_; c->width_ = width_; c->height_ = height_;
  c->rotation_ = rotation_; c->hflip_ = hflip_; c->vflip_ = vflip_; c->visible_ = visible_;
  c->threed_supported_ = threed_supported_;
  c->AlternativeText = AlternativeText;
  c->LockAspectRatio = LockAspectRatio;
  c->Path = Path;
  c->fill_ = fill_; c->line_ = line_; c->shadow_ = shadow_; c->threed_ = threed_;
  c->picture_format_ = picture_format_;
  c->placeholder_ = placeholder_;
  c->connector_ = connector_;
  c->adjustments_ = adjustments_;
  c->animation_ = animation_;
  c->actions_[0] = actions_[0];
  c->actions_[1] = actions_[1];
  // Copies the entries alone. Assigning the whole Tags object would also copy the function that
  // finds the presentation through the source shape.
  c->tags_.items_ = tags_.items_;
  c->sound_ = sound_;
  c->ole_ = ole_;
  c->picture_ = picture_;
  if (text_frame_) {
    // The frame is made anew for the copy and then filled, since a frame points back to its shape
    // and sharing it would tie the copy's text to the original.
    c->text_frame_ = std::make_shared<ppt::TextFrame>(ctx_, c.get());
    c->text_frame_->CopyFrom(*text_frame_);
  }
  if (new_identity) {
    // Taken before the items are cloned, so a group has a lower id than the items inside it.
    c->id_ = ctx_->next_shape_id++;
    c->name_ = c->base_name + " " + std::to_string(c->id_);
  }
  if (group_items_) {
    c->group_items_ = std::make_unique<Shapes>(ctx_, nullptr, c.get());
    for (auto& item : group_items_->list()) {
      auto ci = item->Clone(new_identity);
      ci->parent_group_ = c.get();
      ci->owner_ = c->group_items_.get();
      // Items go straight into the list with their pointers set by hand, because Clone has already
      // settled their identity and no page needs to be marked.
      c->group_items_->list().push_back(ci);
    }
  }
  if (table_) c->table_ = table_->CloneFor(c.get());
  c->chart_ = chart_;
  if (drawing_) {
    c->drawing_size_ = drawing_size_;
    for (auto& item : drawing_->list()) c->Drawing().Adopt(item->Clone(false), false);
  }
  return c;
}

Shapes& Shape::Drawing() {
  // The list is made on first use and the shape's size at that moment is kept with it. Its shapes
  // get this shape as their parent group, through which Parent finds the page.
  if (!drawing_) {
    drawing_ = std::make_unique<Shapes>(ctx_, nullptr, this);
    drawing_size_ = {width_, height_};
  }
  return *drawing_;
}

namespace {

// Effects of a slide's timeline that animate a shape go with it.
void DropEffectsOf(Shape& s) {
  // Asks for the page through the owner, so this must run while the shape is still attached.
  if (SlideBase* page = s.Parent()) {
    page->TimeLine().MainSequence.Remove(s);
    for (auto& seq : page->TimeLine().InteractiveSequences) seq.Remove(s);
  }
}

// Declared ahead because Delete and ZOrder call it before its definition below; unnamed namespaces
// within one source file are the same namespace.
void MarkChanged(SlideBase* page);

}  // namespace

void Shape::Delete() {
  Hook("Shape.Delete");
  if (!owner_) Raise(kErrInvalidRequest, "Shape.Delete: the shape has been deleted");
  // The page is looked up before owner_ is cleared, since Parent depends on it and MarkChanged
  // needs the answer at the end.
  SlideBase* page = Parent();
  DropEffectsOf(*this);
  // The list may hold the last reference to this shape. Without this one, erasing it could destroy
  // the object while its own method is still running.
  auto keep = shared_from_this();
  std::erase(owner_->list(), keep);
  owner_ = nullptr;
  MarkChanged(page);
}

ShapeRange Shape::Duplicate() {
  Hook("Shape.Duplicate");
  // The work is done by a range of one shape, so single shapes and ranges behave alike; Copy, Cut
  // and Ungroup do the same.
  return ShapeRange({shared_from_this()}).Duplicate();
}

void Shape::Copy() {
  Hook("Shape.Copy");
  ShapeRange({shared_from_this()}).Copy();
}

void Shape::Cut() {
  Hook("Shape.Cut");
  ShapeRange({shared_from_this()}).Cut();
}

// The end of the list is the front. The owner is the list that holds the shape directly, so an
// item of a group changes places within that group alone.
void Shape::ZOrder(int command) {
  Hook("Shape.ZOrder");
  if (!owner_) Raise(kErrInvalidRequest, "Shape.ZOrder: the shape has been deleted");
  auto& list = owner_->list();
  auto it = std::find(list.begin(), list.end(), shared_from_this());
  const auto i = static_cast<std::size_t>(it - list.begin());
  // A copy of the pointer, needed because erasing the list's entry invalidates the iterator before
  // the shape is put back.
  auto self = *it;
  switch (command) {
    case msoBringToFront: case msoBringInFrontOfText:
      list.erase(it); list.push_back(self); break;
    case msoSendToBack: case msoSendBehindText:
      list.erase(it); list.insert(list.begin(), self); break;
    case msoBringForward:
      // At the front already, the shape stays where it is and no error is raised.
      if (i + 1 < list.size()) std::swap(list[i], list[i + 1]);
      break;
    case msoSendBackward:
      if (i > 0) std::swap(list[i], list[i - 1]);
      break;
    default: Raise(kErrOutOfRange, "ZOrder: unknown command " + std::to_string(command));
  }
  MarkChanged(Parent());
}

ShapeRange Shape::Ungroup() {
  Hook("Shape.Ungroup");
  return ShapeRange({shared_from_this()}).Ungroup();
}

// ---- Shapes ---------------------------------------------------------------------------

namespace {

void MarkChanged(SlideBase* page) {
  // A page may be missing, as for the list inside a group, and may belong to no presentation; both
  // are silently accepted.
  if (page && page->Parent()) page->Parent()->MarkChanged();
}

bool IsTitleType(const std::optional<PlaceholderFormat>& p) {
  return p && (p->Type == ppPlaceholderTitle || p->Type == ppPlaceholderCenterTitle ||
               p->Type == ppPlaceholderVerticalTitle);
}

}  // namespace

Shapes::~Shapes() {
  for (auto& s : items_) {
    // Shapes can outlive the list through pointers held elsewhere. The pointers are cleared only
    // if they still lead here, as a shape may meanwhile have been taken over by another list.
    if (s->owner_ == this) s->owner_ = nullptr;
    if (group_ && s->parent_group_ == group_) s->parent_group_ = nullptr;
  }
}

int Shapes::Count() const {
  ctx_->Hook("Shapes.Count", this);
  return static_cast<int>(items_.size());
}

ShapePtr Shapes::Item(int index) const {
  ctx_->Hook("Shapes.Item", this);
  if (index < 1 || index > static_cast<int>(items_.size()))
    Raise(kErrOutOfRange, "Shapes.Item: index " + std::to_string(index) + " out of range");
  return items_[index - 1];
}

ShapePtr Shapes::Item(std::string_view name) const {
  ctx_->Hook("Shapes.Item", this);
  // Names need not be unique. The search runs from the back of the stack, so the back-most shape
  // of that name is returned.
  for (auto& s : items_)
    if (plx::EqualsNoCase(s->name_, name)) return s;
  Raise(kErrNotFound, "Shapes.Item: no shape named \"" + std::string(name) + "\"");
}

ShapeRange Shapes::Range() const { ctx_->Hook("Shapes.Range", this); return ShapeRange(items_); }

ShapeRange Shapes::Range(const std::vector<int>& indexes) const {
  ctx_->Hook("Shapes.Range", this);
  std::vector<ShapePtr> out;
  // Goes through Item, so the range check and the Shapes.Item hook apply to each entry; the first
  // bad index raises and no range is returned.
  for (int i : indexes) out.push_back(Item(i));
  return ShapeRange(std::move(out));
}

ShapeRange Shapes::Range(const std::vector<std::string>& names) const {
  ctx_->Hook("Shapes.Range", this);
  std::vector<ShapePtr> out;
  for (auto& n : names) out.push_back(Item(n));
  return ShapeRange(std::move(out));
}

bool Shapes::HasTitle() const {
  ctx_->Hook("Shapes.HasTitle", this);
  return std::any_of(items_.begin(), items_.end(), [](auto& s) { return IsTitleType(s->placeholder_); });
}

ShapePtr Shapes::Title() const {
  ctx_->Hook("Shapes.Title", this);
  for (auto& s : items_)
    if (IsTitleType(s->placeholder_)) return s;
  Raise(kErrInvalidRequest, "Shapes.Title: the slide has no title");
}

std::vector<ShapePtr> Shapes::Placeholders() const {
  ctx_->Hook("Shapes.Placeholders", this);
  std::vector<ShapePtr> out;
  for (auto& s : items_)
    if (s->placeholder_) out.push_back(s);
  return out;
}

// The one way in for new, pasted and duplicated shapes. A new identity gives a fresh id and name;
// without it, a shape with id 0 gets an id and keeps a name it already has. The shape must not be
// in another list at the time, since nothing here removes it from one.
ShapePtr Shapes::Adopt(ShapePtr s, bool new_identity) {
  if (new_identity || s->id_ == 0) {
    s->id_ = ctx_->next_shape_id++;
    if (new_identity || s->name_.empty()) s->name_ = s->base_name + " " + std::to_string(s->id_);
  }
  s->owner_ = this;
  // group_ is the shape that contains this list, if there is one; setting it lets Parent climb
  // from the item.
  s->parent_group_ = group_;
  items_.push_back(s);
  // A pasted field shows what it shows on its new page (the slide's number).
  if (owner_ && HasFields(*s)) UpdateFields(*s, *owner_);
  MarkChanged(owner_);
  return s;
}

// Creates a shape, completes its box and hands it to Adopt. base_name has to be set before that,
// because Adopt builds the name from it: "Oval" with id 7 becomes "Oval 7". A null base_name picks
// the default for the type.
ShapePtr Shapes::Make(int type, int auto_shape_type, const char* base_name, double l, double t,
                      double w, double h) {
  if (w < 0 || h < 0) Raise(kErrOutOfRange, "Shapes: the size cannot be negative");
  auto s = std::make_shared<Shape>(ctx_, type);
  s->SetAutoShapeType(auto_shape_type);
  s->base_name = base_name ? base_name : DefaultBaseName(type, auto_shape_type);
  s->left_ = l; s->top_ = t; s->width_ = w; s->height_ = h;
  return Adopt(s, true);
}

ShapePtr Shapes::AddShape(int auto_shape_type, double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddShape", this);
  // Tests a range of constants, so it relies on the line callout presets being numbered without a
  // gap between these two.
  const bool callout = auto_shape_type >= msoShapeLineCallout1 && auto_shape_type <= msoShapeLineCallout4BorderandAccentBar;
  auto s = Make(callout ? msoCallout : msoAutoShape, auto_shape_type, nullptr, l, t, w, h);
  s->fill_.ForeColor.RGB = RGB(0, 153, 204);
  s->text_frame_ = std::make_shared<ppt::TextFrame>(ctx_, s.get());
  // White text, to be readable on the blue fill set just above.
  s->text_frame_->body().default_font.Color.RGB = RGB(255, 255, 255);
  return s;
}

ShapePtr Shapes::AddTextbox(int orientation, double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddTextbox", this);
  auto s = Make(msoTextBox, msoShapeRectangle, nullptr, l, t, w, h);
  s->fill_.Visible = false;
  s->line_.Visible = false;
  s->text_frame_ = std::make_shared<ppt::TextFrame>(ctx_, s.get());
  s->text_frame_->Orientation = orientation;
  s->text_frame_->SetAutoSize(ppAutoSizeShapeToFitText);
  return s;
}

// A line is stored as its bounding box plus flips that keep its direction. From (100, 50) to (20,
// 90) gives left 20, top 50, width 80 and height 40, with hflip_ set because the line runs
// leftwards.
ShapePtr Shapes::AddLine(double x1, double y1, double x2, double y2) {
  ctx_->Hook("Shapes.AddLine", this);
  auto s = Make(msoLine, msoShapeNotPrimitive, nullptr, std::min(x1, x2), std::min(y1, y2),
                std::abs(x2 - x1), std::abs(y2 - y1));
  s->hflip_ = x2 < x1;
  s->vflip_ = y2 < y1;
  s->fill_.Visible = false;
  return s;
}

ShapePtr Shapes::AddConnector(int type, double x1, double y1, double x2, double y2) {
  ctx_->Hook("Shapes.AddConnector", this);
  // Straight connectors are lines, bent and curved ones autoshapes; what makes any of them a
  // connector is connector_, set below.
  auto s = Make(type == msoConnectorStraight ? msoLine : msoAutoShape, msoShapeNotPrimitive,
                "Connector", std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
  s->hflip_ = x2 < x1;
  s->vflip_ = y2 < y1;
  s->fill_.Visible = false;
  s->connector_ = ppt::ConnectorFormat{type};
  // A new elbow bends once, a new curve turns once, both halfway across; a
  // file gives an elbow zero to three adjustments.
  if (type == msoConnectorElbow || type == msoConnectorCurve) s->adjustments_.values() = {0.5};
  return s;
}

ShapePtr Shapes::AddPicture(PictureData picture, double l, double t, double w, double h, bool linked) {
  ctx_->Hook("Shapes.AddPicture", this);
  // A negative width or height asks for the picture's own size at 96 dpi, so 960 pixels become 720
  // points. The two are settled separately, before the picture is moved into the shape.
  if (w < 0) w = picture.image().width * 72.0 / 96.0;
  if (h < 0) h = picture.image().height * 72.0 / 96.0;
  auto s = Make(linked ? msoLinkedPicture : msoPicture, msoShapeNotPrimitive, nullptr, l, t, w, h);
  s->picture_ = std::move(picture);
  s->fill_.Visible = false;
  s->line_.Visible = false;
  return s;
}

ShapePtr Shapes::AddPicture(const std::filesystem::path& file, bool link_to_file, bool,
                            double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddPicture", this);
  auto image = LoadImageFile(file);
  // Loading comes before the shape is made, so an unreadable file leaves the page unchanged.
  if (!image) Raise(kErrFail, "Shapes.AddPicture: cannot read the picture " + file.string());
  return AddPicture(*image, l, t, w, h, link_to_file);
}

ShapePtr Shapes::AddPlaceholder(int type, double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddPlaceholder", this);
  // Indexed by placeholder type, so the order must follow the constants and entry 0 stands empty.
  // A type outside 1 to 18 is named "Placeholder".
  static const char* const kNames[] = {"", "Title", "Text Placeholder", "Title", "Subtitle",
                                       "Vertical Title", "Vertical Text", "Content Placeholder",
                                       "Chart Placeholder", "Picture Placeholder", "Media Placeholder",
                                       "Diagram Placeholder", "Table Placeholder",
                                       "Slide Number Placeholder", "Header Placeholder",
                                       "Footer Placeholder", "Date Placeholder",
                                       "Vertical Content Placeholder", "Picture Placeholder"};
  const char* base = type >= 1 && type <= 18 ? kNames[type] : "Placeholder";
  auto s = Make(msoPlaceholder, msoShapeRectangle, base, l, t, w, h);
  // Recorded as containing an autoshape, as the new placeholder holds no picture, table or other
  // object.
  s->placeholder_ = ppt::PlaceholderFormat{type, msoAutoShape};
  s->fill_.Visible = false;
  s->line_.Visible = false;
  s->text_frame_ = std::make_shared<ppt::TextFrame>(ctx_, s.get());
  // Sizes and formats go into the new text body as defaults: 44 points for titles, 14 for the
  // slide number, footer and date, 32 for the rest. Paragraph 0 is written below without a check,
  // so a new body must start with one paragraph.
  auto& f = s->text_frame_->body().default_font;
  if (type == ppPlaceholderTitle || type == ppPlaceholderCenterTitle) f.Size = 44;
  else if (type == ppPlaceholderSlideNumber || type == ppPlaceholderFooter || type == ppPlaceholderDate) f.Size = 14;
  else if (type == ppPlaceholderSubtitle) f.Size = 32;
  else f.Size = 32;
  if (type == ppPlaceholderTitle || type == ppPlaceholderCenterTitle || type == ppPlaceholderSubtitle)
    s->text_frame_->body().paragraphs[0].format.Alignment = ppAlignCenter;
  if (type == ppPlaceholderBody) {
    auto& b = s->text_frame_->body().paragraphs[0].format.Bullet;
    b.Visible = true;
    b.Type = ppBulletUnnumbered;
  }
  return s;
}

ShapePtr Shapes::AddTable(int rows, int columns, double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddTable", this);
  // Checked before the Table is built, since its constructor divides the shape's size by both
  // counts.
  if (rows < 1 || columns < 1) Raise(kErrOutOfRange, "Shapes.AddTable: a table needs a row and a column");
  auto s = Make(msoTable, msoShapeNotPrimitive, nullptr, l, t, w, h);
  s->fill_.Visible = false;
  s->line_.Visible = false;
  // Comes after Make because the table reads the size from the shape: 300 points over three
  // columns gives columns of 100.
  s->table_ = std::make_unique<ppt::Table>(s.get(), rows, columns);
  return s;
}

ShapePtr Shapes::AddMediaObject(int media_type, double l, double t, double w, double h) {
  ctx_->Hook("Shapes.AddMediaObject", this);
  auto s = Make(msoMedia, msoShapeNotPrimitive, media_type == ppMediaTypeSound ? "Sound" : "Movie", l, t, w, h);
  if (media_type == ppMediaTypeSound) s->sound_ = ppt::SoundFormat{};
  s->fill_.Visible = false;
  s->line_.Visible = false;
  return s;
}

namespace {
// The control classes: a ProgID without its version, the class id its files
// name, and the properties a new control starts with.
struct ControlClass {
  std::string_view prog_id;
  std::string_view class_id;
  std::string_view base_name;
};
constexpr ControlClass kControlClasses[] = {
    {"ShockwaveFlash.ShockwaveFlash", "{D27CDB6E-AE6D-11CF-96B8-444553540000}", "ShockwaveFlash"},
};

// Accepts a class name with or without a version: "ShockwaveFlash.ShockwaveFlash.9" matches, but a
// longer name that goes on without a dot does not. The length test keeps the look at the next
// character within the string.
const ControlClass* ControlClassOf(std::string_view prog_id) {
  for (const auto& c : kControlClasses)
    if (plx::EqualsNoCase(prog_id, c.prog_id) ||
        (plx::StartsWithNoCase(prog_id, c.prog_id) && prog_id.size() > c.prog_id.size() &&
         prog_id[c.prog_id.size()] == '.'))
      return &c;
  return nullptr;
}
}  // namespace

std::string ControlClassId(std::string_view prog_id) {
  // An unknown name gives an empty string instead of an error; ControlProgId below does the same
  // for an unknown class id.
  const auto* c = ControlClassOf(prog_id);
  return c ? std::string(c->class_id) : std::string();
}

std::string ControlProgId(std::string_view class_id) {
  for (const auto& c : kControlClasses)
    if (plx::EqualsNoCase(class_id, c.class_id)) return std::string(c.prog_id) + ".1";
  return {};
}

bool OLEFormat::Flag(const std::string& property) const {
  const auto it = Object.find(property);
  if (it == Object.end()) return false;
  // "-1" is how Automation writes a true Boolean. A missing property and any other text count as
  // false.
  return it->second == "-1" || it->second == "1" || plx::EqualsNoCase(it->second, "true");
}

void FillFormat::UserPicture(const std::filesystem::path& file) {
  auto image = LoadImageFile(file);
  if (!image) Raise(kErrFail, "Fill.UserPicture: cannot read the picture " + file.string());
  // Set after the load has succeeded, so a failed call keeps the old fill.
  picture = PictureData(std::move(*image));
  Visible = true;
  Type = msoFillPicture;
}

ShapePtr Shapes::AddOLEObject(double l, double t, double w, double h, const std::string& class_name,
                              bool linked) {
  ctx_->Hook("Shapes.AddOLEObject", this);
  // A linked object is not treated as a control, even when its class is a known one.
  const ControlClass* control = linked ? nullptr : ControlClassOf(class_name);
  // Kept in a local string because Make takes a C string, while the table holds a string_view,
  // which does not promise an ending zero.
  const std::string base = control ? std::string(control->base_name) : std::string();
  auto s = Make(control  ? msoOLEControlObject
                : linked ? msoLinkedOLEObject
                         : msoEmbeddedOLEObject,
                msoShapeNotPrimitive, control ? base.c_str() : nullptr, l, t, w, h);
  s->ole_ = ppt::OLEFormat{class_name, {}};
  s->fill_.Visible = false;
  s->line_.Visible = false;
  return s;
}

// Makes a bare frame of the given type with neither fill nor outline. There is no hook of its own,
// and what the frame is to contain is left to the caller.
ShapePtr Shapes::AddFrame(int type, double l, double t, double w, double h) {
  auto s = Make(type, msoShapeNotPrimitive, nullptr, l, t, w, h);
  s->fill_.Visible = false;
  s->line_.Visible = false;
  return s;
}

ShapePtr Shapes::AddTextEffect(const std::string& text, const std::string& font_name, double size,
                               double l, double t) {
  ctx_->Hook("Shapes.AddTextEffect", this);
  // An estimate, not a measurement: 0.6 of the size per UTF-16 unit and 1.2 of it for the height.
  // Ten letters at 36 points give 216 by 43.2. The minimum of 1 keeps empty text from making a box
  // without width.
  const double w = std::max(1.0, static_cast<double>(plx::LenU16(text)) * size * 0.6);
  auto s = Make(msoTextEffect, msoShapeNotPrimitive, nullptr, l, t, w, size * 1.2);
  s->text_frame_ = std::make_shared<ppt::TextFrame>(ctx_, s.get());
  s->text_frame_->body().default_font.Name = font_name;
  s->text_frame_->body().default_font.Size = size;
  s->text_frame_->TextRange().SetText(text);
  return s;
}

// Pastes the first kind the clipboard holds, in the order shapes, text, picture. Text goes into a
// new text box and a picture into a picture shape, both at the page's corner.
ShapeRange Shapes::Paste() {
  ctx_->Hook("Shapes.Paste", this);
  Clipboard& cb = ctx_->clipboard;
  std::vector<ShapePtr> out;
  if (!cb.shapes.empty()) {
    // Cloned again for each paste, so the clipboard keeps its own copies and a second paste gives
    // separate shapes. They keep the id and name they were copied with.
    for (auto& s : cb.shapes) out.push_back(Adopt(s->Clone(true), false));
  } else if (cb.text) {
    auto box = AddTextbox(msoTextOrientationHorizontal, 0, 0, 400, 40);
    box->text_frame_->body().InsertBody(0, *cb.text);
    out.push_back(box);
  } else if (cb.picture) {
    out.push_back(AddPicture(*cb.picture, 0, 0));
  } else {
    Raise(kErrClipboard, "Shapes.Paste: the clipboard is empty or holds nothing that can be pasted here");
  }
  return ShapeRange(std::move(out));
}

// ---- Table ----------------------------------------------------------------------------

Table::Table(Shape* shape, int rows, int columns)
    : shape_(shape),
      rows_(rows),
      columns_(columns),
      widths_(columns, shape->width_ / columns),
      heights_(rows, shape->height_ / rows),
      spans_(static_cast<std::size_t>(rows) * columns, {1, 1}) {
  // Cells are kept row by row in one vector. They belong to no Shapes list, so owner_ stays null;
  // Layout gives them the table's shape as parent group, which is how they reach the page.
  for (int i = 0; i < rows * columns; ++i) {
    auto cell = std::make_shared<Shape>(shape->ctx_ptr(), msoAutoShape);
    cell->base_name = "Rectangle";
    cell->fill_.ForeColor.RGB = RGB(255, 255, 255);
    cell->text_frame_ = std::make_shared<ppt::TextFrame>(shape->ctx_ptr(), cell.get());
    cells_.push_back(cell);
  }
  Layout();
}

Table::~Table() {
  // Cells may be held elsewhere after the table has gone, so the raw pointer to its shape is
  // cleared where it is still set.
  for (auto& c : cells_)
    if (c->parent_group_ == shape_) c->parent_group_ = nullptr;
}

ShapePtr Table::Cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    Raise(kErrOutOfRange, "Table.Cell: (" + std::to_string(row) + ", " + std::to_string(column) + ") out of range");
  // Rows and columns count from 1: in a table of four columns, cell (2, 3) is at 1 x 4 + 2 = 6.
  return cells_[(row - 1) * columns_ + (column - 1)];
}

// Cell is called here, and in the next three methods, just for its range check, which raises
// before the vector is indexed.
double Table::ColumnWidth(int c) const { Cell(1, c); return widths_[c - 1]; }
double Table::RowHeight(int r) const { Cell(r, 1); return heights_[r - 1]; }
void Table::SetColumnWidth(int c, double w) { Cell(1, c); widths_[c - 1] = w; Layout(); }
void Table::SetRowHeight(int r, double h) { Cell(r, 1); heights_[r - 1] = h; Layout(); }

// Gives each cell its place and size from the table's corner, the column widths, the row heights
// and the spans. It has to run after a change to any of these, as the cells store the results.
void Table::Layout() {
  double y = shape_->top_;
  for (int r = 0; r < rows_; ++r) {
    double x = shape_->left_;
    for (int c = 0; c < columns_; ++c) {
      auto& cell = cells_[r * columns_ + c];
      const auto [span_rows, span_columns] = spans_[r * columns_ + c];
      double w = widths_[c], h = heights_[r];
      // A merged cell takes in the columns it spans, stopping at the table's edge: with widths 50,
      // 60 and 70, a cell in the first column spanning two is 110 wide. Covered cells have span 0,
      // skip both loops and keep the size of their own grid place.
      for (int i = 1; i < span_columns && c + i < columns_; ++i) w += widths_[c + i];
      for (int i = 1; i < span_rows && r + i < rows_; ++i) h += heights_[r + i];
      cell->left_ = x;
      cell->top_ = y;
      cell->width_ = w;
      cell->height_ = h;
      if (cell->text_frame_) cell->text_frame_->Invalidate();
      // Set on each run because CloneFor replaces the cells with clones that have no parent yet.
      cell->parent_group_ = shape_;
      // Moves on by the column's own width, not the merged width, so later cells keep their grid
      // places.
      x += widths_[c];
    }
    y += heights_[r];
  }
}

std::unique_ptr<Table> Table::CloneFor(Shape* shape) const {
  auto t = std::make_unique<Table>(shape, rows_, columns_);
  t->widths_ = widths_;
  t->heights_ = heights_;
  t->spans_ = spans_;
  // Replaces the blank cells the constructor made. Clones keep text and format, and the Layout
  // that follows binds them to the new shape and its position.
  for (std::size_t i = 0; i < cells_.size(); ++i) t->cells_[i] = cells_[i]->Clone(false);
  t->Layout();
  return t;
}

void Table::Merge(int row, int column, int to_row, int to_column) {
  // Both corners are checked before anything changes. They may be given in either order, as the
  // minimum and maximum below sort them.
  Cell(row, column);
  Cell(to_row, to_column);
  const int r0 = std::min(row, to_row), r1 = std::max(row, to_row);
  const int c0 = std::min(column, to_column), c1 = std::max(column, to_column);
  // A block that cuts through an earlier merge takes that merge in whole.
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) spans_[(r - 1) * columns_ + (c - 1)] = {0, 0};
  // The top left cell carries the size of the block and the others stay at {0, 0}, which marks
  // them as covered. Merging (1, 1) with (2, 3) stores {2, 3} in the first cell.
  spans_[(r0 - 1) * columns_ + (c0 - 1)] = {r1 - r0 + 1, c1 - c0 + 1};
  Layout();
}

// Answers {1, 1} for a plain cell, the rows and columns of the block for its top left cell, and
// {0, 0} for a cell covered by a merge.
std::pair<int, int> Table::Span(int row, int column) const {
  Cell(row, column);
  return spans_[(row - 1) * columns_ + (column - 1)];
}

// ---- ShapeRange ---------------------------------------------------------------------------

ShapePtr ShapeRange::Item(int index) const {
  if (index < 1 || index > Count()) Raise(kErrOutOfRange, "ShapeRange.Item: index out of range");
  return shapes_[index - 1];
}

// Takes the smallest left edge of the stored boxes; rotation, outline and shadow do not count,
// unlike in ShapeExtent. An empty range raises, and Width and Height inherit that by calling Left
// and Top.
double ShapeRange::Left() const {
  if (shapes_.empty()) Raise(kErrInvalidRequest, "ShapeRange: the range is empty");
  double v = shapes_[0]->left_;
  for (auto& s : shapes_) v = std::min(v, s->left_);
  return v;
}
double ShapeRange::Top() const {
  if (shapes_.empty()) Raise(kErrInvalidRequest, "ShapeRange: the range is empty");
  double v = shapes_[0]->top_;
  for (auto& s : shapes_) v = std::min(v, s->top_);
  return v;
}
double ShapeRange::Width() const {
  double r = Left();
  for (auto& s : shapes_) r = std::max(r, s->left_ + s->width_);
  // Measures from the smallest left edge to the largest right edge, gaps included: shapes covering
  // 10 to 30 and 50 to 90 give 80.
  return r - Left();
}
double ShapeRange::Height() const {
  double b = Top();
  for (auto& s : shapes_) b = std::max(b, s->top_ + s->height_);
  return b - Top();
}

void ShapeRange::Delete() {
  // A shape that has no owner any more makes its Delete raise, which ends the loop with the
  // earlier shapes already gone.
  for (auto& s : shapes_) s->Delete();
}

void ShapeRange::Copy() {
  if (shapes_.empty()) Raise(kErrInvalidRequest, "Copy: nothing to copy");
  Context& ctx = shapes_[0]->ctx();
  ctx.Hook("ShapeRange.Copy", this);
  ctx.clipboard.Clear();
  // Clones, so later edits to the shapes do not reach the clipboard. Cut depends on this, as it
  // deletes the originals right after copying them.
  for (auto& s : shapes_) ctx.clipboard.shapes.push_back(s->Clone(false));
}

void ShapeRange::Cut() {
  Copy();
  Delete();
}

ShapeRange ShapeRange::Duplicate() {
  std::vector<ShapePtr> out;
  for (auto& s : shapes_) {
    if (!s->owner_) Raise(kErrInvalidRequest, "Duplicate: the shape has been deleted");
    // Clone gives the copies and their group items new ids and names, so Adopt is then told not to
    // renew them. The offset keeps a copy from lying exactly over its original, and Adopt puts it
    // at the front of the same list.
    auto c = s->Clone(true);
    c->MoveBy(kDuplicateOffset, kDuplicateOffset);
    out.push_back(s->owner_->Adopt(c, false));
  }
  return ShapeRange(std::move(out));
}

// Puts the shapes into a new group shape, which needs at least two of them from one list. Their
// page coordinates stay as they are, and the group's box is the common box of the range.
ShapePtr ShapeRange::Group() {
  if (shapes_.size() < 2) Raise(kErrInvalidRequest, "Group: a group needs two or more shapes");
  Shapes* owner = shapes_[0]->owner_;
  for (auto& s : shapes_)
    if (!owner || s->owner_ != owner)
      Raise(kErrInvalidRequest, "Group: the shapes must be on one slide");
  owner->owner() ? owner->owner()->Hook("ShapeRange.Group") : (void)0;
  // Items keep their stacking order; the group takes the place of the front-most.
  auto& list = owner->list();
  // Collected by walking the owner's list, so the items follow the stacking order and not the
  // order of the range. front ends up as the index of the front-most one.
  std::vector<ShapePtr> ordered;
  std::size_t front = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (std::find(shapes_.begin(), shapes_.end(), list[i]) != shapes_.end()) {
      ordered.push_back(list[i]);
      front = i;
    }
  auto g = std::make_shared<Shape>(shapes_[0]->ctx_ptr(), msoGroup);
  g->id_ = g->ctx().next_shape_id++;
  g->name_ = "Group " + std::to_string(g->id_);
  g->left_ = Left(); g->top_ = Top(); g->width_ = Width(); g->height_ = Height();
  g->fill_.Visible = false;
  g->line_.Visible = false;
  g->group_items_ = std::make_unique<Shapes>(g->ctx_ptr(), nullptr, g.get());
  g->owner_ = owner;
  // Inserted just after the front-most item while the items are still in the list; erasing them
  // then closes the gap. Grouping A and C of A, B, C, D goes through A, B, C, G, D to B, G, D.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(front) + 1, g);
  for (auto& s : ordered) {
    std::erase(list, s);
    s->owner_ = g->group_items_.get();
    s->parent_group_ = g.get();
    // Not passed through Adopt: the items keep their ids and names and just change list and
    // parent.
    g->group_items_->list().push_back(s);
  }
  MarkChanged(owner->owner());
  return g;
}

namespace {

// Turns the point (x, y) by degrees about (cx, cy).
void Turn(double& x, double& y, double cx, double cy, double degrees) {
  const double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
  // Both differences are taken before x is overwritten, since y needs the old x as well. As y
  // grows down the page, positive degrees turn clockwise: (10, 0) about (0, 0) by 90 becomes (0,
  // 10).
  const double dx = x - cx, dy = y - cy;
  x = cx + dx * c - dy * s;
  y = cy + dx * s + dy * c;
}

}  // namespace

// Replaces each group, or table, by its pieces at the same place in the stack. The shapes are
// handled one after another, so an error on a later one leaves the earlier ones already ungrouped.
ShapeRange ShapeRange::Ungroup() {
  std::vector<ShapePtr> out;
  for (auto& g : shapes_) {
    Shapes* owner = g->owner_;
    if (!owner) Raise(kErrInvalidRequest, "Ungroup: the shape has been deleted");
    if (!g->group_items_ && !g->table_)
      Raise(kErrInvalidRequest, "Ungroup: this member can only be accessed for a group");
    auto& list = owner->list();
    auto at = std::find(list.begin(), list.end(), g);
    std::vector<ShapePtr> pieces;
    if (g->table_) {
      // A table comes apart into its cells: rectangles holding the cell text.
      for (int r = 1; r <= g->table_->Rows(); ++r)
        for (int c = 1; c <= g->table_->Columns(); ++c) {
          if (g->table_->IsCovered(r, c)) continue;  // one piece per merged block
          // Cells are cloned because the table still owns the originals; each clone then gets an
          // id and a name of its own.
          auto cell = g->table_->Cell(r, c)->Clone(false);
          cell->id_ = g->ctx().next_shape_id++;
          cell->name_ = cell->base_name + " " + std::to_string(cell->id_);
          pieces.push_back(cell);
        }
    } else {
      // Copies the list of pointers, since the group's own list is emptied further down.
      pieces = g->group_items_->list();
    }
    const double cx = g->left_ + g->width_ / 2, cy = g->top_ + g->height_ / 2;
    for (auto& p : pieces) {
      p->parent_group_ = nullptr;
      p->owner_ = owner;
      if (g->rotation_ != 0 || g->hflip_ || g->vflip_) {
        double px = p->left_ + p->width_ / 2, py = p->top_ + p->height_ / 2;
        // The piece's centre is mirrored about the group's centre first and turned after that, as
        // the flip applies to the unturned group. With the centre at (100, 100), a piece centred
        // at (60, 100) flips to (140, 100), and a turn by 90 takes it to (100, 140).
        if (g->hflip_) { px = 2 * cx - px; p->hflip_ = !p->hflip_; }
        if (g->vflip_) { py = 2 * cy - py; p->vflip_ = !p->vflip_; }
        Turn(px, py, cx, cy, g->rotation_);
        // Shifts the piece by the difference between the new and the old corner. MoveBy also
        // carries along the items of a nested group.
        p->MoveBy(px - p->width_ / 2 - p->left_, py - p->height_ / 2 - p->top_);
        p->SetRotation(p->rotation_ + g->rotation_);
      }
    }
    // erase answers the position after the group, and inserting there puts the pieces where the
    // group was, in their own order.
    at = list.erase(at);
    list.insert(at, pieces.begin(), pieces.end());
    // Marks the group as deleted, so using it again raises. Its list is emptied next, so a caller
    // still holding the group does not keep the pieces through it.
    g->owner_ = nullptr;
    if (g->group_items_) g->group_items_->list().clear();
    out.insert(out.end(), pieces.begin(), pieces.end());
    MarkChanged(owner->owner());
  }
  return ShapeRange(std::move(out));
}

void ShapeRange::ZOrder(int command) {
  // The shapes keep their stacking among themselves: back-most first when
  // bringing forward, front-most first when sending back.
  std::vector<ShapePtr> order = shapes_;
  // A shape's index in its own list, or -1 without an owner; such a shape sorts first and its
  // ZOrder call raises.
  auto position = [](const ShapePtr& s) -> std::ptrdiff_t {
    if (!s->owner()) return -1;
    const auto& list = s->owner()->list();
    return std::find(list.begin(), list.end(), s) - list.begin();
  };
  // The order is fixed here, before anything moves, because the positions change with each ZOrder
  // call below.
  std::stable_sort(order.begin(), order.end(), [&](auto& a, auto& b) { return position(a) < position(b); });
  // Stepping forward needs the front-most first. With A, B, C and the range A, B, moving B and
  // then A gives C, A, B; A first would swap with B and B would swap back, leaving the list as it
  // was. Sending to the back also runs from the front, so the back-most shape is placed last and
  // ends up lowest.
  const bool backwards = command == msoSendToBack || command == msoSendBehindText || command == msoBringForward;
  if (backwards) std::reverse(order.begin(), order.end());
  for (auto& s : order) s->ZOrder(command);
}

}  // namespace ppt
