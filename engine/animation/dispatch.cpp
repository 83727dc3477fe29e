/*
 * Plays one sprite animation by its effect name and returns the frame at which it ends.
 * ApplySpriteAnimation finds the name's row in a fixed table, settles start frame and speed, and
 * passes both in a Call to the row's handler. The handlers read the parameter text, add the row's
 * variant numbers and call the effect procedures that write the keyframes. A name outside the
 * table plays as a fade. Table and name index are built once, and the index points into the table,
 * so the rows must not change afterwards. Errors become messages, and the sprite's state is
 * written only after a handler has finished.
 */
#include "engine/animation/dispatch.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/animation/effects.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace tsy {

namespace {

using namespace fx;

// One call as the handlers receive it: the speed has its row's default.
struct Call {
  // The references lead to the arguments and locals of ApplySpriteAnimation, so a Call must not be
  // kept after its handler returns.
  const Fx& fx;
  const std::string& sprite;
  float speed;
  // Already limited to 1 … kMaxFrames.
  int S;
  bool entrance;
  const std::string& parameter;
};

using Procedure = int (*)(const Fx&, Name, float, int, bool);

// The table fills the fields by position, so their order is part of its format. Fields left out
// are zero or null.
struct Row {
  std::string_view name;
  // Receives its own row back, which lets one handler serve many names that differ only in a, b
  // and c.
  int (*play)(const Call&, const Row&);
  float defaultSpeed = 0;   // 0: none
  int a = 0, b = 0, c = 0;  // variant arguments, per handler
  // Needed by PlayCommon, which calls it without a null test; rows for that handler are therefore
  // made through Common.
  Procedure procedure = nullptr;
};

// ---- parameter numbers ----

double NumberOf(std::string_view text) { return plx::Val(text); }

// Rounds first and tests the range afterwards, so 32767.4 still fits an upper limit of 32767 while
// 32767.5 rounds to 32768 and raises. NaN fails the negated test and raises too.
int WholeOf(double v, double low, double high) {
  const double w = plx::RoundHalfEven(v);
  if (!(w >= low && w <= high)) Fail(kErrOverflow, "Overflow");
  return static_cast<int>(w);
}

int Int16Of(double v) { return WholeOf(v, -32768, 32767); }

// An empty text still gives one empty part, so part 0 always exists, while part 1 needs a comma.
// The parts are views into p.
std::vector<std::string_view> SplitParts(std::string_view p) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t comma = p.find(',', start);
    parts.push_back(p.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::string_view PartOf(const std::vector<std::string_view>& parts, size_t k) {
  if (k >= parts.size()) Fail(kErrSubscript, "Subscript out of range");
  return parts[k];
}

// A whole text as a Single, "." as the decimal point; anything else is a type mismatch.
float SingleOfText(std::string_view text) {
  text = plx::Trim(text);
  double v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, v);
  // Requiring ptr to reach the end rejects trailing text: "1.5x" parses up to the x and then
  // raises.
  if (text.empty() || ec != std::errc() || ptr != last) Fail(kErrTypeMismatch, "Type mismatch");
  return plx::ToSingle(v);
}

// ---- handlers: one call each ----

int PlayHide(const Call& c, const Row&) { return FXHide(c.fx, c.sprite, c.S); }

// An entrance is shown one frame ahead of its start, which is never below frame 0 because S is at
// least 1. An exit waits for the length of the effect before hiding.
int PlayAppear(const Call& c, const Row&) {
  return c.entrance ? FXAppear(c.fx, c.sprite, c.S - 1)
                    : FXHide(c.fx, c.sprite, c.S + c.fx.d(c.speed));
}

int PlayBlink(const Call& c, const Row&) { return FXBlink(c.fx, c.sprite, c.speed, c.S); }

// Both directions end hidden. An entrance is visible from S to the end; an exit vanishes at S,
// returns halfway and vanishes again. With a rate of 30, speed 2 and S 1, the exit hides at 1,
// shows at 31 and hides at 61.
int PlayFlashOnce(const Call& c, const Row&) {
  const double frames = static_cast<double>(static_cast<float>(c.fx.FR())) * c.speed;
  const int end = rFrames(frames + c.S);
  if (c.entrance) {
    FXAppear(c.fx, c.sprite, c.S);
  } else {
    FXHide(c.fx, c.sprite, c.S);
    FXAppear(c.fx, c.sprite, c.S + rFrames(frames * 0.5));
  }
  return FXHide(c.fx, c.sprite, end);
}

// A built-in mask: entrance at the original place, exit (negated id) where
// the sprite stands.
int PlayMask(const Call& c, const Row& row) {
  const Fx& fx = c.fx;
  if (c.entrance) {
    // "Wipe Up" has a = 1, b = 1 and c = 2: its entrance uses id 1 with parameter 1, its exit id
    // -1 with parameter 2.
    fx.AddEffect(c.sprite, row.a, row.b, c.S, fx.d(c.speed), fx.X0(c.sprite), fx.Y0(c.sprite));
  } else {
    fx.AddEffect(c.sprite, -row.a, row.c, c.S, fx.d(c.speed), fx.CX(c.sprite), fx.CY(c.sprite));
  }
  return c.S + fx.d(c.speed);
}

// Peek: the mask and one move by the sprite's size (row.a the direction).
int PlayPeek(const Call& c, const Row& row) {
  const Fx& fx = c.fx;
  const std::string& s = c.sprite;
  const int n = fx.d(c.speed);
  // Directions 1 and 2 move along Y, 3 and 4 along X.
  const bool vertical = row.a <= 2;
  const int property = vertical ? kPropY : kPropX;
  const int size = vertical ? fx.H(s) : fx.W(s);
  // Directions 1 and 4 lie on the positive side of their axis, 2 and 3 on the negative. "Peek From
  // Left" is 3, so its entrance starts one size below X0 and ends at X0.
  const int offset = (row.a == 1 || row.a == 4) ? size : -size;
  if (c.entrance) {
    fx.AddEffect(s, 6, row.a, c.S, n, fx.X0(s), fx.Y0(s));
    const int place = vertical ? fx.Y0(s) : fx.X0(s);
    fx.Animate(s, property, place + offset, place, c.S, n);
  } else {
    fx.AddEffect(s, -6, row.a, c.S, n, fx.CX(s), fx.CY(s));
    // The exit moves by an offset from where the sprite is, so it needs no absolute place as the
    // entrance does.
    fx.Animate(s, property, 0, offset, c.S, n, true);
  }
  return c.S + n;
}

int PlayCommon(const Call& c, const Row& row) {
  return row.procedure(c.fx, c.sprite, c.speed, c.S, c.entrance);
}

int PlayFly(const Call& c, const Row& row) {
  return FXFly(c.fx, c.sprite, c.speed, c.S, c.entrance, row.a, false);
}

// Flies from direction 1 with the last flag set, in 95 percent of the time: a speed of 10 becomes
// 9.5.
int PlayCredits(const Call& c, const Row&) {
  return FXFly(c.fx, c.sprite, plx::ToSingle(c.speed * 0.95), c.S, c.entrance, 1, true);
}

int PlayLightSpeed(const Call& c, const Row&) {
  return FXLightSpeed(c.fx, c.sprite, plx::ToSingle(c.speed * 0.95), c.S, c.entrance);
}

// The effect lasts half the given time. An entrance uses the second half, an exit the first: at
// speed 2, rate 30 and S 1, an entrance starts at frame 31 and an exit at 1.
int PlayGlide(const Call& c, const Row&) {
  const float half = plx::ToSingle(c.speed * 0.5);
  const int S = c.entrance ? c.S + rFrames(c.speed * 0.5 * c.fx.FR()) : c.S;
  return FXStretch(c.fx, c.sprite, half, S, c.entrance, true, 3);
}

int PlayStretch(const Call& c, const Row& row) {
  return FXStretch(c.fx, c.sprite, c.speed, c.S, c.entrance, false, row.a);
}

int PlayStretchy(const Call& c, const Row&) {
  return FXStretchy(c.fx, c.sprite, c.speed, c.S, c.entrance, true);
}

// The row's numbers serve as flags here: a is horizontal, b is fade.
int PlaySwivel(const Call& c, const Row& row) {
  return FXSwivel(c.fx, c.sprite, c.speed, c.S, row.a != 0, row.b != 0, c.entrance);
}

int PlayZoom(const Call& c, const Row& row) {
  return FXZoom(c.fx, c.sprite, c.speed, c.S, c.entrance, row.a);
}

// The parameter is converted before FXSpin is entered, so a number outside the 16-bit range raises
// before that call writes anything.
int PlaySpin(const Call& c, const Row&) {
  return FXSpin(c.fx, c.sprite, c.speed, c.S, Int16Of(NumberOf(c.parameter)));
}

int PlayFlashBulb(const Call& c, const Row&) { return FXFlashBulb(c.fx, c.sprite, c.speed, c.S); }

int PlayFlicker(const Call& c, const Row&) {
  return FXFlicker(c.fx, c.sprite, c.speed, c.S, ColorOf(c.parameter));
}

int PlayVerticalGrow(const Call& c, const Row&) {
  return FXVerticalGrow(c.fx, c.sprite, c.speed, c.S, ColorOf(c.parameter));
}

// The parameter is a fraction of full opacity range: 0.5 gives 127.5, which rounds half to even
// and becomes 128.
int PlayTransparency(const Call& c, const Row&) {
  return FXTransparency(c.fx, c.sprite, c.speed, c.S, Int16Of(NumberOf(c.parameter) * 255));
}

// Expects two numbers with a comma between them. Both are read before the effect starts; further
// parts are ignored.
int PlayGrowOrShrink(const Call& c, const Row&) {
  const auto parts = SplitParts(c.parameter);
  const float x = SingleOfText(PartOf(parts, 0));
  const float y = SingleOfText(PartOf(parts, 1));
  return FXGrowOrShrink(c.fx, c.sprite, c.speed, c.S, x, y);
}

// The first colour is read in a statement of its own because C++ does not fix the order in which
// arguments are evaluated; this way an error in it is always the one reported first.
int PlayTeeter(const Call& c, const Row&) {
  const auto parts = SplitParts(c.parameter);
  const std::int32_t from = ColorOf(PartOf(parts, 0));
  return FXTeeter(c.fx, c.sprite, c.speed, c.S, from, ColorOf(PartOf(parts, 1)));
}

// Reads its two colours in the same fixed order as PlayTeeter.
int PlayBlast(const Call& c, const Row&) {
  const auto parts = SplitParts(c.parameter);
  const std::int32_t from = ColorOf(PartOf(parts, 0));
  return FXBlast(c.fx, c.sprite, c.speed, c.S, from, ColorOf(PartOf(parts, 1)));
}

// Along the path and back, each in half the time, rocking meanwhile.
int PlayWave(const Call& c, const Row&) {
  const float half = plx::ToSingle(c.speed / 2.0);
  FXMotionPath(c.fx, c.sprite, c.parameter, c.S, half, false, false);
  // The way back starts where the way out ends. With speed 3, rate 30 and S 1, each half lasts 1.5
  // and the return starts at frame 46.
  const int back = rFrames(static_cast<double>(half) * c.fx.FR() + c.S);
  FXMotionPath(c.fx, c.sprite, c.parameter, back, half, true, false);
  // The rocking covers the whole time from the original start, and its end frame stands for the
  // whole effect.
  return FXWave(c.fx, c.sprite, c.speed, c.S);
}

// The row's own name selects the colour rule, so every name listed with this handler must also be
// in the colour rules; otherwise no keyframe is written. The end is at least one frame after S,
// even for a very short speed.
int PlayColor(const Call& c, const Row& row) {
  PlayColorRule(c.fx, row.name, c.sprite, c.S, c.speed, c.parameter);
  return c.S + std::max(c.fx.d(c.speed), 1);
}

// The three motion handlers pass the parameter on unsplit. The procedures they call take the start
// frame before the speed, unlike the other effects.
int PlayMotionRow(const Call& c, const Row&) {
  return PlayMotion(c.fx, c.sprite, c.S, c.speed, c.parameter);
}
int PlayCurveRow(const Call& c, const Row&) {
  return PlayCurveMotion(c.fx, c.sprite, c.S, c.speed, c.parameter);
}
int PlayMixedRow(const Call& c, const Row&) {
  return PlayMixedMotion(c.fx, c.sprite, c.S, c.speed, c.parameter);
}

// Fills the variant numbers with zeros so that the procedure reaches its place as the last field.
Row Common(std::string_view name, Procedure p, float defaultSpeed = 0) {
  return {name, PlayCommon, defaultSpeed, 0, 0, 0, p};
}

// The vocabulary. Names are compared whole and case-sensitive.
const std::vector<Row>& Table() {
  // Built on the first call and constant from then on. A row that needs variant numbers but has no
  // default speed must spell out the 0, as "Faded Swivel" does. Several names may share the same
  // numbers, such as "Fly From Bottom" and "Fly From Down".
  static const std::vector<Row> kRows = {
      // Colour emphasis and the dim after-effect.
      {"Dim", PlayColor},
      {"Emphasis Brush On Color", PlayColor},
      {"Emphasis Grow With Color", PlayColor},
      {"Emphasis Color Blend", PlayColor},
      {"Emphasis Color Wave", PlayColor},
      {"Emphasis Darken", PlayColor},
      {"Emphasis Desaturate Darken", PlayColor},
      {"Emphasis Lighten", PlayColor},
      // Appear, hide and flash.
      {"Hide", PlayHide},
      {"Appear", PlayAppear},
      {"Emphasis Blink", PlayBlink},
      {"Flash Once Slow", PlayFlashOnce, 2.0f},
      {"Flash Once Medium", PlayFlashOnce, 1.33f},
      {"Flash Once Fast", PlayFlashOnce, 0.66f},
      // Masks: id, entrance parameter, exit parameter. Circle and plus take
      // the box's defaults.
      {"Box In", PlayMask, 0.66f, 3, 0, 1},
      {"Box Out", PlayMask, 1.66f, 3, 1, 0},
      {"Circle In", PlayMask, 0.66f, 3, 5, 3},
      {"Circle Out", PlayMask, 1.66f, 3, 3, 5},
      {"Plus In", PlayMask, 0.66f, 3, 4, 2},
      {"Plus Out", PlayMask, 1.66f, 3, 2, 4},
      {"Wipe Up", PlayMask, 1.33f, 1, 1, 2},
      {"Wipe Down", PlayMask, 1.33f, 1, 2, 1},
      {"Wipe Left", PlayMask, 1.33f, 1, 3, 4},
      {"Wipe Right", PlayMask, 1.33f, 1, 4, 3},
      {"Split Horizontal In", PlayMask, 1.33f, 5, 1, 2},
      {"Split Horizontal Out", PlayMask, 1.33f, 5, 2, 1},
      {"Split Vertical In", PlayMask, 1.33f, 5, 3, 4},
      {"Split Vertical Out", PlayMask, 1.33f, 5, 4, 3},
      {"Strips Down Left", PlayMask, 2.0f, 4, 1, 1},
      {"Strips Left Down", PlayMask, 2.0f, 4, 1, 1},
      {"Strips Left Up", PlayMask, 2.0f, 4, 2, 2},
      {"Strips Top Left", PlayMask, 2.0f, 4, 2, 2},
      {"Strips Up Left", PlayMask, 2.0f, 4, 2, 2},
      {"Strips Down Right", PlayMask, 2.0f, 4, 3, 3},
      {"Strips Right Down", PlayMask, 2.0f, 4, 3, 3},
      {"Strips Right Up", PlayMask, 2.0f, 4, 4, 4},
      {"Strips Top Right", PlayMask, 2.0f, 4, 4, 4},
      {"Strips Up Right", PlayMask, 2.0f, 4, 4, 4},
      // Peek: the direction.
      {"Peek From Down", PlayPeek, 1.33f, 1},
      {"Peek From Up", PlayPeek, 1.33f, 2},
      {"Peek From Left", PlayPeek, 1.33f, 3},
      {"Peek From Right", PlayPeek, 1.33f, 4},
      // Procedures with variant arguments.
      Common("Fade", FXFade, 0.66f),
      Common("Dissolve", FXFade, 0.66f),
      Common("Blinds Horizontal", FXFade, 0.66f),
      Common("Blinds Vertical", FXFade, 0.66f),
      Common("Checkerboard Across", FXFade, 0.66f),
      Common("Checkerboard Down", FXFade, 0.66f),
      Common("Fade Smoothly", FXFade),
      {"Fly From Bottom", PlayFly, 1.0f, 1},
      {"Fly From Down", PlayFly, 1.0f, 1},
      {"Fly From Top", PlayFly, 1.0f, 2},
      {"Fly From Up", PlayFly, 1.0f, 2},
      {"Fly From Left", PlayFly, 1.0f, 3},
      {"Fly From Right", PlayFly, 1.0f, 4},
      {"Fly From Bottom Left", PlayFly, 1.0f, 5},
      {"Fly From Down Left", PlayFly, 1.0f, 5},
      {"Fly From Bottom Right", PlayFly, 1.0f, 6},
      {"Fly From Down Right", PlayFly, 1.0f, 6},
      {"Fly From Top Left", PlayFly, 1.0f, 7},
      {"Fly From Top Right", PlayFly, 1.0f, 8},
      {"Crawl From Down", PlayFly, 5.0f, 1},
      {"Crawl From Up", PlayFly, 5.0f, 2},
      {"Crawl From Left", PlayFly, 5.0f, 3},
      {"Crawl From Right", PlayFly, 5.0f, 4},
      {"Credits", PlayCredits},
      {"Light Speed", PlayLightSpeed},
      Common("Flip", FXFlip),
      {"Glide", PlayGlide},
      {"Stretch Across", PlayStretch, 1.0f, 0},
      {"Stretch Down", PlayStretch, 1.0f, 1},
      {"Stretch Up", PlayStretch, 1.0f, 2},
      {"Stretch Left", PlayStretch, 1.0f, 3},
      {"Stretch Right", PlayStretch, 1.0f, 4},
      Common("Spiral", FXSpiral, 1.0f),
      // Swivel: horizontal flag, fade flag.
      {"Swivel", PlaySwivel, 4.0f, 1, 0},
      {"Swivel Horizontal", PlaySwivel, 4.0f, 1, 0},
      {"Swivel Vertical", PlaySwivel, 4.0f, 0, 0},
      {"Faded Swivel", PlaySwivel, 0, 1, 1},
      // Zoom: the kind.
      {"Zoom In", PlayZoom, 0.66f, 1},
      {"Zoom In Slightly", PlayZoom, 0.66f, 2},
      {"Zoom Center", PlayZoom, 0.66f, 3},
      {"Zoom In Center", PlayZoom, 0.66f, 3},
      {"Zoom Out Center", PlayZoom, 0.66f, 3},
      {"Zoom Out", PlayZoom, 0.66f, 4},
      {"Zoom Out Slightly", PlayZoom, 0.66f, 5},
      {"Zoom Bottom", PlayZoom, 0.66f, 6},
      {"Zoom In Bottom", PlayZoom, 0.66f, 6},
      {"Zoom Out Bottom", PlayZoom, 0.66f, 6},
      {"Stretchy", PlayStretchy},
      // The common form without a default.
      Common("Boomerang", FXBoomerang),
      Common("Ease", FXEase),
      Common("Thread", FXThread),
      Common("Bounce", FXBounce),
      Common("Center Revolve", FXCenterRevolve),
      Common("Arc", FXArc),
      Common("Descend", FXDescend),
      Common("Ascend", FXAscend),
      Common("Float", FXFloat),
      Common("Fold", FXFold),
      Common("Pinwheel", FXPinwheel),
      Common("Grow And Turn", FXGrowAndTurn),
      Common("Swish", FXSwish),
      Common("Magnify", FXMagnify),
      Common("Sink", FXSink),
      Common("Sling", FXSling),
      Common("Spinner", FXSpinner),
      Common("Collapse", FXCollapse),
      Common("Contract", FXContract),
      Common("Faded Zoom", FXFadedZoom),
      Common("Whip", FXWhip),
      // Emphasis with a parameter.
      {"Emphasis Spin", PlaySpin},
      {"Emphasis Flash Bulb", PlayFlashBulb},
      {"Emphasis Flicker", PlayFlicker},
      {"Emphasis Vertical Grow", PlayVerticalGrow},
      {"Emphasis Transparency", PlayTransparency},
      {"Emphasis Grow Or Shrink", PlayGrowOrShrink},
      {"Emphasis Teeter", PlayTeeter},
      {"Emphasis Blast", PlayBlast},
      {"Emphasis Wave", PlayWave},
      // Motion paths.
      {"Motion", PlayMotionRow},
      {"Curve Motion", PlayCurveRow},
      {"Mixed Motion", PlayMixedRow},
  };
  return kRows;
}

// The table's rows by name, made once.
const Row* Find(std::string_view name) {
  // The keys are views of string literals and the values point into the constant table, so both
  // stay valid. If a name were listed twice, emplace would keep the first row.
  static const std::unordered_map<std::string_view, const Row*> kByName = [] {
    std::unordered_map<std::string_view, const Row*> index;
    for (const Row& row : Table()) index.emplace(row.name, &row);
    return index;
  }();
  const auto it = kByName.find(name);
  return it == kByName.end() ? nullptr : it->second;
}

// The row for unknown names has no default speed, so an unset speed reaches FXFade as it is.
int PlayUnknown(const Call& c, const Row&) {
  return FXFade(c.fx, c.sprite, c.speed, c.S, c.entrance);
}

}  // namespace

