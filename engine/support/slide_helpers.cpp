/*
 * Gathers what the slide code needs to know about shapes: visual bounds, legacy build steps, slide
 * text, contrast colours, master artwork and web-object scripts. Most work is reading the
 * presentation model, where a member may throw; many reads go through Try, which turns a failure
 * into an empty optional, so one bad shape does not spoil the rest. Build steps are put in order
 * first and then repeated by each shape's step count. Two routines also change the presentation
 * and the clipboard by copying and pasting, and use scope guards to remove what they added.
 */
#include "engine/support/slide_helpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/support/script_string.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {
namespace {

namespace tag = plx::names::tag;

// The value of a read, or nullopt when the member fails.
template <class F>
auto Try(F&& read) noexcept -> std::optional<std::invoke_result_t<F>> {
  // The function is noexcept, so an exception not derived from std::exception would end the
  // program instead of giving nullopt.
  try {
    return read();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

float Single(double value) { return plx::ToSingle(value); }

// A step of its own in Trace.log, when the engine logs there.
void LogStep(std::string_view message) {
  if (gTraceToFile) WriteTraceLog(message, false);
}

// ---- Legacy builds -------------------------------------------------------------------

// Whether a paragraph builds on its own at a text level: its indent level is
// not above the level and it holds more than blanks.
bool BuildsOnItsOwn(const ppt::TextRange& paragraph, int level) {
  return paragraph.IndentLevel() <= level && !paragraph.TrimText().Text().empty();
}

// Legacy after-effects (1 hide, 2 dim) in the 2002 numbering (1 dim, 2 hide).
int AfterEffectOf(int legacy) {
  switch (legacy) {
    case ppt::ppAfterEffectHide:
      return 2;
    case ppt::ppAfterEffectDim:
      return 1;
    default:
      return legacy;
  }
}

// ---- Slide text ----------------------------------------------------------------------

std::string CleanSlideText(std::string_view text) {
  // A carriage return becomes a space while a line feed vanishes, so "a\r\nb" turns into "a b"
  // with a single space.
  std::string out = plx::ReplaceAll(text, "\v", " ");
  out = plx::ReplaceAll(out, "\n", "");
  return plx::ReplaceAll(out, "\r", " ");
}

// The text of a shape whose frame holds text; nullopt otherwise or when a
// member fails.
std::optional<std::string> FrameText(ppt::Shape& shape) {
  try {
    if (!shape.HasTextFrame()) return std::nullopt;
    const auto frame = shape.TextFrame();
    if (!frame->HasText()) return std::nullopt;
    return frame->TextRange().Text();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Collects text in shape order into one string, each piece followed by a space. Group items are
// read for their frame text and do not go back through Shape, so a table inside a group is not
// walked cell by cell.
class SlideTextCollector {
 public:
  void Shape(ppt::Shape& shape) {
    // A type that cannot be read becomes 0, which is neither group nor table here, so the shape
    // still gets its chance as a plain text shape.
    const int type = Try([&] { return shape.Type(); }).value_or(0);
    if (type == ppt::msoGroup) {
      GroupItems(shape);
    } else if (type == ppt::msoTable) {
      TableCells(shape);
    } else if (auto text = FrameText(shape)) {
      Append(*text);
    }
  }
  // Moves the text out, so the collector is done after this call.
  std::string Take() { return std::move(text_); }

 private:
  void GroupItems(ppt::Shape& group) {
    const int count = Try([&] { return group.GroupItems().Count(); }).value_or(0);
    for (int i = 1; i <= count; ++i) {
      const auto item = Try([&] { return group.GroupItems().Item(i); });
      // An item that cannot be fetched is skipped and the remaining ones are still read.
      if (!item) continue;
      if (auto text = FrameText(**item)) Append(*text);
    }
  }
  void TableCells(ppt::Shape& table) {
    const int rows = Try([&] { return table.Table().Rows(); }).value_or(0);
    const int columns = Try([&] { return table.Table().Columns(); }).value_or(0);
    // Cells are read row by row, left to right. A cell that fails adds an empty text, so its
    // separating space still appears.
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= columns; ++c)
        Append(Try([&] {
                 return table.Table().Cell(r, c)->TextFrame()->TextRange().Text();
               }).value_or(""));
  }
  void Append(std::string_view text) {
    text_ += CleanSlideText(text);
    text_ += ' ';
  }
  std::string text_;
};

// ---- Contrast colours ------------------------------------------------------------------

enum ColourClass { kWhite = 0, kBlack = 1, kOther = 2 };

// Both colours have three equal bytes, so the order of red, green and blue in the number does not
// matter.
constexpr std::int32_t kWhiteRgb = 0xFFFFFF;
constexpr std::int32_t kGreyRgb = 0x969696;

// Only exact values count: 0xFFFFFE is already kOther. The results are also indexes into
// kContrast, so the enum's values and the table's order must change together.
ColourClass ClassOf(std::int32_t rgb) {
  if (rgb == kWhiteRgb) return kWhite;
  return rgb == 0 ? kBlack : kOther;
}

// By font class, then background class.
constexpr std::int32_t kContrast[3][3] = {
    {kGreyRgb, kGreyRgb, 0},
    {kGreyRgb, kWhiteRgb, kWhiteRgb},
    {kGreyRgb, kWhiteRgb, 0},
};

ColourClass BackgroundClassOf(ppt::Shape& shape) {
  const ppt::FillFormat& fill = shape.Fill();
  // A visible fill of the shape hides the page, so the page is looked at only without one. A
  // missing page or a background that is not a solid fill gives kOther.
  if (fill.Visible) return ClassOf(fill.ForeColor.RGB);
  ppt::SlideBase* page = shape.Parent();
  if (!page) return kOther;
  page->Background();  // the member the program asks, for its failures
  // A slide that follows its master shows the master's background.
  const ppt::FillFormat& background = page->EffectiveBackground();
  return background.Type == ppt::msoFillSolid ? ClassOf(background.BackColor.RGB) : kOther;
}

// ---- Master artwork ----------------------------------------------------------------------

constexpr std::string_view kSlideNumberField = "\u2039#\u203A";  // "‹#›"

// Whether a master shape is artwork of the master's own: not a placeholder,
// and no slide-number field in its text (nor "*" on the 97 version). A shape
// that cannot be read is not.
bool IsMasterArtwork(ppt::Shape& shape, bool version97) {
  try {
    // Placeholders are ruled out before any text is read. A shape without a text frame, such as a
    // picture, can hold no field and is accepted at once.
    if (shape.Type() == ppt::msoPlaceholder) return false;
    if (!shape.HasTextFrame()) return true;
    const std::string text = shape.TextFrame()->TextRange().Text();
    if (text.find(kSlideNumberField) != std::string::npos) return false;
    return !(version97 && text.find('*') != std::string::npos);
  } catch (const std::exception&) {
    return false;
  }
}

// Positions (1-based) of the master's artwork among its shapes.
std::vector<int> MasterArtwork(ppt::SlideBase& master) {
  const ppt::Application* app = master.ctx().app;
  const bool version97 =
      app != nullptr && Try([&] { return plx::Val(app->Version()) == 8; }).value_or(false);
  std::vector<int> picked;
  const int count = Try([&] { return master.Shapes().Count(); }).value_or(0);
  for (int i = 1; i <= count; ++i) {
    const auto shape = Try([&] { return master.Shapes().Item(i); });
    // Positions are kept, not shapes, because Range takes positions. They hold only as long as the
    // master's shapes are not added to, removed or reordered before the copy.
    if (shape && IsMasterArtwork(**shape, version97)) picked.push_back(i);
  }
  return picked;
}

// Deletes what a failed step pasted.
void DeletePasted(const ppt::ShapeRange& pasted) {
  for (const auto& shape : pasted.shapes()) {
    // Each deletion has its own try, so one shape that cannot be deleted does not keep the others
    // on the slide.
    try {
      shape->Delete();
    } catch (const std::exception& e) {
      plx::Trace("NonPHMasterShapes: the pasted shape stays: ", e.what());
    }
  }
}

ppt::ShapeRange PasteArtwork(ppt::Slide& slide, ppt::SlideBase& master,
                             const std::vector<int>& picked) {
  try {
    master.Shapes().Range(picked).Copy();
    ppt::ShapeRange pasted = slide.Shapes().Paste();
    // Armed right after the paste: if counting or grouping throws, the loose shapes are taken off
    // the slide again and the caller gets an empty range.
    auto undo = plx::ScopeExit([&] { DeletePasted(pasted); });
    // A group needs at least two shapes, so a single pasted shape is returned as it is. The guard
    // has to be dismissed first, or it would delete the shape being returned.
    if (pasted.Count() < 2) {
      undo.Dismiss();
      return pasted;
    }
    ppt::ShapePtr group = pasted.Group();
    // Dismissed only once the group exists; from here on the shapes belong to the result.
    undo.Dismiss();
    return ppt::ShapeRange({group});
  } catch (const std::exception& e) {
    plx::Trace("NonPHMasterShapes: ", e.what());
    return {};
  }
}

// ---- Web objects ---------------------------------------------------------------------------

struct WebObject {
  // Kept as text because they go into the script as text; a tag the shape does not have leaves its
  // field empty.
  std::string address, width, height, verb;
  // menubar, status, location, toolbar, resizable, scrollbars: "yes", "no" or "".
  std::array<std::string, 6> features;
};

// The position in this table is also the index into WebObject::features and the order in the
// window text, so the array and the table must keep the same length.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kFeatureTags = {{
    {tag::kWebObjectMenuBar, "menubar"},
    {tag::kWebObjectStatusBar, "status"},
    {tag::kWebObjectAddressBar, "location"},
    {tag::kWebObjectToolBar, "toolbar"},
    {tag::kWebObjectResizable, "resizable"},
    {tag::kWebObjectScrollBars, "scrollbars"},
}};

std::string VerbOf(double number) {
  static constexpr std::array<std::string_view, 4> kVerbs = {"resume", "advance", "stop", "replay"};
  // The number is the index: 0 gives "resume", 1 "advance", 2 "stop" and 3 "replay". Any other
  // value, such as 4 or 1.5, gives "".
  for (std::size_t i = 0; i < kVerbs.size(); ++i)
    if (number == static_cast<double>(i)) return std::string(kVerbs[i]);
  return {};
}

void ApplyWindowSize(double number, WebObject& w) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSizes = {
      {{"0", "0"}, {"640", "480"}, {"800", "600"}, {"1024", "768"}}};
  // Sizes count from 1, unlike the verbs: 1 gives 0 by 0 and 3 gives 800 by 600. Any other number
  // leaves width and height as they were.
  for (std::size_t i = 0; i < kSizes.size(); ++i)
    if (number == static_cast<double>(i + 1)) {
      w.width = kSizes[i].first;
      w.height = kSizes[i].second;
    }
}

// Takes one tag at a time and fills the field it belongs to; unknown names change nothing. The
// size tag and the width and height tags write the same two fields, so whichever is read last
// wins.
void ReadWebObjectTag(std::string_view name, const std::string& value, bool features_only,
                      WebObject& w) {
  const double number = plx::Val(value);
  const auto is = [&](std::string_view tag_name) { return plx::EqualsNoCase(name, tag_name); };
  if (!features_only) {
    if (is(tag::kWebObjectUrl)) w.address = value;
    if (is(tag::kWebObjectWidth)) w.width = value;
    if (is(tag::kWebObjectHeight)) w.height = value;
    if (is(tag::kWebObjectVerb)) w.verb = VerbOf(number);
  }
  if (is(tag::kWebObjectSize)) ApplyWindowSize(number, w);
  for (std::size_t k = 0; k < kFeatureTags.size(); ++k)
    if (is(kFeatureTags[k].first)) w.features[k] = number != 0 ? "yes" : "no";
}

// Builds a list such as "menubar=yes,status=no,location=,…". A feature without a tag keeps its
// name with nothing after the equals sign, so all names appear in each result.
std::string FeatureText(const WebObject& w) {
  std::string out;
  for (std::size_t k = 0; k < kFeatureTags.size(); ++k) {
    if (k > 0) out += ',';
    out += kFeatureTags[k].second;
    out += '=';
    out += w.features[k];
  }
  return out;
}

// The content is escaped before the quotes go round it, so a quote inside the text cannot end the
// string early.
std::string Quoted(std::string_view text) { return "\"" + ScriptStringContent(text) + "\""; }

}  // namespace

