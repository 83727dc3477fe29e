// A quiz inserted through the wizard after slide 2 of a three-slide deck,
// saved, and published by `plexivo publish`: the published description holds
// the quiz in its place with the options chosen, and the package is unpacked
// beside it. LibreOffice, when installed, opens the saved deck and draws the
// quiz slide's placeholder picture.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "authoring/wizards/tests/quiz_deck.h"
#include "platform/base/textfile.h"
#include "tests/e2e/office/office_render.h"

namespace authoring::wizards::testing {
namespace {

TEST(QuizPublish, TheSavedQuizSlideIsPublishedInItsPlace) {
  WizardWorld w;
  w.Deck(3);
  const fs::path package = w.Root() / "quizzes" / "week.exz";
  WriteQuizPackage(package, "Week &amp; day");
  w.Show(2);
  const ppt::SlidePtr slide = InsertQuiz(w, package, [](QuizWizardModel& m) {
    m.ChooseFailAction(5);  // "Goes to 2. …"
    m.ChooseAdvanceMode(2);
  });
  ASSERT_NE(slide, nullptr);
  const std::int32_t id = slide->SlideID();
  w.deck->Save();
  const plx::ProcessResult published = PublishDeck(w, "Quiz");
  ASSERT_TRUE(published.Succeeded()) << published.out << published.err;

  const fs::path deckFolder = w.Root() / "deck";
  const fs::path data = deckFolder / "site" / "Quiz" / "data";
  const std::string text = plx::ReadTextFile(data / "presentation.xml").value_or("");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str())) << text.substr(0, 400);
  std::vector<pugi::xml_node> slides;
  for (auto s : doc.select_nodes("//Slide")) slides.push_back(s.node());
  ASSERT_EQ(slides.size(), 4u);
  const pugi::xml_node quiz = slides[2];
  EXPECT_STREQ(quiz.child_value("Title"), "Week & day");
  EXPECT_STREQ(quiz.child("waitforuser").child_value(), "true");
  const pugi::xml_node object = quiz.child("quizobjects").child("quizobject");
  ASSERT_TRUE(object);
  const std::string folder = "data/quiz_" + std::to_string(id);
  EXPECT_EQ(std::string(object.child_value("filename")), folder + "/assessment.swf");
  EXPECT_STREQ(object.child_value("trap"), "true");
  const pugi::xml_node options = object.child("examoraOptions");
  EXPECT_STREQ(options.child_value("advancemode"), "AfterPassed");
  EXPECT_STREQ(options.child("finishaction").child("pass").attribute("actiontype").value(), "url");
  EXPECT_STREQ(options.child("finishaction").child_value("pass"), "http://well.example/");
  EXPECT_STREQ(options.child("finishaction").child_value("fail"), "2");
  for (int i : {0, 1, 3}) EXPECT_FALSE(slides[static_cast<std::size_t>(i)].child("quizobjects"));
  EXPECT_TRUE(fs::is_regular_file(data / ("quiz_" + std::to_string(id)) / "assessment.swf"));
  EXPECT_TRUE(fs::is_regular_file(data / ("quiz_" + std::to_string(id)) / "qti" / "items.xml"));

  std::string why;
  if (!e2e::OfficeAvailable(&why)) GTEST_SKIP() << why;
  // A Flash control on the first slide too, saved as a control with its picture.
  auto control =
      w.SlideAt(1).Shapes().AddOLEObject(100, 100, 320, 240, "ShockwaveFlash.ShockwaveFlash.1");
  control->OLEFormat().Object["Movie"] = "/movies/intro.swf";
  w.deck->Save();
  const auto drawn = e2e::RenderSlides({(deckFolder / "deck.pptx").string()},
                                       (w.Root() / "office").string(), 240, 180);
  ASSERT_EQ(drawn.slides.size(), 1u) << drawn.error;
  ASSERT_EQ(drawn.slides[0].size(), 4u) << drawn.error;
  // The placeholder's rounded box, drawn in the slide's own background
  // picture, is not white where it lies (the middle of its 720 x 540 box).
  const double blank = e2e::NormalisedRmse(drawn.slides[0][2], drawn.slides[0][1]);
  EXPECT_GT(blank, 0.05) << "the quiz slide looks like a plain slide";
}

}  // namespace
}  // namespace authoring::wizards::testing