// In table order, with each alias as an entry of its own. The views are of literals and may be
// kept.
std::vector<std::string_view> EffectNames() {
  std::vector<std::string_view> names;
  for (const Row& row : Table()) names.push_back(row.name);
  return names;
}

// Returns the end frame for the caller, or the limited start frame when the effect failed. Errors
// derived from std::exception and ComError do not leave this function.
int ApplySpriteAnimation(const EffectContext& context, const SpriteAnimation& a) {
  const Fx fx(context);
  // Logged before anything is adjusted, so the trace shows the start and duration as they were
  // given.
  if (context.traceLog) {
    WriteTraceLog("Sprite animation info: " + a.effect + ", " + a.sprite + ", " +
                      std::to_string(a.startFrame) + ", " + (a.isEntrance ? "True" : "False") +
                      ", " + plx::SingleToText(a.duration) + ", " + a.parameter,
                  false);
  }
  // A start of 0 or below plays from frame 1; handlers such as PlayAppear, which go back one
  // frame, rely on this.
  const int S = std::clamp(a.startFrame, 1, kMaxFrames);
  // NaN equals nothing, not even itself, so it is turned into kSpeedUnset here for the comparison
  // below to recognise it.
  const float speed = std::isnan(a.duration) ? kSpeedUnset : a.duration;
  static const Row kUnknown{"", PlayUnknown};
  const Row* row = Find(a.effect);
  if (!row) row = &kUnknown;
  // "Wipe Up" without a duration gets 1.33, with a duration of 2 it keeps 2. "Ease" has no
  // default, so its procedure receives kSpeedUnset itself.
  const bool useDefault = speed == kSpeedUnset && row->defaultSpeed > 0;
  const Call call{fx, a.sprite,     useDefault ? row->defaultSpeed : speed,
                  S,  a.isEntrance, a.parameter};
  int end = S;
  try {
    end = row->play(call, *row);
  } catch (const ppt::ComError& e) {
    // This handler stands before the general one so that the error's own number and description
    // reach the message.
    fx.Message("Error ApplySpriteAnimation# " + std::to_string(e.number()) + ": " + e.description(),
               true);
    // Leaves before SetSpriteState, so a failed effect does not change the recorded state.
    return S;
  } catch (const std::exception& e) {
    fx.Message("Error ApplySpriteAnimation# " + std::to_string(ppt::kErrFail) + ": " + e.what(),
               true);
    return S;
  }
  // After "Hide" the sprite is out of view, whatever the flag says.
  const bool onStage = a.isEntrance && a.effect != "Hide";
  // Records whether the sprite is in view after this effect, "1" for in view and "0" for out.
  SetSpriteState(context.sprites, a.sprite, onStage ? "1" : "0");
  return end;
}

}  // namespace tsy
