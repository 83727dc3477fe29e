// The publish of one slide whose text box holds many paragraphs (1,000 to
// 100,000 short numbered lines), .pptx in, folder out: each paragraph and line
// of the shape is found through the model's index, so the time grows with the
// text's length, not its square or cube.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/publish/classes/ppt_conversion.h"
#include "engine/publish/outputs/archives.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;

class Form final : public tsy::PublishForm {
 public:
  // Points into the form, so the form must live until ConversionProcess has returned.
  plx::ProgressSink* Progress() override { return &progress; }
  plx::RecordingProgress progress;
};

void BM_PublishShapeOfManyParagraphs(benchmark::State& st) {
  plx::TempDir root;
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  // The last argument replaces values already set. HOME moves into the temporary folder, so what
  // is looked up or kept under it stays apart from the user's own files.
  setenv("PLX_DATA_DIR", PLX_DATA_BUILD_DIR, 1);
  setenv("HOME", root.path().c_str(), 1);
  std::string text;
  // A carriage return separates paragraphs and none precedes the first: 3 gives "1\r2\r3", exactly
  // three paragraphs.
  for (long i = 1; i <= st.range(0); ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
  const fs::path deck = root.path() / "long.pptx";
  {
    // Building and saving the deck happens before the timed loop, in an application of its own
    // that is released at the end of this block.
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    b.Slide().TextBox(50, 50, 600, 400, text);
    b.Build()->SaveAs(deck);
  }
  plx::MemorySettingsStore settings;
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastPublishedFolder", (root.path() / "out").string());
  settings.SaveSetting("Tessaly Plexivo", "Options", "PublishTitle", "Long");
  plx::ScriptedPrompter prompter;
  // Queued once, ahead of the loop, so further iterations would share these eight answers.
  for (int i = 0; i < 8; ++i) prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  for (auto _ : st) {
    // A fresh application for each iteration, so opening and reading the deck is part of the
    // measured time.
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    app->PresentationsOpen(deck);
    Form form;
    tsy::ConversionArguments a;
    a.NameTag = tsy::kConversionCallerValue;
    a.PublishTitle = "Long";
    a.PlayerTemplate = "Default";
    tsy::ConversionServices services;
    services.settings = &settings;
    services.prompter = &prompter;
    tsy::cPPTConversion conversion;
    conversion.SetServices(services);
    conversion.SetPPTInstance(app);
    conversion.ConversionProcess(a, &form);
    // Without this a publish that stopped early would be reported as a fast one.
    if (!conversion.LastOutcome().completed)
      st.SkipWithError(conversion.LastOutcome().failure.c_str());
  }
  st.counters["paragraphs"] = static_cast<double>(st.range(0));
}

// One iteration per size, so each figure is a single run.
BENCHMARK(BM_PublishShapeOfManyParagraphs)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
