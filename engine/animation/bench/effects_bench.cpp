// 1 000 effects on 200 sprites of a 720 × 540 point slide at 30 frames a
// second, 1 s each: the vocabulary cycled with a parameter each name reads,
// every 50th effect a bounce (20 bounce paths). Into the engine tests'
// recording writer (nothing kept), and into a real writer closed to a file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/animation/dispatch.h"
#include "engine/animation/sprite_table.h"
#include "engine/animation/tests/effect_parameters.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ui/scripted_prompter.h"
#include "swfwriter/conversion_module.h"

namespace {

namespace fs = std::filesystem;
using tsy::SpriteAnimation;

constexpr int kSprites = 200, kEffects = 1000;

using tsy::testing::ParameterFor;

// Builds the same list on each call, so both benchmarks apply identical work. Each of the 200
// sprites gets five effects.
std::vector<SpriteAnimation> Effects() {
  const std::vector<std::string_view> names = tsy::EffectNames();
  std::vector<SpriteAnimation> out;
  size_t next = 0;
  for (int i = 0; i < kEffects; ++i) {
    SpriteAnimation a;
    // Indexes 49, 99 and so on to 999 are set to Bounce. The name counter advances only for the
    // others, so these slots skip no name in the cycle.
    a.effect = i % 50 == 49 ? "Bounce" : std::string(names[next++ % names.size()]);
    a.sprite = "Sprite" + std::to_string(i % kSprites);
    // The five rounds start at frames 10, 50, 90, 130 and 170. One second is 30 frames, so a
    // sprite's effect can end before its next one starts 40 frames later.
    a.startFrame = 10 + (i / kSprites) * 40;
    // Entrances and exits alternate in pairs: 0 and 1 enter, 2 and 3 exit. Adding 200 to i keeps
    // the parity of i / 2, so a sprite gets the same kind in every round.
    a.isEntrance = (i / 2) % 2 == 0;
    a.duration = 1;
    a.parameter = ParameterFor(a.effect);
    out.push_back(std::move(a));
  }
  return out;
}

// Lays the sprites out in 20 columns and 10 rows. The last one starts at 10300, 7100 and is 400
// wide and high, so all fit the 11520 by 8640 movie.
tsy::SpriteTable Table() {
  tsy::SpriteTable table;
  for (int i = 0; i < kSprites; ++i) {
    tsy::SpriteRecord r;
    r.name = "Sprite" + std::to_string(i);
    r.x = r.currentX = static_cast<float>(800 + (i % 20) * 500);
    r.y = r.currentY = static_cast<float>(800 + (i / 20) * 700);
    r.width = r.height = 400;
    r.state = 1;
    table.push_back(r);
  }
  return table;
}

struct Slide {
  // Declared before deck, whose initialiser uses *app; members are initialised in declaration
  // order.
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck = ppt::PresentationBuilder(*app).Build();
  plx::ScriptedPrompter prompter;
};

void BM_EffectsIntoRecordingWriter(benchmark::State& state) {
  Slide slide;
  const auto effects = Effects();
  auto log = std::make_shared<tsy::testing::CallLog>();
  // Otherwise the log would grow with every iteration.
  log->keepCalls = false;
  tsy::testing::RecordingWriter writer(log, false);
  for (auto _ : state) {
    // Each iteration starts from a fresh table, so no sprite state carries over; building it is
    // part of the measured time.
    tsy::SpriteTable table = Table();
    const tsy::EffectContext context{writer, table, 30, false, slide.app.get(), &slide.prompter};
    for (const SpriteAnimation& a : effects) tsy::ApplySpriteAnimation(context, a);
    benchmark::DoNotOptimize(table);
  }
  state.counters["effects"] = kEffects;
}
BENCHMARK(BM_EffectsIntoRecordingWriter)->Unit(benchmark::kMillisecond);

void BM_EffectsIntoConversionModule(benchmark::State& state) {
  Slide slide;
  const auto effects = Effects();
  const fs::path dir =
      plx::MakeTempDir("animation-bench", fs::is_directory("/dev/shm") ? "/dev/shm" : "");
  const std::string file = (dir / "effects.swf").string();
  for (auto _ : state) {
    // A new writer per iteration writes the same file again, so opening, defining the sprites and
    // closing are all timed.
    rendivex::ConversionModule writer;
    writer.OpenSwf(file, 11520, 8640, 30, 1);
    tsy::SpriteTable table = Table();
    // r must stay a reference: its address minus table.data() gives the index, passed on as 1 to
    // 200.
    for (const tsy::SpriteRecord& r : table) {
      writer.BeginSprite(r.name, static_cast<int>(r.x), static_cast<int>(r.y), 400, 400,
                         1 + static_cast<int>(&r - table.data()), 0);
      writer.EndSprite();
    }
    const tsy::EffectContext context{writer, table, 30, false, slide.app.get(), &slide.prompter};
    for (const SpriteAnimation& a : effects) tsy::ApplySpriteAnimation(context, a);
    if (writer.CloseSwf() != rendivex::S_OK) state.SkipWithError("CloseSwf failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_EffectsIntoConversionModule)->Unit(benchmark::kMillisecond);

}  // namespace
