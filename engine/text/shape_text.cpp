#include "engine/text/shape_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/sprites/action_script.h"
#include "engine/sprites/sprite_model.h"
#include "engine/support/placeholders.h"
#include "engine/support/slide_helpers.h"
#include "engine/text/bullets.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/fonts.h"
#include "platform/ppt/shown_text.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace {

constexpr float kBaselineShare = 0.9f;  // a piece's baseline in its line box
constexpr float kScriptSizeFactor = 0.67f;
constexpr int kSchemeShadow = 3, kSchemeHyperlink = 7;
constexpr std::string_view kMixed = "Mixed";

bool IsJustified(int alignment) {
  return alignment == ppt::ppAlignJustify || alignment == ppt::ppAlignDistribute ||
         alignment == ppt::ppAlignJustifyLow;
}

// The colour a piece's letters show: their fill's, or their outline's for
// hollow letters (a movie's text has no outline of its own).
std::int32_t LetterColour(const ppt::Font& font) {
  return !font.FillVisible && font.Line.Visible ? font.Line.ForeColor.RGB : font.Color.RGB;
}

// Whether filled letters have an outline round them.
bool Outlined(const ppt::Font& font) { return font.Line.Visible && font.FillVisible; }

// Whether the writer draws text of this size at another, whole size (a
// shrunk body, sub- and superscript).
bool DrawnAtAnotherSize(float size) { return std::abs(size - std::round(size)) > 0.01f; }

// A font size as the writer takes it: rounded, and clamped (traced) to 1 ..
// the largest its records hold.
std::int32_t WriterFontSize(float size) {
  const std::int32_t whole = plx::CLng(size);
  if (whole >= 1 && whole <= kMaxTextFontSize) return whole;
  plx::Trace("Text: font size out of range, clamped", whole);
  return std::clamp<std::int32_t>(whole, 1, kMaxTextFontSize);
}

// Puts back the characters' fonts as they were when it was made: the walk's
// grey marks and symbol fonts leave the author's presentation unchanged on
// every path. Written into the frame directly, so no injected fault stops it.
class FontsPutBack {
 public:
  explicit FontsPutBack(std::shared_ptr<ppt::TextFrame> frame)
      : frame_(std::move(frame)), chars_(frame_->body().chars), fonts_(frame_->body().fonts) {}
  ~FontsPutBack() {
    ppt::TextBody& body = frame_->body();
    if (body.chars != chars_ || body.fonts == fonts_) return;
    bool measured = false;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      const ppt::Font& now = body.fonts[i];
      measured = measured || now.Name != fonts_[i].Name || now.Size != fonts_[i].Size ||
                 now.Bold != fonts_[i].Bold || now.Italic != fonts_[i].Italic;
    }
    body.fonts = fonts_;
    if (measured) frame_->Changed();
  }
  FontsPutBack(const FontsPutBack&) = delete;
  FontsPutBack& operator=(const FontsPutBack&) = delete;

 private:
  std::shared_ptr<ppt::TextFrame> frame_;
  std::u16string chars_;
  std::vector<ppt::Font> fonts_;
};

// The three copies of a piece, in the order they are added.
enum class Copy { kFontShadow, kShapeShadow, kMain };

struct CopyRule {
  const char* plainText;  // text of a piece without a hyperlink
  const char* text;       // the other texts
  const char* pieceButton;
  const char* charButton;
  bool stepAfterPlain;   // +1 after the text of a piece without a hyperlink
  bool stepAfterLinked;  // +1 after a hyperlinked piece's button
  bool stepAfterMixed;   // +1 after a "Mixed" piece's characters
};

CopyRule RuleOf(Copy copy, TextPath path) {
  switch (copy) {
    case Copy::kFontShadow: return {"TextShw", "TextShw", "Button", "ButtonShw", false, true, true};
    case Copy::kShapeShadow:
      return {path == TextPath::kTimeline ? "TextShapeShadow" : "TextS", "TextS", "ButtonS",
              "ButtonS", true, true, true};
    case Copy::kMain: break;
  }
  return {"Text", "Text", "Button", "Button", false, false, false};
}

