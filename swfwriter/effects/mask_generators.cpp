// The mask effects' frame generators of the movie builder (Wipe, Shape reveal,
// Strips, Split, Peek) and the mask-shape cache they share.
#include <algorithm>

#include "swfwriter/conversion_module.h"
#include "swfwriter/effects/masks.h"

namespace rendivex {

// ---- mask effects -------------------------------------------------------------------

namespace {

constexpr uint16_t kMaskDepth = 0;
constexpr uint16_t kMaskClipDepth = 10000;

SwfMatrix ScaledMatrix(double sx, double sy, int x, int y) {
  SwfMatrix m = SwfMatrix::Translation(x, y);
  m.hasScale = true;
  m.scaleX = SwfFixed::FromDouble(sx);
  m.scaleY = SwfFixed::FromDouble(sy);
  return m;
}

}  // namespace

// On a hit the stored id is returned and nothing is written. On a miss the definition goes into
// the movie body, while PlaceMask later puts the placement into the sprite's holder.
uint16_t MovieBuilder::MaskShape(const MaskKey& key, const std::function<SwfShape()>& outline,
                                 bool* fresh) {
  *fresh = false;
  if (auto it = maskShapes_.find(key); it != maskShapes_.end()) return it->second;
  ShapeWithStyle s;
  // The mask outlines select fill style 1, so effectFills must hold at least one entry.
  s.fillStyles = effectFills;
  s.shape = outline();
  DefineShape tag(s);
  tag.Write(Body());
  *fresh = true;
  return maskShapes_[key] = tag.characterId;
}

// Shares its map with MaskShape. A plain and a morph mask never meet under one key, because Split
// keys its plain box as 0 and its morphs as 2 and 4, and ShapeReveal keys by param.
uint16_t MovieBuilder::MorphMaskShape(const MaskKey& key,
                                      const std::function<std::pair<SwfShape, SwfShape>()>& edges,
                                      bool* fresh) {
  *fresh = false;
  if (auto it = maskShapes_.find(key); it != maskShapes_.end()) return it->second;
  const auto [start, end] = edges();
  DefineMorphShape tag(start, end);
  tag.fillStyles = effectMorphFills;
  tag.lineStyles = effectMorphLines;
  tag.Write(Body());
  *fresh = true;
  return maskShapes_[key] = tag.characterId;
}

void MovieBuilder::PlaceMask(TopLevelSprite& t, uint16_t mask, const SwfMatrix& m, bool move,
                             int ratio) {
  auto place = std::make_unique<PlaceObject2>(kMaskDepth, mask, m);
  place->move = move;
  place->SetClipDepth(kMaskClipDepth);
  if (ratio >= 0) place->SetRatio(static_cast<uint16_t>(ratio));
  t.holder->AddTag(KeepPlacedTag(std::move(place)));
}

// Empties the mask's depth, so that a later effect on the same sprite can place its own mask with
// move false.
void MovieBuilder::RemoveMask(TopLevelSprite& t) {
  t.holder->AddTag(KeepPlacedTag(std::make_unique<RemoveObject2>(kMaskDepth)));
}

void MovieBuilder::HolderShowFrame(TopLevelSprite& t) {
  t.holder->AddTag(KeepPlacedTag(std::make_unique<ShowFrame>()));
}

// Wipe and Strips: a mask of fixed outline moving from a start to an end point.
// A mask already defined for this sprite and direction is reused; it is then
// placed at its start without the extra holder frame a new mask gets.
bool MovieBuilder::GenerateWipeFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  // A duration of -1 picks the effect's default, 20 frames for Wipe, and other values are raised
  // to at least 1, so d can be used as a divisor below.
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  if (w < s || int64_t{w} > int64_t{s} + d) return false;
  const bool exit = e.EffectID < 0;
  const auto [from, to] = WipePath(e.EffectParam, e.x, e.y, t.width, t.height, exit);
  if (int64_t{w} == int64_t{s} + d) {
    RemoveMask(t);
    return true;
  }
  bool fresh = false;
  const uint16_t mask = MaskShape({kEffectWipe, exit ? -1 : 1, t.characterId, 0},
                                  [&] { return WipeMask(t.width, t.height); }, &fresh);
  // With d = 1 only the start position is shown, since the next frame already removes the mask.
  const MaskPoint p = w == s ? from : MaskPosition(from, to, w - s + 1, d);
  PlaceMask(t, mask, SwfMatrix::Translation(p.x, p.y), w != s);
  if (w == s && fresh) HolderShowFrame(t);
  return false;
}

