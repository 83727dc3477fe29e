// Pictures of shapes drawn by the presentation model, on scratch slides where
// a shape needs a frame of known extent, and vertical text turned for the
// conversion.
#include "engine/sprites/shape_export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>

#include "engine/sprites/shape_routines.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"

namespace tsy {
namespace fs = std::filesystem;

namespace sprites {

void LogStep(std::string_view message) {
  if (gTraceToFile) WriteTraceLog(message, false);
}

std::string ErrorNumberText(const std::exception& e) {
  const auto* com = dynamic_cast<const ppt::ComError*>(&e);
  return std::to_string(com ? com->number() : 0) + "." + e.what() + ".";
}

bool IsXPOrLaterApp(const ppt::Shape& shape) { return IsXPOrLaterApp(shape.ctx()); }
bool IsXPOrLaterApp(const ppt::SlideBase& page) { return IsXPOrLaterApp(page.ctx()); }

bool IsXPOrLaterApp(const ppt::Context& context) {
  try {
    const ppt::Application* app = context.app;
    return app != nullptr && IsXPOrLater(*app, nullptr);
  } catch (const std::exception&) {
    return false;
  }
}

ppt::SlideBase& PageOf(const ppt::Shape& shape) {
  ppt::SlideBase* page = shape.Parent();
  if (page == nullptr) ppt::Raise(ppt::kErrInvalidRequest, "the shape is on no slide");
  return *page;
}

ScratchSlide::ScratchSlide(ppt::SlideBase& page) {
  ppt::Slides& slides = page.Owner().Slides();
  slide_ = slides.Add(slides.Count() + 1, ppt::ppLayoutBlank);
}

ScratchSlide::~ScratchSlide() {
  // A delete that fails is tried again: a scratch slide must not stay behind.
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      slide_->Delete();
      return;
    } catch (const std::exception& e) {
      plx::Trace("Scratch slide: delete failed", e.what());
    }
  }
}

void ScratchSlide::TakeLookOf(ppt::SlideBase& page) {
  // Designs belong to 2002 and later; every version keeps a page's colour scheme.
  if (IsXPOrLaterApp(page))
    if (ppt::Design* design = page.Design()) slide_->SetDesign(design);
  slide_->ColorScheme() = page.scheme_raw();
}

namespace {

// Pictures are never larger than this many pixels per side, whatever the slide.
constexpr double kMaxPictureSide = 16384;

// The largest side a picture gets: twice the slide's side in pixels.
int SideLimit(double slidePoints) {
  const double pixels = std::floor(2 * slidePoints * ppt::kPixelsPerPoint);
  return static_cast<int>(std::clamp(std::isnan(pixels) ? 1.0 : pixels, 1.0, kMaxPictureSide));
}

struct PictureSize {
  int width = 0, height = 0;  // pixels; 0: the extent's own size
  double pointsWidth = 0, pointsHeight = 0;
};

PictureSize SizeFor(const std::vector<ppt::ShapePtr>& shapes, const ppt::Presentation& p) {
  ppt::Extent extent;
  for (const auto& s : shapes) extent.Add(ppt::ShapeExtent(*s));
  PictureSize size{0, 0, extent.width(), extent.height()};
  const ppt::PageSetup& page = p.PageSetup();
  const int maxWidth = SideLimit(page.SlideWidth), maxHeight = SideLimit(page.SlideHeight);
  // NaN and infinite extents fail these tests too.
  if (!(extent.width() * ppt::kPixelsPerPoint <= maxWidth)) size.width = maxWidth;
  if (!(extent.height() * ppt::kPixelsPerPoint <= maxHeight)) size.height = maxHeight;
  if (size.width != 0 || size.height != 0)
    plx::Trace("Shape picture reduced to twice the slide's size:", size.width, size.height);
  return size;
}

// The shapes copied to the emptied clipboard, whose picture flavour is made
// as they are copied, drawn with the page's colours.
void CopyToClipboard(const std::vector<ppt::ShapePtr>& shapes, const PictureSize& size) {
  ppt::Application* app = shapes.front()->ctx().app;
  if (app == nullptr) ppt::Raise(ppt::kErrFail, "no application for the clipboard");
  app->Clipboard().Clear();
  ppt::ShapeRange(shapes).Copy();
  app->Clipboard().picture = ppt::RenderShapes(shapes, size.width, size.height);
}

// The clipboard's metafile written to the file.
void WriteMetafile(const ppt::Shape& shape, const fs::path& file, const PictureSize& size) {
  const auto points = [](double v) { return std::max(1, plx::CLng(v)); };
  if (ppt::CopyEMFClipboardToFile(*shape.ctx().app, file.string(), points(size.pointsHeight),
                                  points(size.pointsWidth)) == 0)
    ppt::Raise(ppt::kErrFail, "the clipboard's metafile could not be written");
}

}  // namespace

