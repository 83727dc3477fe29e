// End to end without a browser: a Choices game (with a true/false question)
// and a Word Quiz added from the desktop's menu through the dialogs, the
// deck saved, published by the engine, and presentation.xml read back: the
// games' entries as the tags hold them, and only the used game movies kept.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "apps/plexivo-desktop/tests/games_desktop.h"
#include "engine/publish/tests/publish_world.h"

namespace authoring::games {
namespace {

using testing::Child;
using testing::Click;
using testing::Desktop;
using testing::Next;
using testing::Type;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Joins the values of the node's direct children, so a text stored in several text or CDATA parts
// is read whole; text().get() would give the first part alone. A missing node gives an empty
// string.
std::string Text(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& part : node.children()) text += part.value();
  return text;
}

// Works through the whole chain: dialogs to tags, tags to saved file, file to published output.
// Texts hold <, > and & so that a missing or doubled escape on the way shows up as a difference.
TEST(GamesPublish, GamesAddedFromTheMenuArePublishedAsTheirTagsHoldThem) {
  Desktop f;
  f.window->GotoSlide(1);
  f.Visit(-1, [&](GameWizardDialog& d) {
    Type(&d, "titleEdit", "Facts <b> & \xC3\xA9");
    Next(d);
    Next(d);
    Desktop::AddThrough(d, [](QWidget* e) {
      Click(e, "trueFalseOption");
      Type(e, "questionEdit", "Water is wet");
      Click(e, "correctOption1");
    });
    Desktop::AddThrough(d, [](QWidget* e) {
      Type(e, "questionEdit", "Pick <two>");
      Type(e, "answerEdit1", "one");
      Type(e, "answerEdit2", "two & more");
      Click(e, "correctOption2");
    });
    Next(d);
    Next(d);
    Click(&d, "finishButton");
  });
  // The first game is now slide 2, so going to slide 3 puts the quiz at slide 4. These are the ids
  // 2 and 4 expected in the published file.
  f.window->GotoSlide(3);
  f.Visit(-1, [&](GameWizardDialog& d) {
    auto* type = Child<QComboBox>(&d, "typeList");
    type->setCurrentIndex(1);
    // Sent by hand because setCurrentIndex alone does not send activated.
    emit type->activated(1);
    Next(d);
    Next(d);
    Desktop::AddThrough(d, [](QWidget* e) {
      Type(e, "questionEdit", "Capital of Peru?");
      Type(e, "answerEdit", "Lima");
      // A limit other than the default, so that the published timeout of 20 must come from this
      // question.
      Type(e, "timeLimitEdit", "20");
    });
    Next(d);
    Click(&d, "finishButton");
  });
  // The publisher opens the deck from its file, so the games have to be saved before that.
  ASSERT_TRUE(f.window->Save());

  tsy::publish_tests::PublishWorld world;
  world.deck = world.app->PresentationsOpen(f.deck);
  const tsy::ConversionOutcome& outcome = world.Publish();
  ASSERT_TRUE(outcome.completed) << outcome.failure;
  const fs::path out = world.Output();
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((out / "data" / "presentation.xml").c_str()));
  // Picks just the slides that carry a game; ordinary slides have no GameObject child.
  const pugi::xpath_node_set games = doc.select_nodes("//Slide[GameObject]");
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(std::string(games[0].node().attribute("id").value()), "2");
  EXPECT_EQ(std::string(games[1].node().attribute("id").value()), "4");

  const pugi::xml_node facts = games[0].node().child("GameObject");
  EXPECT_EQ(Text(facts.select_node(".//Gamespecs/Title").node()), "Facts <b> & \xC3\xA9");
  EXPECT_EQ(std::string(facts.select_node(".//Gamespecs/type").node().text().get()), "Choices");
  const pugi::xpath_node_set questions = facts.select_nodes(".//LearningInteraction");
  ASSERT_EQ(questions.size(), 2u);
  const pugi::xml_node tf = questions[0].node();
  EXPECT_EQ(Text(tf.child("questionText")), "Water is wet");
  Strings answers, correct;
  for (const pugi::xpath_node& a : tf.select_nodes("answer")) {
    answers.push_back(Text(a.node().child("answerText")));
    correct.push_back(a.node().child("correct").text().get());
  }
  EXPECT_EQ(answers, (Strings{"True", "False"}));  // the true/false mark left out
  EXPECT_EQ(correct, (Strings{"true", "false"}));
  EXPECT_EQ(Text(questions[1].node().child("questionText")), "Pick <two>");
  // XPath counts from 1, so answer[2] is the second answer, the one marked correct in the editor.
  EXPECT_EQ(Text(questions[1].node().select_node("answer[2]/answerText").node()), "two & more");
  EXPECT_EQ(std::string(questions[1].node().select_node("answer[2]/correct").node().text().get()),
            "true");

  const pugi::xml_node quiz = games[1].node().child("GameObject");
  EXPECT_EQ(std::string(quiz.select_node(".//Gamespecs/type").node().text().get()), "Word Quiz");
  const pugi::xml_node word = quiz.select_node(".//LearningInteraction").node();
  EXPECT_EQ(Text(word.child("questionText")), "Capital of Peru?");
  EXPECT_EQ(Text(word.child("answerText")), "Lima");
  EXPECT_EQ(std::string(word.child("timeout").text().get()), "20");

  // Movies are kept by the game types in use: Choices and Word Quiz are in the deck, so theirs are
  // there, while the deck has no Sequence and its movie is absent.
  EXPECT_TRUE(fs::is_regular_file(out / "player" / "multiplechoice.swf"));
  EXPECT_TRUE(fs::is_regular_file(out / "player" / "wordquiz.swf"));
  EXPECT_FALSE(fs::exists(out / "player" / "sequence.swf"));
}

}  // namespace
}  // namespace authoring::games
