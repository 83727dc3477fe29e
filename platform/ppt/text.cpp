/*
 * Stores a text as UTF-16 characters with a font per character, optional actions and fields per
 * character, and one format per paragraph, and lets ranges read and edit it. Edits funnel through
 * one replace routine that keeps these parallel arrays in step; paragraph breaks are found on
 * demand and cached. A range holds a shared frame plus a start and a length, clamps them to the
 * current text, and tells the frame after an edit so that the layout is redone and the shape
 * refitted. Slices of the same structure go to the clipboard, which can also write them as RTF.
 */
#include <algorithm>
#include <cmath>
#include <ranges>
#include <tuple>

#include "platform/base/text.h"
#include "platform/ppt/ppt.h"

namespace ppt {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\v' || c == u'\n'; }

// The model ends a paragraph with a lone \r: in a \r\n pair the \r is dropped and the \n then
// becomes \r, so "a\r\nb" turns into three characters. The result can be shorter than the input,
// so callers take their lengths from it.
std::u16string ToModelText(const std::string& utf8) {
  std::u16string out;
  const std::u16string in = plx::Utf8ToUtf16(utf8);
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') continue;
    out.push_back(in[i] == u'\n' ? u'\r' : in[i]);
  }
  return out;
}

}  // namespace

// ---- Text gradients ---------------------------------------------------------------------

std::int32_t GradientColorAt(const std::vector<GradientStop>& stops, double t) {
  if (stops.empty()) return 0;
  // Stops must be in ascending order of Position, since the first one at or past t is taken as the
  // right neighbour. A t before the first stop or after the last gets that stop's colour
  // unchanged.
  const auto after = std::find_if(stops.begin(), stops.end(),
                                  [&](const GradientStop& s) { return s.Position >= t; });
  if (after == stops.begin()) return stops.front().Color.RGB;
  if (after == stops.end()) return stops.back().Color.RGB;
  const GradientStop& a = *std::prev(after);
  const GradientStop& b = *after;
  // With stops at 0 and 1 and t = 0.25, share is 0.25; red going from 0 to 200 becomes 50.
  const double share = b.Position > a.Position ? (t - a.Position) / (b.Position - a.Position) : 0;
  const auto mix = [&](int (*channel)(std::int32_t)) {
    return static_cast<int>(
        std::lround(channel(a.Color.RGB) + share * (channel(b.Color.RGB) - channel(a.Color.RGB))));
  };
  return RGB(mix(RedOf), mix(GreenOf), mix(BlueOf));
}

double GradientShareAt(double angle, double left, double top, double width, double height, double x,
                       double y) {
  // The ends stand where the box's farthest corners project onto the
  // gradient's direction through its centre.
  const double a = angle * M_PI / 180, dx = std::cos(a), dy = std::sin(a);
  // At angle 0 and width 100 this is 50, so a point 25 from the left edge has along = -25 and a
  // share of -25 / 100 + 0.5 = 0.25.
  const double half = (std::abs(width * dx) + std::abs(height * dy)) / 2;
  if (half <= 0) return 0;
  const double along = (x - left - width / 2) * dx + (y - top - height / 2) * dy;
  return std::clamp(along / (2 * half) + 0.5, 0.0, 1.0);
}

// ---- Bullets as read -------------------------------------------------------------------

static bool IsNumbered(const BulletFormat& b) { return b.Visible && b.Type == ppBulletNumbered; }

void ShowBullet(const TextBody& body, std::size_t p, BulletFormat& bullet) {
  // Numbered paragraphs of the same level just before this one, deeper
  // levels and empty paragraphs (which show no number) passed over, a
  // shallower one ending the list.
  const int level = body.paragraphs[p].indent_level;
  int before = 0;
  // The test comes before the decrement, so the unsigned index stops at 0. With StartValue 3 and
  // numbered paragraphs at levels 1, 2, 1, the third counts one before it and shows 4.
  for (std::size_t q = p; q-- > 0;) {
    const auto& other = body.paragraphs[q];
    if (other.indent_level > level || body.ParagraphEmpty(q)) continue;
    if (other.indent_level < level || !IsNumbered(other.format.Bullet)) break;
    ++before;
  }
  bullet.Number = bullet.StartValue + before;

  const auto [begin, end] = body.ParagraphSpan(p);
  // An empty last paragraph has no character of its own, so the font of the character before it is
  // used, and the default font when there is no text.
  const Font& first = begin < body.fonts.size()             ? body.fonts[begin]
                      : begin > 0 && begin <= body.fonts.size() ? body.fonts[begin - 1]
                                                                : body.default_font;
  bullet.Font.Name = bullet.UseTextFont || bullet.FontName.empty() ? first.Name : bullet.FontName;
  bullet.Font.Color = bullet.UseTextColor ? first.Color : bullet.Color;
  bullet.Font.Size = first.Size;
  bullet.Font.Bold = first.Bold;
  bullet.Font.Italic = first.Italic;
  for (std::size_t i = begin; i < end && i < body.fonts.size(); ++i)
    if (!IsBreak(body.chars[i]) && body.fonts[i].Size != first.Size) bullet.Font.Size = ppt::kMixedSize;
}