void WritePicture(const std::vector<ppt::ShapePtr>& shapes, const PictureTarget& target,
                  PicturePixels pixels) {
  if (shapes.empty()) ppt::Raise(ppt::kErrInvalidRequest, "no shape to draw");
  try {
    PictureSize size = SizeFor(shapes, PageOf(*shapes.front()).Owner());
    if (pixels.width > 0 && pixels.height > 0) {
      size.width = pixels.width;
      size.height = pixels.height;
    }
    if (!IsXPOrLaterApp(*shapes.front())) {
      CopyToClipboard(shapes, size);
      if (!target.file.empty()) WriteMetafile(*shapes.front(), target.file, size);
    } else if (target.pixels != nullptr) {
      *target.pixels = shapes.size() == 1
                           ? shapes.front()->Draw(size.width, size.height)
                           : ppt::ShapeRange(shapes).Draw(size.width, size.height);
    } else if (target.file.empty()) {
      return;
    } else if (shapes.size() == 1) {
      shapes.front()->Export(target.file, ppt::ppShapeFormatPNG, size.width, size.height,
                             ppt::PngCompression::kStored);
    } else {
      ppt::ShapeRange(shapes).Export(target.file, ppt::ppShapeFormatPNG, size.width, size.height,
                                     ppt::PngCompression::kStored);
    }
  } catch (...) {
    target.Undo();
    throw;
  }
}

void CopyPictureToClipboard(const std::vector<ppt::ShapePtr>& shapes) {
  if (shapes.empty()) ppt::Raise(ppt::kErrInvalidRequest, "no shape to copy");
  CopyToClipboard(shapes, SizeFor(shapes, PageOf(*shapes.front()).Owner()));
}

ClipboardGuard::~ClipboardGuard() {
  if (!done_ && app_ != nullptr) app_->Clipboard().Clear();
}

}  // namespace sprites

using sprites::LogStep;

namespace {

// The invisible rectangle that fixes a picture's extent.
ppt::ShapePtr AddFrame(ppt::Slide& scratch, double left, double top, double width, double height) {
  ppt::ShapePtr frame = scratch.Shapes().AddShape(ppt::msoShapeRectangle, left, top, width, height);
  frame->Fill().Visible = false;
  frame->Line().Visible = false;
  return frame;
}

// A size in points from SWF units: not negative, and a NaN counts as none.
double PointsOf(float swfUnits) {
  const double points = static_cast<double>(swfUnits) / 16;
  return points > 0 ? points : 0;
}

}  // namespace

fs::path NewShapePictureFile(std::string_view extension) {
  try {
    // mkstemp reserves a name no one else holds; the picture is written later.
    fs::path file = plx::MakeTempFile("shape-", extension);
    fs::remove(file);
    return file;
  } catch (const std::exception& e) {
    plx::Trace("NewShapePictureFile: no temporary file", e.what());
    return {};
  }
}

bool PictureTarget::Made() const {
  if (pixels != nullptr) return !pixels->empty();
  std::error_code ec;
  return !file.empty() && fs::exists(file, ec);
}

void PictureTarget::Undo() const {
  if (pixels != nullptr) *pixels = {};
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
}

