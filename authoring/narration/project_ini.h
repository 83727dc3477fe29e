// The narration project file: what the desktop hands the narration editor for
// one presentation, and what the editor leaves in it when the author saves.
//
// A Windows INI text (UTF-8, CR LF lines). Section "Project": LamePath,
// LameSettings, PresentationName, TargetFolder (the narration folder, ending
// in "/"), SlideCount, BaseFrequency, BaseBits; the editor never writes it.
// One section per slide, "1" to SlideCount: SlideTitle, SlideTrack (a file
// name in TargetFolder), Duration (seconds; 0: the track's own length),
// ClickMarkerTimes and AutoMarkerTimes (seconds from the slide's start,
// joined by ","; empty or "*": none). The editor writes SlideTrack, Duration
// and the two marker lists back on every save.
//
// Times are written with "." and one to three decimals ("2.0", "2.5",
// "1.235"), whatever the locale, and read as the leading decimal number of
// their text with "." as the decimal point.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace authoring::narration {

inline constexpr std::string_view kProjectSection = "Project";

struct ProjectSlide {
  std::string title;
  std::string track;    // SlideTrack
  double duration = 0;  // seconds
  std::vector<double> clickTimes, autoTimes;
};

struct NarrationProject {
  std::string lamePath, lameSettings, presentationName;
  std::filesystem::path targetFolder;
  int baseFrequency = 0, baseBits = 0;
  std::vector<ProjectSlide> slides;
};

// A time as the project holds it: rounded to milliseconds, "." and one to
// three decimals ("2.0", "2.5", "1.235"); negative and non-finite times
// give "0.0".
std::string ProjectTimeText(double seconds);

// The file's text (CR LF lines). Line ends and control characters in titles
// and names become blanks, so every value reads back as one line.
std::string ProjectIniText(const NarrationProject& project);

// What a slide's section holds after the editor saved.
struct SlideResult {
  int number = 0;  // the section, 1 to the slide count
  std::string track;
  std::optional<double> duration;  // nullopt: missing or not a time of 0 or more
  std::vector<double> clickTimes, autoTimes;
  // What could not be read: "Duration "abc"", "ClickMarkerTimes "x"".
  std::vector<std::string> unreadable;
};

// The slide sections 1 to slideCount of a project text. A list's parts that
// are not times of 0 or more are left out and named in unreadable; an empty
// part is 0, as the editor reads it.
std::vector<SlideResult> ReadProjectSlides(std::string_view text, int slideCount);

}  // namespace authoring::narration
