// The media area of the movie builder: pictures (AddGraphic, AddGraphicDiff),
// lines (AddLine), buttons (AddButton), the timeline audio track and the mask
// effects' frame generators.
#include <algorithm>

#include "swfwriter/conversion_module.h"
#include "swfwriter/swf_bitmap.h"
#include "swfwriter/swf_bitmap_diff.h"
#include "swfwriter/swf_button.h"
#include "swfwriter/swf_image_decode.h"
#include "swfwriter/swf_lines.h"
#include "swfwriter/swf_masks.h"
#include "swfwriter/swf_mp3.h"

namespace rendivex {

// ---- the COM methods ----------------------------------------------------------------

HRESULT ConversionModule::AddLine(const std::string& name, int x1, int y1, int x2, int y2,
                                  int depth, int color, int width, int style, int arrowWidth,
                                  int arrowStyleStart, int arrowStyleEnd) {
  // The builder method returns nothing, so a failure can reach Run only as an exception, and the
  // HRESULT handed back is whatever Run makes of the call. The other methods of this group follow
  // the same pattern.
  return Run([&] {
    builder_.AddLine(name, x1, y1, x2, y2, depth, color, width, style, arrowWidth, arrowStyleStart,
                     arrowStyleEnd);
  });
}

HRESULT ConversionModule::AddGraphic(const std::string& name, const std::string& filename, int x,
                                     int y, int depth, int width, int height,
                                     int compressionType) {
  return Run(
      [&] { builder_.AddGraphic(name, filename, x, y, depth, width, height, compressionType); });
}

HRESULT ConversionModule::AddGraphicDiff(const std::string& name, const std::string& previous,
                                         const std::string& current, int x, int y, int depth,
                                         int width, int height, int compressionType) {
  return Run([&] {
    builder_.AddGraphicDiff(name, previous, current, x, y, depth, width, height, compressionType);
  });
}

HRESULT ConversionModule::AddButton(const std::string& name, int x, int y, int depth, int width,
                                    int height, const std::string& actionScript) {
  return Run([&] { builder_.AddButton(name, x, y, depth, width, height, actionScript); });
}

// ---- pictures -----------------------------------------------------------------------

void MovieBuilder::AddGraphic(const std::string& name, const std::string& filename, int x, int y,
                              int depth, int width, int height, int compressionType) {
  // An empty size is ignored without an error, and before the compression type is looked at, so a
  // 0 x 50 picture of type 7 returns normally. AddGraphicDiff throws for both instead.
  if (width < 1 || height < 1) return;
  if (compressionType != 0 && compressionType != 1) {
    throw ConversionException("AddGraphic: unknown compression type " +
                              std::to_string(compressionType) + " (0 lossless, 1 JPEG)");
  }
  ByteStream& body = Body();
  // The plan's width and height size the raster and the rectangle, while its scale goes to the
  // placement, so all three must come from the same plan.
  const RasterPlan plan = PlanRaster(width, height, oversizePercent_);
  std::string error;
  auto image = LoadPicture(filename, &error);
  if (!image) throw ConversionException("AddGraphic: " + error);
  ArgbRaster raster = PrepareRaster(std::move(*image), plan.width, plan.height);
  // The lossless path takes the raster over, so raster must not be read after this line. The
  // bitmap is written before the rectangle because the rectangle's fill refers to it by character
  // id.
  const uint16_t bitmap = compressionType == 0 ? MakeLosslessBitmap(std::move(raster), body)
                                               : MakeJpegBitmap(raster, jpegQuality_, body);
  const uint16_t shape = WriteBitmapRectangle(body, bitmap, plan.width, plan.height);
  PlaceInOpenSprite(name, shape, x, y, depth, plan.scale);
}

void MovieBuilder::AddGraphicDiff(const std::string& name, const std::string& previous,
                                  const std::string& current, int x, int y, int depth, int width,
                                  int height, int compressionType) {
  if (compressionType != 0 && compressionType != 1) {
    throw ConversionException("AddGraphicDiff: unknown compression type " +
                              std::to_string(compressionType) + " (0 lossless, 1 JPEG)");
  }
  if (width < 1 || height < 1) {
    throw ConversionException("AddGraphicDiff: the picture size must be at least 1 x 1 pixels");
  }
  ByteStream& body = Body();
  const RasterPlan plan = PlanRaster(width, height, oversizePercent_);
  std::string error;
  // The current picture is loaded first, so when both files fail the error is about that one.
  auto now = LoadPicture(current, &error);
  if (!now) throw ConversionException("AddGraphicDiff: " + error);
  auto before = LoadPicture(previous, &error);
  if (!before) throw ConversionException("AddGraphicDiff: " + error);
  // Both pictures are brought to the same size, which lets them be compared pixel for pixel. Here
  // b is the new picture and a the old one, and the diff functions take the old one first.
  const ArgbRaster b = PrepareRaster(std::move(*now), plan.width, plan.height);
  const ArgbRaster a = PrepareRaster(std::move(*before), plan.width, plan.height);
  const uint16_t sprite = compressionType == 0 ? AddLosslessDiff(a, b, body)
                                               : AddJpegDiff(a, b, jpegQuality_, body);
  PlaceInOpenSprite(name, sprite, x, y, depth, plan.scale);
}

// ---- lines and buttons ----------------------------------------------------------------

void MovieBuilder::AddLine(const std::string& name, int x1, int y1, int x2, int y2, int depth,
                           int color, int width, int style, int arrowWidth, int arrowStyleStart,
                           int arrowStyleEnd) {
  ByteStream& body = Body();
  LineRequest r;
  r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
  r.color = color, r.width = width, r.style = style;
  r.arrowWidth = arrowWidth, r.arrowStyleStart = arrowStyleStart, r.arrowStyleEnd = arrowStyleEnd;
  DefineShape shape(BuildLineShape(r));
  shape.Write(body);
  // The end points are already part of the shape's own coordinates, so the placement adds no
  // offset; passing x1 and y1 here would shift the line twice.
  PlaceInOpenSprite(name, shape.characterId, 0, 0, depth, 0.0);
}

void MovieBuilder::AddButton(const std::string& name, int x, int y, int depth, int width,
                             int height, const std::string& actionScript) {
  ByteStream& body = Body();
  ShapeWithStyle area;
  // The colour is never seen: the shape serves only the hit-test state, where just its area
  // counts.
  area.fillStyles.Add(SolidFillStyle(SwfColor(0, 0, 0, 255)));
  StyleChangeRecord start(0, 0);
  // The outline runs clockwise from the top-left corner, which keeps the interior on the right of
  // each edge, the side that fill style 1 paints. For 100 x 40 the edges are (100, 0), (0, 40),
  // (-100, 0) and (0, -40), ending where they began.
  start.SetFillStyle1(1);
  area.shape.AddStyleChange(start);
  AddStraightEdges(area.shape, width, 0);
  AddStraightEdges(area.shape, 0, height);
  AddStraightEdges(area.shape, -int64_t{width}, 0);
  AddStraightEdges(area.shape, 0, -int64_t{height});
  DefineShape shape(area);
  shape.Write(body);

  DefineButton button;
  ButtonRecord hit;
  // With no up, over or down record the button draws nothing and only reacts to the mouse inside
  // the rectangle. The record names the shape by id, which is why the shape is written to the body
  // before the button.
  hit.states = ButtonRecord::kHitTest;
  hit.characterId = shape.characterId;
  hit.depth = static_cast<uint16_t>(depth);
  button.records.push_back(hit);
  ByteStream actions;
  CompileActionScript(5, actionScript, actions);
  button.actionBlocks.push_back(std::move(actions));
  button.Write(body);
  PlaceInOpenSprite(name, button.characterId, x, y, depth, 0.0);
}

// ---- timeline audio -----------------------------------------------------------------

namespace {

// Adapts an Mp3Track to the TimelineAudio interface. It owns the track, and the forwarding calls
// work on that one object, so they share whatever state the track keeps.
class Mp3TimelineAudio final : public TimelineAudio {
 public:
  explicit Mp3TimelineAudio(Mp3Track track) : track_(std::move(track)) {}
  bool Finished() const override { return track_.Finished(); }
  void WriteSoundStreamHead(ByteStream& out) override { track_.WriteSoundStreamHead(out); }
  void WriteSoundStreamBlock(ByteStream& out) override { track_.WriteSoundStreamBlock(out); }
  uint16_t WriteEventSound(ByteStream& out) override { return track_.WriteEventSound(out); }
  // The id has to be the one WriteEventSound returned, because the start tag only refers to a
  // sound defined earlier in the movie.
  void WriteStartSound(ByteStream& out, uint16_t soundId) override {
    StartSound(soundId).Write(out);
  }