// A paragraph's own indents win over the ruler's level. The body must have at least one paragraph,
// or size() - 1 wraps. A p past the end falls back to the last paragraph.
RulerLevel IndentsOf(const TextBody& body, const Ruler& ruler, std::size_t p) {
  const auto& para = body.paragraphs[std::min(p, body.paragraphs.size() - 1)];
  if (para.format.Indents) return *para.format.Indents;
  return ruler.Levels[std::clamp(para.indent_level, 1, 5) - 1];
}

// ---- TextBody ---------------------------------------------------------------------------

const std::vector<std::size_t>& TextBody::Breaks() const {
  // The address and the size reveal edits that moved or resized the text, but not one that
  // overwrites characters in place, so code editing chars has to clear breaks_made_ as Replace
  // does.
  if (breaks_made_ && breaks_data_ == chars.data() && breaks_size_ == chars.size()) return breaks_;
  breaks_.clear();
  for (std::size_t i = chars.find(u'\r'); i != std::u16string::npos; i = chars.find(u'\r', i + 1))
    breaks_.push_back(i);
  breaks_data_ = chars.data();
  breaks_size_ = chars.size();
  breaks_made_ = true;
  return breaks_;
}

// The span includes the closing \r, and \v also counts as a break, so a paragraph of line breaks
// alone is empty. So is one with no characters, as all_of is true for an empty range.
bool TextBody::ParagraphEmpty(std::size_t p) const {
  const auto [begin, end] = ParagraphSpan(p);
  return std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(begin),
                     chars.begin() + static_cast<std::ptrdiff_t>(end), IsBreak);
}

// Counts the breaks before pos, so a \r belongs to the paragraph it ends: in "ab\rcd" position 2
// gives 0 and position 3 gives 1.
std::size_t TextBody::ParagraphOf(std::size_t pos) const {
  pos = std::min(pos, chars.size());
  const auto& breaks = Breaks();
  return static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), pos) - breaks.begin());
}

// The end lies after the closing \r: "ab\rcd" gives 0 to 3 and 3 to 5. A p past the last paragraph
// gives an empty span at the end of the text.
std::pair<std::size_t, std::size_t> TextBody::ParagraphSpan(std::size_t p) const {
  const auto& breaks = Breaks();
  if (p > breaks.size()) return {chars.size(), chars.size()};
  const std::size_t begin = p == 0 ? 0 : breaks[p - 1] + 1;
  return {begin, p < breaks.size() ? breaks[p] + 1 : chars.size()};
}

// Keeps the body's invariants: fonts has one entry per character, actions and fields are either
// empty or equally long, and paragraphs holds one more entry than there are \r in the text. Code
// that changes chars in another way must keep these itself.
void TextBody::Replace(std::size_t start, std::size_t length, const std::u16string& text, const Font& f) {
  start = std::min(start, chars.size());
  length = std::min(length, chars.size() - start);
  const std::size_t para = ParagraphOf(start);
  breaks_made_ = false;
  const auto removed_breaks = static_cast<std::size_t>(
      std::count(chars.begin() + static_cast<std::ptrdiff_t>(start),
                 chars.begin() + static_cast<std::ptrdiff_t>(start + length), u'\r'));
  // Deleting a \r joins the next paragraph to this one, so the formats after para go and the one
  // where the edit starts survives. Removing "\rb" from "a\rb\rc" drops the second of three
  // formats.
  const auto pstart = paragraphs.begin() + static_cast<std::ptrdiff_t>(para) + 1;
  paragraphs.erase(pstart, pstart + static_cast<std::ptrdiff_t>(removed_breaks));
  chars.erase(start, length);
  fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(start),
              fonts.begin() + static_cast<std::ptrdiff_t>(start + length));
  if (!actions.empty())
    actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(start),
                  actions.begin() + static_cast<std::ptrdiff_t>(start + length));
  if (!fields.empty())
    fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(start),
                 fields.begin() + static_cast<std::ptrdiff_t>(start + length));

  chars.insert(start, text);
  fonts.insert(fonts.begin() + static_cast<std::ptrdiff_t>(start), text.size(), f);
  if (!actions.empty())
    actions.insert(actions.begin() + static_cast<std::ptrdiff_t>(start), text.size(), {});
  if (!fields.empty())
    fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(start), text.size(), {});
  const auto added_breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r'));
  // A copy is needed because vector::insert of n equal elements must not be given a reference into
  // the same vector. New paragraphs inherit the format of the one that was split.
  const Paragraph copy = paragraphs[para];
  paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(para) + 1, added_breaks, copy);
}

