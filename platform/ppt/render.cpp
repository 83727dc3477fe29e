#include "platform/ppt/render.h"

#include <cairo.h>
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <png.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/emf/emf.h"
#include "platform/ppt/chart_render.h"
#include "platform/ppt/fields.h"
#include "platform/ppt/fonts.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/patterns.h"
#include "platform/ppt/presets.h"
#include "platform/ppt/scaled_picture.h"
#include "platform/ppt/shown_text.h"

namespace ppt {

namespace {

// The colour scheme of the page being drawn: scheme colours resolve through it.
thread_local const ColorScheme* t_scheme = nullptr;

// While PartsWanted looks: the parts of pictures the drawing asks for go
// here and nothing is drawn.
thread_local std::vector<WantedPart>* t_wanted = nullptr;

std::int32_t Rgb(const ColorFormat& c) {
  if (c.Type == msoColorTypeScheme && t_scheme && c.SchemeColor >= 1 && c.SchemeColor <= 8)
    return t_scheme->colors[c.SchemeColor - 1];
  return c.RGB;
}

void SetColor(cairo_t* cr, std::int32_t rgb, double transparency = 0) {
  cairo_set_source_rgba(cr, RedOf(rgb) / 255.0, GreenOf(rgb) / 255.0, BlueOf(rgb) / 255.0,
                        1.0 - std::clamp(transparency, 0.0, 1.0));
}

bool IsLineKind(const Shape& s) {
  return s.type_raw() == msoLine || s.is_connector_raw();
}

// Pictures, and placeholders holding one.
bool IsPictureKind(const Shape& s) {
  return s.contained_type_raw() == msoPicture || s.contained_type_raw() == msoLinkedPicture;
}

// A placeholder holding neither text nor a picture, table or object: a
// prompt that slide pictures leave out.
bool IsEmptyPlaceholder(const Shape& s) {
  return s.is_placeholder_raw() && s.contained_type_raw() == msoAutoShape && !s.has_text_raw();
}

// Cairo's image surfaces are at most this many pixels a side.
constexpr int kMaxSurfaceSide = 32767;

bool FitsSurface(const Image& img) {
  return img.width <= kMaxSurfaceSide && img.height <= kMaxSurfaceSide;
}

// A picture past the surface side limit shrunk, each side on its own, to at
// most half the limit (a source at the limit itself is not drawn by pixman's
// fixed-point transforms): every pixel of the copy is the average of the
// block of pixels it stands for.
Image ShrunkToSurface(const Image& img) {
  constexpr int kShrunkSide = kMaxSurfaceSide / 2;
  Image out;
  out.width = std::min(img.width, kShrunkSide);
  out.height = std::min(img.height, kShrunkSide);
  std::vector<std::uint64_t> sum(static_cast<std::size_t>(out.width) * 5);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  int y = 0;
  for (int oy = 0; oy < out.height; ++oy) {
    const int y1 = static_cast<int>(static_cast<std::int64_t>(oy + 1) * img.height / out.height);
    std::fill(sum.begin(), sum.end(), 0);
    for (; y < y1; ++y)
      for (int x = 0; x < img.width; ++x) {
        const int ox = static_cast<int>(static_cast<std::int64_t>(x) * out.width / img.width);
        const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        std::uint64_t* s = &sum[static_cast<std::size_t>(ox) * 5];
        for (int c = 0; c < 4; ++c) s[c] += p[c];
        ++s[4];
      }
    for (int ox = 0; ox < out.width; ++ox) {
      const std::uint64_t* s = &sum[static_cast<std::size_t>(ox) * 5];
      std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(oy) * out.width + ox) * 4];
      for (int c = 0; c < 4; ++c)
        q[c] = static_cast<std::uint8_t>(s[4] ? (s[c] + s[4] / 2) / s[4] : 0);
    }
  }
  return out;
}

// Cairo surface from straight RGBA pixels (premultiplied ARGB32); the image
// must fit a surface (FitsSurface). Null when Cairo cannot make it.
cairo_surface_t* SurfaceFromImage(const Image& img) {
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    return nullptr;
  }
  cairo_surface_flush(surf);
  unsigned char* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  for (int y = 0; y < img.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      const std::uint32_t a = p[3];
      row[x] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
    }
  }
  cairo_surface_mark_dirty(surf);
  return surf;
}

// A picture as a source surface: the image itself, or its shrunk copy when it
// is past the side limit; kx, ky: the surface's pixels per image pixel.
struct PictureSurface {
  cairo_surface_t* surf = nullptr;
  double kx = 1, ky = 1;
};

PictureSurface SurfaceForPicture(const Image& img) {
  if (FitsSurface(img)) return {SurfaceFromImage(img)};
  const Image shrunk = ShrunkToSurface(img);
  return {SurfaceFromImage(shrunk), double(shrunk.width) / img.width,
          double(shrunk.height) / img.height};
}

Image ImageFromSurface(cairo_surface_t* surf) {
  cairo_surface_flush(surf);
  Image img;
  img.width = cairo_image_surface_get_width(surf);
  img.height = cairo_image_surface_get_height(surf);
  img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  for (int y = 0; y < img.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const std::uint32_t v = row[x];
      const std::uint32_t a = v >> 24;
      std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      if (a == 255) {  // opaque: nothing to undo (most pixels of a page)
        p[0] = static_cast<std::uint8_t>(v >> 16);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v);
        p[3] = 255;
        continue;
      }
      const auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
      p[0] = un((v >> 16) & 0xFF);
      p[1] = un((v >> 8) & 0xFF);
      p[2] = un(v & 0xFF);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return img;
}

void Arrowhead(cairo_t* cr, int style, int width_code, int length_code, double weight, double x, double y,
               double dx, double dy) {
  if (style == msoArrowheadNone || style <= 0) return;
  const double len = std::hypot(dx, dy);
  const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;  // direction of travel
  const double factor[] = {0, 2, 3, 5};
  const double hw = factor[std::clamp(width_code, 1, 3)] * std::max(weight, 1.0) / 2;
  const double hl = factor[std::clamp(length_code, 1, 3)] * std::max(weight, 1.0);
  const double bx = x - ux * hl, by = y - uy * hl;  // base centre
  const double px = -uy * hw, py = ux * hw;
  cairo_new_path(cr);
  switch (style) {
    case msoArrowheadOpen:
      cairo_move_to(cr, bx + px, by + py);
      cairo_line_to(cr, x, y);
      cairo_line_to(cr, bx - px, by - py);
      cairo_stroke(cr);
      return;
    case msoArrowheadOval:
      EllipsePath(cr, x - hw, y - hw, 2 * hw, 2 * hw);
      break;
    case msoArrowheadDiamond:
      Polygon(cr, {{x + ux * hl / 2, y + uy * hl / 2}, {x + px, y + py}, {x - ux * hl / 2, y - uy * hl / 2}, {x - px, y - py}});
      break;
    case msoArrowheadStealth:
      Polygon(cr, {{x, y}, {bx + px, by + py}, {x - ux * hl * 0.6, y - uy * hl * 0.6}, {bx - px, by - py}});
      break;
    default:
      Polygon(cr, {{x, y}, {bx + px, by + py}, {bx - px, by - py}});
  }
  cairo_fill(cr);
}

