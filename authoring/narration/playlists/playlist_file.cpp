/*
 * Turns a playlist into the text of its "playlist.xml" and back, and holds the naming rules for
 * tracks and their companions. Saving goes from PlaylistContent through PlaylistText to an atomic
 * write; loading checks the file on disk first and then searches its text for the elements. The
 * two directions are not symmetric: encoding and rate are written but not read back, since a save
 * takes them from the settings again.
 */
#include "authoring/narration/playlists/playlist_file.h"

#include "platform/ppt/xml_values.h"
#include "engine/export/audio/encoder.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace authoring::narration::playlists {

namespace {

std::string Element(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + std::string(value) + "</" + std::string(name) + ">";
}

}  // namespace

std::string PlaylistText(const PlaylistContent& content) {
  std::string text(kPlaylistXmlHead);
  text += "\r\n";
  text += Element("loop", content.loop ? "true" : "false");
  text += Element("relativevolume", content.volume);
  // An absent value leaves its element out altogether rather than writing an empty one.
  if (content.encoding) text += Element("encoding", *content.encoding);
  if (content.rate) text += Element("rate", *content.rate);
  for (const std::string& f : content.filenames) text += Element("filename", f);
  text += kPlaylistXmlTail;
  return text;
}

// The stored choice counts from 1 and the file's encoding from 0: a "DeliveryType" of "2" is
// written as encoding 1, while "BitRate" goes in unshifted.
void SetQualityFromSettings(PlaylistContent& content, plx::SettingsStore& settings) {
  const auto option = [&](std::string_view key) {
    return plx::Val(settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "1"));
  };
  content.encoding = plx::NumberToText(option(plx::names::key::kDeliveryType) - 1);
  content.rate = plx::NumberToText(option(plx::names::key::kBitRate));
}

plx::Status WritePlaylistFile(const fs::path& folder, const PlaylistContent& content) {
  return plx::WriteFileAtomic(
      folder / kPlaylistFile,
      plx::EncodeTextBytes(PlaylistText(content), plx::TextEncoding::Utf16LE));
}

PlaylistRead ReadPlaylistText(std::string_view text) {
  PlaylistRead read;
  const std::string loop = ppt::GetXMLValue("<loop>", "</loop>", text);
  // Looping goes off only for a value that is present and is not "true".
  read.loop = loop.empty() || plx::EqualsNoCase(loop, "true");
  read.volume = plx::Val(ppt::GetXMLValue("<relativevolume>", "</relativevolume>", text));
  ppt::GetXMLValues("<filename>", "</filename>", read.filenames, text);
  if (read.filenames.size() > kMostTracks) {
    read.filenames.resize(kMostTracks);
    read.cut = true;
  }
  return read;
}

plx::Result<PlaylistRead> ReadPlaylistFile(const fs::path& folder) {
  const fs::path file = folder / kPlaylistFile;
  std::error_code ec;
  // The status is taken without following links, so a link named "playlist.xml" is refused as not
  // plain. The size is checked before reading so that a huge file is not loaded into memory.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::exists(st)) return plx::Failure{file.string() + " does not exist"};
  if (!fs::is_regular_file(st)) return plx::Failure{file.string() + " is not a plain file"};
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMostPlaylistBytes) return plx::Failure{file.string() + " is too large"};
  const std::optional<std::string> text =
      plx::ReadTextFile(file, plx::NoBomAs::Ansi, kMostPlaylistBytes);
  if (!text) return plx::Failure{file.string() + " cannot be read"};
  return ReadPlaylistText(*text);
}

std::string TrackFileName(std::string_view reference) {
  // Both separators count on every platform. A reference without one is returned whole, and one
  // that ends in a separator gives an empty name.
  const std::size_t cut = reference.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? reference : reference.substr(cut + 1));
}

// The dot is not part of the test, so a name such as "songmp3" passes as well.
bool IsMp3Name(std::string_view name) { return plx::EndsWithNoCase(name, "mp3"); }

fs::path CompanionOf(const fs::path& track) {
  if (!IsMp3Name(track.filename().string())) return tsy::Mp3Twin(track);
  fs::path wav = track;
  wav.replace_extension(".wav");
  return wav;
}

bool IsStorableTrackName(std::string_view name) {
  return plx::IsSafeFileName(name) && name.find_first_of("<>") == std::string_view::npos;
}

}  // namespace authoring::narration::playlists
