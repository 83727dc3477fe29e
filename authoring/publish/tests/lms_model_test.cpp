// The LMS settings dialog's model over a deck with a Choices game, a Word
// Quiz game and quiz slides whose packages the tests make: passing scores
// (75 %, 8 of 10, a maximum of 0, and packages that are missing, not a zip,
// a bomb, an entry "../examora.xml", bad XML), OK, Cancel, and reopening
// after the slides were moved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/publish/tests/dialog_world.h"
#include "platform/ppt/pptx/tests/minimal_package.h"

namespace authoring::publish::testing {
namespace {

using ::testing::ElementsAre;

// Wraps the given elements in one assessment titled "Safety Check". Packages built with it share
// that title, so the tests tell them apart by file name and score.
std::string Examora(const std::string& inner) {
  return "<?xml version=\"1.0\"?><questestinterop><assessment title=\"Safety Check\" "
         "ident=\"A1001\">" +
         inner + "</assessment></questestinterop>";
}

// Builds a deck of 11 slides: slide 1 is blank, slide 2 the Choices game, slide 3 the Word Quiz,
// and slides 4 to 11 carry the packages in the order of the list. Package i (from 0) is on slide i
// + 4 and is entry i + 1 of the dialog's tracked list, since the game is entry 0 and the Word Quiz
// is not listed. The tests use these numbers as literals, so a slide inserted here shifts them.
struct LmsWorld {
  LmsWorld() {
    const fs::path q = w.root.path() / "quizzes";
    fs::create_directories(q);
    // Writes an archive into the quizzes folder and returns its path, which later goes into the
    // slide's EXZ_URL tag.
    auto zip = [&](const std::string& name, const std::map<std::string, std::string>& parts) {
      WriteFile(q / name, pptx::testing::Zip(parts));
      return (q / name).string();
    };
    packages = {
        zip("percent.exz",
            {{"quiz/examora.xml", Examora("<passing_percentage>75</passing_percentage>")}}),
        zip("eight.of.ten.exz",
            {{"examora.xml", Examora("<decvar varname = \"SCORE\" maxvalue= \"10\" "
                                     "cutvalue = \"8\" />")}}),
        zip("zero.exz", {{"examora.xml", Examora("<decvar varname = \"SCORE\" maxvalue= \"0\" "
                                                 "cutvalue = \"8\" />")}}),
        (q / "missing.exz").string(),
        [&] {
          // This lambda is called in place: it writes the file while the list is being filled, so
          // that its path can stand as the next element.
          WriteFile(q / "notzip.exz", "plain text");
          return (q / "notzip.exz").string();
        }(),
        zip("bomb.exz", {{"examora.xml", std::string(8 << 20, ' ') +
                                             "<passing_percentage>60</passing_percentage>"}}),
        zip("escape.exz",
            {{"../examora.xml", Examora("<passing_percentage>50</passing_percentage>")}}),
        zip("badxml.exz", {{"examora.xml", "<assessment title=\"broken <decvar varname = \"x"}}),
    };
    ppt::PresentationBuilder b(*w.app);
    b.Slide();
    b.Slide()
        .Tag("OVERRIDE", "INTERACTION")
        .Tag("INTERACTION_TYPE", "CHOICES")
        .Tag("INTERACTION_TITLE", "Capitals")
        .Tag("INTERACTION_PASSING_SCORE", "0");
    // This slide has no passing score tag and is expected to be missing from the tracked list,
    // which is why the list jumps from slide 2 to slide 4.
    b.Slide()
        .Tag("OVERRIDE", "INTERACTION")
        .Tag("INTERACTION_TYPE", "Word Quiz")
        .Tag("INTERACTION_TITLE", "Words");
    for (const std::string& p : packages)
      b.Slide().Tag("OVERRIDE_EX", "YES").Tag("EXZ_URL", p).Tag("EXZ_ADVANCE_MODE", "2");
    // The deck must be in place before the loop below, which reads each slide's id from w.deck.
    // Slides are counted from 1.
    w.Use(b.Build());
    // The wizards store the slide's id.
    for (int i = 1; i <= w.deck->Slides().Count(); ++i)
      SetTag(*w.deck->Slides()(i), "INTERACTION_ID",
             std::to_string(w.deck->Slides()(i)->SlideID()));
  }
  // Each call makes a new model over the same deck, so calling it again plays a reopening: a
  // choice survives only if OK stored it. The type is set between Open and Show. The model works
  // on w.deck, so the LmsWorld has to outlive it.
  LmsDialogModel Open(int type = kScorm12) {
    LmsDialogModel m(*w.deck, w.settings, "Fire Safety 101");
    m.Open();
    m.SetType(type);
    m.Show();
    return m;
  }
  DialogWorld w;
  std::vector<std::string> packages;
};

TEST(LmsDialog, ListsTheTrackableSlides) {
  LmsWorld l;
  LmsDialogModel m = l.Open();
  // The label is the package's file name up to its first dot, so "eight.of.ten.exz" reads "eight".
  // Packages that cannot be read are still listed; they just yield no score.
  EXPECT_THAT(m.tracked.items,
              ElementsAre("Capitals (Slide: 2)", "percent (Slide: 4)", "eight (Slide: 5)",
                          "zero (Slide: 6)", "missing (Slide: 7)", "notzip (Slide: 8)",
                          "bomb (Slide: 9)", "escape (Slide: 10)", "badxml (Slide: 11)"));
  EXPECT_EQ(m.totalSlides, 11);
  // The list counts down from the number of slides, so entry i stands for 11 - i slides and entry
  // 0 asks for the whole deck.
  ASSERT_EQ(m.slideCount.items.size(), 11u);
  EXPECT_EQ(m.slideCount.items.front(), "11");
  EXPECT_EQ(m.slideCount.items.back(), "1");
  EXPECT_EQ(m.slideCount.index, 0);
  // First use: the first entry is tracked, and the Publish dialog's title fills the fields.
  EXPECT_EQ(m.tracked.index, 0);
  EXPECT_TRUE(m.trackByQuiz);
  EXPECT_EQ(m.title, "Fire Safety 101");
  EXPECT_EQ(m.id, "Fire_Safety_101");
  EXPECT_EQ(m.scoId, "Fire_Safety_101");
  EXPECT_EQ(m.duration, "01:00:00");
  EXPECT_EQ(m.version, "1.0");
}

TEST(LmsDialog, PassingScoresOfThePackages) {
  LmsWorld l;
  LmsDialogModel m = l.Open();
  // Entry 1 has its file in a subfolder of the package and is still found. Entry 2 is 8 of 10, so
  // 80. Entry 3 has a maximum of 0, which cannot be divided by, and entries 4 to 8 are the
  // unusable packages; these give an empty score, as does the game's stored "0" at entry 0.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, ""}, {1, "75"}, {2, "80"}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}};
  for (const auto& [entry, score] : cases) {
    SCOPED_TRACE(entry);
    m.SelectTracked(entry);
    EXPECT_EQ(m.score, score);
  }
  // The loop ended on the package with bad XML, so choosing entry 1 again shows that the fields
  // follow the selection: the title comes from the assessment, the SCO title from the file name
  // and the SCO id from the assessment's title.
  m.SelectTracked(1);
  EXPECT_EQ(m.title, "Safety Check");
  EXPECT_EQ(m.scoTitle, "percent");
  EXPECT_EQ(m.scoId, "Safety_Check");
  // Nothing was unpacked outside the dialog's own folder.
  EXPECT_FALSE(fs::exists(l.w.root.path() / "examora.xml"));
  EXPECT_FALSE(fs::exists(l.w.root.path() / "quizzes" / "examora.xml"));
}

TEST(LmsDialog, OkWritesTheTagsAndKeepsTheWizardsAdvanceMode) {
  LmsWorld l;
  LmsDialogModel m = l.Open(kScorm2004);
  m.SelectTracked(2);
  m.SetDescription("About fire");
  m.SelectReporting(2);
  m.Ok();
  EXPECT_TRUE(m.chosen);
  auto tag = [&](const char* n) { return l.w.GetDeckTag(n); };
  // The target is stored twice: as the slide's number, which changes when slides are moved, and as
  // its id, which stays. Entry 2 is slide 5.
  const std::string id5 = std::to_string(l.w.deck->Slides()(5)->SlideID());
  EXPECT_EQ(tag("LMS_COMPLETION_METHOD"), "QUIZ");
  EXPECT_EQ(tag("LMS_COMPLETION_THRESHOLD"), "80");
  EXPECT_EQ(tag("LMS_COMPLETION_TARGET"), "5");
  EXPECT_EQ(tag("LMS_COMPLETION_TARGET_ID"), id5);
  EXPECT_EQ(tag("LMS_COMPLETION_INTERACTION"), id5);
  EXPECT_EQ(tag("LMS_COMPLETION_TITLE"), "Safety Check");
  EXPECT_EQ(tag("LMS_COMPLETION_DESC"), "About fire");
  EXPECT_EQ(tag("LMS_COMPLETION_SCO_TITLE"), "eight");
  EXPECT_EQ(tag("LMS_REPORTING"), "2");
  EXPECT_EQ(tag("LMS_DATA_SCORM"), "Yes");
  EXPECT_EQ(tag("LMS_DATA_AICC"), "");
  EXPECT_EQ(GetTag(*l.w.deck->Slides()(5), "EXZ_ADVANCE_MODE"), "2");
}

TEST(LmsDialog, GameWithZeroScoreStoresAnEmptyThreshold) {
  LmsWorld l;
  LmsDialogModel m = l.Open();
  m.SelectTracked(0);
  m.Ok();
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_THRESHOLD"), "");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_TARGET"), "2");
}

