// tsy-template-library <data folder>: writes the template library the data
// folder ships, at build time:
// - the four master templates in "templates/", written by the section
//   writers, each with settings of its own (see the README);
// - "players 5.0/PlayerProperties.xml", the template "New..." starts from;
// - "color schemes/", the built-in schemes of cPresets ("default.xml" and one
//   file per list entry);
// - "templates/preview/", the template editor's preview: a three-slide
//   sample published by the engine with in-memory settings, its player movie
//   also as "player/playershell.swf" (the movie the embedded preview plays).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/publish/classes/ppt_conversion.h"
#include "engine/support/publish_state.h"
#include "engine/templates/default_template.h"
#include "engine/templates/presets.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace {

namespace fs = std::filesystem;
using tsy::templates::TemplateDocument;

// Writes the text as UTF-16LE, making the parent folder first. The error code from making the
// folder is not looked at: a folder that is still missing shows up as a failed write, whose reason
// goes to stderr. The result feeds main's chain, where false stops the later steps.
bool Write(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const plx::Status written =
      plx::WriteFileAtomic(file, plx::EncodeTextBytes(text, plx::TextEncoding::Utf16LE));
  if (!written) std::fprintf(stderr, "tsy-template-library: %s\n", written.Reason().c_str());
  return written.Ok();
}

// A template as the editor writes it: height before width in the logo panel.
TemplateDocument EditorDocument(const std::string& scheme) {
  TemplateDocument d = tsy::templates::DefaultTemplateDocument();
  d.logo.widthFirst = false;
  // The whole colour-scheme block goes in here as text; an empty string leaves the template
  // without a block, which stands for the Default scheme.
  d.header.afterBuiltins = scheme;
  return d;
}

TemplateDocument Corporate() {
  TemplateDocument d = EditorDocument(tsy::cPresets().GetBlueDeepScheme());
  d.logo.enabled = true;
  d.info.enabled = d.info.bio = d.info.email = d.info.photo = true;
  d.outline.enabled = true;
  d.outline.tabs = {tsy::templates::kTabOutline, tsy::templates::kTabSlides,
                    tsy::templates::kTabNotes};
  // The default tab has to be one of the tabs listed above; the other masters with an outline keep
  // to this too.
  d.outline.defaultTab = tsy::templates::kTabOutline;
  d.flow.mode = "free";
  d.resume.enabled = true;
  d.modes = {1, true, true, true};
  d.notes.enabled = true;
  d.forward.enabled = true;
  return d;
}

TemplateDocument SingleLevel() {
  TemplateDocument d = EditorDocument("");  // the Default scheme
  d.outline.enabled = true;
  d.outline.tabs = {tsy::templates::kTabOutline, tsy::templates::kTabSearch};
  d.outline.defaultTab = tsy::templates::kTabOutline;
  d.flow.mode = "backonly";
  d.resume.enabled = true;
  d.modes = {1, true, false, true};
  d.exit.enabled = true;
  d.bookmark.enabled = true;
  return d;
}

TemplateDocument MultiLevel() {
  TemplateDocument d = EditorDocument(tsy::cPresets().GetGreenPharmaScheme());
  d.outline.enabled = true;
  d.outline.expandMode = "ExpandIn";
  d.outline.lockMode = "LockIn";
  d.outline.tabs = {tsy::templates::kTabOutline, tsy::templates::kTabSlides,
                    tsy::templates::kTabSearch, tsy::templates::kTabNotes};
  d.outline.defaultTab = tsy::templates::kTabSlides;
  d.flow.mode = "locked";
  d.resume.enabled = true;
  d.modes = {1, true, true, false};
  d.reference.enabled = true;
  d.exit.enabled = true;
  return d;
}

// Settings for a show that runs by itself: it loops, while keyboard shortcuts, outline, play
// control and seek bar are off, so a viewer has little to steer it with.
TemplateDocument Tradeshow() {
  TemplateDocument d = EditorDocument(tsy::cPresets().GetCharcoalScheme());
  d.header.loop = true;
  d.header.keyboardShortcuts = false;
  // Switched off explicitly, so the result does not depend on what the default document starts
  // with.
  d.outline.enabled = false;
  d.info.enabled = false;
  d.logo.enabled = false;
  d.flow.mode = "locked";
  d.resume.enabled = false;
  d.modes = {3, false, false, true};
  d.bar.audioControl = d.bar.playControl = d.bar.seekBar = d.bar.seekingAllowed = false;
  d.browser.size = 2;
  d.browser.scale = 0;
  return d;
}

std::string Text(const TemplateDocument& d) { return tsy::templates::ComposeTemplate(d); }

