/*
 * Finds or produces the MP3 that a slide plays as narration, and writes the movie of a slide that
 * has only sound. The narration folder is the shared store: FindTracks looks a slide's files up by
 * ID, and PrepareNarration fills gaps by carrying tracks over, exporting a sound from the slide or
 * encoding a WAV, looking again after each. A track then has to pass Readable and
 * Mp3AtCarriedRate. WriteAudioOnlyMovie starts from ReadableNarration, which takes the folder as
 * it is, and needs an active writer in the state.
 */
#include "engine/slidemovie/narration.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/export/audio/encoder.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/support/narration_tracks.h"
#include "engine/support/slide_timing.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Writes to the trace log, while TraceFlagged below uses the plain trace; both are silent unless
// gTraceToFile is set.
void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

void TraceFlagged(const std::string& line) {
  if (gTraceToFile) plx::Trace(line);
}

// A slide's tracks in the narration folder, in whatever letter case they were
// stored (the name as it is first, else the first of the others in sorted
// order), found in one pass over the folder.
struct Tracks {
  std::optional<fs::path> mp3, wav;
};

Tracks FindTracks(const PublishState& state, std::int64_t slideId) {
  Tracks found;
  if (state.AudioPath.empty()) return found;
  const std::string mp3 = TrackName(slideId, "mp3"), wav = TrackName(slideId, "wav");
  auto consider = [](std::optional<fs::path>& slot, const fs::path& path, const std::string& name) {
    const std::string file = path.filename().string();
    if (!plx::EqualsNoCase(file, name)) return;
    const bool exact = file == name;
    // With the name x.mp3 and files X.mp3 and X.MP3, the latter wins in either order, since M
    // sorts before m. An exact x.mp3 replaces both, and no later file displaces it, so the result
    // does not depend on the folder's order.
    if (!slot || exact || (slot->filename().string() != name && file < slot->filename().string())) {
      slot = path;
    }
  };
  std::error_code ec;
  // Error codes take the place of exceptions: a folder that cannot be opened or read further ends
  // the scan with what was found so far.
  for (fs::directory_iterator it(state.AudioPath, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate code, so that an entry whose type cannot be read is skipped without ending the
    // loop.
    std::error_code type;
    if (!it->is_regular_file(type)) continue;
    consider(found.mp3, it->path(), mp3);
    consider(found.wav, it->path(), wav);
  }
  return found;
}

std::optional<fs::path> Readable(const std::optional<fs::path>& mp3) {
  if (!mp3) return std::nullopt;
  // A file without a readable length, or with a length of 0 ms, is treated like a missing track.
  const auto length = AudioLengthMs(*mp3);
  if (!length || *length <= 0) {
    plx::Trace("Narration: " + mp3->filename().string() +
               " cannot be read; the slide has no narration");
    return std::nullopt;
  }
  return mp3;
}

// A sound the author put on the slide as its first build step.
bool IsEmbeddedNarration(ppt::Shape& shape) {
  return Met([&] {
    // The tests stop at the first that fails, so MediaType is asked only of a media shape.
    return shape.AnimationSettings().Animate && shape.AnimationSettings().AnimationOrder == 1 &&
           shape.Type() == ppt::msoMedia && shape.MediaType() == ppt::ppMediaTypeSound;
  });
}

// True when a sound was exported.
bool ExportEmbeddedNarration(PublishState& state, ppt::Slide& slide, std::int32_t slideId) {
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
      // Reached only when Export returned without throwing.
      state.EmbeddedNarrationExported = true;
      TraceFlagged("Location PowerPoint narration: Exported - " + wav.string());
    });
  }
  // The flag is not cleared in this function, so the answer holds only if the caller cleared it
  // first, as PrepareNarration does.
  return state.EmbeddedNarrationExported;
}

}  // namespace

