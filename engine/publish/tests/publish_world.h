// One publish set up for a test: a deck made with the builder and saved as a
// .pptx in a temporary folder, the settings in memory, a scripted prompter,
// a fake process runner (no browser is started), HOME pointed at the
// temporary folder (the trust file goes there), and the build tree's data
// folder.
#pragma once

#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/publish/classes/ppt_conversion.h"
#include "engine/publish/outputs/archives.h"
#include "engine/support/tests/movie_bytes.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy::publish_tests {

namespace fs = std::filesystem;

// A quiz package of the quiz product that a publish takes: a small movie as
// its assessment.swf at the top.
inline fs::path WriteQuizPackage(const fs::path& file) {
  const std::string movie = testing::FwsBytes();
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return {};
  zip_file_add(za, "assessment.swf", zip_source_buffer(za, movie.data(), movie.size(), 0), 0);
  zip_close(za);
  return file;
}

// The data folder the build tree assembles.
inline fs::path BuildDataFolder() { return PLX_DATA_BUILD_DIR; }

// Cancels at the n-th raise of AbortConversion (0: never); counts the raises.
class CancelAt final : public ConversionEvents {
 public:
  explicit CancelAt(int n) : n_(n) {}
  void AbortConversion(bool& Cancel) override {
    if (++raised == n_) Cancel = true;
  }
  int raised = 0;

 private:
  int n_;
};

class RecordingForm final : public PublishForm {
 public:
  plx::ProgressSink* Progress() override { return &progress; }
  void Hide() override { ++hidden; }
  plx::RecordingProgress progress;
  int hidden = 0;
};

struct PublishWorld {
  PublishWorld() {
    setenv("PLX_DATA_DIR", BuildDataFolder().c_str(), 1);
    if (const char* home = std::getenv("HOME")) oldHome = home;
    setenv("HOME", (root.path() / "home").c_str(), 1);
    fs::create_directories(root.path() / "home");
    app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    Engine().application = app;
    Set("LastPublishedFolder", (root.path() / "out").string());
    Set("PublishTitle", "Deck");
    args.NameTag = kConversionCallerValue;
    args.PublishTitle = "Deck";
    args.PlayerTemplate = "Default";
    services.settings = &settings;
    services.prompter = &prompter;
    services.runner = &runner;
  }
  ~PublishWorld() {
    if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
    Engine().application.reset();
    Engine().rememberedPublishFolder.clear();
  }

  // A deck of n slides, each with a coloured rectangle, saved as deck.pptx.
  ppt::Presentation& Deck(int slides = 3) {
    ppt::PresentationBuilder b(*app);
    for (int i = 0; i < slides; ++i) {
      b.Slide().Rect(100 + 40 * i, 100, 200, 120).Fill(0x0000FF << (8 * (i % 3)));
    }
    deck = b.Build();
    deck->SaveAs(root.path() / "deck.pptx");
    return *deck;
  }

  void Set(std::string_view key, std::string_view value) {
    settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }

  // Runs ConversionProcess with a listener that cancels at the n-th abort point.
  const ConversionOutcome& Publish(int cancelAt = 0) {
    conversion = std::make_shared<cPPTConversion>();
    conversion->SetServices(services);
    listener = std::make_shared<CancelAt>(cancelAt);
    conversion->Events().Advise(listener);
    app->AutomationSecurity = 2;
    conversion->SetPPTInstance(app);
    conversion->ConversionProcess(args, &form);
    return conversion->LastOutcome();
  }

  fs::path Output() const { return root.path() / "out" / "Deck"; }

  // Folders of a staging run left in the run's temporary folder or beside
  // the output folders (".<title>.new-…" in the folder the outputs go to).
  int StagingFolders() const {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(plx::RunTempDir(), ec))
      if (e.path().filename().string().starts_with("px0")) ++n;
    for (const auto& e : fs::directory_iterator(root.path() / "out", ec)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".") && name.find(".new-") != std::string::npos) ++n;
    }
    return n;
  }

  plx::TempDir root;
  ScopedCompressor compressor{TSY_COMPRESS_BIN};
  std::string oldHome;
  std::shared_ptr<ppt::Application> app;
  ppt::PresentationPtr deck;
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  plx::FakeProcessRunner runner;
  RecordingForm form;
  ConversionArguments args;
  ConversionServices services;
  std::shared_ptr<cPPTConversion> conversion;
  std::shared_ptr<CancelAt> listener;
};

}  // namespace tsy::publish_tests
