// The Flash movie wizard's model: its flow and header, the page checks, the
// movie measured, the page-3 cascades, the edit prefill, and Finish's shape,
// tags, copy and slide tag, also when the shape cannot be made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "authoring/wizards/flash_insertion.h"
#include "authoring/wizards/flash_wizard.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "engine/export/files.h"
#include "engine/support/tests/zws_bytes.h"
#include "platform/base/paths.h"
#include "platform/ppt/errors.h"

namespace authoring::wizards::testing {
namespace {

using plx::MessageResult;
using plx::PromptAnswer;
using Tags = std::vector<std::pair<std::string, std::string>>;

// A model on page 2 with the display chosen.
std::unique_ptr<FlashWizardModel> OnMoviePage(WizardWorld& w, FlashDisplay display) {
  // The wizard opens on page 0, so one Next reaches the display page and a second the movie page.
  // The page is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  auto m = std::make_unique<FlashWizardModel>(w.Services());
  m->Next();
  m->ChooseDisplay(display);
  m->Next();
  EXPECT_EQ(m->Frame().CurrentPage(), 2);
  return m;
}

// Walks from the welcome page to the finish page, comparing title, step text, instruction, caption
// and Back state on each, then goes back as far as page 1.
TEST(FlashWizard, FlowAndHeaderOfANewMovie) {
  WizardWorld w;
  w.Deck();
  FlashWizardModel m(w.Services());
  struct Step {
    int page;
    std::string steps, instructions, next;
    bool back;
  };
  // Flash sizes are in twips, 20 to a pixel, so this movie is 320 x 240 and page 3 lets it pass
  // without a question.
  const fs::path movie = w.Swf("intro.swf", 6400, 4800);
  const Step steps[] = {
      {0, "START", "Welcome to the Flash Movie Wizard.", "Next >", false},
      {1, "1 of 3", "Choose where to display the Flash movie.", "Next >", false},
      {2, "2 of 3", "Browse to the Flash movie you want to insert into your presentation.",
       "Next >", true},
      {3, "3 of 3", "Select size, timing and navigation properties for the Flash movie.", "Next >",
       true},
      {4, "FINISH", "Click Finish to insert the Flash movie.", "Finish", true},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(m.Frame().CurrentPage(), s.page);
    EXPECT_EQ(m.Frame().Header().title, "Flash Movie Wizard");
    EXPECT_EQ(m.Frame().Header().steps, s.steps);
    EXPECT_EQ(m.Frame().Header().instructions, s.instructions);
    EXPECT_EQ(m.Frame().NextCaption(), s.next);
    EXPECT_EQ(m.Frame().BackEnabled(), s.back);
    // Leaving page 2 checks the file, so the movie has to be set before that Next.
    if (s.page == 2) m.SetMovie(movie.string());
    if (s.page < 4) {
      EXPECT_EQ(m.Next(), NextStep::kMoved);
    }
  }
  // Three steps lead from page 4 to page 1, where Back is disabled: the welcome page is not
  // returned to.
  m.Back();
  m.Back();
  m.Back();
  EXPECT_EQ(m.Frame().CurrentPage(), 1);
  EXPECT_FALSE(m.Frame().BackEnabled());
}

// Covers the two displays whose page 3 wording differs from the slide area's, which the flow test
// checks.
TEST(FlashWizard, PageThreeInstructionFollowsTheDisplay) {
  WizardWorld w;
  w.Deck();
  const std::pair<FlashDisplay, std::string> cases[] = {
      {FlashDisplay::kNewWindow,
       "Select properties for the new browser window and the Flash movie."},
      {FlashDisplay::kPresenterPanel, "Select navigation property for the Flash movie."},
  };
  for (const auto& [display, text] : cases) {
    auto m = OnMoviePage(w, display);
    m->SetMovie(w.Swf("a.swf", 2000, 2000).string());
    ASSERT_EQ(m->Next(), NextStep::kMoved);
    EXPECT_EQ(m->Frame().Header().instructions, text);
  }
}

// Runs one fresh model per path and display, so a refusal in one case cannot affect the next. An
// accepted path must move on silently; a refused one must give exactly one message, stay on page 2
// and send the focus to the movie box.
TEST(FlashWizard, MovieChecksRefuseWhatIsNoMovieFile) {
  WizardWorld w;
  w.Deck();
  const fs::path swf = w.Swf("Intro.SWF", 6400, 4800);
  const fs::path flv = w.Flv("clip.flv");
  const fs::path dir = w.Root() / "movies" / "folder.swf";
  // A folder with a movie's extension shows that the name alone is not enough.
  fs::create_directories(dir);
  const fs::path fifo = w.Root() / "movies" / "pipe.swf";
  // Opening a pipe for reading would wait for a writer, so the check has to refuse it by its kind,
  // before reading it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = w.Root() / "movies" / "link.swf";
  // The link points at a good movie, so its refusal comes from being a link and not from the
  // contents.
  fs::create_symlink(swf, link);
  WriteBytes(w.Root() / "movies" / "text.swf", "not a movie");
  // Nine bytes keep the eight-byte header and cut the frame rectangle short: the file is
  // recognized as a movie, but its size cannot be read.
  WriteBytes(w.Root() / "movies" / "cut.swf", SwfBytes(6400, 4800).substr(0, 9));
  // A complete header with a width of 0, as opposed to one that is cut off.
  WriteBytes(w.Root() / "movies" / "zero.swf", SwfBytes(0, 4800));
  WriteBytes(w.Root() / "movies" / "bad.flv", "FLV nothing");
  WriteBytes(w.Root() / "movies" / "text.flv", "not a video");
  const fs::path audioOnly = w.Flv("audio.flv", false);
  const std::string kInvalid = "Please provide a valid filename";
  const std::string kSwf = "Please provide a valid Flash movie file (*.swf)";
  const std::string kSwfFlv =
      "Please provide a valid Flash movie file (*.swf) or Flash video file (*.flv)";
  const std::string kBadSwf =
      "The Flash movie could not be read. Please provide a valid Flash movie file (*.swf)";
  const std::string kBadFlv =
      "The Flash video could not be read. Please provide a valid Flash video file (*.flv)";
  struct Case {
    std::string path;
    FlashDisplay display;
    std::string message;  // "" passes
  };
  // Spaces around a path are trimmed, while a trailing carriage return is refused. A video is
  // accepted for the presenter panel and refused for the two other displays, each with the message
  // for a movie file.
  const Case cases[] = {
      {"", FlashDisplay::kSlideArea, kInvalid},
      {"   ", FlashDisplay::kSlideArea, kInvalid},
      {(w.Root() / "missing.swf").string(), FlashDisplay::kSlideArea, kInvalid},
      {dir.string(), FlashDisplay::kSlideArea, kInvalid},
      {fifo.string(), FlashDisplay::kSlideArea, kInvalid},
      {link.string(), FlashDisplay::kSlideArea, kInvalid},
      {swf.string() + "\r", FlashDisplay::kSlideArea, kInvalid},
      {"  " + swf.string() + "  ", FlashDisplay::kSlideArea, ""},
      {flv.string(), FlashDisplay::kSlideArea, kSwf},
      {flv.string(), FlashDisplay::kNewWindow, kSwf},
      {flv.string(), FlashDisplay::kPresenterPanel, ""},
      {(w.Root() / "movies" / "text.swf").string(), FlashDisplay::kPresenterPanel, kBadSwf},
      {(w.Root() / "movies" / "text.flv").string(), FlashDisplay::kPresenterPanel, kBadFlv},
      // Movies whose size cannot be known go on (at 0 x 0, see below).
      {(w.Root() / "movies" / "cut.swf").string(), FlashDisplay::kSlideArea, ""},
      {(w.Root() / "movies" / "zero.swf").string(), FlashDisplay::kNewWindow, ""},
      {(w.Root() / "movies" / "bad.flv").string(), FlashDisplay::kPresenterPanel, ""},
      {audioOnly.string(), FlashDisplay::kPresenterPanel, ""},
      {(w.Root() / "deck" / "deck.pptx").string(), FlashDisplay::kPresenterPanel, kSwfFlv},
  };
  for (const Case& c : cases) {
    auto m = OnMoviePage(w, c.display);
    m->SetMovie(c.path);
    // The world collects messages across all cases, so each case compares against the count taken
    // just before its own step.
    const std::size_t asked = w.Messages().size();
    const NextStep step = m->Next();
    if (c.message.empty()) {
      EXPECT_EQ(step, NextStep::kMoved) << c.path;
      EXPECT_EQ(w.Messages().size(), asked) << c.path;
      continue;
    }
    EXPECT_EQ(step, NextStep::kStayed) << c.path;
    EXPECT_EQ(m->Frame().CurrentPage(), 2);
    ASSERT_EQ(w.Messages().size(), asked + 1) << c.path;
    EXPECT_EQ(w.Messages().back(), c.message) << c.path;
    EXPECT_EQ(w.prompter.Questions().back().caption, "Flash Movie Wizard");
    EXPECT_EQ(m->Focus(), "movieEdit");
  }
}

TEST(FlashWizard, LeavingTheMoviePageMeasuresTheMovie) {
  WizardWorld w;
  w.Deck();
  // A new movie for a new window: its own size, "Custom:" preselected.
  auto m = OnMoviePage(w, FlashDisplay::kNewWindow);
  // The height is 4800 / 20 = 240 and the width 6410 / 20 = 320.5, so a fraction of a pixel must
  // survive. The spaces around the path must not: the stored path is the trimmed one.
  m->SetMovie("  " + w.Swf("big.swf", 6410, 4800).string() + " ");
  ASSERT_EQ(m->Next(), NextStep::kMoved);
  EXPECT_EQ(m->Choice().movie, (w.Root() / "movies" / "big.swf").string());
  EXPECT_EQ(m->Choice().width, "320.5");
  EXPECT_EQ(m->Choice().height, "240");
  EXPECT_EQ(m->Choice().windowSize, kCustomWindow);
  EXPECT_EQ(m->Choice().windowWidth, "320.5");
  // A panel video gives its picture size to the window boxes only.
  auto v = OnMoviePage(w, FlashDisplay::kPresenterPanel);
  // The upper-case extension must still be taken for a video. The 640 and the full-screen setting
  // checked below are the values the model held before, untouched by the measurement.
  v->SetMovie(w.Flv("clip.FLV").string());
  ASSERT_EQ(v->Next(), NextStep::kMoved);
  EXPECT_EQ(v->Choice().windowWidth, "320");
  EXPECT_EQ(v->Choice().windowHeight, "240");
  EXPECT_EQ(v->Choice().width, "640");
  EXPECT_EQ(v->Choice().windowSize, kFullScreen);
}

// An LZMA-compressed movie is measured as the others are; a movie or video
// whose size cannot be known goes on at 0 x 0 for the author to size.
TEST(FlashWizard, CompressedMoviesAreMeasuredAndUnknownSizesGoOnAtZero) {
  WizardWorld w;
  w.Deck();
  // Compresses the same 6400 x 4800 movie, so the expected result is again 320 x 240.
  WriteBytes(w.Root() / "movies" / "lzma.swf", tsy::testing::ZwsFromFws(SwfBytes(6400, 4800)));
  auto z = OnMoviePage(w, FlashDisplay::kSlideArea);
  z->SetMovie((w.Root() / "movies" / "lzma.swf").string());
  ASSERT_EQ(z->Next(), NextStep::kMoved);
  EXPECT_EQ(z->Choice().width, "320");
  EXPECT_EQ(z->Choice().height, "240");

  // Being unable to measure does not stop page 2; the zeros it leaves are caught by the size check
  // on page 3, which looks at the width first.
  WriteBytes(w.Root() / "movies" / "cut.swf", SwfBytes(6400, 4800).substr(0, 9));
  auto cut = OnMoviePage(w, FlashDisplay::kSlideArea);
  cut->SetMovie((w.Root() / "movies" / "cut.swf").string());
  ASSERT_EQ(cut->Next(), NextStep::kMoved);
  EXPECT_EQ(cut->Choice().width, "0");
  EXPECT_EQ(cut->Choice().height, "0");
  EXPECT_EQ(cut->Next(), NextStep::kStayed) << "page 3 asks for a size";
  EXPECT_EQ(cut->Focus(), "movieWidthEdit");

  // A Flash video without a picture size (sound only).
  std::string flv = FlvBytes(false);
  auto v = OnMoviePage(w, FlashDisplay::kPresenterPanel);
  WriteBytes(w.Root() / "movies" / "audio.flv", flv);
  v->SetMovie((w.Root() / "movies" / "audio.flv").string());
  ASSERT_EQ(v->Next(), NextStep::kMoved);
  EXPECT_EQ(v->Choice().windowWidth, "0");
  EXPECT_EQ(v->Choice().windowHeight, "0");
}

// Tries both sides of the limits. Above 720 x 540 in the slide area or panel the author is asked
// and may go on; above 1600 x 1200 in a new window the step is refused outright, as is a size of
// zero or less.
TEST(FlashWizard, SizeChecksOnLeavingPageThree) {
  WizardWorld w;
  w.Deck();
  const std::string kWide = "Movies with width greater than 1600 pixels cannot be displayed.";
  const std::string kHigh = "Movies with height greater than 1200 pixels cannot be displayed.";
  struct Case {
    FlashDisplay display;
    std::string width, height;
    std::optional<MessageResult> answer;  // the question's answer, when asked
    std::string message;                  // a refusal
    std::string focus;
    bool moves;
  };
  // The limits are inclusive: 720 x 540 and 1600 x 1200 pass silently, while one pixel more brings
  // the question or the refusal. Text such as "abc" and an empty box both read as 0 and get the
  // message for a size that is too small.
  const Case cases[] = {
      {FlashDisplay::kSlideArea, "720", "540", std::nullopt, "", "", true},
      {FlashDisplay::kSlideArea, "721", "540", MessageResult::No, "", "", false},
      {FlashDisplay::kSlideArea, "720", "541", MessageResult::Yes, "", "", true},
      {FlashDisplay::kPresenterPanel, "800", "600", MessageResult::No, "", "", false},
      {FlashDisplay::kSlideArea, "0", "540", std::nullopt,
       "Please enter a movie width greater than 0 pixels.", "movieWidthEdit", false},
      {FlashDisplay::kSlideArea, "320", "-5", std::nullopt,
       "Please enter a movie height greater than 0 pixels.", "movieHeightEdit", false},
      {FlashDisplay::kSlideArea, "abc", "240", std::nullopt,
       "Please enter a movie width greater than 0 pixels.", "movieWidthEdit", false},
      {FlashDisplay::kNewWindow, "1600", "1200", std::nullopt, "", "", true},
      {FlashDisplay::kNewWindow, "1601", "1200", std::nullopt, kWide, "windowWidthEdit", false},
      {FlashDisplay::kNewWindow, "1600", "1201", std::nullopt, kHigh, "windowHeightEdit", false},
      {FlashDisplay::kNewWindow, "0", "100", std::nullopt,
       "Please enter a window width greater than 0 pixels.", "windowWidthEdit", false},
      {FlashDisplay::kNewWindow, "100", "", std::nullopt,
       "Please enter a window height greater than 0 pixels.", "windowHeightEdit", false},
  };
  for (const Case& c : cases) {
    auto m = OnMoviePage(w, c.display);
    // The movie measures 100 x 100, and the case's numbers then replace that in the boxes that
    // belong to its display.
    m->SetMovie(w.Swf("m.swf", 2000, 2000).string());
    ASSERT_EQ(m->Next(), NextStep::kMoved);
    if (c.display == FlashDisplay::kNewWindow) {
      m->SetWindowWidth(c.width);
      m->SetWindowHeight(c.height);
    } else {
      m->SetWidth(c.width);
      m->SetHeight(c.height);
    }
    // The answer has to be waiting before Next, which asks its question during the call.
    if (c.answer) w.prompter.Queue(PromptAnswer::Button(*c.answer));
    const std::size_t asked = w.Messages().size();
    EXPECT_EQ(m->Next() == NextStep::kMoved, c.moves) << c.width << "x" << c.height;
    EXPECT_EQ(m->Frame().CurrentPage(), c.moves ? 4 : 3);
    // A question and a refusal exclude each other in the table, so at most one message is expected
    // for a case.
    const bool told = c.answer || !c.message.empty();
    ASSERT_EQ(w.Messages().size(), asked + (told ? 1 : 0)) << c.width << "x" << c.height;
    if (c.answer) {
      EXPECT_EQ(w.Messages().back(),
                "It appears the dimensions of your Flash movie is " + c.width + "x" + c.height +
                    ". The maximum movie size in the Tessaly Player is 720x540. Part of your "
                    "movie may not be displayed.  It is recommend that you display your Flash "
                    "movie in a new window.\r\n\r\nDo you wish to proceed?");
    } else if (!c.message.empty()) {
      EXPECT_EQ(w.Messages().back(), c.message);
      EXPECT_EQ(w.prompter.Questions().back().caption, "Tessaly Plexivo");
    }
    EXPECT_EQ(m->Focus(), c.focus);
  }
  // No answer may be left over: an unused one would mean that a question the table expects was not
  // asked.
  EXPECT_EQ(w.prompter.Pending(), 0u);
}

// The number is rounded down, not cut toward zero, so -1.5 becomes -2. Reading stops at the first
// character that is not part of a number ("12x" gives 12), and a value too large to write out
// plainly stays in exponent form.
TEST(FlashWizard, NumberBoxesKeepTheWholeNumberRoundedDown) {
  const std::pair<std::string, std::string> cases[] = {
      {"2.5", "2"}, {"-1.5", "-2"}, {"", "0"},     {"abc", "0"},
      {"7", "7"},   {" 5 ", "5"},   {"12x", "12"}, {"1e40", "1E+40"}};
  WizardWorld w;
  w.Deck();
  FlashWizardModel m(w.Services());
  for (const auto& [typed, kept] : cases) {
    m.SetBuffer(typed);
    m.SetTiming(typed);
    EXPECT_EQ(m.Choice().buffer, kept) << typed;
    EXPECT_EQ(m.Choice().timing, kept) << typed;
  }
}

// The page 3 layout depends on the display and the play setting together, so the choices are
// changed one after another on a single model and the layout is read after each.
TEST(FlashWizard, PageThreeLayoutFollowsDisplayAndPlaySetting) {
  WizardWorld w;
  w.Deck();
  FlashWizardModel m(w.Services());
  EXPECT_EQ(m.Layout(), LayoutOfFlashPage(FlashDisplay::kSlideArea, 0));
  EXPECT_TRUE(m.Layout().advanceOptions);
  EXPECT_TRUE(m.Layout().bufferBox);
  m.ChoosePlaySetting(1);
  EXPECT_TRUE(m.Layout().playerSeek);
  EXPECT_TRUE(m.Layout().delayLabel);
  EXPECT_FALSE(m.Layout().bufferBox);
  m.ChoosePlaySetting(7);  // no such entry: nothing changes
  EXPECT_EQ(m.Choice().playSetting, 1);
  // Unchecked on purpose, to show that choosing the panel sets it again.
  m.SetManual(false);
  m.ChooseDisplay(FlashDisplay::kPresenterPanel);
  EXPECT_TRUE(m.Choice().manual);  // checked again whenever the panel is chosen
  EXPECT_EQ(m.Layout().manualCaption, "Move to next slide automatically when movie finishes");
  EXPECT_FALSE(m.Layout().playSetting);
  m.ChooseDisplay(FlashDisplay::kNewWindow);
  EXPECT_TRUE(m.Layout().windowFrame);
  EXPECT_TRUE(m.Layout().timingBox);
  EXPECT_FALSE(m.Layout().delayLabel);
  EXPECT_EQ(m.Layout().bufferCaption, "Show Flash movie                 seconds into the slide");
  // The play setting chosen earlier outlives the visits to the other displays, so the layout is
  // the one for setting 1.
  m.ChooseDisplay(FlashDisplay::kSlideArea);
  EXPECT_EQ(m.Layout(), LayoutOfFlashPage(FlashDisplay::kSlideArea, 1));
}

// A cancelled dialog clears the movie path here, so the earlier choice must not remain afterwards.
TEST(FlashWizard, BrowseFilterFollowsTheDisplayAndCancelEmptiesThePath) {
  WizardWorld w;
  w.Deck();
  FlashWizardModel m(w.Services());
  m.SetMovie("old.swf");
  w.prompter.Queue(PromptAnswer::Path(w.Root() / "x.swf"));
  m.Browse();
  EXPECT_EQ(m.Choice().movie, (w.Root() / "x.swf").string());
  ASSERT_EQ(w.prompter.Questions().back().file.filters.size(), 1u);
  EXPECT_EQ(w.prompter.Questions().back().file.filters[0].patterns,
            std::vector<std::string>{"*.swf"});
  EXPECT_EQ(w.prompter.Questions().back().caption, "Open");
  // The panel also accepts videos, and the filter's description has to say so.
  m.ChooseDisplay(FlashDisplay::kPresenterPanel);
  w.prompter.Queue(PromptAnswer::Cancel());
  m.Browse();
  EXPECT_EQ(m.Choice().movie, "");
  EXPECT_EQ(w.prompter.Questions().back().file.filters[0].description,
            "Shockwave Flash Movies/Flash Video Files");
}

// One panel movie is allowed for a slide: a new movie on slide 1 cannot take the panel, one on
// slide 2 can, and editing the panel movie itself keeps the choice open.
TEST(FlashWizard, APanelMovieOnTheSlideDisablesThePanelUnlessItIsEdited) {
  WizardWorld w;
  w.Deck();
  auto panel = w.SlideAt(1).Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 36, 36);
  // These two tags are what makes a plain rectangle count as a panel movie.
  SetTag(*panel, "OVERRIDE_SWF", "YES");
  SetTag(*panel, "TSY_PLAYER", "PANEL");
  EXPECT_FALSE(FlashWizardModel(w.Services()).PanelEnabled());
  w.Show(2);
  EXPECT_TRUE(FlashWizardModel(w.Services()).PanelEnabled());
  // Edit mode looks at the selection on the slide in view, so slide 1 is shown again before the
  // shape is selected.
  w.Show(1);
  w.Select(panel);
  FlashWizardModel edit(w.Services(true));
  EXPECT_TRUE(edit.PanelEnabled());
  EXPECT_EQ(edit.Choice().display, FlashDisplay::kPresenterPanel);
  EXPECT_EQ(edit.Frame().CurrentPage(), 1);
  EXPECT_FALSE(edit.Frame().BackEnabled());
}

// ---- Finish -------------------------------------------------------------------------

struct Inserted {
  ppt::ShapePtr shape;
  InsertOutcome outcome;
};

// Calls the insertion directly, without the wizard's page checks, and returns the last shape of
// slide 1, where a new shape is added. The slide must exist. On any outcome other than an
// insertion the shape is nullptr.
Inserted Insert(WizardWorld& w, const FlashMovieChoice& c, ppt::ShapePtr edited = nullptr) {
  const int before = w.SlideAt(1).Shapes().Count();
  const InsertOutcome outcome = InsertFlashMovie(w.Services(), {.choice = c, .edited = edited});
  auto& shapes = w.SlideAt(1).Shapes();
  if (outcome != InsertOutcome::kInserted || shapes.Count() < before) return {nullptr, outcome};
  return {shapes.Item(shapes.Count()), outcome};
}

// Goes through the displays with and without the placeholder picture, checking the kind of shape,
// its box, its tags in order, the slide's pause tag, the copied file and whether a one-slide show
// was run.
TEST(FlashInsertion, ShapeTagsSlideTagAndCopyByDisplay) {
  // An empty tag list means the tags are not compared, and an empty progId means no control is
  // expected.
  struct Case {
    std::string name;
    FlashMovieChoice choice;
    bool picture;  // flash.png in the add-in folder
    int type;
    std::string progId;
    double left, top, width, height;
    Tags tags;
    std::string pause;
    int shows;  // one-slide shows run
  };
  WizardWorld w;
  w.Deck(2);
  const std::string swf = w.Swf("intro.swf", 6400, 4800).string();
  const std::string flv = w.Flv("clip.flv").string();
  // The other choices are copied from this one, so each states only what differs from a 320 x 240
  // movie in the slide area.
  FlashMovieChoice slideArea;
  slideArea.movie = swf;
  slideArea.width = "320";
  slideArea.height = "240";
  FlashMovieChoice afterBegun = slideArea;
  afterBegun.playSetting = 1;
  afterBegun.manual = false;
  afterBegun.playerSeek = false;
  afterBegun.timing = "3";
  FlashMovieChoice panelFlv = slideArea;
  panelFlv.display = FlashDisplay::kPresenterPanel;
  panelFlv.movie = flv;
  panelFlv.windowWidth = "320";
  panelFlv.windowHeight = "240";
  panelFlv.playSetting = 1;
  // For the panel this box means moving on automatically when the movie ends, so clearing it makes
  // the slide wait: the expected pause is "1". In a new window the sense is the reverse, and
  // clearing it gives "0".
  panelFlv.manual = false;
  FlashMovieChoice panelSwf = slideArea;
  panelSwf.display = FlashDisplay::kPresenterPanel;
  FlashMovieChoice window1024 = slideArea;
  window1024.display = FlashDisplay::kNewWindow;
  window1024.windowSize = 4;
  FlashMovieChoice fullScreen = window1024;
  // Full screen has no size of its own, so both window tags are expected as "0".
  fullScreen.windowSize = kFullScreen;
  fullScreen.manual = false;
  // The boxes follow from a 720 x 540 slide. A 320 x 240 control is centred: (720 - 320) / 2 = 200
  // and (540 - 240) / 2 = 150. The 36-point corner picture ends 6 points from the edges: 720 - 36
  // - 6 = 678 and 540 - 36 - 6 = 498. The text placeholder leaves 50 points on each side, giving
  // 620 x 440.
  const Case cases[] = {
      {.name = "slide area in sync",
       .choice = slideArea,
       .picture = false,
       .type = ppt::msoOLEControlObject,
       .progId = "ShockwaveFlash.ShockwaveFlash.1",
       .left = 200,
       .top = 150,
       .width = 320,
       .height = 240,
       .tags = {{"OVERRIDE_SWF", "YES"},
                {"CONTAINER", "movieloader"},
                {"LOADER_BUFFER", "5"},
                {"TSY_PLAYER", "YES"},
                {"SWF_MOVIE_PATH", swf},
                {"TESSALY_TITLE_TAG", ""},
                {"TESSALY_LAYER_TIMING", "0"},
                {"TESSALY_PLAYER_SEEK", "1"}},
       .pause = "0",
       .shows = 1},
      {.name = "slide area after the slide began",
       .choice = afterBegun,
       .picture = false,
       .type = ppt::msoOLEControlObject,
       .progId = "ShockwaveFlash.ShockwaveFlash.1",
       .left = 200,
       .top = 150,
       .width = 320,
       .height = 240,
       .tags = {{"OVERRIDE_SWF", "YES"},
                {"CONTAINER", "inplayer"},
                {"LOADER_BUFFER", "5"},
                {"TSY_PLAYER", "YES"},
                {"SWF_MOVIE_PATH", swf},
                {"TESSALY_TITLE_TAG", ""},
                {"TESSALY_LAYER_TIMING", "3"},
                {"TESSALY_PLAYER_SEEK", "0"}},
       .pause = "0",
       .shows = 1},
      {.name = "panel video",
       .choice = panelFlv,
       .picture = true,
       .type = ppt::msoPicture,
       .progId = "",
       .left = 0,
       .top = 0,
       .width = 36,
       .height = 36,
       .tags = {{"WINDOW_SIZE_HEIGHT", "240"},
                {"WINDOW_SIZE_WIDTH", "320"},
                {"OVERRIDE_SWF", "YES"},
                {"CONTAINER", "inplayer"},
                {"LOADER_BUFFER", ""},
                {"TSY_PLAYER", "PANEL"},
                {"SWF_MOVIE_PATH", flv},
                {"TESSALY_TITLE_TAG", ""},
                {"TESSALY_LAYER_TIMING", "0"},
                {"TESSALY_PLAYER_SEEK", "1"}},
       .pause = "1",
       .shows = 0},
      {.name = "panel video without flash.png",
       .choice = panelFlv,
       .picture = false,
       .type = ppt::msoAutoShape,
       .progId = "",
       .left = 0,
       .top = 0,
       .width = 36,
       .height = 36,
       .tags = {},
       .pause = "1",
       .shows = 0},
      {.name = "panel movie",
       .choice = panelSwf,
       .picture = false,
       .type = ppt::msoOLEControlObject,
       .progId = "ShockwaveFlash.ShockwaveFlash.1",
       .left = 0,
       .top = 0,
       .width = 320,
       .height = 240,
       .tags = {},
       .pause = "0",
       .shows = 1},
      {.name = "new window 1024 x 768 with flash.png",
       .choice = window1024,
       .picture = true,
       .type = ppt::msoPicture,
       .progId = "",
       .left = 678,
       .top = 498,
       .width = 36,
       .height = 36,
       .tags = {{"WINDOW_SIZE_WIDTH", "1024"},
                {"WINDOW_SIZE_HEIGHT", "768"},
                {"OVERRIDE_SWF", "YES"},
                {"TSY_PLAYER", "NO"},
                {"SWF_MOVIE_PATH", swf},
                {"TESSALY_TITLE_TAG", ""},
                {"WINDOW_SIZE", "4"},
                {"TESSALY_LAYER_TIMING", "0"},
                {"TESSALY_PLAYER_SEEK", "1"}},
       .pause = "1",
       .shows = 0},
      {.name = "new window full screen without flash.png",
       .choice = fullScreen,
       .picture = false,
       .type = ppt::msoAutoShape,
       .progId = "",
       .left = 50,
       .top = 50,
       .width = 620,
       .height = 440,
       .tags = {{"WINDOW_SIZE_WIDTH", "0"},
                {"WINDOW_SIZE_HEIGHT", "0"},
                {"OVERRIDE_SWF", "YES"},
                {"TSY_PLAYER", "NO"},
                {"SWF_MOVIE_PATH", swf},
                {"TESSALY_TITLE_TAG", ""},
                {"WINDOW_SIZE", "1"},
                {"TESSALY_LAYER_TIMING", "0"},
                {"TESSALY_PLAYER_SEEK", "1"}},
       .pause = "0",
       .shows = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts without the picture, since one left by an earlier case would change which shape is
    // made.
    fs::remove(w.AddIn() / "flash.png");
    if (c.picture) w.Picture("flash.png");
    // Emptied so that the file found afterwards must have been copied by this case.
    fs::remove_all(w.ProjectFolder());
    // Distinctive show settings are put in place first. Inserting a control runs a one-slide show
    // that needs settings of its own, and the checks below prove that the author's come back.
    auto& settings = w.deck->SlideShowSettings();
    settings.RangeType = ppt::ppShowNamedSlideShow;
    settings.SlideShowName = "Short";
    settings.ShowType = ppt::ppShowTypeKiosk;
    // A plan that fails nothing, so that the model counts its calls.
    w.app->Faults().Fail("Nothing.Counted");
    w.app->Faults().CountCalls(true);
    // The count runs on through all cases, so only the difference over this insertion is compared.
    const int runs = w.app->Faults().Calls("SlideShowSettings.Run");
    const Inserted r = Insert(w, c.choice);
    ASSERT_EQ(r.outcome, InsertOutcome::kInserted);
    ASSERT_TRUE(r.shape);
    EXPECT_EQ(r.shape->Type(), c.type);
    if (!c.progId.empty()) {
      EXPECT_EQ(r.shape->OLEFormat().ProgID, c.progId);
      // The control refers to the file the author chose and does not embed it in the deck.
      EXPECT_EQ(r.shape->OLEFormat().Object.at("Movie"), c.choice.movie);
      EXPECT_EQ(r.shape->OLEFormat().Object.at("Playing"), "True");
      EXPECT_EQ(r.shape->OLEFormat().Object.at("EmbedMovie"), "False");
    }
    EXPECT_DOUBLE_EQ(r.shape->Left(), c.left);
    EXPECT_DOUBLE_EQ(r.shape->Top(), c.top);
    EXPECT_DOUBLE_EQ(r.shape->Width(), c.width);
    EXPECT_DOUBLE_EQ(r.shape->Height(), c.height);
    if (!c.tags.empty()) {
      EXPECT_EQ(TagsOf(*r.shape), c.tags);
    }
    EXPECT_EQ(GetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE"), c.pause);
    EXPECT_TRUE(fs::exists(w.ProjectFolder() / fs::path(c.choice.movie).filename()));
    EXPECT_EQ(w.app->Faults().Calls("SlideShowSettings.Run") - runs, c.shows);
    EXPECT_EQ(settings.RangeType, ppt::ppShowNamedSlideShow);
    EXPECT_EQ(settings.SlideShowName, "Short");
    EXPECT_EQ(settings.ShowType, ppt::ppShowTypeKiosk);
    EXPECT_EQ(w.app->SlideShowWindowsCount(), 0);
    // Removed so that the next case starts from the same slide contents.
    r.shape->Delete();
  }
}

TEST(FlashInsertion, NewWindowPlaceholderDescribesTheMovie) {
  WizardWorld w;
  // A wider slide shows that the placeholder follows the slide's size: 960 less 50 points on each
  // side is 860.
  w.Deck(1, 960, 540);
  FlashMovieChoice c;
  c.display = FlashDisplay::kNewWindow;
  c.movie = w.Swf("m.swf", 2000, 2000).string();
  c.windowSize = kCustomWindow;
  c.windowWidth = "900";
  c.windowHeight = "700";
  const Inserted r = Insert(w, c);
  ASSERT_TRUE(r.shape);
  EXPECT_EQ(r.shape->AutoShapeType(), ppt::msoShapeRoundedRectangle);
  EXPECT_DOUBLE_EQ(r.shape->Width(), 860);
  // Paragraphs are separated by a carriage return, and the custom window size appears as the last
  // line.
  EXPECT_EQ(r.shape->TextFrame()->TextRange().Text(),
            "Flash Movie Placeholder\rInserted Movie: " + c.movie +
                "\rDisplayed in: Separate browser window\rWindow size: 900 X 700");
  EXPECT_EQ(GetTag(*r.shape, "WINDOW_SIZE_WIDTH"), "900");
  EXPECT_TRUE(r.shape->TextFrame()->TextRange().Paragraphs(2).Font().Bold);
  // The value is r + 256 g + 65536 b, so 0xFF0000 is pure blue, not red.
  EXPECT_EQ(r.shape->TextFrame()->TextRange().Paragraphs(2).Font().Color.RGB, 0xFF0000);
  EXPECT_DOUBLE_EQ(r.shape->TextFrame()->TextRange().Paragraphs(1).Font().Size, 24);
}

// The slide is looked for before the movie is copied, so a deck without slides gets one message
// and no file in its project folder.
TEST(FlashInsertion, NoSlideIsToldAndNothingWritten) {
  WizardWorld w;
  w.Deck(0);
  FlashMovieChoice c;
  c.movie = w.Swf("m.swf", 2000, 2000).string();
  EXPECT_EQ(InsertFlashMovie(w.Services(), {.choice = c, .edited = nullptr}),
            InsertOutcome::kNoSlide);
  ASSERT_EQ(w.Messages().size(), 1u);
  EXPECT_EQ(w.Messages()[0], std::string(kNoSlideMessage));
  EXPECT_FALSE(fs::exists(w.ProjectFolder() / "m.swf"));
}

// Switching a new-window movie to the slide area needs a new control. When adding that control
// fails, the old placeholder, its tags, the shape count and the slide's pause tag must all be as
// before.
TEST(FlashInsertion, AFailedAddKeepsTheEditedMovieAndTheSlideTag) {
  WizardWorld w;
  w.Deck();
  FlashMovieChoice window;
  window.display = FlashDisplay::kNewWindow;
  window.movie = w.Swf("m.swf", 2000, 2000).string();
  const Inserted old = Insert(w, window);
  ASSERT_TRUE(old.shape);
  // A slide-area movie with these defaults would set this tag to "0", so finding "1" afterwards
  // proves that it was not written.
  SetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE", "1");
  const Tags before = TagsOf(*old.shape);
  const int count = w.SlideAt(1).Shapes().Count();
  w.Select(old.shape);
  FlashWizardModel m(w.Services(true));
  ASSERT_EQ(m.Edited(), old.shape);
  m.ChooseDisplay(FlashDisplay::kSlideArea);
  // Edit mode starts on page 1, so three steps reach the finish page. The fault is set only after
  // that, so that it strikes the insertion alone.
  m.Next();
  m.Next();
  m.Next();
  ASSERT_EQ(m.Frame().CurrentPage(), 4);
  w.app->Faults().Fail("Shapes.AddOLEObject");
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  // Lifted before the checks so that they run against a model without faults.
  w.app->Faults().Clear();
  ASSERT_FALSE(w.Messages().empty());
  EXPECT_EQ(w.Messages().back(), std::string(kFlashControlMissing));
  EXPECT_EQ(w.prompter.Questions().back().caption, "Tessaly Plexivo Error # -2147467259");
  EXPECT_EQ(w.SlideAt(1).Shapes().Count(), count);
  EXPECT_EQ(TagsOf(*old.shape), before);
  EXPECT_EQ(GetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE"), "1");
}

// The selected shape carries no marker tag, so there is nothing to edit. The wizard must behave as
// for a new movie: the plain shape stays first on the slide and the movie is added after it.
TEST(FlashInsertion, EditModeLeavesAPlainShapeAndInsertsANewMovie) {
  WizardWorld w;
  w.Deck();
  auto plain = w.SlideAt(1).Shapes().Item(1);
  w.Select(plain);
  FlashWizardModel m(w.Services(true));
  EXPECT_EQ(m.Edited(), nullptr);
  EXPECT_EQ(m.Choice().playSetting, 1);  // an absent CONTAINER
  m.SetMovie(w.Swf("m.swf", 2000, 2000).string());
  m.Next();
  m.Next();
  m.Next();
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  EXPECT_EQ(w.SlideAt(1).Shapes().Count(), 2);
  EXPECT_EQ(w.SlideAt(1).Shapes().Item(1), plain);
  EXPECT_EQ(GetTag(*w.SlideAt(1).Shapes().Item(2), "OVERRIDE_SWF"), "YES");
}

// Source and target are the same file here, and copying a file onto itself could empty it. The
// 5000 extra bytes make the file longer than its header, so a shortened result would show as well.
TEST(FlashInsertion, AMovieAlreadyInTheProjectFolderKeepsItsBytes) {
  WizardWorld w;
  w.Deck();
  const std::string bytes = SwfBytes(6400, 4800) + std::string(5000, 'x');
  WriteBytes(w.ProjectFolder() / "own.swf", bytes);
  FlashMovieChoice c;
  c.movie = (w.ProjectFolder() / "own.swf").string();
  ASSERT_EQ(Insert(w, c).outcome, InsertOutcome::kInserted);
  std::ifstream in(w.ProjectFolder() / "own.swf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

// The name a copy takes in the project folder: no other object of the deck
// (movie, quiz package, attached file) uses it for another file; an object
// naming the same file shares it; the object being replaced does not count.
TEST(FlashInsertion, ACopyTakesANameNoOtherObjectOfTheDeckUses) {
  // The paths are made up and no such files exist, so whether two objects name the same file is
  // decided by comparing the paths as text.
  WizardWorld w;
  ppt::Presentation& deck = w.Deck(2);
  ppt::ShapePtr movie = w.SlideAt(1).Shapes().Item(1);
  SetTag(*movie, "OVERRIDE_SWF", "YES");
  SetTag(*movie, "SWF_MOVIE_PATH", "/x/intro.swf");
  ppt::ShapePtr renamed = w.SlideAt(2).Shapes().AddShape(ppt::msoShapeRectangle, 1, 1, 5, 5);
  SetTag(*renamed, "OVERRIDE_SWF", "YES");
  SetTag(*renamed, "SWF_MOVIE_PATH", "/z/clip.swf");
  // The recorded copy name is what this object claims, so clip.swf stays free although its path
  // ends in that name.
  SetTag(*renamed, "SWF_MOVIE_COPY", "clip-4.swf");
  SetTag(w.SlideAt(2), "OVERRIDE_EX", "YES");
  // The file name has to be found after backslashes too, giving week.exz.
  SetTag(w.SlideAt(2), "EXZ_URL", "C:\\quizzes\\week.exz");
  SetTag(deck, "TESSALY_REFERENCE_COUNT", "2");
  // Type 1 is an attached file and claims its name; type 0 is a link and claims none.
  SetTag(deck, "TESSALY_REFERENCE_TYPE_1", "1");
  SetTag(deck, "TESSALY_REFERENCE_1", "/docs/intro-2.swf");
  SetTag(deck, "TESSALY_REFERENCE_TYPE_2", "0");
  SetTag(deck, "TESSALY_REFERENCE_2", "https://example.org/other.swf");
  struct Case {
    const char* source;
    std::vector<const void*> except;
    const char* name;
  };
  // For /y/intro.swf the movie holds intro.swf and the attached file intro-2.swf, so the third
  // name is the first free one. The result keeps the letter case of the source, although the
  // comparison ignores it.
  const Case cases[] = {
      {"/y/intro.swf", {}, "intro-3.swf"},           // intro.swf and intro-2.swf are taken
      {"/y/INTRO.SWF", {}, "INTRO-3.SWF"},           // in any letter case
      {"/x/intro.swf", {}, "intro.swf"},             // the same file shares its copy
      {"/z/clip.swf", {}, "clip-4.swf"},             // under the name its object gave it
      {"/y/clip.swf", {}, "clip.swf"},               // clip.swf itself is no one's
      {"/y/week.exz", {}, "week-2.exz"},             // a quiz package's name
      {"/y/other.swf", {}, "other.swf"},             // a link names no copy
      {"/y/intro.swf", {movie.get()}, "intro.swf"},  // the movie being replaced
      {"/y/week.exz", {&w.SlideAt(2)}, "week.exz"},  // the quiz slide being rebuilt
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProjectCopyName(deck, c.source, c.except), c.name) << c.source;
}

// Two different movies of one file name keep a copy each: the second copy
// is named in SWF_MOVIE_COPY; the same movie again shares the first.
TEST(FlashInsertion, TwoMoviesOfOneNameKeepACopyEach) {
  WizardWorld w;
  w.Deck();
  const fs::path a = w.Root() / "a" / "intro.swf", b = w.Root() / "b" / "intro.swf";
  // The two movies have different dimensions, so their bytes tell which of them ended up in which
  // copy.
  WriteBytes(a, SwfBytes(6400, 4800));
  WriteBytes(b, SwfBytes(8000, 6000));
  FlashMovieChoice c;
  c.movie = a.string();
  const Inserted first = Insert(w, c);
  c.movie = b.string();
  const Inserted second = Insert(w, c);
  c.movie = a.string();
  const Inserted again = Insert(w, c);
  ASSERT_TRUE(first.shape && second.shape && again.shape);
  // The tag stays empty while the copy bears the movie's own file name; it is filled only when
  // another name had to be found.
  EXPECT_EQ(GetTag(*first.shape, "SWF_MOVIE_COPY"), "");
  EXPECT_EQ(GetTag(*second.shape, "SWF_MOVIE_COPY"), "intro-2.swf");
  EXPECT_EQ(GetTag(*again.shape, "SWF_MOVIE_COPY"), "");
  EXPECT_EQ(plx::ReadFileBytes(w.ProjectFolder() / "intro.swf"), SwfBytes(6400, 4800));
  EXPECT_EQ(plx::ReadFileBytes(w.ProjectFolder() / "intro-2.swf"), SwfBytes(8000, 6000));
  // Edited to the first movie, the second object gives its own name up.
  w.Select(second.shape);
  FlashMovieChoice edit = c;
  edit.movie = a.string();
  // The second object is passed as the one being edited, so its own claim on intro-2.swf does not
  // count. Its control is kept, and the old copy name must be cleared from it, or the object would
  // go on naming the wrong movie.
  ASSERT_EQ(Insert(w, edit, second.shape).outcome, InsertOutcome::kInserted);
  EXPECT_EQ(GetTag(*second.shape, "SWF_MOVIE_COPY"), "");
}

// A slide-area movie edited into a slide-area movie keeps its shape object and its position. Only
// its size changes, and only because the author asks for the movie's own.
TEST(FlashInsertion, EditingTheSlideAreaControlResizesItInPlace) {
  WizardWorld w;
  w.Deck();
  FlashMovieChoice c;
  c.movie = w.Swf("m.swf", 6400, 4800).string();
  c.width = "320";
  c.height = "240";
  const Inserted first = Insert(w, c);
  ASSERT_TRUE(first.shape);
  // Stands in for an author who moved and narrowed the control on the slide; the prefill must show
  // 100, not the 320 it was inserted with.
  first.shape->SetLeft(10);
  first.shape->SetWidth(100);
  w.Select(first.shape);
  FlashWizardModel m(w.Services(true));
  EXPECT_EQ(m.Choice().width, "100");
  m.Next();
  m.Next();  // page 2: the size on the slide stays, the movie's own is known
  EXPECT_EQ(m.Choice().width, "100");
  ASSERT_TRUE(m.HasMovieSize());
  m.UseMovieSize();  // the author asks for it
  EXPECT_EQ(m.Choice().width, "320");
  EXPECT_EQ(m.Choice().height, "240");
  m.Next();
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  ASSERT_EQ(w.SlideAt(1).Shapes().Count(), 2);
  // The same object in the same place shows that the control was not deleted and added again.
  EXPECT_EQ(w.SlideAt(1).Shapes().Item(2), first.shape);
  EXPECT_DOUBLE_EQ(first.shape->Left(), 10);
  EXPECT_DOUBLE_EQ(first.shape->Width(), 320);
}

// An edited movie keeps the size the author gave it when the wizard passes
// page 2; a new movie takes the movie's own size there.
TEST(FlashInsertion, EditingKeepsACustomSizeUnlessTheMoviesOwnIsAsked) {
  WizardWorld w;
  w.Deck();
  FlashMovieChoice c;
  c.movie = w.Swf("m.swf", 6400, 4800).string();
  c.width = "320";
  c.height = "240";
  const Inserted first = Insert(w, c);
  ASSERT_TRUE(first.shape);
  // Both numbers differ from the movie's 320 x 240, so a size taken from the file would be noticed
  // at once.
  first.shape->SetWidth(150);
  first.shape->SetHeight(110);
  w.Select(first.shape);
  FlashWizardModel m(w.Services(true));
  EXPECT_EQ(m.Caption(), "Edit Flash Movie");
  EXPECT_NE(m.ReadyText().find("Click on Finish to update the Flash movie."), std::string::npos);
  // The two steps pass page 2, where the movie is measured; the author's size must come through
  // unchanged.
  m.Next();
  m.Next();
  EXPECT_EQ(m.Choice().width, "150");
  EXPECT_EQ(m.Choice().height, "110");
  m.Next();
  EXPECT_EQ(m.Frame().Header().instructions, "Click Finish to update the Flash movie.");
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  EXPECT_DOUBLE_EQ(first.shape->Width(), 150);
  EXPECT_DOUBLE_EQ(first.shape->Height(), 110);

  // The same movie in insert mode has no earlier size to respect, so passing page 2 fills in 320 x
  // 240.
  FlashWizardModel fresh(w.Services());
  EXPECT_EQ(fresh.Caption(), "Insert Flash Movie");
  fresh.Next();
  fresh.Next();
  fresh.SetMovie(c.movie);
  fresh.Next();
  EXPECT_EQ(fresh.Choice().width, "320");
  EXPECT_EQ(fresh.Choice().height, "240");
}

// Writes tags by hand on a marked shape and checks the choice that the edit wizard makes of them,
// including tags that are absent, padded with spaces or outside their range.
TEST(FlashInsertion, EditPrefillReadsTheTagsBack) {
  struct Case {
    std::string name;
    Tags tags;
    std::string pause;
    std::function<void(const FlashMovieChoice&)> check;
  };
  // Numbers are read as in the boxes: " 5 " gives 5, 8.7 gives 8 and 2.5 gives 2. A window size of
  // 9 is no entry and falls back to full screen, and a negative buffer falls back to 5. A pause of
  // "1" sets the manual box for a new window but clears it for the panel, where the box means
  // moving on automatically.
  const Case cases[] = {
      {"new window custom",
       {{"TSY_PLAYER", "NO"},
        {"WINDOW_SIZE", " 5 "},
        {"WINDOW_SIZE_WIDTH", "900"},
        {"WINDOW_SIZE_HEIGHT", "700"},
        {"SWF_MOVIE_PATH", "/m/a.swf"},
        {"TESSALY_TITLE_TAG", "Intro"}},
       "1",
       [](const FlashMovieChoice& c) {
         EXPECT_EQ(c.display, FlashDisplay::kNewWindow);
         EXPECT_EQ(c.windowSize, kCustomWindow);
         EXPECT_EQ(c.windowWidth, "900");
         EXPECT_EQ(c.windowHeight, "700");
         EXPECT_EQ(c.movie, "/m/a.swf");
         EXPECT_EQ(c.title, "Intro");
         EXPECT_TRUE(c.manual);
         EXPECT_TRUE(c.userAdvance);
       }},
      {"movie loader",
       {{"TSY_PLAYER", "YES"},
        {"CONTAINER", "movieloader"},
        {"LOADER_BUFFER", "8.7"},
        {"TESSALY_LAYER_TIMING", "2.5"},
        {"TESSALY_PLAYER_SEEK", "0"}},
       "0",
       [](const FlashMovieChoice& c) {
         EXPECT_EQ(c.display, FlashDisplay::kSlideArea);
         EXPECT_EQ(c.playSetting, 0);
         EXPECT_EQ(c.buffer, "8");
         EXPECT_EQ(c.timing, "2");
         EXPECT_FALSE(c.playerSeek);
         EXPECT_FALSE(c.manual);
         EXPECT_FALSE(c.userAdvance);
         EXPECT_EQ(c.width, "200");
       }},
      {"panel waits",
       {{"TSY_PLAYER", "PANEL"}, {"CONTAINER", "MovieLoader"}},
       "1",
       [](const FlashMovieChoice& c) {
         EXPECT_EQ(c.display, FlashDisplay::kPresenterPanel);
         EXPECT_EQ(c.playSetting, 1);
         EXPECT_FALSE(c.manual);
         EXPECT_TRUE(c.playerSeek);
       }},
      {"odd values",
       {{"TSY_PLAYER", "yes"},
        {"WINDOW_SIZE", "9"},
        {"TESSALY_LAYER_TIMING", "1e40"},
        {"LOADER_BUFFER", "-1"}},
       " 5 ",
       [](const FlashMovieChoice& c) {
         EXPECT_EQ(c.display, FlashDisplay::kSlideArea);
         EXPECT_EQ(c.windowSize, kFullScreen);
         EXPECT_EQ(c.timing, "1E+40");
         EXPECT_EQ(c.buffer, "5");
         EXPECT_FALSE(c.manual);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world for each case keeps tags and selection from carrying over to the next.
    WizardWorld w;
    w.Deck();
    // The box is 200 x 100, and its width is what the movie loader case expects in the width
    // field.
    auto shape = w.SlideAt(1).Shapes().AddShape(ppt::msoShapeRectangle, 5, 5, 200, 100);
    // Without the marker the selection would not be taken for a movie, and none of the other tags
    // would be read.
    SetTag(*shape, "OVERRIDE_SWF", "YES");
    for (const auto& [name, value] : c.tags) SetTag(*shape, name, value);
    SetTag(w.SlideAt(1), "TESSALY_SLIDE_PAUSE", c.pause);
    w.Select(shape);
    FlashWizardModel m(w.Services(true));
    EXPECT_EQ(m.Frame().CurrentPage(), 1);
    c.check(m.Choice());
  }
}

// Guards the round trip for a new-window movie: inserted, saved, read again and finished without a
// change, it must keep its tags, its box and the slide's pause.
TEST(FlashInsertion, InsertSaveReopenEditUnchangedKeepsTagsAndBox) {
  WizardWorld w;
  w.Deck();
  w.Picture("flash.png");
  FlashMovieChoice c;
  c.display = FlashDisplay::kNewWindow;
  c.movie = w.Swf("m.swf", 6400, 4800).string();
  c.windowSize = 3;
  c.timing = "4";
  c.manual = false;
  ASSERT_EQ(Insert(w, c).outcome, InsertOutcome::kInserted);
  ppt::PresentationPtr reread = w.SavedAndReread();
  ppt::Slide& slide = *reread->Slides().Item(1);
  ASSERT_EQ(slide.Shapes().Count(), 2);
  ppt::ShapePtr saved = slide.Shapes().Item(2);
  const Tags tags = TagsOf(*saved);
  EXPECT_EQ(GetTag(*saved, "WINDOW_SIZE"), "3");
  EXPECT_EQ(GetTag(slide, "TESSALY_SLIDE_PAUSE"), "0");
  // Taken now because finishing replaces the placeholder with a new shape.
  const double left = saved->Left(), top = saved->Top(), width = saved->Width();
  // Edit it in the reopened deck and finish without changes.
  reread->Parent()->ActiveWindow()->View().GotoSlide(1);
  reread->Parent()->ActiveWindow()->Selection().SelectShapes({saved}, true);
  WizardServices s = w.Services(true);
  // The services are pointed at the application of the reopened deck; otherwise the wizard would
  // work on the first one.
  s.app = reread->Parent()->shared_from_this();
  FlashWizardModel m(s);
  ASSERT_EQ(m.Edited(), saved);
  while (m.Frame().CurrentPage() < 4) ASSERT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  ASSERT_EQ(slide.Shapes().Count(), 2);
  ppt::ShapePtr edited = slide.Shapes().Item(2);
  // A different object with equal tags and position: the placeholder was made anew rather than
  // altered.
  EXPECT_NE(edited, saved);
  EXPECT_EQ(TagsOf(*edited), tags);
  EXPECT_DOUBLE_EQ(edited->Left(), left);
  EXPECT_DOUBLE_EQ(edited->Top(), top);
  EXPECT_DOUBLE_EQ(edited->Width(), width);
  EXPECT_EQ(GetTag(slide, "TESSALY_SLIDE_PAUSE"), "0");
}

// The counterpart for a slide-area control, which is kept and updated instead of being replaced.
// The buffer of 7 differs from the default 5, so its return proves that the tag was read.
TEST(FlashInsertion, ASlideAreaControlSavedReopenedAndEditedStaysInPlace) {
  WizardWorld w;
  w.Deck();
  FlashMovieChoice c;
  c.movie = w.Swf("m.swf", 6400, 4800).string();
  c.width = "320";
  c.height = "240";
  c.buffer = "7";
  ASSERT_EQ(Insert(w, c).outcome, InsertOutcome::kInserted);
  ppt::PresentationPtr reread = w.SavedAndReread();
  ppt::Slide& slide = *reread->Slides().Item(1);
  ASSERT_EQ(slide.Shapes().Count(), 2);
  ppt::ShapePtr saved = slide.Shapes().Item(2);
  EXPECT_EQ(saved->Type(), ppt::msoOLEControlObject);
  // The tags read from the saved deck must equal the ones derived from the choice, so nothing is
  // lost or reordered on the way through the file.
  EXPECT_EQ(TagsOf(*saved), FlashMovieTags(c));
  EXPECT_DOUBLE_EQ(saved->Left(), 200);
  EXPECT_DOUBLE_EQ(saved->Width(), 320);
  const Tags tags = TagsOf(*saved);
  reread->Parent()->ActiveWindow()->View().GotoSlide(1);
  reread->Parent()->ActiveWindow()->Selection().SelectShapes({saved}, true);
  WizardServices s = w.Services(true);
  s.app = reread->Parent()->shared_from_this();
  FlashWizardModel m(s);
  ASSERT_EQ(m.Edited(), saved);
  EXPECT_EQ(m.Choice().buffer, "7");
  while (m.Frame().CurrentPage() < 4) ASSERT_EQ(m.Next(), NextStep::kMoved);
  EXPECT_EQ(m.Next(), NextStep::kFinished);
  ASSERT_EQ(slide.Shapes().Count(), 2);
  EXPECT_EQ(slide.Shapes().Item(2), saved);  // the control kept, resized in place
  EXPECT_EQ(TagsOf(*saved), tags);
  EXPECT_DOUBLE_EQ(saved->Left(), 200);
  EXPECT_DOUBLE_EQ(saved->Top(), 150);
  EXPECT_DOUBLE_EQ(saved->Width(), 320);
}

TEST(FlashInsertion, LocalFolderAddressesAreDriveLettersAndAbsolutePaths) {
  // A drive letter with its colon or a single leading slash makes an address local. Network shares
  // in either slash style, addresses with a scheme, an empty text and a lone letter are not.
  const std::pair<std::string, bool> cases[] = {{"D:\\site", true},
                                                {"/srv/site", true},
                                                {"http://x", false},
                                                {"repository://k", false},
                                                {"//server/share", false},
                                                {"\\\\server\\share", false},
                                                {"", false},
                                                {"C", false}};
  for (const auto& [address, local] : cases)
    EXPECT_EQ(tsy::IsLocalFolderAddress(address), local) << address;
}

}  // namespace
}  // namespace authoring::wizards::testing
