/*
 * Names narration files by slide id and copies them when a slide's id differs from the one in its
 * tag. CarryTracksToSlideID parses the tag with AudioIdNumber, finds source and target with
 * FindTrack, copies, then writes the current id to the tag, so a repeated call returns early.
 */
#include "engine/support/narration_tracks.h"

#include <limits>

#include "engine/support/tag_files.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

std::string TrackName(std::int64_t slideId, std::string_view extension) {
  return "track" + std::to_string(slideId) + "." + std::string(extension);
}

std::optional<fs::path> FindTrack(const fs::path& narrationFolder, std::int64_t slideId,
                                  std::string_view extension) {
  if (narrationFolder.empty()) return std::nullopt;
  const auto found = plx::FindCaseInsensitive(narrationFolder, TrackName(slideId, extension));
  std::error_code ec;
  // The status is taken without following links, so a link to a track does not count as one.
  if (!found || !fs::is_regular_file(fs::symlink_status(*found, ec))) return std::nullopt;
  return found;
}

std::optional<std::int32_t> AudioIdNumber(std::string_view tag) {
  // Ten digits are enough for 2147483647 and keep the 64-bit sum from overflowing; "2147483648"
  // passes here but fails the range test below.
  if (tag.empty() || tag.size() > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : tag) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

CarriedTracks CarryTracksToSlideID(ppt::Slide& slide, const fs::path& narrationFolder) {
  CarriedTracks carried;
  try {
    const std::int32_t id = slide.SlideID();
    const std::string a = ppt::GetTag(slide, kAudioIdTag);
    if (a.empty()) return carried;
    const std::optional<std::int32_t> old = AudioIdNumber(a);
    if (old == id) return carried;
    if (!old) {
      plx::Trace("Narration: AUDIO_ID of slide " + std::to_string(id) +
                 " is no slide id; it is reset and no track is copied");
    } else {
      // With tag "256" on slide 300, track256.mp3 is copied to track300.mp3, and likewise for wav.
      for (const auto& [ext, done] : {std::pair<std::string_view, bool*>{"mp3", &carried.mp3},
                                      std::pair<std::string_view, bool*>{"wav", &carried.wav}}) {
        const auto from = FindTrack(narrationFolder, *old, ext);
        if (!from) continue;
        if (FindTrack(narrationFolder, id, ext)) {
          plx::Trace("Narration: slide " + std::to_string(id) + " has its own " +
                     TrackName(id, ext) + "; " + from->filename().string() + " is not carried");
          continue;
        }
        const plx::Status copied =
            CopyRegularFileAtomic(*from, narrationFolder / TrackName(id, ext));
        if (copied)
          *done = true;
        else
          plx::Trace("Narration: " + from->filename().string() +
                     " not carried: " + copied.Reason());
      }
    }
    // Reached whether or not a copy succeeded; an exception before this line leaves the old tag in
    // place.
    carried.tagReset = ppt::SetTag(slide, kAudioIdTag, std::to_string(id));
  } catch (const std::exception& e) {
    plx::Trace(std::string("Narration: tracks not carried: ") + e.what());
  }
  return carried;
}

}  // namespace tsy
