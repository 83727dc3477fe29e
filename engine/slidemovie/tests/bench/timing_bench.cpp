// The timing and the animation list of one slide of 200 effects (on click,
// with and after the previous one; entrances, colour emphasis and motion
// paths on boxes with and without text), as the slide loop asks for them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/slidemovie/timeline_animation_list.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/system_routines.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/settings/settings.h"

namespace {

// One slide is built outside the timing. Each iteration then asks GetTotalTiming for its timing,
// splits the Timeline at the slashes into state.ClickTimeList and builds the animation list on the
// same PublishState. The split comes first, so this iteration's click times are in place when the
// list is made.
constexpr int kEffects = 200;

void BM_TimingAndAnimationList(benchmark::State& st) {
  const plx::TempDir dir("timingbench");
  auto app = ppt::Application::Create();
  tsy::Engine().application = app;
  ppt::PresentationBuilder b(*app);
  b.Version("11.0").Slide();
  app->ActivePresentation()->SetFullName(dir.path() / "Bench.pptx");
  const int types[] = {ppt::msoAnimEffectFly, ppt::msoAnimEffectColorWave, ppt::msoAnimEffectCustom,
                       ppt::msoAnimEffectDarken, ppt::msoAnimEffectWipe};
  const int triggers[] = {ppt::msoAnimTriggerOnPageClick, ppt::msoAnimTriggerWithPrevious,
                          ppt::msoAnimTriggerAfterPrevious};
  for (int k = 0; k < kEffects; ++k) {
    // Forty boxes to a row, 15 points apart, so neighbours overlap: k = 85 is column 5 of row 2,
    // at (75, 120).
    b.Rect(k % 40 * 15, k / 40 * 60, 50, 40).Name("Shape " + std::to_string(k));
    if (k % 2 == 0) b.Text("One\rTwo");
    // Five types and three triggers share no factor, so all 15 pairs occur: k = 7 is a Custom
    // effect that starts with the previous one.
    b.Effect(types[k % 5], triggers[k % 3], ppt::msoAnimDirectionLeft);
    auto& e = *b.slide().TimeLine().MainSequence.list().back();
    if (types[k % 5] == ppt::msoAnimEffectCustom)
      e.AddBehavior(ppt::msoAnimTypeMotion).MotionEffect.Path = "M 0 0 C 1 1 2 2 3 3 L 4 4";
  }
  b.slide().Tags().Add("TIMELINE", "1/2/3/4/5/6/7/8/9/10");
  plx::MemorySettingsStore settings;
  tsy::PublishState state;
  state.settings = &settings;
  for (auto _ : st) {
    const tsy::SlideTiming timing = tsy::GetTotalTiming(state, b.slide());
    tsy::SplitString(timing.Timeline, "/", state.ClickTimeList);
    tsy::CreateTimeLineAnimationList(state, b.slide());
    benchmark::DoNotOptimize(state.AnimationList.data());
  }
  st.counters["entries"] = static_cast<double>(state.AnimationList.size());
  // Engine() outlives this function; without the reset its application would stay set for whatever
  // runs next.
  tsy::Engine() = tsy::EngineState{};
}
BENCHMARK(BM_TimingAndAnimationList)->Unit(benchmark::kMicrosecond);

}  // namespace
