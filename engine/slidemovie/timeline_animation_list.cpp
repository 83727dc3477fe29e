#include "engine/slidemovie/timeline_animation_list.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "engine/slidemovie/effect_names.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace {

// A longer effect plays until the slide ends.
constexpr double kEndlessDuration = 1e10;
constexpr float kNoEnd = -1;
constexpr std::string_view kNotSupported = "Not Supported";

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

// The trace line of a failing step: "…: Error#<number>. <description>."
void LogFailure(std::int32_t number, const std::string& description) {
  Log("CreateTimeLineAnimationList: Error#" + plx::IntToText(number) + ". " + description + ".");
}

void LogCurrentFailure() {
  try {
    throw;
  } catch (const ppt::ComError& e) {
    LogFailure(e.number(), e.description());
  } catch (const std::exception& e) {
    LogFailure(ppt::kErrFail, e.what());
  } catch (...) {
    LogFailure(ppt::kErrFail, "Unknown error");
  }
}

// A read whose failure is passed over without a word.
template <class Read>
auto Quietly(Read&& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (...) {
    return std::nullopt;
  }
}

// A read whose failure is written to the trace log unless quiet.
template <class Read>
auto Reported(bool quiet, Read&& read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (...) {
    if (!quiet) LogCurrentFailure();
    return std::nullopt;
  }
}

// The number of paragraphs the shape's text has; 0 without text.
int ParagraphCount(ppt::Shape& shape) {
  if (!shape.HasTextFrame()) return 0;
  const auto frame = shape.TextFrame();
  if (!frame->HasText()) return 0;
  return frame->TextRange().CountParagraphs();
}

// The shape's web-object call when it opens with its step (WOTRIGGER "0").
std::string StepScript(ppt::Shape& shape) {
  if (ppt::GetTag(shape, plx::names::tag::kWebObjectTrigger) != "0") return {};
  return Quietly([&] { return GetWebObjectScript(shape, false); }).value_or("");
}

// Sprite, script and paragraph count of the step.
void SetTarget(AnimationStep& step, ppt::Effect& effect, ppt::Shape& shape,
               const std::string& name) {
  // A whole-shape effect has no paragraph: asked first, so that the usual
  // case raises no error.
  const auto paragraph =
      Quietly([&] {
        return effect.IsParagraphEffect() ? std::optional(effect.Paragraph()) : std::nullopt;
      }).value_or(std::nullopt);
  if (paragraph) {
    step.sprite = name + "paragraph" + plx::IntToText(*paragraph);
    return;
  }
  const bool wholeText =
      Quietly([&] {
        const int level = shape.AnimationSettings().TextLevelEffect;
        return level == ppt::ppAnimateLevelNone || level == ppt::ppAnimateByAllLevels;
      }).value_or(false);
  if (wholeText) step.paragraphCount = Quietly([&] { return ParagraphCount(shape); }).value_or(0);
  const bool withBackground =
      Quietly([&] { return effect.EffectInformation().AnimateBackground; }).value_or(true);
  step.sprite = wholeText && step.paragraphCount >= 1 && !withBackground ? "~" + name + "~" : name;
  step.script = StepScript(shape);
}

float DurationOf(ppt::Effect& effect) {
  const auto duration = Quietly([&] { return effect.Timing().Duration; });
  if (!duration || std::isnan(*duration) || *duration > kEndlessDuration) return kNoEnd;
  return static_cast<float>(*duration);
}

// The effect type as a 16-bit number; 150 when it cannot be read.
int EffectTypeOf(ppt::Effect& effect) {
  const auto type = Reported(false, [&] { return effect.EffectType(); });
  if (!type || *type == -1) return kUnreadableEffectType;
  if (*type < std::numeric_limits<std::int16_t>::min() ||
      *type > std::numeric_limits<std::int16_t>::max()) {
    LogFailure(6, "Overflow");
    return kUnreadableEffectType;
  }
  return *type;
}

// The step of one effect, or nullopt for an effect without a named shape.
// spriteNames: the sprite name the builders gave each shape, by shape id (a
// second shape of one name has a name of its own).
std::optional<AnimationStep> StepOf(ppt::Effect& effect, ppt::Slide& slide,
                                    const std::map<std::int64_t, std::string>& spriteNames) {
  const ppt::ShapePtr shape = Quietly([&] { return effect.Shape(); }).value_or(nullptr);
  if (!shape) return std::nullopt;
  const std::string name = Quietly([&] { return shape->Name(); }).value_or("");
  if (name.empty()) return std::nullopt;

  AnimationStep step;
  const auto built = spriteNames.find(shape->Id());
  SetTarget(step, effect, *shape,
            built != spriteNames.end() ? built->second : plx::ReplaceAll(name, " ", "_"));
  step.speed = DurationOf(effect);

  const int type = EffectTypeOf(effect);
  step.effect = Reported(false, [&] {
                  return EffectName(effect, type);
                }).value_or(std::string(kNotSupported));
  const auto parameter =
      Reported(ParameterFailsQuietly(type), [&] { return EffectParameter(effect, type, slide); });
  if (parameter && *parameter) step.parameter = **parameter;
  if (const auto fixed = FixedDuration(type)) step.speed = *fixed;

  const bool quiet = LaterFieldsFailQuietly(type);
  if (effect.Exit) step.effect += "~";
  step.afterEffect =
      Reported(quiet, [&] { return effect.EffectInformation().AfterEffect; }).value_or(0);
  step.dimColor = Reported(quiet, [&] { return effect.EffectInformation().Dim.RGB; }).value_or(0);
  return step;
}

}  // namespace

void CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) {
  Log("CreateTimeLineAnimationList: Entry.");
  state.BuildOrderList.clear();
  state.AnimationList.clear();
  const ppt::Sequence* sequence =
      Quietly([&] { return &slide.TimeLine().MainSequence; }).value_or(nullptr);
  const int count = sequence ? sequence->Count() : 0;
  state.AnimationList.reserve(static_cast<std::size_t>(count));
  // An effect without an element of ClickTimeList starts at the last time known.
  std::string lastTime = "0";
  for (int i = 1; i <= count; ++i) {
    const auto index = static_cast<std::size_t>(i - 1);
    if (index < state.ClickTimeList.size()) {
      const std::string& element = state.ClickTimeList[index];
      if (IsTimeText(element)) {
        lastTime = element;
      } else if (const auto seconds = LeadingNumber(element)) {
        lastTime = TimeText(*seconds);
      }
    }
    const ppt::EffectPtr effect = Quietly([&] { return sequence->Item(i); }).value_or(nullptr);
    if (!effect) continue;
    std::optional<AnimationStep> step = StepOf(*effect, slide, state.SpriteNames);
    if (!step) continue;
    step->time = lastTime;
    state.AnimationList.push_back(std::move(*step));
  }
  Log("CreateTimeLineAnimationList: Exit.");
}

}  // namespace tsy