// What a piece is drawn with, read once per piece.
struct Piece {
  ppt::TextRange range;
  ppt::TextRange run;
  std::string text;
  std::string action;
  ppt::Bounds box;
  float shift = 0;       // SWF units
  float sizeFactor = 1;
};

class TextWalk {
 public:
  TextWalk(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place, TextPath path)
      : state_(build.state), build_(build), shape_(shape), place_(place), path_(path) {}

  void Run();

 private:
  bool timeline() const { return path_ == TextPath::kTimeline; }
  const char* Routine() const { return timeline() ? "GetTextRangeString" : ""; }
  template <class F>
  void Try(F&& step) {
    Step(Routine(), std::forward<F>(step));
  }
  void Log(std::string_view line) const {
    if (timeline()) LogLine(line);
  }
  rendivex::IConversionModule& Writer() const { return *state_.ActiveConversionModule; }

  void ReadShape();
  void Prepare(const ppt::TextRange& all);
  void Walk(const ppt::TextRange& all);
  void NewParagraph(int p, const ppt::TextRange& paragraph, int j, const ppt::TextRange& piece);
  void ParagraphSprite(int p);
  void Bullet(const ppt::TextRange& paragraph, int j, const ppt::TextRange& piece);
  void DrawPiece(const ppt::TextRange& run, const ppt::TextRange& range);
  void SizeAndBaseline(Piece& piece);
  void EmitCopy(Copy copy, const Piece& piece, std::int32_t plainColour);
  void EmitCharacters(Copy copy, const CopyRule& rule, const Piece& piece);
  void EmitPlaced(const char* prefix, const Piece& piece, const ppt::Font& font, float dx, float y,
                  std::int32_t colour, bool gradient);
  void EmitOutline(const Piece& piece);
  std::int32_t GradientColour(const ppt::Font& font, const ppt::Bounds& character) const;
  void EmitWords(const char* prefix, const Piece& piece, const ppt::Font& font, float dx, float y,
                 std::int32_t colour, float size);
  void AddText(const std::string& prefix, const std::string& text, const ppt::Font& font,
               float x, float y, std::int32_t colour, float size, bool underline);
  void AddButton(const std::string& prefix, float x, float y, float width, float height,
                 const std::string& action);
  std::string ReadAction(const ppt::TextRange& range) const;
  std::int32_t SchemeColour(int index) const;
  float X(double boundLeft) const { return kSwfUnitsPerPoint * static_cast<float>(boundLeft + ox_ - l_ - w1_ / 2); }
  float Y(double boundTop) const { return kSwfUnitsPerPoint * static_cast<float>(boundTop + oy_ - t_ - h1_ / 2); }
  std::pair<float, float> Offset(Copy copy) const;

  PublishState& state_;
  SpriteBuild& build_;
  ppt::Shape& shape_;
  TextPlace place_;
  TextPath path_;

  double l_ = 0, t_ = 0, w1_ = 1, h1_ = 1;  // the box, 0 sizes as 1
  double ox_ = 0, oy_ = 0;                  // a callout's half overhang, points
  double sx_ = 0, sy_ = 0;                  // the shape's shadow offset
  std::string buildList_;
  int previousParagraph_ = 0;
  bool openedSprite_ = false;
  float pieceY_ = 0;  // the main text's y of the current piece
  float tmRaise_ = 0;
  ppt::Bounds textBox_;  // the frame's text, across which a gradient fill runs
};

void TextWalk::Run() {
  Log("GetTextRangeString: Entry.");
  Try([&] { ReadShape(); });
  ++state_.ChildObjectCounter;
  const bool framed = Holds([&] { return shape_.HasTextFrame(); });
  std::shared_ptr<ppt::TextFrame> frame;
  if (framed) Try([&] { frame = shape_.TextFrame(); });
  if (frame) {
    Log("GetTextRangeString: Checking for text.");
    if (Holds([&] { return frame->HasText(); })) {
      Log("GetTextRangeString: Has text proceeding...");
      FontsPutBack putBack(frame);
      std::optional<ppt::TextRange> all;
      Try([&] { all = frame->TextRange(); });
      if (all) {
        Prepare(*all);
        Walk(*all);
      }
    }
  }
  if (timeline()) {
    // The last paragraph sprite; no other.
    if (openedSprite_) EndShapeSprite(state_);
    Log("GetTextRangeString: Exit.");
  }
}

