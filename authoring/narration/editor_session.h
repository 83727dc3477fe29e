// One run of the narration editor on the open presentation, as the desktop's
// "Record Narration..." and "Edit Timings..." make it: the narration project
// file written for the deck before the editor starts, and what the editor
// saved taken back into the deck after it closed.
//
// Prepare writes "narration.ini" into the presentation's project folder: per
// slide its navigation title, its track (the WAV master "track<SlideID>.wav"
// in the narration folder, or the MP3 when a slide has only that; a slide
// without narration names the WAV it would get), its duration (the track's
// length, else the engine's slide timing: ELAPSEDTIME, "Silent duration" or
// the last click), its Click markers (TIMELINEEDIT, else TIMELINE) and its
// Auto markers (TIMELINEAUTO). It clears TAEState ("Dynamic") in the settings.
//
// ReadBack takes the project back when the editor saved it (TAEState "1", or
// the file differs from what was written). Per slide:
//   - ELAPSEDTIME = Duration;
//   - TIMELINEEDIT = the Click markers joined by "/" (none: TIMELINEEDIT and
//     TIMELINE removed, since the editor showed TIMELINE's clicks as markers);
//   - TIMELINEAUTO = the Auto markers ("/"; none: removed);
//   - a WAV track the editor changed gets its MP3 encoded again (the
//     published form; when the encoder fails the stale MP3 is removed, so the
//     publish encodes the WAV), AUDIO_ID = the slide's id, AUDIO_IMPORT
//     emptied (the track is no longer the imported file); a WAV track the
//     editor removed (a silent slide) takes its MP3 with it.
// SlideTrack must come back as it was written: a slide whose track was
// renamed (a path out of the narration folder, another name) keeps its
// tracks and tags as they were, and the author is told. Values that cannot
// be read are named too; the rest of the slide is still taken. The deck is
// marked changed, so the author is asked to save it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "authoring/narration/project_ini.h"
#include "authoring/narration/track_import.h"
#include "platform/base/result.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"

namespace authoring::narration {

inline constexpr std::string_view kProjectFileName = "narration.ini";

// The base format of a project without WAV tracks to take it from.
inline constexpr int kDefaultBaseFrequency = 22050;
inline constexpr int kDefaultBaseBits = 16;

struct EditorSessionServices {
  plx::SettingsStore* settings = nullptr;
  AudioConversions* conversions = nullptr;  // encodes the changed tracks
};

struct ReadBackResult {
  bool saved = false;                 // the editor saved the project
  int slidesTaken = 0;                // slides whose values reached the deck
  int tracksEncoded = 0;              // MP3 tracks made again
  std::vector<std::string> problems;  // for the author, one line each
};

class EditorSession {
 public:
  EditorSession(ppt::Presentation& deck, EditorSessionServices services);

  // Writes the project file; its path, or why it could not (a deck never
  // saved has no project folder).
  plx::Result<std::filesystem::path> Prepare();
  const NarrationProject& Project() const { return project_; }
  const std::filesystem::path& ProjectFile() const { return file_; }

  // After the editor closed.
  ReadBackResult ReadBack();

 private:
  // What a track file was before the run, to see whether the editor changed it.
  struct TrackState {
    bool exists = false;
    std::uintmax_t size = 0;
    std::uint64_t hash = 0;
  };
  static TrackState StateOf(const std::filesystem::path& file);
  void TakeTrack(ppt::Slide& slide, std::size_t index, ReadBackResult& result);

  ppt::Presentation& deck_;
  EditorSessionServices services_;
  NarrationProject project_;
  std::filesystem::path file_;
  std::string written_;
  std::vector<std::int32_t> slideIds_;
  std::vector<TrackState> before_;
};

}  // namespace authoring::narration