// ---- Geometry ------------------------------------------------------------------------------

int GetAdjustmentCount(ppt::Shape& shape) {
  // -1 stands for a count that could not be read, as opposed to 0 for a shape without adjustments.
  const auto count = Try([&] { return shape.Adjustments().Count(); });
  if (!count) return -1;
  // Each item is tried, and the count stops before the first that fails: if item 3 of 5 throws,
  // the result is 2. Callers can therefore expect items 1 up to the result to be readable.
  for (int i = 1; i <= *count; ++i)
    if (!Try([&] { return shape.Adjustments().Item(i); })) return i - 1;
  return *count;
}

// Starts from the shape's frame, widens it by adjustments that reach outside, then by the shadow,
// and last derives the half overhangs. Apart from the adjustment count, reads are not guarded
// here, so a failing member reaches the caller.
VisualBounds GetShapeVisualBounds(ppt::Shape& shape) {
  const int adjustments = GetAdjustmentCount(shape);
  const float left = Single(shape.Left()), top = Single(shape.Top());
  const float width = Single(shape.Width()), height = Single(shape.Height());
  float l = left, t = top, r = left + width, b = top + height;
  // A shape with a single adjustment is never widened.
  if (adjustments >= 2) {
    const bool hflip = shape.HorizontalFlip(), vflip = shape.VerticalFlip();
    for (int i = 1; i <= adjustments; ++i) {
      // Odd adjustments are taken as horizontal and even ones as vertical, each as a fraction of
      // the width or height.
      const bool horizontal = i % 2 == 1;
      float v = Single(shape.Adjustments().Item(i));
      // A flip mirrors the fraction: -0.25 on the left becomes 1.25, which is the same distance
      // beyond the right edge.
      if (horizontal ? hflip : vflip) v = 1 - v;
      const float start = horizontal ? left : top, size = horizontal ? width : height;
      float& low = horizontal ? l : t;
      float& high = horizontal ? r : b;
      // With left 100 and width 200, a value of -0.25 moves the left edge to 100 - 50 = 50, and
      // 1.5 moves the right edge to 300 + 100 = 400. Values from 0 to 1 lie inside the frame and
      // change nothing.
      if (v < 0) low = std::min(low, start - std::fabs(v) * size);
      if (v > 1) high = std::max(high, start + size + (v - 1) * size);
    }
  }
  VisualBounds out{l, t, r, b};
  const ppt::ShadowFormat& shadow = shape.Shadow();
  if (shadow.Visible) {
    const float dx = Single(shadow.OffsetX), dy = Single(shadow.OffsetY);
    // The left and top edges move only for a negative offset: with an OffsetX of 6 the left edge
    // stays and the right edge moves out by 6.
    out.Left = l + std::min(dx, 0.0f);
    out.Top = t + std::min(dy, 0.0f);
    out.Right = r + std::fabs(dx);
    out.Bottom = b + std::fabs(dy);
  }
  // Positive for an overhang to the left or top: a frame at 100 with bounds from 50 gives 25.
  if (left > out.Left) out.HalfOverhangX = (left - out.Left) / 2;
  if (top > out.Top) out.HalfOverhangY = (top - out.Top) / 2;
  // The right side counts only when the left edge has not moved, and then with a negative sign: a
  // frame ending at 300 with bounds to 400 gives -50.
  if (out.Left == left && left + width < out.Right)
    out.HalfOverhangX = (left + width - out.Right) / 2;
  if (out.Top == top && top + height < out.Bottom)
    out.HalfOverhangY = (top + height - out.Bottom) / 2;
  return out;
}