void TextWalk::ReadShape() {
  if (ClassifyShape(shape_).callout) {
    Try([&] {
      const VisualBounds bounds = GetShapeVisualBounds(shape_);
      ox_ = bounds.HalfOverhangX;
      oy_ = bounds.HalfOverhangY;
    });
  }
  l_ = shape_.Left();
  t_ = shape_.Top();
  const double w = shape_.Width(), h = shape_.Height();
  w1_ = w == 0 ? 1 : w;
  h1_ = h == 0 ? 1 : h;
  Try([&] {
    const ppt::ShadowFormat& shadow = shape_.Shadow();
    sx_ = shadow.OffsetX;
    sy_ = shadow.OffsetY;
  });
  Try([&] { buildList_ = TextBuildList(shape_); });
}

void TextWalk::Prepare(const ppt::TextRange& all) {
  Try([&] { textBox_ = all.GetBounds(); });
  Try([&] { GreyOutTabs(all); });
  // Blanks split in each justified paragraph, also when the frame mixes alignments.
  int paragraphs = 0;
  Try([&] { paragraphs = all.CountParagraphs(); });
  for (int p = 1; p <= paragraphs; ++p)
    Try([&] {
      const ppt::TextRange paragraph = all.Paragraphs(p);
      if (IsJustified(paragraph.ParagraphFormat().Alignment)) GreyOutSpaces(paragraph);
    });
  Try([&] { FixSymbolFonts(all); });
}

void TextWalk::Walk(const ppt::TextRange& all) {
  int runs = 0;
  Try([&] { runs = all.CountRuns(); });
  for (int i = 1; i <= runs; ++i) {
    std::optional<ppt::TextRange> run;
    Try([&] { run = all.Runs(i); });
    if (!run) continue;
    int paragraphs = 0;
    Try([&] { paragraphs = run->CountParagraphs(); });
    for (int j = 1; j <= paragraphs; ++j) {
      std::optional<ppt::TextRange> paragraph;
      Try([&] { paragraph = run->Paragraphs(j); });
      if (!paragraph) continue;
      int lines = 0;
      Try([&] { lines = paragraph->CountLines(); });
      for (int k = 1; k <= lines; ++k) {
        std::optional<ppt::TextRange> piece;
        Try([&] { piece = paragraph->Lines(k); });
        if (!piece) continue;
        int p = previousParagraph_;
        Try([&] { p = GetParagraphOfCharacter(shape_, piece->Start()); });
        // The main text's y of the piece, which its bullet shares.
        Try([&] {
          const ppt::Bounds b = piece->GetBounds();
          pieceY_ = Y(b.Top + kBaselineShare * b.Height);
        });
        if (p != previousParagraph_) {
          previousParagraph_ = p;
          NewParagraph(p, *paragraph, j, *piece);
        }
        ++state_.ChildObjectCounter;
        DrawPiece(*run, *piece);
      }
    }
  }
}

void TextWalk::NewParagraph(int p, const ppt::TextRange& paragraph, int j, const ppt::TextRange& piece) {
  Try([&] { ParagraphSprite(p); });
  Try([&] { Bullet(paragraph, j, piece); });
}