// OK's tags change the deck as the model sees it (so the author is asked to
// save it, and Save takes them into the file); Cancel changes nothing.
TEST(LmsDialog, OkMarksTheDeckChangedAndItsTagsReachTheSavedFile) {
  LmsWorld l;
  // Building the deck set tags on it. Saving here gives the Cancel check a deck without unsaved
  // changes to start from.
  l.w.deck->Save();
  {
    LmsDialogModel m = l.Open();
    m.SelectTracked(1);
    m.Cancel();
  }
  EXPECT_TRUE(l.w.deck->Saved()) << "Cancel";
  LmsDialogModel m = l.Open(kScorm2004);
  m.SelectTracked(2);
  m.Ok();
  EXPECT_FALSE(l.w.deck->Saved()) << "OK";
  l.w.deck->Save();
  // Reread takes the deck from the file, so these checks prove that the tags were saved and not
  // merely set in memory.
  auto back = l.w.Reread();
  EXPECT_EQ(GetTag(*back, "LMS_DATA_SCORM"), "Yes");
  EXPECT_EQ(GetTag(*back, "LMS_COMPLETION_TARGET"), "5");
}

TEST(LmsDialog, CancelWritesNothing) {
  LmsWorld l;
  LmsDialogModel m = l.Open();
  m.SelectTracked(1);
  m.Cancel();
  EXPECT_FALSE(m.chosen);
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_METHOD"), "");
  EXPECT_EQ(l.w.GetDeckTag("LMS_DATA_SCORM"), "");
}

