// A quiz inserted through the wizard after slide 2 of a three-slide deck,
// saved, published by `plexivo publish`, served by `plexivo view` and played
// in headless Chromium with the folder's own Ruffle: the slides play in
// order, the quiz's movie third in the slide's place (a stand-in quiz that
// passes the learner after a second), and the player reports no problem.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/wizards/tests/quiz_deck.h"
#include "engine/publish/player/player_movie.h"
#include "platform/base/textfile.h"
#include "platform/ppt/tags.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace authoring::wizards::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;

TEST(QuizInBrowser, TheQuizPlaysInItsPlace) {
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  WizardWorld w;
  w.Deck(3);
  const fs::path package = w.Root() / "quizzes" / "week.exz";
  // The quiz movie: it starts, passes the learner and ends, as a quiz tells
  // the player.
  tsy::player::MovieLayout quizMovie;
  quizMovie.frames.resize(45);
  quizMovie.frames[1].scripts.push_back("_parent.tsySlideEvent(\"start\");");
  quizMovie.frames[30].scripts.push_back("_parent.tsyQuizResult(true);");
  quizMovie.frames.back().scripts.push_back("_parent.tsySlideEvent(\"finish\");\nstop();");
  const fs::path quizFile = w.Root() / "assessment.swf";
  ASSERT_EQ(tsy::player::WritePlayerMovie(quizFile, quizMovie), "");
  WriteQuizPackage(package, "Weekly", plx::ReadFileBytes(quizFile).value_or(""));
  w.Show(2);
  const ppt::SlidePtr quiz = InsertQuiz(w, package);
  ASSERT_NE(quiz, nullptr);
  // The quiz would wait for the learner; here the show runs through.
  SetTag(*quiz, "TESSALY_SLIDE_PAUSE", "0");
  w.deck->Save();
  const plx::ProcessResult published = PublishDeck(w, "Quiz");
  ASSERT_TRUE(published.Succeeded()) << published.out << published.err;

  e2e::Movie m;
  m.swfPath = "player.html";
  m.serveCommand = {PLEXIVO_BIN, "view", (w.Root() / "deck" / "site" / "Quiz").string(),
                    "--no-open"};
  m.runSeconds = 90;
  m.finishOn = "tsyPresentationEnd";
  const std::vector<e2e::Result> results = e2e::Run({m});
  ASSERT_EQ(results.size(), 1u);
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::string> seen;
  for (const auto& t : r.traces)
    if (t.starts_with("player: start") || t.starts_with("player: finish") ||
        t.starts_with("player: placeholder") || t.starts_with("player: quiz "))
      seen.push_back(t.starts_with("player: quiz data/quiz_") ? "player: quiz movie" : t);
  const std::vector<std::string> expected = {
      "player: start 1",    "player: finish 1", "player: start 2",       "player: finish 2",
      "player: quiz movie", "player: start 3",  "player: quiz 3 passed", "player: finish 3",
      "player: start 4",    "player: finish 4"};
  EXPECT_THAT(seen, ElementsAreArray(expected)) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.fscommands,
              Contains(std::pair<std::string, std::string>("tsyPresentationEnd", "4")));
  EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
}

}  // namespace
}  // namespace authoring::wizards::testing