void ExportMixedAutoshape(ppt::Shape& shape, const PictureTarget& file) {
  plx::Trace("Mixed Autoshape > ");
  sprites::ClipboardGuard clipboard(shape);
  ppt::SlideBase& page = sprites::PageOf(shape);
  sprites::ScratchSlide scratch(page);
  scratch.TakeLookOf(page);
  shape.Copy();
  scratch.slide().Shapes().Paste();
  AddFrame(scratch.slide(), shape.Left(), shape.Top(), shape.Width(), shape.Height());
  sprites::WritePicture(scratch.slide().Shapes().Range().shapes(), file);
  clipboard.Done();
}

bool ExportShapeOnScratchSlide(ppt::Shape& shape, const PictureTarget& file) {
  sprites::ClipboardGuard clipboard(shape);
  try {
    ppt::SlideBase& page = sprites::PageOf(shape);
    sprites::ScratchSlide scratch(page);
    scratch.TakeLookOf(page);
    shape.Copy();
    ppt::ShapePtr copy = scratch.slide().Shapes().Paste().Item(1);
    copy->SetLeft(shape.Left());
    copy->SetTop(shape.Top());
    const bool textEffect = shape.Type() == ppt::msoTextEffect;
    // The text is drawn as Flash text; a text effect's letters are its picture.
    try {
      if (!textEffect && copy->HasTextFrame() && copy->TextFrame()->HasText())
        copy->TextFrame()->TextRange().Delete();
    } catch (const std::exception& e) {
      plx::Trace("ExportShapeOnScratchSlide: text kept", e.what());
    }
    const double width = shape.Width(), height = shape.Height();
    double side = 0;
    double frameWidth = 0, frameHeight = 0;
    if (textEffect) {
      const ppt::PageSetup& setup = page.Owner().PageSetup();
      frameWidth = setup.SlideWidth;
      frameHeight = setup.SlideHeight;
    } else {
      double depth = 0;  // a shape without a 3-D format has no depth
      try {
        depth = shape.ThreeD().Depth;
      } catch (const std::exception&) {
      }
      if (depth == 9600) depth = 500;  // infinite depth
      side = std::max(width, height) + 2 * std::abs(depth);
      frameWidth = frameHeight = side;
    }
    // An upright frame centred on the shape: the picture's extent is the
    // sprite's box whenever the shape fits in it.
    ppt::ShapePtr frame =
        AddFrame(scratch.slide(), shape.Left() + width / 2 - frameWidth / 2,
                 shape.Top() + height / 2 - frameHeight / 2, frameWidth, frameHeight);
    const PictureTarget target =
        file.pixels != nullptr || !plx::Trim(file.file.string()).empty() ? file : PictureTarget();
    sprites::WritePicture({copy, frame}, target);
    clipboard.Done();
    return !target.None() && target.Made();
  } catch (const std::exception& e) {
    plx::Trace("ExportShapeOnScratchSlide: no picture", e.what());
    return false;
  }
}

bool ConvertCurveConnector(ppt::Shape& connector, const PictureTarget& file, float frameWidth,
                           float frameHeight) {
  sprites::ClipboardGuard clipboard(connector);
  try {
    ppt::SlideBase& page = sprites::PageOf(connector);
    sprites::ScratchSlide scratch(page);
    scratch.TakeLookOf(page);
    connector.Copy();
    plx::Trace("Shape: Curve Connector copying to clipboard.");
    ppt::ShapePtr copy = scratch.slide().Shapes().Paste().Item(1);
    const double left = connector.Left(), top = connector.Top();
    const double width = connector.Width(), height = connector.Height();
    copy->SetLeft(left);
    copy->SetTop(top);
    // Upright about its own centre; the sprite carries the rotation.
    copy->SetRotation(0);
    double boxWidth = PointsOf(frameWidth), boxHeight = PointsOf(frameHeight);
    if (boxWidth == 0 && boxHeight == 0) {
      boxWidth = width;
      boxHeight = height;
    }
    ppt::ShapePtr frame = AddFrame(scratch.slide(), left + width / 2 - boxWidth / 2,
                                   top + height / 2 - boxHeight / 2, boxWidth, boxHeight);
    sprites::WritePicture({copy, frame}, file);
    // The upright copy stays on the clipboard on every version.
    if (sprites::IsXPOrLaterApp(connector)) sprites::CopyPictureToClipboard({copy, frame});
    plx::Trace("Shape: Curve Connector new shape copied to clipboard.");
    clipboard.Done();
    return file.None() || file.Made();
  } catch (const std::exception& e) {
    plx::Trace("ConvertCurveConnector: no picture", e.what());
    return false;
  }
}