void SetDash(cairo_t* cr, int style, double weight) {
  const double w = std::max(weight, 0.5);
  std::vector<double> d;
  switch (style) {
    case msoLineSquareDot: d = {w, w}; break;
    case msoLineRoundDot: d = {0.01, 2 * w}; cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    case msoLineDash: d = {4 * w, 3 * w}; break;
    case msoLineDashDot: d = {4 * w, 3 * w, w, 3 * w}; break;
    case msoLineDashDotDot: d = {4 * w, 3 * w, w, 3 * w, w, 3 * w}; break;
    case msoLineLongDash: d = {8 * w, 3 * w}; break;
    case msoLineLongDashDot: d = {8 * w, 3 * w, w, 3 * w}; break;
    default: break;
  }
  cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
}

// Places the shape's own box: origin at its top-left corner after rotation
// about its centre and flips.
void ShapeTransform(cairo_t* cr, const Shape& s) {
  const double w = s.width_geom(), h = s.height_geom();
  cairo_translate(cr, s.left_geom() + w / 2, s.top_geom() + h / 2);
  cairo_rotate(cr, s.rotation_geom() * M_PI / 180);
  cairo_scale(cr, s.hflip_geom() ? -1 : 1, s.vflip_geom() ? -1 : 1);
  cairo_translate(cr, -w / 2, -h / 2);
}

// A gradient of a file's stops: along its angle through the box (the ends
// where the farthest corners project), or out from the centre.
cairo_pattern_t* StopsPattern(const std::vector<GradientStop>& stops, std::optional<double> angle,
                              double transparency, double w, double h) {
  cairo_pattern_t* p;
  if (angle) {
    const double a = *angle * M_PI / 180, dx = std::cos(a), dy = std::sin(a);
    const double half = (std::abs(w * dx) + std::abs(h * dy)) / 2;
    p = cairo_pattern_create_linear(w / 2 - dx * half, h / 2 - dy * half, w / 2 + dx * half,
                                    h / 2 + dy * half);
  } else {
    p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::hypot(w, h) / 2);
  }
  for (const GradientStop& stop : stops) {
    const std::int32_t c = Rgb(stop.Color);
    const double alpha = (1 - stop.Transparency) * (1 - transparency);
    cairo_pattern_add_color_stop_rgba(p, stop.Position, RedOf(c) / 255.0, GreenOf(c) / 255.0,
                                      BlueOf(c) / 255.0, alpha);
  }
  return p;
}
cairo_pattern_t* StopsPattern(const FillFormat& f, double w, double h) {
  return StopsPattern(f.GradientStops, f.GradientAngle, f.Transparency, w, h);
}

void FillPath(cairo_t* cr, const FillFormat& f, double w, double h) {
  if (f.Type == msoFillGradient && !f.GradientStops.empty()) {
    cairo_pattern_t* p = StopsPattern(f, w, h);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
  } else if (f.Type == msoFillGradient) {
    cairo_pattern_t* p;
    switch (f.GradientStyle) {
      case msoGradientVertical: p = cairo_pattern_create_linear(0, 0, w, 0); break;
      case msoGradientDiagonalUp: p = cairo_pattern_create_linear(0, h, w, 0); break;
      case msoGradientDiagonalDown: p = cairo_pattern_create_linear(0, 0, w, h); break;
      case msoGradientFromCenter: case msoGradientFromCorner: case msoGradientFromTitle:
        p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::hypot(w, h) / 2); break;
      default: p = cairo_pattern_create_linear(0, 0, 0, h);
    }
    const double a = 1 - f.Transparency;
    for (auto [off, c] : {std::pair{0.0, Rgb(f.ForeColor)}, std::pair{1.0, Rgb(f.BackColor)}})
      cairo_pattern_add_color_stop_rgba(p, off, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
  } else if ((f.Type == msoFillPicture || f.Type == msoFillTextured) && !f.picture.empty()) {
    const Image& picture = f.picture.image();
    const PictureSurface img = SurfaceForPicture(picture);
    if (!img.surf) return;
    cairo_save(cr);
    cairo_clip_preserve(cr);
    if (f.Type == msoFillTextured) {
      // Tiles at the picture's own size (96 pixels to the inch) times their
      // scale, the first at its offset.
      const double tw = picture.width / kPixelsPerPoint * f.TileScaleX;
      const double th = picture.height / kPixelsPerPoint * f.TileScaleY;
      if (!(tw > 0.01) || !(th > 0.01)) {
        cairo_restore(cr);
        cairo_surface_destroy(img.surf);
        return;
      }
      cairo_pattern_t* tiles = cairo_pattern_create_for_surface(img.surf);
      cairo_matrix_t m;
      cairo_matrix_init_scale(&m, cairo_image_surface_get_width(img.surf) / tw,
                              cairo_image_surface_get_height(img.surf) / th);
      cairo_matrix_translate(&m, -f.TileOffsetX, -f.TileOffsetY);
      cairo_pattern_set_matrix(tiles, &m);
      cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
      cairo_set_source(cr, tiles);
      cairo_pattern_destroy(tiles);
    } else {
      cairo_scale(cr, w / (picture.width * img.kx), h / (picture.height * img.ky));
      cairo_set_source_surface(cr, img.surf, 0, 0);
    }
    cairo_paint_with_alpha(cr, 1 - f.Transparency);
    cairo_restore(cr);
    cairo_surface_destroy(img.surf);
  } else if (f.Type == msoFillPatterned) {
    // The pattern's cell repeated, a pixel of it a pixel of the picture at
    // 96 dpi (three quarters of a point), sharp at any size.
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    const PatternCell bits = PatternCellOf(f.Pattern);
    const double alpha = 1 - std::clamp(f.Transparency, 0.0, 1.0);
    cairo_t* pc = cairo_create(cell);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::int32_t c =
            Rgb((bits[static_cast<std::size_t>(y)] >> (7 - x)) & 1 ? f.ForeColor : f.BackColor);
        cairo_set_source_rgba(pc, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0, alpha);
        cairo_rectangle(pc, x, y, 1, 1);
        cairo_fill(pc);
      }
    cairo_destroy(pc);
    cairo_pattern_t* tiles = cairo_pattern_create_for_surface(cell);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, kPixelsPerPoint, kPixelsPerPoint);
    cairo_pattern_set_matrix(tiles, &m);
    cairo_pattern_set_extend(tiles, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(tiles, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, tiles);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(tiles);
    cairo_surface_destroy(cell);
  } else {
    SetColor(cr, Rgb(f.ForeColor), f.Transparency);
    cairo_fill_preserve(cr);
  }
}

