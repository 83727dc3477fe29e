/*
 * Decides which of a slide's sprites show from the first frame and writes the slide's animation
 * steps, with their after-effects and scripts, to the writer's timeline. ApplyAnimationList first
 * tidies the shared AnimationList in the publish state, then has one AnimationPass work out the
 * starting sprites, show them and walk the steps. The starting sprites must come first, because
 * for 2002 and later that stage also fills the list that the walk reads. Sprites are matched by
 * name against SpriteTable throughout, and names without a row are skipped. Calls to the writer
 * and the effects run under Guarded one by one, so one failure does not end the pass.
 */
#include "engine/slidemovie/animation_list.h"

#include <algorithm>
#include <regex>

#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/support/trace_log.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace {

void Log(const std::string& line) {
  if (gTraceToFile) WriteTraceLog(line, false);
}

// "~name~": the step builds the paragraph sprites of the shape named name.
bool IsParagraphForm(std::string_view sprite) {
  // The length test keeps a lone "~" from counting as both the opening and the closing mark.
  return sprite.size() >= 2 && sprite.front() == '~' && sprite.back() == '~';
}

// The shape's name without the paragraph marks: "~Title~" gives "Title", and "Title" comes back
// unchanged.
std::string BaseName(std::string_view sprite) {
  return std::string(IsParagraphForm(sprite) ? sprite.substr(1, sprite.size() - 2) : sprite);
}

// Paragraphs count from 1, so paragraph 2 of "Title" is "Titleparagraph2". StartVisible and
// Targets both build names here and must keep agreeing with the names in SpriteTable.
std::string ParagraphSprite(const std::string& base, int k) {
  return base + "paragraph" + std::to_string(k);
}