namespace {

// CopyShapeImage to the target; an empty one becomes a new file named in
// *name when name is given.
bool CopyShapeImageTo(ppt::Shape& drawn, PictureTarget target, fs::path* name,
                      PicturePixels pixels) {
  LogStep("CopyShapeImage: Entry.");
  sprites::ClipboardGuard clipboard(drawn);
  try {
    bool framed = false;  // drawn over a frame of its own box
    const int type = drawn.Type();
    if (type == ppt::msoAutoShape) {
      const int autoShapeType = drawn.AutoShapeType();
      switch (autoShapeType) {
        case ppt::msoShapeMixed:
          LogStep("CopyShapeImage: Mixed autoshape type.");
          framed = true;
          break;
        case ppt::msoShapeCircularArrow:
          plx::Trace("CopyShapeImage: Circular autoshape type.");
          framed = true;
          break;
        case ppt::msoShapeArc:
        case ppt::msoShapeBlockArc:
          LogStep("CopyShapeImage: Arc autoshape type.");
          framed = true;
          break;
        default:
          plx::Trace("CopyShapeImage: Autoshape type:" + std::to_string(autoShapeType));
      }
    } else if (type == ppt::msoCallout) {
      LogStep("CopyShapeImage: Callout autoshape type.");
      framed = true;
    } else {
      LogStep("CopyShapeImage: Type index: " + std::to_string(type) + ".");
    }
    if (target.None() && name != nullptr) {
      *name = NewShapePictureFile(sprites::IsXPOrLaterApp(drawn) ? ".png" : ".emf");
      if (name->empty()) ppt::Raise(ppt::kErrFail, "no temporary file");
      target = PictureTarget(*name);
    }
    if (framed)
      ExportMixedAutoshape(drawn, target);
    else
      sprites::WritePicture({drawn.shared_from_this()}, target, pixels);
    LogStep("CopyShapeImage: Exit.");
    clipboard.Done();
    return target.Made();
  } catch (const std::exception& e) {
    LogStep("CopyShapeImage: Error#" + sprites::ErrorNumberText(e));
    plx::Trace("CopyShapeImage: no picture", e.what());
    target.Undo();
    return false;
  }
}

}  // namespace

bool CopyShapeImage(ppt::Shape& drawn, fs::path& file, PicturePixels pixels) {
  return CopyShapeImageTo(drawn, file, &file, pixels);
}

bool CopyShapeImage(ppt::Shape& drawn, const PictureTarget& target, PicturePixels pixels) {
  return CopyShapeImageTo(drawn, target, nullptr, pixels);
}


bool FixOrientation(ppt::Shape& shape) {
  try {
    if (shape.Type() == ppt::msoPlaceholder || !shape.HasTextFrame()) return false;
    const auto frame = shape.TextFrame();
    if (!frame->HasText()) return false;
    // The text and the rotation stay as they are: only the orientation turns.
    if (frame->Orientation == ppt::msoTextOrientationHorizontal) {
      LogStep("Fix Orientation: horizontal");
      frame->Orientation = ppt::msoTextOrientationVerticalFarEast;
      return false;
    }
    LogStep("Fix Orientation: Vertical");
    frame->Orientation = ppt::msoTextOrientationHorizontal;
    return true;
  } catch (const std::exception& e) {
    LogStep(std::string("Fix Orientation error : ") + e.what());
    return false;
  }
}

}  // namespace tsy
