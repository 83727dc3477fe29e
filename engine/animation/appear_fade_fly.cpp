// Hide and appear, the fade, the fly family, light speed and the three
// effects that play built-in paths (arc, centre revolve, bounce).
#include <array>
#include <optional>

#include "engine/animation/effects.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace tsy::fx {

namespace {

// The curve bulges to the right and comes back to x 0, so its net movement is 0.33295 straight
// down. The coordinates are fractions of the slide: FXCenterRevolve multiplies that last y by
// slide.SH.
constexpr const char* kArcPath =
    "0 0  C 0.069 0  0.125 0.07458  0.125 0.16647  C 0.125 0.25837  0.069 0.33295  0 0.33295";
// The arc's last y: the centre revolve starts that far below its place.
constexpr double kArcDrop = 0.33295;

// Starts 0.175 to the left of the sprite's place and 0.31052 above it, and ends at 0 0, so the
// last bounce lands exactly on the place.
constexpr const char* kBounceInPath =
    "-0.175 -0.31052 C -0.17187 -0.32116 -0.16024 -0.33179 -0.15625 -0.33179 C -0.13073 -0.33179 "
    "-0.10469 -0.16532 -0.10469 0.00116 "
    "C -0.10469 -0.08277 -0.09149 -0.16532 -0.07917 -0.16532 C -0.06597 -0.16532 -0.05365 "
    "-0.08139 -0.05365 0.00116 C -0.05365 -0.04023 -0.04705 -0.08277 -0.04045 -0.08277 C -0.03403 "
    "-0.08277 -0.02743 -0.04139 -0.02743 0.00116 C -0.02743 -0.02011 -0.02413 -0.04023 -0.02083 "
    "-0.04023 C -0.01753 -0.04023 -0.01441 -0.01896 -0.01441 0.00116 C -0.01441 -0.00948 -0.01267 "
    "-0.02011 -0.01111 -0.02011 C -0.01024 -0.02011 -0.00781 -0.00948 -0.00781 0.00116 C -0.00781 "
    "-0.00416 -0.00694 -0.00948 -0.00608 -0.00948 C -0.00608 -0.00809 -0.00434 -0.00416 -0.00434 "
    "0.00116 C -0.00434 -0.00162 -0.00434 -0.00416 -0.00347 -0.00416 C -0.00347 -0.00277 -0.0026 "
    "-0.00139 -0.0026 0.00116 C -0.0026 -0.00023 -0.0026 -0.00162 -0.0026 -0.00277 C -0.00174 "
    "-0.00277 -0.00174 -0.00139 -0.00174 -1.04046E-6 C -0.00087 -1.04046E-6 -0.00087 -0.00139 "
    "-0.00087 -0.00277 C 0 -0.00277 0 -0.00139 0 0";

// The bounce-in curve moved by 0.175 and 0.31052 so that it starts at 0 0: its first control x,
// -0.17187, becomes 0.00313. The sprite therefore leaves from where it stands and ends 0.175 to
// the right and 0.31052 down.
constexpr const char* kBounceOutPath =
    "0 0 C 0.00313 -0.01063 0.01476 -0.02127 0.01875 -0.02127 C 0.04427 -0.02127 0.07031 0.1452 "
    "0.07031 0.31168 C 0.07031 0.22775 0.08351 0.1452 0.09583 0.1452 C 0.10903 0.1452 0.12135 "
    "0.22913 0.12135 0.31168 C 0.12135 0.27029 0.12795 0.22775 0.13455 0.22775 C 0.14097 0.22775 "
    "0.14757 0.26913 0.14757 0.31168 C 0.14757 0.29041 0.15087 0.27029 0.15417 0.27029 C 0.15747 "
    "0.27029 0.16059 0.29156 0.16059 0.31168 C 0.16059 0.30104 0.16233 0.29041 0.16389 0.29041 C "
    "0.16476 0.29041 0.16719 0.30104 0.16719 0.31168 C 0.16719 0.30636 0.16806 0.30104 0.16892 "
    "0.30104 C 0.16892 0.30243 0.17066 0.30636 0.17066 0.31168 C 0.17066 0.3089 0.17066 0.30636 "
    "0.17153 0.30636 C 0.17153 0.30775 0.1724 0.30913 0.1724 0.31168 C 0.1724 0.31029 0.1724 "
    "0.3089 0.1724 0.30775 C 0.17326 0.30775 0.17326 0.30913 0.17326 0.31052 C 0.17413 0.31052 "
    "0.17413 0.30913 0.17413 0.30775 C 0.175 0.30775 0.175 0.30913 0.175 0.31052";

float Seconds(double product) { return plx::ToSingle(product); }

}  // namespace

// The match is exact and case-sensitive. Any name other than the two tested gives the bounce-out
// path, so the result is never null.
const char* BuiltInPath(std::string_view which) {
  if (which == "arc") return kArcPath;
  if (which == "bounce in") return kBounceInPath;
  return kBounceOutPath;
}

