/*
 * Plays Windows metafiles, EMF and WMF, into an RGBA picture by way of Cairo. PlayMetafile finds
 * the frame, sizes the image and sets up a Player with the matrix from frame units to image
 * pixels; PlayEmf or PlayWmf then walks the records and turns the types it knows into state
 * changes and drawing calls. Figures are built under the logical matrix but painted under the
 * identity, so pen widths are in image pixels. Several things that are drawn more simply or left
 * out are noted in simplified, which goes back with the picture.
 */
#include "platform/emf/player.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "platform/base/text.h"
#include "platform/emf/faces.h"

namespace plx::emf {

namespace {

// A WMF that starts with this value has a further 22 bytes in front of its usual header, holding
// its frame and its units per inch.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// Little-endian reads that answer 0 past the end (the caller checks sizes).
struct Bytes {
  std::string_view d;
  // The sum off + n is avoided on purpose: with a huge offset from the data it could wrap and seem
  // to fit.
  bool Has(std::size_t off, std::size_t n) const { return off <= d.size() && n <= d.size() - off; }
  std::uint32_t U32(std::size_t off) const {
    if (!Has(off, 4)) return 0;
    std::uint32_t v;
    std::memcpy(&v, d.data() + off, 4);
    return v;
  }
  std::int32_t I32(std::size_t off) const { return static_cast<std::int32_t>(U32(off)); }
  std::uint16_t U16(std::size_t off) const {
    if (!Has(off, 2)) return 0;
    std::uint16_t v;
    std::memcpy(&v, d.data() + off, 2);
    return v;
  }
  std::int16_t I16(std::size_t off) const { return static_cast<std::int16_t>(U16(off)); }
  std::uint8_t U8(std::size_t off) const {
    return Has(off, 1) ? static_cast<std::uint8_t>(d[off]) : 0;
  }
  // Infinities and NaN read as 0, so they do not get into the world matrix, where they would spoil
  // every point mapped through it.
  float F32(std::size_t off) const {
    const std::uint32_t u = U32(off);
    float f;
    std::memcpy(&f, &u, 4);
    return std::isfinite(f) ? f : 0.0f;
  }
};

struct Color {
  double r = 0, g = 0, b = 0;
  // The red byte is the lowest: 0x000000FF is pure red and 0x00FF0000 pure blue.
  static Color Ref(std::uint32_t c) {
    return {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
  }
};

// The width is in logical units. StrokeAndFill scales it and draws at least one pixel, so a width
// of 0 gives a thin line and not an invisible one.
struct Pen {
  int style = 0;  // PS_SOLID, PS_DASH … PS_NULL (5)
  double width = 0;
  Color color;
};
struct Brush {
  int style = 0;  // BS_SOLID, BS_NULL (1), BS_HATCHED (2), patterns
  Color color;
};
// The sign of height matters: a positive height is that of the whole cell, a negative one that of
// the letters. Text allows for the difference.
struct Font {
  double height = 12;
  int weight = 400;
  bool italic = false;
  double escapement = 0;  // tenths of a degree, counter-clockwise
  std::string face = "Arial";
};
using Object = std::variant<std::monostate, Pen, Brush, Font>;

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
  // The order counts. Scaling by 2 and then shifting by 5 takes x = 3 to 11; shifting first and
  // then scaling takes it to 16.
  Matrix Then(const Matrix& o) const {              // this, then o
    return {a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
  }
};

// What Save pushes and Restore brings back, including the current position. The object table and a
// finished path belong to Player and are not affected by a restore.
struct State {
  Pen pen{0, 0, {}};
  Brush brush{0, {1, 1, 1}};
  Font font;
  Color text{0, 0, 0};
  int text_align = 0;
  bool winding = false;
  // Extents of 1 make the scale 1 until a record sets others, and keep Page from dividing by zero
  // at the start.
  double win_x = 0, win_y = 0, win_w = 1, win_h = 1, vp_x = 0, vp_y = 0, vp_w = 1, vp_h = 1;
  bool win_ext_set = false, vp_ext_set = false;
  int map_mode = 1;  // MM_TEXT
  Matrix world;
  double cur_x = 0, cur_y = 0;
};

// Stock objects (index with the high bit set).
Object StockObject(std::uint32_t i) {
  // The mask drops the high bit, so 0x80000005 selects case 5, the brush that paints nothing.
  // Numbers not listed give the default font.
  switch (i & 0x7FFFFFFF) {
    case 0:
      return Brush{0, {1, 1, 1}};
    case 1:
      return Brush{0, {0.75, 0.75, 0.75}};
    case 2:
      return Brush{0, {0.5, 0.5, 0.5}};
    case 3:
      return Brush{0, {0.25, 0.25, 0.25}};
    case 4:
      return Brush{0, {0, 0, 0}};
    case 5:
      return Brush{1, {}};
    case 6:
      return Pen{0, 0, {1, 1, 1}};
    case 7:
      return Pen{0, 0, {0, 0, 0}};
    case 8:
      return Pen{5, 0, {}};
    case 18:
      return Brush{0, {1, 1, 1}};
    case 19:
      return Pen{0, 0, {0, 0, 0}};
    default:
      return Font{};
  }
}

// The palette indexes of a run-length encoded bitmap (BI_RLE8 with bpp 8,
// BI_RLE4 with bpp 4), row by row from the top; pixels the runs skip keep
// index 0. Empty when the runs leave their bytes.
std::vector<std::uint8_t> RunLengthIndexes(const Bytes& in, std::size_t bits, std::size_t size,
                                           int w, int h, int bpp) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h, 0);
  int x = 0, y = h - 1;  // such bitmaps run from the bottom row up
  // Pixels beyond the right edge are dropped, but x still moves on, so an overlong run does not
  // spill into the next row. Rows above the top are caught by the test on y.
  const auto put = [&](std::uint8_t index) {
    if (x < w && y >= 0) out[static_cast<std::size_t>(y) * w + x] = index;
    ++x;
  };
  for (std::size_t at = 0; at + 1 < size && y >= 0;) {
    const std::uint8_t count = in.U8(bits + at), value = in.U8(bits + at + 1);
    at += 2;
    if (count > 0) {  // a run of one index (two alternating for four bits)
      // With four bits the high half comes first: count 5 and value 0x12 give the indexes 1, 2, 1,
      // 2, 1.
      for (int i = 0; i < count; ++i)
        put(bpp == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
    } else if (value == 0) {  // end of the row
      x = 0;
      --y;
    } else if (value == 1) {  // end of the bitmap
      break;
    } else if (value == 2) {  // a move right and up
      if (at + 1 >= size) return {};
      x += in.U8(bits + at);
      y -= in.U8(bits + at + 1);
      at += 2;
    } else {  // value indexes as they stand, padded to a whole word
      // Three four-bit indexes take two bytes, the last half byte being unused.
      const std::size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
      if (at + bytes > size) return {};
      for (int i = 0; i < value; ++i) {
        const std::uint8_t b = in.U8(bits + at + (bpp == 8 ? i : i / 2));
        put(bpp == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      // Literal data is padded to an even length: three bytes are followed by one of padding, so
      // at moves on by four.
      at += (bytes + 1) & ~std::size_t{1};
    }
  }
  return out;
}

// A device-independent bitmap (BITMAPINFOHEADER and its bits) as a Cairo
// image; null for forms not read here. Without bits of their own (bits_size
// 0: a WMF record's packed bitmap), the bits follow the header's colours.
cairo_surface_t* DibSurface(const Bytes& in, std::size_t bmi, std::size_t bmi_size,
                            std::size_t bits, std::size_t bits_size) {
  // The caller owns the surface returned. Both ranges are checked here once, so the size
  // arithmetic below can count on them.
  if (bmi_size < 40 || !in.Has(bmi, bmi_size) || !in.Has(bits, bits_size)) return nullptr;
  const std::int32_t w = in.I32(bmi + 4), h_raw = in.I32(bmi + 8);
  const int bpp = in.U16(bmi + 14);
  const std::uint32_t compression = in.U32(bmi + 16), header = in.U32(bmi);
  std::uint32_t colors_used = in.U32(bmi + 32);
  // INT32_MIN has to be refused before abs, which would overflow on it. The limit of 16384 a side
  // bounds the memory that a damaged header can ask for.
  if (w <= 0 || h_raw == 0 || h_raw == INT32_MIN || w > 16384 || std::abs(h_raw) > 16384)
    return nullptr;
  // BI_RGB, BI_BITFIELDS, and the run lengths of palette bitmaps (BI_RLE8, BI_RLE4).
  const bool runs = (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4);
  if (compression != 0 && compression != 3 && !runs) return nullptr;
  const int h = std::abs(h_raw);
  const bool bottom_up = h_raw > 0;
  // A count of 0 stands for the full palette, for example 256 colours at 8 bits.
  if (bpp <= 8 && colors_used == 0) colors_used = 1u << bpp;
  // The colours follow the header. Its stated size is capped at the size of the record's bitmap
  // part, so a false one cannot point beyond it.
  const std::size_t palette =
      bmi + std::min<std::uint32_t>(header, static_cast<std::uint32_t>(bmi_size));
  // In a packed bitmap an 8-bit image with a full palette has its pixels 1024 bytes after the
  // header. With compression 3 and a short header three masks of 4 bytes come between; a 24-bit
  // image has nothing there.
  if (bits_size == 0) {
    const std::size_t colors = bpp <= 8 ? std::min<std::uint32_t>(colors_used, 256) * 4
                               : compression == 3 && header < 52 ? 12
                                                                 : 0;
    bits = palette + colors;
    // Without this test the subtraction on the next line could wrap to a huge size.
    if (bits >= bmi + bmi_size) return nullptr;
    bits_size = bmi + bmi_size - bits;
  }
  // These are the layouts used when the bitmap brings no masks: eight bits a channel, or five for
  // 16-bit pixels.
  std::uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
  if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
  // A header of 52 bytes or more holds the masks itself, at offset 40; otherwise they follow the
  // header, where palette points.
  if (compression == 3)
    for (int i = 0; i < 3; ++i) masks[i] = in.U32((header >= 52 ? bmi + 40 : palette) + 4 * i);
  // Rows are padded to four bytes: 5 pixels at 24 bits are 15 bytes, and (120 + 31) / 32 * 4 gives
  // a stride of 16.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  std::vector<std::uint8_t> indexes;
  if (runs) {
    indexes = RunLengthIndexes(in, bits, bits_size, w, h, bpp);
    if (indexes.empty()) return nullptr;
  } else if (stride * h > bits_size) {
    return nullptr;
  }
  // RGB24 has no alpha, so the fourth byte of a 32-bit pixel is disregarded and the bitmap is
  // drawn opaque.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or it
  // may work with stale contents.
  cairo_surface_flush(s);
  unsigned char* out = cairo_image_surface_get_data(s);
  const int out_stride = cairo_image_surface_get_stride(s);
  // Stretches a masked channel to 0..255. With mask 0x7C00 the shift is 10 and the maximum 31, so
  // 31 becomes 255 and 16 becomes 131. A mask of 0 must return early, as the search for its lowest
  // bit would not end.
  auto channel = [](std::uint32_t v, std::uint32_t mask) -> std::uint32_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const std::uint32_t max = mask >> shift;
    return ((v & mask) >> shift) * 255 / (max ? max : 1);
  };
  for (int y = 0; y < h; ++y) {
    // Turns bottom-up rows over. Run-length bitmaps do not use this offset: RunLengthIndexes has
    // already put their rows in order from the top.
    const std::size_t row = bits + stride * static_cast<std::size_t>(bottom_up ? h - 1 - y : y);
    auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * out_stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t rgb = 0;
      if (bpp <= 8) {
        const std::size_t bit = static_cast<std::size_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so byte
        // 1 is shifted by 8 - 4 - 4 = 0 and its low half is taken.
        const int index = runs ? indexes[static_cast<std::size_t>(y) * w + x]
                               : (in.U8(row + bit / 8) >> (8 - bpp - static_cast<int>(bit % 8))) &
                                     ((1 << bpp) - 1);
        // An index outside the palette is drawn black.
        const std::uint32_t q =
            static_cast<std::uint32_t>(index) < colors_used ? in.U32(palette + 4 * index) : 0;
        // A palette entry is stored as blue, green, red and a spare byte, which read as a
        // little-endian number is 0x00RRGGBB already.
        rgb = q & 0xFFFFFF;
      } else if (bpp == 24) {
        const std::size_t p = row + 3 * static_cast<std::size_t>(x);
        rgb = in.U8(p) | (in.U8(p + 1) << 8) | (in.U8(p + 2) << 16);
      } else {
        const std::uint32_t v = bpp == 16 ? in.U16(row + 2 * static_cast<std::size_t>(x))
                                          : in.U32(row + 4 * static_cast<std::size_t>(x));
        rgb = (channel(v, masks[0]) << 16) | (channel(v, masks[1]) << 8) | channel(v, masks[2]);
      }
      dst[x] = rgb;  // 0x00RRGGBB, as RGB24 keeps it
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Carries out drawing calls on a Cairo context and holds the playback state that the record loops
// change. It borrows the bytes and the context and owns only the copied path, so the bytes must
// outlive it and the context must last as long as calls are made.
class Player {
 public:
  Player(const Bytes& in, cairo_t* cr, const Matrix& to_image)
      : in_(in), cr_(cr), to_image_(to_image) {}

  std::vector<std::string> simplified;

  // Each note is kept once, however many records cause it.
  void Simplified(const std::string& what) {
    if (said_.insert(what).second) simplified.push_back(what);
  }

  // ---- state ----
  State st;
  // Runs in step with Cairo's own stack: Save pushes on both and Restore pops from both, which is
  // how the clip comes back together with the state.
  std::vector<State> saved;
  std::map<std::uint32_t, Object> objects;

  // Maps page units to device units as (x - win_x) * scale + vp_x. With a window 1000 wide on a
  // viewport 500 wide the scale is 0.5, so x = 200 goes to 100 when both origins are 0. A window
  // extent of 0 counts as scale 1.
  Matrix Page() const {
    double sx = 1, sy = 1;
    if (st.map_mode == 7 || st.map_mode == 8) {  // MM_ISOTROPIC, MM_ANISOTROPIC
      sx = st.win_w != 0 ? st.vp_w / st.win_w : 1;
      sy = st.win_h != 0 ? st.vp_h / st.win_h : 1;
      // The isotropic mode uses the smaller scale on both axes but keeps the directions: 2 and
      // -0.5 become 0.5 and -0.5.
      if (st.map_mode == 7) {
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
      }
    } else if (st.map_mode != 1) {
      // Metric and English modes: y grows upward, units to device pixels.
      static const double kMm[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
      // Mode 2 counts tenths of a millimetre, so at 96 dpi 100 units are 10 mm, or about 37.8
      // device pixels. An unknown mode is taken as one millimetre per unit.
      const double mm = st.map_mode >= 2 && st.map_mode <= 6 ? kMm[st.map_mode] : 1;
      sx = mm * device_per_mm_;
      sy = -sx;
    }
    return {sx, 0, 0, sy, st.vp_x - st.win_x * sx, st.vp_y - st.win_y * sy};
  }
  // Logical units to the picture's pixels.
  Matrix Full() const { return st.world.Then(Page()).Then(to_image_); }
  // Sets the matrix under which figures are built. It must be called again for each figure,
  // because records change the mapping and painting leaves the identity behind.
  void UseLogical() {
    const Matrix m = Full();
    cairo_matrix_t cm = {m.a, m.b, m.c, m.d, m.e, m.f};
    // Cairo goes into a lasting error state when given a matrix that cannot be inverted, and
    // nothing more would be drawn; the identity is used in its place.
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12) cm = {1, 0, 0, 1, 0, 0};
    cairo_set_matrix(cr_, &cm);
  }
  double DeviceScale() const {
    const Matrix m = Full();
    // The square root of the determinant is the mean of the two scales: 2 across and 8 down give
    // 4. It is used for pen widths, which have one value for both directions.
    return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  }

  // ---- drawing ----
  bool in_path = false;
  cairo_path_t* path = nullptr;
  ~Player() {
    if (path) cairo_path_destroy(path);
  }

  // Within a path bracket the current path is kept, so that successive figures add up until
  // EndPath takes them.
  void Begin() {
    UseLogical();
    if (!in_path) cairo_new_path(cr_);
  }
  void StrokeAndFill(bool fill, bool stroke = true) {
    // Within a bracket the figure is only collected. Outside it the path is painted here and then
    // cleared.
    if (in_path) return;
    // The points were converted as they were added, so changing the matrix now does not move them;
    // it only makes the pen width and the dashes count in image pixels.
    cairo_identity_matrix(cr_);
    ++drawn;
    if (fill && st.brush.style != 1) {
      if (st.brush.style != 0) Simplified("metafile: patterned brush drawn solid");
      cairo_set_fill_rule(cr_, st.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_set_source_rgb(cr_, st.brush.color.r, st.brush.color.g, st.brush.color.b);
      // The path has to survive the fill, because the outline is stroked along the same one.
      cairo_fill_preserve(cr_);
    }
    // The low four bits of the style hold the line pattern, and 5 is the pen that draws nothing.
    if (stroke && (st.pen.style & 0xF) != 5) {
      cairo_set_source_rgb(cr_, st.pen.color.r, st.pen.color.g, st.pen.color.b);
      const double w = std::max(1.0, st.pen.width * DeviceScale());
      cairo_set_line_width(cr_, w);
      std::vector<double> dash;
      switch (st.pen.style & 0xF) {
        case 1:
          dash = {3 * w, w};
          break;
        case 2:
          dash = {w, w};
          break;
        case 3:
          dash = {3 * w, w, w, w};
          break;
        case 4:
          dash = {3 * w, w, w, w, w, w};
          break;
        default:
          break;
      }
      // This is called for solid pens as well: an empty list switches off the dashes of an earlier
      // pen.
      cairo_set_dash(cr_, dash.data(), static_cast<int>(dash.size()), 0);
      cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
  }

  void Poly(const std::vector<std::pair<double, double>>& pts, bool closed,
            bool continue_from_current = false) {
    if (pts.empty()) return;
    Begin();
    // When continuing, the figure starts at the current position and each point given is the end
    // of a line; otherwise the first point is the start.
    if (continue_from_current) {
      cairo_move_to(cr_, st.cur_x, st.cur_y);
      for (auto [x, y] : pts) cairo_line_to(cr_, x, y);
    } else {
      cairo_move_to(cr_, pts[0].first, pts[0].second);
      for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].first, pts[i].second);
    }
    if (closed) cairo_close_path(cr_);
    st.cur_x = pts.back().first;
    st.cur_y = pts.back().second;
    StrokeAndFill(closed);
  }
  void Bezier(const std::vector<std::pair<double, double>>& pts, bool continue_from_current) {
    if (pts.empty()) return;
    Begin();
    std::size_t i = 0;
    if (continue_from_current)
      cairo_move_to(cr_, st.cur_x, st.cur_y);
    else
      cairo_move_to(cr_, pts[0].first, pts[0].second), i = 1;
    // Each curve takes three points. Four points without continuation, or three with it, make one
    // curve; points left over at the end that do not fill a triple are not drawn.
    for (; i + 2 < pts.size(); i += 3)
      cairo_curve_to(cr_, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second,
                     pts[i + 2].first, pts[i + 2].second);
    st.cur_x = pts.back().first;
    st.cur_y = pts.back().second;
    StrokeAndFill(false);
  }
  void PolyPoly(const std::vector<std::vector<std::pair<double, double>>>& polys, bool closed) {
    // The polygons go into one path and are painted together, so the fill rule works across them:
    // under even-odd a polygon inside another leaves a hole.
    Begin();
    for (const auto& p : polys) {
      if (p.empty()) continue;
      cairo_move_to(cr_, p[0].first, p[0].second);
      for (std::size_t i = 1; i < p.size(); ++i) cairo_line_to(cr_, p[i].first, p[i].second);
      if (closed) cairo_close_path(cr_);
    }
    StrokeAndFill(closed);
  }
  void Rect(double l, double t, double r, double b, double rx = 0, double ry = 0) {
    Begin();
    if (rx <= 0 || ry <= 0) {
      cairo_rectangle(cr_, l, t, r - l, b - t);
    } else {
      // A radius is at most half the side: in a box 10 wide a radius of 8 becomes 5, so that the
      // corners meet and do not overlap.
      rx = std::min(rx, std::abs(r - l) / 2);
      ry = std::min(ry, std::abs(b - t) / 2);
      // The corners run from top left clockwise on the screen. Only the first starts a new figure;
      // Cairo joins the later arcs to it with the straight sides.
      Ellipse(l + rx, t + ry, rx, ry, M_PI, 1.5 * M_PI, true);
      Ellipse(r - rx, t + ry, rx, ry, 1.5 * M_PI, 2 * M_PI, false);
      Ellipse(r - rx, b - ry, rx, ry, 0, 0.5 * M_PI, false);
      Ellipse(l + rx, b - ry, rx, ry, 0.5 * M_PI, M_PI, false);
      cairo_close_path(cr_);
    }
    StrokeAndFill(true);
  }
  void Ellipse(double cx, double cy, double rx, double ry, double a0, double a1, bool new_sub) {
    // A radius of 0 adds nothing. Scaling by it would also put the Cairo context into its error
    // state.
    if (rx <= 0 || ry <= 0) return;
    if (new_sub) cairo_new_sub_path(cr_);
    // The ellipse is a unit circle under a temporary scale. The path is not part of what
    // cairo_save keeps, so the restore takes away the scale and leaves the arc.
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_arc(cr_, 0, 0, 1, a0, a1);
    cairo_restore(cr_);
  }
  void Oval(double l, double t, double r, double b) {
    Begin();
    Ellipse((l + r) / 2, (t + b) / 2, std::abs(r - l) / 2, std::abs(b - t) / 2, 0, 2 * M_PI, true);
    cairo_close_path(cr_);
    StrokeAndFill(true);
  }
  // Arc (0), chord (1) or pie (2) of the box from the start radial to the end
  // radial, counter-clockwise as the default arc direction runs.
  void ArcKind(double l, double t, double r, double b, double xs, double ys, double xe, double ye,
               int kind) {
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2,
                 ry = std::abs(b - t) / 2;
    if (rx <= 0 || ry <= 0) return;
    // The start and end points need not lie on the ellipse; dividing by the radii turns them into
    // angles on the unit circle. In the box 0, 0, 20, 10 the point (20, 5) gives 0 and (10, 0)
    // gives -90 degrees.
    const double a0 = std::atan2((ys - cy) / ry, (xs - cx) / rx),
                 a1 = std::atan2((ye - cy) / ry, (xe - cx) / rx);
    Begin();
    if (kind == 2) cairo_move_to(cr_, cx, cy);
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    // A pie goes from the centre to the start of the arc, and closing the path leads back to the
    // centre.
    if (kind == 2) cairo_line_to(cr_, std::cos(a0), std::sin(a0));
    // The angle must fall from start to end, so an end that is not below the start is lowered by a
    // full turn. Equal angles therefore draw the whole ellipse. As y grows downward, falling
    // angles run counter-clockwise on the screen.
    cairo_arc_negative(cr_, 0, 0, 1, a0, a1 >= a0 ? a1 - 2 * M_PI : a1);
    cairo_restore(cr_);
    if (kind != 0) cairo_close_path(cr_);
    StrokeAndFill(kind != 0);
  }
  void LineTo(double x, double y) {
    Begin();
    cairo_move_to(cr_, st.cur_x, st.cur_y);
    cairo_line_to(cr_, x, y);
    // The end becomes the current position, from which the next LineTo starts.
    st.cur_x = x;
    st.cur_y = y;
    StrokeAndFill(false);
  }

  // Text at a reference point, upright in the picture (a mirroring mapping
  // does not mirror letters), turned by the font's escapement.
  void Text(double x, double y, const std::string& utf8) {
    if (utf8.empty()) return;
    ++drawn;
    const Matrix m = Full();
    // The reference point is mapped by hand, so that the letters themselves can be drawn without
    // the mapping and its mirroring.
    const double px = m.a * x + m.c * y + m.e, py = m.b * x + m.d * y + m.f;
    // The length of the matrix's y column is the vertical scale, and it stays right when the world
    // is rotated.
    const double size = std::abs(st.font.height) * std::sqrt(std::abs(m.c * m.c + m.d * m.d));
    if (size <= 0.1) return;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_font_face_t* face = FontFaceFor(st.font.face, st.font.weight >= 600, st.font.italic);
    if (!face) {
      cairo_restore(cr_);
      return;
    }
    cairo_set_font_face(cr_, face);
    // The context holds its own reference now, so the one from FontFaceFor is given up here.
    cairo_font_face_destroy(face);
    // A positive height is the cell's; the letters are about four fifths of it.
    cairo_set_font_size(cr_, st.font.height > 0 ? size * 0.8 : size);
    cairo_translate(cr_, px, py);
    // Cairo's positive angles turn clockwise here because y grows downward, hence the minus sign.
    // An escapement of 900 is 90 degrees and makes the text run upward.
    cairo_rotate(cr_, -st.font.escapement / 10 * M_PI / 180);
    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(cr_, utf8.c_str(), &te);
    cairo_font_extents(cr_, &fe);
    double dx = 0, dy = 0;
    // The two masks pick out horizontal and vertical alignment. Horizontally 0 is left, 2 right
    // and 6 centred; vertically 0 is top, 8 bottom, and 24 the baseline, which needs no shift. The
    // shifts apply after the rotation, so they follow the turned line.
    const int h = st.text_align & 6, v = st.text_align & 24;
    if (h == 6)
      dx = -te.x_advance / 2;
    else if (h == 2)
      dx = -te.x_advance;
    if (v == 0)
      dy = fe.ascent;  // TA_TOP
    else if (v == 8)
      dy = -fe.descent;  // TA_BOTTOM
    cairo_set_source_rgb(cr_, st.text.r, st.text.g, st.text.b);
    cairo_move_to(cr_, dx, dy);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
  }

  void Bitmap(double x, double y, double w, double h, double sx, double sy, double sw, double sh,
              std::size_t bmi, std::size_t bmi_size, std::size_t bits, std::size_t bits_size,
              std::uint32_t rop) {
    // These operations need no source bitmap, and a record without one is treated alike: the
    // target is filled with the current brush, or with black or white. The pen is set to none
    // meanwhile so that Rect draws no outline, and both are put back.
    if (rop == 0x00F00021 || rop == 0x00000042 || rop == 0x00FF0062 ||
        bmi_size == 0) {  // PATCOPY, BLACKNESS, WHITENESS
      const Brush keep = st.brush;
      if (rop == 0x00000042) st.brush = Brush{0, {0, 0, 0}};
      if (rop == 0x00FF0062) st.brush = Brush{0, {1, 1, 1}};
      const Pen pen = st.pen;
      st.pen.style = 5;
      Rect(x, y, x + w, y + h);
      st.pen = pen;
      st.brush = keep;
      return;
    }
    if (rop != 0x00CC0020)
      Simplified("metafile: a bitmap's raster operation drawn as a plain copy");
    cairo_surface_t* img = DibSurface(in_, bmi, bmi_size, bits, bits_size);
    if (!img) {
      Simplified("metafile: a bitmap in a form not read is left out");
      return;
    }
    ++drawn;
    // A source size of 0 stands for the whole bitmap.
    if (sw == 0) sw = cairo_image_surface_get_width(img);
    if (sh == 0) sh = cairo_image_surface_get_height(img);
    UseLogical();
    cairo_save(cr_);
    // Puts source pixel (sx, sy) at (x, y). With x 10, w 100, sx 5 and sw 50 the scale is 2, so
    // source column 5 lands at 10 and column 55 at 110.
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, w / sw, h / sh);
    cairo_translate(cr_, -sx, -sy);
    cairo_set_source_surface(cr_, img, 0, 0);
    // Enlarged pixel by pixel, as the stretch modes of such pictures do.
    const Matrix m = Full();
    const bool enlarged = std::abs(w / sw) * std::sqrt(std::abs(m.a * m.d - m.b * m.c)) > 1;
    cairo_pattern_set_filter(cairo_get_source(cr_),
                             enlarged ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // The rectangle is in source pixels and cuts the drawing down to the part asked for.
    cairo_rectangle(cr_, sx, sy, sw, sh);
    cairo_fill(cr_);
    cairo_restore(cr_);
    // Gives up only this function's reference to the image.
    cairo_surface_destroy(img);
  }

  void Save() {
    saved.push_back(st);
    cairo_save(cr_);
  }
  void Restore(int which) {
    // Negative: relative to the latest; positive: that many from the first.
    int n = which < 0 ? -which : static_cast<int>(saved.size()) - which + 1;
    // After three saves, -1 undoes the latest alone, while 1 undoes 3 - 1 + 1 = 3 and so returns
    // to the first. A number beyond what was saved stops when the stack is empty.
    while (n-- > 0 && !saved.empty()) {
      st = saved.back();
      saved.pop_back();
      cairo_restore(cr_);
    }
  }
  void ClipRect(double l, double t, double r, double b) {
    UseLogical();
    cairo_new_path(cr_);
    cairo_rectangle(cr_, l, t, r - l, b - t);
    cairo_identity_matrix(cr_);
    // Cairo intersects the new clip with the present one, so clips only shrink until Restore or
    // ResetClip.
    cairo_clip(cr_);
  }
  void ResetClip() { cairo_reset_clip(cr_); }

  // The object is copied into the state, so deleting it from the table later does not change what
  // is being drawn with. An empty object, as WMF palettes and regions leave, selects nothing.
  void Select(const Object& o) {
    if (auto* p = std::get_if<Pen>(&o))
      st.pen = *p;
    else if (auto* b = std::get_if<Brush>(&o))
      st.brush = *b;
    else if (auto* f = std::get_if<Font>(&o))
      st.font = *f;
  }

  // Path brackets.
  void CloseFigure() {
    if (in_path) cairo_close_path(cr_);
  }
  void BeginPath() {
    in_path = true;
    UseLogical();
    cairo_new_path(cr_);
  }
  void EndPath() {
    in_path = false;
    // The copy is taken under the identity, so it holds image pixels, and later changes of the
    // mapping do not move it.
    cairo_identity_matrix(cr_);
    if (path) cairo_path_destroy(path);
    path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
  }
  void DrawPath(bool fill, bool stroke) {
    if (!path) return;
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    // The copy is appended and kept, so the same path can still be used again until the next
    // EndPath replaces it.
    cairo_append_path(cr_, path);
    StrokeAndFill(fill, stroke);
  }
  void ClipPath() {
    if (!path) return;
    cairo_identity_matrix(cr_);
    cairo_new_path(cr_);
    cairo_append_path(cr_, path);
    cairo_clip(cr_);
  }

  int drawn = 0;
  // The 96 dpi default is replaced by PlayMetafile before playing; Page uses it for the metric and
  // English modes.
  double device_per_mm_ = 96 / 25.4;
  const Bytes& in_;

 private:
  cairo_t* cr_;
  Matrix to_image_;
  std::set<std::string> said_;
};

std::string Utf16Text(const Bytes& in, std::size_t off, std::size_t chars) {
  std::u16string s;
  // Stops at the end of the data, so a count that is too large gives a shorter text.
  for (std::size_t i = 0; i < chars && in.Has(off + 2 * i, 2); ++i)
    s.push_back(static_cast<char16_t>(in.U16(off + 2 * i)));
  return plx::Utf16ToUtf8(s);
}
std::string AnsiText(const Bytes& in, std::size_t off, std::size_t chars) {
  std::string s;
  for (std::size_t i = 0; i < chars && in.Has(off + i, 1); ++i)
    s.push_back(static_cast<char>(in.U8(off + i)));
  return plx::FromAnsi(s);
}

// ---- EMF -----------------------------------------------------------------------------

struct EmfFrame {
  double left = 0, top = 0, width = 0, height = 0;  // device pixels
  double device_per_mm = 96 / 25.4;
};

std::optional<EmfFrame> EmfFrameOf(const Bytes& in) {
  // The short reads return 0, so data too small for a header fails one of these tests without a
  // check of its own.
  if (in.U32(0) != 1 || in.U32(40) != kEmfSignature || in.U32(4) < 88 || !in.Has(0, in.U32(4)))
    return std::nullopt;
  const double dev_w = in.I32(72), dev_h = in.I32(76), mm_w = in.I32(80), mm_h = in.I32(84);
  // Dividing device pixels by millimetres gives the device's resolution: 1920 pixels on 508 mm are
  // about 3.78 per mm. A frame 2540 units wide is 25.4 mm and so 96 pixels.
  const double px_per_mm_x = dev_w > 0 && mm_w > 0 ? dev_w / mm_w : 96 / 25.4;
  const double px_per_mm_y = dev_h > 0 && mm_h > 0 ? dev_h / mm_h : 96 / 25.4;
  EmfFrame f;
  f.device_per_mm = px_per_mm_x;
  // The frame, in hundredths of a millimetre, inclusive.
  const double l = in.I32(24), t = in.I32(28), r = in.I32(32), b = in.I32(36);
  f.left = l / 100 * px_per_mm_x;
  f.top = t / 100 * px_per_mm_y;
  f.width = (r - l) / 100 * px_per_mm_x;
  f.height = (b - t) / 100 * px_per_mm_y;
  if (f.width <= 0 || f.height <= 0) {
    // No frame: the bounds in device units.
    f.left = in.I32(8);
    f.top = in.I32(12);
    // The bounds name the last pixel itself, so 0 to 99 is a width of 100.
    f.width = in.I32(16) - f.left + 1;
    f.height = in.I32(20) - f.top + 1;
  }
  if (!(f.width > 0 && f.height > 0)) return std::nullopt;
  return f;
}

std::vector<std::pair<double, double>> Points(const Bytes& in, std::size_t off, std::uint32_t n,
                                              bool small) {
  std::vector<std::pair<double, double>> pts;
  const std::size_t each = small ? 4 : 8;
  // Points come back complete or not at all. An empty list is skipped by Poly and Bezier, so a
  // false count costs only its own figure.
  if (!in.Has(off, static_cast<std::size_t>(n) * each)) return pts;
  pts.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t p = off + i * each;
    pts.emplace_back(small ? in.I16(p) : in.I32(p), small ? in.I16(p + 2) : in.I32(p + 4));
  }
  return pts;
}

void PlayEmf(Player& pl, const Bytes& in) {
  bool emf_plus = false;
  std::size_t off = 0;
  // Playback ends at the end record, at the first damaged record, when the bytes run out, or after
  // two million records; what was drawn before then stays.
  for (int guard = 0; guard < 2000000 && in.Has(off, 8); ++guard) {
    const std::uint32_t type = in.U32(off), size = in.U32(off + 4);
    // A size under 8 would not move past the record's own head, and 0 would repeat the same
    // record.
    if (size < 8 || size % 4 || !in.Has(off, size)) break;
    // The fields start here, after the type and size. Offsets stored inside records, such as those
    // of strings and bitmaps, count from off instead.
    const std::size_t r = off + 8;
    auto rect = [&](std::size_t o) {
      return std::array<double, 4>{double(in.I32(o)), double(in.I32(o + 4)), double(in.I32(o + 8)),
                                   double(in.I32(o + 12))};
    };
    State& st = pl.st;
    switch (type) {
      case 14:
        return;  // EOF
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 85:
      case 86:
      case 87:
      case 88:
      case 89: {
        // Types 85 to 89 are types 2 to 6 with 16-bit points. Type 86 less 83 is 3, a polygon like
        // type 3.
        const bool small = type >= 85;
        const int kind = small ? static_cast<int>(type) - 83
                               : static_cast<int>(type);  // 2 bezier … 6 polylineto
        // The 16 bytes before the count hold the figure's bounds, which are not needed for
        // drawing.
        const auto pts = Points(in, r + 20, in.U32(r + 16), small);
        if (kind == 2)
          pl.Bezier(pts, false);
        else if (kind == 5)
          pl.Bezier(pts, true);
        else
          pl.Poly(pts, kind == 3, kind == 6);
        break;
      }
      case 7:
      case 8:
      case 90:
      case 91: {
        const bool small = type >= 90;
        const std::uint32_t polys = in.U32(r + 16), total = in.U32(r + 20);
        // The break leaves the switch, so a record with absurd counts is passed over and playback
        // goes on.
        if (polys > 100000 || total > 10000000) break;
        std::size_t p = r + 24 + 4 * static_cast<std::size_t>(polys);
        const auto all = Points(in, p, total, small);
        std::vector<std::vector<std::pair<double, double>>> list;
        std::size_t at = 0;
        for (std::uint32_t i = 0; i < polys && !all.empty(); ++i) {
          // Each count is cut to the points that remain: counts of 4 and 5 with 8 points in total
          // give 4 and 4, and the iterators stay within the list.
          const std::size_t n = std::min<std::size_t>(in.U32(r + 24 + 4 * i), all.size() - at);
          list.emplace_back(all.begin() + static_cast<long>(at),
                            all.begin() + static_cast<long>(at + n));
          at += n;
        }
        pl.PolyPoly(list, type == 8 || type == 91);
        break;
      }
      case 9:
        st.win_w = in.I32(r);
        st.win_h = in.I32(r + 4);
        st.win_ext_set = true;
        break;
      case 10:
        st.win_x = in.I32(r);
        st.win_y = in.I32(r + 4);
        break;
      case 11:
        st.vp_w = in.I32(r);
        st.vp_h = in.I32(r + 4);
        st.vp_ext_set = true;
        break;
      case 12:
        st.vp_x = in.I32(r);
        st.vp_y = in.I32(r + 4);
        break;
      case 17:
        st.map_mode = static_cast<int>(in.U32(r));
        break;
      case 19:
        // 2 selects the winding rule; other values give even-odd.
        st.winding = in.U32(r) == 2;
        break;
      case 22:
        st.text_align = static_cast<int>(in.U32(r));
        break;
      case 24:
        st.text = Color::Ref(in.U32(r));
        break;
      case 27:
        st.cur_x = in.I32(r);
        st.cur_y = in.I32(r + 4);
        break;
      case 30: {
        const auto b = rect(r);
        pl.ClipRect(b[0], b[1], b[2], b[3]);
        break;
      }
      case 33:
        pl.Save();
        break;
      case 34:
        pl.Restore(in.I32(r));
        break;
      case 35:
        st.world = {in.F32(r),      in.F32(r + 4),  in.F32(r + 8),
                    in.F32(r + 12), in.F32(r + 16), in.F32(r + 20)};
        break;
      case 36: {
        const Matrix x{in.F32(r),      in.F32(r + 4),  in.F32(r + 8),
                       in.F32(r + 12), in.F32(r + 16), in.F32(r + 20)};
        // Mode 1 resets the world matrix, 2 applies the new one before it, 3 applies it after, and
        // 4 replaces it.
        const std::uint32_t mode = in.U32(r + 24);
        if (mode == 1)
          st.world = {};
        else if (mode == 2)
          st.world = x.Then(st.world);
        else if (mode == 3)
          st.world = st.world.Then(x);
        else if (mode == 4)
          st.world = x;
        break;
      }
      case 37: {
        const std::uint32_t i = in.U32(r);
        // The high bit marks a stock object. An index that is not in the table leaves the state as
        // it was.
        if (i & 0x80000000)
          pl.Select(StockObject(i));
        else if (auto it = pl.objects.find(i); it != pl.objects.end())
          pl.Select(it->second);
        break;
      }
      case 38:
        pl.objects[in.U32(r)] =
            Pen{static_cast<int>(in.U32(r + 4)), double(in.I32(r + 8)), Color::Ref(in.U32(r + 16))};
        break;
      case 95:
        // The extended pen has four fields on its bitmap between the index and the style, hence
        // the larger offsets than in the plain pen record.
        pl.objects[in.U32(r)] = Pen{static_cast<int>(in.U32(r + 20)), double(in.U32(r + 24)),
                                    Color::Ref(in.U32(r + 32))};
        break;
      case 39:
        pl.objects[in.U32(r)] = Brush{static_cast<int>(in.U32(r + 4)), Color::Ref(in.U32(r + 8))};
        break;
      case 93:
      case 94:
        // Pattern brushes become mid grey. Style 3 is neither solid nor empty, so StrokeAndFill
        // adds its note when one is used.
        pl.objects[in.U32(r)] = Brush{3, {0.5, 0.5, 0.5}};
        break;
      case 40:
        pl.objects.erase(in.U32(r));
        break;
      case 42: {
        const auto b = rect(r);
        pl.Oval(b[0], b[1], b[2], b[3]);
        break;
      }
      case 43: {
        const auto b = rect(r);
        pl.Rect(b[0], b[1], b[2], b[3]);
        break;
      }
      case 44: {
        const auto b = rect(r);
        // The record gives the full width and height of the corner ellipse, while Rect takes
        // radii.
        pl.Rect(b[0], b[1], b[2], b[3], in.I32(r + 16) / 2.0, in.I32(r + 20) / 2.0);
        break;
      }
      case 45:
      case 46:
      case 47: {
        const auto b = rect(r);
        // Types 45, 46 and 47 become the kinds 0, 1 and 2, that is arc, chord and pie.
        pl.ArcKind(b[0], b[1], b[2], b[3], in.I32(r + 16), in.I32(r + 20), in.I32(r + 24),
                   in.I32(r + 28), static_cast<int>(type) - 45);
        break;
      }
      case 54:
        pl.LineTo(in.I32(r), in.I32(r + 4));
        break;
      case 59:
        pl.BeginPath();
        break;
      case 60:
        pl.EndPath();
        break;
      case 61:
        pl.CloseFigure();
        break;
      case 62:
        pl.DrawPath(true, false);
        break;
      case 63:
        pl.DrawPath(true, true);
        break;
      case 64:
        pl.DrawPath(false, true);
        break;
      case 67:
        pl.ClipPath();
        break;
      case 68:
        // Dropping the bracket is enough, because the next figure outside one starts a new path in
        // Begin.
        pl.in_path = false;
        break;
      case 70:
        if (in.Has(r + 4, 4) && in.U32(r + 4) == 0x2B464D45) emf_plus = true;  // "EMF+"
        break;
      case 75:
        if (in.U32(r) == 0 && in.U32(r + 4) == 5)
          pl.ResetClip();  // RGN_COPY of no region
        else
          pl.Simplified("metafile: a clipping region left out");
        break;
      case 76:
      case 77:
      case 81: {
        if (type == 81) {
          // In this record the target size stands at the end, after the source rectangle, the
          // offsets and the raster operation.
          pl.Bitmap(in.I32(r + 16), in.I32(r + 20), in.I32(r + 64), in.I32(r + 68), in.I32(r + 24),
                    in.I32(r + 28), in.I32(r + 32), in.I32(r + 36), off + in.U32(r + 40),
                    in.U32(r + 44), off + in.U32(r + 48), in.U32(r + 52), in.U32(r + 60));
        } else {
          // Type 76 has no source size, so the target's own size is used and the bitmap is not
          // stretched; type 77 carries one.
          const double sw = type == 77 ? in.I32(r + 92) : in.I32(r + 24),
                       sh = type == 77 ? in.I32(r + 96) : in.I32(r + 28);
          pl.Bitmap(in.I32(r + 16), in.I32(r + 20), in.I32(r + 24), in.I32(r + 28), in.I32(r + 36),
                    in.I32(r + 40), sw, sh, off + in.U32(r + 76), in.U32(r + 80),
                    off + in.U32(r + 84), in.U32(r + 88), in.U32(r + 32));
        }
        break;
      }
      case 82: {
        Font f;
        f.height = in.I32(r + 4);
        f.escapement = in.I32(r + 12);
        f.weight = in.I32(r + 20);
        f.italic = in.U8(r + 24) != 0;
        // The name field is 32 characters long and filled up behind its terminator, so it is cut
        // at the first zero.
        f.face = Utf16Text(in, r + 32, 32);
        if (const auto z = f.face.find('\0'); z != std::string::npos) f.face.resize(z);
        if (f.face.empty()) f.face = "Arial";
        pl.objects[in.U32(r)] = f;
        break;
      }
      case 83:
      case 84: {
        // The text part follows 16 bytes of bounds, the graphics mode and two scales. It begins
        // with the reference point, then the character count and the string's offset.
        const std::size_t t = r + 28;  // EMRTEXT
        const std::uint32_t n = std::min<std::uint32_t>(in.U32(t + 8), 100000);
        const std::size_t str = off + in.U32(t + 12);
        const std::string text = type == 84 ? Utf16Text(in, str, n) : AnsiText(in, str, n);
        double x = in.I32(t), y = in.I32(t + 4);
        if (st.text_align & 1) x = st.cur_x, y = st.cur_y;  // TA_UPDATECP
        pl.Text(x, y, text);
        break;
      }
      case 26:
      case 29:
        pl.Simplified("metafile: a clipping region left out");
        break;
      default:
        break;
    }
    off += size;
  }
  if (emf_plus && pl.drawn == 0)
    pl.Simplified("metafile: drawing records of the newer form left out");
}

// ---- WMF -----------------------------------------------------------------------------

struct WmfStart {
  std::size_t records = 0;  // offset of the first record
  double left = 0, top = 0, width = 0, height = 0, per_inch = 1440;
  bool placeable = false;
};

std::optional<WmfStart> WmfStartOf(const Bytes& in) {
  WmfStart w;
  std::size_t h = 0;
  if (in.U32(0) == kPlaceableKey) {
    w.placeable = true;
    w.left = in.I16(6);
    w.top = in.I16(8);
    w.width = in.I16(10) - w.left;
    w.height = in.I16(12) - w.top;
    // Units per inch of 0 would lead to a division by zero in PlayMetafile, so 1440 is used then.
    w.per_inch = in.U16(14) ? in.U16(14) : 1440;
    h = 22;
  }
  const std::uint16_t type = in.U16(h), header_words = in.U16(h + 2);
  // The standard header is 9 words, or 18 bytes, so the records start at 18, or at 40 behind a
  // placeable header.
  if ((type != 1 && type != 2) || header_words != 9) return std::nullopt;
  w.records = h + 18;
  return w;
}

void PlayWmf(Player& pl, const Bytes& in, std::size_t off) {
  // WMF records do not name the slot of a new object: it takes the lowest free one, and later
  // records refer to that number. After a pen in 0 and a brush in 1, deleting 0 gives the next
  // object slot 0.
  std::vector<bool> used;  // object slots
  auto add = [&](Object o) {
    std::size_t i = 0;
    while (i < used.size() && used[i]) ++i;
    if (i == used.size()) used.push_back(true);
    used[i] = true;
    pl.objects[static_cast<std::uint32_t>(i)] = std::move(o);
  };
  for (int guard = 0; guard < 2000000 && in.Has(off, 6); ++guard) {
    // WMF counts record sizes in 16-bit words, the head of three words included.
    const std::size_t size = static_cast<std::size_t>(in.U32(off)) * 2;
    const std::uint16_t fn = in.U16(off + 4);
    if (size < 6 || !in.Has(off, size)) break;
    const std::size_t p = off + 6;
    // Reads parameter number i, a signed word. Most records store their parameters in reverse, y
    // before x and bottom before top, which is why the indexes below run downward.
    auto w = [&](int i) { return double(in.I16(p + 2 * static_cast<std::size_t>(i))); };
    State& st = pl.st;
    switch (fn) {
      case 0x0000:
        return;
      case 0x020B:
        st.win_y = w(0);
        st.win_x = w(1);
        break;
      case 0x020C:
        st.win_h = w(0);
        st.win_w = w(1);
        st.win_ext_set = true;
        break;
      case 0x0106:
        st.winding = in.U16(p) == 2;
        break;
      case 0x0209:
        st.text = Color::Ref(in.U32(p));
        break;
      case 0x012E:
        st.text_align = in.U16(p);
        break;
      case 0x0214:
        st.cur_y = w(0);
        st.cur_x = w(1);
        break;
      case 0x0213:
        pl.LineTo(w(1), w(0));
        break;
      case 0x041B:
        pl.Rect(w(3), w(2), w(1), w(0));
        break;
      case 0x061C:
        pl.Rect(w(5), w(4), w(3), w(2), w(1) / 2, w(0) / 2);
        break;
      case 0x0418:
        pl.Oval(w(3), w(2), w(1), w(0));
        break;
      case 0x0817:
      case 0x0830:
      case 0x081A:
        pl.ArcKind(w(7), w(6), w(5), w(4), w(3), w(2), w(1), w(0),
                   fn == 0x0817   ? 0
                   : fn == 0x0830 ? 1
                                  : 2);
        break;
      case 0x0324:
      case 0x0325: {
        const int n = in.I16(p);
        std::vector<std::pair<double, double>> pts;
        // Point lists, unlike the other parameters, have x before y. A negative count gives an
        // empty list, which Poly skips.
        for (int i = 0; i < n && in.Has(p + 2 + 4 * static_cast<std::size_t>(i), 4); ++i)
          pts.emplace_back(w(1 + 2 * i), w(2 + 2 * i));
        pl.Poly(pts, fn == 0x0324);
        break;
      }
      case 0x0538: {
        const int polys = in.I16(p);
        std::vector<std::vector<std::pair<double, double>>> list;
        // Here at counts words: the points begin after the polygon count and the list of counts.
        // With two polygons of 4 and 3 points they start at words 3 and 11.
        int at = 1 + polys;
        for (int k = 0; k < polys && at < 1000000; ++k) {
          const int n = in.I16(p + 2 + 2 * static_cast<std::size_t>(k));
          std::vector<std::pair<double, double>> pts;
          for (int i = 0; i < n && in.Has(p + 2 * static_cast<std::size_t>(at + 2 * i), 4); ++i)
            pts.emplace_back(w(at + 2 * i), w(at + 2 * i + 1));
          at += 2 * std::max(n, 0);
          list.push_back(std::move(pts));
        }
        pl.PolyPoly(list, true);
        break;
      }
      case 0x02FA:
        add(Pen{in.U16(p), w(1), Color::Ref(in.U32(p + 6))});
        break;
      case 0x02FC:
        add(Brush{in.U16(p), Color::Ref(in.U32(p + 2))});
        break;
      case 0x0142:
        add(Brush{3, {0.5, 0.5, 0.5}});
        break;
      case 0x02FB: {
        Font f;
        f.height = w(0);
        f.escapement = w(2);
        f.weight = w(4);
        f.italic = in.U8(p + 10) != 0;
        // The name is as long as the record makes it, at most 32 bytes; 24 is the head of 6 bytes
        // and the 18 bytes of fields before the name.
        f.face = AnsiText(in, p + 18, std::min<std::size_t>(32, size > 24 ? size - 24 : 0));
        if (const auto z = f.face.find('\0'); z != std::string::npos) f.face.resize(z);
        if (f.face.empty()) f.face = "Arial";
        add(f);
        break;
      }
      case 0x00F7:
      case 0x06FF:
        // The slot must be taken even though nothing is drawn with it, or the numbers of later
        // objects would be off by one.
        add(std::monostate{});
        break;  // palettes and regions hold a slot
      case 0x012D:
        if (auto it = pl.objects.find(in.U16(p)); it != pl.objects.end()) pl.Select(it->second);
        break;
      case 0x01F0: {
        const std::uint16_t i = in.U16(p);
        pl.objects.erase(i);
        // Frees the number for the next object that is created.
        if (i < used.size()) used[i] = false;
        break;
      }
      case 0x001E:
        pl.Save();
        break;
      case 0x0127:
        pl.Restore(in.I16(p));
        break;
      case 0x0416:
        pl.ClipRect(w(3), w(2), w(1), w(0));
        break;
      case 0x0521: {
        const int n = in.I16(p);
        // The string is padded to an even length and the position follows it: 5 characters take 6
        // bytes.
        const std::size_t str = p + 2,
                          after = str + ((static_cast<std::size_t>(std::max(n, 0)) + 1) &
                                         ~std::size_t{1});
        double y = in.I16(after), x = in.I16(after + 2);
        if (st.text_align & 1) x = st.cur_x, y = st.cur_y;
        pl.Text(x, y, AnsiText(in, str, static_cast<std::size_t>(std::max(n, 0))));
        break;
      }
      case 0x0A32: {
        double y = w(0), x = w(1);
        const int n = in.I16(p + 4);
        const std::uint16_t options = in.U16(p + 6);
        // When either of these option bits is set, a rectangle of four words stands before the
        // string.
        const std::size_t str = p + 8 + ((options & 6) ? 8 : 0);
        if (st.text_align & 1) x = st.cur_x, y = st.cur_y;
        pl.Text(x, y, AnsiText(in, str, static_cast<std::size_t>(std::max(n, 0))));
        break;
      }
      case 0x0F43:  // STRETCHDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
        // The bitmap is packed into the record, so the bits are passed as 0, 0 and DibSurface
        // finds them behind the header and colours.
        pl.Bitmap(w(10), w(9), w(8), w(7), w(6), w(5), w(4), w(3), p + 22, size - 28, 0, 0,
                  in.U32(p));
        break;
      case 0x0B41:  // DIBSTRETCHBLT: rop, srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
        // The DIB starts after 6 + 20 bytes. A record that ends there gives a size of 0, which
        // Bitmap draws as a brush fill.
        pl.Bitmap(w(9), w(8), w(7), w(6), w(5), w(4), w(3), w(2), p + 20, size > 26 ? size - 26 : 0,
                  0, 0, in.U32(p));
        break;
      case 0x0940:  // DIBBITBLT: rop, ySrc, xSrc, height, width, yDst, xDst, DIB
        // One width and height serve for target and source alike, so the bitmap keeps its size.
        pl.Bitmap(w(7), w(6), w(5), w(4), w(3), w(2), w(5), w(4), p + 16, size > 22 ? size - 22 : 0,
                  0, 0, in.U32(p));
        break;
      default:
        break;
    }
    off += size;
  }
}

}  // namespace

// Looks at the headers only, so bytes that pass may still have damaged records or an empty frame
// and fail in PlayMetafile.
bool IsMetafile(std::string_view bytes) {
  const Bytes in{bytes};
  if (EmfFrameOf(in)) return true;
  return WmfStartOf(in).has_value();
}

plx::Result<Played> PlayMetafile(std::string_view bytes, double scale, int max_side) {
  const Bytes in{bytes};
  double left = 0, top = 0, width = 0, height = 0, device_per_mm = 96 / 25.4, to_pixels = 1;
  std::optional<WmfStart> wmf;
  if (auto f = EmfFrameOf(in)) {
    left = f->left;
    top = f->top;
    width = f->width;
    height = f->height;
    device_per_mm = f->device_per_mm;
    // A device with 7.56 pixels per mm has twice the density of 96 dpi, so the factor is 0.5.
    to_pixels = 96 / 25.4 / device_per_mm;  // device pixels to 96-dpi pixels
  } else if ((wmf = WmfStartOf(in))) {
    if (wmf->placeable) {
      left = wmf->left;
      top = wmf->top;
      width = wmf->width;
      height = wmf->height;
      // At 1440 units per inch a width of 1440 becomes 96 pixels.
      to_pixels = 96 / wmf->per_inch;
    }
    // A plain WMF (or an empty frame) shows its window.
    if (!(std::abs(width) > 0 && std::abs(height) > 0)) {
      // Searches the records ahead of playback, because the image must be sized before anything is
      // drawn. When there are several window records the last of each kind counts.
      for (std::size_t off = wmf->records; in.Has(off, 6);) {
        const std::size_t size = static_cast<std::size_t>(in.U32(off)) * 2;
        if (size < 6) break;
        if (in.U16(off + 4) == 0x020B) top = in.I16(off + 6), left = in.I16(off + 8);
        if (in.U16(off + 4) == 0x020C) height = in.I16(off + 6), width = in.I16(off + 8);
        off += size;
      }
      to_pixels = 96.0 / 1440;
    }
  } else {
    return plx::Failure{"not a metafile"};
  }
  if (!(std::abs(width) > 0 && std::abs(height) > 0))
    return plx::Failure{"the metafile's frame is empty"};
  double px = std::abs(width) * to_pixels * scale, py = std::abs(height) * to_pixels * scale;
  // Only ever shrinks, and by the same factor both ways: 3000 x 1500 with a limit of 1000 becomes
  // 1000 x 500.
  const double fit = std::min({1.0, max_side / px, max_side / py});
  // A very thin frame still gets one pixel.
  const int pw = std::max(1, static_cast<int>(std::lround(px * fit))),
            ph = std::max(1, static_cast<int>(std::lround(py * fit)));

  // The image starts fully transparent and stays so wherever the metafile paints nothing.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(surface);
  // Frame units (EMF device pixels, WMF logical units) to the picture.
  const double sx = pw / width, sy = ph / height;
  Player player(in, cr, Matrix{sx, 0, 0, sy, -left * sx, -top * sy});
  player.device_per_mm_ = device_per_mm;
  if (wmf) {
    // WMF coordinates are logical: the window maps onto the frame.
    player.st.map_mode = 8;
    // With window and viewport equal the page mapping changes nothing at first. Once a record sets
    // another window, that one is stretched onto the same frame.
    player.st.win_x = player.st.vp_x = left;
    player.st.win_y = player.st.vp_y = top;
    player.st.win_w = player.st.vp_w = width;
    player.st.win_h = player.st.vp_h = height;
    PlayWmf(player, in, wmf->records);
  } else {
    PlayEmf(player, in);
  }
  // The player is still alive here, but its destructor only frees the copied path and does not
  // need the context.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Played out;
  out.width = pw;
  out.height = ph;
  out.rgba.resize(static_cast<std::size_t>(pw) * ph * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      std::uint32_t v;
      std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x),
                  4);
      const std::uint8_t a = v >> 24;
      // Cairo stores colours multiplied by alpha, and this divides it out again with rounding:
      // alpha 128 and a stored 64 give (64 * 255 + 64) / 128 = 128. Where alpha is 0 the colour
      // becomes 0, which also avoids dividing by it.
      auto un = [&](int shift) {
        const int c = (v >> shift) & 0xFF;
        return static_cast<std::uint8_t>(a ? std::min(255, (c * 255 + a / 2) / a) : 0);
      };
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * pw + x) * 4];
      o[0] = un(16);
      o[1] = un(8);
      o[2] = un(0);
      o[3] = a;
    }
  cairo_surface_destroy(surface);
  out.simplified = std::move(player.simplified);
  return out;
}

}  // namespace plx::emf
