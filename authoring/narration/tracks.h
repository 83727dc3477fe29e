// A slide's narration as the dialogs see it: the pair of track files in the
// narration folder ("track" + SlideID + ".wav" and ".mp3"), the slide tags
// AUDIO_IMPORT, AUDIO_ID and ELAPSEDTIME, and the state the import dialog
// shows for a slide (nothing, "Narration recorded", "Imported previously: "
// and the path, or a file chosen in the dialog).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/names.h"
#include "platform/ppt/ppt.h"

namespace authoring::narration {

inline constexpr std::string_view kAudioImportTag = "AUDIO_IMPORT";
inline constexpr std::string_view kElapsedTimeTag = plx::names::tag::kElapsedTime;
inline constexpr std::string_view kAudioDecodedTag = plx::names::tag::kAudioDecoded;

inline constexpr std::string_view kRecordedText = "Narration recorded";
inline constexpr std::string_view kImportedPrefix = "Imported previously: ";

// The narration folder, exactly one separator, "track", the id in decimal and
// the extension (".wav" or ".mp3").
std::filesystem::path GetTrackPath(const std::filesystem::path& narrationFolder,
                                   std::int64_t slideId, std::string_view extension);

// The track of that extension as it is stored (any letter case), else the
// path GetTrackPath gives.
std::filesystem::path ExistingTrackPath(const std::filesystem::path& narrationFolder,
                                        std::int64_t slideId, std::string_view extension);

// True when the slide's track of that extension exists (any letter case).
bool HasTrack(const std::filesystem::path& narrationFolder, std::int64_t slideId,
              std::string_view extension);

// What an entry of the import dialog holds, decided by its text as a whole.
enum class EntryKind { kNone, kRecorded, kImportedEarlier, kChosen };
EntryKind KindOf(std::string_view entry);

// The entry a slide opens with: "Imported previously: " and AUDIO_IMPORT when
// the tag is set; else "Narration recorded" when a track exists; else "".
std::string OpeningEntry(ppt::Slide& slide, const std::filesystem::path& narrationFolder);

// A length in seconds as ELAPSEDTIME holds it: single precision, "." as the
// decimal point, at most seven significant digits ("12.5", "3.04", "0").
std::string ElapsedTimeText(long long milliseconds);

}  // namespace authoring::narration
