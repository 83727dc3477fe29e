// The presentation object model: application, presentations, slides, masters,
// shapes, text, animation, tags and properties, in memory. Members carry the
// presentation program's names; collections are 1-based; members that raise in
// normal use throw ppt::ComError where the presentation program raises.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ppt/constants.h"
#include "platform/ppt/errors.h"
#include "platform/ppt/formats.h"
#include "platform/ppt/text.h"
#include "platform/ppt/unsaved_files.h"

namespace ppt {

class Application;
class Presentation;
class SlideBase;
class Slide;
class Master;
class Shape;
class ShapeRange;
class Effect;
struct Chart;
using ShapePtr = std::shared_ptr<Shape>;
using SlidePtr = std::shared_ptr<Slide>;
using PresentationPtr = std::shared_ptr<Presentation>;

// How far Duplicate moves the copy right and down, in points.
inline constexpr double kDuplicateOffset = 18;

// What Copy leaves on the clipboard: shapes, formatted text and/or a picture.
struct Clipboard {
  std::vector<ShapePtr> shapes;            // detached copies
  std::optional<TextBody> text;
  std::optional<Image> picture;            // set directly, or drawn from the shapes on demand
  bool empty() const { return shapes.empty() && !text && !picture && raw.empty(); }
  // The "Rich Text Format" flavour of copied text (or of one copied shape's
  // text): characters in a symbol font are SYMBOL fields naming the font.
  std::optional<std::string> RichText() const;
  // The picture flavour: the picture put there, or the copied shapes drawn.
  std::optional<Image> Picture() const;

  // Flavours put on the clipboard as raw bytes by format id (1 text, 13
  // Unicode text, 15 file list, registered ids …), in the order they were
  // put there; putting an id again replaces its bytes in place.
  std::vector<std::pair<std::uint32_t, std::string>> raw;
  // The window that holds the clipboard open, while one does; another window
  // cannot open it meanwhile.
  std::optional<std::int32_t> open_by;
  // Registers a format name (ASCII case-insensitive) and returns its id: the
  // same id for the same name, new names numbered from 0xC000 up to 0xFFFF;
  // 0 for an empty name or when the range is used up. Registrations outlive
  // Clear, as the system's do.
  std::uint32_t RegisterFormat(std::string_view name);
  // The name an id was first registered with; "" for any other id.
  std::string RegisteredFormatName(std::uint32_t id) const;
  std::vector<std::string> registered_formats;

  void Clear() {
    shapes.clear();
    text.reset();
    picture.reset();
    raw.clear();
  }
};

// Shared by every object of one application.
struct Context {
  FaultPlan faults;
  Clipboard clipboard;
  std::string version = "10.0";
  std::int64_t next_shape_id = 2;
  Application* app = nullptr;
  void Hook(std::string_view member, const void* target) {
    if (!faults.empty()) faults.Check(member, target);
  }
};

// ---- Tags and document properties ------------------------------------------------

// Name/value pairs kept in the order they were first added. Names are stored in
// upper case; Add with an existing name (any case) replaces its value in place.
// Tags held by a presentation, a slide or master, or a shape mark that
// presentation changed when an Add or Delete changes them (an Add of the
// value a tag already has changes nothing). A copy belongs to no one.
class Tags {
 public:
  // The presentation a change marks; may answer nullptr (a detached shape).
  using Holder = std::function<Presentation*()>;
  explicit Tags(Context* ctx = nullptr, Holder holder = {})
      : ctx_(ctx), holder_(std::move(holder)) {}
  Tags(const Tags& o) : ctx_(o.ctx_), items_(o.items_) {}
  Tags& operator=(const Tags& o) {
    if (this != &o) CopyFrom(o);
    return *this;
  }
  int Count() const { return static_cast<int>(items_.size()); }
  // The value of a name (any case), "" when there is none.
  std::string Item(std::string_view name) const;
  std::string Name(int index) const;   // 1-based, raises out of range
  std::string Value(int index) const;
  void Add(std::string_view name, std::string_view value);
  void Delete(std::string_view name);
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  bool operator==(const Tags& o) const { return items_ == o.items_; }
  void CopyFrom(const Tags& o) {
    if (items_ == o.items_) return;
    items_ = o.items_;
    Changed();
  }

 private:
  friend class Shape;
  void Changed() const;
  Context* ctx_;
  Holder holder_;
  std::vector<std::pair<std::string, std::string>> items_;
};

using PropertyValue = std::variant<std::string, std::int32_t, double, bool>;
// A property's value as text: numbers with ".", booleans "True"/"False".
std::string PropertyText(const PropertyValue& value);

struct DocumentProperty {
  std::string Name;
  int Type = msoPropertyTypeString;
  PropertyValue Value;
  bool LinkToContent = false;
  std::string LinkSource;
};

// Add and Delete mark the holding presentation changed.
class DocumentProperties {
 public:
  DocumentProperties(Context* ctx, bool builtin, Presentation* holder = nullptr);
  int Count() const { return static_cast<int>(items_.size()); }
  // By name (any case) or 1-based index; a missing one raises.
  DocumentProperty& Item(std::string_view name);
  DocumentProperty& Item(int index);
  bool Has(std::string_view name) const;
  // Custom properties only; a name that exists raises.
  DocumentProperty& Add(std::string_view name, bool link_to_content, int type, PropertyValue value,
                        std::string_view link_source = {});
  void Delete(std::string_view name);
  const std::vector<DocumentProperty>& items() const { return items_; }