// ---- Legacy builds -------------------------------------------------------------------------

int GetBuildStepCount(ppt::Shape& shape) {
  // Counts the background as one step when it is animated and visible, then one for each paragraph
  // that builds on its own. The variable lives outside the try so that a failure halfway still
  // returns what was counted.
  int count = 0;
  try {
    if (!shape.AnimationSettings().Animate) return 0;
    // An animated shape that cannot hold text, such as a picture, comes in as a whole in one step.
    if (!shape.HasTextFrame()) return 1;
    if ((shape.Fill().Visible || shape.Line().Visible) &&
        shape.AnimationSettings().AnimateBackground)
      count = 1;
    const auto frame = shape.TextFrame();
    if (!frame->HasText()) return count;
    const int level = shape.AnimationSettings().TextLevelEffect;
    // All levels together are a single step, whatever the number of paragraphs and with or without
    // an animated background.
    if (level == ppt::ppAnimateByAllLevels) return 1;
    const ppt::TextRange text = frame->TextRange();
    const int paragraphs = text.CountParagraphs();
    bool firstMarked = false;
    for (int i = 1; i <= paragraphs; ++i) {
      if (!BuildsOnItsOwn(text.Paragraphs(i), level)) continue;
      ++count;
      if (i == 1) firstMarked = true;
    }
    // A first paragraph indented deeper than the build level still takes a step of its own if it
    // has text. At level 1, indents 2, 1, 1 give two paragraphs in the loop and one here, so 3;
    // indents 1, 2, 1 give 2.
    if (!firstMarked && !text.Paragraphs(1).TrimText().Text().empty()) ++count;
  } catch (const std::exception&) {
    // The count so far.
  }
  return count;
}

