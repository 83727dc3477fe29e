/*
 * Translates an animation effect and its numeric type into the name and the optional parameter
 * text the movie's effect dispatcher expects. EffectName tries motion paths first, then the
 * speed-dependent flash, then the table of directed names and last the fixed names, while
 * EffectParameter picks a formatter by type. Failed reads pass to the caller as exceptions, except
 * in the two colour helpers that have a substitute. The two predicates at the end tell the caller
 * for which types such failures go unreported, so their type lists have to stay in step with the
 * switch in EffectParameter.
 */
#include "engine/slidemovie/effect_names.h"

#include <array>
#include <exception>
#include <string_view>
#include <utility>

#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace tsy {

namespace {

constexpr std::string_view kNotSupported = "Not Supported";

// The position in this array is the direction's numeric value, so entries must not be reordered or
// removed, even where a word occurs twice: 6 and 12 both read "Top Left".
constexpr std::array<std::string_view, 45> kDirections = {
    "None",
    "Up",
    "Right",
    "Down",
    "Left",
    "Ordinal Mask",
    "Top Left",
    "Top Right",
    "Down Right",
    "Down Left",
    "Top",
    "Bottom",
    "Top Left",
    "Top Right",
    "Bottom Right",
    "Bottom Left",
    "Horizontal",
    "Vertical",
    "Across",
    "In",
    "Out",
    "Clockwise",
    "Counterclockwise",
    "Horizontal In",
    "Horizontal Out",
    "Vertical In",
    "Vertical Out",
    "Slightly",
    "Center",
    "In Slightly",
    "In Center",
    "In Bottom",
    "Out Slightly",
    "Out Center",
    "Out Bottom",
    "Font Bold",
    "Font Italic",
    "Font Underline",
    "Font Strikethrough",
    "Font Shadow",
    "Font All Caps",
    "Instant",
    "Gradual",
    "Cycle Clockwise",
    "Cycle Counterclockwise",
};

// The range ends at 149 because 150 is no path: the fixed table names it "Emphasis Blink".
bool IsMotionPath(int type) {
  return type == ppt::msoAnimEffectCustom || (type >= ppt::msoAnimEffectPathCircle && type <= 149);
}

// The names that need nothing of the effect.
constexpr std::pair<int, std::string_view> kFixedNames[] = {
    {1, "Appear"},
    {3, "Fade"},
    {5, "Fade"},
    {8, "Fade"},
    {10, "Fade"},
    {14, "Fade"},
    {20, "Fade"},
    {21, "Fade"},
    {24, "Fade"},
    {27, "Fade"},
    {9, "Dissolve"},
    {15, "Spiral"},
    {25, "Boomerang"},
    {26, "Bounce"},
    {28, "Credits"},
    {29, "Ease"},
    {37, "Ease"},
    {30, "Float"},
    {31, "Grow And Turn"},
    {32, "Light Speed"},
    {33, "Pinwheel"},
    {34, "Sink"},
    {35, "Swish"},
    {36, "Thread"},
    {38, "Whip"},
    {39, "Ascend"},
    {40, "Center Revolve"},
    {41, "Faded Swivel"},
    {42, "Descend"},
    {43, "Sling"},
    {44, "Spinner"},
    {45, "Stretchy"},
    {46, "Magnify"},
    {47, "Arc"},
    {48, "Faded Zoom"},
    {49, "Glide"},
    {50, "Contract"},
    {51, "Flip"},
    {53, "Fold"},
    {59, "Emphasis Grow Or Shrink"},
    {61, "Emphasis Spin"},
    {62, "Emphasis Transparency"},
    {64, "Emphasis Blast"},
    {66, "Emphasis Brush On Color"},
    {68, "Emphasis Color Blend"},
    {69, "Emphasis Color Wave"},
    {73, "Emphasis Darken"},
    {74, "Emphasis Desaturate Darken"},
    {75, "Emphasis Flash Bulb"},
    {76, "Emphasis Flicker"},
    {77, "Emphasis Grow With Color"},
    {78, "Emphasis Lighten"},
    {80, "Emphasis Teeter"},
    {81, "Emphasis Vertical Grow"},
    {82, "Emphasis Wave"},
    {150, "Emphasis Blink"},
};

// The names made of a word and the effect's direction ("Fly From Left").
constexpr std::pair<int, std::string_view> kDirectedNames[] = {
    {2, "Fly From "},   {4, "Box "},     {6, "Circle "}, {7, "Crawl From "},
    {12, "Peek From "}, {13, "Plus "},   {16, "Split "}, {17, "Stretch "},
    {18, "Strips "},    {19, "Swivel "}, {22, "Wipe "},  {23, "Zoom "},
};

// Scans from the front and returns the first match. The views point at string literals, so a
// result stays valid for the whole run; nullopt lets the caller go on to another table or a
// default.
template <std::size_t N>
std::optional<std::string_view> Find(const std::pair<int, std::string_view> (&table)[N], int type) {
  for (const auto& [key, name] : table)
    if (key == type) return name;
  return std::nullopt;
}

// A wipe is named after the side it starts from, the opposite of its direction.
std::string OppositeSide(std::string word) {
  if (word == "Left") return "Right";
  if (word == "Right") return "Left";
  if (word == "Up") return "Down";
  if (word == "Down") return "Up";
  // Words without an opposite here, such as "In" or the empty text of an unknown direction, pass
  // through unchanged.
  return word;
}

// Joins the table's prefix, which brings its own trailing blank, to the direction's word. Type 2
// with direction 4 gives "Fly From Left", while type 22 with direction 1 turns "Up" round and
// gives "Wipe Down". A direction outside the table leaves the prefix alone.
std::string DirectedName(ppt::Effect& effect, int type, std::string_view prefix) {
  const int direction = effect.EffectParameters().Direction;
  // Without this case the general rule would give "Stretch Horizontal".
  if (type == ppt::msoAnimEffectStretch && direction == ppt::msoAnimDirectionHorizontal)
    return "Stretch Across";
  std::string word = GetAnimDirectionName(direction);
  if (type == ppt::msoAnimEffectWipe) word = OppositeSide(std::move(word));
  return std::string(prefix) + word;
}

// A larger Speed value means a slower flash. The bounds belong to the slower class: 1.5 is fast,
// exactly 2 is medium and exactly 4 is slow.
std::string FlashOnceName(ppt::Effect& effect) {
  const float speed = static_cast<float>(effect.Timing().Speed);
  if (speed < 2) return "Flash Once Fast";
  if (speed < 4) return "Flash Once Medium";
  return "Flash Once Slow";
}

const std::string& MotionPath(ppt::Effect& effect) { return effect.Behaviors(1).MotionEffect.Path; }

std::string MotionName(ppt::Effect& effect) {
  // Lower case lets absolute and relative path commands, such as "C" and "c", count alike.
  const std::string path = plx::ToLowerAscii(MotionPath(effect));
  const bool curves = path.find('c') != std::string::npos;
  const bool lines = path.find('l') != std::string::npos;
  if (curves && lines) return "Mixed Motion";
  // A path with neither letter is also plain "Motion", just like one made of straight lines only.
  return curves ? "Curve Motion" : "Motion";
}

// The path without its opening move command, blanks trimmed.
std::string MotionPathText(const std::string& path) {
  if (path.empty()) return {};
  // The text is taken from its second character on, so "M 0 0 L 0.25 0" becomes "0 0 L 0.25 0".
  return std::string(plx::Trim(plx::MidU16(path, 2)));
}

// A scheme colour is resolved through the slide's scheme to the colour in force there; other
// colours carry their own RGB value. Pure red is written as "255", since red sits in the lowest
// byte.
std::string ColorText(const ppt::ColorFormat& color, ppt::Slide& slide) {
  if (color.Type == ppt::msoColorTypeScheme)
    return plx::IntToText(slide.ColorScheme().Colors(color.SchemeColor));
  return plx::IntToText(color.RGB);
}

std::string FillText(ppt::Effect& effect, ppt::Slide& slide) {
  return ColorText(effect.Shape()->Fill().ForeColor, slide);
}

// The reversal comes from the effect's timing but the speed from its first behaviour's timing. A
// path "M 0 0 L 0.25 0" that reverses at speed 2 gives "0 0 L 0.25 0~-1~2".
std::string MotionParameter(ppt::Effect& effect) {
  const std::string path = MotionPathText(MotionPath(effect));
  const char* reverses = effect.Timing().AutoReverse ? "-1" : "0";
  const float speed = static_cast<float>(effect.Behaviors(1).Timing.Speed);
  return path + "~" + reverses + "~" + plx::SingleToText(speed);
}

std::string ScaleParameter(ppt::Effect& effect) {
  const ppt::ScaleEffect& scale = effect.Behaviors(1).ScaleEffect;
  // The scales are percentages and are written as factors: ByX 150 and ByY 200 give "1.5,2".
  return plx::SingleToText(static_cast<float>(scale.ByX) / 100) + "," +
         plx::SingleToText(static_cast<float>(scale.ByY) / 100);
}

// The turn of a spin in degrees: By - From (also when To is 0).
std::string SpinParameter(ppt::Effect& effect) {
  const ppt::RotationEffect& turn = effect.Behaviors(1).RotationEffect;
  // With By 360 and From 90 the result is "270".
  return plx::SingleToText(static_cast<float>(turn.By) - static_cast<float>(turn.From));
}

// The behaviour number counts from 1 and says which behaviour holds the target colour; it differs
// between effect types, so the caller passes it in.
std::string FillAndColor(ppt::Effect& effect, ppt::Slide& slide, int behavior) {
  return FillText(effect, slide) + "," +
         ColorText(effect.Behaviors(behavior).ColorEffect.To, slide);
}

// The fill and the colour the effect sets, else the scheme's sixth colour (Accent 1).
std::string FillAndSetColor(ppt::Effect& effect, ppt::Slide& slide) {
  // The fill is read outside the try block because nothing can replace it: a failure here leaves
  // the function.
  const std::string fill = FillText(effect, slide);
  std::optional<std::string> target;
  try {
    // A missing second behaviour and a failed read both leave target unset, which leads to the
    // scheme colour below. That lookup is unguarded and can still throw.
    if (effect.BehaviorCount() >= 2) target = effect.Behaviors(2).SetEffect.To;
  } catch (const std::exception&) {
  }
  if (!target) target = plx::IntToText(slide.ColorScheme().Colors(ppt::ppAccent1));
  return fill + "," + *target;
}

// The fill and the colour of the shape's text; the fill alone without text.
std::string FillAndTextColor(ppt::Effect& effect, ppt::Slide& slide) {
  // As the fill is needed in every outcome, its failure is passed on; only the text lookups below
  // are guarded.
  const std::string fill = FillText(effect, slide);
  try {
    const ppt::ShapePtr shape = effect.Shape();
    if (!shape->HasTextFrame()) return fill;
    const auto frame = shape->TextFrame();
    if (!frame->HasText()) return fill;
    // The first run's colour stands for the whole text, even when later runs differ.
    return fill + "," + ColorText(frame->TextRange().Runs(1).Font().Color, slide);
  } catch (const std::exception&) {
    return fill;
  }
}

}  // namespace