void DrawShape(cairo_t* cr, const Shape& s);

// The letters of a text effect, filled with the shape's fill colour and laid
// out as the frame lays them (the only text these pictures carry).
void DrawTextEffect(cairo_t* cr, const Shape& s) {
  const auto frame = const_cast<Shape&>(s).TextFrame();
  const TextBody& body = frame->body();
  SetColor(cr, Rgb(s.fill_raw().ForeColor), s.fill_raw().Transparency);
  for (const LaidLine& line : frame->Layout()) {
    const double baseline = line.top + line.ascent - s.top_geom();
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const char16_t c = body.chars[i];
      if (c == u'\r' || c == u'\v' || c == u' ') continue;
      const Font& f = body.fonts[i];
      auto* face = static_cast<FT_Face>(FontMeasurer::Get().Face(f.Name, f.Bold, f.Italic));
      if (!face) continue;
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
      cairo_set_font_face(cr, cf);
      cairo_font_face_destroy(cf);
      cairo_set_font_size(cr, f.Size);
      cairo_move_to(cr, line.x[i - line.begin] - s.left_geom(), baseline);
      const std::string utf8 = plx::Utf16ToUtf8(std::u16string(1, c));
      cairo_text_path(cr, utf8.c_str());
    }
  }
  cairo_fill(cr);
}

// ---- text -------------------------------------------------------------------------------

constexpr int ppHyperlinkColorIndex = 7;  // the colour scheme's accent-and-hyperlink colour

// The underline bar of a face at a size: its top below the baseline and its
// thickness, as the SWF writer draws it (at the font's stated underline
// position, a sixteenth of the size thick).
std::pair<double, double> UnderlineOf(FT_Face face, double size) {
  double position = face->underline_position + face->underline_thickness / 2.0;
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
    position = post->underlinePosition;
  return {-position * size / face->units_per_EM, size / 16};
}

// Draws characters of one font from x on a baseline; answers the pen after them.
class TextPen {
 public:
  explicit TextPen(cairo_t* cr) : cr_(cr) {}
  ~TextPen() {
    if (gradient_) cairo_pattern_destroy(gradient_);
  }
  TextPen(const TextPen&) = delete;
  TextPen& operator=(const TextPen&) = delete;

  // The box of the text a gradient fill runs across.
  void SetTextBox(double left, double top, double width, double height) {
    box_ = {left, top, width, height};
  }

  void Use(const Font& f, double size) {
    font_ = f;
    face_ = static_cast<FT_Face>(FontMeasurer::Get().Face(f.Name, f.Bold, f.Italic));
    size_ = size;
    underline_ = f.Underline;
    if (gradient_) cairo_pattern_destroy(gradient_);
    gradient_ = nullptr;
    if (!f.GradientStops.empty()) {
      gradient_ = StopsPattern(f.GradientStops, f.GradientAngle, 0, box_.Width, box_.Height);
      cairo_matrix_t to_box;
      cairo_matrix_init_translate(&to_box, -box_.Left, -box_.Top);
      cairo_pattern_set_matrix(gradient_, &to_box);
    }
    UseFill();
    if (!face_) return;
    Select(face_);
    cairo_set_font_size(cr_, size);
  }

  // One character (a code point) with its left edge at x and the next at next.
  void Glyph(char32_t c, double x, double next, double baseline) {
    if (!face_) return;
    FT_UInt index = FT_Get_Char_Index(face_, c);
    // Symbol faces keep their 8-bit codes in the private area at 0xF000.
    if (index == 0 && c <= 0xFF) index = FT_Get_Char_Index(face_, 0xF000 + c);
    // A character the face has no glyph for comes from the face that covers
    // it (CJK text in a Latin face); without one it shows the missing-glyph box.
    FT_Face fallback = nullptr;
    if (index == 0)
      fallback = static_cast<FT_Face>(
          FontMeasurer::Get().FaceFor(font_.Name, font_.Bold, font_.Italic, c));
    if (fallback && fallback != face_) {
      Select(fallback);
      Show({FT_Get_Char_Index(fallback, c), x, baseline});
      Select(face_);
    } else {
      Show({index, x, baseline});
    }
    if (underline_ && face_->units_per_EM > 0) {
      const auto [below, thickness] = UnderlineOf(face_, size_);
      cairo_rectangle(cr_, x, baseline + below, next - x, thickness);
      cairo_fill(cr_);
    }
  }

  void Select(FT_Face face) {
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr_, cf);
    cairo_font_face_destroy(cf);
  }

  double Advance(char32_t c) const {
    return FontMeasurer::Get().Advance(font_.Name, font_.Bold, font_.Italic, size_, c);
  }

 private:
  // The source letters are filled with: the gradient, else the colour (the
  // outline's colour for hollow letters, whose underline shows in it).
  void UseFill() {
    if (gradient_)
      cairo_set_source(cr_, gradient_);
    else if (!font_.FillVisible && font_.Line.Visible)
      SetColor(cr_, Rgb(font_.Line.ForeColor), font_.Line.Transparency);
    else
      SetColor(cr_, Rgb(font_.Color));
  }

  // One glyph filled (unless hollow) and outlined where the font says.
  void Show(cairo_glyph_t g) {
    if (font_.FillVisible) cairo_show_glyphs(cr_, &g, 1);
    if (!font_.Line.Visible) return;
    cairo_glyph_path(cr_, &g, 1);
    SetColor(cr_, Rgb(font_.Line.ForeColor), font_.Line.Transparency);
    cairo_set_line_width(cr_, font_.Line.Weight);
    cairo_stroke(cr_);
    UseFill();
  }

  cairo_t* cr_;
  Font font_;
  FT_Face face_ = nullptr;
  double size_ = 0;
  bool underline_ = false;
  Bounds box_;
  cairo_pattern_t* gradient_ = nullptr;
};

// The text a paragraph's bullet shows, with the font and size it shows it in.
struct ShownBullet {
  std::u16string text;
  Font font;
};

