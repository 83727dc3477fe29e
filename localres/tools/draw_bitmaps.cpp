// Draws the localisation library's pictures with Cairo and writes them as
// device-independent bitmaps into a C++ source the library compiles:
//
//   plx-localres-bitmaps OUT.cpp [FOLDER]
//
// FOLDER, when given, also receives each picture as NNN.bmp to look at.
// Buttons come in threes (pressed, disabled, normal); every picture has 24
// bits per pixel except the zip folder (155), which has 8 and a palette. The
// icons are drawn on the classic button-face grey, which a program showing
// them may treat as transparent (it is the colour of their top-left pixel).
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Components run from 0 to 1, as Cairo takes them.
struct Rgb {
  double r, g, b;
};

// Takes 0xRRGGBB: 0xC0C0C0 gives 192 / 255, about 0.753, for each component.
Rgb Hex(unsigned v) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

void Set(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void FillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
  Set(cr, c);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// Cairo centres a stroke on its path, so the path is moved in by half the width and the frame
// stays inside the box. At x = 0 and width 1 the path runs at 0.5 and fills exactly pixel column
// 0.
void StrokeRect(cairo_t* cr, double x, double y, double w, double h, Rgb c, double width = 1) {
  Set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_rectangle(cr, x + width / 2, y + width / 2, w - width, h - width);
  cairo_stroke(cr);
}

// Coordinates are used as given, with no half-pixel shift. For a crisp line one pixel wide,
// callers pass centres such as 1.5, which covers row 1; a whole number would blur across two rows.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width = 1) {
  Set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

void VerticalGradient(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom) {
  // The gradient runs in the drawing's coordinates, not the box's, so it must start at y and end
  // at y + h for the box to show both end colours.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  // The context keeps its own reference to the pattern; this drops only the one made here.
  cairo_pattern_destroy(p);
}

// Centred text in a box.
void Text(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size,
          Rgb c, bool bold = true) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  // The advance is measured at full size, before scaling, and gives the squeeze factor. In a box
  // 37 wide, text advancing 40 is scaled by 33 / 40 = 0.825 and keeps two pixels free on each
  // side.
  cairo_text_extents(cr, text.c_str(), &e);
  // Narrow boxes squeeze the text rather than cutting it.
  const double scale = e.x_advance > w - 4 ? (w - 4) / e.x_advance : 1.0;
  cairo_save(cr);
  // The origin moves to the text's left end on its baseline, half the text height below the box's
  // middle. It must precede the scale, or the offset itself would be squeezed.
  cairo_translate(cr, x + (w - e.x_advance * scale) / 2, y + (h + e.height) / 2 - 0.5);
  cairo_scale(cr, scale, 1);
  cairo_move_to(cr, 0, 0);
  Set(cr, c);
  cairo_show_text(cr, text.c_str());
  // Undoes the move and the squeeze, so later drawing is back in picture coordinates.
  cairo_restore(cr);
}

enum class State { kPressed, kDisabled, kNormal };

// A raised (or, pressed, sunken) button face with its caption.
void BevelButton(cairo_t* cr, int w, int h, State state, const std::string& caption, double size) {
  // The pressed face differs in three ways: a darker gradient, swapped edge colours and a caption
  // moved one pixel right and down.
  const bool pressed = state == State::kPressed;
  if (pressed) {
    VerticalGradient(cr, 0, 0, w, h, Hex(0x8E9CAD), Hex(0xAEB9C6));
  } else {
    VerticalGradient(cr, 0, 0, w, h, Hex(0xEEF2F6), Hex(0xC2CCD7));
  }
  const Rgb light = Hex(0xFFFFFF), dark = Hex(0x4D5B6B), frame = Hex(0x26303B);
  StrokeRect(cr, 0, 0, w, h, frame);
  // Light on the top and left edges reads as raised; swapping the two colours makes the same lines
  // read as sunken.
  const Rgb topLeft = pressed ? dark : light, bottomRight = pressed ? light : dark;
  // The four edges lie one pixel in from the border, so the outer frame drawn before them stays
  // visible.
  Line(cr, 1, 1.5, w - 1, 1.5, topLeft);
  Line(cr, 1.5, 1, 1.5, h - 1, topLeft);
  Line(cr, 1, h - 1.5, w - 1, h - 1.5, bottomRight);
  Line(cr, w - 1.5, 1, w - 1.5, h - 1, bottomRight);
  const Rgb ink = state == State::kDisabled ? Hex(0x8C939B) : Hex(0x17263A);
  const double shift = pressed ? 1 : 0;
  // A disabled caption is drawn twice: first in white, one pixel right and down, then in grey on
  // top. In the other order the white would cover the grey and the etched look would be lost.
  if (state == State::kDisabled) Text(cr, caption, 1, 1, w, h, size, Hex(0xFFFFFF));
  Text(cr, caption, shift, shift, w, h, size, ink);
}

