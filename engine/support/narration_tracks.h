// A slide's narration tracks in the narration folder: "track" + SlideID +
// ".mp3" and ".wav", found in any letter case, and the carrying of a copied
// slide's tracks to its own id, shared by the publish and the import dialog.
//
// A slide copied from another (in the presentation or from another one) gets
// a new SlideID and keeps the tag AUDIO_ID, the id its tracks are named
// after. Carrying copies those tracks to the slide's own id and resets the
// tag. The tag's text reaches a file name only as a whole decimal slide id;
// any other text ("abc", "-5", "256.5", "../x") is only reset.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ppt {
class Slide;
}

namespace tsy {

inline constexpr std::string_view kAudioIdTag = "AUDIO_ID";

// "track<id>.<extension>" (extension without its dot), the prefix in lower case.
std::string TrackName(std::int64_t slideId, std::string_view extension);

// The slide's track of that extension in the folder, in whatever letter case
// it is stored (the exact name first); only regular files.
std::optional<std::filesystem::path> FindTrack(const std::filesystem::path& narrationFolder,
                                               std::int64_t slideId, std::string_view extension);

// The slide id AUDIO_ID names: decimal digits only, 1 to 2^31 - 1; nullopt
// for anything else.
std::optional<std::int32_t> AudioIdNumber(std::string_view tag);

struct CarriedTracks {
  bool mp3 = false, wav = false;  // copied to the slide's own id
  bool tagReset = false;          // AUDIO_ID was written with the slide's id
};

// When AUDIO_ID is set and is not the slide's id: each kind of track the old
// id has is copied to the slide's id, but only when the slide has no track
// of that kind under its own id (a track of its own is never overwritten);
// then AUDIO_ID = the slide's id (also when nothing was copied or the tag
// named no slide id). The old tracks stay: they may belong to the slide that
// was copied. Failures are traced; nothing throws.
CarriedTracks CarryTracksToSlideID(ppt::Slide& slide, const std::filesystem::path& narrationFolder);

}  // namespace tsy