std::optional<ShownBullet> BulletOf(const TextBody& body, std::size_t p) {
  BulletFormat b = body.paragraphs[p].format.Bullet;
  if (!b.Visible) return std::nullopt;
  ShowBullet(body, p, b);
  ShownBullet shown;
  shown.font.Name = b.Font.Name;
  shown.font.Color = b.Font.Color;
  shown.font.Bold = b.Font.Bold;
  shown.font.Italic = b.Font.Italic;
  const auto [begin, end] = body.ParagraphSpan(p);
  const double textSize = begin < body.fonts.size() ? body.fonts[begin].Size : body.default_font.Size;
  shown.font.Size = b.RelativeSize * textSize;
  switch (b.Type) {
    case ppBulletUnnumbered:
      if (b.Character == 0) return std::nullopt;
      shown.text =
          std::u16string(1, ShownBulletCharacter(b.Font.Name, static_cast<char16_t>(b.Character)));
      break;
    case ppBulletNumbered:
      shown.text = plx::Utf8ToUtf16(BulletNumberText(b.Style, b.Number));
      break;
    case ppBulletPicture:
      shown.text = u"\u00B7";
      shown.font.Name = "Symbol";
      break;
    default:
      return std::nullopt;
  }
  return shown;
}

// A paragraph's bullet on its first line's baseline, its indent to the left
// of the line: the ruler level's hanging indent, at least 9 points and at
// least the bullet's own width.
void DrawBullet(TextPen& pen, const TextFrame& frame, std::size_t p, const LaidLine& line,
                double baseline) {
  const TextBody& body = frame.body();
  // An empty paragraph shows no bullet, as in the published slide.
  if (body.ParagraphEmpty(p)) return;
  const auto bullet = BulletOf(body, p);
  if (!bullet || bullet->text.empty()) return;
  pen.Use(bullet->font, bullet->font.Size);
  double width = 0;
  for (char16_t c : bullet->text) width += pen.Advance(c);
  const RulerLevel level = IndentsOf(body, frame.ruler_raw(), p);
  const double indent = std::max({std::abs(level.LeftMargin - level.FirstMargin), 9.0, width});
  double x = line.left - indent;
  for (char16_t c : bullet->text) {
    const double next = x + pen.Advance(c);
    pen.Glyph(c, x, next, baseline);
    x = next;
  }
}

// The laid-out text of a frame: every character at its place and baseline,
// in its face, size and colour, underlined where it is, and the bullets. The
// layout is upright in the frame; the drawing turns it about the shape's
// centre by the shape's rotation and the frame's quarter turn.
void DrawFrameText(cairo_t* cr, const Shape& s) {
  const TextFrame& frame = *s.text_frame_raw();
  const TextBody& body = frame.body();
  const auto& lines = frame.Layout();
  cairo_save(cr);
  const double cx = s.left_geom() + s.width_geom() / 2, cy = s.top_geom() + s.height_geom() / 2;
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, (s.rotation_geom() + frame.TextAngle()) * M_PI / 180);
  cairo_translate(cr, -cx, -cy);
  TextPen pen(cr);
  if (!lines.empty()) {
    double left = lines.front().left, right = left;
    for (const LaidLine& line : lines) {
      left = std::min(left, line.left);
      right = std::max(right, line.x.back());
    }
    const double top = lines.front().top;
    pen.SetTextBox(left, top, right - left, lines.back().top + lines.back().height - top);
  }
  for (const LaidLine& line : lines) {
    const double baseline = line.top + line.ascent;
    const std::size_t p = body.ParagraphOf(line.begin);
    if (line.begin == body.ParagraphSpan(p).first) DrawBullet(pen, frame, p, line, baseline);
    const Font* current = nullptr;
    bool currentLinked = false;
    double currentSize = 0;
    for (std::size_t i = line.begin; i < line.end && i < body.chars.size(); ++i) {
      const char16_t c = body.chars[i];
      if (c == u'\r' || c == u'\v' || c == u'\n' || c == u'\t' || (c >= 0xDC00 && c <= 0xDFFF)) continue;
      // Capitals show for the letters typed (all and small capitals).
      const ShownCharacter shownChar = Shown(body.fonts[i], c);
      char32_t code = shownChar.c;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < body.chars.size())
        code = 0x10000 + ((c - 0xD800) << 10) + (body.chars[i + 1] - 0xDC00);
      // Hyperlinked text shows underlined in the page's hyperlink colour.
      const bool linked = i < body.actions.size() && body.actions[i][0].Action == ppActionHyperlink;
      if (current == nullptr || !(*current == body.fonts[i]) || linked != currentLinked ||
          shownChar.size != currentSize) {
        current = &body.fonts[i];
        currentLinked = linked;
        currentSize = shownChar.size;
        Font shown = *current;
        if (linked) {
          shown.Underline = true;
          shown.Color = {t_scheme ? t_scheme->colors[ppHyperlinkColorIndex - 1] : shown.Color.RGB};
        }
        pen.Use(shown, shownChar.size);
      }
      const std::size_t k = i - line.begin;
      const double right = k + 1 < line.x.size() ? line.x[k + 1] : line.x[k];
      const double next = code > 0xFFFF && k + 2 < line.x.size() ? line.x[k + 2] : right;
      pen.Glyph(code, line.x[k], next, baseline);
    }
  }
  cairo_restore(cr);
}

// The way a chain of points runs into its last point: from the last point
// before it that differs; along x (sign `fallback`) when all coincide.
template <typename It>
PathPoint Heading(It first, It last, double fallback) {
  const PathPoint end = *std::prev(last);
  for (It it = std::prev(last); it != first;) {
    --it;
    if (*it != end) return {end.first - it->first, end.second - it->second};
  }
  return {fallback, 0};
}

