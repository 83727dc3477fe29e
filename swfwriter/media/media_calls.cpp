// The media calls of the movie builder: pictures (AddGraphic, AddGraphicDiff),
// lines (AddLine), buttons (AddButton) and the timeline audio track.
#include <algorithm>

#include "swfwriter/conversion_module.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/media/bitmap_diff.h"
#include "swfwriter/media/button.h"
#include "swfwriter/media/image_decode.h"
#include "swfwriter/media/lines.h"
#include "swfwriter/media/mp3.h"

namespace rendivex {

// ---- the COM methods ----------------------------------------------------------------

HRESULT ConversionModule::AddLine(const std::string& name, int x1, int y1, int x2, int y2,
                                  int depth, int color, int width, int style, int arrowWidth,
                                  int arrowStyleStart, int arrowStyleEnd) {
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
  if (width < 1 || height < 1) return;
  if (compressionType != 0 && compressionType != 1) {
    throw ConversionException("AddGraphic: unknown compression type " +
                              std::to_string(compressionType) + " (0 lossless, 1 JPEG)");
  }
  ByteStream& body = Body();
  const RasterPlan plan = PlanRaster(width, height, oversizePercent_);
  std::string error;
  auto image = LoadPicture(filename, &error);
  if (!image) throw ConversionException("AddGraphic: " + error);
  ArgbRaster raster = PrepareRaster(std::move(*image), plan.width, plan.height);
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
  auto now = LoadPicture(current, &error);
  if (!now) throw ConversionException("AddGraphicDiff: " + error);
  auto before = LoadPicture(previous, &error);
  if (!before) throw ConversionException("AddGraphicDiff: " + error);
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
  PlaceInOpenSprite(name, shape.characterId, 0, 0, depth, 0.0);
}

void MovieBuilder::AddButton(const std::string& name, int x, int y, int depth, int width,
                             int height, const std::string& actionScript) {
  ByteStream& body = Body();
  ShapeWithStyle area;
  area.fillStyles.Add(SolidFillStyle(SwfColor(0, 0, 0, 255)));
  StyleChangeRecord start(0, 0);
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

class Mp3TimelineAudio final : public TimelineAudio {
 public:
  explicit Mp3TimelineAudio(Mp3Track track) : track_(std::move(track)) {}
  bool Finished() const override { return track_.Finished(); }
  void WriteSoundStreamHead(ByteStream& out) override { track_.WriteSoundStreamHead(out); }
  void WriteSoundStreamBlock(ByteStream& out) override { track_.WriteSoundStreamBlock(out); }
  uint16_t WriteEventSound(ByteStream& out) override { return track_.WriteEventSound(out); }
  void WriteStartSound(ByteStream& out, uint16_t soundId) override {
    StartSound(soundId).Write(out);
  }

 private:
  Mp3Track track_;
};

}  // namespace

std::unique_ptr<TimelineAudio> MovieBuilder::LoadTimelineAudio() {
  if (audioStartFrame_ < 0) return nullptr;
  return std::make_unique<Mp3TimelineAudio>(Mp3Track::Load(audioPath_, frameRate_));
}

}  // namespace rendivex