 private:
  Context* ctx_;
  bool builtin_;
  Presentation* holder_;
  std::vector<DocumentProperty> items_;
};

// ---- Shapes ----------------------------------------------------------------------

class Adjustments {
 public:
  int Count() const { return static_cast<int>(values_.size()); }
  double Item(int index) const;            // 1-based; beyond Count raises
  void SetItem(int index, double value);   // 1-based; beyond Count raises
  std::vector<double>& values() { return values_; }
  const std::vector<double>& values() const { return values_; }

 private:
  std::vector<double> values_;
};

struct PlaceholderFormat {
  int Type = ppPlaceholderBody;
  int ContainedType = msoAutoShape;
};

struct ConnectorFormat {
  int Type = msoConnectorStraight;
  bool BeginConnected = false;
  bool EndConnected = false;
};

// The embedded or linked object of an OLE shape: its class and the properties
// set on the object (EmbedMovie, Movie, Playing … of a Flash control).
// A control's properties are texts as its property bag keeps them; a
// yes-or-no property is "-1" or "0" (Flag also takes "true" and "1").
struct OLEFormat {
  std::string ProgID;
  std::map<std::string, std::string> Object;
  bool Flag(const std::string& property) const;
  void SetFlag(const std::string& property, bool on) { Object[property] = on ? "-1" : "0"; }
};

// The ActiveX control classes the model knows by ProgID (any version
// suffix), with the class id their files name: AddOLEObject of one of them
// gives a control (msoOLEControlObject), saved as one. Empty when the class
// is no control the model knows.
std::string ControlClassId(std::string_view prog_id);
// The ProgID of a control class id ("{…}", any letter case); empty when unknown.
std::string ControlProgId(std::string_view class_id);

class SoundFormat {
 public:
  int Type = 1;                          // ppSoundFile
  std::string SourceFullName;
  std::string data;                      // the embedded sound file's bytes
  // Writes the embedded sound to a file; raises when there is none.
  void Export(const std::filesystem::path& path) const;
};

class Table;

// The shapes of a slide, master or group, in z order (back to front).
class Shapes {
 public:
  Shapes(std::shared_ptr<Context> ctx, SlideBase* owner, Shape* group)
      : ctx_(std::move(ctx)), owner_(owner), group_(group) {}
  // Shapes kept by callers outlive the page or group that held them.
  ~Shapes();
  Shapes(const Shapes&) = delete;
  Shapes& operator=(const Shapes&) = delete;

  int Count() const;
  ShapePtr Item(int index) const;               // 1-based
  ShapePtr Item(std::string_view name) const;   // by name, raises when missing
  ShapePtr operator()(int index) const { return Item(index); }
  ShapeRange Range() const;                     // all shapes
  ShapeRange Range(const std::vector<int>& indexes) const;
  ShapeRange Range(const std::vector<std::string>& names) const;
  bool HasTitle() const;
  ShapePtr Title() const;                       // raises when there is no title
  std::vector<ShapePtr> Placeholders() const;

  ShapePtr AddShape(int auto_shape_type, double left, double top, double width, double height);
  ShapePtr AddTextbox(int orientation, double left, double top, double width, double height);
  ShapePtr AddLine(double x1, double y1, double x2, double y2);
  ShapePtr AddConnector(int type, double x1, double y1, double x2, double y2);
  // A picture of an image (or of pixels made on first use); width/height -1:
  // the image's own size.
  ShapePtr AddPicture(PictureData picture, double left, double top, double width = -1,
                      double height = -1, bool linked = false);
  ShapePtr AddPlaceholder(int type, double left, double top, double width, double height);
  ShapePtr AddTable(int rows, int columns, double left, double top, double width, double height);
  ShapePtr AddMediaObject(int media_type, double left, double top, double width, double height);
  ShapePtr AddOLEObject(double left, double top, double width, double height,
                        const std::string& class_name = {}, bool linked = false);
  // A picture from a file (PNG, JPEG, GIF, BMP); width/height -1: its own size.
  ShapePtr AddPicture(const std::filesystem::path& file, bool link_to_file, bool save_with_document,
                      double left, double top, double width = -1, double height = -1);
  ShapePtr AddTextEffect(const std::string& text, const std::string& font_name, double size,
                         double left, double top);
  // For a file reader: a shape the model holds only as a box (msoChart,
  // msoSmartArt, msoDiagram …), without text frame, fill or outline.
  ShapePtr AddFrame(int type, double left, double top, double width, double height);
  // Pastes the clipboard's shapes (at their own positions) or text (as a text
  // box); raises when the clipboard is empty.
  ShapeRange Paste();

  std::vector<ShapePtr>& list() { return items_; }
  const std::vector<ShapePtr>& list() const { return items_; }
  SlideBase* owner() const { return owner_; }
  Shape* group() const { return group_; }
  // Adds a shape made elsewhere (a loader, a paste) at the front.
  ShapePtr Adopt(ShapePtr shape, bool new_identity);

 private:
  ShapePtr Make(int type, int auto_shape_type, const char* base_name, double l, double t,
                double w, double h);
  std::shared_ptr<Context> ctx_;
  SlideBase* owner_;
  Shape* group_;
  std::vector<ShapePtr> items_;
};

// How an export compresses its PNG file: kDefault (zlib's default level,
// smaller files) or kFast (the fastest level, unfiltered rows, written
// without waiting for the disk: for scratch pictures that are read back at
// once), or kStored (not compressed at all, otherwise as kFast: for scratch
// pictures this program reads back at once).
enum class PngCompression { kDefault, kFast, kStored };

class Shape : public std::enable_shared_from_this<Shape> {
 public:
  Shape(std::shared_ptr<Context> ctx, int type);
  ~Shape();

