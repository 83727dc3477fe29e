// The game movies in Ruffle, one browser for the whole binary:
//
// - alone, on presentation.xml fixtures made here (the movie as the player
//   folder holds it, tsyGameSlide as its flash variable): texts shown as
//   typed, timeouts that are no number, a missing game entry, a game without
//   questions, a Word Quiz question without an answer;
// - in the player, on a deck with one game of each type published by the
//   engine from the games' slide tags: clicks that score and clicks that do
//   not, a question that times out, pass and fail feedback, a game that
//   keeps the viewer until it is done, and the player going on after it.
//
// Game screens are 576 x 432 (the player's slide area when the slide alone
// fills the stage): the title band 56 high, the answers from y 172 (Choices
// 44 apart, Sequence steps 32 apart), the Word Quiz letter pad from y 232,
// Start and Continue centred at y 368.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "engine/publish/player/tests/site.h"
#include "engine/publish/tests/publish_world.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy::game_tests {
namespace {

namespace fs = std::filesystem;
using player_tests::MakeSite;
using player_tests::PresentationXml;
using player_tests::TestDeck;
using player_tests::TestSlide;
using publish_tests::PublishWorld;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kMiddle = 288;
constexpr int kButtonY = 368;  // Start, Continue
int ChoiceY(int k) { return 172 + 44 * k + 19; }
int StepY(int k) { return 172 + 32 * k + 14; }
// The letter pad of a word of n letters (up to 12): key k.
int KeyX(int k, int n) { return (576 - (std::min(n, 12) * 44 - 4)) / 2 + 44 * k + 20; }
constexpr int kKeyY = 172 + 60 + 20;
constexpr int kSkipX = 441, kSkipY = 28;  // in the title band, left of the countdown
// Runs end at the game's events; this is only the deadline of a busy machine.
constexpr double kDeadline = 120;

// ---- Fixture entries --------------------------------------------------------------

struct Question {
  std::string timeout, text;
  std::vector<std::pair<std::string, bool>> answers;  // text (escaped), correct
  std::string word;                                   // Word Quiz: the answer (escaped)
};

struct Game {
  std::string title, type, trap = "false", passing = "80", showInstructions = "true";
  std::string showMessage = "false", message, good, bad;
  std::vector<Question> questions;
};

// The GameObject element as the engine writes it.
std::string GameObject(const Game& g) {
  std::string x = "<GameObject>\r\n<Gamespecs>\r\n<Title><![CDATA[" + g.title + "]]></Title>\r\n";
  x += "<type>" + g.type + "</type>\r\n<version>2</version>\r\n<trap>" + g.trap + "</trap>\r\n";
  x += "<PassingScore>" + g.passing + "</PassingScore>\r\n";
  x += "<ShowCustomMessage>" + g.showMessage + "</ShowCustomMessage>\r\n";
  x += "<CustomMessage>" + g.message + "</CustomMessage>\r\n";
  x += "<ShowInstructions>" + g.showInstructions + "</ShowInstructions>\r\n";
  x += "<EnableAudio>false</EnableAudio>\r\n";
  x += "<GoodLessonMessage><![CDATA[" + g.good + "]]></GoodLessonMessage>\r\n";
  x += "<GoodLessonStatus>passed</GoodLessonStatus>\r\n";
  x += "<BadLessonMessage><![CDATA[" + g.bad + "]]></BadLessonMessage>\r\n";
  x += "<BadLessonStatus>incomplete</BadLessonStatus>\r\n</Gamespecs>\r\n";
  for (size_t i = 0; i < g.questions.size(); ++i) {
    const Question& q = g.questions[i];
    x += "<LearningInteraction id=\"" + std::to_string(i + 1) + "\">\r\n";
    x += "<timeout>" + q.timeout + "</timeout>\r\n<questionText>" + q.text + "</questionText>\r\n";
    if (g.type == "Word Quiz") x += "<answerText>" + q.word + "</answerText>\r\n";
    for (const auto& [text, correct] : q.answers) {
      x += "<answer>\r\n<answerText>" + text + "</answerText>\r\n";
      if (g.type == "Choices")
        x += std::string("<correct>") + (correct ? "true" : "false") + "</correct>\r\n";
      x += "</answer>\r\n";
    }
    x += "</LearningInteraction>\r\n";
  }
  return x + "</GameObject>\r\n";
}

// Slide 1: Choices with markup and accents; 2: Word Quiz with an empty
// answer; 3: Sequence that traps; 4: Choices without questions; 5: Sequence
// with a title and a question of 100,000 characters and 500 questions. There
// is no slide 9.
TestDeck FixtureDeck() {
  Game choices;
  choices.title = "<b>Quiz</b> & é";
  choices.type = "Choices";
  choices.showMessage = "true";
  choices.message = "Read &lt;b&gt;carefully&lt;/b&gt; é";
  choices.bad = "Not yet: <i>read</i> é";
  choices.questions = {
      {"", "Capital of &lt;b&gt;France&lt;/b&gt; é?", {{"Paris", true}, {"Lyon é", false}}, ""},
      {"abc", "Two and two?", {{"Three", false}, {"Four", true}}, ""},
      {"0", "Red is a colour?", {{"True", true}, {"False", false}}, ""},
      {"1", "Too late?", {{"Yes", true}, {"No", false}}, ""},
      {"5", "No key", {{"A", false}, {"B", false}}, ""}};
  Game word;
  word.title = "Words";
  word.type = "Word Quiz";
  word.showInstructions = "false";
  word.questions = {{"5", "Nothing to spell", {}, ""}, {"20", "Door in German?", {}, "Tür"}};
  Game sequence;
  sequence.title = "Order";
  sequence.type = "Sequence";
  sequence.trap = "true";
  sequence.passing = "50";
  sequence.showInstructions = "false";
  sequence.questions = {{"20", "Count up", {{"One", false}, {"Two", false}, {"Three", false}}, ""},
                        {"20", "Letters", {{"A", false}, {"B", false}, {"C", false}}, ""}};
  Game none;
  none.title = "Empty";
  none.type = "Choices";
  Game big;
  big.title = std::string(100000, 'T');
  big.type = "Sequence";
  big.showInstructions = "false";
  for (int i = 0; i < 500; ++i)
    big.questions.push_back({"9",
                             i == 0 ? std::string(100000, 'Q') : "Step " + std::to_string(i),
                             {{"a", false}, {"b", false}},
                             ""});
  TestDeck deck;
  for (const Game* g : {&choices, &word, &sequence, &none, &big}) {
    TestSlide s;
    s.title = g->title;
    s.movie = false;
    s.extra = GameObject(*g);
    deck.slides.push_back(s);
  }
  return deck;
}

// The document with every slide's Filename empty, as the engine writes it
// for game slides without narration.
std::string WithoutNarration(std::string xml) {
  for (size_t at = xml.find("<Filename>slide"); at != std::string::npos;
       at = xml.find("<Filename>slide", at))
    xml.erase(at + 10, xml.find("</Filename>", at) - at - 10);
  return xml;
}

// ---- The published deck -----------------------------------------------------------------

void Tags(ppt::PresentationBuilder& b,
          const std::vector<std::pair<std::string, std::string>>& tags) {
  for (const auto& [name, value] : tags) b.Tag(name, value);
}

// The tags the game wizard leaves for one question (answers 1 to 7).
std::vector<std::pair<std::string, std::string>> QuestionTags(int n, const std::string& text,
                                                              const std::string& key,
                                                              std::vector<std::string> answers,
                                                              const std::string& time) {
  const std::string i = std::to_string(n);
  answers.resize(7);
  std::vector<std::pair<std::string, std::string>> t = {{"INTERACTION_Q_" + i, text},
                                                        {"INTERACTION_ANS_" + i, key}};
  for (int k = 0; k < 7; ++k)
    t.push_back({"INTERACTION_ANS_" + i + "_" + std::to_string(k + 1), answers[k]});
  t.push_back({"INTERACTION_REFERENCE_" + i, "-1"});
  t.push_back({"INTERACTION_TIME_" + i, time});
  return t;
}

std::vector<std::pair<std::string, std::string>> GameTags(const std::string& type,
                                                          const std::string& title, int questions,
                                                          const std::string& instructions,
                                                          const std::string& trap) {
  return {{"OVERRIDE", "INTERACTION"},
          {"INTERACTION_TYPE", type},
          {"INTERACTION_TITLE", title},
          {"INTERACTION_TIME", "20"},
          {"INTERACTION_REFERENCE_SET", "0"},
          {"INTERACTION_TRAP", trap},
          {"INTERACTION_PASSING_SCORE", "80"},
          {"INTERACTION_PASS_FB", "Well done, é!"},
          {"INTERACTION_FAIL_FB", "Try again <b>soon</b>."},
          {"INTERACTION_AUDIO_EFFECTS", "1"},
          {"INTERACTION_SHOW_INSTRUCTIONS", instructions},
          {"INTERACTION_SHOW_CUSTOM_INSTRUCTION", "false"},
          {"INTERACTION_SHOW_CUSTOM_INSTRUCTION_TEXT", ""},
          {"INTERACTION_NO_OF_QUESTIONS", std::to_string(questions)}};
}

// Slide 1 Choices (narrated when a track can be made), 2 Word Quiz, 3
// Sequence (trapping), 4 an ordinary slide.
void BuildGameDeck(PublishWorld& w) {
  ppt::PresentationBuilder b(*w.app);
  b.Slide();
  Tags(b, GameTags("Choices", "Capitals <b>é</b>", 3, "true", "false"));
  Tags(b, QuestionTags(1, "Capital of France?", "1", {"Paris", "Berlin"}, "20"));
  Tags(b, QuestionTags(2, "The sun is cold.", "2", {"True", "False", "-1000000000"}, "20"));
  Tags(b, QuestionTags(3, "Capital of Peru?", "1", {"Lima", "Quito"}, "1"));
  b.Slide();
  Tags(b, GameTags("Word Quiz", "Spelling", 1, "false", "false"));
  Tags(b, QuestionTags(1, "Opposite of cold?", "0", {"hot"}, "20"));
  b.Slide();
  Tags(b, GameTags("Sequence", "Baking", 2, "false", "true"));
  Tags(b, QuestionTags(1, "Bake a cake", "0", {"Mix", "Bake", "Eat"}, "20"));
  // Five seconds: the test's key comes while they run, however busy the machine.
  Tags(b, QuestionTags(2, "Wake up", "0", {"Alarm", "Coffee"}, "5"));
  b.Slide().Rect(100, 100, 300, 200).Fill(0x00C000);
  w.deck = b.Build();
  w.deck->SaveAs(w.root.path() / "deck.pptx");
}

// A one-second tone as the first slide's narration track.
bool AddNarration(PublishWorld& w) {
  const fs::path folder = GetAudioPath(w.deck.get());
  if (folder.empty()) return false;
  const fs::path wav = folder / "tone.wav";
  const auto run = [](std::vector<std::string> argv) {
    plx::ProcessRequest request;
    request.argv = std::move(argv);
    return plx::LinuxProcessRunner().Run(request).Succeeded();
  };
  const std::string mp3 =
      (folder / ("track" + std::to_string(w.deck->Slides()(1)->SlideID()) + ".mp3")).string();
  const bool made = run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", wav.string(), "synth",
                         "1", "sine", "440"}) &&
                    run({"lame", "--quiet", "-b", "32", wav.string(), mp3});
  fs::remove(wav);
  return made;
}