void TextWalk::ParagraphSprite(int p) {
  const bool firstStays = !timeline();  // 97/2000: the first paragraph stays in the caller's sprite
  if (place_.x == -1 || p < (firstStays ? 2 : 1)) return;
  if (buildList_.find(":" + std::to_string(p) + ":") == std::string::npos) return;
  const float turn = static_cast<float>(shape_.Rotation());
  const long z = shape_.ZOrderPosition();
  if (timeline()) {
    if (openedSprite_) EndShapeSprite(state_);
    ++state_.SpriteDepthOffset;
    const std::string name = SpriteNameOf(state_, shape_) + "paragraph" + std::to_string(p);
    const float rotation = ParagraphRotation(state_, turn);
    RegisterSprite(state_, name, place_.x, place_.y, place_.width, place_.height, rotation);
    BeginShapeSprite(state_, name, place_.x, place_.y, place_.width, place_.height,
                     z + 10 + state_.SpriteDepthOffset, rotation);
    openedSprite_ = true;
    return;
  }
  EndShapeSprite(state_);
  ++state_.SpriteDepthOffset;
  const long depth = z + 10 + state_.SpriteDepthOffset;
  const std::string name = "Shape" + std::to_string(depth);
  RegisterSprite(state_, name, place_.x, place_.y, place_.width, place_.height, -turn);
  BeginShapeSprite(state_, name, place_.x, place_.y, place_.width, place_.height, depth,
                   ParagraphRotation(state_, turn));
  if (Holds([&] { return shape_.AnimationSettings().Animate; }) && build_.AddSpriteToAnimList)
    build_.AddSpriteToAnimList(state_, shape_, false);
}

void TextWalk::Bullet(const ppt::TextRange& paragraph, int j, const ppt::TextRange& piece) {
  const std::string text = paragraph.Text();
  if (text.empty() || text == "\r" || text == "\r\n") return;
  const ppt::BulletFormat bullet = paragraph.ParagraphFormat().Bullet;
  if (!bullet.Visible) return;
  const int level = std::clamp(paragraph.IndentLevel(), 1, 5);
  float indent = kMinBulletIndent;
  Try([&] {
    RulerMargins margins = LoadRulerMargins(shape_);
    float width = 0;
    if (ppt::Application* app = shape_.ctx().app) width = GetTextWidth(*app, bullet).value_or(0);
    float margin = margins[static_cast<std::size_t>(level - 1)];
    // A paragraph with margins of its own hangs its bullet by those.
    if (const auto own = paragraph.ParagraphFormat().Indents)
      margin = std::max(static_cast<float>(std::abs(own->LeftMargin - own->FirstMargin)),
                        kMinBulletIndent);
    indent = std::max(margin, width);
  });
  const float x = X(paragraph.Lines(1).BoundLeft() - indent);
  float y = pieceY_;
  if (!timeline()) {
    const ppt::Bounds first = paragraph.Lines(1).GetBounds();
    y = Y(first.Top + kBaselineShare * first.Height);
  }
  (void)piece;

  // What the bullet shows, by its type (97 draws every bullet from its character).
  const bool ninetySeven = !timeline() && Holds([&] {
    ppt::Application* app = shape_.ctx().app;
    return app && plx::Val(app->Version()) == 8;
  });
  const int type = ninetySeven ? ppt::ppBulletUnnumbered : bullet.Type;
  std::u16string shown;
  ppt::Font font;
  float size = 0;
  if (type == ppt::ppBulletUnnumbered) {
    if (bullet.Character == 0) return;
    shown = std::u16string(1, static_cast<char16_t>(bullet.Character));
    if (bullet.Font.Size == ppt::kMixedSize) {
      // Its own paragraph's first run gives the face and size.
      const ppt::Font first = paragraph.Lines(1).Runs(1).Font();
      font.Name = first.Name;
      size = static_cast<float>(bullet.RelativeSize * first.Size);
    } else {
      font.Name = bullet.Font.Name;
      size = bullet.Font.Size > 0 ? static_cast<float>(bullet.Font.Size) : 30;
      if (ninetySeven) size *= static_cast<float>(bullet.RelativeSize);
    }
    shown[0] = ppt::ShownBulletCharacter(font.Name, shown[0]);
  } else if (type == ppt::ppBulletPicture) {
    shown = u"\u00B7";
    font.Name = "Symbol";
    size = static_cast<float>(bullet.RelativeSize * 30);
  } else if (type == ppt::ppBulletNumbered) {
    shown = plx::Utf8ToUtf16(GetBulletNumberText(bullet));
    font.Name = paragraph.Characters(1, 1).Font().Name;
    size = static_cast<float>(bullet.RelativeSize * (bullet.Font.Size > 0 ? bullet.Font.Size : 30));
  } else {
    return;
  }
  if (shown.empty()) return;
  // Bold and italic as the paragraph's first character has them; never underlined.
  const std::int32_t colour = bullet.Font.Color.RGB;
  Writer().AddText("Bullet" + std::to_string(j), plx::Utf16ToUtf8(shown), font.Name, plx::CLng(x),
                   plx::CLng(y), static_cast<int>(state_.ChildObjectCounter), ppt::RedOf(colour),
                   ppt::GreenOf(colour), ppt::BlueOf(colour), 255, WriterFontSize(size),
                   bullet.Font.Bold ? -1 : 0, bullet.Font.Italic ? -1 : 0, 0);
}

