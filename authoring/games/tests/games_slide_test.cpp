// Finish and the edit loading on decks built for the test and read back from
// the saved .pptx: where the game slide goes, its tags in their order, its one
// hidden title and picture background, editing by SlideID, the entry's start
// page, and every refusal the wizard tells instead of losing the game.
#include <gtest/gtest.h>

#include "authoring/core/host.h"
#include "authoring/games/game_tags.h"
#include "authoring/games/show_interaction.h"
#include "authoring/games/tests/games_world.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/settings/settings.h"

namespace authoring::games {
namespace {

namespace fs = std::filesystem;
using testing::QuestionsOf;
using testing::Store;
using testing::WizardWorld;
using Strings = std::vector<std::string>;
using TagList = std::vector<std::pair<std::string, std::string>>;

// A deck of plain slides, each with a title and a box, in a program with the
// .pptx handler; saved and read back into a fresh program.
struct DeckWorld {
  // Must stay above file, whose initial value uses it: members are built in the order they are
  // declared.
  plx::TempDir dir{"games"};
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck;
  fs::path file = dir.path() / "deck.pptx";

  explicit DeckWorld(int slides, double width = 720, double height = 540) {
    // Installed before the deck is built and saved, since SaveAs below writes a .pptx.
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    b.Size(width, height);
    // Two shapes on each slide, title and box, so a later count shows whether Finish touched an
    // ordinary slide.
    for (int i = 1; i <= slides; ++i)
      b.Slide()
          .Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60)
          .Text("Slide " + std::to_string(i))
          .Rect(100, 200, 80, 60);
    deck = b.Build();
    // Gives the deck its path, which the plain Save in Reopened relies on.
    deck->SaveAs(file);
  }
  ppt::DocumentWindow& Window() { return *app->ActiveWindow(); }
  // The deck saved and opened again.
  ppt::PresentationPtr Reopened() {
    deck->Save();
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    // Keeps the second application alive as long as this world; the local pointer alone would
    // release it on return.
    apps.push_back(other);
    return other->PresentationsOpen(file);
  }
  std::vector<std::shared_ptr<ppt::Application>> apps;
};

// Names with their values in stored order, so comparing two lists also compares the order.
TagList TagsOf(const ppt::Slide& slide) { return slide.Tags().items(); }

// The wizard through its pages as the author goes: type, title, questions.
void FillWordQuiz(WizardWorld& f, const std::string& word) {
  GameWizard& w = f.w();
  w.SelectType(GameType::kWordQuiz);
  w.SetTitle("Capitals");
  w.SetAudioEffects(true);
  // Two steps lead to the question page. After the question is added one more step reaches page 4,
  // because Word Quiz has no feedback page.
  w.Next();
  w.Next();
  f.editors.Queue(Store("Capital of France?", {word}));
  w.AddQuestion();
  w.Next();
  // A failed ASSERT leaves only this helper and not the calling test, so callers still check the
  // result of Finish themselves.
  ASSERT_EQ(w.CurrentPage(), 4);
}

TEST(GameSlide, TheWordQuizExampleCarriesExactlyItsTagsInOrder) {
  DeckWorld d(2);
  // The new slide goes after the one in view, so with slide 1 shown it becomes slide 2 of 3.
  d.Window().View().GotoSlide(1);
  WizardWorld f(d.app);
  FillWordQuiz(f, "Paris");
  ASSERT_TRUE(f.w().Finish()) << (f.Messages().empty() ? "" : f.Messages().back());
  EXPECT_TRUE(f.w().Closed());
  auto saved = d.Reopened();
  ASSERT_EQ(saved->Slides().Count(), 3);
  const ppt::Slide& game = *saved->Slides().Item(2);
  // The id tag must hold the slide's own SlideID, so the expected value is taken from the reopened
  // slide.
  const std::string id = std::to_string(game.SlideID());
  // All seven answer slots are written, the empty ones too. The two time tags are 60, the Word
  // Quiz default. Audio effects are stored as 1, while the instruction flags are stored as true or
  // false.
  const TagList expected = {
      {"INTERACTION_ID", id},
      {"OVERRIDE", "INTERACTION"},
      {"INTERACTION_TYPE", "Word Quiz"},
      {"INTERACTION_TITLE", "Capitals"},
      {"INTERACTION_TIME", "60"},
      {"INTERACTION_REFERENCE_SET", "0"},
      {"INTERACTION_TRAP", "false"},
      {"INTERACTION_PASSING_SCORE", "80"},
      {"INTERACTION_PASS_FB", "Congratulations, you have passed."},
      {"INTERACTION_FAIL_FB", "You did not pass."},
      {"INTERACTION_AUDIO_EFFECTS", "1"},
      {"INTERACTION_SHOW_INSTRUCTIONS", "true"},
      {"INTERACTION_SHOW_CUSTOM_INSTRUCTION", "false"},
      {"INTERACTION_SHOW_CUSTOM_INSTRUCTION_TEXT", ""},
      {"INTERACTION_NO_OF_QUESTIONS", "1"},
      {"INTERACTION_Q_1", "Capital of France?"},
      {"INTERACTION_ANS_1", "0"},
      {"INTERACTION_ANS_1_1", "Paris"},
      {"INTERACTION_ANS_1_2", ""},
      {"INTERACTION_ANS_1_3", ""},
      {"INTERACTION_ANS_1_4", ""},
      {"INTERACTION_ANS_1_5", ""},
      {"INTERACTION_ANS_1_6", ""},
      {"INTERACTION_ANS_1_7", ""},
      {"INTERACTION_REFERENCE_1", "-1"},
      {"INTERACTION_TIME_1", "60"},
  };
  EXPECT_EQ(TagsOf(game), expected);
  // The id also has to equal that of the slide in the first program, so saving must not renumber
  // it.
  EXPECT_EQ(id, std::to_string(d.deck->Slides().Item(2)->SlideID()));
}

TEST(GameSlide, OneHiddenTitleOverAPictureBackgroundWithoutTheMaster) {
  // 960 points are 13 1/3 inches, which at 96 dpi gives the 1280 pixels expected of the picture.
  DeckWorld d(1, 960, 540);
  d.Window().View().GotoSlide(1);
  WizardWorld f(d.app);
  FillWordQuiz(f, "Rome");
  ASSERT_TRUE(f.w().Finish());
  ppt::Slide& made = *d.deck->Slides().Item(2);
  EXPECT_FALSE(made.FollowMasterBackground);
  EXPECT_FALSE(made.DisplayMasterShapes);
  EXPECT_EQ(made.Background().Type, ppt::msoFillPicture);
  EXPECT_TRUE(made.Background().Visible);
  EXPECT_EQ(made.Background().picture.image().width, 1280);  // the slide at 96 dpi
  EXPECT_EQ(made.Layout(), ppt::ppLayoutTitleOnly);
  // The box was drawn over the whole slide, then deleted.
  auto saved = d.Reopened();
  const ppt::Slide& game = *saved->Slides().Item(2);
  // Only the title may remain; a leftover drawing box would make this 2.
  ASSERT_EQ(game.Shapes().Count(), 1);
  const ppt::ShapePtr title = game.Shapes().Item(1);
  EXPECT_FALSE(title->Visible());
  EXPECT_EQ(title->TextFrame()->TextRange().Text(), "Capitals");
  // The cast is needed because the function takes a slide that is not const. The hidden title
  // still has to name the slide there.
  EXPECT_EQ(GetSlideNavTitle(const_cast<ppt::Slide&>(game)), "Capitals");
  EXPECT_FALSE(game.FollowMasterBackground);
  EXPECT_FALSE(game.DisplayMasterShapes);
  EXPECT_EQ(game.EffectiveBackground().Type, ppt::msoFillPicture);
  EXPECT_EQ(game.EffectiveBackground().picture.image().width, 1280);
  // The picture was made in a folder of its own, which is gone.
  for (const auto& entry : fs::directory_iterator(plx::RunTempDir()))
    EXPECT_EQ(entry.path().filename().string().rfind("placeholder", 0), std::string::npos)
        << entry.path();
}

// The placeholder covers the whole slide whatever its size (before, it was
// drawn for a 720 x 540 slide and covered 91 % of a 28 x 21 cm one from the
// top left): the picture's right edge is the box as its left edge is, and
// the slide's middle shows the box's text.
TEST(GameSlide, ThePlaceholderCoversTheWholeSlideWhateverItsSize) {
  // 793.7 x 595.3 points is the 28 x 21 cm slide: 28 / 2.54 x 72 = 793.7. The last size is
  // upright, so a picture with a fixed shape would miss an edge.
  const struct {
    double width, height;
  } sizes[] = {{720, 540}, {793.7, 595.3}, {960, 540}, {540, 720}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    DeckWorld d(1, size.width, size.height);
    d.Window().View().GotoSlide(1);
    WizardWorld f(d.app);
    FillWordQuiz(f, "Rome");
    ASSERT_TRUE(f.w().Finish());
    const ppt::Image& picture = d.deck->Slides().Item(2)->Background().picture.image();
    ASSERT_FALSE(picture.empty());
    // Takes a position as fractions of the width and height and returns red, green and blue,
    // leaving out the fourth byte. With a width of 1280, x = 0.97 gives column 1240, since 0.97 x
    // 1279 = 1240.6 is cut to a whole number.
    auto pixel = [&](double x, double y) {
      const std::size_t at = (static_cast<std::size_t>(y * (picture.height - 1)) * picture.width +
                              static_cast<std::size_t>(x * (picture.width - 1))) *
                             4;
      return std::vector<std::uint8_t>(picture.rgba.begin() + at, picture.rgba.begin() + at + 3);
    };
    // Sampled near the left edge at half height and used as the reference for the other edges.
    const auto fill = pixel(0.03, 0.5);
    EXPECT_EQ(pixel(0.97, 0.5), fill) << "the right edge";
    EXPECT_EQ(pixel(0.5, 0.97), fill) << "the bottom edge";
    // Without this check a picture that is white all over would pass the two comparisons above.
    EXPECT_NE(fill, (std::vector<std::uint8_t>{255, 255, 255})) << "the box, not the slide";
  }
}

TEST(GameSlide, NewGameGoesAfterTheSlideInViewElseAfterTheLast) {
  struct Case {
    const char* name;
    int slides;
    std::function<void(DeckWorld&)> view;
    int expectedIndex;
  };
  // Only a single slide in view gives a position. With two selected in the sorter the game goes
  // after the last, so it becomes slide 6 of a deck of five. An empty deck gives slide 1, and a
  // master in view gives 4 after three slides.
  const Case cases[] = {
      {"slide 3 of 5", 5, [](DeckWorld& d) { d.Window().View().GotoSlide(3); }, 4},
      {"two slides selected in the sorter", 5,
       [](DeckWorld& d) {
         d.Window().SetViewType(ppt::ppViewSlideSorter);
         d.Window().Selection().SelectSlides({d.deck->Slides().Item(1), d.deck->Slides().Item(2)});
       },
       6},
      {"empty deck", 0, [](DeckWorld&) {}, 1},
      {"master in view", 3, [](DeckWorld& d) { d.Window().SetViewType(ppt::ppViewSlideMaster); },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeckWorld d(c.slides);
    std::vector<std::int32_t> before;
    // The ids are taken before Finish, so the later comparison shows both a lost slide and a
    // changed order.
    for (int i = 1; i <= c.slides; ++i) before.push_back(d.deck->Slides().Item(i)->SlideID());
    c.view(d);
    WizardWorld f(d.app);
    FillWordQuiz(f, "Oslo");
    ASSERT_TRUE(f.w().Finish());
    auto saved = d.Reopened();
    ASSERT_EQ(saved->Slides().Count(), c.slides + 1);
    EXPECT_TRUE(IsGameSlide(*saved->Slides().Item(c.expectedIndex)));
    // The game itself is left out, so what remains must equal the list taken before.
    std::vector<std::int32_t> after;
    for (int i = 1; i <= saved->Slides().Count(); ++i)
      if (i != c.expectedIndex) after.push_back(saved->Slides().Item(i)->SlideID());
    EXPECT_EQ(after, before);  // the others keep their order
    // Some cases leave the sorter or the master in view; the normal view is needed to ask which
    // slide is shown.
    d.Window().SetViewType(ppt::ppViewNormal);
    EXPECT_EQ(d.Window().View().Slide()->SlideIndex(), c.expectedIndex);  // the game in view
  }
}

// The visit of ShowInteraction with the start page and the wizard scripted.
struct ScriptedDialogs final : GameDialogs {
  // Until a test sets its own scripts, the start page is cancelled and a wizard would be closed at
  // once.
  std::function<void(GameStartPage&)> start = [](GameStartPage& p) { p.Cancel(); };
  std::function<void(GameWizard&)> wizard = [](GameWizard& w) { w.Close(); };
  testing::ScriptedEditors editors;
  std::vector<std::string> titlesShown;
  int wizardsShown = 0;
  void ShowStartPage(GameStartPage& page) override {
    // Copied, because the page is destroyed when ShowInteraction returns and the tests look at the
    // titles afterwards.
    titlesShown = page.Titles();
    start(page);
  }
  void ShowWizard(GameWizard& w) override {
    ++wizardsShown;
    wizard(w);
  }
  EditorShower* Editors() override { return &editors; }
};

// The host holds pointers to the settings and the prompter beside it, so this object must stay
// where it was built.
struct EntryWorld {
  DeckWorld deck;
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  Host host;
  ScriptedDialogs dialogs;
  explicit EntryWorld(int slides) : deck(slides) {
    host.gPPTApp = deck.app;
    host.settings = &settings;
    host.prompter = &prompter;
  }
  // Adds a game through the entry: "Add", then the wizard scripted.
  void AddGame(GameType type, const std::string& title, const Strings& questions) {
    dialogs.start = [](GameStartPage& p) {
      p.SetEdit(false);
      p.Ok();
    };
    // Type, title and questions are captured by value because the script stays in dialogs after
    // this call has returned.
    dialogs.wizard = [&, type, title, questions](GameWizard& w) {
      w.SelectType(type);
      w.SetTitle(title);
      for (const std::string& q : questions) {
        // A question "A" gets the answers "A1" and "A2". Only Choices needs a correct answer, so
        // the other types pass 0.
        dialogs.editors.Queue(Store(q, {q + "1", q + "2"}, type == GameType::kChoices ? 2 : 0));
        w.AddQuestion();
      }
      // Finish is called without paging through the wizard; it runs its own checks from whatever
      // page is shown.
      EXPECT_TRUE(w.Finish());
    };
    ASSERT_TRUE(ShowInteraction(host, dialogs));
  }
  // Edits the game at that position of the start page's list.
  void EditGame(int position, std::function<void(GameWizard&)> act) {
    // The position counts from 0 in the list of game slides and is not a slide number.
    dialogs.start = [position](GameStartPage& p) {
      p.SetEdit(true);
      p.Select(position);
      p.Ok();
    };
    dialogs.wizard = std::move(act);
    ASSERT_TRUE(ShowInteraction(host, dialogs));
  }
};

TEST(GameEntry, EditKeepsTheSlideItsPositionAndQuestionTagsAboveTheCount) {
  EntryWorld e(3);
  // Puts the game after slide 2, so it becomes slide 3 of four.
  e.deck.Window().View().GotoSlide(2);
  e.AddGame(GameType::kSequence, "Steps", {"A", "B", "C", "D", "E"});
  ppt::SlidePtr game = e.deck.deck->Slides().Item(3);
  const std::int32_t id = game->SlideID();
  // Moves away from the game, so that finding it in view inside the wizard proves the visit went
  // there.
  e.deck.Window().View().GotoSlide(1);
  e.EditGame(0, [&](GameWizard& w) {
    EXPECT_FALSE(w.IsNew());
    EXPECT_FALSE(w.TypeEnabled());
    EXPECT_EQ(w.Type(), GameType::kSequence);
    EXPECT_EQ(QuestionsOf(w.List()), (Strings{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(e.deck.Window().View().Slide()->SlideID(), id);  // the chosen slide in view
    e.deck.Window().View().GotoSlide(1);  // an ordinary slide in view at Finish
    // Row 4 is removed twice: first D, then E, which has moved up into its place. A, B and C
    // remain, and moving row 1 to the bottom gives B, C, A.
    w.List().Select(4);
    w.RemoveQuestion();
    w.List().Select(4);
    w.RemoveQuestion();
    w.List().Select(1);
    w.Bottom();
    EXPECT_TRUE(w.Finish());
  });
  auto saved = e.deck.Reopened();
  ASSERT_EQ(saved->Slides().Count(), 4);
  const ppt::Slide& edited = *saved->Slides().Item(3);
  // An edit writes to the slide found by its id, so position and id stay as they were although
  // slide 1 was in view at Finish.
  EXPECT_EQ(edited.SlideID(), id);
  EXPECT_EQ(GetTag(edited, "INTERACTION_ID"), std::to_string(id));
  EXPECT_EQ(GetTag(edited, "INTERACTION_NO_OF_QUESTIONS"), "3");
  EXPECT_EQ(GetTag(edited, "INTERACTION_Q_1"), "B");
  EXPECT_EQ(GetTag(edited, "INTERACTION_Q_3"), "A");
  EXPECT_EQ(GetTag(edited, "INTERACTION_Q_4"), "D");  // left from the longer game
  EXPECT_EQ(GetTag(edited, "INTERACTION_Q_5"), "E");
  // The count tag limits the reading, so the two leftover questions do not come back.
  EXPECT_EQ(ReadGameTags(edited).questions.size(), 3u);
  // The ordinary slide in view kept its shapes.
  EXPECT_EQ(saved->Slides().Item(1)->Shapes().Count(), 2);
  EXPECT_FALSE(IsGameSlide(*saved->Slides().Item(1)));
}

TEST(GameEntry, WizardSaveReopenLoadAndFinishGiveTheSameTags) {
  EntryWorld e(2);
  e.deck.Window().View().GotoSlide(2);
  // OK without a choice: the start page begins on adding a new game.
  e.dialogs.start = [](GameStartPage& p) { p.Ok(); };
  e.dialogs.wizard = [&](GameWizard& w) {
    // Markup characters, an entity, the end mark of a CDATA section and an accented letter all
    // have to survive the XML of the saved file unchanged.
    w.SetTitle("Quiz <b>&amp;</b> ]]> é");
    w.SetPassingScore("75");
    w.SetRequireCompletion(true);
    w.SetShowInstructions(false);
    w.SetCustomMessage(true);
    // The line break must come back from the file as well, since the custom text is not blanked
    // like a row field.
    w.SetCustomText("Line one\nline two");
    e.dialogs.editors.Queue([](QuestionEditor& ed) {
      auto& c = dynamic_cast<ChoicesEditor&>(ed);
      // The switch fills both answers, so only the question and the correct one remain to be set.
      c.SetTrueFalse(true);
      c.SetQuestion("True?");
      c.SetCorrect(1);
      c.NextQuestion();
      // Switched off before the answers are typed, because the switch clears every answer.
      c.SetTrueFalse(false);
      c.SetQuestion("Pick");
      for (int k = 1; k <= 5; ++k) c.SetAnswer(k, "x" + std::to_string(k));
      c.SetCorrect(5);
      c.Done();
    });
    w.AddQuestion();
    // Three steps reach the feedback page. The empty pass text is set there, and the fourth step
    // turns it into one blank.
    w.Next();
    w.Next();
    w.Next();
    w.SetPassFeedback("");
    w.Next();
    EXPECT_TRUE(w.Finish());
  };
  ASSERT_TRUE(ShowInteraction(e.host, e.dialogs));
  // A copy of the tags taken before the second program runs, so nothing done there can change it.
  const TagList first = TagsOf(*e.deck.deck->Slides().Item(3));
  EXPECT_EQ(GetTag(*e.deck.deck->Slides().Item(3), "INTERACTION_PASS_FB"), " ");

  // Another program opens the saved deck and finishes the game unchanged.
  EntryWorld again(0);
  // The world's own empty deck is replaced piece by piece: application, deck, file and the host's
  // application. If one were missed, the visit or the reopening would work on another deck.
  again.deck.app = ppt::Application::Create();
  pptx::InstallFileHandler(*again.deck.app);
  // The game was added after the first save, so the file has to be written before the other
  // program opens it.
  e.deck.deck->Save();
  again.deck.deck = again.deck.app->PresentationsOpen(e.deck.file);
  again.deck.file = e.deck.file;
  again.host.gPPTApp = again.deck.app;
  again.EditGame(0, [&](GameWizard& w) {
    EXPECT_EQ(w.Title(), "Quiz <b>&amp;</b> ]]> é");
    EXPECT_EQ(w.PassFeedback(), "");  // the stored blank reads back empty
    EXPECT_FALSE(w.ShowInstructions());
    EXPECT_TRUE(w.CustomTextEnabled());
    w.Next();
    w.Next();
    w.Next();
    w.Next();  // the feedback page stores the blank again
    EXPECT_TRUE(w.Finish());
  });
  auto saved = again.deck.Reopened();
  // The lists include the id tag and the order, so an unchanged round trip must alter neither.
  EXPECT_EQ(TagsOf(*saved->Slides().Item(3)), first);
}

TEST(GameEntry, LoadingReadsTheTagsByTheReadersRules) {
  struct Case {
    std::string count;
    std::size_t rows;
  };
  // Blanks around the number are accepted and 2.5 is cut to 2. Text, a negative count and an empty
  // tag give no rows. The very large counts also give none; they are not reduced to a limit.
  const Case counts[] = {{"abc", 0},   {" 5 ", 5}, {"2.5", 2}, {"-3", 0},
                         {"40000", 0}, {"1e9", 0}, {"", 0}};
  for (const Case& c : counts) {
    auto app = ppt::Application::Create();
    ppt::PresentationBuilder b(*app);
    // No question tags are present, so the number of rows read comes from the count alone.
    b.Slide().Tag("OVERRIDE", "INTERACTION").Tag("INTERACTION_NO_OF_QUESTIONS", c.count);
    auto deck = b.Build();
    const StoredGame stored = ReadGameTags(*deck->Slides().Item(1));
    EXPECT_EQ(stored.questions.size(), c.rows) << c.count;
    WizardWorld f;
    f.w().Load(stored, 256);
    EXPECT_EQ(f.w().List().IsEmpty(), c.rows == 0) << c.count;
    // The list never has fewer than one row: with no questions the placeholder stands there.
    EXPECT_EQ(f.w().List().RowCount(), std::max<int>(1, static_cast<int>(c.rows)));
  }

  auto app = ppt::Application::Create();
  ppt::PresentationBuilder b(*app);
  // The pass feedback tag is left out while the fail feedback tag holds a blank, so a missing tag
  // can be told from a stored blank: the first keeps the default text, the second loads as empty.
  b.Slide()
      .Tag("OVERRIDE", "INTERACTION")
      .Tag("INTERACTION_TYPE", "word QUIZ")
      .Tag("INTERACTION_TITLE", "")
      .Tag("INTERACTION_TIME", "45")
      .Tag("INTERACTION_FAIL_FB", " ")
      .Tag("INTERACTION_NO_OF_QUESTIONS", "1")
      .Tag("INTERACTION_Q_1", std::string(100000, 'q'))
      .Tag("INTERACTION_ANS_1", "7")
      .Tag("INTERACTION_REFERENCE_1", "x");
  // An unknown type name; the wizard loaded from this slide falls back to Choices.
  b.Slide().Tag("OVERRIDE", "INTERACTION").Tag("INTERACTION_TYPE", "Quiz");
  b.Slide().Tag("OVERRIDE", "interaction").Tag("INTERACTION_ID", "5");
  auto deck = b.Build();
  EXPECT_EQ(GameSlides(*deck).size(), 2u);  // OVERRIDE counts exactly
  WizardWorld f;
  f.w().Load(ReadGameTags(*deck->Slides().Item(1)), 256);
  // The stored type is matched without regard to case.
  EXPECT_EQ(f.w().Type(), GameType::kWordQuiz);
  EXPECT_FALSE(f.w().TypeEnabled());
  EXPECT_EQ(f.w().Title(), "Word Quiz");  // the type change names an empty title
  EXPECT_EQ(f.w().TimeLimit(), "45");     // not the type's 60
  EXPECT_EQ(f.w().PassFeedback(), "Congratulations, you have passed.");
  EXPECT_EQ(f.w().FailFeedback(), "");
  EXPECT_TRUE(f.w().ShowInstructions());
  // Unlike the missing pass feedback, a missing passing score loads as empty and not as the
  // default 80.
  EXPECT_EQ(f.w().PassingScore(), "");
  // The number comes from the row's position, as the slide has no tag for it.
  EXPECT_EQ(f.w().List().Cell(1, 0), "1");
  EXPECT_EQ(f.w().List().Cell(1, 1).size(), 100000u);
  EXPECT_EQ(f.w().List().Cell(1, kKeyField), "7");
  // The tag holds x, which is not a number, so the reference is read as 0.
  EXPECT_EQ(f.w().List().Cell(1, kReferenceField), "0");
  WizardWorld g;
  g.w().Load(ReadGameTags(*deck->Slides().Item(2)), 257);
  EXPECT_EQ(g.w().Type(), GameType::kChoices);
}

TEST(GameEntry, StartPageListsGameSlidesAndCancelChangesNothing) {
  EntryWorld e(2);
  e.dialogs.start = [](GameStartPage& p) {
    EXPECT_FALSE(p.EditEnabled());
    EXPECT_FALSE(p.ListEnabled());
    // With no game slides the request is ignored, so the page cannot reach an edit with nothing to
    // choose.
    p.SetEdit(true);
    EXPECT_FALSE(p.Edit());
    EXPECT_EQ(GameStartPage::Header().title, "Learning Game");
    EXPECT_TRUE(GameStartPage::Header().hideSteps);
    p.Cancel();
  };
  ASSERT_TRUE(ShowInteraction(e.host, e.dialogs));
  EXPECT_EQ(e.dialogs.wizardsShown, 0);
  EXPECT_EQ(e.deck.deck->Slides().Count(), 2);
  // A cancelled visit must not even mark the deck as changed.
  EXPECT_TRUE(e.deck.deck->Saved());

  // The first game becomes slide 2 and pushes the old slide 2 to 3. The second is added after
  // slide 3 and becomes slide 4, so entry 1 of the list stands for slide 4.
  e.deck.Window().View().GotoSlide(1);
  e.AddGame(GameType::kChoices, "Same", {"Q"});
  e.deck.Window().View().GotoSlide(3);
  e.AddGame(GameType::kWordQuiz, "Same", {"W"});
  e.deck.Window().View().GotoSlide(1);
  e.dialogs.start = [](GameStartPage& p) {
    EXPECT_TRUE(p.EditEnabled());
    EXPECT_EQ(p.Selected(), 0);
    p.SetEdit(true);
    EXPECT_TRUE(p.ListEnabled());
    p.Select(1);
    p.Ok();
  };
  e.dialogs.wizard = [&](GameWizard& w) {
    // Both games have the same title, so the type is what shows which one was loaded.
    EXPECT_EQ(w.Type(), GameType::kWordQuiz);  // the second entry, not the second slide
    EXPECT_EQ(e.deck.Window().View().Slide()->SlideIndex(), 4);
    w.Close();
  };
  ASSERT_TRUE(ShowInteraction(e.host, e.dialogs));
  EXPECT_EQ(e.dialogs.titlesShown, (Strings{"Same", "Same"}));
}

TEST(GameEntry, ReadOnlyDeckIsToldAndNothingOpens) {
  EntryWorld e(1);
  // The document check comes before the start page, so the visit ends with its message. The call
  // still returns true, because the author has been told.
  e.deck.deck->ReadOnly = true;
  bool shown = false;
  e.dialogs.start = [&](GameStartPage&) { shown = true; };
  ASSERT_TRUE(ShowInteraction(e.host, e.dialogs));
  EXPECT_FALSE(shown);
  ASSERT_EQ(e.prompter.Questions().size(), 1u);
  EXPECT_EQ(e.prompter.Questions()[0].text, "This is a read-only presentation cannot proceed.");
}

TEST(GameSlide, FiveHundredQuestionsAreWrittenAndReadBack) {
  DeckWorld d(1);
  d.Window().View().GotoSlide(1);
  WizardWorld f(d.app);
  f.w().SelectType(GameType::kSequence);
  // The rows go straight into the list, without 500 editor visits. Their number field is left
  // empty.
  for (int i = 1; i <= 500; ++i)
    f.w().List().AppendRow(
        QuestionRow{"", "Q" + std::to_string(i), "0", "a", "b", "", "", "", "", "", "-1", "60"});
  // Dropped by hand because rows appended directly do not pass through AddQuestion, which replaces
  // the placeholder itself.
  f.w().List().DropPlaceholderRow();
  ASSERT_TRUE(f.w().Finish());
  auto saved = d.Reopened();
  const StoredGame stored = ReadGameTags(*saved->Slides().Item(2));
  // Question i is at index i - 1, so index 499 must hold Q500, with its number filled in although
  // the row was added without one.
  ASSERT_EQ(stored.questions.size(), 500u);
  EXPECT_EQ(stored.questions[499][kQuestionField], "Q500");
  EXPECT_EQ(stored.questions[499][kNumberField], "500");
}

// ---- What Finish tells instead of losing the game ------------------------------

TEST(GameFinish, ASlideThatCannotBeAddedIsToldAndTheWizardStays) {
  DeckWorld d(2);
  d.Window().View().GotoSlide(1);
  // Set before Finish runs, so that the first attempt to add the slide raises.
  d.app->Faults().Fail("Slides.Add", nullptr, 1, 0, ppt::kErrFail, "no room");
  WizardWorld f(d.app);
  FillWordQuiz(f, "Bern");
  EXPECT_FALSE(f.w().Finish());
  EXPECT_FALSE(f.w().Closed());
  ASSERT_FALSE(f.Messages().empty());
  EXPECT_NE(f.Messages().back().find("could not be added"), std::string::npos)
      << f.Messages().back();
  // The failed attempt must leave no half-made slide behind.
  EXPECT_EQ(d.deck->Slides().Count(), 2);
  // The same wizard finishes without anything being entered again, so the refusal kept its type,
  // title and question.
  EXPECT_TRUE(f.w().Finish());  // the fault has passed: the game is added once
  EXPECT_EQ(d.deck->Slides().Count(), 3);
  EXPECT_TRUE(IsGameSlide(*d.deck->Slides().Item(2)));
}

TEST(GameFinish, AnEditedSlideThatIsNoLongerAGameIsLeftAlone) {
  DeckWorld d(2);
  d.Window().View().GotoSlide(1);
  WizardWorld first(d.app);
  FillWordQuiz(first, "Lima");
  ASSERT_TRUE(first.w().Finish());
  ppt::SlidePtr game = d.deck->Slides().Item(2);
  WizardWorld f(d.app);
  // Loaded while the slide is still a game; the slide changes only afterwards, as it could while
  // the wizard is open.
  f.w().Load(ReadGameTags(*game), game->SlideID());
  // The slide keeps its id but no longer counts as a game. Finding it by id is therefore not
  // enough; Finish has to look at the tag as well.
  SetTag(*game, "OVERRIDE", "");
  // A shape of the author's own: the unchanged count below shows that Finish did not clear the
  // slide.
  game->Shapes().AddShape(ppt::msoShapeRectangle, 1, 1, 10, 10);
  const int shapes = game->Shapes().Count();
  EXPECT_FALSE(f.w().Finish());
  EXPECT_FALSE(f.w().Closed());
  EXPECT_EQ(game->Shapes().Count(), shapes);
  // Now the id is gone too. Finish must refuse again and not add a new slide, so the count stays
  // at the two ordinary ones.
  d.deck->Slides().Item(2)->Delete();
  EXPECT_FALSE(f.w().Finish());
  EXPECT_EQ(d.deck->Slides().Count(), 2);
  EXPECT_NE(f.Messages().back().find("no longer in the presentation"), std::string::npos);
}

TEST(GameFinish, AGameWhoseSlideVanishedBeforeEditingIsToldWithoutAWizard) {
  EntryWorld e(1);
  e.deck.Window().View().GotoSlide(1);
  e.AddGame(GameType::kChoices, "Gone", {"Q"});
  // The tag is cleared after OK, when the list of games has already been made, so only the second
  // check in ShowInteraction can notice it. No Select is needed, as the first title is selected
  // from the start.
  e.dialogs.start = [&](GameStartPage& p) {
    p.SetEdit(true);
    p.Ok();
    SetTag(*e.deck.deck->Slides().Item(2), "OVERRIDE", "");
  };
  ASSERT_TRUE(ShowInteraction(e.host, e.dialogs));
  EXPECT_EQ(e.dialogs.wizardsShown, 1);  // only the one that added it
  EXPECT_EQ(e.prompter.Questions().back().text, "The learning game slide could not be found.");
}

}  // namespace
}  // namespace authoring::games
