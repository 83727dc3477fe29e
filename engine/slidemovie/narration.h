// A slide's narration: one MP3 track per slide in the narration folder
// (state.AudioPath), "track<SlideID>.mp3", played as the slide movie's
// timeline audio.
//
// Before a slide's movie is opened the loop makes sure the track exists when
// any narration can be found: tracks kept under an earlier slide id (the slide
// tag AUDIO_ID, a whole slide id: a copied slide keeps its old id there) are
// carried to the slide's own id (CarryTracksToSlideID in
// engine/support/narration_tracks.h, which never overwrites a track the slide
// has of its own), a sound the author embedded in the slide (an
// animated sound with animation order 1) is exported as the WAV track, and a
// WAV track is encoded to MP3. A track that cannot be read (no MPEG audio in
// it, or no length) counts as no narration: it would time the slide at 0
// seconds and fail the movie.
//
// Quiz and learning-game slides, whose entries their exporters write, get a
// movie of their narration alone (the audio-only movie) when they have one.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/slidemovie/neighbours.h"
#include "engine/slidemovie/slide_movie.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// The encoder arguments for narration tracks.
inline constexpr std::string_view kNarrationEncoderArguments =
    " --alt-preset cbr 24 -a --resample 22 --lowpass 7 ";

// Finds, copies, exports or encodes the slide's narration (normal slides);
// resets state.EmbeddedNarrationExported for every slide. Returns the MP3
// when it exists and can be read.
std::optional<std::filesystem::path> PrepareNarration(PublishState& state, ppt::Slide& slide,
                                                      PresentationExport& exporter);

// The slide's MP3 when it exists and can be read (quiz and game slides take
// their narration as it is).
std::optional<std::filesystem::path> ReadableNarration(const PublishState& state,
                                                       ppt::Slide& slide);

// The audio-only movie of a quiz or learning-game slide: its narration and
// the player scripts, nothing else; no movie without narration. A movie that
// is not written is recorded in state.failures.
void WriteAudioOnlyMovie(PublishState& state, ppt::Slide& slide, long slideIndex,
                         const SlideStage& stage);

}  // namespace tsy