TEST(LmsDialog, ReopeningAfterMovesRestoresAndChangesNothing) {
  LmsWorld l;
  {
    LmsDialogModel m = l.Open();
    m.SelectTracked(2);  // eight of ten, slide 5
    m.SetId("My Course");
    m.Ok();
  }
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_ID"), "My_Course");
  // Moving slide 5 to the front pushes "percent" from slide 4 to slide 5. The stored number 5 now
  // points at the wrong quiz, with a score of 75, so the expected "eight" with 80 can only be
  // found by the slide's id.
  l.w.deck->Slides()(5)->MoveTo(1);
  LmsDialogModel m = l.Open();
  EXPECT_EQ(m.tracked.Text(), "eight (Slide: 1)");
  EXPECT_TRUE(m.trackByQuiz);
  EXPECT_EQ(m.id, "My_Course");
  EXPECT_EQ(m.title, "Safety Check");
  EXPECT_EQ(m.score, "80");
  // A second OK refreshes the stored slide number to 1 but keeps the author's own id, which is not
  // derived again from the quiz's title.
  m.Ok();
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_TARGET"), "1");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_ID"), "My_Course");
}

TEST(LmsDialog, SlideTrackingStaysSlideTrackingOnReopening) {
  LmsWorld l;
  {
    LmsDialogModel m = l.Open();
    m.SetTrackByQuiz(false);
    m.SelectSlideCount(3);  // "8"
    m.Ok();
  }
  const std::string interaction = l.w.GetDeckTag("LMS_COMPLETION_INTERACTION");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_METHOD"), "VIEW");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_THRESHOLD"), "8");
  // With this tag emptied, the stored method is what tells the model to track slides. It must not
  // fall back to tracking the first quiz, as it does on first use.
  SetTag(*l.w.deck, "LMS_COMPLETION_INTERACTION", "");
  LmsDialogModel m = l.Open();
  EXPECT_FALSE(m.trackByQuiz);
  EXPECT_EQ(m.slideCount.Text(), "8");
  m.Ok();
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_METHOD"), "VIEW");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_INTERACTION"), "");
}

