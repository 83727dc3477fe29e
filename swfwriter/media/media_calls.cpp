// The media calls of the movie builder: pictures (AddGraphic, AddGraphicDiff),
// lines (AddLine), buttons (AddButton) and the timeline audio track.
#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

#include "swfwriter/conversion_module.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/media/bitmap_diff.h"
#include "swfwriter/media/button.h"
#include "swfwriter/media/image_decode.h"
#include "swfwriter/media/lines.h"
#include "swfwriter/media/mp3.h"
#include "swfwriter/workers.h"

namespace rendivex {

// ---- pictures -----------------------------------------------------------------------

bool MovieBuilder::GraphicWanted(const GraphicOptions& at) {
  if (at.width < 1 || at.height < 1) return false;
  if (at.compressionType != 0 && at.compressionType != 1) {
    throw ConversionException("AddGraphic: unknown compression type " +
                              std::to_string(at.compressionType) + " (0 lossless, 1 JPEG)");
  }
  RequireOpenMovie("Adding a definition");
  return true;
}

void MovieBuilder::AddGraphic(const std::string& name, const std::string& filename,
                              const GraphicOptions& at) {
  if (!GraphicWanted(at)) return;
  const RasterPlan plan = PlanRaster(at.width, at.height, oversizePercent_);
  plx::Result<std::string> bytes = ReadPictureFile(filename);
  if (!bytes) throw ConversionException("AddGraphic: " + bytes.Reason());
  const uint16_t shape =
      options_.keepJpeg && KeptAsStored(*bytes, plan.width, plan.height)
          ? StoredJpegPicture(*bytes, plan)
          : EncodedPicture({std::move(*bytes), std::nullopt, filename}, plan, at.compressionType);
  PlaceInOpenSprite(name, shape, {at.x, at.y, at.depth, plan.scale});
}

void MovieBuilder::AddGraphicPixels(const std::string& name, RgbaImage pixels,
                                    const std::string& label, const GraphicOptions& at) {
  if (!GraphicWanted(at)) return;
  if (pixels.width < 1 || pixels.height < 1 ||
      pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4) {
    throw ConversionException("AddGraphic: " + label + ": the picture has no pixels or not " +
                              std::to_string(pixels.width) + " x " +
                              std::to_string(pixels.height) + " of them");
  }
  const RasterPlan plan = PlanRaster(at.width, at.height, oversizePercent_);
  const uint16_t shape = EncodedPicture({{}, std::move(pixels), label}, plan, at.compressionType);
  PlaceInOpenSprite(name, shape, {at.x, at.y, at.depth, plan.scale});
}

// The JPEG's own stream in a DefineBitsJPEG2, stretched over the raster's
// rectangle by the fill: the movie shows the picture the raster would hold.
uint16_t MovieBuilder::StoredJpegPicture(const std::string& bytes, const RasterPlan& plan) {
  ByteStream& body = Body();
  const PixelSize size = *CarriableJpegSize(bytes);
  DefineBitsJPEG2 tag;
  tag.jpeg.assign(bytes.begin(), bytes.end());
  tag.Write(body);
  return WriteBitmapRectangle(body, tag.id, plan.width, plan.height, size.width, size.height);
}

namespace {

// The formats a worker decodes: the common picture files (a metafile is
// played with the installed fonts, on the building thread).
bool DecodedByWorker(std::string_view bytes) {
  for (std::string_view magic : {std::string_view("\x89PNG\r\n\x1a\n"), std::string_view("\xFF\xD8\xFF"),
                                 std::string_view("GIF8"), std::string_view("BM")})
    if (bytes.substr(0, magic.size()) == magic) return true;
  return false;
}

// The source's pixels: the ones handed over, or its bytes decoded.
plx::Result<RgbaImage> Decoded(PictureSource& source) {
  if (source.pixels) return std::move(*source.pixels);
  return DecodePictureFile(source.bytes, source.name);
}

// The picture's raster, or a transparent one of the plan's size, with the
// reason, when it cannot be decoded after all.
std::pair<ArgbRaster, std::string> RasterOrClear(PictureSource& source,
                                                 const RasterPlan& plan) {
  std::string why;
  try {
    plx::Result<RgbaImage> image = Decoded(source);
    if (image) return {PrepareRaster(*std::move(image), plan.width, plan.height), {}};
    why = "AddGraphic: " + image.Reason();
  } catch (const std::exception& e) {
    why = "AddGraphic: " + source.name + ": " + e.what();
  }
  return {ArgbRaster{plan.width, plan.height,
                     std::vector<uint8_t>(size_t(plan.width) * plan.height * 4)},
          std::move(why)};
}

}  // namespace

// The picture decoded (pixels as they are), redrawn at the plan's size and
// encoded (lossless or JPEG at the quality set). With background work a
// worker does all of that: the tag is made here (taking its character id in
// order), its data and bytes there, and they go into the body where the tag
// was made.
uint16_t MovieBuilder::EncodedPicture(PictureSource source, const RasterPlan& plan,
                                      int compressionType) {
  ByteStream& body = Body();
  if (!options_.background || (!source.pixels && !DecodedByWorker(source.bytes))) {
    plx::Result<RgbaImage> image = Decoded(source);
    if (!image) throw ConversionException("AddGraphic: " + image.Reason());
    ArgbRaster raster = PrepareRaster(*std::move(image), plan.width, plan.height);
    const uint16_t bitmap = compressionType == 0 ? MakeLosslessBitmap(std::move(raster), body)
                                                 : MakeJpegBitmap(raster, jpegQuality_, body);
    return WriteBitmapRectangle(body, bitmap, plan.width, plan.height);
  }
  uint16_t bitmap = 0;
  std::function<std::pair<ByteStream, std::string>()> job;
  // std::function needs a copyable job: the source is shared, not copied.
  auto shared = std::make_shared<PictureSource>(std::move(source));
  if (compressionType == 0) {
    auto tag = std::make_shared<DefineBitsLossless2>(0, 5, static_cast<uint16_t>(plan.width),
                                                     static_cast<uint16_t>(plan.height));
    bitmap = tag->id;
    job = [tag, shared, plan] {
      auto [raster, why] = RasterOrClear(*shared, plan);
      SetPixels(*tag, std::move(raster));
      ByteStream out;
      tag->Write(out);
      return std::pair{std::move(out), std::move(why)};
    };
  } else {
    auto tag = std::make_shared<DefineBitsJPEG3>();
    bitmap = tag->id;
    job = [tag, shared, plan, quality = jpegQuality_] {
      auto [raster, why] = RasterOrClear(*shared, plan);
      ByteStream out;
      try {
        SetPixels(*tag, raster, quality);
        tag->Write(out);
      } catch (const std::exception& e) {
        out.clear();
        if (why.empty()) why = std::string("AddGraphic: ") + e.what();
      }
      return std::pair{std::move(out), std::move(why)};
    };
  }
  deferred_.push_back({body.size(), InBackground(std::move(job))});
  return WriteBitmapRectangle(body, bitmap, plan.width, plan.height);
}

void MovieBuilder::AddGraphicDiff(const std::string& name, const std::string& previous,
                                  const std::string& current, const GraphicOptions& at) {
  if (at.compressionType != 0 && at.compressionType != 1) {
    throw ConversionException("AddGraphicDiff: unknown compression type " +
                              std::to_string(at.compressionType) + " (0 lossless, 1 JPEG)");
  }
  if (at.width < 1 || at.height < 1) {
    throw ConversionException("AddGraphicDiff: the picture size must be at least 1 x 1 pixels");
  }
  ByteStream& body = Body();
  const RasterPlan plan = PlanRaster(at.width, at.height, oversizePercent_);
  auto now = LoadPicture(current);
  if (!now) throw ConversionException("AddGraphicDiff: " + now.Reason());
  auto before = LoadPicture(previous);
  if (!before) throw ConversionException("AddGraphicDiff: " + before.Reason());
  const ArgbRaster b = PrepareRaster(*std::move(now), plan.width, plan.height);
  const ArgbRaster a = PrepareRaster(*std::move(before), plan.width, plan.height);
  const uint16_t sprite = at.compressionType == 0 ? AddLosslessDiff(a, b, body)
                                                  : AddJpegDiff(a, b, jpegQuality_, body);
  PlaceInOpenSprite(name, sprite, {at.x, at.y, at.depth, plan.scale});
}

// ---- lines and buttons ----------------------------------------------------------------

void MovieBuilder::AddLine(const std::string& name, const LineOptions& line) {
  ByteStream& body = Body();
  DefineShape shape(BuildLineShape(line.line));
  shape.Write(body);
  PlaceInOpenSprite(name, shape.characterId, {0, 0, line.depth, 0.0});
}

void MovieBuilder::AddButton(const std::string& name, const ButtonOptions& options) {
  ByteStream& body = Body();
  ShapeWithStyle area;
  area.fillStyles.Add(SolidFillStyle(SwfColor(0, 0, 0, 255)));
  StyleChangeRecord start(0, 0);
  start.SetFillStyle1(1);
  area.shape.AddStyleChange(start);
  AddStraightEdges(area.shape, options.width, 0);
  AddStraightEdges(area.shape, 0, options.height);
  AddStraightEdges(area.shape, -int64_t{options.width}, 0);
  AddStraightEdges(area.shape, 0, -int64_t{options.height});
  DefineShape shape(area);
  shape.Write(body);

  DefineButton button;
  ButtonRecord hit;
  hit.states = ButtonRecord::kHitTest;
  hit.characterId = shape.characterId;
  hit.depth = static_cast<uint16_t>(options.depth);
  button.records.push_back(hit);
  ByteStream actions;
  CompileActionScript(5, options.actionScript, actions);
  button.actionBlocks.push_back(std::move(actions));
  button.Write(body);
  PlaceInOpenSprite(name, button.characterId, {options.x, options.y, options.depth, 0.0});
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

// A streamed track is read only as far as the timeline can carry it from its
// start frame: a longer one is refused before the rest of it is read.
std::unique_ptr<TimelineAudio> MovieBuilder::LoadTimelineAudio(const TimelineAudioTrack& audio) {
  const double most = audio.loop || frameRate_ <= 0
                          ? std::numeric_limits<double>::infinity()
                          : static_cast<double>(kMaxTimelineFrames - audio.startFrame) / frameRate_;
  return std::make_unique<Mp3TimelineAudio>(Mp3Track::Load(audio.path, frameRate_, most));
}

}  // namespace rendivex