// A flat button: a thin frame, no bevel.
void FlatButton(cairo_t* cr, int w, int h, State state, const std::string& caption) {
  // Only the pressed state changes the face; disabled and normal differ by caption colour alone.
  // That colour is all that keeps those two pictures distinct.
  FillRect(cr, 0, 0, w, h, state == State::kPressed ? Hex(0x9FB0C3) : Hex(0xDCE3EA));
  StrokeRect(cr, 0, 0, w, h, Hex(0x5A6B7D));
  Text(cr, caption, 0, 0, w, h, 8, state == State::kDisabled ? Hex(0x9AA1A8) : Hex(0x17263A));
}

void PanelBackground(cairo_t* cr, int w, int h) {
  VerticalGradient(cr, 0, 0, w, h, Hex(0x7C90A6), Hex(0x5B6E83));  // blue-grey frame
  StrokeRect(cr, 0, 0, w, h, Hex(0x33414F));
  // The dark display field at the top, sunk into the frame.
  FillRect(cr, 8, 8, w - 16, 52, Hex(0x141A21));
  Line(cr, 8, 8.5, w - 8, 8.5, Hex(0x2E3946));
  Line(cr, 8, 59.5, w - 8, 59.5, Hex(0xA9B7C6));
  // The light grey area below.
  FillRect(cr, 8, 68, w - 16, h - 76, Hex(0xD9DDE2));
  // The area starts at 68 and is h - 76 tall, which leaves an 8-pixel border below: at height 153
  // it spans 68 to 145.
  StrokeRect(cr, 8, 68, w - 16, h - 76, Hex(0x46535F));
}

void DropDown(cairo_t* cr, int w, int h) {
  FillRect(cr, 0, 0, w, h, Hex(0xFFFFFF));
  StrokeRect(cr, 0, 0, w, h, Hex(0x7A8591));
  // The arrow button is a square that fits inside the frame. At 111 by 16 it is 14 wide and spans
  // 96 to 110, with the dividing line in the pixel column to its left.
  const int bw = h - 2;
  VerticalGradient(cr, w - bw - 1, 1, bw, h - 2, Hex(0xEEF2F6), Hex(0xC2CCD7));
  Line(cr, w - bw - 1.5, 1, w - bw - 1.5, h - 1, Hex(0x7A8591));
  Set(cr, Hex(0x17263A));
  const double cx = w - 1 - bw / 2.0, cy = h / 2.0;
  cairo_move_to(cr, cx - 3.5, cy - 1.5);
  cairo_line_to(cr, cx + 3.5, cy - 1.5);
  cairo_line_to(cr, cx, cy + 2.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// ---- Icons, 32 x 32 ----------------------------------------------------------

const Rgb kFace = Hex(0xC0C0C0);  // the classic button face, the icons' ground

// A page with a folded corner; returns nothing, draws at (x, y).
void Page(cairo_t* cr, double x, double y, double w, double h) {
  // The outline cuts the top right corner diagonally; the small triangle drawn afterwards fills in
  // the turned-over paper.
  const double fold = 7;
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w - fold, y);
  cairo_line_to(cr, x + w, y + fold);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  Set(cr, Hex(0xFFFFFF));
  // Keeps the path after filling, so the same outline can be stroked. The stroke comes second
  // because the fill would cover its inner half.
  cairo_fill_preserve(cr);
  Set(cr, Hex(0x4A4F55));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, x + w - fold, y);
  cairo_line_to(cr, x + w - fold, y + fold);
  cairo_line_to(cr, x + w, y + fold);
  Set(cr, Hex(0xD8DCE0));
  cairo_fill_preserve(cr);
  Set(cr, Hex(0x4A4F55));
  cairo_stroke(cr);
}

