// The quiz command's windows offscreen: the start page with and without quiz
// slides, Esc, and an insert and an edit driven through the start page and
// every page of the wizard, with a screenshot of each.
#include "authoring/wizards/qt/quiz_dialogs.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <QFontMetrics>

#include <QTest>

#include "authoring/wizards/quiz_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::wizards::testing {
namespace {

using plx::PromptAnswer;

// A package holding an examora.xml whose title is given, and its quiz movie.
fs::path Package(const fs::path& file, const std::string& title) {
  fs::create_directories(file.parent_path());
  // The title goes into the attribute as it stands, so a caller must escape it: "Week &amp; day"
  // is read back as "Week & day". The pass action carries a URL and the fail action only closes,
  // which gives the wizard's two action pages different states to check.
  const std::string xml =
      "<assessment title=\"" + title +
      "\" ident=\"A1001\">\r\n<pass actiontype=\"url\"><![CDATA[http://well.example]]>"
      "</pass>\r\n<fail actiontype=\"close\"></fail>\r\n";
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(za, nullptr);
  // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
  // zip_close(), so xml must live until then.
  zip_file_add(za, "quiz/examora.xml", zip_source_buffer(za, xml.data(), xml.size(), 0), 0);
  static const std::string movie = "FWS";
  zip_file_add(za, "assessment.swf", zip_source_buffer(za, movie.data(), movie.size(), 0), 0);
  zip_close(za);
  return file;
}

// The host keeps pointers into w, so w is declared first and destroyed last. gPPTApp must be set,
// or the command returns false without opening a window.
struct QuizHost {
  WizardWorld w;
  Host host;
  QuizHost() {
    host.gPPTApp = w.app;
    host.settings = &w.settings;
    host.prompter = &w.prompter;
    const fs::path header = w.Root() / "smallheader.swf";
    WriteBytes(header, "FWS");
    host.gSmallHeader = header.string();
    RegisterQuizWizard(host);
  }
};

// A missing widget is recorded as a failure and returned as null, since a function with a result
// cannot use ASSERT. Callers that dereference the result at once depend on the name being right.
template <typename T>
T* Find(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Sends a real press and release, so the button emits clicked, the signal the dialogs listen to;
// setChecked() would not emit it.
void Click(QWidget* dialog, const char* name) {
  if (auto* b = Find<QAbstractButton>(dialog, name)) QTest::mouseClick(b, Qt::LeftButton);
}

TEST(QuizDialogs, StartPageWithoutQuizSlidesAndEsc) {
  QuizHost q;
  q.w.Deck(2);
  bool seen = false;
  // Armed before OpenDialog(), which blocks in exec() until the handler has closed the window.
  plx::qttest::AnswerNextModal([&](QWidget* d) {
    seen = true;
    EXPECT_EQ(d->objectName(), "EXInteract");
    EXPECT_EQ(d->windowTitle(), "Insert Tessaly Examora Quiz");
    // isVisibleTo() asks whether the widget was hidden itself, whatever the state of the dialog
    // around it.
    EXPECT_FALSE(Find<QRadioButton>(d, "editOption")->isVisibleTo(d));
    EXPECT_FALSE(Find<QComboBox>(d, "quizList")->isVisibleTo(d));
    EXPECT_TRUE(Find<QRadioButton>(d, "insertOption")->isChecked());
    EXPECT_GE(d->height(), kShortStartPageTwips / 15);
    auto* banner = static_cast<WizardDialog*>(d)->Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Variable("hideSteps"), "1");
    EXPECT_EQ(banner->Variable("vTitle"), "Insert Examora Quiz Wizard");
    plx::qttest::SaveScreenshot(*d, "quiz_start_page_short");
    // Esc rejects the dialog without passing through the Cancel button's handler, so this covers
    // the outcome flag's starting state.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_TRUE(q.host.OpenDialog(dialog::kQuizWizard));
  // Shows that the handler ran; otherwise its checks could be skipped without a failure.
  EXPECT_TRUE(seen);
  EXPECT_EQ(q.w.deck->Slides().Count(), 2);  // nothing changed
}

// A package without its quiz movie (assessment.swf) is refused on page 1
// with a message naming it: it would publish an empty slide.
TEST(QuizDialogs, APackageWithoutItsMovieIsRefusedOnItsPage) {
  QuizHost q;
  q.w.Deck(2);
  const fs::path package = q.w.Root() / "quizzes" / "nomovie.exz";
  fs::create_directories(package.parent_path());
  int error = 0;
  zip_t* za = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  static const std::string xml = "<assessment title=\"No movie\" ident=\"A1001\">";
  zip_file_add(za, "examora.xml", zip_source_buffer(za, xml.data(), xml.size(), 0), 0);
  zip_close(za);
  // Queued ahead, because the message is asked while the click on Next is still being handled.
  q.w.prompter.Queue(PromptAnswer::Default());  // the refusal's message
  plx::qttest::AnswerNextModal([&](QWidget* start) {
    Click(start, "insertOption");
    // The wizard's handler is armed before OK is clicked, since the command opens the wizard as
    // soon as the start page has closed.
    plx::qttest::AnswerNextModal([&](QWidget* d) {
      auto* wizard = static_cast<WizardDialog*>(d);
      // Typed key by key, so the path reaches the model through the box's edit binding.
      QTest::keyClicks(Find<QLineEdit>(d, "packageEdit"), QString::fromStdString(package.string()));
      Click(d, "nextButton");
      EXPECT_EQ(wizard->Pages()->currentIndex(), 1) << "stays on the package page";
      plx::qttest::SaveScreenshot(*d, "quiz_wizard_package_without_movie");
      static_cast<QDialog*>(d)->reject();
    });
    Click(start, "okButton");
  });
  EXPECT_TRUE(q.host.OpenDialog(dialog::kQuizWizard));
  // Stops here if the count is wrong, because the next check indexes the first question.
  ASSERT_EQ(q.w.prompter.Questions().size(), 1u);
  EXPECT_EQ(q.w.prompter.Questions()[0].text,
            "The file " + package.string() + std::string(kNoQuizMovieMessage));
  EXPECT_EQ(q.w.deck->Slides().Count(), 2);
}

TEST(QuizDialogs, InsertThroughEveryPageThenEditTheQuiz) {
  QuizHost q;
  q.w.Deck(3);
  q.w.Show(1);
  const fs::path package = Package(q.w.Root() / "quizzes" / "week.exz", "Week &amp; day");
  // Answers are used in the order they are asked: the first Next, with no package, takes this one,
  // and Browse takes the path after it.
  q.w.prompter.Queue(PromptAnswer::Default());      // the refusal's message
  q.w.prompter.Queue(PromptAnswer::Path(package));  // Browse
  plx::qttest::AnswerNextModal([&](QWidget* start) {
    Click(start, "insertOption");
    plx::qttest::AnswerNextModal([&](QWidget* d) {
      EXPECT_EQ(d->objectName(), "EXWiz");
      EXPECT_EQ(d->windowTitle(), "Tessaly Examora Wizard");
      auto* wizard = static_cast<WizardDialog*>(d);
      EXPECT_EQ(wizard->Pages()->currentIndex(), 1);
      // The header's title is shown whole beside its steps.
      WizardBanner* banner = wizard->Banner();
      ASSERT_NE(banner, nullptr);
      EXPECT_EQ(banner->Variable("vTitle"), "Insert Examora Quiz Wizard");
      EXPECT_LE(QFontMetrics(banner->TitleFont()).horizontalAdvance("Insert Examora Quiz Wizard"),
                banner->TitleRect().width());
      EXPECT_FALSE(banner->TitleRect().intersects(banner->StepsRect()));
      plx::qttest::SaveScreenshot(*d, "quiz_wizard_page1");
      Click(d, "nextButton");  // no package yet: refused, stays
      EXPECT_EQ(wizard->Pages()->currentIndex(), 1);
      Click(d, "browseButton");
      EXPECT_EQ(Find<QLineEdit>(d, "packageEdit")->text().toStdString(), package.string());
      // The wizard stands on page 1, so four clicks lead to pages 2 to 5.
      for (int page = 2; page <= 5; ++page) {
        Click(d, "nextButton");
        EXPECT_EQ(wizard->Pages()->currentIndex(), page);
        if (page == 2) {
          // Both the action and the URL come from the package's XML; nothing has been picked on
          // this page yet.
          EXPECT_EQ(Find<QComboBox>(d, "passActionList")->currentIndex(), 1);
          EXPECT_TRUE(Find<QLineEdit>(d, "passUrlEdit")->isEnabled());
          EXPECT_EQ(Find<QLineEdit>(d, "passUrlEdit")->text(), "http://well.example");
        }
        if (page == 3) {
          // The package's fail action is close, which takes no URL.
          EXPECT_FALSE(Find<QLineEdit>(d, "failUrlEdit")->isEnabled());
        }
        // Setting the index emits currentIndexChanged, so the model gets the choice before the
        // next click; it is found again below as the slide's advance mode "2".
        if (page == 4) Find<QComboBox>(d, "advanceModeList")->setCurrentIndex(2);
        plx::qttest::SaveScreenshot(*d, "quiz_wizard_page" + std::to_string(page));
      }
      EXPECT_EQ(wizard->NextButton()->text(), "Finish");
      EXPECT_EQ(wizard->Banner()->Variable("vSTEPs"), "FINISH");
      Click(d, "nextButton");
      // If the last click did not finish the wizard, this ends its exec(), so the test fails on
      // its checks instead of hanging.
      if (d->isVisible()) static_cast<QDialog*>(d)->reject();
    });
    Click(start, "okButton");
  });
  EXPECT_TRUE(q.host.OpenDialog(dialog::kQuizWizard));
  // Three slides and the new one make 4. It goes in after the shown slide 1, so the quiz is slide
  // 2.
  ASSERT_EQ(q.w.deck->Slides().Count(), 4);
  ppt::Slide& quiz = q.w.SlideAt(2);
  EXPECT_EQ(GetTag(quiz, "EXZ_URL"), package.string());
  EXPECT_EQ(GetTag(quiz, "EXZ_ADVANCE_MODE"), "2");
  EXPECT_EQ(GetSlideNavTitle(quiz), "Week & day");
  EXPECT_EQ(q.w.Messages(), std::vector<std::string>{std::string(kNoPackageMessage)});

  // Edit: the start page lists it; the wizard opens on page 2 with the package fixed.
  q.w.Show(4);
  plx::qttest::AnswerNextModal([&](QWidget* start) {
    EXPECT_TRUE(Find<QRadioButton>(start, "editOption")->isVisibleTo(start));
    EXPECT_EQ(Find<QComboBox>(start, "quizList")->currentText(), "week.exz");
    plx::qttest::SaveScreenshot(*start, "quiz_start_page");
    Click(start, "editOption");
    plx::qttest::AnswerNextModal([&](QWidget* d) {
      auto* wizard = static_cast<WizardDialog*>(d);
      EXPECT_EQ(wizard->Pages()->currentIndex(), 2);
      EXPECT_FALSE(wizard->BackButton()->isEnabled());
      // An edit counts pages 2, 3 and 4 as its three steps, and with the package page left out
      // there is nothing to go back to.
      EXPECT_EQ(wizard->Banner()->Variable("vSTEPs"), "1 of 3");
      EXPECT_EQ(wizard->Banner()->Variable("vTitle"),
                "Edit Examora Quiz Wizard");  // an edit says so
      EXPECT_EQ(Find<QComboBox>(d, "passActionList")->currentIndex(), 1);
      plx::qttest::SaveScreenshot(*d, "quiz_wizard_edit_page2");
      // Changes the stored action from 1 to 2, the value expected in the slide's tag at the end.
      Find<QComboBox>(d, "passActionList")->setCurrentIndex(2);
      // Three clicks go from page 2 to page 5; the one after the loop finishes.
      for (int page = 3; page <= 5; ++page) Click(d, "nextButton");
      Click(d, "nextButton");
      if (d->isVisible()) static_cast<QDialog*>(d)->reject();
    });
    Click(start, "okButton");
  });
  EXPECT_TRUE(q.host.OpenDialog(dialog::kQuizWizard));
  // Still 4 slides: the edit changes the quiz in place and keeps its title.
  EXPECT_EQ(q.w.deck->Slides().Count(), 4);
  EXPECT_EQ(GetTag(q.w.SlideAt(2), "EXZ_PASS_ACTION"), "2");
  EXPECT_EQ(GetSlideNavTitle(q.w.SlideAt(2)), "Week & day");
}

}  // namespace
}  // namespace authoring::wizards::testing