void TextBody::InsertBody(std::size_t at, const TextBody& piece) {
  at = std::min(at, chars.size());
  const std::size_t para = ParagraphOf(at);
  Replace(at, 0, piece.chars, piece.default_font);
  std::copy(piece.fonts.begin(), piece.fonts.end(), fonts.begin() + static_cast<std::ptrdiff_t>(at));
  if (!piece.actions.empty()) {
    // Grows an array that was absent so far to the full text, with empty entries outside the
    // piece; where it existed, Replace has already sized it.
    actions.resize(chars.size());
    std::copy(piece.actions.begin(), piece.actions.end(), actions.begin() + static_cast<std::ptrdiff_t>(at));
  }
  if (!piece.fields.empty()) {
    fields.resize(chars.size());
    std::copy(piece.fields.begin(), piece.fields.end(),
              fields.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // The pasted paragraphs bring their formats; the first joins the paragraph it lands in.
  for (std::size_t i = 1; i < piece.paragraphs.size() && para + i < paragraphs.size(); ++i)
    paragraphs[para + i] = piece.paragraphs[i];
}

TextBody TextBody::Slice(std::size_t start, std::size_t length) const {
  start = std::min(start, chars.size());
  length = std::min(length, chars.size() - start);
  TextBody out;
  out.chars = chars.substr(start, length);
  out.fonts.assign(fonts.begin() + static_cast<std::ptrdiff_t>(start),
                   fonts.begin() + static_cast<std::ptrdiff_t>(start + length));
  if (!actions.empty())
    out.actions.assign(actions.begin() + static_cast<std::ptrdiff_t>(start),
                       actions.begin() + static_cast<std::ptrdiff_t>(start + length));
  if (!fields.empty())
    out.fields.assign(fields.begin() + static_cast<std::ptrdiff_t>(start),
                      fields.begin() + static_cast<std::ptrdiff_t>(start + length));
  out.default_font = length > 0 ? fonts[start] : default_font;
  // The end position is one past the last character, so a slice ending in \r brings the next
  // paragraph's format too: "ab\r" from "ab\rcd" has one break and gets two formats.
  const std::size_t first = ParagraphOf(start), last = ParagraphOf(start + length);
  out.paragraphs.assign(paragraphs.begin() + static_cast<std::ptrdiff_t>(first),
                        paragraphs.begin() + static_cast<std::ptrdiff_t>(std::min(last + 1, paragraphs.size())));
  if (out.paragraphs.empty()) out.paragraphs.emplace_back();
  // Keep one format per paragraph of the slice.
  out.paragraphs.resize(out.ParagraphOf(out.chars.size()) + 1, out.paragraphs.back());
  return out;
}

bool IsSymbolFont(std::string_view name) {
  static const char* const kSymbolFonts[] = {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3",
                                             "Webdings", "Marlett", "MT Extra", "Monotype Sorts"};
  for (const char* f : kSymbolFonts)
    if (plx::EqualsNoCase(name, f)) return true;
  return false;
}

std::string RichTextOf(const TextBody& body) {
  std::string out = "{\\rtf1\\ansi\\deff0 ";
  for (std::size_t i = 0; i < body.chars.size(); ++i) {
    const char16_t c = body.chars[i];
    const Font& f = i < body.fonts.size() ? body.fonts[i] : body.default_font;
    if (IsSymbolFont(f.Name)) {
      // Characters at 0xF000 to 0xF0FF are reduced to their low byte, so 0xF0B7 is written as 183.
      // Other codes pass unchanged.
      const int code = (c >= 0xF000 && c <= 0xF0FF) ? (c & 0xFF) : c;
      out += "{\\field{\\*\\fldinst SYMBOL " + std::to_string(code) + " \\\\f \"" + f.Name +
             "\" \\\\s " + std::to_string(static_cast<int>(f.Size)) + "}{\\fldrslt}}";
    } else if (c == u'\r') {
      out += "\\par ";
    } else if (c == u'\v') {
      out += "\\line ";
    } else if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    }
  }
  return out + "}";
}

std::optional<std::string> Clipboard::RichText() const {
  if (text) return RichTextOf(*text);
  if (shapes.size() == 1 && shapes[0]->has_text_raw()) return RichTextOf(shapes[0]->TextFrame()->body());
  return std::nullopt;
}

// An id is the name's position plus 0xC000, so the third name gets 0xC002; entries must not be
// removed or reordered while ids are in use. The same name in other case gets the same id. 0
// reports an empty name or a full table of 16384 names.
std::uint32_t Clipboard::RegisterFormat(std::string_view name) {
  constexpr std::uint32_t kFirst = 0xC000, kLast = 0xFFFF;
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < registered_formats.size(); ++i)
    if (plx::EqualsNoCase(registered_formats[i], name))
      return kFirst + static_cast<std::uint32_t>(i);
  if (registered_formats.size() > kLast - kFirst) return 0;
  registered_formats.emplace_back(name);
  return kFirst + static_cast<std::uint32_t>(registered_formats.size() - 1);
}

