/*
 * Finds a slide's track files and turns what is known about its narration into the text of a
 * dialog entry. OpeningEntry builds that text from the import tag or from the files on disk, and
 * KindOf reads it back into a kind, so both depend on the same two text constants.
 */
#include "authoring/narration/tracks.h"

#include "platform/ppt/tags.h"
#include "engine/support/narration_tracks.h"
#include "platform/base/numbers.h"

namespace authoring::narration {

namespace fs = std::filesystem;

fs::path GetTrackPath(const fs::path& narrationFolder, std::int64_t slideId,
                      std::string_view extension) {
  // A trailing separator makes an empty last component, which operator/ keeps single.
  return narrationFolder / ("track" + std::to_string(slideId) + std::string(extension));
}

fs::path ExistingTrackPath(const fs::path& narrationFolder, std::int64_t slideId,
                           std::string_view extension) {
  // FindTrack is given the extension without its dot, while callers here pass ".mp3" or ".wav".
  const std::string_view bare = extension.starts_with('.') ? extension.substr(1) : extension;
  if (auto found = tsy::FindTrack(narrationFolder, slideId, bare)) return *found;
  return GetTrackPath(narrationFolder, slideId, extension);
}

bool HasTrack(const fs::path& narrationFolder, std::int64_t slideId, std::string_view extension) {
  const std::string_view bare = extension.starts_with('.') ? extension.substr(1) : extension;
  return tsy::FindTrack(narrationFolder, slideId, bare).has_value();
}

EntryKind KindOf(std::string_view entry) {
  if (entry.empty()) return EntryKind::kNone;
  // The recorded text must match exactly, the imported one only by its prefix, since a path
  // follows it. Other text counts as a chosen file.
  if (entry == kRecordedText) return EntryKind::kRecorded;
  if (entry.starts_with(kImportedPrefix)) return EntryKind::kImportedEarlier;
  return EntryKind::kChosen;
}

std::string OpeningEntry(ppt::Slide& slide, const fs::path& narrationFolder) {
  const std::string imported = ppt::GetTag(slide, kAudioImportTag);
  // The tag wins over the files: an imported slide has tracks on disk as well and would otherwise
  // read as recorded.
  if (!imported.empty()) return std::string(kImportedPrefix) + imported;
  std::int32_t id = 0;
  try {
    id = slide.SlideID();
  } catch (const std::exception&) {
    // Without an id no track name can be formed, so the slide opens with an empty entry.
    return {};
  }
  if (HasTrack(narrationFolder, id, ".mp3") || HasTrack(narrationFolder, id, ".wav"))
    return std::string(kRecordedText);
  return {};
}

std::string ElapsedTimeText(long long milliseconds) {
  return plx::SingleToText(plx::ToSingle(static_cast<double>(milliseconds) / 1000.0));
}

}  // namespace authoring::narration
