// Plain formatting records of the object model: colours, fill, outline, shadow,
// 3-D, font, paragraph, bullet, ruler, animation and action settings. Their
// members are the presentation program's property names; reading and writing
// them is direct.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ppt/constants.h"

namespace ppt {

// A colour as the object model stores it: RGB with red in the low byte.
constexpr std::int32_t RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int RedOf(std::int32_t rgb) { return rgb & 0xFF; }
constexpr int GreenOf(std::int32_t rgb) { return (rgb >> 8) & 0xFF; }
constexpr int BlueOf(std::int32_t rgb) { return (rgb >> 16) & 0xFF; }

struct ColorFormat {
  std::int32_t RGB = 0;
  int Type = msoColorTypeRGB;         // msoColorTypeScheme: SchemeColor names the colour
  int SchemeColor = ppNotSchemeColor;
  bool operator==(const ColorFormat&) const = default;
};

// An RGB image held by a picture shape, a picture fill or the clipboard.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Image&) const = default;
};

// A part of a picture made ready for drawing at a smaller size: the pixels
// [x0, x1) x [y0, y1) of the picture scaled to width x height, premultiplied
// ARGB32 (Cairo's order), rows of width pixels. Kept by the renderer.
struct ScaledPicture {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

// Which scaled part of a picture a drawing asks for: the pixels [x0, x1) x
// [y0, y1) at width x height.
struct PartRequest {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width = 0, height = 0;
  bool operator==(const PartRequest&) const = default;
};

// The pixels of a picture shape or a picture fill: an image given directly, or
// one made when first asked for (a file reader defers decoding, so pictures
// nobody draws cost nothing). Copies share the pixels. A deferred maker must
// not throw; one that fails gives an empty image. Pictures read from one part
// of a file share one set of pixels (SharingPixels), each still made for its
// own shape on its first use; the renderer keeps the scaled copies it draws
// from with them and may let a deferred image go (Release) to make it again
// when it is asked for once more.
class PictureData {
 public:
  // One row of an image (y from the top; width x 4 bytes, RGBA) as a decoder
  // hands it on.
  using RowSink = std::function<void(int y, const std::uint8_t* rgba)>;

  struct Pixels {
    std::function<Image()> make;
    // The file the pixels are decoded from, as the deck stores it (read when
    // asked; a reader that fails gives ""); none for pixels made otherwise.
    std::function<std::string()> stored;
    // For a drawing that needs a reduced copy only: the rows make's image
    // would hold, top to bottom, never the whole image at once; false when
    // they cannot all be given (make stands in then). size is the image's
    // width and height read without decoding it (nullopt when unknown).
    std::function<bool(const RowSink&)> rows;
    std::function<std::optional<std::pair<int, int>>()> size;
    // The same rows as rows gives, from a reader that touches nothing the
    // drawing thread uses, so that it can run on any thread (a part made
    // ahead); asked for on the drawing thread.
    std::function<std::function<bool(const RowSink&)>()> detachedRows;
    std::optional<Image> image;
    int width = 0, height = 0;  // the image's size once it has been made
    std::vector<std::shared_ptr<const ScaledPicture>> scaled;
    // Parts being made ahead on other threads; the renderer takes one when
    // it asks for exactly that part and has no copy to draw it from.
    std::vector<std::pair<PartRequest, std::shared_future<std::shared_ptr<const ScaledPicture>>>>
        offered;
    const Image& Get() {
      if (!image) {
        image = make ? make() : Image{};
        width = image->width;
        height = image->height;
      }
      return *image;
    }
  };