  // Identity and geometry (points).
  int Type() const;
  void SetType(int type) { type_ = type; }
  int AutoShapeType() const;
  void SetAutoShapeType(int t);
  std::string Name() const;
  void SetName(std::string name) { name_ = std::move(name); }
  std::int64_t Id() const { return id_; }
  // What could not be kept of the shape as its file has it, or was kept only
  // simplified (one short text each, e.g. "chart: 3-D look drawn flat"); a
  // publish lists them for the author. Empty when the shape is as stored.
  const std::vector<std::string>& Losses() const { return losses_; }
  void AddLoss(std::string what) { losses_.push_back(std::move(what)); }
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void SetLeft(double v);
  void SetTop(double v);
  void SetWidth(double v);
  void SetHeight(double v);
  double Rotation() const;
  void SetRotation(double degrees);
  bool HorizontalFlip() const;
  bool VerticalFlip() const;
  void Flip(int direction);             // 0: horizontal, 1: vertical (msoFlipHorizontal/Vertical)
  void SetHorizontalFlip(bool v) { hflip_ = v; }
  void SetVerticalFlip(bool v) { vflip_ = v; }
  bool Visible() const;
  void SetVisible(bool v) { visible_ = v; }
  int ZOrderPosition() const;
  std::string AlternativeText;
  bool LockAspectRatio = false;

  // Formats; members that do not apply raise.
  FillFormat& Fill();
  LineFormat& Line();
  ShadowFormat& Shadow();
  ThreeDFormat& ThreeD();               // raises where 3-D is unsupported
  ppt::PictureFormat& PictureFormat();     // raises unless a picture
  ppt::PlaceholderFormat& PlaceholderFormat();  // raises unless a placeholder
  bool Connector() const;
  ppt::ConnectorFormat& ConnectorFormat();      // raises unless a connector
  ppt::Adjustments& Adjustments();
  ppt::AnimationSettings& AnimationSettings();
  // 1: mouse click, 2: mouse over.
  ActionSetting& ActionSettings(int which);
  ppt::Tags& Tags();
  const ppt::Tags& Tags() const;
  bool HasTextFrame() const;
  std::shared_ptr<ppt::TextFrame> TextFrame();  // raises when the shape has none
  Shapes& GroupItems();                 // raises unless a group
  Shape* ParentGroup() const { return parent_group_; }
  bool HasTable() const { return table_ != nullptr; }
  ppt::Table& Table();                  // raises unless a table
  ppt::SoundFormat& SoundFormat();      // raises unless a sound
  ppt::OLEFormat& OLEFormat();          // raises unless an OLE object
  int MediaType() const;
  // The picture of a picture shape or of a placeholder holding one (empty for
  // others); a picture read from a file is decoded here on first use.
  const Image& PictureImage() const { return picture_.image(); }
  const Image& picture_raw() const { return picture_.image(); }
  const PictureData& picture_data_raw() const { return picture_; }
  // For a file reader: the shape stands in a placeholder of that type. Type
  // then answers msoPlaceholder and PlaceholderFormat.ContainedType what the
  // shape is (a picture, table, chart, OLE object, media).
  void SetPlaceholder(int placeholder_type);
  // The outline of a freeform (msoFreeform); empty for other shapes.
  CustomPath Path;
  // For a file reader: what a chart, SmartArt, OLE object or media frame
  // shows. The drawing holds shapes placed from the frame's top-left corner
  // at the size the frame had when it was first asked for (a diagram's ready
  // drawing, an object's fallback picture, a movie's poster); a chart is drawn
  // from its values. Pictures draw them in the frame's box, scaled with it.
  Shapes& Drawing();
  const Shapes* drawing_raw() const { return drawing_.get(); }
  std::pair<double, double> drawing_size_raw() const { return drawing_size_; }
  void SetChart(std::shared_ptr<const Chart> chart) { chart_ = std::move(chart); }
  const Chart* chart_raw() const { return chart_.get(); }

  // The slide or master holding the shape (the top-level owner for group items).
  SlideBase* Parent() const;

  // Actions.
  void Delete();
  ShapeRange Duplicate();
  void Copy();
  void Cut();
  void Select(bool replace = true);
  void ZOrder(int command);
  ShapeRange Ungroup();
  // Writes a picture of the shape (filter: PpShapeFormat; PNG only). Width and
  // height in pixels (0: the shape's extent at 96 dpi).
  void Export(const std::filesystem::path& path, int filter = ppShapeFormatPNG, int width = 0,
              int height = 0, PngCompression compression = PngCompression::kDefault);
  // The picture Export writes, in memory: straight RGBA over its extent
  // (ShapeExtent, the box it covers), width x height pixels (0: the extent
  // at 96 dpi). Fault hooks count it as an export.
  Image Draw(int width = 0, int height = 0);
  // The file a picture shape shows, as the deck stores it, when the shape's
  // picture drawn upright (Export of an upright copy) is exactly that file's
  // picture stretched over the shape's box: shown, not cropped or recoloured,
  // without outline, shadow, flip or text. nullopt for every other shape and
  // for a picture the deck does not store as a file of its own.
  std::optional<std::string> StoredPicture() const;

