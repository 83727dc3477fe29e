// The compound entrances and exits: each a fixed choreography of position,
// rotation, scale and opacity keyframes.
#include "engine/animation/effects.h"

namespace tsy::fx {

namespace {

// Alpha, ScaleX and ScaleY together, from S over F frames.
void FadeAndScale(const Fx& fx, Name s, int from, int to, int S, int F) {
  // Opacity and both scales use the same range, with 255 as the full value, so one from/to pair
  // serves all three and they stay in step.
  fx.Animate(s, kPropAlpha, from, to, S, F);
  fx.Animate(s, kPropScaleX, from, to, S, F);
  fx.Animate(s, kPropScaleY, from, to, S, F);
}

}  // namespace

// The Y move takes all of F, while the change of shape and opacity takes only half: the second
// half on entrance, the first on exit.
int FXFold(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 4);
  // Serves both as the length of the shape change and as its start on entrance, so the two halves
  // meet.
  const int half = r(0.5 * F);
  if (entrance) {
    // The first frame prepares the flattened, invisible pose: ScaleY falls to 25 and opacity to 0.
    // The later ScaleY and opacity keyframes start from exactly these values.
    fx.Animate(s, kPropScaleX, 0, 255, S, 1);
    fx.Animate(s, kPropScaleY, 255, 25, S, 1);
    fx.Animate(s, kPropAlpha, 255, 0, S, 1);
    fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S, 1);
    fx.Animate(s, kPropY, fx.Y0(s) + 15000, fx.Y0(s), S, F);
    // Here the width is an offset running from 255 down to 0, the mirror of the exit's 0 to 255,
    // so the sprite narrows to its normal width as it unfolds.
    fx.Animate(s, kPropScaleX, 255, 0, S + half, half, true);
    fx.Animate(s, kPropScaleY, 25, 255, S + half, half);
    fx.Animate(s, kPropAlpha, 0, 255, S + half, half);
  } else {
    // Pairs passed with a final true are offsets, so the exit starts from wherever the sprite is
    // and needs no absolute place.
    fx.Animate(s, kPropY, 0, 15000, S, F, true);
    fx.Animate(s, kPropScaleX, 0, 255, S, half, true);
    fx.Animate(s, kPropScaleY, 255, 25, S, half);
    fx.Animate(s, kPropAlpha, 255, 0, S, half);
    // The hide falls on the frame that is returned as the end, after the fade has already finished
    // at half time.
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Draws the sprite out into a thin, wide strip: ScaleY goes down to 15 while ScaleX gains an extra
// 255. The entrance undoes this strip; the exit creates it.
int FXThread(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    const int left = r(fx.X0(s) - fx.W(s) / 2.0);
    fx.Animate(s, kPropX, left, left, S, 1);
    fx.Animate(s, kPropY, fx.Y0(s), fx.Y0(s), S, 1);
    // These keyframes set up the strip in one frame. The extra 255 on ScaleX is an offset and is
    // taken off again by the -255 below, so the two amounts must stay equal.
    fx.Animate(s, kPropScaleX, 0, 255, S, 1, true);
    fx.Animate(s, kPropScaleY, 255, 15, S, 1);
    fx.Animate(s, kPropAlpha, 0, 255, S, 1);
    // Width and height change together, beginning at 0.5 of F and ending at 0.89, after the X move
    // has finished at 0.7.
    fx.Animate(s, kPropScaleX, 0, -255, S + r(0.5 * F), r(0.39 * F), true);
    fx.Animate(s, kPropScaleY, 0, 235, S + r(0.5 * F), r(0.39 * F));
    fx.Animate(s, kPropX, r(fx.X0(s) - fx.W(s) / 2.0), fx.X0(s), S, r(0.7 * F));
  } else {
    fx.Animate(s, kPropScaleY, 255, 15, S, r(0.49 * F));
    fx.Animate(s, kPropScaleX, 0, 255, S, r(0.49 * F), true);
    // Starts at 0.4 of F, before the squeeze ends at 0.49, so the two overlap; 0.4 + 0.6 brings it
    // to the end just as the sprite is hidden.
    fx.Animate(s, kPropX, 0, r(-fx.W(s) / 2.0), S + r(0.4 * F), r(0.6 * F), true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The sprite is turned by a quarter while it crosses, which is why the horizontal targets are
// worked out from h and not from a width.
int FXSling(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  const SlideSize slide = fx.ReadSlideSize();
  const double h = fx.H(s);
  if (entrance) {
    // Turned by 90 in the first frame and turned back by -90 from 0.5 of F. The two must cancel or
    // the sprite stays tilted.
    fx.Animate(s, kPropRotation, 0, 90, S, 1, true);
    fx.Animate(s, kPropX, fx.X0(s) - 30000, fx.X0(s) - 30000, S, 1);
    fx.Animate(s, kPropAlpha, 0, 255, S, r(0.75 * F));
    // The run across takes 0.2 to 0.4 of F. The next X keyframe starts at 0.4 from the same value,
    // SW - h/2, so the rebound has no jump.
    fx.Animate(s, kPropX, r(-h / 2), r(slide.SW - h / 2), S + r(0.2 * F), r(0.2 * F));
    // Lasts until 0.9 of F, the same point at which the turn back ends (0.5 + 0.4).
    fx.Animate(s, kPropX, r(slide.SW - h / 2), fx.X0(s), S + r(0.4 * F), r(0.5 * F));
    fx.Animate(s, kPropRotation, 0, -90, S + r(0.5 * F), r(0.4 * F), true);
  } else {
    fx.Animate(s, kPropRotation, 0, 90, S, r(0.2 * F), true);
    // The offset is what remains to SW - h/2. With SW 960, h 100 and CX 300 it is 610, which puts
    // X at 910.
    fx.Animate(s, kPropX, 0, r(slide.SW - (h / 2 + fx.CX(s))), S, r(0.3 * F), true);
    // The rebound starts where the first move ends, at 0.3 of F; the fade runs from 0.1 to 0.6 and
    // so ends together with it.
    fx.Animate(s, kPropX, 0, -10000, S + r(0.3 * F), r(0.3 * F), true);
    fx.Animate(s, kPropAlpha, 255, 0, S + r(0.1 * F), r(0.5 * F));
    fx.Hide(s, S + F + 1);
  }
  return S + F;
}

// The rotation offset runs from 720 to 0 on entrance, so the two full turns end with the sprite in
// its own rotation. The exit is the same in reverse.
int FXPinwheel(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Restore(s, S);
    FadeAndScale(fx, s, 0, 255, S, F);
    fx.Animate(s, kPropRotation, 720, 0, S, F, true);
  } else {
    FadeAndScale(fx, s, 255, 0, S, F);
    fx.Animate(s, kPropRotation, 0, 720, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The entrance overshoots its place and settles back; the exit begins with that small move
// reversed and then leaves. Fifteen frames are the minimum, so that the short legs of 0.15 of F
// still get some.
int FXFloat(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 15);
  if (entrance) {
    // Ends 600 short of X0 and, in the next line, 850 past Y0. The settling offsets of 600 and
    // -850 below cancel exactly these amounts.
    fx.Animate(s, kPropX, fx.X0(s) + 7000, fx.X0(s) - 600, S, r(0.8 * F));
    fx.Animate(s, kPropY, fx.Y0(s) - 4000, fx.Y0(s) + 850, S, r(0.8 * F));
    fx.Animate(s, kPropAlpha, 0, 255, S, r(0.75 * F));
    fx.Animate(s, kPropRotation, -90, 0, S, r(0.85 * F), true);
    // Starts at 0.81 of F plus one frame, clear of the first leg that ends at 0.8, so the offset
    // is not mixed with the absolute move.
    fx.Animate(s, kPropX, 0, 600, S + 1 + r(0.81 * F), r(0.15 * F), true);
    fx.Animate(s, kPropY, 0, -850, S + 1 + r(0.81 * F), r(0.15 * F), true);
  } else {
    fx.Animate(s, kPropX, 0, -600, S, r(0.15 * F), true);
    fx.Animate(s, kPropY, 0, 850, S, r(0.15 * F), true);
    fx.Animate(s, kPropAlpha, 255, 0, S + 1 + r(0.1 * F), r(0.7 * F));
    // The long leg waits until the first 0.15 of F is over and one frame more, so the two Y moves
    // do not overlap.
    fx.Animate(s, kPropY, 0, -4000, S + 1 + r(0.15 * F), r(0.75 * F), true);
    fx.Animate(s, kPropX, 0, 7000, S + 1 + r(0.15 * F), r(0.75 * F), true);
    fx.Animate(s, kPropRotation, 0, -90, S + 1 + r(0.15 * F), r(0.8 * F), true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Two halves of H frames each. Opacity passes through 150 at the joint in both directions, so the
// fade continues without a jump.
int FXBoomerang(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 10);
  // The second half starts one frame after the first ends: with F = 20 the halves are 10 frames
  // long and T is S + 11.
  const int H = r(0.5 * F), T = S + 1 + r(0.5 * F);
  if (entrance) {
    fx.Animate(s, kPropX, fx.X0(s) + 3000, fx.X0(s), S, H);
    // Ends 1000 beyond Y0, and the second half takes 1000 off again.
    fx.Animate(s, kPropY, fx.Y0(s) - 1000, fx.Y0(s) + 1000, S, H);
    fx.Animate(s, kPropRotation, -90, 0, S, H, true);
    // The width shrinks to nothing and grows again in the second half, which looks like the sprite
    // flipping over.
    fx.Animate(s, kPropScaleX, 255, 0, S, H);
    fx.Animate(s, kPropAlpha, 0, 150, S, H);
    fx.Animate(s, kPropY, 0, -1000, T, H, true);
    fx.Animate(s, kPropScaleX, 0, 255, T, H);
    fx.Animate(s, kPropAlpha, 150, 255, T, H);
  } else {
    fx.Animate(s, kPropY, 0, 1000, S, H, true);
    fx.Animate(s, kPropScaleX, 255, 0, S, H);
    fx.Animate(s, kPropAlpha, 255, 150, S, H);
    fx.Animate(s, kPropX, 0, 3000, T, H, true);
    // Together with the first half's +1000 this leaves Y at -1000, and X at +3000: the offsets
    // from which the entrance starts.
    fx.Animate(s, kPropY, 0, -2000, T, H, true);
    fx.Animate(s, kPropRotation, 0, -90, T, H, true);
    fx.Animate(s, kPropScaleX, 0, 255, T, H, true);
    fx.Animate(s, kPropAlpha, 150, 0, T, H);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Everything begins at S + 1, not at S, so the keyframes, the hide and the returned frame all
// carry the same extra frame and must be shifted together.
int FXSpinner(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int D = fx.LateFrames(duration, 10);
  if (entrance) {
    // The position is written only when Exited reports true; otherwise X and Y are left as they
    // are.
    if (fx.Exited(s)) fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S + 1, 1);
    if (fx.Exited(s)) fx.Animate(s, kPropY, fx.Y0(s), fx.Y0(s), S + 1, 1);
    FadeAndScale(fx, s, 0, 255, S + 1, D);
    fx.Animate(s, kPropRotation, 360, 0, S + 1, D, true);
  } else {
    FadeAndScale(fx, s, 255, 0, S + 1, D);
    fx.Animate(s, kPropRotation, 0, 360, S + 1, D, true);
    fx.Hide(s, S + 1 + D);
  }
  return S + 1 + D;
}

// The entrance rises past its place by 300 and drops back; the exit hops up by 200 before it
// sinks.
int FXSink(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 10);
  const SlideSize slide = fx.ReadSlideSize();
  const int E = r(F / 5.0);
  if (entrance) {
    fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S, 1);
    // Covers the first four fifths of F. With F = 20, E is 4, so the rise takes 16 frames and the
    // drop back starts at S + 17.
    fx.Animate(s, kPropY, r(slide.SH + fx.H(s)), fx.Y0(s) - 300, S, F - E);
    fx.Animate(s, kPropAlpha, 0, 255, S, F);
    fx.Animate(s, kPropY, fx.Y0(s) - 300, fx.Y0(s), S + F - E + 1, E);
  } else {
    fx.Animate(s, kPropY, 0, -200, S, r(0.1 * F), true);
    // Follows the hop without a gap: 0.1 of F for the hop and 0.9 for the fall. The fade ends at
    // 0.9 of F, before the sprite is hidden.
    fx.Animate(s, kPropY, 0, r(0.75 * slide.SH), S + r(0.1 * F), r(0.9 * F), true);
    fx.Animate(s, kPropAlpha, 255, 0, S, r(0.9 * F));
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Built like FXPinwheel, but with a quarter turn in place of two full ones.
int FXGrowAndTurn(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Restore(s, S);
    FadeAndScale(fx, s, 0, 255, S, F);
    fx.Animate(s, kPropRotation, 90, 0, S, F, true);
  } else {
    FadeAndScale(fx, s, 255, 0, S, F);
    fx.Animate(s, kPropRotation, 0, 90, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

int FXEase(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    // The entrance moves only along X, so this one-frame keyframe is what puts the sprite at its
    // height.
    fx.Animate(s, kPropY, fx.Y0(s), fx.Y0(s), S, 1);
    fx.Animate(s, kPropAlpha, 0, 255, S, F);
    fx.Animate(s, kPropX, fx.X0(s) - 1250, fx.X0(s), S, F);
  } else {
    fx.Animate(s, kPropAlpha, 255, 0, S, F);
    fx.Animate(s, kPropX, 0, -1250, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The mirror of FXEase with the axes exchanged: X is fixed in one frame and Y carries the move.
// The exit goes back up, and twice as far as the entrance came.
int FXDescend(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S, 1);
    fx.Animate(s, kPropAlpha, 0, 255, S, F);
    fx.Animate(s, kPropY, fx.Y0(s) - 1000, fx.Y0(s), S, F);
  } else {
    fx.Animate(s, kPropAlpha, 255, 0, S, F);
    fx.Animate(s, kPropY, 0, -2000, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

int FXCollapse(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    // This effect has no fade, so the entrance must set full opacity itself; a sprite left at
    // opacity 0 by an earlier exit would otherwise stay unseen.
    fx.Animate(s, kPropAlpha, 255, 255, S, 1);
    fx.Restore(s, S);
    fx.Animate(s, kPropScaleX, 0, 255, S, F);
  } else {
    fx.Animate(s, kPropScaleX, 255, 0, S, F);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Comes in from 750 below and leaves downwards by 2000. X is written only when Exited reports
// true.
int FXAscend(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 3);
  if (entrance) {
    if (fx.Exited(s)) fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S, 1);
    fx.Animate(s, kPropAlpha, 0, 255, S, F);
    fx.Animate(s, kPropY, fx.Y0(s) + 750, fx.Y0(s), S, F);
  } else {
    fx.Animate(s, kPropAlpha, 255, 0, S, F);
    fx.Animate(s, kPropY, 0, 2000, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// At least one frame: a keyframe needs one, and the exit's hide never comes
// before the effect's start.
int FXContract(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 1);
  if (entrance) {
    fx.Restore(s, S);
    fx.Animate(s, kPropScaleX, 150, 255, S, F);
    fx.Animate(s, kPropAlpha, 0, 255, S, r(0.7 * F));
  } else {
    // The offset of -100 takes a sprite at full width 255 down to 155, close to the 150 from which
    // the entrance starts.
    fx.Animate(s, kPropScaleX, 0, -100, S, F, true);
    fx.Animate(s, kPropAlpha, 255, 0, S, r(0.7 * F));
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The plain form of FXPinwheel and FXGrowAndTurn: the same fade and scale, without the rotation.
int FXFadedZoom(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Restore(s, S);
    FadeAndScale(fx, s, 0, 255, S, F);
  } else {
    FadeAndScale(fx, s, 255, 0, S, F);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The sprite swells to 280, about a tenth above the full 255, before it settles or vanishes. The
// exit plays the stages in the opposite order.
int FXWhip(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Animate(s, kPropY, fx.Y0(s), fx.Y0(s), S, 1);
    fx.Animate(s, kPropX, fx.X0(s), fx.X0(s) + 1000, S, r(0.7 * F));
    fx.Animate(s, kPropAlpha, 0, 255, S, r(0.7 * F));
    fx.Animate(s, kPropScaleX, 0, 280, S, r(0.7 * F));
    fx.Animate(s, kPropScaleY, 0, 280, S, r(0.7 * F));
    // Starts at 0.71 of F, just after the growth ends at 0.7, and begins at the 280 the growth
    // reached.
    fx.Animate(s, kPropScaleX, 280, 255, S + r(0.71 * F), r(0.2 * F));
    fx.Animate(s, kPropScaleY, 280, 255, S + r(0.71 * F), r(0.2 * F));
    fx.Animate(s, kPropX, 0, -1000, S + r(0.7 * F) + 1, r(0.29 * F), true);
  } else {
    fx.Animate(s, kPropX, 0, 1000, S, r(0.29 * F), true);
    // The swell adds 25 to a full 255, which gives the 280 that the shrinking keyframes below
    // start from. It ends at 0.1 + 0.2 = 0.3 of F, where they begin.
    fx.Animate(s, kPropScaleX, 0, 25, S + r(0.1 * F), r(0.2 * F), true);
    fx.Animate(s, kPropScaleY, 0, 25, S + r(0.1 * F), r(0.2 * F), true);
    fx.Animate(s, kPropAlpha, 255, 0, S + r(0.3 * F), r(0.7 * F));
    fx.Animate(s, kPropScaleX, 280, 0, S + r(0.3 * F), r(0.7 * F));
    fx.Animate(s, kPropScaleY, 280, 0, S + r(0.3 * F), r(0.7 * F));
    fx.Animate(s, kPropX, 0, -1500, S + r(0.3 * F), r(0.7 * F), true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// The sprite drops in tilted, swings over to the other side and straightens. The turns -45, +90
// and -45 add up to 0, so changing one needs a change in the others.
int FXSwish(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 5);
  if (entrance) {
    fx.Animate(s, kPropAlpha, 255, 255, S, 1);
    fx.Animate(s, kPropX, fx.X0(s), fx.X0(s), S, 1);
    fx.Animate(s, kPropRotation, 0, -45, S, 1, true);
    // Stops H/2 short of Y0; the last Y offset, in the final eighth of F, supplies that missing
    // half.
    fx.Animate(s, kPropY, fx.Y0(s) - 10000, r(fx.Y0(s) - fx.H(s) / 2.0), S, r(0.75 * F));
    fx.Animate(s, kPropRotation, 0, 90, S + r(0.75 * F), r(0.125 * F), true);
    fx.Animate(s, kPropRotation, 0, -45, S + r(0.875 * F), r(0.125 * F), true);
    fx.Animate(s, kPropY, 0, r(fx.H(s) / 2.0), S + r(0.875 * F), r(0.125 * F), true);
  } else {
    fx.Animate(s, kPropRotation, 0, 45, S, r(F / 4.0), true);
    fx.Animate(s, kPropY, 0, 15000, S, F, true);
    fx.Hide(s, S + F);
  }
  return S + F;
}

// Works with absolute places in the first stage and with offsets for scale in the second, so the
// numbers of the two stages depend on each other.
int FXMagnify(const Fx& fx, Name s, float duration, int S, bool entrance) {
  const int F = fx.Frames(duration, 10);
  const SlideSize slide = fx.ReadSlideSize();
  const int midX = r(slide.SW / 2);
  // The stages are 0.4 and 0.6 of F. The entrance runs a then b, the exit b then a.
  const int a = r(0.4 * F), b = r(0.6 * F);
  if (entrance) {
    const int lowY = r(0.4 * slide.SH + fx.Y0(s));
    fx.Animate(s, kPropX, midX, midX, S, 1);
    fx.Animate(s, kPropY, lowY, lowY, S, 1);
    fx.Animate(s, kPropScaleX, 10, 510, S, a);
    // The later offsets bring both scales home: 510 - 255 = 255 for the width and 892 - 638, about
    // 255, for the height.
    fx.Animate(s, kPropScaleY, 10, 892, S, a);
    fx.Animate(s, kPropAlpha, 0, 255, S, F);
    fx.Animate(s, kPropScaleX, 0, -255, S + a, b, true);
    fx.Animate(s, kPropScaleY, 0, -638, S + a, b, true);
    // Takes back the 0.4 * SH that lowY added, which returns Y to Y0.
    fx.Animate(s, kPropY, 0, r(-0.4 * slide.SH), S + a, b, true);
    fx.Animate(s, kPropX, midX, fx.X0(s), S + a, b);
  } else {
    fx.Animate(s, kPropX, fx.CX(s), midX, S, b);
    fx.Animate(s, kPropY, fx.CY(s), r(0.4 * slide.SH + fx.CY(s)), S, b);
    fx.Animate(s, kPropScaleX, 0, 255, S, b, true);
    fx.Animate(s, kPropScaleY, 0, 638, S, b, true);
    fx.Animate(s, kPropY, 0, 2000, S + b, a, true);
    // Absolute again: a sprite at 255 has gained the offset of 255 by now, so the width starts at
    // 510.
    fx.Animate(s, kPropScaleX, 510, 0, S + b, a);
    fx.Animate(s, kPropScaleY, 638, 0, S + b, a);
    fx.Animate(s, kPropAlpha, 255, 0, S + b, a);
    fx.Hide(s, S + F);
  }
  return S + F;
}

}  // namespace tsy::fx