std::string TextBuildList(ppt::Shape& shape) {
  // With a colon before and after each number, a search for ":1:" cannot hit the 1 in ":11:". A
  // list without paragraphs is just ":".
  std::string list = ":";
  try {
    if (!shape.HasTextFrame()) return list;
    const auto frame = shape.TextFrame();
    if (!frame->HasText()) return list;
    const ppt::TextRange text = frame->TextRange();
    const int paragraphs = text.CountParagraphs();
    const ppt::Application* app = shape.ctx().app;
    if (app == nullptr) return list;
    if (IsXPOrLater(*app, nullptr)) {
      // Here every paragraph is listed, blank or not, without a look at the legacy settings: three
      // paragraphs give ":1:2:3:".
      for (int i = 1; i <= paragraphs; ++i) list += std::to_string(i) + ":";
      return list;
    }
    const ppt::AnimationSettings& animation = shape.AnimationSettings();
    if (!animation.Animate) return list;
    if (animation.TextLevelEffect == ppt::ppAnimateByAllLevels) return ":1:";
    // Only paragraphs with a step of their own are listed: indents 1, 2, 1 at level 1 give
    // ":1:3:".
    for (int i = 1; i <= paragraphs; ++i)
      if (BuildsOnItsOwn(text.Paragraphs(i), animation.TextLevelEffect))
        list += std::to_string(i) + ":";
  } catch (const std::exception&) {
    // The list so far.
  }
  return list;
}