  // A detached deep copy (new identity when asked).
  ShapePtr Clone(bool new_identity) const;
  Context& ctx() const { return *ctx_; }
  std::shared_ptr<Context> ctx_ptr() const { return ctx_; }
  void Hook(const char* member) const { ctx_->Hook(member, this); }
  void set_owner(Shapes* owner) { owner_ = owner; }
  Shapes* owner() const { return owner_; }
  void set_parent_group(Shape* g) { parent_group_ = g; }
  // Which kinds accept a 3-D format (the builder may override).
  void set_id(std::int64_t id) { id_ = id; }
  // The stored box, read without fault checks (layout and drawing).
  double left_geom() const { return left_; }
  double top_geom() const { return top_; }
  double width_geom() const { return width_; }
  double height_geom() const { return height_; }
  double rotation_geom() const { return rotation_; }
  bool hflip_geom() const { return hflip_; }
  bool vflip_geom() const { return vflip_; }
  bool visible_geom() const { return visible_; }
  int type_raw() const { return type_; }
  bool is_connector_raw() const { return connector_.has_value(); }
  int connector_type_raw() const { return connector_ ? connector_->Type : 0; }
  bool is_placeholder_raw() const { return placeholder_.has_value(); }
  // The kind of shape: the type, or what a placeholder holds.
  int contained_type_raw() const { return placeholder_ ? placeholder_->ContainedType : type_; }
  bool has_text_raw() const { return text_frame_ && !text_frame_->body().chars.empty(); }
  const std::shared_ptr<ppt::TextFrame>& text_frame_raw() const { return text_frame_; }
  int auto_shape_type_raw() const { return auto_shape_type_; }
  const FillFormat& fill_raw() const { return fill_; }
  const LineFormat& line_raw() const { return line_; }
  const ShadowFormat& shadow_raw() const { return shadow_; }
  const ppt::Adjustments& adjustments_raw() const { return adjustments_; }
  const ppt::PictureFormat& picture_format_raw() const { return picture_format_; }
  const Shapes* group_items_raw() const { return group_items_.get(); }
  const ppt::Table* table_raw() const { return table_.get(); }
  // Base of generated names ("Rectangle", "TextBox", …).
  std::string base_name;
  // Moves children with the group box: absolute child geometry is kept in
  // slide coordinates of the unrotated group.
  void MoveBy(double dx, double dy);
  // Sets the box's size without scaling items (a frame fitting its text).
  void SetBoxSize(double w, double h);
  void ScaleTo(double w, double h);

 private:
  void RequireGroup() const;
  std::shared_ptr<Context> ctx_;
  int type_;
  int auto_shape_type_ = msoShapeRectangle;
  std::string name_;
  std::vector<std::string> losses_;
  std::int64_t id_ = 0;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0, rotation_ = 0;
  bool hflip_ = false, vflip_ = false, visible_ = true;
  bool threed_supported_ = true;
  FillFormat fill_;
  LineFormat line_;
  ShadowFormat shadow_;
  ThreeDFormat threed_;
  ppt::PictureFormat picture_format_;
  std::optional<ppt::PlaceholderFormat> placeholder_;
  std::optional<ppt::ConnectorFormat> connector_;
  ppt::Adjustments adjustments_;
  ppt::AnimationSettings animation_;
  ActionSetting actions_[2];
  ppt::Tags tags_;
  std::shared_ptr<ppt::TextFrame> text_frame_;
  std::unique_ptr<Shapes> group_items_;
  std::unique_ptr<ppt::Table> table_;
  std::unique_ptr<Shapes> drawing_;
  std::pair<double, double> drawing_size_;
  std::shared_ptr<const Chart> chart_;
  std::optional<ppt::SoundFormat> sound_;
  std::optional<ppt::OLEFormat> ole_;
  PictureData picture_;
  Shapes* owner_ = nullptr;
  Shape* parent_group_ = nullptr;
  friend class Shapes;
  friend class ShapeRange;
  friend class Table;
};

// A table: rows x columns of cells, each with a shape that holds its text.
class Table {
 public:
  Table(Shape* shape, int rows, int columns);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  ShapePtr Cell(int row, int column) const;  // 1-based; raises out of range
  double ColumnWidth(int column) const;
  double RowHeight(int row) const;
  void SetColumnWidth(int column, double w);
  void SetRowHeight(int row, double h);
  void Layout();                             // places the cell shapes in the table's box
  std::unique_ptr<Table> CloneFor(Shape* shape) const;
  // Cell(row, column).Merge(Cell(to_row, to_column)): the first cell of the
  // block spans it (its text and format show) and covers the others, which
  // pictures and Ungroup leave out. Raises out of range.
  void Merge(int row, int column, int to_row, int to_column);
  // The rows and columns a cell spans: 1 x 1 for a plain cell, 0 x 0 for a
  // cell a merge covers.
  std::pair<int, int> Span(int row, int column) const;
  bool IsCovered(int row, int column) const { return Span(row, column).first == 0; }

 private:
  Shape* shape_;
  int rows_, columns_;
  std::vector<double> widths_, heights_;
  std::vector<ShapePtr> cells_;
  std::vector<std::pair<int, int>> spans_;  // per cell, as Span answers
};

// Several shapes of one slide acted on together.
class ShapeRange {
 public:
  ShapeRange() = default;
  explicit ShapeRange(std::vector<ShapePtr> shapes) : shapes_(std::move(shapes)) {}
  int Count() const { return static_cast<int>(shapes_.size()); }
  ShapePtr Item(int index) const;          // 1-based
  ShapePtr operator()(int index) const { return Item(index); }
  // The bounding box of the range (unrotated boxes).
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void Delete();
  void Copy();
  void Cut();
  ShapeRange Duplicate();
  ShapePtr Group();                        // needs two or more shapes of one owner
  ShapeRange Ungroup();
  void ZOrder(int command);
  void Select(bool replace = true);
  void Export(const std::filesystem::path& path, int filter = ppShapeFormatPNG, int width = 0,
              int height = 0, PngCompression compression = PngCompression::kDefault);
  // The shapes' picture as Export writes it, in memory (see Shape::Draw).
  Image Draw(int width = 0, int height = 0);
  const std::vector<ShapePtr>& shapes() const { return shapes_; }