std::string Clipboard::RegisteredFormatName(std::uint32_t id) const {
  if (id < 0xC000 || id - 0xC000 >= registered_formats.size()) return {};
  return registered_formats[id - 0xC000];
}

// ---- TextFrame ---------------------------------------------------------------------------

void TextFrame::Hook(const char* member) const { ctx_->Hook(member, this); }

TextRange TextFrame::TextRange() {
  Hook("TextFrame.TextRange");
  return ppt::TextRange(shared_from_this(), 0, body_.chars.size());
}

bool TextFrame::HasText() const { Hook("TextFrame.HasText"); return !body_.chars.empty(); }
// The caller may write through the returned reference, so Invalidate runs up front; fetch the
// ruler again for a later change.
ppt::Ruler& TextFrame::Ruler() { Hook("TextFrame.Ruler"); Invalidate(); return ruler_; }
const ppt::Ruler& TextFrame::Ruler() const { Hook("TextFrame.Ruler"); return ruler_; }

double TextFrame::TextAngle() const {
  double quarter = 0;
  switch (Orientation) {
    case msoTextOrientationUpward: quarter = -90; break;
    case msoTextOrientationDownward: case msoTextOrientationVertical:
    case msoTextOrientationVerticalFarEast: quarter = 90; break;
    default: break;
  }
  // Within a half turn either way.
  double angle = std::fmod(quarter + Rotation, 360.0);
  // fmod keeps the sign and stays within one turn, so a single correction is enough. Upward text
  // with Rotation -120 makes -210 and becomes 150; -180 itself becomes 180.
  if (angle > 180) angle -= 360;
  if (angle <= -180) angle += 360;
  return angle;
}

bool TextFrame::TurnsAcross() const {
  const double a = std::abs(std::fmod(TextAngle(), 180.0));
  return a > 45 && a < 135;
}

void TextFrame::SetAutoSize(int value) {
  Hook("TextFrame.AutoSize");
  auto_size_ = value;
  Changed();
}

void TextFrame::Changed() {
  // Must come before Fit, which reads the layout and would otherwise measure the old text.
  Invalidate();
  Fit();
}

void TextFrame::Fit() {
  // fitting_ stops a nested call from starting a second fit while this one is resizing the shape.
  if (auto_size_ != ppAutoSizeShapeToFitText || fitting_ || !shape_) return;
  fitting_ = true;
  const auto& lines = Layout();
  double text_height = 0, text_width = 0;
  if (!lines.empty()) {
    text_height = lines.back().top + lines.back().height - lines.front().top;
    for (const auto& l : lines) text_width = std::max(text_width, l.x.back() - l.left);
  }
  const bool vertical = TurnsAcross();
  const double along = text_height + MarginTop + MarginBottom;
  const double across = text_width + MarginLeft + MarginRight;
  if (vertical) shape_->SetBoxSize(along, WordWrap ? shape_->height_geom() : across);
  else shape_->SetBoxSize(WordWrap ? shape_->width_geom() : across, along);
  Invalidate();
  fitting_ = false;
}

std::optional<Bounds> TextFrame::FixedBounds(int start, int length) const {
  auto it = fixed_bounds_.find({start, length});
  if (it == fixed_bounds_.end()) return std::nullopt;
  return it->second;
}

