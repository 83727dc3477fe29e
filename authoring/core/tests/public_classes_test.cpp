#include "authoring/core/classes/public_classes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "authoring/core/tags.h"
#include "authoring/type_library.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

struct RecordingWindow : MainWindow {
  int activations = 0;
  void Activate() override { ++activations; }
  void LockUpdates(bool) override {}
};

// A host over temporary folders, with a dialog opener that records the call.
struct Fixture {
  plx::TempDir dir;
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  RecordingWindow window;
  Host host;
  ScopedDefaultHost scoped{host};
  std::vector<std::string> opened;

  Fixture() {
    fs::create_directories(dir.path() / "addin" / "templates");
    std::ofstream(dir.path() / "addin" / "templates" / "Default.xml") << "master";
    host.settings = &settings;
    host.prompter = &prompter;
    host.window = &window;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
  }
  void Provide(std::string_view name) {
    host.RegisterDialog(name, [this, n = std::string(name)](Host&) {
      opened.push_back(n);
      return true;
    });
  }
  std::string Option(std::string_view key) {
    return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "");
  }
};

template <typename T>
std::shared_ptr<T> Create(const PublicClass& c) {
  std::shared_ptr<T> object;
  EXPECT_TRUE(plx::SUCCEEDED(plx::CreateObject(c.progId, object))) << c.progId;
  return object;
}

TEST(PublicClasses, EachShowMethodSetsItsGlobalsOpensItsDialogAndActivatesTheWindow) {
  struct Case {
    std::string_view dialog;
    std::function<plx::HRESULT()> call;
    std::function<void(const Host&)> check;
  };
  const Case cases[] = {
      {dialog::kAbout, [] { return Create<cAbout>(kAboutClass)->ShowAboutDialog("5.0.1"); },
       [](const Host& h) { EXPECT_EQ(h.gVersionText, "5.0.1"); }},
      {dialog::kFlashWizard,
       [] { return Create<cFlashWiz>(kFlashWizClass)->ShowFlashWizard("small.swf"); },
       [](const Host& h) {
         EXPECT_EQ(h.gSmallHeader, "small.swf");
         EXPECT_FALSE(h.gWizardEditMode) << "without a mode the wizard inserts";
       }},
      {dialog::kWebObjectWizard,
       [] { return Create<cWebObjectWiz>(kWebObjectWizClass)->ShowWebObjectWizard("s", true); },
       [](const Host& h) { EXPECT_TRUE(h.gWizardEditMode); }},
      {dialog::kAudioImport,
       [] { return Create<cAudioImport>(kAudioImportClass)->ShowAudioImportWiz("h.swf", "/n"); },
       [](const Host& h) {
         EXPECT_EQ(h.gHeader, "h.swf");
         EXPECT_EQ(h.gNarrationPath, "/n");
       }},
      {dialog::kSlideProperties,
       [] { return Create<cSlideProperties>(kSlidePropertiesClass)->ShowSlideProperties("1:30"); },
       [](const Host& h) { EXPECT_EQ(h.gTotalDuration, "Total Duration: 1:30"); }},
      {dialog::kOptions, [] { return Create<cOptions>(kOptionsClass)->ShowOptions(); },
       [](const Host& h) { EXPECT_FALSE(h.gAddinFolder.empty()); }},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Provide(c.dialog);
    EXPECT_EQ(c.call(), plx::S_OK) << c.dialog;
    EXPECT_EQ(f.opened, std::vector<std::string>{std::string(c.dialog)});
    EXPECT_EQ(f.window.activations, 1) << c.dialog;
    c.check(f.host);
  }
}

TEST(PublicClasses, ADialogThatCannotOpenIsAFailureTheAuthorIsToldOf) {
  Fixture f;
  EXPECT_EQ(Create<cAttachments>(kAttachmentsClass)->ShowAttachmentsDialog(""), plx::E_FAIL);
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  f.host.RegisterDialog(dialog::kAttachments, [](Host&) -> bool { throw std::runtime_error("x"); });
  EXPECT_EQ(Create<cAttachments>(kAttachmentsClass)->ShowAttachmentsDialog(""), plx::E_FAIL);
  EXPECT_EQ(f.prompter.Questions().size(), 2u);
}

TEST(PublicClasses, OptionsAndTheTemplateEditorMakeTheLibraryFirst) {
  Fixture f;
  bool editorOpenWhileMarked = false;
  f.host.RegisterDialog(dialog::kTemplateEditor, [&](Host&) {
    editorOpenWhileMarked = f.Option("PTBClass") == "1";
    return true;
  });
  EXPECT_EQ(Create<cTemplateEditor>(kTemplateEditorClass)->ShowTemplateEditor(), plx::S_OK);
  EXPECT_TRUE(editorOpenWhileMarked);
  EXPECT_EQ(f.Option("PTBClass"), "0");
  EXPECT_EQ(f.Option(plx::names::key::kAlternateLibrary), (f.dir.path() / "user").string());
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "Default.xml"));
}

TEST(PublicClasses, PublishOpensOnlyForTheCallerValue) {
  Fixture f;
  f.Provide(dialog::kPublish);
  auto publish = Create<cPublish>(kPublishClass);
  EXPECT_EQ(publish->Publish(kPublishCallerValue + 1), plx::S_OK);
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.prompter.Questions().empty());
  EXPECT_EQ(publish->Publish(kPublishCallerValue), plx::S_OK);
  EXPECT_EQ(f.opened.size(), 1u);
}