 private:
  std::vector<ShapePtr> shapes_;
};

// ---- Animation timeline ----------------------------------------------------------

struct Timing {
  double Duration = 0.5;                 // seconds
  double TriggerDelayTime = 0;
  int TriggerType = msoAnimTriggerOnPageClick;
  ShapePtr TriggerShape;
  double Speed = 0.5;                    // seconds (as the program reports it)
  bool AutoReverse = false;
  double Accelerate = 0, Decelerate = 0;
  int RepeatCount = 1;
  bool Rewind = false;
};

struct EffectParameters {
  int Direction = msoAnimDirectionNone;
  double Amount = 0;
  double Size = 0;
  ColorFormat Color1, Color2;
  std::string FontName;
  bool Relative = false;
};

struct EffectInformation {
  int AfterEffect = msoAnimAfterEffectNone;
  bool AnimateBackground = false;
  bool AnimateTextInReverse = false;
  int BuildByLevelEffect = 0;
  ColorFormat Dim;
  bool PlayOnEntry = false;
  std::string SoundEffectName;
  int TextUnitEffect = msoAnimTextUnitEffectByParagraph;
};

struct MotionEffect { std::string Path; double FromX = 0, FromY = 0, ToX = 0, ToY = 0, ByX = 0, ByY = 0; };
struct ColorEffect { ColorFormat From, To, By; };
struct ScaleEffect { double ByX = 100, ByY = 100, FromX = 0, FromY = 0, ToX = 0, ToY = 0; };
struct RotationEffect { double By = 0, From = 0, To = 0; };
// SetEffect.To / PropertyEffect values are variants in the program; they are
// kept here as the text the program converts them to.
struct SetEffect { std::string Property; std::string To; };
// A command sent to the shape: a media call ("playFrom(0.0)", "togglePause",
// "stop"), an OLE verb or an event.
struct CommandEffect { int Type = msoAnimCommandTypeCall; std::string Command; };

struct AnimationBehavior {
  int Type = msoAnimTypeNone;
  bool Additive = false;
  ppt::Timing Timing;
  ppt::MotionEffect MotionEffect;
  ppt::ColorEffect ColorEffect;
  ppt::ScaleEffect ScaleEffect;
  ppt::RotationEffect RotationEffect;
  ppt::SetEffect SetEffect;
  ppt::CommandEffect CommandEffect;
};

class Effect {
 public:
  Effect(ShapePtr shape, int effect_type) : shape_(std::move(shape)), effect_type_(effect_type) {}
  ShapePtr Shape() const;
  int EffectType() const;
  void SetEffectType(int t) { effect_type_ = t; }
  void SetShape(ShapePtr s) { shape_ = std::move(s); }
  bool Exit = false;
  // The paragraph an effect on one paragraph animates; raises for an effect on
  // the whole shape.
  int Paragraph() const;
  void SetParagraph(std::optional<int> p) { paragraph_ = p; }
  bool IsParagraphEffect() const { return paragraph_.has_value(); }
  int Index = 0;                         // kept by the sequence
  std::string DisplayName;
  ppt::Timing& Timing();
  ppt::EffectParameters& EffectParameters();
  ppt::EffectInformation& EffectInformation();
  int BehaviorCount() const { return static_cast<int>(behaviors_.size()); }
  AnimationBehavior& Behaviors(int index);   // 1-based; raises out of range
  AnimationBehavior& AddBehavior(int type);

 private:
  void Hook(const char* member) const;
  ShapePtr shape_;
  int effect_type_;
  std::optional<int> paragraph_;
  ppt::Timing timing_;
  ppt::EffectParameters parameters_;
  ppt::EffectInformation information_;
  std::vector<AnimationBehavior> behaviors_;
};
using EffectPtr = std::shared_ptr<Effect>;

class Sequence {
 public:
  int Count() const { return static_cast<int>(effects_.size()); }
  EffectPtr Item(int index) const;        // 1-based; raises out of range
  EffectPtr operator()(int index) const { return Item(index); }
  // Appends (index -1) or inserts at a 1-based index.
  EffectPtr AddEffect(ShapePtr shape, int effect_type, int trigger = msoAnimTriggerOnPageClick,
                      int index = -1);
  EffectPtr FindFirstAnimationFor(const Shape& shape) const;  // nullptr when none
  void Remove(const Shape& shape);
  std::vector<EffectPtr>& list() { return effects_; }

 private:
  void Renumber();
  std::vector<EffectPtr> effects_;
};

struct TimeLine {
  Sequence MainSequence;
  std::vector<Sequence> InteractiveSequences;
};

// ---- Slides, masters, designs ----------------------------------------------------

struct ColorScheme {
  std::int32_t colors[8] = {RGB(255, 255, 255), 0, RGB(128, 128, 128), 0,
                            RGB(0, 204, 153), RGB(51, 51, 204), RGB(255, 255, 255),
                            RGB(0, 153, 153)};
  // 1-based (PpColorSchemeIndex); raises out of 1…8.
  std::int32_t Colors(int index) const;
  void SetColor(int index, std::int32_t rgb);
};

// What slides, masters and notes pages share.
class SlideBase : public std::enable_shared_from_this<SlideBase> {
 public:
  friend class Presentation;
  SlideBase(std::shared_ptr<Context> ctx, Presentation* presentation);
  virtual ~SlideBase() = default;