std::optional<std::vector<BuildStep>> GetAnimationOrder(ppt::Slide& slide) {
  try {
    ppt::Shapes& shapes = slide.Shapes();
    const int count = shapes.Count();
    std::vector<BuildStep> steps;
    // A slide without shapes gives an empty list, which callers can tell from the nullopt of a
    // failed read.
    if (count == 0) return steps;
    // The shape of each animation order 1..count; a later shape with the same
    // order takes the place, and only as many places as animated shapes count.
    std::vector<ppt::ShapePtr> byOrder(static_cast<std::size_t>(count));
    std::size_t animated = 0;
    for (int i = 1; i <= count; ++i) {
      const ppt::ShapePtr shape = shapes.Item(i);
      const ppt::AnimationSettings& a = shape->AnimationSettings();
      // The range check also protects the index into byOrder below, as the order comes from the
      // presentation.
      if (!a.Animate || a.AnimationOrder < 1 || a.AnimationOrder > count) continue;
      byOrder[static_cast<std::size_t>(a.AnimationOrder - 1)] = shape;
      ++animated;
    }
    // Each shape is counted at most once, so animated never exceeds count and this can only
    // shorten the list.
    byOrder.resize(animated);
    for (const ppt::ShapePtr& shape : byOrder) {
      // A place stays empty when no shape has that order, for instance when two shapes share order
      // 1 and nobody has order 2.
      if (!shape) continue;
      const ppt::AnimationSettings& a = shape->AnimationSettings();
      const BuildStep step{shape->Name(), AfterEffectOf(a.AfterEffect), a.DimColor.RGB,
                           a.AdvanceMode == ppt::ppAdvanceOnClick, a.AdvanceTime};
      // The same step is repeated once for each build: a text box building in three paragraphs
      // adds three equal entries, and a count of 0 adds none.
      for (int k = GetBuildStepCount(*shape); k > 0; --k) steps.push_back(step);
    }
    return steps;
  } catch (const std::exception& e) {
    plx::Trace("GetAnimationOrder: ", e.what());
    return std::nullopt;
  }
}