std::string TextWalk::ReadAction(const ppt::TextRange& range) const {
  try {
    return GetActionScript(range);
  } catch (...) {
    return {};  // a failed read is no action
  }
}

std::int32_t TextWalk::SchemeColour(int index) const {
  ppt::SlideBase* page = shape_.Parent();
  return page ? page->ColorScheme().Colors(index) : 0;
}

// Cuts a piece's text before its paragraph break and its line break.
std::string CutAtBreaks(std::string text) {
  for (const char* cut : {"\r\n", "\r", "\v"})
    if (const auto at = text.find(cut); at != std::string::npos) text.resize(at);
  return text;
}

void TextWalk::DrawPiece(const ppt::TextRange& run, const ppt::TextRange& range) {
  if (!Holds([&] { return range.TrimText().Length() > 0; })) return;
  Piece piece{range, run, {}, {}, {}, 0, 1};
  Try([&] { piece.text = range.Text(); });
  if (timeline()) plx::Trace("GetTextRangeString > Text - ", piece.text);
  // After GreyOutTabs a piece holding a tab is the tab's own run.
  if (piece.text.find('\t') != std::string::npos) return;
  piece.text = CutAtBreaks(piece.text);
  if (piece.text.empty()) return;
  piece.action = ReadAction(range);
  if (timeline()) plx::Trace("GetTextRangeString> Action script 1 - ", piece.action);
  Try([&] { piece.box = range.GetBounds(); });
  Try([&] { SizeAndBaseline(piece); });

  if (Holds([&] { return range.Font().Shadow; }))
    Try([&] { EmitCopy(Copy::kFontShadow, piece, 0); });
  if (Holds([&] { return shape_.Shadow().Visible; })) {
    ++state_.ChildObjectCounter;
    if (!Holds([&] { return shape_.Fill().Visible; })) {
      const std::int32_t colour = shape_.Shadow().ForeColor.RGB;
      Log("Creating text shadow on shape:" + piece.text + " in color " + std::to_string(colour));
      Try([&] { EmitCopy(Copy::kShapeShadow, piece, colour); });
    }
  }
  if (Holds([&] { return Outlined(range.Font()); })) Try([&] { EmitOutline(piece); });
  ++state_.ChildObjectCounter;
  if (timeline()) {
    Log("GetTextRangeString: Left." + plx::NumberToText(ox_) + " " + plx::NumberToText(piece.box.Left) +
        " " + plx::NumberToText(l_));
    Log("GetTextRangeString: Top." + plx::NumberToText(oy_) + " " + plx::NumberToText(piece.box.Top) +
        " " + plx::NumberToText(kBaselineShare * piece.box.Height) + " " + plx::NumberToText(t_));
  }
  // Read afresh: the walk keeps no action from an earlier piece.
  piece.action = ReadAction(range);
  if (timeline()) {
    plx::Trace("GetTextRangeString> Action script - ", piece.action);
    if (piece.action == kMixed) plx::Trace("GetTextRangeString > Mixed state");
  } else if (!piece.action.empty()) {
    plx::Trace("GetXMLString > Action Script - ", piece.action);
  }
  Try([&] { EmitCopy(Copy::kMain, piece, 0); });
  ++state_.ChildObjectCounter;
}

