// How long a slide plays, and the length and format of audio files.
//
// A slide with a narration track lasts as long as the track; a slide without
// one as long as its tag ELAPSEDTIME says, else as the setting "Silent
// duration" (default "5"). A slide's tracks are "track<SlideID>.mp3" and
// ".wav" in the narration folder (GetAudioPath), names matched in any letter
// case. A track that cannot be measured or holds no sound counts as no track:
// the slide is timed as a slide without narration, and the trace says why.
//
// MP3 lengths come from the SWF writer's own frame walk (so a slide lasts as
// long as its movie's audio stream); WAV files are read with libsndfile.
// Lengths are whole milliseconds, as the system's audio measurements give them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

namespace ppt {
class Presentation;
class Slide;
}  // namespace ppt

namespace tsy {

// The length of an audio file in whole milliseconds: a name ending in ".mp3"
// (any case) by its MPEG Layer III frames, any other as a WAV file. nullopt
// when the file is missing, not a regular file or cannot be read as that kind.
std::optional<long long> AudioLengthMs(const std::filesystem::path& file);
// Length of a WAV or MP3 file in seconds; 0 (traced) when it cannot be measured.
float GetAudioFileLength(const std::filesystem::path& file);

// The slide's duration in seconds as text ("12.345", "." as decimal point).
// Sets narrated to true when a narration track gave the time; otherwise
// leaves it as it was (callers set it false first).
std::string GetSlideTime(ppt::Slide& slide, bool& narrated,
                         plx::SettingsStore& settings = plx::DefaultSettings());

// The length of an audio file in seconds (single precision); 0 when it cannot
// be measured. The caller's path is emptied when it names nothing (it stands
// for the file's usable form, which a missing file does not have).
float GetWAVLengthInSecs(std::string& path);

// Information about a WAV file as the system's audio device answers it:
// "length" (milliseconds), "bitspersample", "samplespersec" and "channels"
// give a whole number as text; any other kind, or a file that is not a
// readable WAV file, gives "".
std::string GetWAVInfo(const std::filesystem::path& path, std::string_view kind);

// The total narration time of the presentation's slides as "hh:mm:ss": per
// slide the WAV track's length, else the MP3 track's. presentation null: the
// active presentation of Engine().application.
std::string GetAudioDuration(ppt::Presentation* presentation = nullptr);

}  // namespace tsy