  ppt::Shapes& Shapes();
  const ppt::Shapes& Shapes() const;
  FillFormat& Background();             // Background.Fill
  ppt::ColorScheme& ColorScheme();
  ppt::HeadersFooters& HeadersFooters();
  ppt::Tags& Tags();
  const ppt::Tags& Tags() const;
  ppt::TimeLine& TimeLine();
  ppt::TimeLine& Timeline() { return TimeLine(); }
  // The design a slide or master belongs to (nullptr for notes pages).
  virtual class Design* Design() const { return nullptr; }
  std::string Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // What could not be kept of the page itself (its transition, background …)
  // as its file has it, or was kept simplified; see Shape::Losses.
  const std::vector<std::string>& Losses() const { return losses_; }
  void AddLoss(std::string what) { losses_.push_back(std::move(what)); }
  Presentation* Parent() const { return presentation_; }
  // The presentation; raises once it has been closed and released.
  Presentation& Owner() const;
  // Page size in points (the presentation's slide size).
  double Width() const;
  double Height() const;
  // The background in effect (a slide that follows the master uses the master's).
  virtual const FillFormat& EffectiveBackground() const { return background_; }
  const ppt::ColorScheme& scheme_raw() const { return scheme_; }
  virtual Master* MasterOf() const { return nullptr; }
  // Writes a picture of the page (filter "PNG"); width/height in pixels,
  // 0: the page at 96 dpi.
  void Export(const std::filesystem::path& path, const std::string& filter = "PNG", int width = 0,
              int height = 0, PngCompression compression = PngCompression::kDefault);
  // The picture Export writes, in memory (straight RGBA); fault hooks count
  // it as an export.
  Image Draw(int width = 0, int height = 0);
  Context& ctx() const { return *ctx_; }
  std::shared_ptr<Context> ctx_ptr() const { return ctx_; }
  void Hook(const char* member) const { ctx_->Hook(member, this); }

 protected:
  std::shared_ptr<Context> ctx_;
  Presentation* presentation_;
  std::string name_;
  std::vector<std::string> losses_;
  ppt::Shapes shapes_;
  FillFormat background_;
  ppt::ColorScheme scheme_;
  ppt::HeadersFooters headers_footers_;
  ppt::Tags tags_;
  ppt::TimeLine timeline_;
};

class CustomLayout;

class Master : public SlideBase {
 public:
  using SlideBase::SlideBase;
  class Design* Design() const override { return design_; }
  void set_design(class Design* d) { design_ = d; }
  // The master's layouts (CustomLayouts), in the file's order; 1-based.
  int CustomLayoutCount() const { return static_cast<int>(layouts_.size()); }
  std::shared_ptr<CustomLayout> CustomLayouts(int index) const;  // raises out of range
  std::shared_ptr<CustomLayout> AddCustomLayout(const std::string& name);

 private:
  class Design* design_ = nullptr;
  std::vector<std::shared_ptr<CustomLayout>> layouts_;
};

// A layout of a master: the placeholders a slide of that layout takes its
// boxes from, the layout's own shapes (drawn behind the slide's shapes and
// above the master's), its background and whether its slides show the
// master's shapes.
class CustomLayout : public SlideBase {
 public:
  CustomLayout(std::shared_ptr<Context> ctx, Presentation* p, Master* master)
      : SlideBase(std::move(ctx), p), master_(master) {}
  class Design* Design() const override {
    return master_ ? master_->Design() : nullptr;
  }
  Master* MasterOf() const override { return master_; }
  bool FollowMasterBackground = true;
  bool DisplayMasterShapes = true;
  const FillFormat& EffectiveBackground() const override;
  int Index() const;  // 1-based among its master's layouts

 private:
  Master* master_;
};

class Design {
 public:
  friend class Presentation;
  Presentation& Owner() const;
  Design(std::shared_ptr<Context> ctx, Presentation* p, std::string name, bool with_placeholders = true);
  int Index() const;
  std::string Name;
  std::shared_ptr<Master> SlideMaster() const { return slide_master_; }
  bool HasTitleMaster() const { return title_master_ != nullptr; }
  std::shared_ptr<Master> TitleMaster() const;   // raises when there is none
  std::shared_ptr<Master> AddTitleMaster();
  void DeleteTitleMaster() { title_master_.reset(); }