bool WriteSchemes(const fs::path& data) {
  const tsy::cPresets presets;
  for (const tsy::cPresets::Entry& e : tsy::cPresets::Schemes()) {
    // The Default entry gets a lower-case file name, the one the editor asks for when it reads the
    // scheme "default"; the others keep their list entry's spelling.
    const std::string file =
        e.listEntry == "Default" ? std::string("default.xml") : std::string(e.listEntry) + ".xml";
    // The lookup result is dereferenced without a test, so each entry in the list must name a
    // method that Scheme knows.
    if (!Write(data / "color schemes" / file, *presets.Scheme(e.method))) return false;
  }
  return true;
}

// Publishes a three-slide sample with the first master and puts it in place
// as the preview folder.
bool WritePreview(const fs::path& data) {
  plx::TempDir root("tsy-preview");
  // Set before the application and the engine start, so that whatever they read from the
  // environment points at this data folder and at the scratch home.
  setenv(std::string(plx::names::kEnvDataDir).c_str(), data.c_str(), 1);
  setenv("HOME", root.path().c_str(), 1);
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  tsy::Engine().application = app;
  ppt::PresentationBuilder b(*app);
  const char* titles[] = {"Welcome", "What the player shows", "Thank you"};
  for (int i = 0; i < 3; ++i) {
    b.Slide().TextBox(60, 40, 600, 60, titles[i]).Font("Liberation Sans", 32);
    // Position and colour shift with the slide: the rectangles start at 100, 160 and 220, filled
    // with 0x3060C0, 0x3060C and 0x3060.
    b.Rect(100 + 60 * i, 220, 240, 120).Fill(0x3060C0 >> (4 * i));
  }
  ppt::PresentationPtr deck = b.Build();
  deck->SaveAs(root.path() / "sample.pptx");

  plx::MemorySettingsStore settings;
  // This folder and the title "Sample" decide where the output lands; the path root/out/Sample
  // used after the conversion must agree with both.
  settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                       plx::names::key::kLastPublishedFolder, (root.path() / "out").string());
  settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                       plx::names::key::kPublishTitle, "Sample");
  plx::ScriptedPrompter prompter;
  plx::FakeProcessRunner runner;
  tsy::ConversionServices services;
  services.settings = &settings;
  services.prompter = &prompter;
  services.runner = &runner;
  services.addInFolder = data;
  tsy::ConversionArguments args;
  args.NameTag = tsy::kConversionCallerValue;
  args.PublishTitle = "Sample";
  // Must name a template that main has already written into the library folder, which is why the
  // preview comes last.
  args.PlayerTemplate = "Corporate Communications";
  args.TemplateLib = (data / "templates").string() + "/";
  auto conversion = std::make_shared<tsy::cPPTConversion>();
  conversion->SetServices(services);
  app->AutomationSecurity = 2;
  conversion->SetPPTInstance(app);
  tsy::PublishForm form;
  conversion->ConversionProcess(args, &form);
  const tsy::ConversionOutcome& outcome = conversion->LastOutcome();
  // The engine's global reference is dropped before either return, so it does not outlive this
  // function's own objects.
  tsy::Engine().application.reset();
  if (!outcome.completed) {
    std::fprintf(stderr, "tsy-template-library: the sample was not published: %s\n",
                 outcome.failure.c_str());
    return false;
  }
  const fs::path published = root.path() / "out" / "Sample";
  const fs::path preview = data / "templates" / "preview";
  std::error_code ec;
  // The old preview has to go first: the recursive copy is not told to overwrite and would report
  // an error at the first file already there. It also keeps files of an earlier sample from
  // lingering.
  fs::remove_all(preview, ec);
  fs::copy(published, preview, fs::copy_options::recursive, ec);
  // The embedded preview loads its movie under this second name; the copy is made only when the
  // folder itself arrived whole.
  if (!ec)
    fs::copy_file(preview / "player" / "player.swf", preview / "player" / "playershell.swf",
                  fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "tsy-template-library: %s\n", ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

// Exit codes: 0 when everything was written, 1 when a step failed, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tsy-template-library <data folder>\n");
    return 2;
  }
  const fs::path data = argv[1];
  const fs::path templates = data / "templates";
  // The && chain stops at the first failure, leaving the files written so far in place.
  // PlayerProperties.xml is the plain editor document with no scheme of its own.
  bool ok = Write(templates / "Corporate Communications.xml", Text(Corporate())) &&
            Write(templates / "E-Learning Course (Single-level).xml", Text(SingleLevel())) &&
            Write(templates / "E-Learning Course (Multi-level).xml", Text(MultiLevel())) &&
            Write(templates / "Tradeshow Loop.xml", Text(Tradeshow())) &&
            Write(data / "players 5.0" / "PlayerProperties.xml", Text(EditorDocument(""))) &&
            WriteSchemes(data);
  // Publishing reads the templates written above, so it runs only if all of them succeeded.
  ok = ok && WritePreview(data);
  return ok ? 0 : 1;
}
