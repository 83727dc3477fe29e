// Lays a frame's text out in lines: word wrap at the frame width minus its
// margins, ruler indents per level, alignment, line spacing, vertical anchor.
#include <algorithm>
#include <cmath>

#include "platform/ppt/fonts.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/shown_text.h"

namespace ppt {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\v'; }

bool IsHyphenOrDash(char16_t c) { return c == u'-' || (c >= 0x2010 && c <= 0x2014); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Han ideographs and kana, which a line may leave before or after.
bool IsIdeographic(char16_t c) {
  return (c >= 0x3040 && c <= 0x30FF && c != 0x30FC) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}
// Marks that close a phrase and never begin a line.
bool ClosesPhrase(char16_t c) {
  static constexpr std::u16string_view kClosing =
      u")]}.,;:!?\u3001\u3002\uFF0C\uFF0E\uFF09\u300D\u300F\u3011\u3015\u3009\u300B\u30FC";
  return kClosing.find(c) != std::u16string_view::npos;
}

// Whether a line may end between the characters before and at `at` (the
// blanks a line ends with stay on it): after blanks, after a hyphen or dash
// inside a word (not a minus before a digit), before an em dash, and around
// ideographs.
bool MayBreakBefore(const std::u16string& c, std::size_t at) {
  const char16_t before = c[at - 1], next = c[at];
  if (IsBlank(next) || IsBreak(next)) return false;
  if (IsBlank(before)) return true;
  if (ClosesPhrase(next)) return false;
  if (IsHyphenOrDash(before) && at >= 2 && !IsBlank(c[at - 2]) && !IsHyphenOrDash(next) &&
      !(before == u'-' && IsDigit(next)))
    return true;
  if (next == 0x2014 && !IsHyphenOrDash(before)) return true;
  return IsIdeographic(before) || IsIdeographic(next);
}

constexpr double kDefaultTab = 72;  // points between default tab stops
constexpr double kBaselineShare = 0.9;  // a line's baseline in its box
constexpr double kSingleLine = 1.2;     // a single line's height, times the size
constexpr double kDescentShare = 0.2;   // the baseline above a line's bottom, times the size

struct Geometry {
  double left, top, width, height, ml, mr, mt, mb;
  bool wrap;
  int anchor, autosize, orientation, turn;
  bool operator==(const Geometry&) const = default;
};

std::size_t KeyOf(const Geometry& g, std::size_t text_version) {
  std::size_t h = text_version;
  for (double v : {g.left, g.top, g.width, g.height, g.ml, g.mr, g.mt, g.mb})
    h = h * 1000003u ^ std::hash<double>{}(v);
  for (int v : {g.wrap ? 1 : 0, g.anchor, g.autosize, g.orientation, g.turn})
    h = h * 31 + static_cast<std::size_t>(v + 3);
  return h;
}

// The advance of the character at i as its font shows it (capitals, the
// letter spacing); a surrogate pair advances on its first unit.
double CharAdvance(const std::u16string& chars, std::size_t i, const Font& f) {
  const char16_t c = chars[i];
  if (c == u'\r' || c == u'\v' || c == u'\n') return 0;
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 &&
      chars[i + 1] <= 0xDFFF) {
    const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (chars[i + 1] - 0xDC00);
    return FontMeasurer::Get().Advance(f.Name, f.Bold, f.Italic, f.Size, code) + f.Spacing;
  }
  const ShownCharacter shown = Shown(f, c == u'\t' ? u' ' : c);
  return FontMeasurer::Get().Advance(f.Name, f.Bold, f.Italic, shown.size, shown.c) + f.Spacing;
}

}  // namespace