TEST(LmsDialog, AiccAndPortalLayouts) {
  LmsWorld l;
  l.w.Set("TessalyUploader", "1");
  LmsDialogModel m = l.Open(kAicc);
  EXPECT_FALSE(m.scormGroupsVisible);
  EXPECT_TRUE(m.aiccGroupVisible);
  EXPECT_EQ(m.reportingTop, 3060);
  EXPECT_EQ(m.aiccTitle, "Fire Safety 101");
  EXPECT_EQ(m.aiccUrl, "http://lms.example.com/presentation/index_lms.html");
  m.Ok();
  EXPECT_EQ(l.w.GetDeckTag("LMS_DATA_AICC"), "Yes");
  EXPECT_EQ(l.w.GetDeckTag("LMS_COMPLETION_AICC_ID"), "Fire_Safety_101");
  // The same model is switched to another type after its first OK. The AICC group goes away and
  // the reporting group moves up from 3060 to 540.
  m.SetType(kQvn);
  EXPECT_FALSE(m.aiccGroupVisible);
  EXPECT_EQ(m.reportingTop, 540);
  m.Ok();
  EXPECT_EQ(l.w.GetDeckTag("QVN_DATA"), "1");
}

TEST(LmsDialog, DeckWithoutTrackableSlides) {
  DialogWorld w;
  // None of these five slides carries a quiz or game tag, so the quiz option is disabled and the
  // first entry of the slide count, 5, becomes the threshold.
  w.Deck(5);
  LmsDialogModel m(*w.deck, w.settings, "T");
  m.Open();
  m.SetType(0);
  m.Show();
  EXPECT_THAT(m.slideCount.items, ElementsAre("5", "4", "3", "2", "1"));
  EXPECT_FALSE(m.quizOptionEnabled);
  EXPECT_FALSE(m.trackByQuiz);
  m.Ok();
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_METHOD"), "VIEW");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_THRESHOLD"), "5");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_INTERACTION"), "");
}

TEST(LmsDialog, FieldFilters) {
  // Each space becomes its own underscore; a run of two is not merged into one.
  EXPECT_EQ(LmsIdentifier("a b  c"), "a_b__c");
  // The comma and the letters are dropped, which leaves "12.34567", and the limit of six
  // characters cuts that to "12.345".
  EXPECT_EQ(LmsDialogModel::kVersion.Apply("1,2.3abc4567"), "12.345");
  EXPECT_EQ(LmsDialogModel::kDuration.Apply("01:30:00xx99"), "01:30:00");
  EXPECT_EQ(QuizPassingScore("<decvar varname = \"S\" maxvalue= \"abc\" cutvalue = \"8\" />"), "");
  // The expected digits are those of single precision: 1/3 as a float times 100 is about
  // 33.333336, which is 33.33334 to seven digits. Double precision would end in 33.
  EXPECT_EQ(QuizPassingScore("<decvar varname = \"S\" maxvalue= \"3\" cutvalue = \"1\" />"),
            "33.33334");
}

