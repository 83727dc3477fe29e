// Effects whose look rests on the sprite's scale: zoom, stretch, stretchy,
// swivel, flip and spiral.
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/animation/effects.h"
#include "platform/base/numbers.h"

namespace tsy::fx {

namespace {

// Runs one step of a procedure that goes on after a failing step.
template <class Step>
void Skipping(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// A state test that cannot be made counts as an exit, so its keyframe is written.
bool ExitedOrUnknown(const Fx& fx, Name sprite) {
  try {
    return fx.Exited(sprite);
  } catch (...) {
    return true;
  }
}

// Start scale of each entrance, indexed by kind - 1. 255 is the sprite's own size, so kind 2 grows
// from two thirds (170) and kind 4 shrinks from three times (765).
constexpr std::array<int, 6> kZoomStart{0, 170, 0, 765, 510, 765};
// Final scale of the exits that stay in place (kinds 1, 2, 4 and 5); the exits of 3 and 6 pass 0
// and 2040 themselves.
constexpr std::array<int, 6> kZoomEnd{1020, 339, 0, 0, 170, 2040};

void ScaleBoth(const Fx& fx, Name sprite, int from, int to, int S, int frames) {
  Skipping([&] { fx.Animate(sprite, kPropScaleX, from, to, S, frames); });
  Skipping([&] { fx.Animate(sprite, kPropScaleY, from, to, S, frames); });
}

}  // namespace

// Kinds 1, 2, 4 and 5 scale on the spot, 3 and 6 can also travel. Each keyframe runs in its own
// guard, so one that fails leaves the rest to be written and the end frame is still returned.
int FXZoom(const Fx& fx, Name sprite, float duration, int S, bool entrance, int kind) {
  const int F = fx.Frames(duration, 10);
  SlideSize slide;
  Skipping([&] { slide = fx.ReadSlideSize(); });
  // An unknown kind writes nothing but still reports its end frame; the test also keeps kind - 1
  // inside the two tables.
  if (kind < 1 || kind > 6) return S + F;
  const bool inPlace = kind != 3 && kind != 6;
  if (entrance) {
    if (inPlace) {
      // Position is written only after an exit (or an unreadable state), and the question is asked
      // afresh for X and for Y. The one-frame keyframe from X0 to X0 puts the sprite back in its
      // place.
      if (ExitedOrUnknown(fx, sprite))
        Skipping([&] { fx.Animate(sprite, kPropX, fx.X0(sprite), fx.X0(sprite), S, 1); });
      if (ExitedOrUnknown(fx, sprite))
        Skipping([&] { fx.Animate(sprite, kPropY, fx.Y0(sprite), fx.Y0(sprite), S, 1); });
    } else {
      // From the slide's centre (3) or the middle of its bottom edge (6).
      const int fromY = r(kind == 3 ? slide.SH / 2 : slide.SH);
      if (ExitedOrUnknown(fx, sprite))
        Skipping([&] { fx.Animate(sprite, kPropX, r(slide.SW / 2), fx.X0(sprite), S, F); });
      if (ExitedOrUnknown(fx, sprite))
        Skipping([&] { fx.Animate(sprite, kPropY, fromY, fx.Y0(sprite), S, F); });
    }
    ScaleBoth(fx, sprite, kZoomStart[kind - 1], 255, S, F);
    Skipping([&] { fx.Animate(sprite, kPropAlpha, 0, 255, S, 1); });
    return S + F;
  }
  if (inPlace) {
    ScaleBoth(fx, sprite, 255, kZoomEnd[kind - 1], S, F);
  } else if (kind == 3) {
    Skipping([&] { fx.Animate(sprite, kPropX, fx.CX(sprite), r(slide.SW / 2), S, F); });
    Skipping([&] { fx.Animate(sprite, kPropY, fx.CY(sprite), r(slide.SH / 2), S, F); });
    ScaleBoth(fx, sprite, 255, 0, S, F);
  } else {
    // At eight times its size (2040 / 255) the top edge lies four heights above the centre, so a
    // centre at SH + 4H leaves that edge on the slide's bottom. With F = 40 the move ends at S +
    // 30 and the hiding comes at S + 40.
    Skipping([&] {
      fx.Animate(sprite, kPropY, fx.CY(sprite), r(slide.SH + 4.0 * fx.H(sprite)), S, r(0.75 * F));
    });
    ScaleBoth(fx, sprite, 255, 2040, S, r(0.75 * F));
  }
  Skipping([&] { fx.Hide(sprite, S + F); });
  return S + F;
}

// Scales one axis while the centre moves by half the size, which keeps one edge still. Entering
// from the left with x0 = 1000 and w = 400, the centre starts at 800; half way it is at 900 with a
// half width of 100, so the left edge stays at 800.
int FXStretch(const Fx& fx, Name sprite, float duration, int S, bool entrance, bool fade,
              int direction) {
  const int F = fx.Frames(duration, 9);
  const int q = r(2.0 * F / 3);
  const int x0 = fx.X0(sprite), y0 = fx.Y0(sprite), w = fx.W(sprite), h = fx.H(sprite);
  // The edge that stays: 1 bottom, 2 top (Y moves), 3 left, 4 right (X moves).
  const bool vertical = direction == 1 || direction == 2;
  const int axis = vertical ? kPropY : kPropX;
  const int scale = vertical ? kPropScaleY : kPropScaleX;
  // Half the size towards the edge that stays.
  const double half = direction == 1   ? h / 2.0
                      : direction == 2 ? -h / 2.0
                      : direction == 3 ? -w / 2.0
                                       : w / 2.0;
  const bool known = direction >= 0 && direction <= 4;
  if (entrance) {
    fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    if (direction == 0) {
      fx.Restore(sprite, S);
      fx.Animate(sprite, kPropScaleX, 0, 255, S, F);
    } else if (known) {
      const int edgeX = vertical ? x0 : r(x0 + half);
      const int edgeY = vertical ? r(y0 + half) : y0;
      fx.Animate(sprite, kPropX, edgeX, edgeX, S, 1);
      fx.Animate(sprite, kPropY, edgeY, edgeY, S, 1);
      // Relative to the edge position held from the one-frame keyframes above. Those must be
      // called first, because the earliest call that covers a frame decides its value.
      fx.Animate(sprite, axis, 0, r(-half), S, F, true);
      fx.Animate(sprite, scale, 0, 255, S, F);
    }
    if (fade) fx.Animate(sprite, kPropAlpha, 0, 255, S, q);
    return S + F;
  }
  if (direction == 0) {
    fx.Animate(sprite, kPropScaleX, 255, 0, S, F);
  } else if (known) {
    fx.Animate(sprite, axis, 0, r(half), S, F, true);
    fx.Animate(sprite, scale, 255, 0, S, F);
  }
  if (fade) fx.Animate(sprite, kPropAlpha, 255, 0, S, q);
  fx.Hide(sprite, S + F);
  return S + F;
}

int FXStretchy(const Fx& fx, Name sprite, float duration, int S, bool entrance, bool fade) {
  const int F = fx.Frames(duration, 9);
  const int q = r(2.0 * F / 3);
  if (entrance) {
    fx.Restore(sprite, S);
    if (fade)
      fx.Animate(sprite, kPropAlpha, 0, 255, S, q);
    else
      fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    // Relative to the scale already held: with 255 held, the width runs from 510 down to 255, so
    // the sprite comes in at double width. The exit goes the other way, from 255 up to 510.
    fx.Animate(sprite, kPropScaleX, 255, 0, S, F, true);
  } else {
    if (fade) fx.Animate(sprite, kPropAlpha, 255, 0, S, q);
    fx.Animate(sprite, kPropScaleX, 0, 255, S, F, true);
    fx.Hide(sprite, S + F);
  }
  return S + F;
}

int FXSwivel(const Fx& fx, Name sprite, float duration, int S, bool horizontal, bool fade,
             bool entrance) {
  const int F = fx.Frames(duration, 5);
  const int P = horizontal ? kPropScaleX : kPropScaleY;
  // The run is cut into fifths, each leg starting at the value the one before it ended on. With F
  // = 30 the entrance turns at S + 6 and S + 18, the exit at S + 12 and S + 24. A negative scale
  // shows the sprite mirrored.
  const int f1 = r(F / 5.0), f2 = r(2.0 * F / 5), f3 = r(3.0 * F / 5), f4 = r(4.0 * F / 5);
  if (entrance) {
    fx.Animate(sprite, P, 0, 255, S, f1);
    fx.Animate(sprite, P, 255, -255, S + f1, f2);
    fx.Animate(sprite, P, -255, 255, S + f3, f2);
    if (fade)
      fx.Animate(sprite, kPropAlpha, 0, 255, S, F);
    else
      fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
  } else {
    fx.Animate(sprite, P, 255, -255, S, f2);
    fx.Animate(sprite, P, -255, 255, S + f2, f2);
    fx.Animate(sprite, P, 255, 0, S + f4, f1);
    if (fade) fx.Animate(sprite, kPropAlpha, 255, 0, S, F);
    fx.Hide(sprite, S + F);
  }
  return S + F;
}

int FXFlip(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  const SlideSize slide = fx.ReadSlideSize();
  const int f1 = r(F / 5.0), f2 = r(2.0 * F / 5), f3 = r(3.0 * F / 5), f4 = r(4.0 * F / 5);
  const int w = fx.W(sprite), h = fx.H(sprite);
  if (entrance) {
    fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    fx.Animate(sprite, kPropScaleX, 0, 510, S, f1);
    fx.Animate(sprite, kPropScaleX, 510, -255, S + f1, f2);
    fx.Animate(sprite, kPropScaleX, -255, 255, S + f3, f2);
    fx.Animate(sprite, kPropRotation, 0, 360, S, F, true);
    fx.Animate(sprite, kPropX, fx.X0(sprite), fx.X0(sprite), S, 1);
    fx.Animate(sprite, kPropX, 0, r(w / 2.0), S, r(0.49 * F), true);
    fx.Animate(sprite, kPropX, 0, r(-w / 2.0), S + r(0.49 * F), r(0.49 * F), true);
    // A centre half a height above the slide puts the sprite's bottom edge on the slide's top edge
    // at the start.
    fx.Animate(sprite, kPropY, r(-h / 2.0), fx.Y0(sprite), S, F);
  } else {
    fx.Animate(sprite, kPropScaleX, 0, -255, S, f2, true);
    fx.Animate(sprite, kPropScaleX, 0, 765, S + f2, f2);
    fx.Animate(sprite, kPropScaleX, 765, 0, S + f4, f1);
    fx.Animate(sprite, kPropAlpha, 255, 0, S, F);
    fx.Animate(sprite, kPropRotation, 0, 360, S, F, true);
    fx.Animate(sprite, kPropY, 0, r(h / 2.0 + slide.SH), S, F, true);
    fx.Animate(sprite, kPropX, 0, r(w / 2.0), S, r(0.5 * F), true);
    fx.Animate(sprite, kPropX, 0, r(-w / 2.0), S + r(0.5 * F), r(0.5 * F), true);
    fx.Hide(sprite, S + F);
  }
  return S + F;
}

int FXSpiral(const Fx& fx, Name sprite, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  // Step through 540 degrees that gives about one point per frame: F = 30 gives k = 18 and 30
  // points. The lower bound keeps the loop moving when 540 / F rounds to 0.
  const int k = std::max(1, r(540.0 / F));
  const float pi = plx::ToSingle(4 * std::atan(1.0));
  std::vector<float> A, B;
  float sx = 0, sy = 0;
  for (int i = 1; i <= 540; i += k) {
    const float rho = plx::ToSingle((i / 100.0) * (k / 2.0));
    const float alpha = plx::ToSingle(plx::ToSingle((i % 360) * pi) / 180.0f);
    const float dx = plx::ToSingle(-(std::fabs(rho) * std::sin(static_cast<double>(alpha))));
    const float dy = plx::ToSingle(std::fabs(rho) * std::cos(static_cast<double>(alpha)));
    A.push_back(dx);
    B.push_back(entrance ? -dy : dy);
    sx += dx;
    sy += dy;
  }
  const int n = static_cast<int>(A.size());
  if (entrance) {
    // The start is the resting place plus the sum of all steps, which the loop takes back in
    // reverse, longest first. B holds -dy here, so -B adds dy and Y returns from Y0 - sy * 100 to
    // Y0, apart from the rounding of each step.
    const int startX = r(sx * 100.0 + fx.X0(sprite)), startY = r(fx.Y0(sprite) - sy * 100.0);
    fx.Animate(sprite, kPropAlpha, 255, 255, S, 1);
    fx.Animate(sprite, kPropX, startX, startX, S, 1);
    fx.Animate(sprite, kPropY, startY, startY, S, 1);
    for (int j = n; j >= 1; --j) {
      // The first step waits for S + 1, the frame on which the placing keyframes end and their
      // position is held.
      const int f = S + 1 + (n - j);
      fx.Animate(sprite, kPropX, 0, r(-A[j - 1] * 100.0), f, 1, true);
      fx.Animate(sprite, kPropY, 0, r(-B[j - 1] * 100.0), f, 1, true);
    }
  } else {
    fx.Animate(sprite, kPropScaleX, 0, -255, S, F, true);
    fx.Animate(sprite, kPropScaleY, 0, -255, S, F, true);
    for (int j = 1; j <= n; ++j) {
      const int f = S + (j - 1);
      fx.Animate(sprite, kPropX, 0, r(A[j - 1] * 100.0), f, 1, true);
      fx.Animate(sprite, kPropY, 0, r(B[j - 1] * 100.0), f, 1, true);
    }
  }
  return S + F;
}

}  // namespace tsy::fx
