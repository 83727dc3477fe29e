// The narration project file (ProjectIni): LoadProject reads it and builds
// the document, the slide table and the marker table from every slide's
// track, duration and marker times; SaveProject writes every slide's track
// file, duration and marker times back.
//
// ProjectIni is an INI file: section "Project" (LamePath, LameSettings,
// PresentationName, TargetFolder, SlideCount, BaseFrequency, BaseBits),
// only read; one section per slide ("1" .. "N") with SlideTitle (read),
// SlideTrack, Duration, ClickMarkerTimes and AutoMarkerTimes (read and
// written). Times are written with "." whatever the locale, at least one
// decimal and at most three ("2.0", "2.5", "1.235"); numbers are read as the
// decimal number at the start of the text, blanks skipped, 0 when there is
// none.
//
// Track names are relative to TargetFolder and must stay inside it: an
// absolute name, a ".." or a name that reaches outside through a link is
// refused, and nothing is read, written or deleted for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace audio::editor {

class EditorSession;

// The decimal number at the start of text: blanks skipped, "." as the
// decimal point, an optional sign and exponent; 0 when there is none.
double ReadProjectNumber(std::string_view text);
// A time in seconds as the project keeps it: "." as the decimal point, at
// least one digit before it and one to three after it.
std::string FormatProjectTime(double seconds);

// The track file of a slide: TargetFolder joined with the track name
// ("\" or "/" separated); nullopt when the name is empty or would leave
// TargetFolder.
std::optional<std::filesystem::path> TrackPath(const std::filesystem::path& targetFolder,
                                               std::string_view track);

// Reads the project and fills the session's document and tables. A project
// path in double quotes loses them. Failures are shown through the
// session's prompter ("This program can not run independently", "File not
// found", "Target folder is not found", ...) and answer false.
bool LoadProject(EditorSession& session, std::string_view ProjectFile);

// The editor's start on a command text: an empty document, LoadProject,
// then the format copy noted, the undo store reset and WaveChanged cleared.
bool OpenProject(EditorSession& session, std::string_view ProjectFile);

// Writes every slide's track file (its range of the document; a silent
// slide's file is deleted) and its keys, then clears WaveChanged and sets
// TAEState = "1" in section "Dynamic" of the system's settings. Playback is
// stopped first. On a failure the message "Error Saving" says why and where
// the unsaved narration was kept (the work folder, which then stays after
// the editor closes); TAEState is not set and WaveChanged stays.
plx::Status SaveProject(EditorSession& session);

// The window is closing: when the narration changed, asks "The current
// waveform has changed." / "Do you wish to to save it?" (Yes, No, Cancel);
// Yes saves first (a failed save has said why and kept the unsaved narration
// in the work folder; it does not stop the closing). False for Cancel: the
// window stays open and nothing else happens. translate (when given) turns
// the question's text and caption into the window's language.
bool QueryClose(EditorSession& session,
                const std::function<std::string(const char*)>& translate = {});

}  // namespace audio::editor