// ---- The run ---------------------------------------------------------------------------

struct Play {
  std::string name;
  e2e::Movie movie;
};

class GamesInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    const fs::path site = fs::path(e2e::ScratchDir()) / "fixtures";
    MakeSite(site, FixtureDeck(), player_tests::DefaultTemplate(),
             WithoutNarration(PresentationXml(FixtureDeck())));
    const auto alone = [&](const std::string& movie, const std::string& slide) {
      e2e::Movie m;
      m.swfPath = (site / "player" / movie).string();
      m.siteRoot = site.string();
      m.flashVars = "tsyGameSlide=" + slide;
      m.finishOn = "tsyGameEnd";
      m.runSeconds = kDeadline;
      return m;
    };
    std::vector<Play> runs;
    // Each click once the game showed what it is for (a question once its
    // last answer is shown), one after the other.
    {  // Choices: intro, right, wrong, right, timeout; failed at 75% against 80.
      Play r{"choices", alone("multiplechoice.swf", "1")};
      r.movie.startOn = "tsyGameIntro";
      r.movie.screenshotsOn = {{"game: show answer 1.2 Lyon é"}};
      r.movie.clicks = {{0.3, kMiddle, kButtonY, "", "tsyGameIntro"},
                        {0.3, kMiddle, ChoiceY(0), "", "game: show answer 1.2 Lyon é"},
                        {0.3, kMiddle, ChoiceY(0), "", "game: show answer 2.2 Four"},
                        {0.3, kMiddle, ChoiceY(0), "", "game: show answer 3.2 False"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    {  // Word Quiz: the empty answer is left out; "Tür" spelled right.
      Play r{"word", alone("wordquiz.swf", "2")};
      r.movie.startOn = "tsyGameShow";
      r.movie.clicks = {{0.3, KeyX(kTurOrder[0], 3), kKeyY, "", "game: show letters 2 *"},
                        {0.3, KeyX(kTurOrder[1], 3), kKeyY, "", "game: letter T"},
                        {0.3, KeyX(kTurOrder[2], 3), kKeyY, "", "game: letter ü"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    {  // Sequence: in order, then out of order; 50% passes; no Skip.
      Play r{"sequence", alone("sequence.swf", "3")};
      r.movie.startOn = "tsyGameShow";
      r.movie.screenshotsOn = {{"game: show steps 1 *"}};
      r.movie.clicks = {{0.3, kMiddle, StepY(kOneTwoThree[0]), "", "game: show steps 1 *"},
                        {0.3, kMiddle, StepY(kOneTwoThree[1]), "", "game: click One"},
                        {0.3, kMiddle, StepY(kOneTwoThree[2]), "", "game: click Two"},
                        {0.3, kMiddle, StepY(kNotA), "", "game: show steps 2 *"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    {  // Skip from the first question: no score, the game ends.
      Play r{"skip", alone("multiplechoice.swf", "1")};
      r.movie.startOn = "tsyGameIntro";
      r.movie.clicks = {{0.3, kMiddle, kButtonY, "", "tsyGameIntro"},
                        {0.3, kSkipX, kSkipY, "", "game: show answer 1.2 *"}};
      runs.push_back(r);
    }
    Play missing{"missing", alone("multiplechoice.swf", "9")};
    runs.push_back(missing);
    Play empty{"empty", alone("multiplechoice.swf", "4")};
    runs.push_back(empty);
    Play big{"big", alone("sequence.swf", "5")};
    big.movie.finishOn = "";
    big.movie.waitFor = {"game: time 1 9", "game: show steps 1 *"};
    runs.push_back(big);
    {  // The player passes a game of a type it has no movie for.
      TestDeck deck;
      Game quiz;
      quiz.title = "Unknown";
      quiz.type = "Quiz";
      deck.slides = {{.title = "Unknown", .movie = false, .extra = GameObject(quiz)},
                     {.title = "After", .colour = 0x00c000}};
      const fs::path dir = fs::path(e2e::ScratchDir()) / "unknown";
      // A game slide names a movie only when it has narration.
      std::string xml = PresentationXml(deck);
      xml.replace(xml.find("<Filename>slide1.swf"), 20, "<Filename>");
      MakeSite(dir, deck, player_tests::DefaultTemplate(), xml);
      // A slide of 768 x 432 (16:9) in the stage of 576 x 432: the game fills it.
      Play wide{"wide", {}};
      wide.movie.swfPath = (site / "player" / "player.swf").string();
      wide.movie.siteRoot = site.string();
      wide.movie.flashVars = "tsyView=3&slideWidth=768&slideHeight=432";
      wide.movie.startOn = "tsyGameIntro";
      wide.movie.screenshotsOn = {{"tsyGameIntro"}};
      wide.movie.runSeconds = kDeadline;
      runs.push_back(wide);
      Play r{"unknown type", {}};
      r.movie.swfPath = (dir / "player" / "player.swf").string();
      r.movie.siteRoot = dir.string();
      r.movie.flashVars = "tsyHold=3";
      r.movie.waitFor = {"player: start 2"};
      r.movie.runSeconds = kDeadline;
      runs.push_back(r);
    }

    world = std::make_unique<PublishWorld>();
    BuildGameDeck(*world);
    narrated = AddNarration(*world);
    world->Set("PublishTitle", "Games");
    const ConversionOutcome& o = world->Publish();
    failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
    published = world->root.path() / "out" / "Games";
    // The run ends once the player went on from the game: `until`.
    const auto player = [&](const std::string& until) {
      e2e::Movie m;
      m.swfPath = (published / "player" / "player.swf").string();
      m.siteRoot = published.string();
      m.runSeconds = kDeadline;
      m.finishOn = until;
      m.flashVars = "tsyHold=3&tsyView=3";  // the slide alone fills the stage
      return m;
    };
    {  // Choices: right, wrong (the true/false question), timeout: failed; on to slide 2.
      Play r{"deck choices", player("player: game wordquiz.swf 2")};
      r.movie.startOn = "tsyGameIntro";
      r.movie.screenshotsOn = {{"game: show answer 1.2 Berlin"}};
      r.movie.clicks = {{0.3, kMiddle, kButtonY, "", "tsyGameIntro"},
                        {0.3, kMiddle, ChoiceY(0), "", "game: show answer 1.2 Berlin"},
                        {0.3, kMiddle, ChoiceY(0), "", "game: show answer 2.2 False"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    {  // Word Quiz: "hot" spelled right: passed; on to slide 3.
      Play r{"deck word", player("player: game sequence.swf 3")};
      r.movie.startOn = "tsyFirstSlide";
      r.movie.screenshotsOn = {{"game: show letters 1 *"}};
      r.movie.clicks = {{0.3, 5, 5, "#ArrowRight", "tsyGameIntro"},
                        {0.3, KeyX(kHotOrder[0], 3), kKeyY, "", "game: show letters 1 *"},
                        {0.3, KeyX(kHotOrder[1], 3), kKeyY, "", "game: letter h"},
                        {0.3, KeyX(kHotOrder[2], 3), kKeyY, "", "game: letter o"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    {  // Sequence: in order, then a timeout; the viewer cannot leave before the end
      // (the key at once, while the second question's time runs).
      Play r{"deck sequence", player("player: start 4")};
      r.movie.startOn = "tsyFirstSlide";
      r.movie.screenshotsOn = {{"game: show steps 1 *"}};
      r.movie.clicks = {{0.3, 5, 5, "#ArrowRight", "tsyGameIntro"},
                        {0.3, 5, 5, "#ArrowRight", "player: start 2"},
                        {0.3, kMiddle, StepY(kMixBakeEat[0]), "", "game: show steps 1 *"},
                        {0.3, kMiddle, StepY(kMixBakeEat[1]), "", "game: click Mix"},
                        {0.3, kMiddle, StepY(kMixBakeEat[2]), "", "game: click Bake"},
                        {0, 5, 5, "#ArrowRight", "game: show steps 2 *"},
                        {0.3, kMiddle, kButtonY, "", "game: show lesson *"}};
      runs.push_back(r);
    }
    std::vector<e2e::Movie> movies;
    for (const Play& r : runs) {
      names.push_back(r.name);
      movies.push_back(r.movie);
    }
    results = e2e::Run(movies);
    if (std::getenv("PLX_GAME_TRACES"))
      for (size_t i = 0; i < results.size(); ++i) {
        std::cerr << "== " << names[i] << " " << results[i].error << "\n";
        for (const auto& t : results[i].traces) std::cerr << t << "\n";
        for (const auto& t : results[i].log) std::cerr << "log: " << t << "\n";
        for (const auto& t : results[i].screenshots) std::cerr << "shot: " << t << "\n";
      }
  }
  static void TearDownTestSuite() { world.reset(); }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
  }

  static const e2e::Result& R(const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return results.at(i);
    throw std::runtime_error("no run " + name);
  }
  // The position of the first trace equal to `line` at or after `from`.
  static size_t At(const e2e::Result& r, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < r.traces.size(); ++i)
      if (r.traces[i] == line) return i;
    return r.traces.size();
  }
  static void ExpectInOrder(const e2e::Result& r, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const auto& line : lines) {
      const size_t found = At(r, line, at);
      ASSERT_LT(found, r.traces.size()) << "no \"" << line << "\" after line " << at << ": "
                                        << ::testing::PrintToString(r.traces);
      at = found + 1;
    }
  }
  static void ExpectColour(const e2e::Result& r, size_t shot, int x, int y, unsigned rgb) {
    ASSERT_GT(r.screenshots.size(), shot);
    const e2e::Rgba p = e2e::PixelAt(r.screenshots[shot], x, y);
    const e2e::Rgba want{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb), 255};
    EXPECT_TRUE(e2e::Near(p, want, 10)) << x << "," << y << ": " << int(p.r) << "," << int(p.g)
                                        << "," << int(p.b) << " in " << r.screenshots[shot];
  }
  static void ExpectClean(const e2e::Result& r) {
    ASSERT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
  }

  // The shuffled orders the fixed seed gives: where each step or letter of
  // the right order stands.
  static constexpr int kTurOrder[3] = {2, 0, 1};     // pad "ü r T"
  static constexpr int kHotOrder[3] = {2, 1, 0};     // pad "t o h"
  static constexpr int kOneTwoThree[3] = {2, 1, 0};  // "Three | Two | One"
  static constexpr int kMixBakeEat[3] = {2, 1, 0};   // "Eat | Bake | Mix"
  static constexpr int kNotA = 1;                    // "C" of "B | C | A"

  static inline std::string why;
  static inline std::vector<std::string> names;
  static inline std::vector<e2e::Result> results;
  static inline std::unique_ptr<PublishWorld> world;
  static inline bool narrated = false;
  static inline std::string failure;
  static inline fs::path published;
};

TEST_F(GamesInRuffle, ChoicesShowTextsAsTypedAndScoreClicks) {
  const auto& r = R("choices");
  ExpectClean(r);
  ExpectInOrder(r, {"game: show title <b>Quiz</b> & é",
                    "game: show instructions Read each question and click the right answer "
                    "before the time runs out.",
                    "game: show custom Read <b>carefully</b> é",
                    "game: start",
                    "game: show question 1 Capital of <b>France</b> é?",
                    "game: time 1 30",
                    "game: show answer 1.1 Paris",
                    "game: show answer 1.2 Lyon é",
                    "game: result answer 1 right",
                    "game: time 2 30",
                    "game: result answer 2 wrong",
                    "game: time 3 30",
                    "game: result answer 3 right",
                    "game: time 4 1",
                    "game: result answer 4 timeout",
                    "game: question 5 left out: it has no right answer.",
                    "game: result score 50 failed",
                    "game: show lesson Not yet: <i>read</i> é",
                    "game: continue",
                    "game: finish"});
  EXPECT_THAT(r.fscommands, Contains(std::pair<std::string, std::string>("tsyGameShow",
                                                                         "title <b>Quiz</b> & é")));
  EXPECT_THAT(r.fscommands,
              Contains(std::pair<std::string, std::string>("tsyGameResult", "score 50 failed")));
  // The first question on the screen: the title band, an answer button.
  ExpectColour(r, 0, 300, 6, 0x2c4a6e);
  ExpectColour(r, 0, 60, ChoiceY(1) + 14, 0xffffff);
  ExpectColour(r, 0, kSkipX - 30, kSkipY - 8, 0xffffff);  // Skip is offered
}

TEST_F(GamesInRuffle, SkipEndsTheGameWithoutAScore) {
  const auto& r = R("skip");
  ExpectClean(r);
  ExpectInOrder(r, {"game: skip allowed", "game: start",
                    "game: show question 1 Capital of "
                    "<b>France</b> é?",
                    "game: result skipped", "game: finish"});
  EXPECT_THAT(r.traces, Not(Contains(HasSubstr("game: result score"))));
}

TEST_F(GamesInRuffle, WordQuizLeavesOutAQuestionWithoutAnswerAndSpellsTheWord) {
  const auto& r = R("word");
  ExpectClean(r);
  EXPECT_THAT(r.traces, Not(Contains(HasSubstr("game: show instructions"))));
  ExpectInOrder(r, {"game: show title Words", "game: question 1 left out: it has no answer.",
                    "game: show question 2 Door in German?", "game: show word 2 _ _ _",
                    "game: letter T", "game: letter ü", "game: letter r",
                    "game: result answer 2 right", "game: result score 100 passed",
                    "game: show lesson Congratulations, you have passed.", "game: finish"});
}

TEST_F(GamesInRuffle, SequenceIsClickedInOrderAndATrapOffersNoSkip) {
  const auto& r = R("sequence");
  ExpectClean(r);
  ExpectInOrder(r, {"game: show title Order", "game: trap", "game: show question 1 Count up",
                    "game: result answer 1 right", "game: show question 2 Letters",
                    "game: result answer 2 wrong", "game: result score 50 passed", "game: finish"});
  EXPECT_THAT(r.traces, Contains("game: show steps 1 Three | Two | One"));
  ExpectColour(r, 0, kSkipX - 30, kSkipY - 8, 0x2c4a6e);  // no Skip in the title band
}

TEST_F(GamesInRuffle, MissingGameOrQuestionsShowAMessageAndEnd) {
  const auto& missing = R("missing");
  ExpectClean(missing);
  ExpectInOrder(missing,
                {"game: no game for slide [9]",
                 "game: show message The learning game could not be found.", "game: finish"});
  const auto& empty = R("empty");
  ExpectClean(empty);
  ExpectInOrder(empty, {"game: show title Empty",
                        "game: show message This learning game has no questions.", "game: finish"});
}

TEST_F(GamesInRuffle, LongTextsAndManyQuestionsPlay) {
  const auto& r = R("big");
  ExpectClean(r);
  ExpectInOrder(r, {"game: slide 5 type Sequence questions 500",
                    "game: show title " + std::string(200, 'T') + "...",
                    "game: show question 1 " + std::string(1000, 'Q') + "...", "game: time 1 9"});
  EXPECT_THAT(r.traces, Contains("game: show steps 1 b | a"));
}

TEST_F(GamesInRuffle, PlayerPassesAGameOfAnUnknownType) {
  const auto& r = R("unknown type");
  ExpectClean(r);
  ExpectInOrder(r, {"player: game of unknown type Quiz on slide 1 passed", "player: finish 1",
                    "player: slide 2 slide2.swf", "player: start 2"});
}

TEST_F(GamesInRuffle, AGameFillsAWideSlide) {
  const auto& r = R("wide");
  ExpectClean(r);
  // The slide: 576 x 324 from y 54; the design area (4:3) in its middle.
  ExpectColour(r, 0, 10, 300, 0xf4f6fa);   // the game's ground at the slide's left
  ExpectColour(r, 0, 566, 300, 0xf4f6fa);  // and at its right
  ExpectColour(r, 0, 288, 60, 0x2c4a6e);   // the title band
  ExpectColour(r, 0, 10, 60, 0x2c4a6e);    // across the slide
  ExpectColour(r, 0, 10, 30, 0xffffff);    // above the slide
}

TEST_F(GamesInRuffle, PublishedDeckHoldsEveryGameMovieAndEntry) {
  ASSERT_TRUE(failure.empty()) << failure;
  for (const char* movie : {"multiplechoice.swf", "wordquiz.swf", "sequence.swf"})
    EXPECT_TRUE(fs::is_regular_file(published / "player" / movie)) << movie;
  const auto xml = plx::ReadTextFile(published / "data" / "presentation.xml");
  ASSERT_TRUE(xml.has_value());
  EXPECT_THAT(*xml, HasSubstr("<type>Word Quiz</type>"));
  EXPECT_THAT(*xml, HasSubstr("<questionText>Capital of France?</questionText>"));
}

TEST_F(GamesInRuffle, PublishedChoicesScoreAClickAndFailThenThePlayerGoesOn) {
  const auto& r = R("deck choices");
  ExpectClean(r);
  ExpectInOrder(r, {"player: game multiplechoice.swf 1", "game: show title Capitals <b>é</b>",
                    "game: show question 1 Capital of France?", "game: show answer 1.1 Paris",
                    "game: show answer 1.2 Berlin", "game: result answer 1 right",
                    "game: show question 2 The sun is cold.", "game: show answer 2.1 True",
                    "game: show answer 2.2 False", "game: result answer 2 wrong",
                    "game: result answer 3 timeout", "game: result score 33 failed",
                    "game: show lesson Try again <b>soon</b>.", "player: finish 1",
                    "player: game wordquiz.swf 2"});
  EXPECT_THAT(r.traces, Not(Contains("game: show answer 2.3 -1000000000")));
  if (narrated) {
    EXPECT_THAT(r.traces, Contains("player: narration slide1.swf"));
  }
  ExpectColour(r, 0, 300, 6, 0x2c4a6e);
}

TEST_F(GamesInRuffle, PublishedWordQuizPassesThenThePlayerGoesOn) {
  const auto& r = R("deck word");
  ExpectClean(r);
  ExpectInOrder(r, {"player: game wordquiz.swf 2", "game: show title Spelling",
                    "game: show question 1 Opposite of cold?", "game: show word 1 _ _ _",
                    "game: result answer 1 right", "game: result score 100 passed",
                    "game: show lesson Congratulations, you have passed.", "player: finish 2",
                    "player: game sequence.swf 3"});
  ExpectColour(r, 0, 300, 6, 0x2c4a6e);
}

TEST_F(GamesInRuffle, PublishedSequenceKeepsTheViewerUntilDone) {
  const auto& r = R("deck sequence");
  ExpectClean(r);
  ExpectInOrder(
      r, {"player: game sequence.swf 3", "game: show title Baking", "game: result answer 1 right",
          "player: refused 4 game", "game: result answer 2 timeout", "game: result score 50 failed",
          "player: finish 3", "player: slide 4 slide4.swf", "player: start 4"});
  ExpectColour(r, 0, 300, 6, 0x2c4a6e);
  ExpectColour(r, 0, kSkipX - 30, kSkipY - 8, 0x2c4a6e);  // no Skip in the title band
}

}  // namespace
}  // namespace tsy::game_tests
