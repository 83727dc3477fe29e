/*
 * Builds the script texts of a slide movie, adds the first-frame and finish scripts to the
 * writer's timeline, and converts times in seconds to the frames the scripts belong on. The add
 * functions do nothing unless state.SwfCompression is 1, so callers need not test it themselves.
 */
#include "engine/slidemovie/slide_scripts.h"

#include <algorithm>
#include <climits>
#include <regex>

#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace {
constexpr std::string_view kDefaultFrameRateSetting = "15";
}

std::string SlideVersionScript() {
  return "var Tessaly_SlideVersion = \"" + std::string(kSlideMovieVersion) + "\";";
}

std::string SlideFramerateScript(std::string_view value) {
  // The value lands in the script without quotes, so it must already be a checked number, as
  // FrameRateSettingText returns it.
  return "var Tessaly_SlideFramerate = " + std::string(value) + ";";
}

std::string FirstFrameBlock() {
  return "if (Tessaly_SlideIsLoaded != true) \r\n"
         "{ \r\n"
         "   var Tessaly_SlideIsLoaded = true;\r\n"
         "   if (_parent.tsySlideStopBeforePlay == true) \r\n"
         "   {\r\n"
         "     playerStop();\r\n"
         "   };\r\n"
         "}\r\n";
}

std::string SlideEventScript(std::string_view event) {
  return "_parent.tsySlideEvent(\"" + std::string(event) + "\");";
}

std::string FrameRateSettingText(plx::SettingsStore& settings) {
  // Accepts "29.97" and "-5"; "15fps", ".5" and an empty text fall back to the default.
  static const std::regex kNumber(R"(-?[0-9]+(\.[0-9]+)?)");
  std::string value = settings.GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                          plx::names::key::kFrameRate, kDefaultFrameRateSetting);
  // regex_match has to cover the whole text; a search would also let "15;x" through.
  if (!std::regex_match(value, kNumber)) {
    plx::Trace("Slide frame rate setting is no number; using " +
               std::string(kDefaultFrameRateSetting));
    value = kDefaultFrameRateSetting;
  }
  return value;
}

int FloorFrame(double frames) {
  const double f = plx::Int(frames);
  // Written as a negated comparison so that a NaN gives 0 as well.
  if (!(f > 0)) return 0;
  // Converting a double beyond the int range is undefined behaviour, so the limit is tested before
  // the cast.
  return f >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(f);
}

int FinishFrame(float duration, int frameRate) {
  // At 30 frames per second 9.5 s gives frame 285; a negative duration gives frame 0.
  return std::max(plx::CLng(duration * static_cast<float>(frameRate)), 0);
}

void AddFirstFrameScripts(rendivex::IConversionModule& module, const PublishState& state) {
  if (state.SwfCompression != 1) return;
  if (gTraceToFile) WriteTraceLog("Adding actionscript: First frame.", false);
  module.AddTimelineScript(0, SlideVersionScript());
  module.AddTimelineScript(0, SlideFramerateScript(FrameRateSettingText(*state.settings)));
  module.AddTimelineScript(0, FirstFrameBlock());
  module.AddTimelineScript(1, SlideEventScript("start"));
}

void AddFinishScript(rendivex::IConversionModule& module, const PublishState& state, int frame) {
  if (state.SwfCompression != 1) return;
  module.AddTimelineScript(frame, SlideEventScript("finish"));
}

int PopQuizFrame(std::string_view eventTimeTag, std::string_view slideTime, int frameRate) {
  constexpr int kEarly = 7;
  if (eventTimeTag == "0") return kEarly;
  const double t = plx::Val(slideTime);
  // At 30 frames per second a slide time of 3 s gives (3 − 0.5) × 30 = 75, half a second before
  // the end.
  if (t > 0.5) return FloorFrame((t - 0.5) * frameRate);
  return kEarly;
}

}  // namespace tsy
