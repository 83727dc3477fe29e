// One audio file made a track: copied where the track lives, given its
// companion in the other format, measured. The narration import (one pair of
// track files per slide) and the playlists' Add (tracks in a playlist folder)
// both import through ImportTrack.
//
// A track and its companion are twins: the same name with the last extension
// replaced ("Jazz.Intro.mp3" and "Jazz.Intro.wav"), in the same folder, as the
// engine's encoder names them. An MP3 track gets its WAV decoded from it; a
// WAV (any other name) gets its MP3 encoded from it. An MP3 at a rate a movie
// cannot stream (48 kHz and the like) is made again from its decoded WAV with
// the preset, so what is published plays.
//
// Nothing in place changes until everything worked: the copy and the
// companion are made under temporary names in the target's folder and renamed
// over the track and its companion at the end. A source that is the target
// itself is not copied (its companion is still made). The conversions are
// the engine's, behind AudioConversions (EngineConversions), faked in tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "authoring/core/dialog_services.h"
#include "engine/export/audio/encoder.h"
#include "platform/base/result.h"
#include "platform/settings/settings.h"

namespace authoring::narration {

// How a WAV is encoded: a narration track in the narration folder (the volume
// step when "Audio Optimize" asks for it) or a playlist track beside itself.
enum class TrackKind { kNarration, kPlaylist };

// The encoder's preset: the delivery type (setting DeliveryType - 1: 0 web,
// 1 CD, 2 custom) and the bit-rate index (setting BitRate) for custom.
struct EncoderPreset {
  int type = 0;
  int rate = 1;
};

// The preset the settings name now (defaults "1" and "1"; leading numbers).
EncoderPreset ReadEncoderPreset(plx::SettingsStore& settings);

// True when the name's last four characters are ".mp3" in any letter case.
bool IsMp3Name(const std::filesystem::path& file);

// The companion of a track: the twin in the other format (".wav" for an MP3
// name, ".mp3" for any other), the last extension replaced.
std::filesystem::path CompanionOf(const std::filesystem::path& track);

// The conversions a track import runs.
class AudioConversions {
 public:
  virtual ~AudioConversions() = default;
  // Writes wav decoded from mp3; wav is replaced only on success.
  virtual plx::Status Decode(const std::filesystem::path& mp3, const std::filesystem::path& wav) = 0;
  // Writes the MP3 twin of wav (tsy::Mp3Twin) encoded with the preset.
  virtual plx::Status Encode(const std::filesystem::path& wav, TrackKind kind,
                             EncoderPreset preset) = 0;
  // The file's length in milliseconds; nullopt when it cannot be read as audio.
  virtual std::optional<long long> LengthMs(const std::filesystem::path& file) = 0;
  // The sample rate of an MP3's first frame; 0 when none is found.
  virtual int Mp3SampleRate(const std::filesystem::path& mp3) = 0;
};

// What the narration dialogs work with (the import dialog and the encode
// run): the dialogs' services (app: the active presentation's program), the
// conversions and the engine's narration folder of the presentation.
struct NarrationServices : authoring::DialogServices {
  AudioConversions* conversions = nullptr;
  std::filesystem::path narrationFolder;
};

// The engine's conversions: tsy::DecodeMP3ToWAV, tsy::EncodeWithSetBitRates
// (narration, the WAV's folder as the narration folder),
// tsy::ProcessPlaylistWAVToMP3 with tsy::GetLameSettings (playlists),
// tsy::AudioLengthMs and tsy::Mp3SampleRate. A program that is missing is
// named in the failure.
class EngineConversions : public AudioConversions {
 public:
  explicit EngineConversions(tsy::AudioTools tools = {});
  plx::Status Decode(const std::filesystem::path& mp3, const std::filesystem::path& wav) override;
  plx::Status Encode(const std::filesystem::path& wav, TrackKind kind,
                     EncoderPreset preset) override;
  std::optional<long long> LengthMs(const std::filesystem::path& file) override;
  int Mp3SampleRate(const std::filesystem::path& mp3) override;

 private:
  tsy::AudioTools tools_;
};

struct TrackImportRequest {
  std::filesystem::path source;  // the file the author chose
  std::filesystem::path target;  // the track: an MP3 when its name ends ".mp3", else a WAV
  TrackKind kind = TrackKind::kNarration;
  EncoderPreset preset;
};

struct ImportedTrack {
  std::filesystem::path mp3, wav;  // the track and its companion, in place
  long long lengthMs = 0;          // of the MP3
  bool copied = true;              // false: the source was the target itself
  bool resampled = false;          // the MP3 was made again at a rate a movie carries
};

// Copies, converts and measures; on failure (the reason names the file or the
// program) the track and its companion are as they were.
plx::Result<ImportedTrack> ImportTrack(const TrackImportRequest& request,
                                       AudioConversions& conversions);

}  // namespace authoring::narration
