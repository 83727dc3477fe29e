// The scripts a slide movie carries for the presentation player, which loads
// every slide movie into a clip of its own (the slide movie's _parent):
//
//   frame 0   var Tessaly_SlideVersion = "4.1";
//   frame 0   var Tessaly_SlideFramerate = <setting FrameRate>;
//   frame 0   the first-frame block: once (Tessaly_SlideIsLoaded), it stops the
//             movie with playerStop() when _parent.tsySlideStopBeforePlay is true
//   frame 1   _parent.tsySlideEvent("start");
//   frame F   _parent.tsySlideEvent("finish");   F = CLng(duration × frame rate)
//
// and, on normal slides, the web-object scripts (frame 1 or the step's
// frame) and the pop-quiz script. All of them only when SwfCompression is 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/support/publish_state.h"

namespace rendivex {
class IConversionModule;
}

namespace tsy {

inline constexpr std::string_view kSlideMovieVersion = "4.1";

std::string SlideVersionScript();
// "var Tessaly_SlideFramerate = " + value + ";".
std::string SlideFramerateScript(std::string_view value);
// The eight lines of the first-frame block, each ended by CR LF.
std::string FirstFrameBlock();
// "_parent.tsySlideEvent(\"<event>\");" for "start" and "finish".
std::string SlideEventScript(std::string_view event);

// The setting "FrameRate" (section "Options", default "15") as script 2
// writes it: unchanged when it is a plain decimal number, else "15" (traced),
// so that no setting can put code into a movie.
std::string FrameRateSettingText(plx::SettingsStore& settings);

// A time on the timeline as a frame: Int (towards minus infinity) of
// seconds × frame rate, kept within 0 … INT_MAX.
int FloorFrame(double frames);
// The frame of the "finish" event: CLng(duration × frame rate) in single
// precision (halves to even), at least 0.
int FinishFrame(float duration, int frameRate);

// Adds scripts 1 to 4 (frames 0, 0, 0, 1) when state.SwfCompression is 1,
// writing "Adding actionscript: First frame." to the trace log first.
void AddFirstFrameScripts(rendivex::IConversionModule& module, const PublishState& state);
// Adds the "finish" event at frame when state.SwfCompression is 1.
void AddFinishScript(rendivex::IConversionModule& module, const PublishState& state, int frame);

// The frame of a slide's pop-quiz script: 7 when the tag POP_QUIZ_EVENT_TIME
// is "0"; else, for a slide time T (seconds, as text) above 0.5,
// Int((T − 0.5) × frame rate); else 7.
int PopQuizFrame(std::string_view eventTimeTag, std::string_view slideTime, int frameRate);

}  // namespace tsy
