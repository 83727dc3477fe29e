#include "engine/slidemovie/total_timing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/support/slide_helpers.h"
#include "engine/support/slide_timing.h"
#include "engine/support/system_routines.h"
#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace {

constexpr float kDefaultClickDelay = 5;
constexpr std::string_view kTimelineEditTag = plx::names::tag::kTimelineEdit;
constexpr std::string_view kTimelineTag = plx::names::tag::kTimeline;
constexpr std::string_view kTimingTag = "TIMING";
// A legacy step that waits for a mouse click.
constexpr std::string_view kOnClickStep = "1000";
// An effect longer than this plays "until the end"; it counts as 2 seconds.
constexpr double kEndlessEffect = 500000;
constexpr float kEndlessEffectCounts = 2;

// The decimal number at the start of text and where it ends.
std::pair<std::optional<double>, std::size_t> ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return {std::nullopt, 0};
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() > 0) end = i;
  }
  std::string_view number = text.substr(start, end - start);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return {std::nullopt, 0};
  return {value, end};
}

float Bounded(double seconds) {
  if (std::isnan(seconds)) return 0;
  return static_cast<float>(
      std::clamp(seconds, -static_cast<double>(kLongestTime), static_cast<double>(kLongestTime)));
}

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

std::string What(const std::exception& e) { return e.what(); }

// The seconds allowed for a click without a recorded time.
float ClickDelay(plx::SettingsStore& settings) {
  std::string text;
  try {
    text = settings.GetSetting(plx::names::kApp, plx::names::section::kOptions,
                               plx::names::key::kMouseClickDelay, "5");
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "cannot read MouseClickDelay", What(e));
  }
  const std::optional<double> delay = LeadingNumber(text);
  if (!delay || *delay < 0) {
    plx::Trace("GetTotalTiming: ", "MouseClickDelay is not a usable number, 5 taken", text);
    return kDefaultClickDelay;
  }
  return Bounded(*delay);
}

// The recorded click times: TIMELINEEDIT, else TIMELINE, then the TIMING
// lengths added up when no click is recorded or the narration was exported.
std::string RecordedTimeline(ppt::Slide& slide, bool narrationExported) {
  std::string timeline = ppt::GetTag(slide, kTimelineEditTag);
  Log("GetTotalTiming: TIMELINEEDIT: " + timeline);
  if (timeline.empty()) {
    timeline = ppt::GetTag(slide, kTimelineTag);
    Log("GetTotalTiming: TIMELINE: " + timeline);
  }
  const std::string timing = ppt::GetTag(slide, kTimingTag);
  if ((timeline.empty() || narrationExported) && !plx::Trim(timing).empty()) {
    std::vector<std::string> pieces;
    SplitString(timing, "|", pieces);
    double sum = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      sum = Bounded(sum + LeadingNumber(pieces[i]).value_or(0));
      if (!timeline.empty()) timeline += "/";
      timeline += TimeText(sum);
    }
  }
  return timeline;
}

// What the walk needs of one effect's timing.
struct EffectTimes {
  float delay = 0;
  float length = 0;  // an endless effect counts as 2 seconds
  int trigger = 0;
};

std::optional<EffectTimes> ReadEffectTimes(const ppt::Sequence& sequence, int i) {
  try {
    const ppt::Timing& timing = sequence.Item(i)->Timing();
    const float length =
        timing.Duration > kEndlessEffect ? kEndlessEffectCounts : Bounded(timing.Duration);
    return EffectTimes{Bounded(timing.TriggerDelayTime), length, timing.TriggerType};
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "effect " + std::to_string(i) + " has no readable timing",
               What(e));
    return std::nullopt;
  }
}

// Whether the effect's after-effect needs one more click (dim, or hide on the
// next click); false when it cannot be read.
bool WantsClosingClick(const ppt::Sequence& sequence, int i) {
  try {
    const int after = sequence.Item(i)->EffectInformation().AfterEffect;
    return after == ppt::msoAnimAfterEffectDim || after == ppt::msoAnimAfterEffectHideOnNextClick;
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "cannot read the last effect's after-effect", What(e));
    return false;
  }
}

std::string Joined(const std::vector<float>& times) {
  std::string text;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i > 0) text += "/";
    text += TimeText(times[i]);
  }
  return text;
}