int FXHide(const Fx& fx, Name sprite, int f) { return fx.Hide(sprite, f); }

// An exited sprite is first pinned to fx.CX and fx.CY for the frame in which its alpha jumps to
// 255. The effect takes one frame, hence f + 1.
int FXAppear(const Fx& fx, Name sprite, int f) {
  if (fx.Exited(sprite)) fx.Animate(sprite, kPropX, fx.CX(sprite), fx.CX(sprite), f, 1);
  if (fx.Exited(sprite)) fx.Animate(sprite, kPropY, fx.CY(sprite), fx.CY(sprite), f, 1);
  fx.Animate(sprite, kPropAlpha, 0, 255, f, 1);
  return f + 1;
}

int FXFade(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  // A duration above 50000 is replaced by 1, not capped at 50000.
  if (duration > 50000) duration = 1;
  const int F = fx.Frames(duration, 3);
  plx::Trace("FXFade> " + GetSpriteState(fx.Table(), sprite));
  plx::Trace("FXFade> " + std::to_string(fx.X0(sprite)) + ", " + std::to_string(fx.Y0(sprite)));
  plx::Trace("FXFade> " + std::to_string(fx.CX(sprite)) + ", " + std::to_string(fx.CY(sprite)));
  if (entrance) {
    fx.Restore(sprite, S);
    fx.Animate(sprite, kPropAlpha, 0, 255, S, F - 1);
  } else {
    // The fade takes F - 1 frames and the sprite is hidden at S + F: with S 10 and F 30 it fades
    // over 29 frames from frame 10 and is hidden at 40, which is also the frame returned.
    fx.Animate(sprite, kPropAlpha, 255, 0, S, F - 1);
    fx.Hide(sprite, S + F);
  }
  return S + F;
}

// Moves the sprite between its place and a point just outside the slide. The same offsets serve
// both ways: an entrance starts at them, an exit ends at them. Directions 1 to 4 are bottom, top,
// left and right; 5 to 8 are the corners bottom left, bottom right, top left and top right.
int FXFly(const Fx& fx, Name sprite, float duration, int S, bool entrance, int direction,
          bool credits) {
  const int F = fx.Frames(duration, 5);
  const SlideSize slide = fx.ReadSlideSize();
  const int w = fx.W(sprite), h = fx.H(sprite);
  const int xL = -w, xR = r(slide.SW + w), yT = -h, yB = r(slide.SH + h);
  using Off = std::optional<int>;
  const bool known = direction >= 1 && direction <= 8;
  // An unknown direction gets index 0 only to keep k in range; both branches test known before
  // they use the tables.
  const int k = known ? direction - 1 : 0;
  const std::array<Off, 8> xOff{Off{}, Off{}, xL, xR, xL, xR, xL, xR};
  const std::array<Off, 8> yOff{yB, yT, Off{}, Off{}, yB, yB, yT, yT};
  // Credits with direction 1 cross the whole slide from bottom to top: the entrance runs past the
  // sprite's place to yT, and the exit starts again from yB instead of from where the sprite
  // stands.
  const bool crossing = direction == 1 && credits;
  if (entrance) {
    fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    // An unknown direction still makes the sprite opaque and takes its F frames, but moves
    // nothing.
    if (!known) return S + F;
    if (xOff[k]) {
      // One frame holds the sprite at the outside position, then the move takes the other F - 1,
      // which adds up to F.
      fx.Animate(sprite, kPropX, *xOff[k], *xOff[k], S, 1);
      fx.Animate(sprite, kPropX, *xOff[k], fx.X0(sprite), S + 1, F - 1);
    }
    if (yOff[k]) {
      fx.Animate(sprite, kPropY, *yOff[k], *yOff[k], S, 1);
      fx.Animate(sprite, kPropY, *yOff[k], crossing ? yT : fx.Y0(sprite), S + 1, F - 1);
    }
    // An axis without an offset is set to the sprite's place, so that a straight flight stays on
    // its line even if an earlier effect moved the sprite.
    if (!xOff[k]) fx.Animate(sprite, kPropX, fx.X0(sprite), fx.X0(sprite), S, 1);
    if (!yOff[k]) fx.Animate(sprite, kPropY, fx.Y0(sprite), fx.Y0(sprite), S, 1);
    return S + F;
  }
  if (crossing) {
    fx.Animate(sprite, kPropY, yT, yB, S + 1, F - 1);
  } else if (known) {
    if (xOff[k]) fx.Animate(sprite, kPropX, fx.CX(sprite), *xOff[k], S, F);
    if (yOff[k]) fx.Animate(sprite, kPropY, fx.CY(sprite), *yOff[k], S, F);
  }
  // The sprite is hidden for an unknown direction too, although nothing moved.
  fx.Hide(sprite, S + F);
  return S + F;
}

