// Text of a shape: the frame, its formatted characters and ranges over them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ppt/errors.h"
#include "platform/ppt/formats.h"

namespace ppt {

class Shape;
class TextFrame;
struct Ruler;
struct Context;

// A field: characters the program fills in where the text is shown (the
// slide's number, the date and time in a format) rather than typed text.
inline constexpr int kFieldNone = 0, kFieldSlideNumber = 1, kFieldDateTime = 2;
struct TextField {
  int Type = kFieldNone;
  int Format = 1;  // a date's PpDateTimeFormat (1…13)
  bool operator==(const TextField&) const = default;
};

// The formatted characters of a frame. Positions count UTF-16 units; "\r" ends a
// paragraph, "\v" breaks a line inside one. Every character carries its font and
// every paragraph its format and indent level (1…5).
struct TextBody {
  struct Paragraph {
    ParagraphFormat format;
    int indent_level = 1;
    bool operator==(const Paragraph&) const = default;
  };
  std::u16string chars;
  std::vector<Font> fonts;               // one per character
  std::vector<Paragraph> paragraphs;     // one per paragraph (at least one)
  Font default_font;                     // the font of text typed into an empty frame
  // Click and mouse-over actions per character; empty while no character has one.
  std::vector<std::array<ActionSetting, 2>> actions;
  // The field each character belongs to; empty while no character is one
  // (fields.h fills them in).
  std::vector<TextField> fields;

  TextBody() { paragraphs.emplace_back(); }
  // Index of the paragraph holding character position pos (0-based).
  std::size_t ParagraphOf(std::size_t pos) const;
  // [begin, end) of paragraph p, its "\r" included when it has one.
  std::pair<std::size_t, std::size_t> ParagraphSpan(std::size_t p) const;
  // The number of paragraphs the characters make ("\r" count + 1).
  std::size_t ParagraphCount() const { return Breaks().size() + 1; }
  // Whether paragraph p holds nothing but breaks (it shows no bullet or number).
  bool ParagraphEmpty(std::size_t p) const;
  // Replace [start, start+length) by text in font f; paragraph breaks in the text
  // split paragraphs (new ones copy the format of the one they split).
  void Replace(std::size_t start, std::size_t length, const std::u16string& text, const Font& f);
  // Insert already formatted text (clipboard paste).
  void InsertBody(std::size_t at, const TextBody& piece);
  TextBody Slice(std::size_t start, std::size_t length) const;

 private:
  // The positions of the "\r"s, made once after each change of the characters
  // (a change through Replace, or characters of another length or buffer), so
  // that finding a paragraph does not rescan the text.
  const std::vector<std::size_t>& Breaks() const;
  mutable std::vector<std::size_t> breaks_;
  mutable const char16_t* breaks_data_ = nullptr;
  mutable std::size_t breaks_size_ = 0;
  mutable bool breaks_made_ = false;
};

// A font size that differs within a range reads as this.
inline constexpr double kMixedSize = -2;

// Fills the read members of paragraph p's bullet (Number, Font) as the
// presentation program answers them.
void ShowBullet(const TextBody& body, std::size_t p, BulletFormat& bullet);

// The margins paragraph p is laid out with: its own (ParagraphFormat.Indents),
// else its level's on the frame's ruler.
RulerLevel IndentsOf(const TextBody& body, const Ruler& ruler, std::size_t p);

// Whether a font keeps its characters as symbols (Symbol, Wingdings, …).
bool IsSymbolFont(std::string_view name);
// Rich text of formatted text: plain characters escaped, symbol-font
// characters as {\field{\*\fldinst SYMBOL code \\f "Font" \\s size}}.
std::string RichTextOf(const TextBody& body);

// Where a text range sits on the slide, in points.
struct Bounds {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Bounds&) const = default;
};

// A span of a frame's text: a light value that keeps its frame alive.
class TextRange {
 public:
  TextRange() = default;
  TextRange(std::shared_ptr<TextFrame> frame, std::size_t start, std::size_t length);

  std::string Text() const;
  void SetText(const std::string& text);
  // 1-based start and length in UTF-16 units.
  int Start() const { return static_cast<int>(start_) + 1; }
  int Length() const { return static_cast<int>(length_); }
  // The text without leading and trailing blanks, tabs and breaks.
  TextRange TrimText() const;

  // The font of the first character (of the frame's default font when empty);
  // ModifyFont changes every character of the range.
  ppt::Font Font() const;
  void ModifyFont(const std::function<void(ppt::Font&)>& change);
  // The format of the first paragraph touched; Modify changes all touched.
  ppt::ParagraphFormat ParagraphFormat() const;
  void ModifyParagraphFormat(const std::function<void(ppt::ParagraphFormat&)>& change);
  int IndentLevel() const;
  void SetIndentLevel(int level);

  // Sub-ranges, 1-based; n > 1 spans n units. Out of range raises.
  TextRange Paragraphs(int index = -1, int n = 1) const;
  TextRange Runs(int index = -1, int n = 1) const;
  TextRange Lines(int index = -1, int n = 1) const;
  TextRange Words(int index = -1, int n = 1) const;
  TextRange Characters(int index = -1, int n = 1) const;
  int CountParagraphs() const;
  int CountRuns() const;
  int CountLines() const;
  int CountWords() const;
  int CountCharacters() const { return Length(); }

