// In the browser: a deck whose first slide holds a movie in the slide area and
// a local site in the player, both put there through the wizards' models,
// saved, reopened and published; the publication's player plays the slide in
// Ruffle and stands the web object's box in for the site.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "authoring/wizards/web_object_wizard.h"
#include "engine/publish/tests/publish_world.h"
#include "tests/e2e/harness.h"

namespace authoring::wizards::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using tsy::publish_tests::PublishWorld;

std::string FindFile(const fs::path& root, const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename() == name) return e.path().string();
  return {};
}

TEST(WizardsInRuffle, APublishedSlideShowsItsWebObjectAndPlays) {
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  PublishWorld w;
  w.Deck(2);
  const fs::path root = w.root.path();
  WizardServices s;
  s.app = w.app;
  s.settings = &w.settings;
  s.prompter = &w.prompter;
  s.addinFolder = root / "addin";
  const fs::path swf = root / "movies" / "intro.swf";
  WriteBytes(swf, SwfBytes(6400, 4800));
  WriteBytes(root / "site" / "index.html", "<html><body>local site</body></html>");
  w.app->ActiveWindow()->View().GotoSlide(1);
  {
    FlashWizardModel m(s);
    m.Next();
    m.Next();
    m.SetMovie(swf.string());
    while (m.Frame().CurrentPage() < 4) ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  {
    WebObjectWizardModel m(s);
    m.Next();
    m.SetUrl((root / "site").string());
    while (m.Frame().CurrentPage() < 4) ASSERT_EQ(m.Next(), NextStep::kMoved);
    ASSERT_EQ(m.Next(), NextStep::kFinished);
  }
  w.deck->Save();
  const fs::path file = w.deck->FullName();
  w.deck->Close();
  w.deck = w.app->PresentationsOpen(file);
  const auto& outcome = w.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;

  e2e::Movie player;
  player.swfPath = FindFile(w.Output(), "player.swf");
  ASSERT_FALSE(player.swfPath.empty());
  player.siteRoot = fs::path(player.swfPath).parent_path().parent_path().string();
  player.runSeconds = 30;
  player.finishOn = "tsySlideFinished";
  const std::vector<e2e::Result> results = e2e::Run({player});
  ASSERT_EQ(results.size(), 1u);
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("player: start 1")) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces,
              Contains("player: placeholder webobject 1 data\\webobject_slide1\\index.html"))
      << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: finish 1"));
  for (const std::string& line : r.log) EXPECT_THAT(line, ::testing::Not(HasSubstr("ERROR")));
}

}  // namespace
}  // namespace authoring::wizards::testing