  PictureData() = default;
  PictureData(Image image) : source_(std::make_shared<Source>()) {  // NOLINT
    source_->pixels->image = std::move(image);
    source_->pixels->width = source_->pixels->image->width;
    source_->pixels->height = source_->pixels->image->height;
    source_->made = true;
  }
  static PictureData Deferred(std::function<Image()> make,
                              std::function<std::string()> stored = {}) {
    PictureData p;
    p.source_ = std::make_shared<Source>();
    p.source_->pixels->make = std::move(make);
    p.source_->pixels->stored = std::move(stored);
    return p;
  }
  // Lets a deferred picture be read row by row (Pixels::rows, Pixels::size).
  PictureData& WithRows(
      std::function<bool(const RowSink&)> rows,
      std::function<std::optional<std::pair<int, int>>()> size,
      std::function<std::function<bool(const RowSink&)>()> detachedRows = {}) {
    if (source_) {
      source_->pixels->rows = std::move(rows);
      source_->pixels->size = std::move(size);
      source_->pixels->detachedRows = std::move(detachedRows);
    }
    return *this;
  }
  // The rows for a reduced copy when the image is not made (it is not made
  // for it); false when it is made already or the rows cannot all be given.
  bool Rows(const RowSink& row) const {
    if (!source_ || source_->pixels->image || !source_->pixels->rows) return false;
    source_->made = true;
    return source_->pixels->rows(row);
  }
  // A picture of its own that shares other's pixels (made once for both).
  static PictureData SharingPixels(const PictureData& other) {
    PictureData p;
    if (!other.source_) return p;
    p.source_ = std::make_shared<Source>(Source{other.source_->pixels, false});
    return p;
  }
  const Image& image() const {
    static const Image kNone;
    if (!source_) return kNone;
    source_->made = true;
    return source_->pixels->Get();
  }
  bool empty() const { return image().empty(); }
  // Whether the pixels have been made (a deferred image before its first use has not).
  bool ready() const { return !source_ || source_->made; }
  bool operator==(const PictureData& o) const {
    return source_ == o.source_ || (source_ && o.source_ && source_->pixels == o.source_->pixels) ||
           image() == o.image();
  }
  // Who the picture is, without keeping it alive: the same for copies of one
  // picture, empty for no picture.
  std::weak_ptr<const void> Identity() const { return source_; }
  // The shared pixels, for the renderer (nullptr for no picture).
  Pixels* pixels() const { return source_ ? source_->pixels.get() : nullptr; }
  // Lets a deferred image go; it is made again when next asked for.
  void Release() const {
    if (source_ && source_->pixels->make) source_->pixels->image.reset();
  }