// The start list S and next-click list B of the 2002 main sequence.
class MainSequenceWalk {
 public:
  MainSequenceWalk(float clickDelay, std::optional<std::vector<std::string>> recorded)
      : mcd_(clickDelay), recorded_(std::move(recorded)) {}

  void Effect(int i, const std::optional<EffectTimes>& e) {
    if (!e) {
      // Starts with the step before; d and the clicks used stay as they are.
      starts_.push_back(t_);
      previous_ = EffectTimes{};
      return;
    }
    switch (e->trigger) {
      case ppt::msoAnimTriggerNone:
        starts_.push_back(0);
        break;
      case ppt::msoAnimTriggerOnPageClick:
        starts_.push_back(OnClickStart(e->delay));
        d_ = Bounded(e->delay + e->length);
        t_ = starts_.back();
        break;
      case ppt::msoAnimTriggerWithPrevious:
        starts_.push_back(Bounded(e->delay + t_));
        if (d_ < e->delay + e->length) {
          plx::Trace("GetTotalTiming: Max duration changed - " + plx::SingleToText(d_));
          d_ = Bounded(e->delay + e->length);
        }
        break;
      case ppt::msoAnimTriggerAfterPrevious:
        if (i == 1) {
          starts_.push_back(e->delay);
        } else {
          starts_.push_back(Bounded(e->delay + t_ + d_));
          t_ = Bounded(t_ + previous_.delay + previous_.length);
        }
        d_ = Bounded(e->delay + e->length);
        break;
      default:
        // Not a trigger of the main sequence: the step starts with the one before.
        starts_.push_back(t_);
        break;
    }
    previous_ = *e;
    if (e->trigger == ppt::msoAnimTriggerOnPageClick ||
        e->trigger == ppt::msoAnimTriggerAfterPrevious)
      PadNextClicks();
  }

  // The closing entries: one click more after a last step that does not wait
  // for a click, and one for a last after-effect that waits for the next click.
  void Close(int count, std::optional<int> lastTrigger, bool closingClick) {
    if (count >= 1 && lastTrigger && *lastTrigger != ppt::msoAnimTriggerOnPageClick) {
      starts_.push_back(Bounded(starts_.back() + mcd_));
      PadNextClicks();
    }
    if (starts_.empty()) return;
    t_ = starts_.back();
    if (closingClick) {
      // The click that dims or hides the last step: the last recorded click
      // when the record reaches that far.
      if (recorded_ && recorded_->size() >= static_cast<std::size_t>(count)) {
        const std::optional<double> last = LeadingNumber(recorded_->back());
        t_ = last ? Bounded(*last) : Bounded(t_ + mcd_);
      } else {
        t_ = Bounded(t_ + mcd_);
      }
      starts_.push_back(t_);
      nextClicks_.push_back(t_);
    }
  }

  float t() const { return t_; }
  const std::vector<float>& starts() const { return starts_; }
  const std::vector<float>& nextClicks() const { return nextClicks_; }

 private:
  float OnClickStart(float delay) {
    ++k_;
    if (!recorded_) return Bounded(t_ + d_ + mcd_);
    if (static_cast<std::size_t>(k_) >= recorded_->size()) return Bounded(t_ + mcd_);
    const std::optional<double> click = LeadingNumber((*recorded_)[k_]);
    if (!click) return Bounded(t_ + mcd_);
    if (static_cast<float>(*click) < t_) return Bounded(t_ + 1);
    return Bounded(static_cast<double>(delay) + *click);
  }

  void PadNextClicks() {
    if (starts_.size() < 2) return;
    while (nextClicks_.size() + 1 < starts_.size()) nextClicks_.push_back(starts_.back());
  }

  float mcd_;
  std::optional<std::vector<std::string>> recorded_;
  std::vector<float> starts_, nextClicks_;
  float t_ = 0, d_ = 0;
  int k_ = -1;
  EffectTimes previous_;
};

// The 2002 model: the start list from the main sequence.
float TimelineStarts(ppt::Slide& slide, float mcd,
                     const std::optional<std::vector<std::string>>& recorded, SlideTiming& out) {
  MainSequenceWalk walk(mcd, recorded);
  int count = 0;
  const ppt::Sequence* sequence = nullptr;
  try {
    sequence = &slide.TimeLine().MainSequence;
    count = sequence->Count();
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "cannot read the main sequence", What(e));
  }
  std::optional<int> lastTrigger;
  for (int i = 1; i <= count; ++i) {
    const std::optional<EffectTimes> times = ReadEffectTimes(*sequence, i);
    walk.Effect(i, times);
    lastTrigger = times ? std::optional<int>(times->trigger) : std::nullopt;
  }
  walk.Close(count, lastTrigger, count >= 1 && WantsClosingClick(*sequence, count));
  out.Timeline = Joined(walk.starts());
  out.NextClick = "0/" + Joined(walk.nextClicks());
  return walk.t();
}