// Changes nothing in the folder: a slide with just a WAV gives nullopt here, where
// PrepareNarration would encode it. The sample rate is not checked either; WriteAudioOnlyMovie
// does that itself.
std::optional<fs::path> ReadableNarration(const PublishState& state, ppt::Slide& slide) {
  const auto id =
      ReadOr<std::optional<std::int32_t>>(std::nullopt, [&] { return slide.SlideID(); });
  if (!id) return std::nullopt;
  return Readable(FindTracks(state, *id).mp3);
}

std::optional<fs::path> PrepareNarration(PublishState& state, ppt::Slide& slide,
                                         PresentationExport& exporter) {
  // Whether the previous slide exported its own sound says nothing about this one.
  state.EmbeddedNarrationExported = false;
  const auto id =
      ReadOr<std::optional<std::int32_t>>(std::nullopt, [&] { return slide.SlideID(); });
  if (!id) return std::nullopt;
  Tracks tracks = FindTracks(state, *id);
  // An MP3 already in the folder wins, and the search for other sources is skipped.
  if (!tracks.mp3) {
    plx::Trace("Checking: Is WAVE audio present.");
    const CarriedTracks carried = CarryTracksToSlideID(slide, state.AudioPath);
    // tracks is a snapshot of the folder, so it has to be taken again after a step that may have
    // added files.
    if (carried.mp3 || carried.wav) tracks = FindTracks(state, *id);
    // The slide's own sound is the last resort, exported only when neither track was found or
    // carried over.
    if (!tracks.wav && !tracks.mp3 && ExportEmbeddedNarration(state, slide, *id)) {
      tracks = FindTracks(state, *id);
    }
    if (tracks.wav) {
      TraceFlagged("Found: Processing WAVE audio.");
      Guarded([&] { exporter.ProcessWAVToMP3(state, *tracks.wav, kNarrationEncoderArguments); });
      // Success is judged by whether an MP3 is now in the folder, not by a result from the
      // encoder.
      tracks = FindTracks(state, *id);
      if (!tracks.mp3)
        Warn(state, {state.CurrentSlideIndex, tracks.wav->filename().string(),
                     "the narration could not be encoded; the slide plays without it"});
    }
  }
  Log("Checking: Is MP3 audio present.");
  const std::optional<fs::path> mp3 = Readable(tracks.mp3);
  // No warning is added here: the slide has no track, its encoding failure was warned of above, or
  // Readable has traced the reason.
  if (!mp3) return mp3;
  const std::optional<fs::path> carried = Mp3AtCarriedRate(*mp3, AudioTools{});
  if (!carried)
    Warn(state, {state.CurrentSlideIndex, mp3->filename().string(),
                 "the narration's sample rate cannot be carried and it could not be resampled; "
                 "the slide plays without it"});
  return carried;
}

void WriteAudioOnlyMovie(PublishState& state, ppt::Slide& slide, long S, const SlideStage& stage) {
  auto mp3 = ReadableNarration(state, slide);
  if (mp3) mp3 = Mp3AtCarriedRate(*mp3, AudioTools{});
  // Without narration or an active writer no movie is opened, and no failure is recorded.
  if (!mp3 || !state.ActiveConversionModule) return;
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  Log("Initializing interaction audio");
  Guarded([&] { m.SetTimelineAudio(1, mp3->string(), 0); });
  const std::string openError = OpenSlideMovie(state, S, stage);
  if (state.SwfCompression == 1) {
    Guarded([&] { AddFirstFrameScripts(m, state); });
    Guarded([&] {
      bool narrated = false;
      // Val reads the number out of the slide time, and FinishFrame turns it, with the frame rate,
      // into the frame that carries the finish script.
      const float T = plx::ToSingle(plx::Val(GetSlideTime(slide, narrated, *state.settings)));
      AddFinishScript(m, state, FinishFrame(T, state.MovieFrameRate));
    });
  }
  // The opening's error is handed on rather than tested above, so closing is reached after a
  // failed opening too.
  CloseSlideMovie(state, S, openError);
  Log("Interaction audio complete.");
}

}  // namespace tsy