// A picture scaled to its box after its cropping: the crop values are points
// of the picture at its own size (96 pixels to the inch); a negative one adds
// clear space on that side, and a picture cropped away entirely draws
// nothing. Only the pixels kept are sampled, so no colour bleeds in across
// a cropped edge.
void DrawPicture(cairo_t* cr, const PictureData& picture, const PictureFormat& pf, double w,
                 double h) {
  PictureData::Pixels* pixels = picture.pixels();
  if (pixels == nullptr) return;
  if (!pixels->image && pixels->width <= 0) {
    // Its size: from its file's header where the rows can be read, else made once.
    if (const auto size = pixels->size ? pixels->size() : std::nullopt) {
      pixels->width = size->first;
      pixels->height = size->second;
    } else {
      picture.image();
    }
  }
  const int iw = pixels->width, ih = pixels->height;
  const double sx = pf.CropLeft * kPixelsPerPoint, sy = pf.CropTop * kPixelsPerPoint;
  const double sw = iw - (pf.CropLeft + pf.CropRight) * kPixelsPerPoint;
  const double sh = ih - (pf.CropTop + pf.CropBottom) * kPixelsPerPoint;
  if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0 || !(sw > 0) || !(sh > 0)) return;
  // The whole pixels the kept part touches.
  const double x0 = std::clamp(std::floor(sx), 0.0, double(iw));
  const double y0 = std::clamp(std::floor(sy), 0.0, double(ih));
  const double x1 = std::clamp(std::ceil(sx + sw), 0.0, double(iw));
  const double y1 = std::clamp(std::ceil(sy + sh), 0.0, double(ih));
  if (x1 <= x0 || y1 <= y0) return;
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  cairo_scale(cr, w / sw, h / sh);
  cairo_translate(cr, -sx, -sy);
  // Clear space where a negative crop reaches past the picture.
  cairo_rectangle(cr, 0, 0, iw, ih);
  cairo_clip(cr);
  // Drawn much smaller than its pixels: from a copy scaled once to about
  // the size drawn (kept for the next drawing).
  double ux = 1, uy = 0, vx = 0, vy = 1;
  cairo_user_to_device_distance(cr, &ux, &uy);
  cairo_user_to_device_distance(cr, &vx, &vy);
  const double fx = std::hypot(ux, uy), fy = std::hypot(vx, vy);
  const bool reduced = fx <= 1 && fy <= 1 && fx * fy < 0.8;
  const PartRequest part{int(x0), int(y0), int(x1), int(y1), int(std::ceil((x1 - x0) * fx)),
                         int(std::ceil((y1 - y0) * fy))};
  if (t_wanted) {
    if (reduced) t_wanted->push_back({picture, part});
    cairo_restore(cr);
    return;
  }
  std::shared_ptr<const ScaledPicture> scaled;
  if (reduced)
    scaled = ScaledPart(picture, part.x0, part.y0, part.x1, part.y1, part.width, part.height);
  PictureSurface source;
  cairo_surface_t* kept = nullptr;
  if (scaled) {
    SetScaledSource(cr, scaled);
  } else {
    source = SurfaceForPicture(picture.image());
    if (!source.surf) {
      cairo_restore(cr);
      return;
    }
    const double kx = source.kx, ky = source.ky;
    // The kept pixels on the source surface (whole pixels of a shrunk copy).
    const double sx0 = std::floor(x0 * kx), sy0 = std::floor(y0 * ky);
    const double sx1 =
        std::min(std::ceil(x1 * kx), double(cairo_image_surface_get_width(source.surf)));
    const double sy1 =
        std::min(std::ceil(y1 * ky), double(cairo_image_surface_get_height(source.surf)));
    kept = cairo_surface_create_for_rectangle(source.surf, sx0, sy0, sx1 - sx0, sy1 - sy0);
    cairo_scale(cr, 1 / kx, 1 / ky);
    cairo_set_source_surface(cr, kept, sx0, sy0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  }
  cairo_paint(cr);
  cairo_restore(cr);
  if (kept) cairo_surface_destroy(kept);
  if (source.surf) cairo_surface_destroy(source.surf);
}

// An outline thinner than a pixel of the picture is drawn a pixel wide (a
// hairline), as the program shows it: at its own width it would fade to a
// faint grey.
double ShownWeight(cairo_t* cr, double weight) {
  double dx = weight, dy = 0;
  cairo_user_to_device_distance(cr, &dx, &dy);
  const double device = std::hypot(dx, dy);
  return device > 0 && device < 1 ? weight / device : weight;
}

// A freeform outline by outline, each filled (closed or not: an open one as
// if closed) and stroked as its file says.
void DrawFreeform(cairo_t* cr, const Shape& s, bool shadow_pass) {
  const double w = s.width_geom(), h = s.height_geom();
  const auto& fill = s.fill_raw();
  const auto& line = s.line_raw();
  for (const PathOutline& o : s.Path.outlines) {
    cairo_new_path(cr);
    OutlinePath(cr, o, w, h);
    if (o.fill && fill.Visible) {
      if (shadow_pass)
        cairo_fill_preserve(cr);
      else
        FillPath(cr, fill, w, h);
    }
    if (o.stroke && line.Visible && line.Weight > 0) {
      if (!shadow_pass) SetColor(cr, Rgb(line.ForeColor), line.Transparency);
      cairo_set_line_width(cr, shadow_pass ? line.Weight : ShownWeight(cr, line.Weight));
      if (!shadow_pass) SetDash(cr, line.DashStyle, line.Weight);
      cairo_stroke(cr);
      cairo_set_dash(cr, nullptr, 0, 0);
    }
  }
  cairo_new_path(cr);
}