std::string GetAnimDirectionName(std::int32_t direction) {
  // The test for negative values must come before the cast to size_t, which would turn -1 into a
  // huge index.
  if (direction < 0 || direction >= static_cast<std::int32_t>(kDirections.size())) return {};
  return std::string(kDirections[static_cast<std::size_t>(direction)]);
}

std::string EffectName(ppt::Effect& effect, int type) {
  if (IsMotionPath(type)) return MotionName(effect);
  if (type == ppt::msoAnimEffectFlashOnce) return FlashOnceName(effect);
  if (const auto prefix = Find(kDirectedNames, type)) return DirectedName(effect, type, *prefix);
  // This last lookup does not touch the effect, so a type that gets this far cannot fail on an
  // unreadable member.
  return std::string(Find(kFixedNames, type).value_or(kNotSupported));
}

std::optional<std::string> EffectParameter(ppt::Effect& effect, int type, ppt::Slide& slide) {
  if (IsMotionPath(type)) return MotionParameter(effect);
  switch (type) {
    case ppt::msoAnimEffectGrowShrink:
      return ScaleParameter(effect);
    case ppt::msoAnimEffectSpin:
      return SpinParameter(effect);
    case ppt::msoAnimEffectTransparency:
      // The value set by the first behaviour is handed on as it is, without rescaling.
      return effect.Behaviors(1).SetEffect.To;
    case ppt::msoAnimEffectBlast:
      // The blast takes its target colour from the second behaviour, the colour blend from the
      // first.
      return FillAndColor(effect, slide, 2);
    case ppt::msoAnimEffectColorBlend:
      return FillAndColor(effect, slide, 1);
    case ppt::msoAnimEffectBrushOnColor:
    case ppt::msoAnimEffectColorWave:
    case ppt::msoAnimEffectGrowWithColor:
    case ppt::msoAnimEffectTeeter:
      return FillAndSetColor(effect, slide);
    case ppt::msoAnimEffectDarken:
    case ppt::msoAnimEffectDesaturate:
    case ppt::msoAnimEffectLighten:
      return FillAndTextColor(effect, slide);
    case ppt::msoAnimEffectFlicker:
    case ppt::msoAnimEffectVerticalGrow:
      return FillText(effect, slide);
    case ppt::msoAnimEffectWave:
      // A wave passes its path only, without the reversal and speed that motion paths append.
      return MotionPathText(MotionPath(effect));
    default:
      return std::nullopt;
  }
}

std::optional<float> FixedDuration(int type) {
  if (type == ppt::msoAnimEffectRandomEffects) return 1.0f;
  // No value means that the effect keeps its own length.
  return std::nullopt;
}

// These are the same four types that FillAndSetColor serves; a type moved to or from that group
// belongs here too.
bool ParameterFailsQuietly(int type) {
  switch (type) {
    case ppt::msoAnimEffectBrushOnColor:
    case ppt::msoAnimEffectColorWave:
    case ppt::msoAnimEffectGrowWithColor:
    case ppt::msoAnimEffectTeeter:
      return true;
    default:
      return false;
  }
}

// Adds the three types served by FillAndTextColor to the quiet ones. For those three a failing
// parameter is still reported, and only the fields after it are read silently.
bool LaterFieldsFailQuietly(int type) {
  switch (type) {
    case ppt::msoAnimEffectDarken:
    case ppt::msoAnimEffectDesaturate:
    case ppt::msoAnimEffectLighten:
      return true;
    default:
      return ParameterFailsQuietly(type);
  }
}

}  // namespace tsy