void TextWalk::SizeAndBaseline(Piece& piece) {
  const ppt::Font font = piece.run.Font();
  if (!font.Subscript && !font.Superscript) return;
  piece.sizeFactor = kScriptSizeFactor;
  const double bo = font.BaselineOffset;
  const double h = piece.run.BoundHeight();
  const std::string_view trademark = timeline() ? "\xE2\x84\xA2" : "TM";
  if (piece.text == trademark) {
    // Raised by its own offset (less 0.4 beyond 0.6): nothing left from an earlier piece.
    tmRaise_ = static_cast<float>(bo > 0.6 ? bo - 0.4 : bo);
    piece.shift = kSwfUnitsPerPoint * static_cast<float>(-h * (bo > 0 ? tmRaise_ : tmRaise_ + 0.1));
    return;
  }
  piece.shift = kSwfUnitsPerPoint * static_cast<float>(-h * (bo > 0 ? bo : bo + 0.1));
}

std::pair<float, float> TextWalk::Offset(Copy copy) const {
  switch (copy) {
    case Copy::kFontShadow: return {kSwfUnitsPerPoint, kSwfUnitsPerPoint};
    case Copy::kShapeShadow:
      return {kSwfUnitsPerPoint * static_cast<float>(sx_), kSwfUnitsPerPoint * static_cast<float>(sy_)};
    case Copy::kMain: break;
  }
  return {0, 0};
}

void TextWalk::EmitCopy(Copy copy, const Piece& piece, std::int32_t plainColour) {
  const CopyRule rule = RuleOf(copy, path_);
  if (piece.action == kMixed) {
    EmitCharacters(copy, rule, piece);
    if (rule.stepAfterMixed) ++state_.ChildObjectCounter;
    return;
  }
  const ppt::Font font = piece.run.Font();
  const auto [dx, dy] = Offset(copy);
  const float x = X(piece.box.Left) + dx;
  const float y = Y(piece.box.Top + kBaselineShare * piece.box.Height) + dy + piece.shift;
  const float size = static_cast<float>(font.Size) * piece.sizeFactor;
  const bool linked = !piece.action.empty();
  std::int32_t colour = 0;
  switch (copy) {
    case Copy::kFontShadow: colour = GetContrastColor(piece.range); break;
    case Copy::kShapeShadow: colour = linked ? GetContrastColor(piece.range) : plainColour; break;
    case Copy::kMain:
      colour = linked ? SchemeColour(kSchemeHyperlink) : LetterColour(piece.range.Font());
      break;
  }
  // Capitals show for the letters typed; spaced letters, small capitals and
  // letters of a gradient stand one by one where the model lays them out.
  const std::string shown = plx::Utf16ToUtf8(ppt::ShownText(font, plx::Utf8ToUtf16(piece.text)));
  const bool gradient = copy == Copy::kMain && !font.GradientStops.empty() && font.FillVisible;
  if (!linked) {
    if (ppt::PlacedOneByOne(font) || gradient)
      EmitPlaced(rule.plainText, piece, font, dx, y, colour, gradient);
    else if (DrawnAtAnotherSize(size))
      EmitWords(rule.plainText, piece, font, dx, y, colour, size);
    else
      AddText(rule.plainText, shown, font, x, y, colour, size, font.Underline);
    if (rule.stepAfterPlain) ++state_.ChildObjectCounter;
    return;
  }
  ++state_.ChildObjectCounter;
  AddText(rule.text, shown, font, x, y, colour, size, true);
  ++state_.ChildObjectCounter;
  // Over the piece's own box.
  const float height = kSwfUnitsPerPoint * static_cast<float>(piece.box.Height);
  AddButton(rule.pieceButton, x, y - height, kSwfUnitsPerPoint * static_cast<float>(piece.box.Width),
            height, piece.action);
  if (rule.stepAfterLinked) ++state_.ChildObjectCounter;
}