 private:
  Mp3Track track_;
};

}  // namespace

std::unique_ptr<TimelineAudio> MovieBuilder::LoadTimelineAudio() {
  // A negative start frame means that there is no timeline audio: the caller gets null and the
  // audio file is not loaded.
  if (audioStartFrame_ < 0) return nullptr;
  return std::make_unique<Mp3TimelineAudio>(Mp3Track::Load(audioPath_, frameRate_));
}

// ---- mask effects -------------------------------------------------------------------

namespace {

// In the holder the mask sits at the lowest depth and clips what lies above it, up to and
// including depth 10000. Content placed at a higher depth would show unmasked.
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

// Returns the character id of a mask outline and defines it only when the key is new. The outline
// callback does not run on a hit, so whatever changes the outline must be part of the key. The
// callers' keys hold the sprite's id but not its size: a reused mask keeps the width and height it
// was first built with.
uint16_t MovieBuilder::MaskShape(const MaskKey& key, const std::function<SwfShape()>& outline,
                                 bool* fresh) {
  *fresh = false;
  if (auto it = maskShapes_.find(key); it != maskShapes_.end()) return it->second;
  ShapeWithStyle s;
  s.fillStyles = effectFills;
  s.shape = outline();
  DefineShape tag(s);
  tag.Write(Body());
  *fresh = true;
  return maskShapes_[key] = tag.characterId;
}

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

// A mask is first placed with move false; later frames replace the object at the same depth with
// move true, which SWF requires while the depth is occupied. A ratio below 0 leaves the field out,
// as plain masks have no morph position.
void MovieBuilder::PlaceMask(TopLevelSprite& t, uint16_t mask, const SwfMatrix& m, bool move,
                             int ratio) {
  auto place = std::make_unique<PlaceObject2>(kMaskDepth, mask, m);
  place->move = move;
  place->SetClipDepth(kMaskClipDepth);
  if (ratio >= 0) place->SetRatio(static_cast<uint16_t>(ratio));
  t.holder->AddTag(KeepPlacedTag(std::move(place)));
}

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
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
  // The effect covers frames s to s + d, the last of which is kept for the removal. The sum is
  // widened because s + d can exceed the int range.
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
  // The first frame shows the mask at its start; from the second on the step count runs one ahead,
  // so that the last drawn frame reaches the end. With d = 20 and a path from 0 to 200, frame s
  // gives 0, s + 1 gives 20 and s + 19 gives 200; frame s + 20 removes the mask.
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
  const int param = e.EffectParam >= 1 && e.EffectParam <= 4 ? e.EffectParam : 0;
  bool fresh = false;
  const uint16_t mask =
      MaskShape({kEffectStrips, exit ? -1 : 1, t.characterId, param},
                [&] { return StripsMask(t.width, t.height, param); }, &fresh);
  // The steps count from 0 here, unlike in Wipe: with d = 25 and a path from 0 to 250 the mask
  // moves 10 per frame and stands at 240 on its last drawn frame, s + 24.
  const MaskPoint p = MaskPosition(from, to, w - s, d);
  PlaceMask(t, mask, SwfMatrix::Translation(p.x, p.y), w != s);
  if (w == s && fresh) HolderShowFrame(t);
  return false;
}

bool MovieBuilder::GeneratePeekFrames(int w, EffectRecord e) {
  TopLevelSprite& t = FindTopLevelSprite(e.ObjectName);
  const int s = e.startFrame, d = EffectLength(e.EffectID, e.Duration);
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
  // The plain box differs between params only in its scale, so they share param 0 in the key,
  // while the morphs 2 and 4 have outlines of their own.
  const MaskKey key{kEffectSplit, exit ? -1 : 1, t.characterId, morph ? e.EffectParam : 0};
  bool fresh = false;
  if (morph) {
    const uint16_t mask = MorphMaskShape(
        key, [&] { return SplitMorph(t.width, t.height, e.EffectParam); }, &fresh);
    PlaceMask(t, mask, SwfMatrix::Translation(e.x, e.y), w != s, MorphRatio(time * 65535, exit));
  } else {
    const uint16_t mask =
        MaskShape(key, [&] { return CentredBoxMask(t.width, t.height); }, &fresh);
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
  const double scale = RevealScale(param, w, s, d, m, exit);
  const MaskKey key{kEffectShapeReveal, exit ? -1 : 1, t.characterId, param};
  bool fresh = false;
  if (param == 0 || param == 4 || param == 5) {
    const uint16_t mask =
        MorphMaskShape(key, [&] { return RevealMorph(t.width, t.height, param); }, &fresh);
    // The ratio counts frames from 0, so an entrance with d = 17 ends at 61680 (16 x 3855) on its
    // last drawn frame; an exit ends at 3855.
    PlaceMask(t, mask, ScaledMatrix(scale, scale, e.x, e.y), w != s,
              MorphRatio(static_cast<double>(w - s) * 65535 / d, exit));
  } else {
    const uint16_t mask = MaskShape(
        key,
        [&] {
          return param == 1 ? CentredBoxMask(t.width, t.height)
                 : param == 2 ? PlusMask(t.width, t.height)
                              : CircleMask();
        },
        &fresh);
    PlaceMask(t, mask, ScaledMatrix(scale, scale, e.x, e.y), w != s);
  }
  return false;
}

void MovieBuilder::ClearEffectCaches() { maskShapes_.clear(); }

}  // namespace rendivex
