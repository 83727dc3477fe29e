// The launch at the end of a folder publish: the start page is served on
// 127.0.0.1 by `plexivo view` and opened from there, as a browser plays the
// player only from a web address; without that program the file is opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/publish/tests/publish_world.h"

namespace tsy::publish_tests {
namespace {

using ::testing::ElementsAre;

// The programs started (not run to their end) during the publish.
std::vector<std::vector<std::string>> Started(const plx::FakeProcessRunner& runner) {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : runner.Calls())
    if (c.started) out.push_back(c.request.argv);
  return out;
}

TEST(PublishLaunch, ServesTheStartPageWithPlexivoView) {
  PublishWorld w;
  w.Deck(1);
  w.Set("LaunchWithoutPrompt", "1");
  ASSERT_TRUE(w.Publish().completed);
  // The test program has no plexivo beside it: the one on PATH.
  EXPECT_THAT(Started(w.runner),
              ElementsAre(ElementsAre("plexivo", "view", w.Output().string(), "--page",
                                      "player.html", "--idle", "1800")));
}

TEST(PublishLaunch, OpensThePageAsAFileWithoutPlexivo) {
  PublishWorld w;
  w.Deck(1);
  w.Set("LaunchWithoutPrompt", "1");
  w.runner.SetHandler([](const plx::ProcessRequest& r) {
    return r.argv[0] == "plexivo" ? plx::NotFoundResult("plexivo") : plx::ProcessResult{};
  });
  ASSERT_TRUE(w.Publish().completed);
  const auto started = Started(w.runner);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_THAT(started[1], ElementsAre("xdg-open", (w.Output() / "player.html").string()));
}

TEST(PublishLaunch, NothingStartsWhenTheAnswerIsNo) {
  PublishWorld w;
  w.Deck(1);
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  ASSERT_TRUE(w.Publish().completed);
  EXPECT_TRUE(Started(w.runner).empty());
}

// What a run with nobody to look opens: nothing, whatever the setting that
// launches without asking says, and nothing is asked; a run told to show its
// result opens it without asking. For each road that offers to show it.
TEST(PublishLaunch, ShowingTheResultIsTheCallersChoice) {
  struct Road {
    const char* name;
    std::function<void(PublishWorld&)> arrange;
    std::string opened;  // the first argument of what is started to show it
  };
  const std::vector<Road> roads = {
      {"folder", [](PublishWorld&) {}, "view"},
      {"zip", [](PublishWorld& w) { w.args.MakeZip = true; }, ""},
      {"document",
       [](PublishWorld& w) {
         w.args.PublishType = pxPublishWord;
         w.args.WordOutput = pxWordPublishNotes;
       },
       ""},
  };
  for (const Road& road : roads) {
    for (const ShowResult show : {ShowResult::kNever, ShowResult::kAlways}) {
      SCOPED_TRACE(std::string(road.name) + (show == ShowResult::kNever ? " never" : " always"));
      PublishWorld w;
      w.Deck(1);
      w.Set("LaunchWithoutPrompt", "1");
      road.arrange(w);
      w.services.showResult = show;
      const ConversionOutcome& o = w.Publish();
      ASSERT_TRUE(o.completed) << o.failure;
      EXPECT_TRUE(w.prompter.Questions().empty()) << w.prompter.Questions().front().text;
      const auto started = Started(w.runner);
      if (show == ShowResult::kNever) {
        EXPECT_TRUE(started.empty()) << ::testing::PrintToString(started);
      } else {
        ASSERT_EQ(started.size(), 1u);
        if (!road.opened.empty()) {
          EXPECT_EQ(started[0].at(1), road.opened);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tsy::publish_tests