const std::vector<LaidLine>& TextFrame::Layout() const {
  // A frame whose shape has gone keeps its text but has no box: it is laid
  // out from the origin without wrapping.
  static const std::shared_ptr<Context> kNoContext = std::make_shared<Context>();
  const Shape detached(kNoContext, msoTextBox);
  const Shape& s = shape_ ? *shape_ : detached;
  // The frame's box is read without fault checks: layout is internal.
  // Vertical text is laid out in the box turned a quarter about its centre;
  // the bounds turn it back (TextFrame::TextAngle).
  const bool vertical = TurnsAcross();
  const double bw = vertical ? s.height_geom() : s.width_geom();
  const double bh = vertical ? s.width_geom() : s.height_geom();
  const double cx = s.left_geom() + s.width_geom() / 2, cy = s.top_geom() + s.height_geom() / 2;
  const Geometry g{cx - bw / 2, cy - bh / 2, bw, bh, MarginLeft, MarginRight, MarginTop, MarginBottom,
                   WordWrap && shape_ != nullptr, VerticalAnchor, auto_size_, Orientation,
                   static_cast<int>(std::lround(Rotation * 1000))};
  const std::size_t key = KeyOf(g, 0);
  if (layout_ && layout_key_ == key) return *layout_;

  const TextBody& body = body_;
  const auto& c = body.chars;
  std::vector<LaidLine> lines;
  const double inner_left = g.left + g.ml;
  const double inner_width = std::max(0.0, g.width - g.ml - g.mr);
  double y = g.top + g.mt;

  const std::size_t paragraph_count = body.paragraphs.size();
  for (std::size_t p = 0; p < paragraph_count; ++p) {
    const auto [pb, pe] = body.ParagraphSpan(p);
    const auto& para = body.paragraphs[p];
    const RulerLevel level = IndentsOf(body, ruler_, p);
    const auto& fmt = para.format;
    const Font& para_font = pb < body.fonts.size() ? body.fonts[pb]
                            : (pb > 0 && pb - 1 < body.fonts.size() ? body.fonts[pb - 1] : body.default_font);
    const bool bullet = fmt.Bullet.Visible && fmt.Bullet.Type != ppBulletNone;
    // Spacing before and after in lines is a share of the text's size.
    const auto spacing = [&](double amount, bool in_lines, double size) {
      return in_lines ? amount * size : amount;
    };
    if (p > 0 || true) y += spacing(fmt.SpaceBefore, fmt.LineRuleBefore, para_font.Size) * (p > 0 ? 1 : 0);

    // Break the paragraph into lines.
    std::size_t i = pb;
    bool first = true;
    do {
      const double indent = (first && !bullet) ? level.FirstMargin : level.LeftMargin;
      const double avail = inner_width - indent;
      LaidLine line;
      line.begin = i;
      double x = 0;
      std::vector<double> adv;
      std::size_t j = i;
      std::size_t last_break = std::string::npos;  // the last place the line may end
      while (j < pe) {
        const char16_t ch = c[j];
        if (IsBreak(ch)) {
          adv.push_back(0);
          ++j;
          break;
        }
        if (j > i && MayBreakBefore(c, j)) last_break = j;
        double a = CharAdvance(c, j, body.fonts[j]);
        if (ch == u'\t') {
          // To the next tab stop of the ruler, else the next inch from the frame's left.
          const double pos = indent + x;
          double stop = std::ceil((pos + 1e-9) / kDefaultTab) * kDefaultTab;
          for (double t : ruler_.TabStops)
            if (t > pos + 1e-9) { stop = std::min(stop, t); }
          a = stop - pos;
        }
        if (g.wrap && !IsBlank(ch) && x + a > avail && j > i) {
          if (last_break != std::string::npos && last_break > i) {
            adv.resize(last_break - i);
            j = last_break;
          }
          break;
        }
        adv.push_back(a);
        x += a;
        ++j;
      }
      line.end = j;
      // Recompute the visible width of what stayed on the line.
      double w = 0, run = 0;
      for (std::size_t k = 0; k < adv.size(); ++k) {
        run += adv[k];
        if (!IsBlank(c[i + k]) && c[i + k] != u'\r' && c[i + k] != u'\v') w = run;
      }
      double start = inner_left + indent;
      if (fmt.Alignment == ppAlignCenter) start += (avail - w) / 2;
      else if (fmt.Alignment == ppAlignRight) start += avail - w;
      // Justified lines that wrapped (not the paragraph's last, not ended by a
      // break) share the spare room among their inner blanks.
      const bool wrapped = j < pe && (j == 0 || (c[j - 1] != u'\r' && c[j - 1] != u'\v'));
      if ((fmt.Alignment == ppAlignJustify || fmt.Alignment == ppAlignDistribute) && wrapped && w < avail) {
        std::size_t last_visible = 0, blanks = 0;
        for (std::size_t k = 0; k < adv.size(); ++k)
          if (!IsBlank(c[i + k]) && c[i + k] != u'\r' && c[i + k] != u'\v') last_visible = k;
        for (std::size_t k = 0; k < last_visible; ++k) blanks += IsBlank(c[i + k]) ? 1 : 0;
        if (blanks > 0)
          for (std::size_t k = 0; k < last_visible; ++k)
            if (IsBlank(c[i + k])) adv[k] += (avail - w) / static_cast<double>(blanks);
      }
      line.left = start;
      line.x.push_back(start);
      for (double a : adv) line.x.push_back(line.x.back() + a);
      // Line height: a single line is 1.2 times the largest size of its
      // text, whatever the face (the mark that ends it counts only on a line
      // that holds nothing else: an empty paragraph is as tall as its mark);
      // spacing in lines is a share of that, in points the height itself.
      double size = 0;
      for (std::size_t k = line.begin; k < line.end; ++k)
        if (!IsBreak(c[k])) size = std::max(size, body.fonts[k].Size);
      if (size == 0)
        size = (line.begin < body.fonts.size() ? body.fonts[line.begin] : para_font).Size;
      line.height = fmt.LineRuleWithin ? kSingleLine * size * fmt.SpaceWithin
                                       : std::max(fmt.SpaceWithin, 0.0);
      // The baseline stands a fifth of the size above the line's bottom
      // (spacing beyond or below single changes the room above the text);
      // the line's box is placed so that the baseline is at nine tenths of
      // it, where the program's bounds put it.
      line.ascent = kBaselineShare * line.height;
      const double baseline = y + line.height - kDescentShare * size;
      line.top = baseline - line.ascent;
      y += line.height;
      lines.push_back(std::move(line));
      i = j;
      first = false;
    } while (i < pe);
    y += spacing(fmt.SpaceAfter, fmt.LineRuleAfter, para_font.Size);
  }

  // Vertical anchor (a frame that grows with its text stays anchored at the top).
  const double text_height = y - (g.top + g.mt);
  const double room = g.height - g.mt - g.mb;
  double shift = 0;
  if (g.autosize != ppAutoSizeShapeToFitText) {
    if (g.anchor == msoAnchorMiddle) shift = (room - text_height) / 2;
    else if (g.anchor == msoAnchorBottom || g.anchor == msoAnchorBottomBaseLine) shift = room - text_height;
  }
  for (auto& l : lines) l.top += shift;

  layout_ = std::move(lines);
  text_height_ = text_height;
  layout_key_ = key;
  ++layout_count_;
  return *layout_;
}