  // Geometry from the frame's layout (or bounds set by a test).
  double BoundLeft() const;
  double BoundTop() const;
  double BoundWidth() const;
  double BoundHeight() const;
  Bounds GetBounds() const;

  TextRange InsertAfter(const std::string& text);
  TextRange InsertBefore(const std::string& text);
  void Delete();
  void Copy() const;
  void Cut();
  TextRange Paste();

  // The action of the first character (1: click, 2: mouse over); Set applies
  // it to every character of the range.
  ActionSetting ActionSettings(int which) const;
  void SetActionSettings(int which, const ActionSetting& action);

  std::shared_ptr<TextFrame> frame() const { return frame_; }
  std::size_t start0() const { return start_; }

 private:
  void Hook(const char* member) const;
  void Clamp() const;
  TextRange Sub(const std::vector<std::pair<std::size_t, std::size_t>>& units, int index, int n,
                const char* member) const;
  std::vector<std::pair<std::size_t, std::size_t>> RunSpans() const;
  std::vector<std::pair<std::size_t, std::size_t>> WordSpans() const;
  std::vector<std::pair<std::size_t, std::size_t>> LineSpans() const;

  std::shared_ptr<TextFrame> frame_;
  mutable std::size_t start_ = 0;
  mutable std::size_t length_ = 0;
};

struct Ruler {
  RulerLevel Levels[5];
  std::vector<double> TabStops;
};

// One laid-out line of a frame, in points on the slide.
struct LaidLine {
  std::size_t begin = 0, end = 0;  // characters [begin, end), break included
  double top = 0;                  // top of the line box
  double height = 0;
  double ascent = 0;
  double left = 0;                 // left of the first glyph
  std::vector<double> x;           // x of each character's left edge, plus the end
};

class TextFrame : public std::enable_shared_from_this<TextFrame> {
 public:
  TextFrame(std::shared_ptr<Context> ctx, Shape* shape) : ctx_(std::move(ctx)), shape_(shape) {}

  ppt::TextRange TextRange();
  bool HasText() const;
  double MarginLeft = 7.2, MarginRight = 7.2, MarginTop = 3.6, MarginBottom = 3.6;
  bool WordWrap = true;
  int AutoSize() const { return auto_size_; }
  // ppAutoSizeShapeToFitText fits the shape's height (and its width when the
  // text does not wrap) to the text now and after every change of the text.
  void SetAutoSize(int value);
  // The text or its format changed: lay it out again (and refit).
  void Changed();
  int Orientation = msoTextOrientationHorizontal;
  int VerticalAnchor = msoAnchorTop;
  // The ruler to change (the text is laid out again) or, on a const frame, to read.
  ppt::Ruler& Ruler();
  const ppt::Ruler& Ruler() const;
  const ppt::Ruler& ruler_raw() const { return ruler_; }

  TextBody& body() { return body_; }
  const TextBody& body() const { return body_; }
  Shape* shape() const { return shape_; }
  Context& ctx() const { return *ctx_; }
  void Hook(const char* member) const;

  // The turn of the text inside its box, degrees clockwise, as the file
  // gives it beyond the orientation (drawn about the box's centre).
  double Rotation = 0;
  // The turn of the text in the box, degrees in (-180, 180]: the quarter turn
  // of vertical text (-90 upward, 90 downward and the vertical orientations)
  // plus Rotation.
  double TextAngle() const;
  // Whether the text runs across the box (turned nearer a quarter than a
  // half): it is laid out in the box with width and height exchanged.
  bool TurnsAcross() const;
  // Bounds fixed by a test for a range (start and length as TextRange gives them).
  void SetBounds(int start, int length, Bounds b) { fixed_bounds_[{start, length}] = b; }
  std::optional<Bounds> FixedBounds(int start, int length) const;
  // The layout of the text in the frame (computed on demand, cached until the
  // text or the frame changes).
  const std::vector<LaidLine>& Layout() const;
  void Invalidate() { layout_.reset(); }
  // The height of the laid-out text, points (its lines and the spacing
  // between its paragraphs).
  double TextHeight() const;
  // Text that overflows its box (less its margins) is made smaller until it
  // fits: every size, and every spacing given in points, scaled by the
  // largest share down to a quarter at which it fits. Returns the share
  // (1 when the text fits as it is, or the frame has no box).
  double ShrinkToFit();
  // How many times this frame's text has been laid out (a work figure).
  std::size_t layout_count() const { return layout_count_; }

  void CopyFrom(const TextFrame& other);

 private:
  friend class Shape;
  std::shared_ptr<Context> ctx_;
  Shape* shape_;
  TextBody body_;
  ppt::Ruler ruler_;
  std::map<std::pair<int, int>, Bounds> fixed_bounds_;
  mutable std::optional<std::vector<LaidLine>> layout_;
  mutable std::size_t layout_key_ = 0;
  mutable std::size_t layout_count_ = 0;
  mutable double text_height_ = 0;
  int auto_size_ = ppAutoSizeNone;
  bool fitting_ = false;
  void Fit();
};

}  // namespace ppt