// Takes out every copy, not just the first: StartVisible can put a name in the list twice.
void RemoveAll(std::vector<std::string>& list, const std::string& name) {
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// The step's time on the timeline in single precision, as a frame.
int StepFrame(float seconds, int frameRate) {
  return FloorFrame(seconds * static_cast<float>(frameRate));
}

// One walk over the slide's list with the slide's writer.
class AnimationPass {
 public:
  // The active module is dereferenced here, so the caller must have checked that it is not null.
  AnimationPass(PublishState& state, AnimationEffects& effects, ppt::Application* application)
      : state_(state),
        effects_(effects),
        module_(*state.ActiveConversionModule),
        context_{module_,      state.SpriteTable, state.MovieFrameRate,
                 gTraceToFile, application,       state.prompter} {}

  // The sprites to show from the first frame; completes the SpriteTable.
  std::vector<std::string> StartVisible(bool xpOrLater, ppt::Slide& slide,
                                        SlideTimingAndMasters& core) {
    std::vector<std::string> visible;
    // Every row begins as visible; the steps examined below then take out the sprites that must
    // wait for their entrance.
    for (SpriteRecord& row : state_.SpriteTable) {
      Log("Make sprite visible: " + row.name);
      visible.push_back(row.name);
      row.currentX = row.x;
      row.currentY = row.y;
      row.state = 1;
    }
    if (!xpOrLater) {
      // Every 97/2000 step is an entrance.
      for (const AnimationStep& step : state_.AnimationList) {
        // The order of the steps does not matter here, since each one can only remove its sprite.
        if (!step.sprite.empty() && IsSpriteInTable(state_, step.sprite))
          RemoveAll(visible, step.sprite);
      }
      return visible;
    }
    // This fills AnimationList, so it has to run before the loop below and before the caller tests
    // whether the list is empty.
    Guarded([&] { core.CreateTimeLineAnimationList(state_, slide); });
    // Backwards, so that a sprite's first step decides.
    for (auto it = state_.AnimationList.rbegin(); it != state_.AnimationList.rend(); ++it) {
      const AnimationStep& step = *it;
      if (step.sprite.empty()) continue;
      plx::Trace("Sprite list> " + step.sprite);
      plx::Trace("Effect list> " + step.effect);
      // Adding the name again undoes a removal by a later step. With "Fly" then "Fly~" on one
      // sprite, the walk meets "Fly~" first and adds a second copy, then "Fly" removes both, so
      // the sprite waits. In the opposite order "Fly" removes it and "Fly~" puts it back, so it
      // shows from the start.
      if (StartsVisible(step.effect)) {
        visible.push_back(step.sprite);
        continue;
      }
      const std::string rest =
          ", " + step.effect + ", " + step.time + ", " + std::to_string(step.paragraphCount);
      if (!IsParagraphForm(step.sprite)) {
        plx::Trace("Hide sprite> " + step.sprite + rest, false);
        if (IsSpriteInTable(state_, step.sprite)) RemoveAll(visible, step.sprite);
      }
      // Paragraph sprites wait along with their shape, and in the "~name~" form they are the only
      // ones that do.
      const std::string base = BaseName(step.sprite);
      for (int k = 1; k <= step.paragraphCount; ++k) {
        const std::string name = ParagraphSprite(base, k);
        plx::Trace("Hide sprite> " + name + rest, false);
        if (IsSpriteInTable(state_, name)) RemoveAll(visible, name);
      }
    }
    return visible;
  }

  void MakeVisible(const std::vector<std::string>& visible) {
    for (const std::string& name : visible) {
      // StartVisible adds step names without looking them up, so names that have no row, such as a
      // "~name~" form, are dropped here.
      if (!IsSpriteInTable(state_, name)) continue;
      Guarded([&] { module_.Animate(name, rendivex::kPropX, 0, 0, 0, 1, 1); });
      Log("Animate sprites to be made visible: " + name);
    }
  }

  void Walk() {
    const auto& steps = state_.AnimationList;
    for (size_t g = 0; g < steps.size(); ++g) {
      const AnimationStep& step = steps[g];
      const float t = plx::ToSingle(plx::Val(step.time));
      // Looked up for the first step too, although the value is then only logged; a missing entry
      // is therefore reported even at g = 0.
      const std::optional<float> next = NextClick(g);
      Log("Click time: " + plx::SingleToText(t) + " next click time" +
          (next ? plx::SingleToText(*next) : std::string()));
      // The previous step's after-effect is placed before this step plays, at entry g of
      // NextClickList: at g = 1, step 0 dims or hides at entry 1. Without a usable time that
      // after-effect is left out. The last step has no successor in this loop, so LastAfterEffect
      // handles it.
      if (g > 0 && next) AfterEffect(steps[g - 1], StepFrame(*next, state_.MovieFrameRate), true);
      PlayStep(step, StepFrame(t, state_.MovieFrameRate));
      if (!step.script.empty() && state_.SwfCompression == 1) {
        Guarded([&] {
          module_.AddTimelineScript(StepFrame(t, state_.MovieFrameRate), step.script);
          ReadLastError();
        });
      }
    }
    LastAfterEffect();
  }

 private:
  // Effects whose sprite must already be on screen when they begin. A '~' anywhere in the name
  // marks a step that PlayStep plays with isEntrance false; any effect not matched here counts as
  // an entrance.
  static bool StartsVisible(const std::string& effect) {
    return effect == "Not Supported" || effect == "Hide" ||
           effect.find_first_of('~') != std::string::npos ||
           effect.find("Motion") != std::string::npos ||
           effect.find("Emphasis") != std::string::npos;
  }

  // The next-click time of step g (0-based), or nullopt (reported) when the
  // list has none or it is no number.
  std::optional<float> NextClick(size_t g) const {
    if (g >= state_.NextClickList.size()) {
      ReportCreateError(9, "Subscript out of range");
      return std::nullopt;
    }
    const std::optional<float> v = SingleOf(state_.NextClickList[g]);
    if (!v) ReportCreateError(13, "Type mismatch");
    return v;
  }

  // The sprites a step acts on: the shape's own sprite, unless the step has the "~name~" form,
  // followed by its paragraphs. With paragraphCount 2, "Body" gives Body, Bodyparagraph1 and
  // Bodyparagraph2, while "~Body~" gives only the two paragraphs. The result may be empty, and
  // Play then does nothing.
  std::vector<std::string> Targets(const AnimationStep& step) const {
    std::vector<std::string> targets;
    if (!IsParagraphForm(step.sprite) && IsSpriteInTable(state_, step.sprite)) {
      targets.push_back(step.sprite);
    }
    const std::string base = BaseName(step.sprite);
    for (int k = 1; k <= step.paragraphCount; ++k) {
      std::string name = ParagraphSprite(base, k);
      if (IsSpriteInTable(state_, name)) targets.push_back(std::move(name));
    }
    return targets;
  }

  // Fetches the writer's last error text and drops it; nothing is reported from here.
  void ReadLastError() {
    std::string ignored;
    module_.GetLastError(&ignored);
  }

  // Plays one effect on every target; the frames where they end.
  std::vector<int> Play(const std::vector<std::string>& targets, SpriteAnimation animation) {
    std::vector<int> ends;
    for (const std::string& target : targets) {
      animation.sprite = target;
      Guarded([&] { ends.push_back(effects_.ApplySpriteAnimation(context_, animation)); });
    }
    return ends;
  }

  void PlayStep(const AnimationStep& step, int frame) {
    SpriteAnimation a;
    a.effect = step.effect;
    // The mark is only a flag for this code, so "Fly~" reaches the effects as "Fly" with
    // isEntrance false.
    if (!a.effect.empty() && a.effect.back() == '~') a.effect.pop_back();
    a.startFrame = frame;
    a.isEntrance = step.effect.find('~') == std::string::npos;
    a.duration = step.speed;
    a.hideAfter = step.afterEffect == 2;
    a.parameter = step.parameter;
    const std::vector<std::string> targets = Targets(step);
    const std::vector<int> ends = Play(targets, a);
    Guarded([&] { ReadLastError(); });
    // Hide after the step: the targets go where their effect ends (an effect
    // without end never does).
    if (step.afterEffect == 2 && step.speed >= 0) {
      for (size_t i = 0; i < ends.size() && i < targets.size(); ++i) {
        Play({targets[i]}, Hide(ends[i], 1.0f, ""));
      }
    }
  }

  // The sprite name stays unset because Play fills it in for each target. AfterEffect also uses
  // this as the base for "Dim", replacing the effect name.
  static SpriteAnimation Hide(int frame, float duration, std::string parameter) {
    SpriteAnimation a;
    a.effect = "Hide";
    a.startFrame = frame;
    a.isEntrance = true;
    a.duration = duration;
    a.parameter = std::move(parameter);
    return a;
  }

  // After-effects 1 (dim) and 3 (hide on the next click) of a step at frame.
  void AfterEffect(const AnimationStep& step, int frame, bool stepDuration) {
    // After-effect 2 matches neither branch because PlayStep has already handled it. Walk passes
    // stepDuration true, so the hide takes the step's own speed and parameter; the last step's
    // hide uses 1.0 and no parameter.
    if (step.afterEffect == 3) {
      Play(Targets(step),
           stepDuration ? Hide(frame, step.speed, step.parameter) : Hide(frame, 1.0f, ""));
    } else if (step.afterEffect == 1) {
      // The dim colour travels as decimal text in the parameter field.
      SpriteAnimation dim = Hide(frame, 1.0f, std::to_string(step.dimColor));
      dim.effect = "Dim";
      Play(Targets(step), dim);
      Guarded([&] { ReadLastError(); });
    }
  }

  // The last step's after-effect at the click after it, or 5 seconds after
  // the step when no further click is recorded (or it is no number).
  void LastAfterEffect() {
    const auto& steps = state_.AnimationList;
    if (steps.empty()) return;
    const size_t n = steps.size();
    float T = plx::ToSingle(plx::Val(steps[n - 1].time));
    std::optional<float> click;
    // With 3 steps this reads the fourth entry, index 3. Text that is no number falls back
    // silently, unlike in NextClick: a last step at 7.5 s then gets its after-effect at 12.5 s,
    // frame 375 at 30 frames a second.
    if (state_.ClickTimeList.size() > n) click = SingleOf(state_.ClickTimeList[n]);
    T = click ? *click : T + 5;
    AfterEffect(steps[n - 1], StepFrame(T, state_.MovieFrameRate), false);
  }

  PublishState& state_;
  AnimationEffects& effects_;
  // Must stay declared before context_, whose initialiser reads it; members are initialised in
  // declaration order.
  rendivex::IConversionModule& module_;
  EffectContext context_;
};

}  // namespace

