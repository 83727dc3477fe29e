#include "engine/slidemovie/narration.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "authoring/core/tags.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/support/slide_timing.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAudioIdTag = "AUDIO_ID";

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

void TraceFlagged(const std::string& line) {
  if (gTraceToFile) plx::Trace(line);
}

std::string TrackName(std::int64_t slideId, std::string_view extension) {
  return "track" + std::to_string(slideId) + "." + std::string(extension);
}

// The track of that name in the narration folder, in whatever letter case it
// was stored.
std::optional<fs::path> FindTrack(const PublishState& state, std::int64_t slideId,
                                  std::string_view extension) {
  if (state.AudioPath.empty()) return std::nullopt;
  auto found = plx::FindCaseInsensitive(state.AudioPath, TrackName(slideId, extension));
  if (found && !fs::is_regular_file(*found)) return std::nullopt;
  return found;
}

// The slide id a copied slide's tracks were made under: the tag's whole
// number; nullopt (traced) for a text that is no whole slide id.
std::optional<std::int64_t> AudioIdNumber(std::string_view tag) {
  const double v = plx::Val(tag);
  if (v < 0 || v > std::numeric_limits<std::int32_t>::max() || v != std::floor(v)) {
    plx::Trace("Narration: AUDIO_ID is no slide id; its tracks are not copied");
    return std::nullopt;
  }
  return static_cast<std::int64_t>(v);
}

// A copied slide takes over the tracks recorded under its earlier id.
void TakeOverTracks(PublishState& state, ppt::Slide& slide, std::int32_t slideId) {
  const std::string a = authoring::GetTag(slide, kAudioIdTag);
  if (a.empty() || plx::Val(a) == slideId) return;
  if (const auto old = AudioIdNumber(a)) {
    for (std::string_view ext : {"mp3", "wav"}) {
      Guarded([&] {
        if (const auto from = FindTrack(state, *old, ext)) {
          fs::copy_file(*from, state.AudioPath / TrackName(slideId, ext),
                        fs::copy_options::overwrite_existing);
        }
      });
    }
  }
  Guarded([&] { authoring::SetTag(slide, kAudioIdTag, std::to_string(slideId)); });
}

// A sound the author put on the slide as its first build step.
bool IsEmbeddedNarration(ppt::Shape& shape) {
  return Met([&] {
    return shape.AnimationSettings().Animate && shape.AnimationSettings().AnimationOrder == 1 &&
           shape.Type() == ppt::msoMedia && shape.MediaType() == ppt::ppMediaTypeSound;
  });
}

void ExportEmbeddedNarration(PublishState& state, ppt::Slide& slide, std::int32_t slideId) {
  Log("Location PowerPoint narration: Searching...");
  std::vector<ppt::ShapePtr> shapes;
  Guarded([&] { shapes = slide.Shapes().list(); });
  // Every match is exported: a later one overwrites the track.
  for (const auto& shape : shapes) {
    if (!IsEmbeddedNarration(*shape)) continue;
    TraceFlagged("Location PowerPoint narration: Found...");
    const fs::path wav = state.AudioPath / TrackName(slideId, "wav");
    Guarded([&] {
      shape->SoundFormat().Export(wav);
      state.EmbeddedNarrationExported = true;
      TraceFlagged("Location PowerPoint narration: Exported - " + wav.string());
    });
  }
}

}  // namespace

fs::path NarrationTrack(const PublishState& state, std::int32_t slideId,
                        std::string_view extension) {
  return state.AudioPath / TrackName(slideId, extension);
}

std::optional<fs::path> ReadableNarration(const PublishState& state, ppt::Slide& slide) {
  const auto id =
      ReadOr<std::optional<std::int32_t>>(std::nullopt, [&] { return slide.SlideID(); });
  if (!id) return std::nullopt;
  const auto mp3 = FindTrack(state, *id, "mp3");
  if (!mp3) return std::nullopt;
  const auto length = AudioLengthMs(*mp3);
  if (!length || *length <= 0) {
    plx::Trace("Narration: " + mp3->filename().string() +
               " cannot be read; the slide has no narration");
    return std::nullopt;
  }
  return mp3;
}

std::optional<fs::path> PrepareNarration(PublishState& state, ppt::Slide& slide,
                                         PresentationExport& exporter) {
  // Whether the previous slide exported its own sound says nothing about this one.
  state.EmbeddedNarrationExported = false;
  const auto id =
      ReadOr<std::optional<std::int32_t>>(std::nullopt, [&] { return slide.SlideID(); });
  if (!id) return std::nullopt;
  if (!FindTrack(state, *id, "mp3")) {
    plx::Trace("Checking: Is WAVE audio present.");
    TakeOverTracks(state, slide, *id);
    if (!FindTrack(state, *id, "wav") && !FindTrack(state, *id, "mp3")) {
      ExportEmbeddedNarration(state, slide, *id);
    }
    if (const auto wav = FindTrack(state, *id, "wav")) {
      TraceFlagged("Found: Processing WAVE audio.");
      Guarded([&] { exporter.ProcessWAVToMP3(state, *wav, kNarrationEncoderArguments); });
    }
  }
  Log("Checking: Is MP3 audio present.");
  return ReadableNarration(state, slide);
}

void WriteAudioOnlyMovie(PublishState& state, ppt::Slide& slide, long S, const SlideStage& stage) {
  const auto mp3 = ReadableNarration(state, slide);
  if (!mp3 || !state.ActiveConversionModule) return;
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  Log("Initializing interaction audio");
  Guarded([&] { m.SetTimelineAudio(1, mp3->string(), 0); });
  const std::string openError = OpenSlideMovie(state, S, stage);
  if (state.SwfCompression == 1) {
    Guarded([&] { AddFirstFrameScripts(m, state); });
    Guarded([&] {
      bool narrated = false;
      const float T = plx::ToSingle(plx::Val(GetSlideTime(slide, narrated, *state.settings)));
      AddFinishScript(m, state, FinishFrame(T, state.MovieFrameRate));
    });
  }
  CloseSlideMovie(state, S, openError);
  Log("Interaction audio complete.");
}

}  // namespace tsy