// An entrance shoots 500 past the sprite's place and slides back while its width is squeezed and
// released. With S 10 and F 30, the run takes 24 frames from 11, the slide back 6 frames from 34,
// the squeeze from 255 to 150 takes 3 frames from 31, and the release 6 from 34, all done by S + F
// = 40.
int FXLightSpeed(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  try {
    const int F = fx.Frames(duration, 5);
    const SlideSize slide = fx.ReadSlideSize();
    const int w = fx.W(sprite);
    if (entrance) {
      fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
      fx.Animate(sprite, kPropX, -w, -w, S, 1);
      fx.Animate(sprite, kPropX, -w, fx.X0(sprite) + 500, S + 1, r(0.8 * F));
      // The values 0 to -500 are relative to the position reached, which the last argument asks
      // for; they take back the 500 added above.
      fx.Animate(sprite, kPropX, 0, -500, S + r(0.8 * F), r(0.2 * F), true);
      fx.Animate(sprite, kPropScaleX, 255, 150, S + r(0.7 * F), r(0.1 * F));
      fx.Animate(sprite, kPropScaleX, 150, 255, S + r(0.8 * F), r(0.2 * F));
      fx.Animate(sprite, kPropY, fx.Y0(sprite), fx.Y0(sprite), S, 1);
    } else {
      fx.Animate(sprite, kPropX, fx.X0(sprite), r(slide.SW + w), S, F);
      fx.Hide(sprite, S + F);
    }
    // Success returns the end frame. A caught exception is reported through fx.Message and returns
    // 0, and the Animate calls made before it are not undone.
    return S + F;
  } catch (const ppt::ComError& e) {
    fx.Message(std::to_string(e.number()) + e.description(), false);
  } catch (const std::exception& e) {
    fx.Message(std::to_string(ppt::kErrFail) + e.what(), false);
  }
  return 0;
}

int FXArc(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Animate(sprite, kPropAlpha, 0, 0, S, 1);
    // Invisible for the first quarter, then faded in over the rest: with F 20 the fade starts at S
    // + 5 and takes 15 frames. Meanwhile the scale shrinks from 638, about 2.5 times 255, to 255.
    fx.Animate(sprite, kPropAlpha, 0, 255, S + r(0.25 * F), r(0.75 * F));
    FXCurveMotionPath(fx, sprite, S, duration, kArcPath, true, false);
    fx.Animate(sprite, kPropScaleX, 638, 255, S, F);
    fx.Animate(sprite, kPropScaleY, 638, 255, S, F);
  } else {
    fx.Animate(sprite, kPropAlpha, 255, 0, S, r(0.75 * F));
    const int e = FXCurveMotionPath(fx, sprite, S, duration, kArcPath, false, false);
    fx.Animate(sprite, kPropScaleX, 0, 255, S, F, true);
    fx.Animate(sprite, kPropScaleY, 0, 255, S, F, true);
    // Hidden at the frame the path call returned, while the function itself reports S + F.
    fx.Hide(sprite, e);
  }
  return S + F;
}

int FXCenterRevolve(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  const SlideSize slide = fx.ReadSlideSize();
  if (entrance) {
    // Below its place by the arc's height, so the reversed steps end there.
    const int below = r(fx.Y0(sprite) + kArcDrop * slide.SH);
    fx.Animate(sprite, kPropY, below, below, S, 1);
    fx.Animate(sprite, kPropAlpha, 0, 255, S, r(0.2 * F));
    // The sprite waits below its place until 0.4 of the frames have passed, then the path gets the
    // remaining 0.6 of the duration. The fade-in is over by 0.2, so the sprite is already opaque
    // when it starts to move.
    FXCurveMotionPath(fx, sprite, S + r(0.4 * F), Seconds(duration * 0.6), kArcPath, true, true);
  } else {
    FXCurveMotionPath(fx, sprite, S, Seconds(duration * 0.4), kArcPath, false, false);
    // The path gets the first 0.4 of the duration and the fade only the last fifth. With F 30 the
    // fade starts at S + 24, takes 6 frames and ends as the sprite is hidden at S + 30.
    fx.Animate(sprite, kPropAlpha, 255, 0, S + r(0.8 * F), r(0.2 * F));
    fx.Hide(sprite, S + F);
  }
  return S + F;
}

int FXBounce(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    FXCurveMotionPath(fx, sprite, S, duration, kBounceInPath, false, false);
  } else {
    fx.Animate(sprite, kPropAlpha, 255, 0, S, F - 1);
    // The path gets 0.8 of the duration, and the hide follows the path's own end frame, not S + F.
    const int e =
        FXCurveMotionPath(fx, sprite, S, Seconds(duration * 0.8), kBounceOutPath, false, false);
    fx.Hide(sprite, e + 1);
  }
  return S + F;
}

}  // namespace tsy::fx