double TextFrame::TextHeight() const {
  Layout();
  return text_height_;
}

double TextFrame::ShrinkToFit() {
  if (!shape_ || body_.chars.empty()) return 1;
  const double box = TurnsAcross() ? shape_->width_geom() : shape_->height_geom();
  const double room = box - MarginTop - MarginBottom;
  Invalidate();
  if (room <= 0 || TextHeight() <= room + 0.01) return 1;
  const TextBody original = body_;
  const auto scale = [&](double share) {
    for (std::size_t i = 0; i < body_.fonts.size(); ++i)
      body_.fonts[i].Size = original.fonts[i].Size * share;
    body_.default_font.Size = original.default_font.Size * share;
    for (std::size_t p = 0; p < body_.paragraphs.size(); ++p) {
      auto& f = body_.paragraphs[p].format;
      const auto& o = original.paragraphs[p].format;
      if (!o.LineRuleBefore) f.SpaceBefore = o.SpaceBefore * share;
      if (!o.LineRuleAfter) f.SpaceAfter = o.SpaceAfter * share;
      if (!o.LineRuleWithin) f.SpaceWithin = o.SpaceWithin * share;
    }
    Invalidate();
    return TextHeight() <= room + 0.01;
  };
  // The largest share that fits, to a thousandth (the text wraps anew at
  // each size, so the search keeps the best share that was seen to fit).
  double low = 0.25, high = 1;
  if (!scale(low)) return low;
  for (int step = 0; step < 12 && high - low > 0.001; ++step) {
    const double mid = (low + high) / 2;
    (scale(mid) ? low : high) = mid;
  }
  scale(low);
  return low;
}

}  // namespace ppt
