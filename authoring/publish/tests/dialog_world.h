// One Publish dialog set up for a test: a deck made with the builder and saved
// as a .pptx, the settings and secrets in memory, a scripted prompter, the
// author's library in a temporary folder (seeded from the build tree's data
// folder), HOME pointed at the temporary folder, a recording engine and a
// double of the template editor and "Library and Options" that writes their
// settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "authoring/core/testing/author_world.h"
#include "authoring/publish/ftp_model.h"
#include "authoring/publish/lms_model.h"
#include "authoring/publish/publish_model.h"
#include "engine/support/folders.h"
#include "engine/support/publish_state.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::publish::testing {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Records the hand-off; drives the progress sink and raises AbortConversion
// `steps` times as the engine does between its steps; "publishes" a
// player.html into the output folder the settings name when it completes.
class RecordingEngine final : public PublishEngine {
 public:
  struct Log {
    int created = 0;
    std::vector<tsy::ConversionArguments> calls;
    int steps = 3;
    int stepsRun = 0;
    bool writeOutput = true;
    plx::SettingsStore* settings = nullptr;
    std::function<void()> during;  // called at the first step
  };
  explicit RecordingEngine(Log& log) : log_(log) { ++log_.created; }
  void SetPPTInstance(const std::shared_ptr<ppt::Application>& app) override { app_ = app; }
  void Advise(const std::shared_ptr<tsy::ConversionEvents>& l) override { listener_ = l; }
  void ConversionProcess(tsy::ConversionArguments& args, tsy::PublishForm* form) override {
    log_.calls.push_back(args);
    outcome_ = {};
    outcome_.accepted = args.NameTag == tsy::kConversionCallerValue;
    for (int i = 0; i < log_.steps; ++i) {
      bool cancel = false;
      if (auto l = listener_.lock()) l->AbortConversion(cancel);
      if (cancel) {
        outcome_.cancelled = true;
        return;
      }
      ++log_.stepsRun;
      if (i == 0 && log_.during) log_.during();
      if (form && form->Progress()) {
        form->Progress()->SetValue("prgOverAll", i + 1);
        form->Progress()->SetText("lblOverall", "step " + std::to_string(i + 1));
        form->Progress()->DoEvents();
      }
    }
    if (log_.writeOutput && log_.settings) {
      const fs::path out =
          tsy::OutputPublishFolder(*log_.settings, app_->ActivePresentation().get());
      WriteFile(out / "player.html", "new");
      outcome_.output = out;
    }
    outcome_.completed = true;
  }
  tsy::ConversionOutcome Outcome() const override { return outcome_; }

 private:
  Log& log_;
  std::shared_ptr<ppt::Application> app_;
  std::weak_ptr<tsy::ConversionEvents> listener_;
  tsy::ConversionOutcome outcome_;
};

// The template editor and "Library and Options" as the Publish dialog meets
// them: each writes the settings the real dialog writes.
class PropertyDialogsDouble final : public PropertyDialogs {
 public:
  explicit PropertyDialogsDouble(plx::SettingsStore& s) : settings_(s) {}
  void EditTemplate(const std::string& name) override {
    opened.push_back("template:" + name);
    Save("LastUsedTemplate", templateChosen.empty() ? name : templateChosen);
  }
  void ChoosePresenter(const std::string& guid) override {
    opened.push_back("presenter:" + guid);
    if (presenterChosen) Save("SelectedPresenterGUID", *presenterChosen);
  }
  void ChooseLogo(const std::string& name) override {
    opened.push_back("logo:" + name);
    if (logoChosen) Save("SelectedLogoGUID", *logoChosen);
  }
  std::vector<std::string> opened;
  std::string templateChosen;
  std::optional<std::string> presenterChosen, logoChosen;  // nullopt: Cancel

 private:
  void Save(std::string_view k, const std::string& v) {
    settings_.SaveSetting("Tessaly Plexivo", "Options", k, v);
  }
  plx::SettingsStore& settings_;
};

// The LMS and FTP dialogs run through their models with scripted acts.
class SatellitesDouble final : public SatelliteDialogs {
 public:
  SatellitesDouble(std::shared_ptr<ppt::Application>& app, plx::SettingsStore& s,
                   plx::SecretStore& secrets, plx::Prompter& prompter)
      : app_(app), settings_(s), secrets_(secrets), prompter_(prompter) {}
  std::optional<int> EditLms(int index, const std::string& title) override {
    ++lmsOpened;
    LmsDialogModel m(*app_->ActivePresentation(), settings_, title);
    m.Open();
    m.SetType(index);
    m.Show();
    if (lmsAct) lmsAct(m);
    if (!lmsOk) return std::nullopt;
    m.Ok();
    return m.types.index;
  }
  void EditFtp() override {
    ++ftpOpened;
    FtpDialogModel m(settings_, secrets_, prompter_);
    m.Open();
    if (ftpAct) ftpAct(m);
    m.Ok();
  }
  int lmsOpened = 0, ftpOpened = 0;
  bool lmsOk = false;
  std::function<void(LmsDialogModel&)> lmsAct;
  std::function<void(FtpDialogModel&)> ftpAct;

