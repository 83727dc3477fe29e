/*
 * Hands both conversions to the engine with the tools given at construction, and turns an empty
 * result from the encoder into a failure that names the WAV.
 */
#include "authoring/narration/playlists/track_audio.h"


namespace authoring::narration::playlists {

namespace fs = std::filesystem;

plx::Status ToolTrackAudio::Decode(const fs::path& mp3, const fs::path& wav) {
  return tsy::DecodeMP3ToWAV(mp3, wav, tools_);
}

plx::Status ToolTrackAudio::Encode(const fs::path& wav, std::string_view arguments) {
  if (tsy::ProcessPlaylistWAVToMP3(wav, arguments, tools_).empty())
    return plx::Failure{wav.filename().string() + " could not be encoded to MP3"};
  return {};
}

}  // namespace authoring::narration::playlists