 private:
  Presentation* presentation_;
  std::shared_ptr<Master> slide_master_;
  std::shared_ptr<Master> title_master_;
};

class Slide : public SlideBase {
 public:
  Slide(std::shared_ptr<Context> ctx, Presentation* p, std::int32_t id);
  std::int32_t SlideID() const;
  int SlideIndex() const;
  int SlideNumber() const;
  int Layout() const;
  void SetLayout(int layout) { layout_ = layout; }
  ppt::Design* Design() const override;
  void SetDesign(ppt::Design* d) { design_ = d; }
  // The master behind the slide: its design's title master for a title-layout
  // slide when the design has one, else the design's slide master.
  Master* MasterOf() const override;
  bool FollowMasterBackground = true;
  // Whether the slide shows its background graphics: the master's shapes
  // (where its layout shows them too) and its layout's own shapes.
  bool DisplayMasterShapes = true;
  // The layout the slide was made from (null for a slide made without one).
  std::shared_ptr<ppt::CustomLayout> CustomLayout() const { return custom_layout_; }
  void SetCustomLayout(std::shared_ptr<ppt::CustomLayout> layout) {
    custom_layout_ = std::move(layout);
  }
  // Whether the master's shapes show behind the slide: the slide shows its
  // background graphics and its layout does not hide the master's.
  bool ShowsMasterShapes() const {
    return DisplayMasterShapes && (!custom_layout_ || custom_layout_->DisplayMasterShapes);
  }
  const FillFormat& EffectiveBackground() const override;
  ppt::SlideShowTransition& SlideShowTransition();
  std::shared_ptr<SlideBase> NotesPage();
  // For a file reader: the notes page, made without the body placeholder a
  // new one gets (the file gives its own).
  std::shared_ptr<SlideBase> BareNotesPage();
  void Delete();
  SlidePtr Duplicate();
  void Select();
  void MoveTo(int index);

 private:
  std::int32_t id_;
  int layout_ = ppLayoutBlank;
  ppt::Design* design_ = nullptr;
  std::shared_ptr<ppt::CustomLayout> custom_layout_;
  ppt::SlideShowTransition transition_;
  std::shared_ptr<SlideBase> notes_;
};

class Slides {
 public:
  explicit Slides(Presentation* p) : presentation_(p) {}
  int Count() const { return static_cast<int>(items_.size()); }
  SlidePtr Item(int index) const;        // 1-based
  SlidePtr operator()(int index) const { return Item(index); }
  SlidePtr FindBySlideID(std::int32_t id) const;  // raises for a missing id
  // A new slide at a 1-based index (Count + 1 appends) with a layout's placeholders.
  SlidePtr Add(int index, int layout);
  // For a file reader: a slide without layout placeholders, with the id the
  // file gives (0: the next id); later ids stay above every id in use.
  SlidePtr AddBare(int index, int layout, std::int32_t id = 0);
  std::vector<SlidePtr>& list() { return items_; }
  const std::vector<SlidePtr>& list() const { return items_; }

 private:
  Presentation* presentation_;
  std::vector<SlidePtr> items_;
};

// ---- Presentation ---------------------------------------------------------------

class Presentation : public std::enable_shared_from_this<Presentation> {
 public:
  Presentation(std::shared_ptr<Context> ctx, Application* app);
  ~Presentation();
  ppt::Slides& Slides();
  const ppt::Slides& Slides() const;
  int DesignCount() const { return static_cast<int>(designs_.size()); }
  std::shared_ptr<ppt::Design> Designs(int index) const;   // 1-based
  // A design with a slide master; with_placeholders gives the master its title,
  // body, date, footer and slide-number placeholders (a file reader passes false).
  std::shared_ptr<ppt::Design> AddDesign(const std::string& name, bool with_placeholders = true);
  std::shared_ptr<Master> SlideMaster() const;             // of the first design
  bool HasTitleMaster() const;
  std::shared_ptr<Master> TitleMaster() const;             // raises when none
  ppt::PageSetup& PageSetup();
  const ppt::PageSetup& PageSetup() const;
  ppt::SlideShowSettings& SlideShowSettings();
  const ppt::SlideShowSettings& SlideShowSettings() const;
  // SlideShowSettings.Run: starts a show of the settings' range.
  void RunSlideShow();
  ppt::Tags& Tags();
  const ppt::Tags& Tags() const;
  DocumentProperties& CustomDocumentProperties();
  const DocumentProperties& CustomDocumentProperties() const;
  DocumentProperties& BuiltInDocumentProperties();
  const DocumentProperties& BuiltInDocumentProperties() const;
  std::string Name() const;
  std::string Path() const;
  std::string FullName() const;
  bool Saved() const { return saved_; }
  void SetSaved(bool v) { saved_ = v; }
  bool ReadOnly = false;
  void Save();
  void SaveAs(const std::filesystem::path& path);
  void Close();
  Application* Parent() const { return app_; }
  std::shared_ptr<SlideBase> NotesMaster();
  // Set by a loader; the name of an unsaved presentation is "Presentation1"…
  void SetFullName(const std::filesystem::path& full_name) { full_name_ = full_name; }
  void SetUntitledName(std::string name) { untitled_name_ = std::move(name); }
  void MarkChanged() { saved_ = false; }
  // What the dialogs wrote into the project folder for changes not saved yet;
  // Save and SaveAs keep it, a close without saving takes it back.
  ppt::UnsavedFiles& UnsavedFiles() { return unsaved_files_; }
  std::int32_t NextSlideId() { return next_slide_id_++; }
  void SetNextSlideId(std::int32_t id) { next_slide_id_ = id; }
  std::int32_t PeekNextSlideId() const { return next_slide_id_; }
  Context& ctx() const { return *ctx_; }
  std::shared_ptr<Context> ctx_ptr() const { return ctx_; }
  void Hook(const char* member) const { ctx_->Hook(member, this); }