 private:
  std::shared_ptr<ppt::Application>& app_;
  plx::SettingsStore& settings_;
  plx::SecretStore& secrets_;
  plx::Prompter& prompter_;
};

struct DialogWorld : authoring::testing::DeckWorld {
  DialogWorld() {
    setenv("PLX_DATA_DIR", PLX_DATA_BUILD_DIR, 1);
    if (const char* home = std::getenv("HOME")) oldHome = home;
    setenv("HOME", (root.path() / "home").c_str(), 1);
    fs::create_directories(root.path() / "home");
    setenv("XDG_DOCUMENTS_DIR", (root.path() / "home" / "Documents").c_str(), 1);
    library.settings = &settings;
    library.addInFolder = [] { return fs::path(PLX_DATA_BUILD_DIR); };
    library.userRoot = [this] { return root.path() / "library"; };
    LibraryFolders(library).EnsureWritableLibrary();
    engineLog.settings = &settings;
  }
  ~DialogWorld() {
    if (!oldHome.empty()) setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    tsy::Engine().application.reset();
  }

  // A deck of n slides saved as <root>/deck/<name>.
  ppt::Presentation& Deck(int slides = 2, const std::string& name = "deck.pptx") {
    ppt::PresentationBuilder b(*app);
    for (int i = 0; i < slides; ++i) b.Slide().Rect(100 + 40 * i, 100, 200, 120).Fill(0xFF0000);
    return Use(b.Build(), name);
  }
  ppt::Presentation& Use(ppt::PresentationPtr p, const std::string& name = "deck.pptx") {
    return UseDeck(std::move(p), root.path() / "deck" / name);
  }
  // The deck as saved, read back from its file.
  ppt::PresentationPtr Reread() {
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    return other->PresentationsOpen(deck->FullName());
  }

  void Set(std::string_view key, std::string_view value) {
    settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }
  std::string Setting(std::string_view key) {
    return settings.GetSetting("Tessaly Plexivo", "Options", key, "");
  }
  bool HasSetting(std::string_view key) {
    return settings.FindSetting("Tessaly Plexivo", "Options", key).has_value();
  }
  void Tag(std::string_view name, std::string_view value) { SetTag(*deck, name, value); }
  std::string GetDeckTag(std::string_view name) { return GetTag(*deck, name); }

  fs::path Templates() { return LibraryFolders(library).GetTemplateLibrary(); }
  fs::path Presenters() { return LibraryFolders(library).GetPresenterLibrary(); }
  fs::path Logos() { return LibraryFolders(library).GetLogoLibrary(); }
  fs::path Out() { return root.path() / "out"; }

  PublishServices Services() {
    PublishServices s;
    s.app = app;
    s.settings = &settings;
    s.secrets = &secrets;
    s.prompter = &prompter;
    s.library = library;
    s.properties = &properties;
    s.satellites = &satellites;
    s.programFolder = root.path() / "bin";
    s.engine = [this]() -> std::unique_ptr<PublishEngine> {
      if (!engineAvailable) return nullptr;
      return std::make_unique<RecordingEngine>(engineLog);
    };
    s.openUrl = [this](const std::string& u) { opened.push_back(u); };
    return s;
  }

  // A model over this world, restored, with progress and a view recording
  // focus and close.
  std::unique_ptr<PublishDialogModel> Open() {
    auto m = std::make_unique<PublishDialogModel>(Services());
    PublishView v;
    v.progress = &progress;
    v.focus = [this](std::string_view f) { focused.emplace_back(f); };
    v.close = [this] { ++closes; };
    m->SetView(v);
    m->Restore();
    return m;
  }

  const plx::TempDir& root = dir;
  std::string oldHome;
  plx::MemorySecretStore secrets;
  LibraryServices library;
  PropertyDialogsDouble properties{settings};
  SatellitesDouble satellites{app, settings, secrets, prompter};
  RecordingEngine::Log engineLog;
  bool engineAvailable = true;
  plx::RecordingProgress progress;
  std::vector<std::string> focused, opened;
  int closes = 0;
};

}  // namespace authoring::publish::testing