 private:
  struct Source {
    std::shared_ptr<Pixels> pixels = std::make_shared<Pixels>();
    bool made = false;
  };
  std::shared_ptr<Source> source_;
};

// One step of a freeform's outline; points are fractions of the shape's box.
struct PathStep {
  enum Kind : std::uint8_t { kMove, kLine, kCurve, kArc, kClose };
  Kind kind = kLine;
  // A move or line: its point first; a curve: its two control points, then
  // its end; an arc from the current point: its ellipse's radii, then its
  // start direction and sweep in degrees (clockwise on the page).
  std::pair<double, double> p[3]{};
  bool operator==(const PathStep&) const = default;
};

// One outline of a freeform, filled and stroked as its file says. An outline
// that is not closed is filled as if it were (the closing edge not stroked).
struct PathOutline {
  std::vector<PathStep> steps;
  bool fill = true, stroke = true;
  bool operator==(const PathOutline&) const = default;
};

// Custom geometry of a freeform: its outlines in drawing order.
struct CustomPath {
  std::vector<PathOutline> outlines;
  bool empty() const { return outlines.empty(); }
  bool operator==(const CustomPath&) const = default;
};

// One stop of a gradient as its file gives it.
struct GradientStop {
  double Position = 0;  // 0…1 along the gradient
  ColorFormat Color;
  double Transparency = 0;
  bool operator==(const GradientStop&) const = default;
};

struct FillFormat {
  bool Visible = true;
  int Type = msoFillSolid;
  ColorFormat ForeColor{RGB(255, 255, 255)};
  ColorFormat BackColor{RGB(255, 255, 255)};
  double Transparency = 0;            // 0 opaque … 1 clear
  int GradientStyle = msoGradientHorizontal;
  int GradientVariant = 1;
  PictureData picture;                // msoFillPicture / msoFillTextured
  // A texture's tiles: their scale of the picture's own size and the first
  // tile's offset from the box's top-left corner, points.
  double TileScaleX = 1, TileScaleY = 1, TileOffsetX = 0, TileOffsetY = 0;
  // msoFillPatterned: the pattern (MsoPatternType, patterns.h) in ForeColor
  // over BackColor.
  int Pattern = 0;
  // A gradient's stops and the direction its colours change in (degrees
  // clockwise from left-to-right), where its file gives more than
  // ForeColor to BackColor along a GradientStyle; empty / unset otherwise.
  std::vector<GradientStop> GradientStops;
  std::optional<double> GradientAngle;
  // Fills with the picture in file (PNG, JPEG, GIF, BMP), stretched over the
  // box: Visible, Type msoFillPicture. Raises when the file cannot be read
  // as a picture, leaving the fill as it was.
  void UserPicture(const std::filesystem::path& file);
  bool operator==(const FillFormat&) const = default;
};

struct LineFormat {
  bool Visible = true;
  ColorFormat ForeColor{0};
  ColorFormat BackColor{RGB(255, 255, 255)};
  double Weight = 0.75;               // points
  int DashStyle = msoLineSolid;
  double Transparency = 0;
  int BeginArrowheadStyle = msoArrowheadNone;
  int BeginArrowheadWidth = msoArrowheadWidthMedium;
  int BeginArrowheadLength = msoArrowheadLengthMedium;
  int EndArrowheadStyle = msoArrowheadNone;
  int EndArrowheadWidth = msoArrowheadWidthMedium;
  int EndArrowheadLength = msoArrowheadLengthMedium;
  bool operator==(const LineFormat&) const = default;
};

struct ShadowFormat {
  bool Visible = false;
  double OffsetX = 2;                 // points
  double OffsetY = 2;
  ColorFormat ForeColor{RGB(128, 128, 128)};
  double Transparency = 0;
  bool operator==(const ShadowFormat&) const = default;
};

struct ThreeDFormat {
  bool Visible = false;
  double Depth = 0;
  double RotationX = 0;
  double RotationY = 0;
  bool operator==(const ThreeDFormat&) const = default;
};

struct PictureFormat {
  int ColorType = msoPictureAutomatic;
  double Brightness = 0.5;
  double Contrast = 0.5;
  double CropLeft = 0, CropTop = 0, CropRight = 0, CropBottom = 0;
  bool operator==(const PictureFormat&) const = default;
};

struct Font {
  std::string Name = "Arial";
  double Size = 18;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Shadow = false;
  bool Emboss = false;
  bool Subscript = false;
  bool Superscript = false;
  double BaselineOffset = 0;          // -1 … 1; positive raises
  ColorFormat Color{0};
  int Caps = msoNoCaps;               // capitals shown for the letters typed
  double Spacing = 0;                 // points added after each character
  // The letters' fill and outline beyond Color, as a file gives them: no
  // fill at all (hollow letters), or a gradient's stops along its angle
  // (degrees clockwise from left to right; Color holds the first stop's
  // colour); an outline drawn round each letter (Line.Visible false: none).
  bool FillVisible = true;
  std::vector<GradientStop> GradientStops;
  double GradientAngle = 0;
  LineFormat Line{.Visible = false};
  bool operator==(const Font&) const = default;
};

// The colour of a text gradient at a share t (0…1) of the way along it,
// mixed between the stops on either side (the ends beyond the first and
// last stop); the only stop's colour for one, black for none.
std::int32_t GradientColorAt(const std::vector<GradientStop>& stops, double t);

// The share (0…1) of the way along a gradient of that angle at which the
// point (x, y) of a box (left, top, width, height) lies: 0 where the
// gradient starts (the box's left side at 0 degrees, its top at 90).
double GradientShareAt(double angle, double left, double top, double width, double height, double x,
                       double y);

struct BulletFormat {
  bool Visible = false;
  int Type = ppBulletNone;
  std::int32_t Character = 0x2022;    // UTF-16 unit of an unnumbered bullet
  std::string FontName;               // empty: the text's font
  double RelativeSize = 1;
  bool UseTextColor = true;
  bool UseTextFont = true;
  ColorFormat Color{0};
  int Style = 3;                      // numbering style code (numbering.h), "1."
  int StartValue = 1;
  // Read from a text range (TextRange::ParagraphFormat), what the bullet shows:
  int Number = 0;                     // the paragraph's number: StartValue + the
                                      // numbered paragraphs of its level just before it
  struct ShownFont {
    std::string Name;                 // FontName, or the paragraph's first character's
    double Size = 0;                  // the first character's size; -2 when sizes differ
    ColorFormat Color;                // Color, or the first character's colour
    bool Bold = false;                // the first character's bold and italic
    bool Italic = false;
    bool operator==(const ShownFont&) const = default;
  };
  ShownFont Font;
  bool operator==(const BulletFormat&) const = default;
};

struct RulerLevel {
  double FirstMargin = 0;             // points from the frame's left margin
  double LeftMargin = 0;
  bool operator==(const RulerLevel&) const = default;
};

struct ParagraphFormat {
  int Alignment = ppAlignLeft;
  double SpaceBefore = 0;
  double SpaceAfter = 0;
  double SpaceWithin = 1;             // lines (LineRuleWithin) or points
  bool LineRuleBefore = true;
  bool LineRuleAfter = true;
  bool LineRuleWithin = true;
  BulletFormat Bullet;
  // The paragraph's own margins, where a file gives them per paragraph;
  // without them its level's on the frame's ruler.
  std::optional<RulerLevel> Indents;
  bool operator==(const ParagraphFormat&) const = default;
};

struct Hyperlink {
  std::string Address;
  std::string SubAddress;
  std::string ScreenTip;
  bool operator==(const Hyperlink&) const = default;
};

struct ActionSetting {
  int Action = ppActionNone;
  std::string ActionVerb;
  std::string Run;
  std::string SlideShowName;
  bool ShowAndReturn = false;
  ppt::Hyperlink Hyperlink;
  std::string SoundEffectName;
  bool operator==(const ActionSetting&) const = default;
};

// Legacy (pre-timeline) build animation of a shape.
struct AnimationSettings {
  bool Animate = false;
  std::int32_t EntryEffect = ppEffectNone;
  int TextLevelEffect = ppAnimateLevelNone;
  int TextUnitEffect = ppAnimateByParagraph;
  int AnimationOrder = 0;
  int AdvanceMode = ppAdvanceOnClick;
  double AdvanceTime = 0;
  int AfterEffect = ppAfterEffectNothing;
  ColorFormat DimColor{0};
  bool AnimateBackground = false;
  bool AnimateTextInReverse = false;
  std::string SoundEffectName;
  bool operator==(const AnimationSettings&) const = default;
};

struct HeaderFooter {
  bool Visible = false;
  std::string Text;
  bool UseFormat = false;             // date: automatic (formatted) rather than fixed text
  int Format = ppDateTimeMdyy;
  bool operator==(const HeaderFooter&) const = default;
};

struct HeadersFooters {
  HeaderFooter Footer;
  HeaderFooter SlideNumber;
  HeaderFooter DateAndTime;
  HeaderFooter Header;
  bool DisplayOnTitleSlide = true;
  bool operator==(const HeadersFooters&) const = default;
};

struct PageSetup {
  double SlideWidth = 720;            // points
  double SlideHeight = 540;
  int FirstSlideNumber = 1;
  int SlideOrientation = msoOrientationHorizontal;
  int NotesOrientation = msoOrientationVertical;
  int SlideSize = ppSlideSizeOnScreen;
};

struct SlideShowSettings {
  int StartingSlide = 1;
  int EndingSlide = 1;
  int RangeType = ppShowAll;
  bool LoopUntilStopped = false;
  int ShowType = ppShowTypeSpeaker;
  int AdvanceMode = ppSlideShowUseSlideTimings;
  bool ShowWithNarration = true;
  bool ShowWithAnimation = true;
  std::string SlideShowName;
};

struct SlideShowTransition {
  std::int32_t EntryEffect = ppEffectNone;
  bool AdvanceOnClick = true;
  bool AdvanceOnTime = false;
  double AdvanceTime = 0;
  bool Hidden = false;
  int Speed = 3;
  std::string SoundEffectName;
};

}  // namespace ppt