// shape_ and ctx_ remain this frame's own. The layout is dropped without a Fit, so copying does
// not resize the shape.
void TextFrame::CopyFrom(const TextFrame& o) {
  MarginLeft = o.MarginLeft; MarginRight = o.MarginRight;
  MarginTop = o.MarginTop; MarginBottom = o.MarginBottom;
  WordWrap = o.WordWrap; auto_size_ = o.auto_size_; Orientation = o.Orientation;
  Rotation = o.Rotation;
  VerticalAnchor = o.VerticalAnchor;
  body_ = o.body_;
  ruler_ = o.ruler_;
  fixed_bounds_ = o.fixed_bounds_;
  layout_.reset();
}

// ---- TextRange ---------------------------------------------------------------------------

TextRange::TextRange(std::shared_ptr<TextFrame> frame, std::size_t start, std::size_t length)
    : frame_(std::move(frame)), start_(start), length_(length) {
  const std::size_t size = frame_->body().chars.size();
  start_ = std::min(start_, size);
  length_ = std::min(length_, size - start_);
}

// Entry step of the methods that report a member name. Clamping comes last, so an edit made during
// the context's hook cannot leave start_ and length_ past the end of the text.
void TextRange::Hook(const char* member) const {
  if (!frame_) Raise(kErrInvalidRequest, "TextRange: the range has no text frame");
  frame_->ctx().Hook(member, frame_.get());
  Clamp();
}

void TextRange::Clamp() const {
  // A range kept across edits that shortened the text shrinks to what is left.
  if (!frame_) Raise(kErrInvalidRequest, "TextRange: the range has no text frame");
  const std::size_t size = frame_->body().chars.size();
  start_ = std::min(start_, size);
  length_ = std::min(length_, size - start_);
}

std::string TextRange::Text() const {
  Hook("TextRange.Text");
  return plx::Utf16ToUtf8(frame_->body().chars.substr(start_, length_));
}

void TextRange::SetText(const std::string& text) {
  Hook("TextRange.Text");
  const std::u16string t = ToModelText(text);
  // Font() is evaluated before the replacement, so the new text takes the look of the range's
  // first character. The new length comes from the converted text: "ab\r\nc" counts 4.
  frame_->body().Replace(start_, length_, t, Font());
  length_ = t.size();
  frame_->Changed();
}

TextRange TextRange::TrimText() const {
  Hook("TextRange.TrimText");
  const auto& c = frame_->body().chars;
  std::size_t b = start_, e = start_ + length_;
  while (b < e && (IsBlank(c[b]) || IsBreak(c[b]))) ++b;
  while (e > b && (IsBlank(c[e - 1]) || IsBreak(c[e - 1]))) --e;
  return TextRange(frame_, b, e - b);
}

Font TextRange::Font() const {
  Hook("TextRange.Font");
  const auto& body = frame_->body();
  if (start_ < body.fonts.size()) return body.fonts[start_];
  if (start_ > 0 && start_ - 1 < body.fonts.size()) return body.fonts[start_ - 1];
  return body.default_font;
}

void TextRange::ModifyFont(const std::function<void(ppt::Font&)>& change) {
  Hook("TextRange.Font");
  auto& body = frame_->body();
  // Only what the layout measures lays the text out again (not a colour).
  const auto measured = [](const ppt::Font& f) {
    return std::tie(f.Name, f.Size, f.Bold, f.Italic, f.Caps, f.Spacing);
  };
  bool relayout = false;
  const auto apply = [&](ppt::Font& f) {
    const ppt::Font before = f;
    change(f);
    relayout = relayout || measured(before) != measured(f);
  };
  // Without characters there is no font entry to change, so the default takes the change and text
  // set later starts with it.
  if (body.chars.empty()) apply(body.default_font);
  for (std::size_t i = start_; i < start_ + length_; ++i) apply(body.fonts[i]);
  if (relayout) frame_->Changed();
}

ParagraphFormat TextRange::ParagraphFormat() const {
  Hook("TextRange.ParagraphFormat");
  const auto& body = frame_->body();
  const std::size_t p = body.ParagraphOf(start_);
  ppt::ParagraphFormat format = body.paragraphs[p].format;
  ShowBullet(body, p, format.Bullet);
  return format;
}

