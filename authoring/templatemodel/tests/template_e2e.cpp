// Where the editor's templates land: a template saved in the editor and
// published by the engine gives the publish's template reader the editor's
// choices, and the editor's preview folder plays in Ruffle for every master.
#include <gtest/gtest.h>

#include "authoring/core/testing/author_world.h"
#include "authoring/templatemodel/template_editor_model.h"
#include "engine/publish/tests/publish_world.h"
#include "engine/templates/button_states.h"
#include "tests/e2e/harness.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using tsy::templates::Check;

// Copies the shipped data into a temporary add-in folder, because saving a template and opening
// one both write below it. The fake runner takes the place of real processes.
struct Library : ::authoring::testing::AuthorWorld {
  fs::path addIn = dir.path() / "addin";
  plx::FakeProcessRunner runner;

  Library() : AuthorWorld("tmodel-e2e") {
    const fs::path data = PLX_DATA_BUILD_DIR;
    fs::create_directories(addIn);
    for (const char* folder : {"templates", "color schemes", "players 5.0"})
      fs::copy(data / folder, addIn / folder, fs::copy_options::recursive);
  }
  // The services hold pointers into this object and a lambda that captures it, so the Library has
  // to outlive any model built from them.
  TemplateEditorServices Services() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn; };
    s.addInFolder = addIn;
    s.runner = &runner;
    return s;
  }
};

TEST(TemplateLanding, ASavedTemplateReachesThePublishAndThePreviewsPlay) {
  Library lib;
  TemplateEditorModel m(lib.Services());
  m.LoadTemplates("Corporate Communications");
  // Queued ahead because SaveAs asks for the new name while it runs.
  lib.prompter.Queue(plx::PromptAnswer::Text("Landing"));
  m.Template().SetCheck(Check::Toolbars0, 1);  // attachments
  m.Template().SetCheck(Check::Toolbars2, 0);  // send link
  m.Template().SetCheck(Check::Panel0, 0);     // logo
  // The four boxes are set both ways, two on and two off, so a reader that gave one fixed answer
  // would fail below.
  m.Template().SetCheck(Check::Launch, 1);
  m.SaveAs();
  ASSERT_EQ(m.LastProfile(), "Landing");
  ASSERT_FALSE(m.Dirty());

  tsy::publish_tests::PublishWorld w;
  w.Deck(2);
  w.args.PlayerTemplate = "Landing";
  w.args.TemplateLib = (lib.addIn / "templates").string() + "/";
  const tsy::ConversionOutcome& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;
  tsy::TemplateButtonStates states;
  states.LoadPlayerTemplate(w.Output() / "data" / "playerproperties.xml");
  // The expected values come from the open model, not from literals, so boxes the test never
  // touched are compared with the published file as well.
  const tsy::templates::TemplateModel& t = m.Template();
  EXPECT_EQ(states.IsAttachmentsPanelEnabled(), t.Ticked(Check::Toolbars0));
  EXPECT_EQ(states.IsSendLinkPanelEnabled(), t.Ticked(Check::Toolbars2));
  EXPECT_EQ(states.IsBookmarkPanelEnabled(), t.Ticked(Check::Toolbars1));
  EXPECT_EQ(states.IsLogoEnabled(), t.Ticked(Check::Panel0));
  EXPECT_EQ(states.IsInfoPanelEnabled(), t.Ticked(Check::Panel1));
  EXPECT_EQ(states.IsOutlinePanelEnabled(), t.Ticked(Check::Panel5));
  EXPECT_EQ(states.LaunchNewWindow(), t.Ticked(Check::Launch));
  EXPECT_EQ(states.NoControls(), t.Ticked(Check::NoCtrls));
  EXPECT_EQ(states.IsDisplayMode1Enabled(), t.Ticked(Check::Modes0));
  EXPECT_EQ(states.IsDisplayMode3Enabled(), t.Ticked(Check::Modes2));
  EXPECT_TRUE(fs::exists(w.Output() / "launcher.html"));

  std::string why;
  // Asked after the publish checks, so those still run on a machine that cannot play the movies.
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  // Each master's embedded preview folder (opening a master rewrites it),
  // played as its page plays it.
  std::vector<e2e::Movie> movies;
  std::vector<std::string> names;
  const fs::path scratch = e2e::ScratchDir();
  for (const char* master : {"Corporate Communications", "E-Learning Course (Single-level)",
                             "E-Learning Course (Multi-level)", "Tradeshow Loop"}) {
    // Selecting a master rewrites the one shared preview folder, so its copy must be taken before
    // the next master is selected. The movies are played after the loop, each from its own copy.
    ASSERT_TRUE(m.SelectByName(master));
    const fs::path copy = scratch / ("preview " + std::to_string(movies.size()));
    // Copies left by an earlier run are removed first, since fs::copy without an overwrite option
    // fails on files that already exist.
    fs::remove_all(copy);
    fs::copy(lib.addIn / "templates" / "preview", copy, fs::copy_options::recursive);
    e2e::Movie movie;
    movie.swfPath = (copy / "player" / "playershell.swf").string();
    movie.siteRoot = copy.string();
    // Until the player has started its first slide (its log line comes first).
    movie.runSeconds = 30;
    movie.finishOn = "tsyFirstSlide";
    movies.push_back(movie);
    names.push_back(master);
  }
  const std::vector<e2e::Result> results = e2e::Run(movies);
  // Fatal, because the loop below uses the same index for results and names.
  ASSERT_EQ(results.size(), movies.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(results[i].loaded) << names[i] << ": " << results[i].error;
    EXPECT_TRUE(results[i].error.empty()) << names[i] << ": " << results[i].error;
    for (const std::string& line : results[i].log) {
      EXPECT_EQ(line.find("ERROR"), std::string::npos) << names[i] << ": " << line;
    }
    bool started = false;
    // One matching trace is enough, wherever it stands among the others.
    for (const std::string& t : results[i].traces)
      started = started || t.starts_with("player: start");
    EXPECT_TRUE(started) << names[i];
  }
}

}  // namespace
}  // namespace authoring