// ---- Text and colour -------------------------------------------------------------------------

std::string AllSlideText(ppt::SlideBase& page) {
  SlideTextCollector collector;
  const int count = Try([&] { return page.Shapes().Count(); }).value_or(0);
  // A shape that cannot be fetched is skipped. As each piece ends in a space, a result that is not
  // empty ends in one too.
  for (int i = 1; i <= count; ++i)
    if (const auto shape = Try([&] { return page.Shapes().Item(i); })) collector.Shape(**shape);
  return collector.Take();
}

std::int32_t GetContrastColor(const ppt::TextRange& range) {
  const auto frame = range.frame();
  ppt::Shape* shape = frame ? frame->shape() : nullptr;
  if (shape == nullptr)
    ppt::Raise(ppt::kErrInvalidRequest, "GetContrastColor: the text has no shape");
  const ColourClass background = BackgroundClassOf(*shape);
  const ColourClass font = ClassOf(range.Font().Color.RGB);
  // Black text on a white background picks row 1, column 0, which is grey; black on black picks
  // column 1, which is white. White text on a background of another colour gives 0, black.
  return kContrast[font][background];
}

// ---- Pasting ----------------------------------------------------------------------------------

ppt::ShapeRange NonPHMasterShapes(ppt::Slide& slide, ppt::SlideBase* master) {
  if (master == nullptr) {
    LogStep("NonPHMasterShapes: Nothing");
    return {};
  }
  LogStep("Searching for object...");
  // The guard writes the exit line on each way out from here, including the early return for a
  // master without artwork.
  const auto exit = plx::ScopeExit([] { LogStep("NonPHMasterShapes: Exit"); });
  const std::vector<int> picked = MasterArtwork(*master);
  // Returning here leaves the clipboard and the slide untouched when there is nothing to copy.
  if (picked.empty()) return {};
  return PasteArtwork(slide, *master, picked);
}

// Finds out by trying: the shape is pasted on a temporary blank slide and the two texts are
// compared. The clipboard is overwritten on the way. Any failure answers true, so a shape that
// could not be tested is treated as one whose text changes.
bool TextChangesOnPaste(ppt::Shape& shape) {
  try {
    ppt::SlideBase* page = shape.Parent();
    if (page == nullptr) return true;
    ppt::Slides& slides = page->Owner().Slides();
    // Added behind the last slide, so the positions of the existing slides do not shift while it
    // is there.
    const ppt::SlidePtr scratch = slides.Add(slides.Count() + 1, ppt::ppLayoutBlank);
    // Set up before the copy and paste, so the temporary slide is removed on success and when a
    // later step throws.
    const auto remove = plx::ScopeExit([&] { scratch->Delete(); });
    shape.Copy();
    scratch->Shapes().Paste();
    // The blank layout brings no placeholders, so the pasted shape is the first one. The text is
    // held as a string of its own and is compared before the slide goes away.
    const std::string pasted = scratch->Shapes().Item(1)->TextFrame()->TextRange().Text();
    return pasted != shape.TextFrame()->TextRange().Text();
  } catch (const std::exception&) {
    return true;
  }
}

// ---- Web objects -------------------------------------------------------------------------------

std::string GetWebObjectScript(ppt::Shape& shape, bool features_only) {
  WebObject w;
  ppt::Tags& tags = shape.Tags();
  for (int i = 1; i <= tags.Count(); ++i)
    ReadWebObjectTag(tags.Name(i), tags.Value(i), features_only, w);
  // Feature text does not depend on an address, so this return comes before the address check.
  if (features_only) return FeatureText(w);
  // Without an address there is nothing to open, and an address of blanks counts as none.
  if (plx::Trim(w.address).empty()) return {};
  // With 800 by 600 this starts "width=800,height=600,menubar=…". The whole window text is passed
  // as one argument, between the address and the verb, and each of the three is escaped by Quoted.
  const std::string window = "width=" + w.width + ",height=" + w.height + "," + FeatureText(w);
  return "_root.pptHyperMediaObject(" + Quoted(w.address) + ", " + Quoted(window) + ", " +
         Quoted(w.verb) + ");";
}

}  // namespace tsy