void TextRange::ModifyParagraphFormat(const std::function<void(ppt::ParagraphFormat&)>& change) {
  Hook("TextRange.ParagraphFormat");
  auto& body = frame_->body();
  // Uses the last character, not the end position: the range "ab\r" of "ab\rcd" touches paragraph
  // 0 alone, while its end lies in paragraph 1. A paragraph touched in part is changed as a whole.
  const std::size_t last = body.ParagraphOf(length_ > 0 ? start_ + length_ - 1 : start_);
  for (std::size_t p = body.ParagraphOf(start_); p <= last; ++p) change(body.paragraphs[p].format);
  frame_->Changed();
}

int TextRange::IndentLevel() const {
  Hook("TextRange.IndentLevel");
  const auto& body = frame_->body();
  return body.paragraphs[body.ParagraphOf(start_)].indent_level;
}

void TextRange::SetIndentLevel(int level) {
  Hook("TextRange.IndentLevel");
  if (level < 1 || level > 5) Raise(kErrOutOfRange, "IndentLevel: the level must be 1 to 5");
  auto& body = frame_->body();
  const std::size_t last = body.ParagraphOf(length_ > 0 ? start_ + length_ - 1 : start_);
  for (std::size_t p = body.ParagraphOf(start_); p <= last; ++p) body.paragraphs[p].indent_level = level;
  frame_->Changed();
}