bool MovieBuilder::GenerateStripsFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  if (w < s || int64_t{w} > int64_t{s} + d) return false;
  const bool exit = e.EffectID < 0;
  if (int64_t{w} == int64_t{s} + d) {
    RemoveMask(t);
    return true;
  }
  const auto [from, to] = StripsPath(e.EffectParam, e.x, e.y, t.width, t.height, exit);
  // Values outside 1 to 4 share key 0, for which StripsMask makes a move without edges.
  const int param = e.EffectParam >= 1 && e.EffectParam <= 4 ? e.EffectParam : 0;
  bool fresh = false;
  const uint16_t mask =
      MaskShape({kEffectStrips, exit ? -1 : 1, t.characterId, param},
                [&] { return StripsMask(t.width, t.height, param); }, &fresh);
  const MaskPoint p = MaskPosition(from, to, w - s, d);
  PlaceMask(t, mask, SwfMatrix::Translation(p.x, p.y), w != s);
  if (w == s && fresh) HolderShowFrame(t);
  return false;
}

bool MovieBuilder::GeneratePeekFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  // The mask keeps one position for the whole effect, so only this frame and the removal frame add
  // tags; d is at least 1, which keeps the two apart. The shape bypasses the cache, so each Peek
  // defines its own.
  if (w == s) {
    ShapeWithStyle shape;
    shape.fillStyles = effectFills;
    shape.shape = PeekMask(t.width, t.height);
    DefineShape tag(shape);
    tag.Write(Body());
    PlaceMask(t, tag.characterId, SwfMatrix::Translation(e.x, e.y), false);
    return false;
  }
  if (int64_t{w} == int64_t{s} + d) {
    RemoveMask(t);
    return true;
  }
  return false;
}

bool MovieBuilder::GenerateSplitFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  if (w < s || int64_t{w} > int64_t{s} + d) return false;
  if (int64_t{w} == int64_t{s} + d) {
    RemoveMask(t);
    return true;
  }
  const bool exit = e.EffectID < 0;
  const double time = static_cast<double>(w - s) / d;
  const bool morph = e.EffectParam == 2 || e.EffectParam == 4;
  const MaskKey key{kEffectSplit, exit ? -1 : 1, t.characterId, morph ? e.EffectParam : 0};
  bool fresh = false;
  if (morph) {
    const uint16_t mask = MorphMaskShape(
        key, [&] { return SplitMorph(t.width, t.height, e.EffectParam); }, &fresh);
    // Half-way, with d = 10 and w = s + 5, the ratio is 32767 for an entrance and 32768 for an
    // exit: MorphRatio truncates 32767.5 and then mirrors it.
    PlaceMask(t, mask, SwfMatrix::Translation(e.x, e.y), w != s, MorphRatio(time * 65535, exit));
  } else {
    const uint16_t mask =
        MaskShape(key, [&] { return CentredBoxMask(t.width, t.height); }, &fresh);
    // Param 1 scales only the height and param 3 only the width, starting from 0 for an entrance
    // and from 1 for an exit.
    const auto [sx, sy] = SplitScale(e.EffectParam, time, exit);
    PlaceMask(t, mask, ScaledMatrix(sx, sy, e.x, e.y), w != s);
  }
  if (w == s && fresh) HolderShowFrame(t);
  return false;
}

// ShapeReveal scales or morphs its mask every frame up to and including the
// effect's last frame and removes it one frame later, together with the
// sprite's own move off stage for an exit.
bool MovieBuilder::GenerateShapeRevealFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  const int param = e.EffectParam;
  if (param < 0 || param > 5) return false;  // no such mask
  if (w < s || int64_t{w} > int64_t{s} + d) return false;
  if (int64_t{w} == int64_t{s} + d) {
    RemoveMask(t);
    return true;
  }
  const bool exit = e.EffectID < 0;
  const int m = std::max(t.width, t.height);
  // The scale counts frames from 1. For param 1 with d = 17 an entrance grows from 1/17 on frame s
  // to 1 on frame s + 16, and an exit shrinks from 16/17 to 0.
  const double scale = RevealScale(param, w, s, d, m, exit);
  const MaskKey key{kEffectShapeReveal, exit ? -1 : 1, t.characterId, param};
  bool fresh = false;
  if (param == 0 || param == 4 || param == 5) {
    const uint16_t mask =
        MorphMaskShape(key, [&] { return RevealMorph(t.width, t.height, param); }, &fresh);
    PlaceMask(t, mask, ScaledMatrix(scale, scale, e.x, e.y), w != s,
              MorphRatio(static_cast<double>(w - s) * 65535 / d, exit));
  } else {
    const uint16_t mask = MaskShape(
        key,
        [&] {
          // CircleMask takes no size: its radius is fixed at 790 units, and RevealScale fits it to
          // the sprite through the larger of width and height.
          return param == 1 ? CentredBoxMask(t.width, t.height)
                 : param == 2 ? PlusMask(t.width, t.height)
                              : CircleMask();
        },
        &fresh);
    PlaceMask(t, mask, ScaledMatrix(scale, scale, e.x, e.y), w != s);
  }
  return false;
}

// The cached ids are valid only in the movie body they were written to, so the map has to be
// emptied before another movie is built. The next effect then defines its mask again and sees it
// as fresh.
void MovieBuilder::ClearEffectCaches() { maskShapes_.clear(); }

}  // namespace rendivex
