/*
 * Supplies the steps from which a shape's sprite is built: classify and measure the shape in SWF
 * units, name and record the sprite, open it on the active conversion module, add pictures and
 * buttons as numbered children, and close it. PublishState carries what these steps share, above
 * all the count of open sprites, the names given and the temporary files kept. A picture is first
 * drawn into a target, then placed, which hands its file or pixels on. Without an active module
 * the drawing steps do nothing.
 */
#include "engine/sprites/sprite_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <system_error>

#include "engine/sprites/action_script.h"
#include "engine/sprites/scratch_png.h"
#include "engine/sprites/shape_routines.h"
#include "engine/support/placeholders.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/bitmap.h"

namespace tsy {

namespace fs = std::filesystem;

// ---- Shapes ----------------------------------------------------------------------------

ShapeKind ClassifyShape(ppt::Shape& shape) {
  ShapeKind kind;
  // A type that cannot be read becomes 0, which matches none of the types tested below, so the
  // shape is still classified by its other properties.
  try {
    kind.type = shape.Type();
  } catch (...) {
    kind.type = 0;
  }
  kind.connector = IsConnector(shape);
  kind.line = kind.connector || kind.type == ppt::msoLine;
  // Either the shape type or the autoshape's type name can make a callout; the name is lowered
  // first because find is case-sensitive.
  kind.callout =
      kind.type == ppt::msoCallout || Holds([&] {
        return plx::ToLowerAscii(GetAutoShapeTypeName(shape)).find("callout") != std::string::npos;
      });
  kind.picture = kind.type == ppt::msoPicture || kind.type == ppt::msoLinkedPicture;
  return kind;
}

namespace {

float OutlineWeight(ppt::Shape& shape, const ShapeKind& kind) {
  // Lines and connectors count as having no outline, so their box stays that of their geometry.
  if (kind.line) return 0;
  try {
    const ppt::LineFormat& line = shape.Line();
    return line.Visible && line.Weight > 0 ? static_cast<float>(line.Weight) : 0.0f;
  } catch (...) {
    return 0;  // an outline that cannot be read widens nothing
  }
}

// A shadow offset counts when it is above -1000 points.
float ShadowOffset(double offset) { return offset > -1000 ? static_cast<float>(offset) : 0.0f; }

// Negative, infinite and NaN extents become 0, which keeps them out of the box sums.
float NonNegative(double v) { return std::isfinite(v) && v > 0 ? static_cast<float>(v) : 0.0f; }

}  // namespace

// Widens the shape's box by half the outline on each side and by the shadow offset on the side
// where the shadow falls. With Left 100, Width 50, weight 2 and OffsetX -6, left is (100 - 6 - 1)
// x 16 = 1488 and width (50 + 6 + 2) x 16 = 928, so the centre x is 1952.
SpriteBox ShapeVisualBox(ppt::Shape& shape, const ShapeKind& kind) {
  SpriteBox box;
  const float lw = OutlineWeight(shape, kind);
  float sx = 0, sy = 0;
  if (!kind.line && Holds([&] { return shape.Shadow().Visible; })) {
    sx = ShadowOffset(shape.Shadow().OffsetX);
    sy = ShadowOffset(shape.Shadow().OffsetY);
  }
  const float left = static_cast<float>(shape.Left()), top = static_cast<float>(shape.Top());
  const float width = NonNegative(shape.Width()), height = NonNegative(shape.Height());
  box.left = (left + std::min(sx, 0.0f) - lw / 2) * kSwfUnitsPerPoint;
  box.top = (top + std::min(sy, 0.0f) - lw / 2) * kSwfUnitsPerPoint;
  box.width = (width + std::abs(sx) + lw) * kSwfUnitsPerPoint;
  box.height = (height + std::abs(sy) + lw) * kSwfUnitsPerPoint;
  // A callout's bounds replace the box computed above, outline and shadow included; reversed edges
  // give an extent of 0 rather than a negative one.
  if (kind.callout) {
    const VisualBounds b = GetShapeVisualBounds(shape);
    box.left = b.Left * kSwfUnitsPerPoint;
    box.top = b.Top * kSwfUnitsPerPoint;
    box.width = std::max(0.0f, (b.Right - b.Left) * kSwfUnitsPerPoint);
    box.height = std::max(0.0f, (b.Bottom - b.Top) * kSwfUnitsPerPoint);
    box.halfOverhangX = b.HalfOverhangX;
    box.halfOverhangY = b.HalfOverhangY;
  }
  // An extent of 0 counts as 1 unit for the centre only, which then lies half a unit past the
  // edge; the stored width or height stays 0.
  box.x = box.left + (box.width == 0 ? 1.0f : box.width) / 2;
  box.y = box.top + (box.height == 0 ? 1.0f : box.height) / 2;
  return box;
}

float ShapeDiagonal(float width, float height) {
  return std::sqrt(width * width + height * height);
}

// Side of the square that holds the shape with its depth on both sides: 100 x 60 points with depth
// 36 give (100 + 72) x 16 = 2752. ExportShapeOnScratchSlide frames its picture by the same rule,
// so change the two together. No value means no visible 3-D, a group, or a failed read.
std::optional<float> ThreeDSide(ppt::Shape& shape) {
  try {
    if (!shape.ThreeD().Visible || shape.Type() == ppt::msoGroup) return std::nullopt;
    double depth = shape.ThreeD().Depth;
    if (depth == 9600) depth = 500;  // infinite depth
    // A 16-bit depth, by its size.
    const float d = static_cast<float>(std::min<std::int32_t>(std::abs(plx::CInt(depth)), 32767));
    const float m = std::max(NonNegative(shape.Width()), NonNegative(shape.Height()));
    return (m + 2 * d) * kSwfUnitsPerPoint;
  } catch (...) {
    return std::nullopt;
  }
}

// A shape keeps the name first given to its Id for as long as SpriteNames holds it. Otherwise
// spaces become underscores and a number from 2 up is added while the name is taken: "Text Box"
// gives "Text_Box", then "Text_Box_2". Taken means present in SpriteTable, so a sprite has to be
// registered before the next shape is named.
std::string SpriteNameOf(PublishState& state, ppt::Shape& shape) {
  const std::int64_t id = shape.Id();
  if (auto it = state.SpriteNames.find(id); it != state.SpriteNames.end()) return it->second;
  std::string base;
  try {
    base = shape.Name();
  } catch (...) {
    base = "shape" + std::to_string(id);
  }
  std::replace(base.begin(), base.end(), ' ', '_');
  auto taken = [&](const std::string& name) {
    return std::any_of(state.SpriteTable.begin(), state.SpriteTable.end(),
                       [&](const SpriteRecord& r) { return r.name == name; });
  };
  std::string name = base;
  for (int k = 2; taken(name); ++k) name = base + "_" + std::to_string(k);
  state.SpriteNames.emplace(id, name);
  return name;
}

// ---- Sprites ---------------------------------------------------------------------------

void RegisterSprite(PublishState& state, const std::string& name, float x, float y, float width,
                    float height, float rotation) {
  // Appends without looking for duplicates; uniqueness comes from SpriteNameOf, which searches
  // these records.
  SpriteRecord r;
  r.name = name;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.rotation = rotation;
  state.SpriteTable.push_back(std::move(r));
}

void BeginShapeSprite(PublishState& state, const std::string& name, float x, float y, float width,
                      float height, long depth, float rotate) {
  // The count goes up only after BeginSprite returns, so neither a missing module nor a throwing
  // call leaves a sprite counted that was not opened.
  if (!state.ActiveConversionModule) return;
  state.ActiveConversionModule->BeginSprite(name, plx::CLng(x), plx::CLng(y), plx::CLng(width),
                                            plx::CLng(height), plx::CLng(depth), plx::CLng(rotate));
  ++state.OpenSprites;
}

void EndShapeSprite(PublishState& state) {
  // An end without a matching begin is ignored, so OpenSprites does not fall below 0.
  if (state.OpenSprites <= 0 || !state.ActiveConversionModule) return;
  --state.OpenSprites;
  state.ActiveConversionModule->EndSprite();
}

SpriteLevel::~SpriteLevel() {
  while (state_.OpenSprites > level_) EndShapeSprite(state_);
}

// ---- Children --------------------------------------------------------------------------

ChildArea CentredChild(float width, float height) {
  // The minimum is applied before halving, so even a widened child stays centred on the sprite's
  // origin.
  const float w = std::max(width, kMinChildExtent), h = std::max(height, kMinChildExtent);
  return {-(w / 2), -(h / 2), w, h};
}

ChildArea BoxChild(float width, float height) {
  // Here the corner comes from the real box and only the size is raised to the minimum: a child of
  // width 0 starts at 0 and grows to the right instead of staying centred.
  return {-(width / 2), -(height / 2), std::max(width, kMinChildExtent),
          std::max(height, kMinChildExtent)};
}

void AddChildPicture(PublishState& state, long n, const fs::path& file, const ChildArea& area) {
  if (!state.ActiveConversionModule) return;
  // n serves as both name suffix and depth. The position is passed in full units but the size as a
  // twentieth of them: a width of 928 is handed on as 46.4 before conversion to a whole number.
  state.ActiveConversionModule->AddGraphic(
      "image" + std::to_string(n), file.string(), plx::CLng(area.x), plx::CLng(area.y),
      plx::CLng(n), plx::CLng(area.width / 20), plx::CLng(area.height / 20), state.CurrentCType);
}

void AddChildButton(PublishState& state, long n, const ChildArea& area, const std::string& script) {
  if (!state.ActiveConversionModule) return;
  // Unlike a picture, a button takes its size in the same full units as its position.
  state.ActiveConversionModule->AddButton("Button" + std::to_string(n), plx::CLng(area.x),
                                          plx::CLng(area.y), plx::CLng(n), plx::CLng(area.width),
                                          plx::CLng(area.height), script);
}

void AddInvisibleButton(PublishState& state, ppt::Shape& shape, float width, float height) {
  // Only a shape with neither fill nor outline showing gets this button. The action script decides
  // whether there is one; the web object script, when not empty, then replaces its text. The child
  // counter moves only when a button is due.
  if (!Holds([&] { return !shape.Fill().Visible && !shape.Line().Visible; })) return;
  std::string script = GetActionScript(shape);
  if (script.empty()) return;
  ++state.ChildObjectCounter;
  if (std::string web = GetWebObjectScript(shape, false); !web.empty()) script = web;
  AddChildButton(state, state.ChildObjectCounter, CentredChild(width, height), script);
}

void AddWebObjectButton(PublishState& state, ppt::Shape& shape, long n, float width, float height) {
  // Uses the caller's n and leaves ChildObjectCounter alone.
  const std::string script = GetWebObjectScript(shape, false);
  if (!script.empty()) AddChildButton(state, n, CentredChild(width, height), script);
}

// ---- Picture files ---------------------------------------------------------------------

TempPicture::TempPicture(std::string_view suffix) : path_(plx::MakeTempFile("shape", suffix)) {}

TempPicture::~TempPicture() {
  // An empty path means the file was moved away or kept, so there is nothing to delete. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove(path_, ec);
}

// The exchange makes the source path surely empty; a plain move leaves a path unspecified, and two
// objects might then delete one file.
TempPicture::TempPicture(TempPicture&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempPicture& TempPicture::operator=(TempPicture&& other) noexcept {
  if (this != &other) {
    // The old path moves into a local object whose destructor removes that file before the
    // assignment returns.
    TempPicture gone(std::move(*this));
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

bool TempPicture::Written() const {
  std::error_code ec;
  // ec is tested last because file_size returns a huge value on failure, which would pass the test
  // above 0.
  return !path_.empty() && fs::is_regular_file(path_, ec) && fs::file_size(path_, ec) > 0 && !ec;
}

void TempPicture::Keep(PublishState& state) {
  // Ownership passes to TempFileList: path_ is empty afterwards, so the destructor leaves the file
  // in place.
  state.TempFileList.push_back(std::exchange(path_, {}));
}

ShapePicture::ShapePicture(std::string_view suffix) {
  // Only ".png" keeps the picture in memory; any other suffix reserves a temporary file.
  if (suffix != ".png") file_.emplace(suffix);
}

PictureTarget ShapePicture::Target() {
  // For a picture in memory the target holds a pointer to pixels_, so it must not be used after
  // this object is moved or destroyed.
  return file_ ? PictureTarget(file_->path()) : PictureTarget(pixels_);
}

std::string ShapePicture::Describe() const {
  return file_ ? file_->path().string() : std::string("a picture in memory");
}

bool ShapePicture::Written() const { return file_ ? file_->Written() : !pixels_.empty(); }

void ShapePicture::Place(PublishState& state, long n, const ChildArea& area) {
  if (file_) {
    // The path is copied first because Keep empties it.
    const fs::path file = file_->path();
    file_->Keep(state);
    AddChildPicture(state, n, file, area);
    return;
  }
  if (!state.ActiveConversionModule) return;
  const std::string name = "image" + std::to_string(n);
  state.ActiveConversionModule->AddGraphicPixels(
      name, {pixels_.width, pixels_.height, std::move(pixels_.rgba)}, name + ".png",
      plx::CLng(area.x), plx::CLng(area.y), plx::CLng(n), plx::CLng(area.width / 20),
      plx::CLng(area.height / 20), state.CurrentCType);
  // Clears the size left behind after the bytes were moved out, so the picture no longer counts as
  // written and is not placed twice.
  pixels_ = {};
}

// Pixel size of the box at the quality's scale: 3200 x 1600 units at ScaleFactor 125 give 160 x
// 125 / 100 = 200 by 100. The division drops fractions, and each side is at least 1. Past the
// bitmap limit it returns 0 x 0, which asks for the extent's own size.
PicturePixels WriterRaster(const SpriteBox& box, const ImageQualitySettings& quality) {
  const ChildArea area = CentredChild(box.width, box.height);
  const std::int64_t percent = std::max(1, quality.ScaleFactor);
  const auto side = [&](float units) {
    return std::max<std::int64_t>(1, std::int64_t{plx::CLng(units / 20)} * percent / 100);
  };
  const std::int64_t w = side(area.width), h = side(area.height);
  if (w > rendivex::kMaxBitmapSide || h > rendivex::kMaxBitmapSide) return {};
  return {static_cast<int>(w), static_cast<int>(h)};
}

double PicturePixelsPerPoint(const ImageQualitySettings& quality) {
  // The larger of the two scale factors counts, but never less than 100: 100 gives 16 / 20 = 0.8
  // pixels per point, 125 gives 1.
  const int percent = std::max({100, quality.ScaleFactor, quality.NonImgScaleFactor});
  return kSwfUnitsPerPoint / 20.0 * percent / 100.0;
}

// Uses the same version test as ExportPlainPicture, so the suffix agrees with the format written
// there.
std::string_view PictureSuffix(ppt::Shape& shape) { return IsXPShape(shape) ? ".png" : ".emf"; }

void ExportPlainPicture(ppt::Shape& shape, const PictureTarget& file, double pixelsPerPoint) {
  // Before 2002 the picture goes through the clipboard to the file path; target pixels are not
  // filled on this branch.
  if (!IsXPShape(shape)) {
    ppt::Application* app = shape.ctx().app;
    if (!app) ppt::Raise(ppt::kErrFail, "no application for the clipboard");
    // Emptied first, so that a copy that fails leaves no earlier picture on the clipboard.
    app->Clipboard().Clear();
    shape.Copy();
    // Both are in points, at least 1 when passed on, and the height goes before the width.
    const double h = shape.Height(), w = shape.Width();
    ppt::CopyEMFClipboardToFile(*app, file.file.string(), std::max(1, plx::CLng(h)),
                                std::max(1, plx::CLng(w)));
    return;
  }
  // The model's own export as Shape.Export draws it (its fault hook
  // included), at the density the writer keeps, and at most twice the slide
  // on each side: the writer scales the picture to the sprite's box anyway.
  shape.Hook("Shape.Export");
  const ppt::Extent extent = ppt::ShapeExtent(shape);
  double w = std::max(1.0, std::round(extent.width() * pixelsPerPoint));
  double h = std::max(1.0, std::round(extent.height() * pixelsPerPoint));
  // One factor for both sides keeps the proportions. At 1 pixel per point on a 720 x 540 slide, a
  // 2880 x 540 picture gets min(1, 0.5, 2) = 0.5 and becomes 1440 x 270. A shape without a page or
  // presentation is not limited.
  if (ppt::SlideBase* page = shape.Parent(); page && page->Parent()) {
    const ppt::PageSetup& setup = page->Parent()->PageSetup();
    const double scale = std::min({1.0, 2 * setup.SlideWidth * pixelsPerPoint / w,
                                   2 * setup.SlideHeight * pixelsPerPoint / h});
    if (scale < 1) {
      w = std::max(1.0, std::round(w * scale));
      h = std::max(1.0, std::round(h * scale));
      plx::Trace("Shape picture reduced to " + plx::NumberToText(w) + " x " + plx::NumberToText(h) +
                 " pixels");
    }
  }
  ppt::Image image =
      ppt::RenderShapes({shape.shared_from_this()}, static_cast<int>(w), static_cast<int>(h));
  // Pixels win when the target names both pixels and a file.
  if (file.pixels != nullptr) {
    *file.pixels = std::move(image);
    return;
  }
  if (const plx::Status written = WriteScratchPng(image, file.file); !written)
    ppt::Raise(ppt::kErrFail, "Export: " + written.Reason());
}

// Changes the shape it is given, so pass a copy, not the user's shape. Auto-size goes off before
// the text is deleted; otherwise the shape could shrink around the empty text and lose the size to
// be drawn.
void PrepareDuplicate(ppt::Shape& duplicate, bool withoutText) {
  if (withoutText) {
    auto frame = duplicate.TextFrame();
    frame->SetAutoSize(ppt::ppAutoSizeNone);
    frame->TextRange().Delete();
  }
  if (duplicate.Rotation() != 0) duplicate.SetRotation(0);
}

void DeleteMadeShape(ppt::Shape& shape) {
  // A first failure is answered by one more try; a second one reaches the caller.
  try {
    shape.Delete();
  } catch (...) {
    shape.Delete();
  }
}

bool IsXPShape(ppt::Shape& shape) {
  ppt::Application* app = shape.ctx().app;
  // Without an application the answer is false, which sends ExportPlainPicture to its clipboard
  // branch, where the missing application raises an error.
  return app && Holds([&] { return IsXPOrLater(*app, nullptr); });
}

// ---- Passing over failures -------------------------------------------------------------

void TraceNoPicture(ppt::Shape& shape) {
  // A name that cannot be read stays empty and the line is traced all the same.
  std::string name;
  try {
    name = shape.Name();
  } catch (...) {
  }
  plx::Trace("Shape picture not made:", name);
}

void LogLine(std::string_view text) {
  if (gTraceToFile) WriteTraceLog(text, false);
}

void YieldToMessages(PublishState& state) {
  if (state.progress) state.progress->DoEvents();
}

// Call this only from inside a catch handler: it rethrows the current exception to learn its type,
// and with none active the rethrow ends the program. Only a ComError brings its own number; other
// errors are logged with kErrFail.
void ReportStepError(std::string_view routine) {
  if (routine.empty() || !gTraceToFile) return;
  std::int32_t number = ppt::kErrFail;
  std::string text;
  try {
    throw;
  } catch (const ppt::ComError& e) {
    number = e.number();
    text = e.description();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown error";
  }
  WriteTraceLog(
      std::string(routine) + ": Error# " + std::to_string(number) + " Description:" + text + ".",
      false);
}

AutoSizeFit::~AutoSizeFit() {
  if (!shape_) return;
  // Auto-size is restored before the box size, since a shape still fitting its text could resize
  // itself again. A failure here does not stop the size from being put back.
  try {
    shape_->TextFrame()->SetAutoSize(autoSize_);
  } catch (...) {
  }
  shape_->SetBoxSize(width_, height_);
}

void AutoSizeFit::FitWhenOverflowing(ppt::Shape& shape) {
  auto frame = shape.TextFrame();
  const auto range = frame->TextRange();
  if (!(range.BoundWidth() > shape.Width() || range.BoundHeight() > shape.Height())) return;
  // Only the first fit records the original values, so repeated calls do not overwrite them with
  // fitted ones. One object therefore serves one shape.
  if (!shape_) {
    shape_ = shape.shared_from_this();
    autoSize_ = frame->AutoSize();
    width_ = shape.width_geom();
    height_ = shape.height_geom();
  }
  frame->SetAutoSize(ppt::ppAutoSizeShapeToFitText);
}

}  // namespace tsy