void DrawBody(cairo_t* cr, const Shape& s, bool shadow_pass) {
  const double w = s.width_geom(), h = s.height_geom();
  const auto& fill = s.fill_raw();
  const auto& line = s.line_raw();
  if (IsPictureKind(s)) {
    // A picture in a frame of another outline (an oval, rounded corners …)
    // shows within it, and its border follows it.
    const auto frame = [&] {
      if (s.auto_shape_type_raw() == msoShapeRectangle)
        cairo_rectangle(cr, 0, 0, w, h);
      else
        PresetPath(cr, s, w, h);
    };
    if (shadow_pass) {
      frame();
      cairo_fill(cr);
      return;
    }
    cairo_save(cr);
    frame();
    cairo_clip(cr);
    DrawPicture(cr, s.picture_data_raw(), s.picture_format_raw(), w, h);
    cairo_restore(cr);
    frame();
    if (line.Visible) {
      SetColor(cr, Rgb(line.ForeColor), line.Transparency);
      cairo_set_line_width(cr, ShownWeight(cr, line.Weight));
      SetDash(cr, line.DashStyle, line.Weight);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    return;
  }
  if (s.type_raw() == msoTextEffect) {
    if (!shadow_pass && s.has_text_raw()) DrawTextEffect(cr, s);
    return;
  }
  if (!s.Path.empty()) {
    DrawFreeform(cr, s, shadow_pass);
    return;
  }
  const bool closed = PresetPath(cr, s, w, h);
  const bool is_line = IsLineKind(s);
  if (shadow_pass) {
    if (closed && fill.Visible) cairo_fill_preserve(cr);
    if (!StrokesBody(s)) cairo_new_path(cr);
    if (line.Visible) {
      LeaderPath(cr, s, w, h);
      cairo_set_line_width(cr, line.Weight);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
    return;
  }
  if (closed && fill.Visible && !is_line) FillPath(cr, fill, w, h);
  if (!StrokesBody(s)) cairo_new_path(cr);
  if (line.Visible && line.Weight > 0) {
    LeaderPath(cr, s, w, h);
    SetColor(cr, Rgb(line.ForeColor), line.Transparency);
    cairo_set_line_width(cr, ShownWeight(cr, line.Weight));
    SetDash(cr, line.DashStyle, line.Weight);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (is_line) {
      // Arrowheads at the ends, pointing along the first and last segments
      // that have a length.
      const auto pts = LinePoints(s, w, h);
      if (!pts.empty()) {
        const auto [bdx, bdy] = Heading(pts.rbegin(), pts.rend(), -1);
        const auto [edx, edy] = Heading(pts.begin(), pts.end(), 1);
        Arrowhead(cr, line.BeginArrowheadStyle, line.BeginArrowheadWidth, line.BeginArrowheadLength,
                  line.Weight, pts.front().first, pts.front().second, bdx, bdy);
        Arrowhead(cr, line.EndArrowheadStyle, line.EndArrowheadWidth, line.EndArrowheadLength,
                  line.Weight, pts.back().first, pts.back().second, edx, edy);
      }
    }
  }
  cairo_new_path(cr);
}

// What a chart, diagram, object or media frame shows, in its box (the
// origin at its top-left corner): its chart, or its drawing scaled with it.
void DrawFrameContent(cairo_t* cr, const Shape& s) {
  if (const Chart* chart = s.chart_raw()) DrawChart(cr, *chart, s.width_geom(), s.height_geom());
  const Shapes* drawing = s.drawing_raw();
  if (!drawing) return;
  const auto [w, h] = s.drawing_size_raw();
  cairo_save(cr);
  cairo_scale(cr, w > 0 ? s.width_geom() / w : 1, h > 0 ? s.height_geom() / h : 1);
  for (auto& item : drawing->list()) DrawShape(cr, *item);
  cairo_restore(cr);
}

void DrawShape(cairo_t* cr, const Shape& s) {
  if (!s.visible_geom()) return;
  if (const Shapes* items = s.group_items_raw()) {
    // A group turns and flips its items about its own centre.
    cairo_save(cr);
    const double cx = s.left_geom() + s.width_geom() / 2, cy = s.top_geom() + s.height_geom() / 2;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, s.rotation_geom() * M_PI / 180);
    cairo_scale(cr, s.hflip_geom() ? -1 : 1, s.vflip_geom() ? -1 : 1);
    cairo_translate(cr, -cx, -cy);
    for (auto& c : items->list()) DrawShape(cr, *c);
    cairo_restore(cr);
    return;
  }
  if (const Table* table = s.table_raw()) {
    for (int r = 1; r <= table->Rows(); ++r)
      for (int c = 1; c <= table->Columns(); ++c)
        if (!table->IsCovered(r, c)) DrawShape(cr, *table->Cell(r, c));
    return;
  }
  const auto& sh = s.shadow_raw();
  if (sh.Visible) {
    cairo_save(cr);
    cairo_translate(cr, sh.OffsetX, sh.OffsetY);
    ShapeTransform(cr, s);
    SetColor(cr, Rgb(sh.ForeColor), sh.Transparency);
    DrawBody(cr, s, true);
    cairo_restore(cr);
  }
  cairo_save(cr);
  ShapeTransform(cr, s);
  DrawBody(cr, s, false);
  DrawFrameContent(cr, s);
  cairo_restore(cr);
  if (s.has_text_raw() && s.type_raw() != msoTextEffect && !t_wanted) DrawFrameText(cr, s);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct Reader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->bytes->data() + r->at, length, data);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// A new surface of width × height pixels showing the extent e as paint draws
// it (0: the extent at 96 dpi); the caller destroys it.
cairo_surface_t* DrawSurface(const Extent& e, int width, int height,
                             const std::function<void(cairo_t*)>& paint) {
  const double ew = std::max(e.width(), 0.0), eh = std::max(e.height(), 0.0);
  if (width <= 0) width = PixelsFor(ew);
  if (height <= 0) height = PixelsFor(eh);
  // An absurd extent (a shape far larger than any slide) is drawn at a
  // resolution whose pixels fit in memory.
  constexpr double kMostPixels = 1 << 25;  // past the largest slide at 96 dpi
  if (const double pixels = double(width) * height; pixels > kMostPixels) {
    const double f = std::sqrt(kMostPixels / pixels);
    width = std::max(1, static_cast<int>(width * f));
    height = std::max(1, static_cast<int>(height * f));
  }
  // Only looking for the pictures' parts: the same scale on a pixel.
  cairo_surface_t* surf =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t_wanted ? 1 : width, t_wanted ? 1 : height);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    Raise(kErrFail, "Export: a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels cannot be drawn");
  }
  cairo_t* cr = cairo_create(surf);
  cairo_scale(cr, ew > 0 ? width / ew : kPixelsPerPoint, eh > 0 ? height / eh : kPixelsPerPoint);
  cairo_translate(cr, -e.left, -e.top);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  return surf;
}

