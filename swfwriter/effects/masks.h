#pragma once
// Mask effects: the outlines of the masks that reveal or hide a top-level
// sprite (Wipe, ShapeReveal, Strips, Split, Peek) and the arithmetic of their
// motion, scale and morph ratio. The frame-by-frame generators that place these
// masks in a sprite's holder are MovieBuilder members (mask_generators.cpp).

#include <cstdint>
#include <utility>

#include "swfwriter/model/shapes.h"

namespace rendivex {

// |EffectID| of the generators.
enum EffectId : int {
  kEffectWipe = 1,
  kEffectShapeReveal = 3,
  kEffectStrips = 4,
  kEffectSplit = 5,
  kEffectPeek = 6,
};

// Frames an effect runs: Duration, or the effect's default length for -1.
// Never below 1, so the steps of an effect always divide by a positive length.
int EffectLength(int effectId, int duration);

struct MaskPoint {
  int x = 0, y = 0;
  bool operator==(const MaskPoint&) const = default;
};

// Position at step k of D on the way from start to end: each coordinate
// trunc((end - start) * k / D + start).
MaskPoint MaskPosition(MaskPoint start, MaskPoint end, int k, int d);

// Start and end corner of a Wipe mask for a sprite of W x H centred on (x, y);
// exchanged for the exit.
std::pair<MaskPoint, MaskPoint> WipePath(int param, int x, int y, int w, int h, bool exit);
// The same for Strips, which moves horizontally only.
std::pair<MaskPoint, MaskPoint> StripsPath(int param, int x, int y, int w, int h, bool exit);

// Mask outlines: a first style change with fill style 1 = 1, then the edges.
SwfShape WipeMask(int w, int h);               // W x H from (0, 0)
SwfShape StripsMask(int w, int h, int param);  // with a 45-degree side; empty for other params
SwfShape PeekMask(int w, int h);               // 250 larger on every side, centred
SwfShape CentredBoxMask(int w, int h);         // W x H centred on the origin
SwfShape PlusMask(int w, int h);               // plus sign within the W x H box, centred
SwfShape CircleMask();                         // radius 790, centred

// Start and end edges of the morphing masks: Split 2 and 4, ShapeReveal 0, 4 and 5.
// The start edges carry the styles: the first outline sets fill style 0 and
// the line, the second keeps them (Split 4) or sets fill style 1 alone, so no
// edge has the same fill on both sides and every outline bounds the mask. The
// end edges only move and draw, record for record with the start edges (a
// long edge is cut into the same number of pieces on both sides).
std::pair<SwfShape, SwfShape> SplitMorph(int w, int h, int param);
std::pair<SwfShape, SwfShape> RevealMorph(int w, int h, int param);

// Split: the scale factors of the growing rectangle at t (EffectParam 1, 3, other).
std::pair<double, double> SplitScale(int param, double t, bool exit);

// ShapeReveal: the uniform scale of frame w for an effect starting at s of
// length D on a sprite whose larger side is M (EffectParam 0 to 5).
double RevealScale(int param, int w, int s, int d, int m, bool exit);

// A morph ratio from its share t of 65535; reversed for an exit.
uint16_t MorphRatio(double t, bool exit);

}  // namespace rendivex