// Every field's label ends with its colon, the SCORM lesson's identifier too.
TEST(LmsDialog, EveryFieldsCaptionEndsWithAColon) {
  using M = LmsDialogModel;
  // The rules are listed by hand, so a new field is covered only once its rule is added here.
  for (const plx::ui::TextRule& rule :
       {M::kTitle, M::kDescription, M::kId, M::kVersion, M::kDuration, M::kSubject, M::kScoTitle,
        M::kScoId, M::kAiccTitle, M::kAiccDescription, M::kAiccId, M::kAiccCreator, M::kAiccUrl})
    EXPECT_TRUE(rule.caption.ends_with(':')) << rule.name << ": " << rule.caption;
}

// Each field's limit is the model's: what its setter keeps is what OK stores.
TEST(LmsDialog, SettersKeepWhatTheFieldsHold) {
  LmsWorld l;
  LmsDialogModel m = l.Open(kScorm12);
  const std::string longText(600, 'k');
  m.SetDescription(longText);
  m.SetSubject(longText);
  // Spaces turn into underscores and the result is cut at 500 characters: the ten of "my_lesson_"
  // and 490 of the 600 letters k.
  m.SetScoId("my lesson " + longText);
  m.SetId("my course");
  // Characters the field does not take are dropped and the rest closes up: "v2.10-beta7" keeps
  // 2.10 and 7, and "1h:30m" below keeps 1:30.
  m.SetVersion("v2.10-beta7");
  m.SetDuration("1h:30m");
  m.SetTitle("Fire");
  m.SetScoTitle("Fire lesson");
  EXPECT_EQ(m.description, std::string(500, 'k'));
  EXPECT_EQ(m.subject, std::string(500, 'k'));
  EXPECT_EQ(m.scoId.size(), 500u);
  EXPECT_TRUE(m.scoId.starts_with("my_lesson_kkk"));
  EXPECT_EQ(m.id, "my_course");
  EXPECT_EQ(m.version, "2.107");
  EXPECT_EQ(m.duration, "1:30");
  m.Ok();
  auto tag = [&](const char* n) { return l.w.GetDeckTag(n); };
  EXPECT_EQ(tag("LMS_COMPLETION_DESC"), std::string(500, 'k'));
  EXPECT_EQ(tag("LMS_COMPLETION_SUBJECT"), std::string(500, 'k'));
  EXPECT_EQ(tag("LMS_COMPLETION_TITLE"), "Fire");
  EXPECT_EQ(tag("LMS_COMPLETION_SCO_TITLE"), "Fire lesson");
  EXPECT_EQ(tag("LMS_COMPLETION_VERSION"), "2.107");

  // A second model over the same deck. The AICC title and description go into the same tags as the
  // SCORM ones, so these values replace "Fire" and its description, while the AICC id has a tag of
  // its own.
  LmsDialogModel a = l.Open(kAicc);
  a.SetAiccTitle("Course");
  a.SetAiccDescription(longText);
  a.SetAiccId("aicc course");
  a.SetAiccCreator("Ann");
  a.SetAiccUrl("https://lms.example.org/start.html");
  a.Ok();
  EXPECT_EQ(tag("LMS_COMPLETION_TITLE"), "Course");
  EXPECT_EQ(tag("LMS_COMPLETION_DESC"), std::string(500, 'k'));
  EXPECT_EQ(tag("LMS_COMPLETION_AICC_ID"), "aicc_course");
  EXPECT_EQ(tag("LMS_COMPLETION_CREATOR"), "Ann");
  EXPECT_EQ(tag("LMS_COMPLETION_URL"), "https://lms.example.org/start.html");
}

}  // namespace
}  // namespace authoring::publish::testing