// A recorded click of the legacy model; 0 (no recorded time) when it is not
// a number or lies before the slide's start.
float RecordedClick(std::string_view text) {
  const std::optional<double> click = LeadingNumber(text);
  if (!click || *click < 0) {
    if (!text.empty()) plx::Trace("GetTotalTiming: ", "recorded click is not a time", text);
    return 0;
  }
  return Bounded(*click);
}

// The 97/2000 model: the start list from the legacy build steps.
float LegacyStarts(ppt::Slide& slide, float mcd,
                   const std::optional<std::vector<std::string>>& recorded, SlideTiming& out) {
  std::vector<float> starts;
  std::size_t j = 0;
  for (const std::string& step : GetLegacyStepTimes(slide)) {
    if (step != kOnClickStep) {
      starts.push_back(Bounded(LeadingNumber(step).value_or(0)));
    } else if (recorded && j < recorded->size()) {
      starts.push_back(RecordedClick((*recorded)[j++]));
    } else {
      starts.push_back(0);
    }
  }
  // Automatic steps (minus their delay + 1) start their delay plus half a
  // second after the step before; clicks without a recorded time one click
  // delay after it; recorded clicks stay.
  float t = 0;
  for (float& v : starts) {
    if (v < 0) {
      v = Bounded(t + (-v - 1) + 0.5f);
    } else if (v == 0) {
      t = Bounded(t + mcd);
      v = t;
    }
    t = v;
  }
  for (std::size_t m = 1; m < starts.size(); ++m) {
    if (starts[m] == 0 && starts[m - 1] > 0) starts[m] = Bounded(starts[m - 1] + mcd);
  }
  out.Timeline = Joined(starts);
  out.NextClick = out.Timeline;
  return t;
}

bool TimelineModel(ppt::Slide& slide) {
  try {
    const ppt::Application* app = slide.Owner().Parent();
    return app != nullptr && IsXPOrLater(*app, nullptr);
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "cannot read the version, legacy animation taken", What(e));
    return false;
  }
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) { return ReadNumber(text).first; }

bool IsTimeText(std::string_view text) {
  const auto [value, end] = ReadNumber(text);
  return value && plx::Trim(text.substr(end)).empty();
}

std::string TimeText(double seconds) { return plx::SingleToText(Bounded(seconds)); }

std::vector<std::string> GetLegacyStepTimes(ppt::Slide& slide) {
  std::vector<std::string> steps;
  const std::optional<std::vector<BuildStep>> order = GetAnimationOrder(slide);
  if (!order) return steps;
  steps.reserve(order->size());
  for (const BuildStep& step : *order) {
    const double delay = std::isnan(step.advanceTime)
                             ? 0.0
                             : std::clamp(step.advanceTime, 0.0, static_cast<double>(kLongestTime));
    steps.push_back(step.onClick ? std::string(kOnClickStep) : TimeText(-(delay + 1)));
  }
  return steps;
}

SlideTiming GetTotalTiming(PublishState& state, ppt::Slide& slide) {
  SlideTiming out;
  plx::SettingsStore& settings = *state.settings;
  const float mcd = ClickDelay(settings);
  const std::string timeline = RecordedTimeline(slide, state.EmbeddedNarrationExported);
  std::optional<std::vector<std::string>> recorded;
  if (!timeline.empty()) SplitString(timeline, "/", recorded.emplace());

  const float t = TimelineModel(slide) ? TimelineStarts(slide, mcd, recorded, out)
                                       : LegacyStarts(slide, mcd, recorded, out);

  bool narrated = false;
  float slideTime = 0;
  try {
    slideTime = Bounded(LeadingNumber(GetSlideTime(slide, narrated, settings)).value_or(0));
  } catch (const std::exception& e) {
    plx::Trace("GetTotalTiming: ", "cannot read the slide time", What(e));
  }
  out.Duration = narrated || slideTime >= t ? slideTime : Bounded(t + mcd);
  return out;
}

}  // namespace tsy
