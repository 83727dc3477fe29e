// How long a slide lasts and when its animation steps start.
//
// The start list has one entry per animation step: per effect of the slide's
// main sequence (2002 and later, plus at most two closing entries), or per
// legacy build step (97 and 2000). A step starts at the time the author
// clicked while rehearsing (slide tag TIMELINEEDIT, else TIMELINE, seconds
// joined by "/"), or, where no click was recorded, the setting
// MouseClickDelay (section "Options", default 5 seconds) after the step
// before. The step lengths of the tag TIMING ("|"-joined; every piece after
// the first is one length) stand in for the clicks when none are recorded or
// when the slide's own narration was exported.
//
// Every effect and every step keeps its entry: an effect whose timing cannot
// be read starts with the step before it, and a recorded click that is not a
// number (or is missing) is taken as an unrecorded one. Times are single
// precision, kept within [-kLongestTime, kLongestTime], and written with "."
// and up to seven significant digits, so that they read back to the same
// single-precision values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// The longest time, in seconds, a step time or a slide may take (about 11.5
// days): larger values in tags, settings or the timeline are cut to it.
inline constexpr float kLongestTime = 1'000'000.0f;

// The slide's duration and step times: Timeline, the start list joined by
// "/" ("" without steps); NextClick, on 2002 and later "0/" and the next-click
// times joined by "/" (entry j: the start of the first on-click or
// after-previous step after step j), on 97 and 2000 the same text as
// Timeline. Reads state.settings (MouseClickDelay, the silent duration) and
// state.EmbeddedNarrationExported; chooses the animation model from the
// version of the slide's application. Never throws.
SlideTiming GetTotalTiming(PublishState& state, ppt::Slide& slide);

// The slide's legacy build steps in animation order, one text per step:
// "1000" for a step on mouse click, else minus (its delay + 1) ("-3" for a
// delay of 2 s). The shapes and steps are those of GetAnimationOrder, so the
// two lists stay in step. Never throws.
std::vector<std::string> GetLegacyStepTimes(ppt::Slide& slide);

// ---- Time texts --------------------------------------------------------------

// The decimal number at the start of text (blanks before it skipped): sign,
// digits, one ".", an exponent; nullopt when there is none or it is not finite.
std::optional<double> LeadingNumber(std::string_view text);

// Whether the whole text, blanks around it aside, is one such number.
bool IsTimeText(std::string_view text);

// A time as the lists hold it: bounded to kLongestTime, "." as the decimal
// point, up to seven significant digits ("12.501", "0.5").
std::string TimeText(double seconds);

}  // namespace tsy