bool IsSpriteInTable(const PublishState& state, std::string_view name) {
  // The comparison is exact, including case, and scans the table on each call.
  return std::any_of(state.SpriteTable.begin(), state.SpriteTable.end(),
                     [&](const SpriteRecord& row) { return row.name == name; });
}

std::optional<float> SingleOf(std::string_view text) {
  // The whole text must match: "12.", ".5" and " 1e3 " pass, while "", "." and "1,5" do not.
  // Checking first matters because the conversion below is reached only with text known to be a
  // number.
  static const std::regex kNumber(R"(\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?\s*)");
  const std::string s(text);
  if (!std::regex_match(s, kNumber)) return std::nullopt;
  return plx::ToSingle(plx::Val(s));
}

void PrepareLegacyAnimationList(PublishState& state,
                                const std::optional<std::vector<BuildStep>>& order) {
  Log("Found: PPT 97/2000");
  // Cleared even when there is no order, so shapes from an earlier slide do not linger.
  state.BuildOrderList.clear();
  if (!order) return;
  for (const BuildStep& b : *order) {
    // One shape and one placeholder are appended per build step, in the same order.
    state.BuildOrderList.push_back(b.shape);
    AnimationStep placeholder;
    placeholder.speed = -2;
    placeholder.afterEffect = b.afterEffect;
    placeholder.dimColor = b.dimColor;
    state.AnimationList.push_back(std::move(placeholder));
  }
}

