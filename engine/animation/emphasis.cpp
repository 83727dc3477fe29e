// Emphasis: the sprite stays on the slide and spins, rocks, pulses, flashes,
// tints or resizes for a while.
#include "engine/animation/effects.h"
#include "platform/base/numbers.h"

namespace tsy::fx {

namespace {

// Passing one colour as both from and to holds that colour instead of fading, as FXVerticalGrow
// does.
void Tint(const Fx& fx, Name sprite, std::int32_t from, std::int32_t to, int frame, int frames) {
  fx.Animate(sprite, kPropRed, GetColorChannel(from, 1), GetColorChannel(to, 1), frame, frames);
  fx.Animate(sprite, kPropGreen, GetColorChannel(from, 2), GetColorChannel(to, 2), frame, frames);
  fx.Animate(sprite, kPropBlue, GetColorChannel(from, 3), GetColorChannel(to, 3), frame, frames);
}

}  // namespace

int FXSpin(const Fx& fx, Name sprite, float duration, int S, int angle) {
  const int F = fx.Frames(duration, 5);
  fx.Animate(sprite, kPropRotation, 0, angle, S, F, true);
  return S + F;
}

// The rotation changes by +25, -50 and +25, which add up to zero, over a quarter, a half and a
// quarter of F: with F = 24 the keyframes start at S, S + 6 and S + 18.
int FXWave(const Fx& fx, Name sprite, float duration, int S) {
  const int F = fx.Frames(duration, 4);
  fx.Animate(sprite, kPropRotation, 0, 25, S, r(F / 4.0), true);
  fx.Animate(sprite, kPropRotation, 25, -25, S + r(F / 4.0), r(F / 2.0), true);
  fx.Animate(sprite, kPropRotation, -25, 0, S + r(3.0 * F / 4), r(F / 4.0), true);
  return S + F;
}

// The changes 2, -4, 4, -4, 4 and -2 add up to zero, so the sprite ends at the angle it began
// with. With the minimum of 7 frames the outer tenths still round to 1 frame (r(0.7) = 1).
int FXTeeter(const Fx& fx, Name sprite, float duration, int S, std::int32_t from, std::int32_t to) {
  const int F = fx.Frames(duration, 7);
  fx.Animate(sprite, kPropRotation, 0, 2, S, r(0.1 * F), true);
  fx.Animate(sprite, kPropRotation, 0, -4, S + r(0.1 * F), r(0.2 * F), true);
  fx.Animate(sprite, kPropRotation, 0, 4, S + r(0.3 * F), r(0.2 * F), true);
  fx.Animate(sprite, kPropRotation, 0, -4, S + r(0.5 * F), r(0.2 * F), true);
  fx.Animate(sprite, kPropRotation, 0, 4, S + r(0.7 * F), r(0.2 * F), true);
  fx.Animate(sprite, kPropRotation, 0, -2, S + r(0.9 * F), r(0.1 * F), true);
  Tint(fx, sprite, from, to, S, r(0.2 * F));
  return S + F;
}

// With F = 16 the height collapses during 2 frames, springs up during 2 more while the width
// grows, and the tint takes the last 12. The relative 370 starts from height 0, so it ends at
// about 1.45 times the full 255.
int FXBlast(const Fx& fx, Name sprite, float duration, const int& S, std::int32_t from,
            std::int32_t to) {
  const int F = fx.Frames(duration, 5);
  fx.Animate(sprite, kPropScaleY, 255, 0, S, r(F / 8.0));
  fx.Animate(sprite, kPropScaleY, 0, 370, S + r(F / 8.0), r(F / 8.0), true);
  fx.Animate(sprite, kPropScaleX, 0, 55, S + r(F / 8.0), r(F / 8.0), true);
  Tint(fx, sprite, from, to, S + r(F / 4.0), r(0.75 * F));
  return S + F;
}

int FXTransparency(const Fx& fx, Name sprite, float duration, int S, int opacity) {
  // With -1 or a very long duration the change stays: it takes three seconds and no keyframe
  // brings the opacity back.
  const bool holds = duration == -1 || duration > 100000;
  // The minimum lies far below zero so that the subtraction comes before the bound of 2. At 30
  // frames a second, 2 seconds give n = 59: 58 frames of fading, then full opacity at S + 59.
  int n = holds ? 3 * fx.FR() : fx.Frames(duration, -kMaxFrames) - 1;
  if (n < 2) n = 2;
  fx.Animate(sprite, kPropAlpha, 255, opacity, S, n - 1);
  if (!holds) fx.Animate(sprite, kPropAlpha, 255, 255, S + n, 1);
  return S + n;
}

int FXFlashBulb(const Fx& fx, Name sprite, float duration, int S) {
  const int D = fx.LateFrames(duration, 4);
  const int h = r(0.5 * D);
  fx.Animate(sprite, kPropScaleX, 255, 275, S + 1, h);
  fx.Animate(sprite, kPropScaleY, 255, 275, S + 1, h);
  fx.Animate(sprite, kPropAlpha, 255, 80, S + 1, h);
  fx.Animate(sprite, kPropScaleX, 275, 255, S + 1 + h, h);
  fx.Animate(sprite, kPropScaleY, 275, 255, S + 1 + h, h);
  fx.Animate(sprite, kPropAlpha, 80, 255, S + 1 + h, h);
  return S + 1 + D;
}

int FXFlicker(const Fx& fx, Name sprite, float duration, int S, std::int32_t color) {
  const int D = fx.LateFrames(duration, 4);
  // With D = 10, h = 5 and q = 4: towards white from S + 1, back from S + 6, drawn colours at S +
  // 11, which is also the returned frame.
  const int h = r(0.5 * D), q = r(0.4 * D);
  const std::int32_t white = 0xFFFFFF;
  Tint(fx, sprite, color, white, S + 1, h);
  Tint(fx, sprite, white, color, S + 1 + h, q);
  // The frame after the fade back the drawn colours return (a picture would
  // otherwise stay a flat block of the colour).
  for (int channel : {kPropRed, kPropGreen, kPropBlue})
    fx.Animate(sprite, channel, -1, -1, S + 2 + h + q, 1);
  return S + 1 + D;
}

int FXVerticalGrow(const Fx& fx, Name sprite, float duration, int S, std::int32_t color) {
  const int F = fx.Frames(duration, 4);
  const float quarter = plx::ToSingle(duration * 0.25);
  // The height changes by +102 and later by -102 (0.4 × 255), so the second call undoes the first.
  FXGrowOrShrink(fx, sprite, quarter, S, 1.0f, 1.4f);
  FXGrowOrShrink(fx, sprite, quarter, S + r(0.75 * F), 1.0f, 0.6f);
  Tint(fx, sprite, color, color, S + 2, 1);
  return S + F;
}

int FXGrowOrShrink(const Fx& fx, Name sprite, float duration, int S, float fx_, float fy) {
  const int D = fx.LateFrames(duration, 4);
  const float dx = fx_ - 1.0f, dy = fy - 1.0f;
  // A factor becomes a relative change on a scale where 255 is full size: 1.5 gives r(127.5) =
  // 128, and 1.0 gives 0.
  fx.Animate(sprite, kPropScaleX, 0, r(static_cast<double>(dx) * 255), S + 1, D, true);
  fx.Animate(sprite, kPropScaleY, 0, r(static_cast<double>(dy) * 255), S + 1, D, true);
  return S + 1 + D;
}

int FXBlink(const Fx& fx, Name sprite, float duration, int S) {
  // At least 2, so the keyframe that shows the sprite again comes after the one that hides it.
  const int D = fx.LateFrames(duration, 2);
  fx.Animate(sprite, kPropAlpha, 0, 0, S + 1, 1);
  fx.Animate(sprite, kPropAlpha, 255, 255, S + D, 1);
  return S + D;
}

}  // namespace tsy::fx