// The piece's characters each at its own place on the piece's baseline, as
// the font shows it: one object per character, each at a depth of its own.
void TextWalk::EmitPlaced(const char* prefix, const Piece& piece, const ppt::Font& font, float dx,
                          float y, std::int32_t colour, bool gradient) {
  const std::u16string units = plx::Utf8ToUtf16(piece.text);
  for (std::size_t k = 0; k < units.size(); ++k) {
    const char16_t c = units[k];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && k + 1 < units.size();
    if (c == u' ' || c == 0xA0) continue;
    Try([&] {
      const ppt::Bounds box = piece.range.Characters(static_cast<int>(k) + 1, 1).GetBounds();
      const ppt::ShownCharacter shown = ppt::Shown(font, c);
      const std::u16string text = pair ? units.substr(k, 2) : std::u16string(1, shown.c);
      ++state_.ChildObjectCounter;
      AddText(prefix, plx::Utf16ToUtf8(text), font, X(box.Left) + dx, y,
              gradient ? GradientColour(font, box) : colour,
              static_cast<float>(shown.size) * piece.sizeFactor, font.Underline);
    });
    if (pair) ++k;
  }
}

// The colour of a gradient-filled letter: the gradient's colour where the
// letter's centre lies across the frame's text.
std::int32_t TextWalk::GradientColour(const ppt::Font& font, const ppt::Bounds& character) const {
  return ppt::GradientColorAt(
      font.GradientStops,
      ppt::GradientShareAt(font.GradientAngle, textBox_.Left, textBox_.Top, textBox_.Width,
                           textBox_.Height, character.Left + character.Width / 2,
                           character.Top + character.Height / 2));
}

// An outline round the letters of a filled piece: copies of the piece in the
// outline's colour, out by half its weight in eight directions, under the
// main text, each at a depth of its own.
void TextWalk::EmitOutline(const Piece& piece) {
  const ppt::Font font = piece.run.Font();
  const float x = X(piece.box.Left);
  const float y = Y(piece.box.Top + kBaselineShare * piece.box.Height) + piece.shift;
  const float out = kSwfUnitsPerPoint * std::max(static_cast<float>(font.Line.Weight) / 2, 0.35f);
  const std::string shown = plx::Utf16ToUtf8(ppt::ShownText(font, plx::Utf8ToUtf16(piece.text)));
  for (int eighth = 0; eighth < 8; ++eighth) {
    const float turn = static_cast<float>(eighth) * std::numbers::pi_v<float> / 4;
    ++state_.ChildObjectCounter;
    AddText("TextOln", shown, font, x + std::cos(turn) * out, y + std::sin(turn) * out,
            font.Line.ForeColor.RGB, static_cast<float>(font.Size) * piece.sizeFactor, false);
  }
}

// The piece's words each from its own place, in the piece's font: drawn at
// the whole size the writer takes, a word is a little wider or narrower than
// laid out, and words that start where the model lays them out keep the
// blanks between them. The first word takes the piece's depth, each later
// one a depth of its own.
void TextWalk::EmitWords(const char* prefix, const Piece& piece, const ppt::Font& font, float dx,
                         float y, std::int32_t colour, float size) {
  const std::u16string units = plx::Utf8ToUtf16(piece.text);
  const auto blank = [](char16_t c) { return c == u' ' || c == 0xA0; };
  for (std::size_t k = 0; k < units.size();) {
    std::size_t end = k;
    while (end < units.size() && !blank(units[end])) ++end;
    while (end < units.size() && blank(units[end])) ++end;
    if (blank(units[k])) {  // blanks the piece begins with show nothing
      k = end;
      continue;
    }
    Try([&] {
      const ppt::Bounds box =
          piece.range.Characters(static_cast<int>(k) + 1, static_cast<int>(end - k)).GetBounds();
      if (k > 0) ++state_.ChildObjectCounter;
      AddText(prefix, plx::Utf16ToUtf8(ppt::ShownText(font, units.substr(k, end - k))), font,
              X(box.Left) + dx, y, colour, size, font.Underline);
    });
    k = end;
  }
}