void WritePicture(const Image& img, const std::filesystem::path& path,
                  PngCompression compression = PngCompression::kDefault) {
  const std::string png = EncodePng(img, compression);
  const bool written = compression != PngCompression::kDefault
                           ? bool(plx::WriteScratchFileAtomic(path, png))
                           : bool(plx::WriteFileAtomic(path, png));
  if (png.empty() || !written) Raise(kErrFail, "Export: cannot write " + path.string());
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// A PNG at zlib's fastest level (or stored) without row filters. row(y,
// buffer) gives row y as width × 4 bytes, R, G, B, A (straight alpha), or B,
// G, R, A with bgr; "" when libpng fails.
std::string WritePngFast(int width, int height, bool bgr, PngCompression compression,
                         const std::function<const png_byte*(int, std::vector<png_byte>&)>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  std::string out;
  std::vector<png_byte> buffer(static_cast<std::size_t>(width) * 4);
  // libpng reports its errors by longjmp; nothing here needs unwinding.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, AppendPngBytes, FlushNothing);
  png_set_compression_level(png, compression == PngCompression::kStored ? 0 : 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  if (bgr) png_set_bgr(png);
  for (int y = 0; y < height; ++y) png_write_row(png, row(y, buffer));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The surface's pixels as they stand: a row of opaque pixels is handed over
// without a copy (the usual page), others are unpremultiplied.
std::string EncodeSurfacePngFast(cairo_surface_t* surf, PngCompression compression) {
  const unsigned char* data = cairo_image_surface_get_data(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  const int width = cairo_image_surface_get_width(surf);
  return WritePngFast(
      width, cairo_image_surface_get_height(surf), true, compression,
      [&](int y, std::vector<png_byte>& buffer) -> const png_byte* {
        const auto* px =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        if constexpr (std::endian::native == std::endian::little) {
          if (std::all_of(px, px + width, [](std::uint32_t v) { return (v >> 24) == 255; }))
            return reinterpret_cast<const png_byte*>(px);
        }
        for (int x = 0; x < width; ++x) {
          const std::uint32_t v = px[x], a = v >> 24;
          const auto un = [&](std::uint32_t c) {
            return static_cast<png_byte>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)
                                           : 0);
          };
          png_byte* out = &buffer[static_cast<std::size_t>(x) * 4];
          out[0] = un(v & 0xFF);
          out[1] = un((v >> 8) & 0xFF);
          out[2] = un((v >> 16) & 0xFF);
          out[3] = static_cast<png_byte>(a);
        }
        return buffer.data();
      });
}

}  // namespace

void Extent::Add(double x, double y) {
  if (empty) { left = right = x; top = bottom = y; empty = false; return; }
  left = std::min(left, x); right = std::max(right, x);
  top = std::min(top, y); bottom = std::max(bottom, y);
}

void Extent::Add(const Extent& o) {
  if (o.empty) return;
  Add(o.left, o.top);
  Add(o.right, o.bottom);
}

int PixelsFor(double points) {
  // Cairo's pictures are at most 32767 pixels a side; an absurd extent (a
  // handle dragged far away) gets the largest.
  const double px = std::round(points * kPixelsPerPoint);
  return px >= 1 ? static_cast<int>(std::min(px, 32767.0)) : 1;
}

Extent ShapeExtent(const Shape& s) {
  Extent e;
  if (!s.visible_geom()) return e;
  const double cx = s.left_geom() + s.width_geom() / 2, cy = s.top_geom() + s.height_geom() / 2;
  const double r = s.rotation_geom() * M_PI / 180, c = std::cos(r), sn = std::sin(r);
  auto turn = [&](double x, double y, Extent& into) {
    const double dx = x - cx, dy = y - cy;
    into.Add(cx + dx * c - dy * sn, cy + dx * sn + dy * c);
  };
  if (const Shapes* items = s.group_items_raw()) {
    Extent inner;
    for (auto& item : items->list()) inner.Add(ShapeExtent(*item));
    if (inner.empty) return e;
    for (auto [x, y] : {std::pair{inner.left, inner.top}, {inner.right, inner.top}, {inner.right, inner.bottom}, {inner.left, inner.bottom}})
      turn(x, y, e);
    return e;
  }
  const double l = s.left_geom(), t = s.top_geom(), w = s.width_geom(), h = s.height_geom();
  for (auto [x, y] : {std::pair{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}}) turn(x, y, e);
  // Outlines that leave the box (callout pointers and leaders, connector
  // legs, arcs) widen the extent.
  if (!s.table_raw() && !IsPictureKind(s) && s.type_raw() != msoTextEffect) {
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surf);
    ShapeTransform(cr, s);
    PresetPath(cr, s, w, h);
    LeaderPath(cr, s, w, h);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    if (x1 > x0 || y1 > y0) {
      e.Add(x0, y0);
      e.Add(x1, y1);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
  }
  const auto& line = s.line_raw();
  if (line.Visible && line.Weight > 0 && !s.table_raw()) {
    double half = line.Weight / 2;
    // Arrowheads stand out of a line by half their width.
    if (IsLineKind(s)) {
      const double factor[] = {0, 2, 3, 5};
      if (line.BeginArrowheadStyle > msoArrowheadNone)
        half = std::max(half, factor[std::clamp(line.BeginArrowheadWidth, 1, 3)] * std::max(line.Weight, 1.0) / 2);
      if (line.EndArrowheadStyle > msoArrowheadNone)
        half = std::max(half, factor[std::clamp(line.EndArrowheadWidth, 1, 3)] * std::max(line.Weight, 1.0) / 2);
    }
    e.left -= half; e.top -= half; e.right += half; e.bottom += half;
  }
  const auto& sh = s.shadow_raw();
  if (sh.Visible) {
    Extent shadow = e;
    shadow.left += sh.OffsetX; shadow.right += sh.OffsetX;
    shadow.top += sh.OffsetY; shadow.bottom += sh.OffsetY;
    e.Add(shadow);
  }
  return e;
}

namespace {

// The shapes as RenderShapes draws them, on a new surface the caller destroys.
cairo_surface_t* RenderShapesSurface(const std::vector<ShapePtr>& shapes, int width, int height) {
  for (auto& s : shapes)
    if (HasFields(*s) && !t_wanted)
      if (SlideBase* holder = s->Parent()) UpdateFields(*s, *holder);
  Extent e;
  for (auto& s : shapes) e.Add(ShapeExtent(*s));
  if (e.empty) Raise(kErrInvalidRequest, "Export: nothing to draw (the shapes are hidden)");
  const SlideBase* page = shapes.front()->Parent();
  const ColorScheme* saved = std::exchange(t_scheme, page ? &page->scheme_raw() : nullptr);
  const auto restore = plx::ScopeExit([&] { t_scheme = saved; });
  return DrawSurface(e, width, height, [&](cairo_t* cr) {
    for (auto& s : shapes) DrawShape(cr, *s);
  });
}

}  // namespace

Image RenderShapes(const std::vector<ShapePtr>& shapes, int width, int height) {
  cairo_surface_t* surf = RenderShapesSurface(shapes, width, height);
  Image img = ImageFromSurface(surf);
  cairo_surface_destroy(surf);
  return img;
}

namespace {

// The parts of pictures that draw (a surface maker) asks for, drawing nothing.
std::vector<WantedPart> Wanted(const std::function<cairo_surface_t*()>& draw) {
  std::vector<WantedPart> wanted;
  const auto restore = plx::ScopeExit([&, saved = std::exchange(t_wanted, &wanted)] { t_wanted = saved; });
  try {
    cairo_surface_destroy(draw());
  } catch (const std::exception&) {
    wanted.clear();  // nothing drawn, nothing wanted
  }
  return wanted;
}

}  // namespace

std::vector<WantedPart> PartsWanted(const std::vector<ShapePtr>& shapes, int width, int height) {
  return Wanted([&] { return RenderShapesSurface(shapes, width, height); });
}

namespace {

// The page as RenderPage draws it, on a new surface the caller destroys.
cairo_surface_t* PageSurface(SlideBase& page, int width, int height) {
  if (!t_wanted) UpdateFields(page);
  Extent e;
  e.Add(0, 0);
  e.Add(page.Width(), page.Height());
  auto* slide = dynamic_cast<Slide*>(&page);
  const ColorScheme* saved = std::exchange(t_scheme, &page.scheme_raw());
  const auto restore = plx::ScopeExit([&] { t_scheme = saved; });
  return DrawSurface(e, width, height, [&](cairo_t* cr) {
    const FillFormat& bg = page.EffectiveBackground();
    cairo_rectangle(cr, 0, 0, page.Width(), page.Height());
    if (bg.Visible) FillPath(cr, bg, page.Width(), page.Height());
    else { cairo_set_source_rgb(cr, 1, 1, 1); cairo_fill_preserve(cr); }
    cairo_new_path(cr);
    // The master's and the layout's own shapes, their fields as this page shows them.
    const auto draw_art = [&](SlideBase& art) {
      for (auto& s : art.Shapes().list()) {
        if (s->is_placeholder_raw()) continue;
        if (!HasFields(*s)) {
          DrawShape(cr, *s);
          continue;
        }
        const ShapePtr shown = s->Clone(false);
        UpdateFields(*shown, page);
        DrawShape(cr, *shown);
      }
    };
    auto* layout = dynamic_cast<CustomLayout*>(&page);
    if (slide && slide->ShowsMasterShapes())
      if (Master* m = slide->MasterOf()) draw_art(*m);
    if (layout && layout->DisplayMasterShapes)
      if (Master* m = layout->MasterOf()) draw_art(*m);
    if (slide && slide->DisplayMasterShapes && slide->CustomLayout())
      draw_art(*slide->CustomLayout());
    for (auto& s : page.Shapes().list())
      if (!IsEmptyPlaceholder(*s)) DrawShape(cr, *s);
  });
}

}  // namespace

std::vector<WantedPart> PagePartsWanted(SlideBase& page, int width, int height) {
  return Wanted([&] { return PageSurface(page, width, height); });
}

Image RenderPage(SlideBase& page, int width, int height) {
  cairo_surface_t* surf = PageSurface(page, width, height);
  Image img = ImageFromSurface(surf);
  cairo_surface_destroy(surf);
  return img;
}

std::string EncodePng(const Image& img, PngCompression compression) {
  if (img.empty()) return {};
  if (compression != PngCompression::kDefault || !FitsSurface(img)) {
    return WritePngFast(img.width, img.height, false, compression,
                        [&](int y, std::vector<png_byte>&) {
                          return &img.rgba[static_cast<std::size_t>(y) * img.width * 4];
                        });
  }
  cairo_surface_t* surf = SurfaceFromImage(img);
  if (!surf) return {};
  std::string out;
  const auto status = cairo_surface_write_to_png_stream(surf, AppendBytes, &out);
  cairo_surface_destroy(surf);
  return status == CAIRO_STATUS_SUCCESS ? out : std::string();
}

std::optional<Image> ReadPng(const std::filesystem::path& path) {
  const auto bytes = plx::ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  Reader r{&*bytes};
  cairo_surface_t* surf = cairo_image_surface_create_from_png_stream(ReadBytes, &r);
  if (cairo_surface_status(surf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surf);
    return std::nullopt;
  }
  cairo_surface_t* argb = surf;
  if (cairo_image_surface_get_format(surf) != CAIRO_FORMAT_ARGB32) {
    argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surf),
                                      cairo_image_surface_get_height(surf));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, surf, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
  }
  Image img = ImageFromSurface(argb);
  cairo_surface_destroy(argb);
  return img;
}

