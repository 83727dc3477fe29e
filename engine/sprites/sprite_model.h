// The shape sprite model the builders share: SWF units, a shape's visual box,
// its sprite's unique name, the registry SpriteTable, sprites opened and
// ended in pairs, child pictures and buttons, temporary picture files, and
// the way a builder passes over a step that fails.
//
// Geometry is in SWF units, 16 per point; child pictures are sized in pixels
// of 20 SWF units; every whole number handed to the writer is rounded half
// to even (plx::CLng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/sprites/shape_routines.h"
#include "engine/sprites/sprite_build.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

inline constexpr float kSwfUnitsPerPoint = 16;
// Child pictures and buttons are never narrower or lower than this.
inline constexpr float kMinChildExtent = 30;
// Line shapes and groups get this much room around their box.
inline constexpr float kLineSpriteMargin = 500;

// ---- Shapes --------------------------------------------------------------------------

// What decides how a shape is built. A property that cannot be read counts
// as not having it.
struct ShapeKind {
  int type = 0;
  bool connector = false;  // IsConnector
  bool line = false;       // a connector or a line (Type 9)
  bool callout = false;    // Type 2, or an autoshape named "…callout…"
  bool picture = false;    // a picture or linked picture (Type 13, 11)
};
ShapeKind ClassifyShape(ppt::Shape& shape);

// The area the shape paints, SWF units: its box widened by its outline and
// its shadow (neither for line shapes), or a callout's visual bounds; and its
// centre (a width or height of 0 counts as 1 there). Negative sizes count as
// 0. halfOverhangX/Y: a callout's, in points (else 0).
struct SpriteBox {
  float left = 0, top = 0, width = 0, height = 0;
  float x = 0, y = 0;
  float halfOverhangX = 0, halfOverhangY = 0;
};
SpriteBox ShapeVisualBox(ppt::Shape& shape, const ShapeKind& kind);
float ShapeDiagonal(float width, float height);
// The side of the square a 3-D shape's picture covers, SWF units: the larger
// of its width and height plus twice its depth (9600, infinite, as 500; a
// negative depth by its size). nullopt for a shape that is not 3-D, a group,
// or one whose 3-D format cannot be read.
std::optional<float> ThreeDSide(ppt::Shape& shape);

// The shape's sprite name: its Name with blanks as "_"; a second shape whose
// name is taken on the slide gets the first free name "<name>_<k>" (k from
// 2). Kept by shape id in state.SpriteNames, so every later call for the
// shape, the text's and the animation's, gives the same name.
std::string SpriteNameOf(PublishState& state, ppt::Shape& shape);

// ---- Sprites --------------------------------------------------------------------------

// Appends one SpriteTable row (the singles, unrounded).
void RegisterSprite(PublishState& state, const std::string& name, float x, float y, float width,
                    float height, float rotation);
// BeginSprite on the active writer, rounded; counted in state.OpenSprites.
void BeginShapeSprite(PublishState& state, const std::string& name, float x, float y, float width,
                      float height, long depth, float rotate);
// EndSprite for the innermost sprite the builders opened; nothing when none is open.
void EndShapeSprite(PublishState& state);

// Ends, when it goes, every sprite opened since it was made: a builder that
// leaves early still ends each sprite it began, once.
class SpriteLevel {
 public:
  explicit SpriteLevel(PublishState& state) : state_(state), level_(state.OpenSprites) {}
  ~SpriteLevel();
  SpriteLevel(const SpriteLevel&) = delete;
  SpriteLevel& operator=(const SpriteLevel&) = delete;

 private:
  PublishState& state_;
  int level_;
};

// ---- Children -------------------------------------------------------------------------

// The area of a child picture or button, SWF units before rounding: the
// corner (x, y) and the size, each side at least kMinChildExtent.
struct ChildArea {
  float x = 0, y = 0, width = 0, height = 0;
};
// Centred on the sprite's origin.
ChildArea CentredChild(float width, float height);
// With its corner at (-width/2, -height/2), the sprite's exact box (pictures
// of 3-D shapes and text effects).
ChildArea BoxChild(float width, float height);

// AddGraphic "image<n>" at depth n, width and height in pixels (area / 20),
// compression state.CurrentCType.
void AddChildPicture(PublishState& state, long n, const std::filesystem::path& file,
                     const ChildArea& area);
// AddButton "Button<n>" at depth n.
void AddChildButton(PublishState& state, long n, const ChildArea& area, const std::string& script);
// A shape with neither fill nor outline that has a click action: a button
// over its box (the web-object call when it is one), as the next child.
void AddInvisibleButton(PublishState& state, ppt::Shape& shape, float width, float height);
// The web-object button over the shape's box at child number n, when the
// shape is a web object.
void AddWebObjectButton(PublishState& state, ppt::Shape& shape, long n, float width, float height);

// ---- Picture files ----------------------------------------------------------------------