TEST(Main, TheFirstStartRemovesTheOldTemplatesOnceAndNeverFromTheInstalledFolder) {
  Fixture f;
  const fs::path installed = f.dir.path() / "addin" / "templates" / "Slide Only.xml";
  std::ofstream(installed) << "old";
  Main(f.host);
  EXPECT_TRUE(fs::exists(installed)) << "the installed masters stay";
  EXPECT_FALSE(fs::exists(f.dir.path() / "user" / "templates" / "Slide Only.xml"))
      << "removed from the author's library, whatever its letter case";
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "Default.xml"));
  EXPECT_EQ(f.Option("Plx7FirstRun"), "1");

  std::ofstream(f.dir.path() / "user" / "templates" / "slide only.xml") << "the author's own";
  Main(f.host);
  EXPECT_TRUE(fs::exists(f.dir.path() / "user" / "templates" / "slide only.xml"));
}

// The narration encoder as the narration module will register it.
struct FakeEncoder : plx::ComObject, IEncodeAudio {
  static inline std::vector<std::string> calls;
  plx::HRESULT ShowAudioEncodeStatus(const std::string& path, bool encode) override {
    calls.push_back((encode ? "encode " : "decode ") + path);
    return plx::S_OK;
  }
};

TEST(PromptToEncode, EncodesWhenTheDeliveryChangedAndKeepsTheTagsInTheSavedDeck) {
  struct Case {
    const char* what;
    const char* decoded;     // TSY_AUDIO_DECODED
    const char* storedType;  // TSY_ENCODE_TYPE ("-" absent)
    const char* storedIndex;
    const char* deliveryType;
    const char* bitRate;
    bool answerYes;
    std::vector<std::string> calls;
    const char* typeAfter;  // "" when the deck must not be saved
    const char* indexAfter;
  };
  const Case cases[] = {
      {"same web type: nothing to do", "1", "0", "3", "1", "1", true, {}, "0", "3"},
      {"type changed", "1", "0", "0", "2", "4", true, {"encode /n"}, "1", "4"},
      {"never encoded", "1", "-", "", "1", "2", true, {"encode /n"}, "0", "2"},
      {"type not a number", "1", "abc", "", "1", "1", true, {"encode /n"}, "0", "1"},
      {"type 2.5", "1", "2.5", "", "3", "1", true, {"encode /n"}, "2", "1"},
      {"custom, same rate", "1", "2", "5", "3", "5", true, {}, "2", "5"},
      {"custom, other rate", "1", "2", "1", "3", "5", true, {"encode /n"}, "2", "5"},
      {"not decoded, yes", "", "0", "0", "1", "1", true, {"decode /n"}, "0", "0"},
      {"not decoded, no", "", "1", "1", "1", "1", false, {}, "", ""},
  };
  plx::ScopedClassOverride encoder{kEncodeAudioProgId, "",
                                   [] { return std::make_shared<FakeEncoder>(); }};
  for (const Case& c : cases) {
    Fixture f;
    FakeEncoder::calls.clear();
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    auto deck = ppt::PresentationBuilder(*app).Slide().Build();
    const fs::path file = f.dir.path() / "deck.pptx";
    deck->SaveAs(file);
    if (*c.decoded) SetTag(*deck, "TSY_AUDIO_DECODED", c.decoded);
    if (std::string(c.storedType) != "-") SetTag(*deck, "TSY_ENCODE_TYPE", c.storedType);
    SetTag(*deck, "TSY_ENCODE_INDEX", c.storedIndex);
    deck->Save();
    const auto before = fs::last_write_time(file);
    f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "DeliveryType",
                           c.deliveryType);
    f.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "BitRate", c.bitRate);
    f.prompter.Queue(
        plx::PromptAnswer::Button(c.answerYes ? plx::MessageResult::Yes : plx::MessageResult::No));

    EXPECT_EQ(Create<cPublish>(kPublishClass)->PromptToEncode("/n", *deck), plx::S_OK) << c.what;
    EXPECT_EQ(FakeEncoder::calls, c.calls) << c.what;
    EXPECT_EQ(f.prompter.Questions().size(), *c.decoded ? 0u : 1u) << c.what;
    if (!*c.typeAfter) {
      EXPECT_EQ(fs::last_write_time(file), before) << c.what << ": not saved";
      continue;
    }
    auto saved = app->PresentationsOpen(file);
    EXPECT_EQ(GetTag(*saved, "TSY_ENCODE_TYPE"), c.typeAfter) << c.what;
    EXPECT_EQ(GetTag(*saved, "TSY_ENCODE_INDEX"), c.indexAfter) << c.what;
    saved->Close();
  }
}

TEST(PromptToEncode, AMissingEncoderIsReportedAndNothingIsSaved) {
  Fixture f;
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto deck = ppt::PresentationBuilder(*app).Slide().Build();
  const fs::path file = f.dir.path() / "deck.pptx";
  deck->SaveAs(file);
  SetTag(*deck, "TSY_AUDIO_DECODED", "1");
  deck->Save();
  const auto before = fs::last_write_time(file);
  EXPECT_TRUE(plx::FAILED(Create<cPublish>(kPublishClass)->PromptToEncode("/n", *deck)));
  EXPECT_EQ(fs::last_write_time(file), before);
}

}  // namespace
}  // namespace authoring