void AddTimingSprite(PublishState& state, const std::string& name, float duration) {
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  Guarded([&] { m.BeginSprite(name, 0, 0, 100, 100, 1000, 0); });
  Guarded([&] { m.EndSprite(); });
  Guarded([&] {
    // The end is rounded while step starts are cut down: at 30 frames a second 9.52 s is 285.6
    // frames, so the move lands on frame 286 where a step at that time would start on 285.
    m.Animate(name, rendivex::kPropX, 0, 0, FinishFrame(duration, state.MovieFrameRate), 1, 1);
  });
}

bool ApplyAnimationList(PublishState& state, ppt::Slide& slide, const SlideLoopNeighbours& n,
                        bool xpOrLater, float duration) {
  // Checked before the pass is built, since its constructor dereferences the module. False here
  // means only that no "Dummy" sprite was added, the same answer as after a normal walk.
  if (!state.ActiveConversionModule) return false;
  // 1. Tidy: the 2002+ list is built afresh; a 97/2000 build step that got no
  // sprite is dropped (with its own after-effect and dim colour).
  auto& list = state.AnimationList;
  if (xpOrLater) {
    list.clear();
  } else {
    std::erase_if(list, [](const AnimationStep& s) { return s.sprite.empty(); });
  }
  // Stays null when the slide has no parent or reading it fails; the pass is built either way.
  ppt::Application* application = ReadOr<ppt::Application*>(nullptr, [&] {
    ppt::Presentation* owner = slide.Parent();
    return owner ? owner->Parent() : nullptr;
  });
  AnimationPass pass(state, n.effects, application);
  pass.MakeVisible(pass.StartVisible(xpOrLater, slide, n.core));
  // Tested only now because StartVisible may just have filled the list, which this reference sees.
  if (list.empty()) {
    AddTimingSprite(state, "Dummy", duration);
    return true;
  }
  pass.Walk();
  return false;
}

}  // namespace tsy