 private:
  std::shared_ptr<Context> ctx_;
  Application* app_;
  ppt::Slides slides_{this};
  std::vector<std::shared_ptr<ppt::Design>> designs_;
  ppt::PageSetup page_setup_;
  ppt::SlideShowSettings show_;
  ppt::Tags tags_;
  DocumentProperties custom_;
  DocumentProperties builtin_;
  std::filesystem::path full_name_;
  std::string untitled_name_ = "Presentation1";
  bool saved_ = true;
  ppt::UnsavedFiles unsaved_files_;
  std::int32_t next_slide_id_ = 256;
  std::shared_ptr<SlideBase> notes_master_;
};

// Reads and writes presentation files; the file-format module registers one.
class PresentationFileHandler {
 public:
  virtual ~PresentationFileHandler() = default;
  virtual void Load(Presentation& into, const std::filesystem::path& path) = 0;
  virtual void Save(const Presentation& p, const std::filesystem::path& path) = 0;
};

// ---- Windows and selection ---------------------------------------------------------

class Selection {
 public:
  int Type() const;
  ppt::ShapeRange ShapeRange() const;        // raises unless shapes or text are selected
  ppt::TextRange TextRange() const;      // raises unless text is selected
  std::vector<SlidePtr> SlideRange() const;  // raises when nothing is selected
  void Unselect();
  void SelectShapes(const std::vector<ShapePtr>& shapes, bool replace);
  void SelectText(const ppt::TextRange& range);
  void SelectSlides(const std::vector<SlidePtr>& slides);
  void Hook(const char* member) const;

 private:
  friend class DocumentWindow;
  std::shared_ptr<Context> ctx_;
  int type_ = ppSelectionNone;
  std::vector<ShapePtr> shapes_;
  ppt::TextRange text_;
  std::vector<SlidePtr> slides_;
};

class View {
 public:
  int Type = ppViewNormal;
  int Zoom = 100;
  SlidePtr Slide() const;               // the slide in view; raises when none
  void GotoSlide(int index);
  void Paste();                          // onto the slide in view

 private:
  friend class DocumentWindow;
  std::weak_ptr<Presentation> presentation_;
  std::int32_t slide_id_ = 0;
  std::shared_ptr<Context> ctx_;
};

class DocumentWindow {
 public:
  DocumentWindow(PresentationPtr p);
  ppt::View& View();
  ppt::Selection& Selection();
  int ViewType() const { return view_.Type; }
  // The pane with the focus in the normal view (slide pane by default).
  struct Pane { int ViewType = ppViewSlide; };
  Pane& ActivePane() { return pane_; }
  void SetViewType(int t) { view_.Type = t; }
  PresentationPtr Presentation() const { return presentation_.lock(); }
  std::string Caption;

 private:
  std::weak_ptr<ppt::Presentation> presentation_;
  ppt::View view_;
  ppt::Selection selection_;
  Pane pane_;
};

struct AddIn {
  std::string Name;
  std::string Path;
  std::string FullName;
  bool Loaded = true;
};

// ---- Application ------------------------------------------------------------------

class Application : public std::enable_shared_from_this<Application> {
 public:
  static std::shared_ptr<Application> Create();
  // Empties the clipboard, whose copies would otherwise keep the model alive.
  ~Application();

  // "10.0" unless set ("8.0" for 97, "9.0" for 2000, "11.0" …).
  std::string Version() const;
  void SetVersion(std::string v) { ctx_->version = std::move(v); }
  int AutomationSecurity = msoAutomationSecurityByUI;
  bool Visible = true;

  PresentationPtr ActivePresentation() const;   // raises when none is open
  std::shared_ptr<DocumentWindow> ActiveWindow() const;  // raises when no window
  int PresentationCount() const { return static_cast<int>(presentations_.size()); }
  PresentationPtr Presentations(int index) const;
  PresentationPtr PresentationsAdd(bool with_window = true);
  PresentationPtr PresentationsOpen(const std::filesystem::path& path, bool read_only = false,
                                    bool with_window = true);
  int WindowCount() const { return static_cast<int>(windows_.size()); }
  // Slide shows started by SlideShowSettings.Run; Exit ends one (1-based).
  int SlideShowWindowsCount() const { return slide_shows_; }
  void SlideShowWindowExit(int index);
  void StartSlideShow() { ++slide_shows_; }
  // The add-in of that name (any case); raises for an unknown one.
  AddIn AddIns(std::string_view name) const;

  void SetFileHandler(std::shared_ptr<PresentationFileHandler> h) { handler_ = std::move(h); }
  PresentationFileHandler* file_handler() const { return handler_.get(); }
  void ClosePresentation(Presentation* p);

  Context& ctx() const { return *ctx_; }
  std::shared_ptr<Context> ctx_ptr() const { return ctx_; }
  FaultPlan& Faults() { return ctx_->faults; }
  ppt::Clipboard& Clipboard() { return ctx_->clipboard; }
  void Hook(const char* member) const { ctx_->Hook(member, this); }
  // The major version as a number (10 for "10.0").
  int MajorVersion() const;

 private:
  Application();
  std::shared_ptr<Context> ctx_;
  std::vector<PresentationPtr> presentations_;
  std::vector<std::shared_ptr<DocumentWindow>> windows_;
  std::shared_ptr<PresentationFileHandler> handler_;
  int untitled_counter_ = 0;
  int slide_shows_ = 0;
};

// The outside clipboard-to-metafile routine: writes the clipboard's picture
// (the picture flavour, or the copied shapes drawn) to path as the
// single-bitmap EMF. height and width are in points (each 1 when 0). Returns 1
// on success, 0 when the clipboard holds no picture or the file cannot be written.
std::int16_t CopyEMFClipboardToFile(Application& app, const std::string& path, std::int32_t height,
                                    std::int32_t width);

}  // namespace ppt