void TextLines(cairo_t* cr, double x, double y, double w, int count, Rgb c, double step = 3) {
  // The half pixel centres each line on a pixel row, so callers can pass whole numbers for y.
  for (int i = 0; i < count; ++i) Line(cr, x, y + i * step + 0.5, x + w, y + i * step + 0.5, c);
}

void Envelope(cairo_t* cr) {
  FillRect(cr, 3, 8, 26, 17, Hex(0xFFFDF2));
  StrokeRect(cr, 3, 8, 26, 17, Hex(0x4A4F55));
  Set(cr, Hex(0x4A4F55));
  cairo_set_line_width(cr, 1);
  // The two flap lines start at the centres of the frame's corner pixels and meet at the middle,
  // below the envelope's centre.
  cairo_move_to(cr, 3.5, 8.5);
  cairo_line_to(cr, 16, 18);
  cairo_line_to(cr, 28.5, 8.5);
  cairo_stroke(cr);
  FillRect(cr, 22, 10, 5, 4, Hex(0xC8372D));  // the stamp
}

void Disc(cairo_t* cr, double cx, double cy, double r) {
  // The gradient runs diagonally across the disc's bounding square, which gives the coloured sheen
  // its slant.
  cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.95, 0.97);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 0.70, 0.80, 0.95);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.95, 0.85, 0.70);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.76, 0.80);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Set(cr, Hex(0x5C6169));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.25, 0, 2 * kPi);
  // The hole is painted in the icons' ground colour, so a program that treats that colour as
  // transparent shows through it. This also holds where the disc lies over a page, as in
  // PresentationSound.
  Set(cr, kFace);
  cairo_fill_preserve(cr);
  Set(cr, Hex(0x5C6169));
  cairo_stroke(cr);
}

void Cd(cairo_t* cr) { Disc(cr, 16, 16, 13.5); }

