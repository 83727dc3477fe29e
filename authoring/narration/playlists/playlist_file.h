// A playlist of the playlists library: one folder holding "playlist.xml" and
// every track as a WAV and an MP3 of the same name (the companion).
//
// "playlist.xml" is UTF-16LE with a byte-order mark: line 1 the XML
// declaration, line 2 "<playlist>", line 3 the elements directly one after
// the other and "</playlist>", no line end after it. Values are written as
// they stand (no escaping) and read back by plain text search with
// ppt::GetXMLValue(s), exactly as the publishing engine reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/settings/settings.h"

namespace authoring::narration::playlists {

namespace fs = std::filesystem;

inline constexpr std::string_view kPlaylistXmlHead =
    "<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n<playlist>";
inline constexpr std::string_view kPlaylistXmlTail = "</playlist>";
inline constexpr std::string_view kPlaylistFile = "playlist.xml";

// As many tracks as the engine publishes; a longer list is cut there.
inline constexpr std::size_t kMostTracks = 10000;
// A larger "playlist.xml" is not read (10,000 long names fit many times).
inline constexpr std::uintmax_t kMostPlaylistBytes = 16u << 20;

// What a save writes. encoding and rate are absent in a new playlist's file.
struct PlaylistContent {
  bool loop = true;
  std::string volume = "100";  // the volume box's text, unchanged
  std::optional<std::string> encoding;
  std::optional<std::string> rate;
  std::vector<std::string> filenames;  // file names without folder, in order
};

// The whole text of the file.
std::string PlaylistText(const PlaylistContent& content);

// encoding and rate as the settings say now: "DeliveryType" minus 1 and
// "BitRate" (section "Options", "1" each when missing), in decimal.
void SetQualityFromSettings(PlaylistContent& content, plx::SettingsStore& settings);

// Writes folder/playlist.xml whole (a temporary file renamed over it), or
// says why it could not.
plx::Status WritePlaylistFile(const fs::path& folder, const PlaylistContent& content);

// What the page reads of a playlist.
struct PlaylistRead {
  bool loop = true;   // missing, empty or "true" in any case: on
  double volume = 0;  // the numeric value of relativevolume; missing: 0
  std::vector<std::string> filenames;
  bool cut = false;  // more than kMostTracks were listed
};
PlaylistRead ReadPlaylistText(std::string_view text);

// folder/playlist.xml read, or why not (missing, not a regular file, too large).
plx::Result<PlaylistRead> ReadPlaylistFile(const fs::path& folder);

// The file-name part of a track reference: after its last "/" or "\".
std::string TrackFileName(std::string_view reference);

// A track whose last three letters are "mp3" in any case is an MP3.
bool IsMp3Name(std::string_view name);

// The companion of a track file: an MP3's decoded WAV, any other track's
// encoded MP3; named by replacing the last extension, so Jazz.Intro.mp3 and
// Jazz.Outro.mp3 keep apart (Jazz.Intro.wav, Jazz.Outro.wav), as the engine
// finds them.
fs::path CompanionOf(const fs::path& track);

// A track name that may enter the file: one safe path component with no
// "<" or ">" (values are not escaped, so these would add or break elements).
bool IsStorableTrackName(std::string_view name);

}  // namespace authoring::narration::playlists