// A picture file of a shape: a name of our own in the run's temporary folder
// (never the shape's name). Removed when it goes unless it was kept; Keep
// hands it to state.TempFileList, which the slide loop empties after the
// movie is written.
class TempPicture {
 public:
  // suffix ".png" or ".emf". Throws std::filesystem::filesystem_error when no
  // file can be made.
  explicit TempPicture(std::string_view suffix);
  ~TempPicture();
  TempPicture(TempPicture&& other) noexcept;
  TempPicture& operator=(TempPicture&& other) noexcept;
  TempPicture(const TempPicture&) = delete;
  TempPicture& operator=(const TempPicture&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Whether something was written there (a regular file that is not empty).
  bool Written() const;
  void Keep(PublishState& state);

 private:
  std::filesystem::path path_;
};

// A shape's picture as a builder hands it to the writer: drawn in memory
// (".png", the 2002 version and later: the pixels go to the writer, no file
// is written), or a TempPicture for a metafile or a JPEG kept as stored.
class ShapePicture {
 public:
  // Throws std::filesystem::filesystem_error when a file cannot be made.
  explicit ShapePicture(std::string_view suffix);
  // Where the picture is drawn or written.
  PictureTarget Target();
  // The file (empty for a picture in memory).
  std::filesystem::path File() const { return file_ ? file_->path() : std::filesystem::path(); }
  // What the logs call it: the file, or "a picture in memory".
  std::string Describe() const;
  // Whether a picture was made (pixels, or a file that is not empty).
  bool Written() const;
  // AddGraphic "image<n>" of the picture (AddChildPicture): the pixels are
  // handed over, a file is kept (TempPicture::Keep).
  void Place(PublishState& state, long n, const ChildArea& area);

 private:
  std::optional<TempPicture> file_;
  ppt::Image pixels_;
};

// The raster the writer keeps of a picture sprite of that box (its width and
// height at the pictures' oversize percent): a picture drawn at that size is
// not scaled again. None past the writer's largest raster, which it reduces
// itself.
PicturePixels WriterRaster(const SpriteBox& box, const ImageQualitySettings& quality);

// How many pixels a shape picture needs per point: as many as the writer
// keeps at the largest oversize percent of the build (a stage pixel is 20
// SWF units, 0.8 of a point), and never fewer than the stage's.
double PicturePixelsPerPoint(const ImageQualitySettings& quality);
// The suffix of a shape picture's file: ".png" on the 2002 version and
// later, ".emf" (the clipboard's metafile) on 97 and 2000.
std::string_view PictureSuffix(ppt::Shape& shape);
// The shape's picture as the presentation model draws it, at pixelsPerPoint
// and at most twice the slide's size on each side (traced when it had to be
// smaller), written as a scratch PNG (or kept as pixels); on 97 and 2000 the shape is copied to
// the emptied clipboard and its metafile written to file (height and width
// in whole points).
void ExportPlainPicture(ppt::Shape& shape, const PictureTarget& file, double pixelsPerPoint);
// Readies a duplicate for its picture: upright and, when asked, without its
// text (its frame no longer fitting the text, so the box keeps its size).
void PrepareDuplicate(ppt::Shape& duplicate, bool withoutText);
// Deletes a duplicate or pasted copy the build made, trying once more when
// the first attempt fails: a copy left behind would be saved with the
// presentation.
void DeleteMadeShape(ppt::Shape& shape);
// Whether the 2002-and-later model applies (the shape's application version above 9).
bool IsXPShape(ppt::Shape& shape);

// ---- Passing over failures ------------------------------------------------------------

// Traces a shape whose picture was asked for and not made: its sprite goes
// on without it.
void TraceNoPicture(ppt::Shape& shape);
// Lines of the engine's trace log, written while it is on.
void LogLine(std::string_view text);
// Lets the publish dialog's pending messages run.
void YieldToMessages(PublishState& state);

// A condition that cannot be evaluated is not met.
template <class F>
bool Holds(F&& test) {
  try {
    return static_cast<bool>(test());
  } catch (...) {
    return false;
  }
}

// Runs a step; one that fails is passed over. With a routine name, the
// failure is written to the trace log as "<routine>: Error# <n>
// Description:<text>." (while the log is on).
void ReportStepError(std::string_view routine);
template <class F>
void Step(std::string_view routine, F&& step) {
  try {
    step();
  } catch (...) {
    ReportStepError(routine);
  }
}

// Sets a frame of text that overflows its shape to fit it, and puts the
// frame's AutoSize and the shape's size back when it goes: the presentation
// is left as it was found.
class AutoSizeFit {
 public:
  AutoSizeFit() = default;
  ~AutoSizeFit();
  AutoSizeFit(const AutoSizeFit&) = delete;
  AutoSizeFit& operator=(const AutoSizeFit&) = delete;
  // When the text is wider or higher than the shape. Throws what the model throws.
  void FitWhenOverflowing(ppt::Shape& shape);

 private:
  ppt::ShapePtr shape_;
  int autoSize_ = 0;
  double width_ = 0, height_ = 0;
};

}  // namespace tsy