void TextWalk::EmitCharacters(Copy copy, const CopyRule& rule, const Piece& piece) {
  const bool main = copy == Copy::kMain;
  const int count = piece.range.CountCharacters();
  const auto [dx, dy] = Offset(copy);
  for (int c = 1; c <= count; ++c) {
    Try([&] {
      ppt::TextRange ch = piece.range.Characters(c, 1);
      std::string text = ch.Text();
      // A surrogate pair is one character: never split.
      if (const auto units = plx::Utf8ToUtf16(text); units.size() == 1 && units[0] >= 0xD800 && units[0] <= 0xDBFF) {
        ch = piece.range.Characters(c, 2);
        text = ch.Text();
        ++c;
      }
      const std::string action = ReadAction(ch);
      if (main && timeline())
        plx::Trace("GetTextRangeString > Char - ", text + " Action Script - " + action);
      if (main && !timeline())
        plx::Trace("GetXMLString > Action Script for character - ", text + " is " + action);
      if (text == "\t") return;
      if (action == kMixed) return;
      const ppt::Font font = ch.Font();
      const ppt::Bounds box = ch.GetBounds();
      const bool linked = !action.empty();
      const float x = X(box.Left) + dx;
      const float y = Y(box.Top + box.Height) + dy + piece.shift;
      if (main && !timeline())
        plx::Trace("GetXMLString > ", "Left - " + plx::NumberToText(x) + ", Top - " + plx::NumberToText(y) +
                                          ", Width - " + plx::NumberToText(16 * box.Width) +
                                          ", Height - " + plx::NumberToText(16 * box.Height));
      std::int32_t colour = 0;
      switch (copy) {
        case Copy::kFontShadow: colour = GetContrastColor(ch); break;
        case Copy::kShapeShadow: colour = SchemeColour(kSchemeShadow); break;
        case Copy::kMain:
          colour = linked ? SchemeColour(kSchemeHyperlink) : LetterColour(font);
          break;
      }
      ++state_.ChildObjectCounter;
      text = plx::Utf16ToUtf8(ppt::ShownText(font, plx::Utf8ToUtf16(text)));
      AddText(rule.text, CutAtBreaks(text), font, x, y, colour,
              static_cast<float>(font.Size) * piece.sizeFactor, linked || font.Underline);
      if (!linked) return;
      ++state_.ChildObjectCounter;
      if (main && timeline()) plx::Trace("Adding button > ", action);
      AddButton(rule.charButton, x, Y(box.Top) + dy + piece.shift,
                kSwfUnitsPerPoint * static_cast<float>(box.Width),
                kSwfUnitsPerPoint * static_cast<float>(box.Height), action);
    });
  }
}

void TextWalk::AddText(const std::string& prefix, const std::string& text, const ppt::Font& font,
                       float x, float y, std::int32_t colour, float size, bool underline) {
  const std::int32_t whole = WriterFontSize(size);
  const long n = state_.ChildObjectCounter;
  Writer().AddText(prefix + std::to_string(n), text, font.Name, plx::CLng(x), plx::CLng(y),
                   static_cast<int>(n), ppt::RedOf(colour), ppt::GreenOf(colour), ppt::BlueOf(colour),
                   255, whole, font.Bold ? -1 : 0, font.Italic ? -1 : 0, underline ? -1 : 0);
}

void TextWalk::AddButton(const std::string& prefix, float x, float y, float width, float height,
                         const std::string& action) {
  const long n = state_.ChildObjectCounter;
  Writer().AddButton(prefix + std::to_string(n), plx::CLng(x), plx::CLng(y), static_cast<int>(n),
                     plx::CLng(width), plx::CLng(height), action);
}

}  // namespace

float ParagraphRotation(const PublishState& state, float shapeRotation) {
  return -(shapeRotation + state.TextRotation + 2 * state.GroupTextRotation);
}

void ConvertShapeText(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place, TextPath path) {
  if (!build.state.ActiveConversionModule) return;
  TextWalk(build, shape, place, path).Run();
}

}  // namespace tsy
