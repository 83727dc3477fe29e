// The conversions a playlist track's companion is made with: an MP3 decoded
// to its WAV, a WAV encoded to its MP3. The real one is the engine's
// (tsy::DecodeMP3ToWAV, tsy::ProcessPlaylistWAVToMP3: the outside programs
// named by its tools, from argument vectors with a time limit); a test may
// put another in its place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/export/audio/encoder.h"
#include "platform/base/result.h"

namespace authoring::narration::playlists {

class TrackAudio {
 public:
  virtual ~TrackAudio() = default;
  // Decodes mp3 into wav. wav is replaced only by a complete decode: a WAV
  // of non-zero length that the sound library reads.
  virtual plx::Status Decode(const std::filesystem::path& mp3,
                             const std::filesystem::path& wav) = 0;
  // Encodes wav to its MP3 twin with the encoder's argument string
  // (tsy::GetLameSettings); the old MP3 stays when nothing was written.
  virtual plx::Status Encode(const std::filesystem::path& wav, std::string_view arguments) = 0;
};

class ToolTrackAudio : public TrackAudio {
 public:
  explicit ToolTrackAudio(tsy::AudioTools tools = {}) : tools_(std::move(tools)) {}
  plx::Status Decode(const std::filesystem::path& mp3, const std::filesystem::path& wav) override;
  plx::Status Encode(const std::filesystem::path& wav, std::string_view arguments) override;

 private:
  tsy::AudioTools tools_;
};

}  // namespace authoring::narration::playlists