std::optional<Image> LoadImageFile(const std::filesystem::path& path) {
  const auto bytes = plx::ReadFileBytes(path);
  if (!bytes || bytes->size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                        static_cast<int>(bytes->size()), &w, &h, &channels, 4);
  if (!data) return std::nullopt;
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

// ---- Export members ------------------------------------------------------------------------

void Shape::Export(const std::filesystem::path& path, int filter, int width, int height,
                   PngCompression compression) {
  if (filter != ppShapeFormatPNG) {
    Hook("Shape.Export");
    Raise(kErrInvalidRequest, "Shape.Export: only PNG pictures can be written");
  }
  WritePicture(Draw(width, height), path, compression);
}

Image Shape::Draw(int width, int height) {
  Hook("Shape.Export");
  return RenderShapes({shared_from_this()}, width, height);
}

// What DrawShape draws of a picture shape, upright, is its picture alone over
// its box unless one of these adds to it or changes it.
std::optional<std::string> Shape::StoredPicture() const {
  Hook("Shape.StoredPicture");
  if (!visible_geom() || !IsPictureKind(*this) || group_items_ || table_ || chart_ || drawing_)
    return std::nullopt;
  if (hflip_ || vflip_ || shadow_.Visible || line_.Visible || has_text_raw() ||
      !(picture_format_ == ppt::PictureFormat{}))
    return std::nullopt;
  const PictureData::Pixels* pixels = picture_.pixels();
  if (pixels == nullptr || !pixels->stored) return std::nullopt;
  std::string bytes = pixels->stored();
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

void ShapeRange::Export(const std::filesystem::path& path, int filter, int width, int height,
                        PngCompression compression) {
  if (shapes_.empty()) Raise(kErrInvalidRequest, "ShapeRange.Export: the range is empty");
  if (filter != ppShapeFormatPNG) {
    shapes_[0]->ctx().Hook("ShapeRange.Export", this);
    Raise(kErrInvalidRequest, "ShapeRange.Export: only PNG pictures can be written");
  }
  WritePicture(Draw(width, height), path, compression);
}

Image ShapeRange::Draw(int width, int height) {
  if (shapes_.empty()) Raise(kErrInvalidRequest, "ShapeRange.Export: the range is empty");
  shapes_[0]->ctx().Hook("ShapeRange.Export", this);
  return RenderShapes(shapes_, width, height);
}

void SlideBase::Export(const std::filesystem::path& path, const std::string& filter, int width,
                       int height, PngCompression compression) {
  Hook("Slide.Export");
  if (!plx::EqualsNoCase(filter, "PNG"))
    Raise(kErrInvalidRequest, "Slide.Export: only PNG pictures can be written");
  if (compression == PngCompression::kDefault)
    return WritePicture(RenderPage(*this, width, height), path);
  // A scratch picture: encoded from the drawing as it stands, written without
  // waiting for the disk.
  cairo_surface_t* surf = PageSurface(*this, width, height);
  const std::string png = EncodeSurfacePngFast(surf, compression);
  cairo_surface_destroy(surf);
  if (png.empty() || !plx::WriteScratchFileAtomic(path, png))
    Raise(kErrFail, "Export: cannot write " + path.string());
}

Image SlideBase::Draw(int width, int height) {
  Hook("Slide.Export");
  return RenderPage(*this, width, height);
}

std::optional<Image> Clipboard::Picture() const {
  if (picture) return picture;
  if (shapes.empty()) return std::nullopt;
  try {
    return RenderShapes(shapes);
  } catch (const ComError&) {
    return std::nullopt;  // only hidden shapes: no picture
  }
}

std::int16_t CopyEMFClipboardToFile(Application& app, const std::string& path, std::int32_t height,
                                    std::int32_t width) {
  const std::optional<Image> picture = app.Clipboard().Picture();
  if (!picture || picture->empty()) return 0;
  return plx::emf::WriteEmf(std::filesystem::path(path), picture->width, picture->height, picture->rgba,
                            width > 0 ? width : 1, height > 0 ? height : 1)
             ? 1 : 0;
}

}  // namespace ppt