void FlashMovie(cairo_t* cr) {
  FillRect(cr, 3, 6, 26, 20, Hex(0x23272C));
  // Six perforations at x = 5, 9, up to 25, drawn in pairs along the top and bottom of the film
  // strip.
  for (int i = 0; i < 6; ++i) {
    FillRect(cr, 5 + i * 4, 7.5, 2, 2, Hex(0xE8E8E8));
    FillRect(cr, 5 + i * 4, 22.5, 2, 2, Hex(0xE8E8E8));
  }
  FillRect(cr, 5, 11, 22, 10, Hex(0x3D6FB6));
  Set(cr, Hex(0xFFFFFF));
  cairo_move_to(cr, 13, 12.5);
  cairo_line_to(cr, 20, 16);
  cairo_line_to(cr, 13, 19.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void Globe(cairo_t* cr) {
  // With radius 13 around the centre, the globe leaves the icon's corners as ground, including the
  // top left pixel that icon masking samples.
  cairo_arc(cr, 16, 16, 13, 0, 2 * kPi);
  Set(cr, Hex(0x2F78C4));
  cairo_fill_preserve(cr);
  Set(cr, Hex(0x1B4B80));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Land.
  Set(cr, Hex(0x4FA54A));
  cairo_move_to(cr, 9, 8);
  cairo_curve_to(cr, 14, 6, 16, 10, 13, 14);
  cairo_curve_to(cr, 11, 18, 8, 16, 7, 12);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_move_to(cr, 18, 17);
  cairo_curve_to(cr, 24, 15, 27, 20, 22, 26);
  cairo_curve_to(cr, 19, 25, 17, 21, 18, 17);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Meridians and parallels.
  Set(cr, Hex(0xCFE3F7));
  cairo_set_line_width(cr, 0.8);
  cairo_save(cr);
  cairo_translate(cr, 16, 16);
  // Squeezes a circle into an ellipse 13 * 0.45 = 5.85 wide from the centre, for the two curved
  // meridians.
  cairo_scale(cr, 0.45, 1);
  cairo_arc(cr, 0, 0, 13, 0, 2 * kPi);
  // Restored before the stroke: the path keeps its squeezed shape, while the pen is round again.
  // Stroking under the scale would make the line thinner at the sides than at the top.
  cairo_restore(cr);
  cairo_stroke(cr);
  Line(cr, 3, 16, 29, 16, Hex(0xCFE3F7), 0.8);
  Line(cr, 16, 3, 16, 29, Hex(0xCFE3F7), 0.8);
}

void Notepad(cairo_t* cr) {
  FillRect(cr, 6, 4, 20, 25, Hex(0xFFFFF4));
  StrokeRect(cr, 6, 4, 20, 25, Hex(0x4A4F55));
  FillRect(cr, 6, 4, 20, 4, Hex(0x3D6FB6));
  // Five binding rings, from two pixels above the pad down to the middle of its blue header.
  for (int i = 0; i < 5; ++i) FillRect(cr, 8 + i * 4, 2, 1.5, 4, Hex(0x6B7079));
  TextLines(cr, 9, 12, 14, 5, Hex(0x7DA3D6), 3);
}

void PresentationPage(cairo_t* cr) {
  Page(cr, 5, 2, 21, 28);
  // A small slide: orange title bar over a chart.
  FillRect(cr, 8, 8, 15, 11, Hex(0xFFF3E6));
  StrokeRect(cr, 8, 8, 15, 11, Hex(0xC55A11));
  FillRect(cr, 8, 8, 15, 3, Hex(0xD9691C));
  FillRect(cr, 11, 15, 2, 3, Hex(0x3D6FB6));
  FillRect(cr, 14, 13, 2, 5, Hex(0x3D6FB6));
  FillRect(cr, 17, 12, 2, 6, Hex(0x3D6FB6));
  TextLines(cr, 9, 22, 13, 2, Hex(0x9EA3A9), 3);
}

void PresentationSound(cairo_t* cr) {
  PresentationPage(cr);
  // Drawn after the page so that it overlaps the lower right corner. Centre 23, 24 and radius 7
  // reach 30 and 31, still inside the 32-pixel icon.
  Disc(cr, 23, 24, 7);
}

void DocumentPage(cairo_t* cr, bool picture) {
  Page(cr, 5, 2, 21, 28);
  FillRect(cr, 8, 6, 10, 3, Hex(0x2B579A));
  // With a picture, the text is split into a short column beside it and two lines below; otherwise
  // six full lines fill the page.
  if (picture) {
    FillRect(cr, 8, 11, 10, 8, Hex(0xBFE1F7));
    Set(cr, Hex(0x4C9A3C));
    cairo_move_to(cr, 8, 19);
    cairo_line_to(cr, 12, 14);
    cairo_line_to(cr, 15, 17);
    cairo_line_to(cr, 18, 13);
    cairo_line_to(cr, 18, 19);
    cairo_close_path(cr);
    cairo_fill(cr);
    StrokeRect(cr, 8, 11, 10, 8, Hex(0x4A4F55));
    TextLines(cr, 20, 12, 3, 3, Hex(0x5C7FB3), 3);
    TextLines(cr, 8, 22, 15, 2, Hex(0x5C7FB3), 3);
  } else {
    TextLines(cr, 8, 12, 15, 6, Hex(0x5C7FB3), 3);
  }
}

void ZipFolder(cairo_t* cr) {
  Set(cr, Hex(0xE0A526));
  cairo_move_to(cr, 3, 8);
  cairo_line_to(cr, 12, 8);
  cairo_line_to(cr, 14, 10);
  cairo_line_to(cr, 29, 10);
  cairo_line_to(cr, 29, 27);
  cairo_line_to(cr, 3, 27);
  cairo_close_path(cr);
  cairo_fill(cr);
  FillRect(cr, 3, 13, 26, 14, Hex(0xF6C744));
  StrokeRect(cr, 3, 8, 26, 19, Hex(0x8A6314));
  // The zipper down the middle.
  for (int i = 0; i < 7; ++i) {
    // The teeth alternate between x = 14 and x = 16, two pixels lower each time. The last one ends
    // at 24, where the zipper's pull begins.
    FillRect(cr, i % 2 ? 16 : 14, 10 + i * 2, 2, 2, Hex(0x3A3F45));
  }
  FillRect(cr, 13, 24, 6, 3, Hex(0x6B7079));
}

void CheckList(cairo_t* cr) {
  Page(cr, 4, 2, 20, 28);
  for (int i = 0; i < 3; ++i) {
    // Rows sit at y = 8, 15 and 22; the box, tick and line are all placed relative to this value.
    const double y = 8 + i * 7;
    StrokeRect(cr, 7, y, 5, 5, Hex(0x4A4F55));
    Set(cr, Hex(0x2E8B3A));
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, 7.5, y + 2.5);
    cairo_line_to(cr, 9.5, y + 4.5);
    cairo_line_to(cr, 13, y - 0.5);
    cairo_stroke(cr);
    Line(cr, 14, y + 2.5, 20, y + 2.5, Hex(0x9EA3A9));
  }
  // The pen, across the lower right corner.
  cairo_save(cr);
  cairo_translate(cr, 25, 22);
  // The pen is drawn upright around the origin, then turned 45 degrees clockwise and moved. Its
  // tip at (0, 8) lands near (19.3, 27.7), pointing down and left, while the far end passes the
  // right edge and is clipped.
  cairo_rotate(cr, kPi / 4);
  FillRect(cr, -2, -12, 4, 16, Hex(0x2B579A));
  FillRect(cr, -2, -12, 4, 3, Hex(0x1C2B40));
  Set(cr, Hex(0xE8CFA0));
  cairo_move_to(cr, -2, 4);
  cairo_line_to(cr, 2, 4);
  cairo_line_to(cr, 0, 8);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

// ---- Bitmaps -----------------------------------------------------------------

struct Picture {
  int id;
  int width, height;
  bool palette;  // 8 bits with a palette, else 24 bits
  // Draws on a canvas of width by height that Dib has already filled with the ground colour. Sizes
  // inside the function must agree with the two fields, or the drawing is clipped or leaves ground
  // showing.
  std::function<void(cairo_t*)> draw;
};

// Appends the low byte first, so 40 in four bytes becomes 28 00 00 00 in hex, whatever the byte
// order of the building machine.
void PutLe(std::vector<unsigned char>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

// The 8-bit palette: a 6 x 6 x 6 colour cube and a grey ramp, 256 entries.
std::vector<Rgb> Palette() {
  std::vector<Rgb> p;
  // The cube takes the first 216 entries, with red, green and blue steps at index 36r + 6g + b;
  // pure red is 180.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back({r / 5.0, g / 5.0, b / 5.0});
  while (p.size() < 256) {
    // Forty greys fill the rest: entry 216 gives 0 and entry 255 gives 39 / 39 = 1. The loop
    // starts with 216 entries, so the unsigned subtraction cannot wrap.
    const double v = (p.size() - 216) / 39.0;
    p.push_back({v, v, v});
  }
  return p;
}

// Picks the smallest squared distance, and on a tie the lowest index. The ground 192 has no exact
// entry: it becomes grey 190 at index 245, so the zip icon's ground differs slightly from the
// other icons' but is still one uniform colour.
int Nearest(const std::vector<Rgb>& palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    // Compares against the rounded byte values, the same ones that Dib writes into the palette.
    const long dr = std::lround(palette[i].r * 255) - r, dg = std::lround(palette[i].g * 255) - g,
               db = std::lround(palette[i].b * 255) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// Info header, palette and bottom-up rows padded to four bytes.
std::vector<unsigned char> Dib(const Picture& pic) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pic.width, pic.height);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  // The size alone decides the ground: a 32 by 32 picture starts on button-face grey, others on
  // white. The icons rely on this, since they do not paint their own background.
  const bool icon = pic.width == 32 && pic.height == 32;
  FillRect(cr, 0, 0, pic.width, pic.height, icon ? kFace : Hex(0xFFFFFF));
  pic.draw(cr);
  cairo_destroy(cr);
  // Pending drawing must reach the surface's memory before the pixels are read directly below.
  cairo_surface_flush(s);

  const int bits = pic.palette ? 8 : 24;
  // Rounds a row up to a multiple of four bytes: 37 pixels at 24 bits are 111 bytes, stored as
  // 112.
  const int stride = ((pic.width * bits / 8) + 3) & ~3;
  const std::vector<Rgb> palette = pic.palette ? Palette() : std::vector<Rgb>{};
  std::vector<unsigned char> out;
  // The 40-byte info header starts here with its own length, and the order and widths of the
  // fields are fixed. MakePicture reads the size, depth and palette count back at offsets 4, 8, 14
  // and 32.
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(pic.width), 4);
  PutLe(out, static_cast<std::uint32_t>(pic.height), 4);  // positive: bottom-up
  PutLe(out, 1, 2);
  PutLe(out, static_cast<std::uint32_t>(bits), 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, static_cast<std::uint32_t>(stride * pic.height), 4);
  PutLe(out, 2835, 4);  // 72 dots per inch
  PutLe(out, 2835, 4);
  // 256 for the palette picture and 0 for the others; MakePicture uses it to work out where the
  // pixels begin.
  PutLe(out, static_cast<std::uint32_t>(palette.size()), 4);
  PutLe(out, 0, 4);
  for (const Rgb& c : palette) {
    // Palette entries are stored as blue, green, red and a zero byte.
    out.push_back(static_cast<unsigned char>(std::lround(c.b * 255)));
    out.push_back(static_cast<unsigned char>(std::lround(c.g * 255)));
    out.push_back(static_cast<unsigned char>(std::lround(c.r * 255)));
    out.push_back(0);
  }
  const unsigned char* data = cairo_image_surface_get_data(s);
  // Cairo chooses its own row length for the surface, separate from the bitmap's stride, so source
  // rows must be stepped by this value.
  const int srcStride = cairo_image_surface_get_stride(s);
  // The positive height in the header promises the bottom row first, so the surface is read from
  // its last row up.
  for (int y = pic.height - 1; y >= 0; --y) {
    // Each pixel is a 32-bit word in the machine's own byte order, so the colours are taken out by
    // shifting and not by byte position.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * srcStride);
    std::size_t written = 0;
    for (int x = 0; x < pic.width; ++x) {
      const int r = (row[x] >> 16) & 0xFF, g = (row[x] >> 8) & 0xFF, b = row[x] & 0xFF;
      if (pic.palette) {
        out.push_back(static_cast<unsigned char>(Nearest(palette, r, g, b)));
        written += 1;
      } else {
        out.push_back(static_cast<unsigned char>(b));
        out.push_back(static_cast<unsigned char>(g));
        out.push_back(static_cast<unsigned char>(r));
        written += 3;
      }
    }
    // Fills the row up to the stride; a row of 111 bytes gets one zero.
    for (; written < static_cast<std::size_t>(stride); ++written) out.push_back(0);
  }
  cairo_surface_destroy(s);
  return out;
}

std::vector<Picture> Pictures() {
  std::vector<Picture> all;
  all.push_back({101, 286, 153, false, [](cairo_t* cr) { PanelBackground(cr, 286, 153); }});
  // This order fixes which id shows which state: first is pressed, first + 1 disabled and first +
  // 2 normal.
  const State states[] = {State::kPressed, State::kDisabled, State::kNormal};
  // Adds one button in its three states under consecutive ids. The size applies only to bevelled
  // buttons, as FlatButton uses a fixed text size.
  auto threes = [&](int first, int w, int h, const std::string& caption, double size, bool flat) {
    for (int i = 0; i < 3; ++i) {
      const State s = states[i];
      // Captures by copy, because the function runs later, in Dib, when the loop's variables and
      // the caption argument are gone.
      all.push_back({first + i, w, h, false, [=](cairo_t* cr) {
                       if (flat) {
                         FlatButton(cr, w, h, s, caption);
                       } else {
                         BevelButton(cr, w, h, s, caption, size);
                       }
                     }});
    }
  };
  threes(102, 173, 41, "NEXT ANIMATION", 13, false);
  threes(105, 173, 41, "NEXT SLIDE", 13, false);
  threes(108, 173, 41, "PLAY", 13, false);
  threes(111, 173, 41, "RECORD", 13, false);
  threes(114, 173, 41, "START SYNC", 13, false);
  threes(117, 173, 41, "STOP RECORDING", 13, false);
  threes(120, 173, 41, "STOP SYNC", 13, false);
  threes(123, 37, 19, "NEXT", 8, false);
  threes(126, 47, 19, "PAUSE", 8, false);
  threes(129, 37, 19, "PLAY", 8, false);
  threes(132, 41, 19, "PREV", 8, false);
  threes(135, 41, 19, "STOP", 8, false);
  all.push_back({138, 111, 16, false, [](cairo_t* cr) { DropDown(cr, 111, 16); }});
  threes(139, 44, 16, "CLOSE", 8, true);
  // Uses ids 142 to 144. The next picture is 146, and the tests expect 145 to stay empty.
  threes(142, 51, 16, "OPTIONS", 8, true);
  all.push_back({146, 32, 32, false, Envelope});
  all.push_back({147, 32, 32, false, Cd});
  all.push_back({148, 32, 32, false, FlashMovie});
  all.push_back({149, 32, 32, false, Globe});
  all.push_back({150, 32, 32, false, Notepad});
  all.push_back({151, 32, 32, false, PresentationPage});
  all.push_back({152, 32, 32, false, PresentationSound});
  all.push_back({153, 32, 32, false, [](cairo_t* cr) { DocumentPage(cr, true); }});
  all.push_back({154, 32, 32, false, [](cairo_t* cr) { DocumentPage(cr, false); }});
  // The one picture stored with a palette; the tests expect 8 bits for this id alone.
  all.push_back({155, 32, 32, true, ZipFolder});
  all.push_back({156, 32, 32, false, CheckList});
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT.cpp [FOLDER]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  // Two strings grow side by side: the byte arrays here and the table that refers to them, which
  // is appended last because the arrays must be declared first. The generated header include
  // matters too: its extern declaration gives the const table external linkage, so the library can
  // link to it.
  std::string source =
      "// Written by plx-localres-bitmaps: the library's pictures as bitmaps.\n"
      "#include \"localres/bitmap_table.h\"\n\nnamespace localres {\nnamespace {\n";
  std::string table = "const BitmapResource kAll[] = {\n";
  for (const Picture& pic : Pictures()) {
    const std::vector<unsigned char> dib = Dib(pic);
    if (argc == 3) {
      std::vector<unsigned char> file = {'B', 'M'};
      PutLe(file, static_cast<std::uint32_t>(14 + dib.size()), 4);
      PutLe(file, 0, 4);
      // Offset of the pixels from the start of the file: 54, or 54 + 256 * 4 = 1078 with a
      // palette.
      PutLe(file, 14 + 40 + (pic.palette ? 1024 : 0), 4);
      file.insert(file.end(), dib.begin(), dib.end());
      std::ofstream bmp(std::filesystem::path(argv[2]) / (std::to_string(pic.id) + ".bmp"),
                        std::ios::binary);
      bmp.write(reinterpret_cast<const char*>(file.data()),
                static_cast<std::streamsize>(file.size()));
    }
    const std::string name = "kBitmap" + std::to_string(pic.id);
    source += "const unsigned char " + name + "[] = {";
    for (std::size_t i = 0; i < dib.size(); ++i) {
      if (i % 24 == 0) source += "\n ";
      source += std::to_string(dib[i]) + ",";
    }
    source += "\n};\n";
    table += "    {" + std::to_string(pic.id) + ", " + name + ", sizeof(" + name + ")},\n";
  }
  source += table +
            "};\n}  // namespace\n\nconst std::span<const BitmapResource> kBitmapTable(kAll);\n\n} "
            " // namespace localres\n";
  // The source is written under a temporary name and then renamed over the target, so a write
  // error reported here leaves an earlier output untouched. The inner block closes the stream
  // before the rename.
  const std::filesystem::path temp = out.string() + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary);
    f << source;
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", temp.c_str());
      return 1;
    }
  }
  std::filesystem::rename(temp, out);
  // The toy text API's font caches, released so a sanitizer run ends clean.
  cairo_debug_reset_static_data();
  FcFini();
  return 0;
}