std::vector<std::pair<std::size_t, std::size_t>> TextRange::RunSpans() const {
  Clamp();
  const auto& body = frame_->body();
  std::vector<std::pair<std::size_t, std::size_t>> out;
  // A run ends where the font, action or field changes; a paragraph break alone does not end it.
  const auto same = [&](std::size_t a, std::size_t b) {
    return body.fonts[a] == body.fonts[b] &&
           (body.actions.empty() || body.actions[a] == body.actions[b]) &&
           (body.fields.empty() || body.fields[a] == body.fields[b]);
  };
  for (std::size_t i = start_; i < start_ + length_;) {
    std::size_t j = i + 1;
    while (j < start_ + length_ && same(i, j)) ++j;
    out.emplace_back(i, j - i);
    i = j;
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> TextRange::WordSpans() const {
  Clamp();
  const auto& c = frame_->body().chars;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::size_t end = start_ + length_;
  // A word takes the blanks after it, and a break is a word of its own: "ab  cd\r" gives (0,4),
  // (4,2), (6,1). Blanks at the start of the range form a span by themselves.
  for (std::size_t i = start_; i < end;) {
    std::size_t j = i;
    if (IsBreak(c[j])) {
      ++j;
    } else {
      while (j < end && !IsBlank(c[j]) && !IsBreak(c[j])) ++j;
      while (j < end && IsBlank(c[j])) ++j;
    }
    out.emplace_back(i, j - i);
    i = j;
  }
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> TextRange::LineSpans() const {
  Clamp();
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::size_t end = start_ + length_;
  // Lines ending before the range cannot touch it; those after it end the walk.
  const auto& lines = frame_->Layout();
  const auto from = std::partition_point(lines.begin(), lines.end(),
                                         [&](const LaidLine& l) { return l.end < start_; });
  for (auto it = from; it != lines.end(); ++it) {
    const LaidLine& line = *it;
    if (line.begin > end) break;
    const std::size_t b = std::max(line.begin, start_), e = std::min(line.end, end);
    // An empty line has begin equal to end and fails b < e, so it is accepted by position, both
    // ends of the range included.
    if (b < e || (line.begin == line.end && line.begin >= start_ && line.begin <= end))
      out.emplace_back(b, e > b ? e - b : 0);
  }
  return out;
}

TextRange TextRange::Sub(const std::vector<std::pair<std::size_t, std::size_t>>& units, int index,
                         int n, const char* member) const {
  Hook(member);
  if (index == -1) return *this;
  const int count = static_cast<int>(units.size());
  if (index < 1 || n < 1) Raise(kErrOutOfRange, std::string(member) + ": index out of range");
  // An index past the count gives an empty range at the end, and n is cut to what exists: with
  // units (0,4), (4,2), (6,1), index 2 and n 5, the last unit is the third and the result has
  // start 4 and length 3.
  if (index > count) return TextRange(frame_, start_ + length_, 0);
  const auto& first = units[index - 1];
  const auto& last = units[std::min(count, index + n - 1) - 1];
  return TextRange(frame_, first.first, last.first + last.second - first.first);
}

// Only the paragraphs asked for are measured: a caller walking a long text
// paragraph by paragraph does not rescan it for each.
TextRange TextRange::Paragraphs(int index, int n) const {
  Hook("TextRange.Paragraphs");
  if (index == -1) return *this;
  if (index < 1 || n < 1) Raise(kErrOutOfRange, "TextRange.Paragraphs: index out of range");
  Clamp();
  const auto& body = frame_->body();
  const std::size_t end = start_ + length_;
  const std::size_t first = body.ParagraphOf(start_);
  // Measured from the last character, so "ab\r" counts one paragraph and the empty one after it is
  // not reached. An empty range counts one.
  const std::size_t count = body.ParagraphOf(length_ > 0 ? end - 1 : start_) - first + 1;
  if (static_cast<std::size_t>(index) > count) return TextRange(frame_, end, 0);
  const auto span = [&](std::size_t p) {
    auto [b, e] = body.ParagraphSpan(first + p - 1);
    b = std::max(b, start_);
    e = std::min(e, end);
    return std::pair{b, e >= b ? e - b : 0};
  };
  const auto a = span(static_cast<std::size_t>(index));
  const auto z = span(std::min(count, static_cast<std::size_t>(index) + static_cast<std::size_t>(n) - 1));
  return TextRange(frame_, a.first, z.first + z.second - a.first);
}
TextRange TextRange::Lines(int index, int n) const { return Sub(LineSpans(), index, n, "TextRange.Lines"); }
TextRange TextRange::Words(int index, int n) const { return Sub(WordSpans(), index, n, "TextRange.Words"); }
TextRange TextRange::Runs(int index, int n) const {
  const auto spans = RunSpans();
  // Unlike in Lines and Words, an index past the last unit is an error here, so it is caught
  // before Sub would answer an empty range.
  if (index > static_cast<int>(spans.size()))
    Raise(kErrOutOfRange, "TextRange.Runs: the index into the specified collection is out of bounds");
  return Sub(spans, index, n, "TextRange.Runs");
}
TextRange TextRange::Characters(int index, int n) const {
  Hook("TextRange.Characters");
  if (index == -1) return *this;
  if (index < 1 || n < 0) Raise(kErrOutOfRange, "TextRange.Characters: index out of range");
  // An index past the end lands on the end and n is cut to the rest, with no error; n may be 0 for
  // an insertion point.
  const std::size_t b = std::min(start_ + static_cast<std::size_t>(index - 1), start_ + length_);
  return TextRange(frame_, b, std::min(static_cast<std::size_t>(n), start_ + length_ - b));
}

int TextRange::CountParagraphs() const {
  Hook("TextRange.Paragraphs");
  Clamp();
  const auto& body = frame_->body();
  const std::size_t last = body.ParagraphOf(length_ > 0 ? start_ + length_ - 1 : start_);
  return static_cast<int>(last - body.ParagraphOf(start_) + 1);
}
int TextRange::CountRuns() const { Hook("TextRange.Runs"); return static_cast<int>(RunSpans().size()); }
int TextRange::CountLines() const { Hook("TextRange.Lines"); return static_cast<int>(LineSpans().size()); }
int TextRange::CountWords() const { Hook("TextRange.Words"); return static_cast<int>(WordSpans().size()); }

Bounds TextRange::GetBounds() const {
  Clamp();
  if (auto fixed = frame_->FixedBounds(Start(), Length())) return *fixed;
  const auto& lines = frame_->Layout();
  Bounds b;
  bool any = false;
  double right = 0, bottom = 0;
  const std::size_t end = start_ + length_;
  // The walk starts at the first line that can touch the range (or the last).
  auto from = std::partition_point(lines.begin(), lines.end(),
                                   [&](const LaidLine& l) { return l.end <= start_; });
  if (from == lines.end() && !lines.empty()) --from;
  for (auto it = from; it != lines.end(); ++it) {
    const LaidLine& line = *it;
    if (length_ > 0 && line.begin >= end) break;
    // An empty range where two lines meet belongs to the later one, since start_ < line.end fails
    // for the earlier; the last line also accepts its own end.
    const bool touches = length_ == 0 ? (start_ >= line.begin && (start_ < line.end || &line == &lines.back()))
                                      : (line.begin < end && line.end > start_);
    if (!touches) continue;
    const std::size_t b0 = std::max(line.begin, start_), e0 = std::min(line.end, std::max(end, b0));
    // Breaks at the end of a line take no width.
    std::size_t e1 = e0;
    const auto& c = frame_->body().chars;
    while (e1 > b0 && IsBreak(c[e1 - 1])) --e1;
    const double x0 = line.x[b0 - line.begin], x1 = line.x[e1 - line.begin];
    if (!any) { b.Left = x0; b.Top = line.top; right = x1; any = true; }
    // Across lines the box is the union: lines from 10 to 50 and from 5 to 30 give Left 5 and
    // Width 45. Top comes from the first line touched, the bottom from the last.
    b.Left = std::min(b.Left, x0);
    right = std::max(right, x1);
    bottom = line.top + line.height;
    if (length_ == 0) break;
  }
  if (!any) return b;
  b.Width = right - b.Left;
  b.Height = bottom - b.Top;
  // Bounds never turn: text in a turned shape or a vertical frame answers its
  // box in the frame as laid out, upright.
  return b;
}

double TextRange::BoundLeft() const { Hook("TextRange.BoundLeft"); return GetBounds().Left; }
double TextRange::BoundTop() const { Hook("TextRange.BoundTop"); return GetBounds().Top; }
double TextRange::BoundWidth() const { Hook("TextRange.BoundWidth"); return GetBounds().Width; }
double TextRange::BoundHeight() const { Hook("TextRange.BoundHeight"); return GetBounds().Height; }

TextRange TextRange::InsertAfter(const std::string& text) {
  Hook("TextRange.InsertAfter");
  const std::u16string t = ToModelText(text);
  const auto& body = frame_->body();
  const ppt::Font f = length_ > 0 ? body.fonts[start_ + length_ - 1] : Font();
  frame_->body().Replace(start_ + length_, 0, t, f);
  frame_->Changed();
  // Built after Replace, because the constructor clamps to the current text, and before length_
  // grows, because it starts at the old end.
  TextRange added(frame_, start_ + length_, t.size());
  length_ += t.size();
  return added;
}

TextRange TextRange::InsertBefore(const std::string& text) {
  Hook("TextRange.InsertBefore");
  const std::u16string t = ToModelText(text);
  frame_->body().Replace(start_, 0, t, Font());
  frame_->Changed();
  length_ += t.size();
  return TextRange(frame_, start_, t.size());
}

void TextRange::Delete() {
  Hook("TextRange.Delete");
  frame_->body().Replace(start_, length_, u"", Font());
  length_ = 0;
  frame_->Changed();
}

void TextRange::Copy() const {
  Hook("TextRange.Copy");
  if (length_ == 0) Raise(kErrInvalidRequest, "TextRange.Copy: nothing to copy");
  Clipboard& cb = frame_->ctx().clipboard;
  cb.Clear();
  // Slice makes an independent copy, so later edits to the frame do not reach the clipboard.
  cb.text = frame_->body().Slice(start_, length_);
}

void TextRange::Cut() {
  Copy();
  Delete();
}

TextRange TextRange::Paste() {
  Hook("TextRange.Paste");
  Clipboard& cb = frame_->ctx().clipboard;
  TextBody piece;
  if (cb.text) {
    // The piece is a copy, so editing this frame cannot change it, even when the clipboard's shape
    // owns the same frame.
    piece = *cb.text;
  } else if (cb.shapes.size() == 1 && cb.shapes[0]->HasTextFrame()) {
    piece = cb.shapes[0]->TextFrame()->body();
  } else {
    Raise(kErrClipboard, "TextRange.Paste: the clipboard holds no text");
  }
  auto& body = frame_->body();
  body.Replace(start_, length_, u"", Font());
  body.InsertBody(start_, piece);
  frame_->Changed();
  length_ = piece.chars.size();
  return *this;
}

ActionSetting TextRange::ActionSettings(int which) const {
  Hook("TextRange.ActionSettings");
  if (which != ppMouseClick && which != ppMouseOver) Raise(kErrOutOfRange, "ActionSettings: index out of range");
  const auto& a = frame_->body().actions;
  // Answers for the range's first character; a body without actions gives a default setting.
  return start_ < a.size() ? a[start_][which - 1] : ActionSetting{};
}

void TextRange::SetActionSettings(int which, const ActionSetting& action) {
  Hook("TextRange.ActionSettings");
  if (which != ppMouseClick && which != ppMouseOver) Raise(kErrOutOfRange, "ActionSettings: index out of range");
  auto& body = frame_->body();
  // Storage starts with the first action set; from then on the array must stay as long as the
  // text, which Replace and InsertBody see to.
  if (body.actions.empty()) body.actions.resize(body.chars.size());
  for (std::size_t i = start_; i < start_ + length_; ++i) body.actions[i][which - 1] = action;
}

}  // namespace ppt
