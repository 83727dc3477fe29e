// The publish run's roads, abort points, failures and settings, on builder
// decks with the engine's real parts and the recording writer in front of
// the SWF writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "engine/publish/tests/publish_world.h"
#include "engine/support/tests/movie_bytes.h"
#include "engine/templates/button_states.h"
#include "engine/testing/recording_writer.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;

// Runs whole publishes on small decks and checks what each leaves behind: files on disk, deck
// tags, user questions, warnings and writer calls. A test makes a fresh PublishWorld, builds its
// deck, arranges arguments, settings or files, and only then calls Publish, so an arrangement made
// later has no effect on that run. Runs that must fail or stop share ExpectNothingPublished, while
// tests about movie contents keep a recording writer in scope across the publish and query its
// shared log. Read gives an empty text for a file it cannot read, so a missing file shows up as a
// failed text comparison rather than as an error.
std::string Read(const fs::path& file) { return plx::ReadTextFile(file).value_or(""); }

// What every run that did not publish leaves: nothing in the output folder,
// no staging folder, the security level given back, no LastPublished.
void ExpectNothingPublished(PublishWorld& w, const ConversionOutcome& o) {
  EXPECT_FALSE(o.completed);
  // The folder must not exist at all, not merely be empty, so this helper fits only a world in
  // which no earlier publish succeeded.
  EXPECT_FALSE(fs::exists(w.Output()));
  EXPECT_EQ(w.StagingFolders(), 0);
  EXPECT_EQ(w.app->AutomationSecurity, 2);
  EXPECT_EQ(ppt::GetTag(*w.deck, "LastPublished"), "");
  // Only the direct entries of the root are looked at; any name that begins with .Deck, whatever
  // follows it, counts as a leftover, and its path is printed.
  for (const auto& e : fs::directory_iterator(w.root.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".Deck")) << e.path();
}

// The broadest test of the plain web road: files, page text, tags, reopened deck and trust file
// are all checked after one publish, and a second publish then shows that the trust entry is not
// doubled.
TEST(PublishRun, WebPublishGivesAFolderThatStartsWithThePlayerPage) {
  PublishWorld w;
  w.Deck(3);
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  const fs::path out = w.Output();
  for (const char* file : {"player.html", "data/presentation.xml", "data/playerproperties.xml",
                           "data/swf/slide1.swf", "data/swf/slide2.swf", "data/swf/slide3.swf",
                           "data/swf/bgsm1.swf", "data/swf/tb1.swf", "data/swf/tb3.swf",
                           "player/player.swf"})
    EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
  // The modules the template does not use are gone; no game module stays.
  TemplateButtonStates t;
  // The expectations are read from the template that was published, not written down here, so the
  // checks below stay right when the default template switches a panel on or off.
  t.LoadPlayerTemplate(out / "data/playerproperties.xml");
  // Comparing for equality checks both directions: an enabled part must have its file, and a
  // disabled one must have had its file removed.
  EXPECT_EQ(fs::exists(out / "launcher.html"), t.LaunchNewWindow());
  EXPECT_EQ(fs::exists(out / "player/logopanel.swf"), t.IsLogoEnabled());
  EXPECT_EQ(fs::exists(out / "player/mod_forward.swf"), t.IsSendLinkPanelEnabled());
  EXPECT_EQ(fs::exists(out / "player/mod_bookmark.swf"), t.IsBookmarkPanelEnabled());
  EXPECT_EQ(fs::exists(out / "player/mod_reference.swf"), t.IsAttachmentsPanelEnabled());
  EXPECT_EQ(fs::exists(out / "player/infopanel_standard.swf"), t.IsInfoPanelEnabled());
  // None of the three slides is a learning game, so each game module must be missing.
  for (const char* game : {"multiplechoice.swf", "wordquiz.swf", "sequence.swf"})
    EXPECT_FALSE(fs::exists(out / "player" / game)) << game;
  const std::string page = Read(out / "player.html");
  // The title Deck as decimal character references: D is 68, e is 101, c is 99 and k is 107.
  EXPECT_THAT(page, HasSubstr("<title>&#68;&#101;&#99;&#107;</title>"));
  // A double underscore left anywhere in the page would point to a placeholder that was not
  // filled.
  EXPECT_THAT(page, Not(HasSubstr("__")));
  // The player lays itself out for the slide movies' size (a 720 x 540 point slide).
  EXPECT_THAT(page, HasSubstr("slideWidth=576&amp;slideHeight=432"));
  EXPECT_EQ(ppt::GetTag(*w.deck, "LastPublished"), (out / "player.html").string());
  EXPECT_EQ(o.launchPage, out / "player.html");
  EXPECT_EQ(w.StagingFolders(), 0);
  EXPECT_EQ(w.app->AutomationSecurity, 2);
  // The tags were saved into the file.
  auto again = w.app->PresentationsOpen(w.root.path() / "deck.pptx");
  // Read from a freshly opened copy, because the deck in memory would show the tag even if the run
  // had never saved it.
  EXPECT_EQ(ppt::GetTag(*again, "LastPublished"), (out / "player.html").string());
  // The user's trust file names the folder once, also after a second publish.
  const fs::path trust =
      w.root.path() / "home/.macromedia/Flash_Player/#Security/FlashPlayerTrust/TessalyTrust.txt";
  // Compared as the whole file, so a second entry, a missing CR LF or any extra text fails as
  // well.
  EXPECT_EQ(Read(trust), out.string() + "\r\n");
  ASSERT_TRUE(w.Publish().completed);
  EXPECT_EQ(Read(trust), out.string() + "\r\n");
}

TEST(PublishRun, TrustFileTakesWholeLinesOnly) {
  PublishWorld w;
  w.Deck(1);
  const fs::path folder = w.root.path() / "home/.macromedia/Flash_Player/#Security/FlashPlayerTrust";
  fs::create_directories(folder);
  // A line that merely contains the folder does not trust it.
  const std::string old = w.Output().string() + "/../elsewhere\r\nx" + w.Output().string() + "\r\n";
  // Both old lines contain the output folder but neither equals it: the first goes on after it,
  // the second has an x before it. A search for the bare path would find it and wrongly skip the
  // new entry.
  ASSERT_TRUE(plx::WriteTextFile(folder / "TessalyTrust.txt", old, plx::TextEncoding::Ansi));
  ASSERT_TRUE(w.Publish().completed);
  // The new entry goes on top and the old text follows byte for byte, so entries that were there
  // before survive.
  EXPECT_EQ(Read(folder / "TessalyTrust.txt"), w.Output().string() + "\r\n" + old);
}

TEST(PublishRun, AnOutputFolderWithALineBreakIsNeverTrusted) {
  PublishWorld w;
  w.Deck(1);
  // The trust file holds one folder per line. Written there, this path would break after out, and
  // the rest, /etc/Deck, would stand as an entry of its own.
  const fs::path out = w.root.path() / "out\n/etc";
  w.Set("LastPublishedFolder", out.string());
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  // The publish itself still succeeds; only the trust entry is withheld. The path is spelled out
  // because the setting above moved the output folder.
  EXPECT_TRUE(fs::is_regular_file(out / "Deck" / "player.html"));
  EXPECT_FALSE(fs::exists(
      w.root.path() / "home/.macromedia/Flash_Player/#Security/FlashPlayerTrust/TessalyTrust.txt"));
  EXPECT_THAT(o.warnings,
              ::testing::Contains(::testing::Field(&PublishWarning::text,
                                                   HasSubstr("control character is not trusted"))));
}

TEST(PublishRun, ALogoThatIsAFifoIsRefusedAtOnce) {
  PublishWorld w;
  w.Deck(1);
  const fs::path fifo = w.root.path() / "logo.png";
  // A FIFO exists like any file, but opening it for reading waits until some process opens it for
  // writing, which nobody does here. The run therefore has to look at the kind of file before it
  // opens it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  w.args.Logo = fifo.string();
  const ConversionOutcome& o = w.Publish();  // would block on the FIFO
  EXPECT_FALSE(o.completed);
  EXPECT_THAT(o.failure, HasSubstr("is not a regular file"));
}

// A shape of 5,000 paragraphs publishes its slide. How its time grows with
// the text's length (each paragraph and line found through an index, not by
// rescanning the text) is measured by tsy_paragraphs_bench (`make bench`).
TEST(PublishRun, AShapeOfManyParagraphsPublishes) {
  PublishWorld w;
  std::string text;
  // The carriage return separates paragraphs and is left out before the first number, so the shape
  // has exactly 5,000 paragraphs and no empty one.
  for (int i = 1; i <= 5000; ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
  ppt::PresentationBuilder b(*w.app);
  b.Slide().TextBox(50, 50, 600, 400, text);
  w.deck = b.Build();
  // A deck made with the builder has to be saved by the test itself, so that the run has a file on
  // disk to work from.
  w.deck->SaveAs(w.root.path() / "deck.pptx");
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "data/swf/slide1.swf"));
}

// A shape of more texts than its movie has character ids publishes its slide
// with what fits, and the author is told once what was left out; the trace
// says it once, not once a text.
TEST(PublishRun, AShapeOfMoreTextsThanAMovieHoldsPublishesWithAWarning) {
  PublishWorld w;
  std::string text;
  // 400 one-number paragraphs against the 300 characters set below, so the first slide must run
  // out.
  for (int i = 1; i <= 400; ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
  ppt::PresentationBuilder b(*w.app);
  b.Slide().TextBox(50, 50, 600, 400, text);
  b.Slide().TextBox(50, 50, 600, 400, "The next slide");
  w.deck = b.Build();
  w.deck->SaveAs(w.root.path() / "deck.pptx");
  // A movie of 300 characters, so that a small deck runs out.
  rendivex::SetMostCharactersOfMovieForTesting(300);
  int traced = 0;
  // The tap counts trace entries that carry the message. It holds a reference to the local
  // counter, so it must be taken off before this function returns.
  plx::SetTraceTap([&](std::string_view, std::string_view fields) {
    if (fields.find(rendivex::kTooManyCharacters) != std::string_view::npos) ++traced;
  });
  const ConversionOutcome& o = w.Publish();
  // The tap and the lowered limit are both undone before the first ASSERT. An ASSERT that fails
  // returns at once and would otherwise leave them in force for the tests that follow.
  plx::SetTraceTap(nullptr);
  rendivex::SetMostCharactersOfMovieForTesting(0);
  ASSERT_TRUE(o.completed) << o.failure;
  // The second slide is checked too: running out on slide 1 must not spoil the movie after it. The
  // size bound tells a movie with content from a bare stub.
  for (const char* movie : {"slide1.swf", "slide2.swf"})
    EXPECT_GT(fs::file_size(w.Output() / "data/swf" / movie), 100u) << movie;
  const auto told = std::count_if(o.warnings.begin(), o.warnings.end(), [](const auto& warning) {
    return warning.text.starts_with(rendivex::kTooManyCharacters);
  });
  // One warning for the whole slide, however many of its 400 texts were left out.
  EXPECT_EQ(told, 1);
  EXPECT_THAT(o.warnings, ::testing::Contains(::testing::AllOf(
                              ::testing::Field(&PublishWarning::slide, 1),
                              ::testing::Field(&PublishWarning::object, "slide1.swf"))));
  // Where it ran out, the warning, the slide's close and the run's closing
  // list of warnings: never once a text.
  EXPECT_LE(traced, 4);
}

// A callout whose pointer lies beyond any number (an adjustment of 1e308 or
// -2^63, as a hostile file holds) still publishes: its text goes to the edge
// of what the movie holds.
TEST(PublishRun, ACalloutPointingBeyondAnyNumberPublishes) {
  PublishWorld w;
  ppt::PresentationBuilder b(*w.app);
  // The two adjustments place the pointer across and down. Using both orders puts each extreme on
  // each axis; -9223372036854775808 is -2^63, the lowest 64-bit integer, and 1e308 is near the top
  // of a double, so neither survives a careless conversion to a smaller type.
  for (const std::vector<double>& adjust :
       {std::vector<double>{1e308, -9223372036854775808.0}, {-9223372036854775808.0, 1e308}}) {
    b.Slide()
        .AddShape(ppt::msoShapeRectangularCallout, 100, 100, 200, 100)
        .Text("Far away")
        .Adjust(adjust);
  }
  w.deck = b.Build();
  w.deck->SaveAs(w.root.path() / "deck.pptx");
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "data/swf/slide2.swf"));
}

TEST(PublishRun, SecondPublishReplacesItsOwnFilesAndKeepsTheAuthors) {
  PublishWorld w;
  w.Deck(2);
  ASSERT_TRUE(w.Publish().completed);
  // One file the publish knows nothing of and one it writes itself, so the second run has to tell
  // them apart.
  std::ofstream(w.Output() / "notes.txt") << "the author's";
  std::ofstream(w.Output() / "player.html") << "old page";
  ASSERT_TRUE(w.Publish().completed);
  EXPECT_EQ(Read(w.Output() / "notes.txt"), "the author's");
  // The stale text did not mention the player movie, so finding it shows that the page was written
  // anew.
  EXPECT_THAT(Read(w.Output() / "player.html"), HasSubstr("player/player.swf"));
  EXPECT_TRUE(fs::exists(w.Output() / "data/swf/slide2.swf"));
}

// Cancel at each abort point of the conversion road, C1 to C9.
class CancelAtAbortPoint : public ::testing::TestWithParam<int> {};

// The parameter is the number of the abort point at which the run is cancelled; the same checks
// hold for each, and only the movies opened by then differ.
TEST_P(CancelAtAbortPoint, LeavesNothingBehindAndSavesThePresentation) {
  PublishWorld w;
  w.Deck(2);
  auto log = std::make_shared<testing::CallLog>();
  testing::ScopedRecordingWriter writer(log, true);
  // Marked as changed beforehand, so that the Saved check below proves the run saved the deck even
  // though it was cancelled.
  w.deck->SetSaved(false);
  const ConversionOutcome& o = w.Publish(GetParam());
  EXPECT_TRUE(o.cancelled);
  // The count equals the parameter only if the run stops at the cancelled point and raises no
  // further one.
  EXPECT_EQ(w.listener->raised, GetParam());
  ExpectNothingPublished(w, o);
  EXPECT_TRUE(w.deck->Saved());
  EXPECT_GE(w.form.hidden, 1);
  // Slide movies only after C2, master movies only after C3.
  const bool slides = log->Has("OpenSwf(slide1.swf, 11520, 8640, 30, 1)");
  // Cancelled at 2, no slide movie has been opened; cancelled at 3, the first one has.
  EXPECT_EQ(slides, GetParam() > 2);
  // From point 4 on the master's movie is opened once, not once for each of the two slides.
  EXPECT_EQ(log->Count("OpenSwf(bgsm1.swf"), GetParam() > 3 ? 1 : 0);
}

// Range leaves out its end, so this gives 1 to 9.
INSTANTIATE_TEST_SUITE_P(C1toC9, CancelAtAbortPoint, ::testing::Range(1, 10));

TEST(PublishRun, WrongCallerValueDoesNothing) {
  PublishWorld w;
  w.Deck(1);
  w.deck->SetSaved(false);
  // A value the run does not take as an argument. It is turned away before any work: no abort
  // point, no save, no question to the user, and accepted stays false, unlike a publish that
  // starts and then fails.
  w.args.NameTag = 7;
  const ConversionOutcome& o = w.Publish();
  EXPECT_FALSE(o.accepted);
  EXPECT_EQ(w.listener->raised, 0);
  EXPECT_FALSE(w.deck->Saved());
  // Checks the parent of the output folder, since not even that may be made.
  EXPECT_FALSE(fs::exists(w.root.path() / "out"));
  EXPECT_TRUE(w.prompter.Questions().empty());
}

// A file of the given text in a template library of the test's own, chosen
// as the run's template; its path.
void MovieLogo(PublishWorld& w, const std::string& bytes) {
  // Written by the string's length, so zero bytes inside a case's text reach the file. That
  // matters for the six-byte case, whose last byte is zero.
  std::ofstream(w.root.path() / "logo.swf", std::ios::binary) << bytes;
  w.args.Logo = (w.root.path() / "logo.swf").string();
}

// Writes name.xml, then points both the library and the template name at it, so the run finds it
// by its ordinary lookup. The returned path lets a case resize the file or put something else in
// its place.
fs::path TemplateFile(PublishWorld& w, const std::string& name, const std::string& text) {
  const fs::path library = w.root.path() / "templates";
  fs::create_directories(library);
  std::ofstream(library / (name + ".xml"), std::ios::binary) << text;
  w.args.TemplateLib = library.string();
  w.args.PlayerTemplate = name;
  return library / (name + ".xml");
}

// One input the publish must refuse. arrange runs after the deck is built and before the publish;
// PrintTo makes the test framework print the name in place of the object's raw bytes.
struct BadInput {
  std::string name;
  friend void PrintTo(const BadInput& b, std::ostream* out) { *out << b.name; }
  std::function<void(PublishWorld&)> arrange;
  std::string reason;  // part of the failure
};

class PublishRefuses : public ::testing::TestWithParam<BadInput> {};

// Each case must be accepted as a call and then fail, with the same reason in the outcome and in
// the last message shown to the user.
TEST_P(PublishRefuses, WithAClearMessageAndNothingHalfPublished) {
  PublishWorld w;
  w.Deck(2);
  GetParam().arrange(w);
  const ConversionOutcome& o = w.Publish();
  EXPECT_TRUE(o.accepted);
  EXPECT_THAT(o.failure, HasSubstr(GetParam().reason));
  // Told before the first slide is converted, not after the last.
  EXPECT_EQ(w.listener->raised, 0);
  ExpectNothingPublished(w, o);
  // Must be an ASSERT, because back() on an empty list is undefined.
  ASSERT_FALSE(w.prompter.Questions().empty());
  EXPECT_THAT(w.prompter.Questions().back().text, HasSubstr(GetParam().reason));
}

// Reasons are matched as parts of the message, so the wording around them may change. In the last
// case xmax 0x3FFFFFFF is 1073741823 twips, which at 20 to the pixel gives the 53687091 pixels in
// the message.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, PublishRefuses,
    ::testing::Values(
        BadInput{"SlidesThatCannotBeCounted",
                 [](PublishWorld& w) { w.app->Faults().Fail("Presentation.Slides"); },
                 "cannot be read"},
        BadInput{"MissingTemplate", [](PublishWorld& w) { w.args.PlayerTemplate = "Nowhere"; },
                 "\"Nowhere\" was not found"},
        BadInput{"TemplateNameWithSeparator",
                 [](PublishWorld& w) { w.args.PlayerTemplate = "../Default"; }, "not a file name"},
        BadInput{"DotDotTitle", [](PublishWorld& w) { w.Set("PublishTitle", ".."); },
                 "cannot name a folder"},
        BadInput{"LongTitle", [](PublishWorld& w) { w.Set("PublishTitle", std::string(300, 'x')); },
                 "too long"},
        BadInput{"OutputIsHome",
                 [](PublishWorld& w) {
                   // The output path is the chosen folder plus the title, here the home folder
                   // inside the test's root.
                   w.Set("LastPublishedFolder", w.root.path().string());
                   w.Set("PublishTitle", "home");
                 },
                 "would replace"},
        BadInput{"OutputAboveThePresentation",
                 [](PublishWorld& w) {
                   // Parent folder plus the root's own name leads back to the root, which holds
                   // the presentation itself.
                   w.Set("LastPublishedFolder", w.root.path().parent_path().string());
                   w.Set("PublishTitle", w.root.path().filename().string());
                 },
                 "would replace"},
        BadInput{"OutputIsTheProjectFolder",
                 [](PublishWorld& w) {
                   // Gives a folder named like deck.pptx without its extension, beside that file:
                   // the project folder.
                   w.Set("LastPublishedFolder", w.root.path().string());
                   w.Set("PublishTitle", "deck");
                 },
                 "would replace"},
        BadInput{"OutputUnderAFile",
                 [](PublishWorld& w) {
                   // A regular file stands where a folder would have to be, so no folder can be
                   // created beneath it.
                   std::ofstream(w.root.path() / "file") << "x";
                   w.Set("LastPublishedFolder", (w.root.path() / "file").string());
                 },
                 "cannot be made"},
        BadInput{"LogoThatIsNoPicture",
                 [](PublishWorld& w) {
                   // The extension says picture and the content does not, so the refusal has to
                   // come from reading the file.
                   std::ofstream(w.root.path() / "logo.png") << "not a picture";
                   w.args.Logo = (w.root.path() / "logo.png").string();
                 },
                 "is not a picture"},
        BadInput{"NoPlayerFiles",
                 [](PublishWorld& w) { w.services.addInFolder = w.root.path() / "nothing"; },
                 "Could not locate player files"},
        BadInput{
            "TemplateThatIsOtherXml",
            [](PublishWorld& w) { TemplateFile(w, "Notes", "<notes>a shopping list</notes>"); },
            "is not a player template"},
        BadInput{"TemplateThatIsAPicture",
                 [](PublishWorld& w) { TemplateFile(w, "Logo", "\x89PNG\r\n\x1a\n"); },
                 "is not a player template"},
        BadInput{"TemplateOver16MB",
                 [](PublishWorld& w) {
                   const fs::path big = TemplateFile(w, "Big", "<playerproperties>");
                   // 16 << 20 is 16777216 bytes; one more is the smallest size over the limit.
                   // Resizing extends the file without the test having to write that much text.
                   fs::resize_file(big, (16u << 20) + 1);
                 },
                 "larger than a template can be"},
        BadInput{"TemplateThatIsAFifo",
                 [](PublishWorld& w) {
                   // TemplateFile is called for the arguments it sets; its file is then removed
                   // and a FIFO made under the same name, so the lookup finds something that is
                   // not a regular file.
                   const fs::path fifo = TemplateFile(w, "Pipe", "");
                   fs::remove(fifo);
                   ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                 },
                 "\"Pipe\" cannot be used"},
        // A file that mentions the element, or stops inside it, is no template.
        BadInput{"TemplateThatMerelyNamesItsElement",
                 [](PublishWorld& w) {
                   // The element's name stands in the middle of a sentence, so a plain search for
                   // it would accept this file.
                   TemplateFile(w, "Notes",
                                "Our templates start with <playerproperties version=\"1.06\">");
                 },
                 "does not begin with a <playerproperties> element"},
        BadInput{"TemplateCutShort",
                 [](PublishWorld& w) {
                   // Begins as a template should but is never closed, so the check of the
                   // beginning alone is not enough.
                   TemplateFile(w, "Cut", "<playerproperties version=\"1.06\"><builtins>");
                 },
                 "does not end with </playerproperties>"},
        BadInput{"MovieLogoWithoutAMoviesSignature",
                 [](PublishWorld& w) { MovieLogo(w, "<html>not a movie</html>"); },
                 "logo.swf cannot be used: it is not a Flash movie"},
        // A signature alone is no movie: the logo is read as one.
        BadInput{"MovieLogoOfSixBytes",
                 [](PublishWorld& w) { MovieLogo(w, std::string("FWS\x05\x06\x00", 6)); },
                 "logo.swf cannot be used: it is not a Flash movie: its header does not decode"},
        BadInput{"MovieLogoOfGarbage",
                 [](PublishWorld& w) { MovieLogo(w, "CWS\x08\x40\x00\x00\x00 not zlib at all"); },
                 "logo.swf cannot be used: it is not a Flash movie"},
        BadInput{"MovieLogoMilesWide",
                 [](PublishWorld& w) { MovieLogo(w, testing::FwsBytes({.xmax = 0x3FFFFFFF})); },
                 "logo.swf cannot be used: its stage of 53687091 x 400 pixels"}),
    [](const auto& info) { return info.param.name; });

TEST(PublishRun, ADeckWithoutSlidesPublishesAnEmptySlideList) {
  PublishWorld w;
  w.Deck(0);
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "player.html"));
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((w.Output() / "data" / "presentation.xml").c_str()));
  const pugi::xml_node slides = doc.select_node("//Slides").node();
  // Needed before the next check: a missing element is a null node in pugixml, and its first child
  // is null too, so the emptiness test alone would pass without any Slides element.
  ASSERT_TRUE(slides);
  EXPECT_FALSE(slides.first_child());
}

// The data folder's player files with the game movie multiplechoice.swf
// replaced by bytes that are no movie (the rest linked to the real files).
fs::path AddInWithABrokenGameMovie(const fs::path& root) {
  // Builds a folder of links beside the deck, so the real data folder stays untouched and only one
  // movie differs.
  const fs::path real = BuildDataFolder();
  const fs::path addIn = root / "add-in";
  const fs::path player = addIn / "players 5.0" / "core" / "player";
  fs::create_directories(player);
  fs::create_directory_symlink(real / "templates", addIn / "templates");
  // The player folder is left out here because it has to be a real folder, in which a single file
  // can be replaced.
  for (const auto& e : fs::directory_iterator(real / "players 5.0" / "core"))
    if (e.path().filename() != "player")
      fs::create_symlink(e.path(), addIn / "players 5.0" / "core" / e.path().filename());
  for (const auto& e : fs::directory_iterator(real / "players 5.0" / "core" / "player"))
    if (e.path().filename() != "multiplechoice.swf")
      fs::create_symlink(e.path(), player / e.path().filename());
  // The name was skipped in the loop above for this line's sake: opening a link for writing would
  // overwrite the real movie it leads to.
  std::ofstream(player / "multiplechoice.swf") << "FWS";
  return addIn;
}

// A learning-game slide the published player cannot show ends the run,
// naming the slide, instead of publishing an empty slide.
TEST(PublishRun, AGameSlideThePlayerCannotShowEndsTheRunNamingIt) {
  struct Case {
    std::string type;
    bool brokenMovie;
    std::string failure;  // "" when the game publishes
  };
  // An unknown type, a known type whose movie is broken, and a known type in lower case with
  // spaces around it. The last must publish, so the type is matched regardless of case and outer
  // spaces.
  const Case cases[] = {
      {"Hangman", false,
       "the learning game of slide 2: its game type \"Hangman\" has no game movie"},
      {"Choices", true,
       "the learning game of slide 2: its game movie multiplechoice.swf cannot be used: it is not "
       "a Flash movie"},
      {" choices ", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PublishWorld w;
    ppt::PresentationBuilder b(*w.app);
    // A plain slide comes first, so that the number 2 in the message shows the game slide is
    // really being named.
    b.Slide().Rect(100, 100, 200, 120).Fill(0x0000FF);
    b.Slide()
        .Tag("OVERRIDE", "INTERACTION")
        .Tag("INTERACTION_TYPE", c.type)
        .Tag("INTERACTION_NO_OF_QUESTIONS", "1")
        .Tag("INTERACTION_Q_1", "Which?")
        .Tag("INTERACTION_ANS_1", "1")
        .Tag("INTERACTION_ANS_1_1", "This one");
    w.deck = b.Build();
    w.deck->SaveAs(w.root.path() / "deck.pptx");
    // Only this case swaps the add-in folder, and it does so before the publish that reads it.
    if (c.brokenMovie) w.services.addInFolder = AddInWithABrokenGameMovie(w.root.path());
    const ConversionOutcome& o = w.Publish();
    if (c.failure.empty()) {
      EXPECT_TRUE(o.completed) << o.failure;
      // The counterpart of the plain web publish: with a game slide in the deck, its module stays
      // in the player folder.
      EXPECT_TRUE(fs::is_regular_file(w.Output() / "player" / "multiplechoice.swf"));
    } else {
      EXPECT_THAT(o.failure, HasSubstr(c.failure));
      ExpectNothingPublished(w, o);
    }
  }
}

TEST(PublishRun, SlideMoviesThatAreNotWrittenEndTheRun) {
  PublishWorld w;
  w.Deck(2);
  auto log = std::make_shared<testing::CallLog>();
  // The last argument makes the writer report failure, which the run must treat as its own
  // failure, naming the first movie concerned.
  testing::ScopedRecordingWriter writer(log, true, /*fail=*/true);
  const ConversionOutcome& o = w.Publish();
  EXPECT_THAT(o.failure, HasSubstr("slide1.swf was not written"));
  ExpectNothingPublished(w, o);
}

TEST(PublishRun, ZipRoadPutsThePackageInTheOutputFolder) {
  PublishWorld w;
  w.Deck(1);
  w.args.MakeZip = true;
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "deck.zip"));
  // The zip is added to the published folder and does not take its place: the pages stay beside
  // it, and LastPublished still names the page.
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "player.html"));
  EXPECT_EQ(ppt::GetTag(*w.deck, "LastPublished"), (w.Output() / "player.html").string());
}

TEST(PublishRun, CdWithAutorunCarriesItsLauncher) {
  PublishWorld w;
  w.Deck(1);
  w.args.PublishType = pxPublishCD;
  w.args.MakeAutorun = true;
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  // Compared in full, since the quotes around the command and the CR LF line ends belong to the
  // format.
  EXPECT_EQ(Read(w.Output() / "autorun.inf"),
            "[autorun]\r\nOPEN=\"tsyplexivo OPEN player.html\"\r\nIcon = tsycon.ico\r\n");
  // The launcher and the icon that autorun.inf names must lie in the same folder as that file.
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "tsyplexivo"));
  EXPECT_TRUE(fs::is_regular_file(w.Output() / "tsycon.ico"));
  EXPECT_EQ(ppt::GetTag(*w.deck, "LaunchInNewWindow"), "0");
}

// Takes the three roads that convert no slides, each in a world of its own; the progress label
// shows which one the run chose.
TEST(PublishRun, WordAndProjectRoadsGoStraightToTheirDocument) {
  for (const auto& [type, word, label] :
       {std::tuple{pxPublishWord, pxWordPublishStoryBoard, "Preparing to create storyboard..."},
        std::tuple{pxPublishWord, pxWordPublishNotes, "Preparing to create notes..."},
        std::tuple{pxPublishProject, pxWordPublishNone,
                   "Preparing to zip presentation with narrations..."}}) {
    SCOPED_TRACE(label);
    PublishWorld w;
    w.Deck(1);
    w.args.PublishType = type;
    w.args.WordOutput = word;
    w.args.MakeZip = type == pxPublishProject;
    const fs::path folder = w.root.path() / "out";
    fs::create_directories(folder);
    const ConversionOutcome& o = w.Publish();
    EXPECT_THAT(w.form.progress.Events(), ::testing::Contains(std::string("lblOverall: ") + label));
    // No slide movie and no staging folder on these roads.
    EXPECT_EQ(w.StagingFolders(), 0);
    EXPECT_FALSE(fs::exists(w.Output()));
    // The road's document is made: a package in the published folder.
    ASSERT_TRUE(o.completed) << o.failure;
    // The Word documents have fixed names, while the project package's name is taken from the
    // outcome.
    const fs::path document = type == pxPublishProject ? o.output
                              : word == pxWordPublishNotes ? folder / "Presenter Notes.doc"
                                                           : folder / "Storyboard.doc";
    // The document lies in the chosen folder itself, not in a subfolder named after the title.
    EXPECT_EQ(document.parent_path(), folder);
    // PK are the first two bytes of a zip file; the Word documents are zip packages too, in spite
    // of their .doc extension.
    EXPECT_EQ(Read(document).substr(0, 2), "PK") << document;
  }
}

// The settings of the run as the writer sees them.
struct SettingCase {
  std::string name;
  friend void PrintTo(const SettingCase& c, std::ostream* out) { *out << c.name; }
  std::vector<std::pair<std::string, std::string>> settings;
  std::int32_t quality;
  std::string expected;  // a writer call of slide 1
};

class PublishSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(PublishSettings, ReachTheSlideMovies) {
  PublishWorld w;
  w.Deck(1);
  for (const auto& [k, v] : GetParam().settings) w.Set(k, v);
  w.args.QualitySettings = GetParam().quality;
  auto log = std::make_shared<testing::CallLog>();
  testing::ScopedRecordingWriter writer(log, true);
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  // When the call is missing, the logged calls that begin with Set are printed, which shows the
  // value that was used.
  EXPECT_TRUE(log->Has(GetParam().expected)) << ::testing::PrintToString(log->Starting("Set"));
}

// Bad values are mended, not refused: a rate of -24 becomes 24, a rate of 1 becomes 30, a scale
// factor of 0 becomes 125 and a quality that is no number becomes 75. Quality 2 reads
// ImgQualityFactor, while quality 1 gives 100 without any setting.
INSTANTIATE_TEST_SUITE_P(
    Edges, PublishSettings,
    ::testing::Values(
        SettingCase{"NegativeFrameRate", {{"DefaultFrameRate", "-24"}}, 0,
                    "OpenSwf(slide1.swf, 11520, 8640, 24, 1)"},
        SettingCase{"FrameRateOne", {{"DefaultFrameRate", "1"}}, 0,
                    "OpenSwf(slide1.swf, 11520, 8640, 30, 1)"},
        SettingCase{"ScaleFactorZero", {{"ScaleFactor", "0"}}, 0, "SetImageOversizePercent(125)"},
        SettingCase{"CustomQuality150", {{"ImgQualityFactor", "150"}}, 2,
                    "SetJpegQualityFactor(150)"},
        SettingCase{"CustomQualityNotANumber", {{"ImgQualityFactor", "abc"}}, 2,
                    "SetJpegQualityFactor(75)"},
        SettingCase{"CdQuality", {}, 1, "SetJpegQualityFactor(100)"}),
    [](const auto& info) { return info.param.name; });

TEST(PublishRun, QualityOutsideTheTableTakesTheDefaultAndGoesOn) {
  PublishWorld w;
  w.Deck(1);
  w.args.QualitySettings = 7;
  auto log = std::make_shared<testing::CallLog>();
  testing::ScopedRecordingWriter writer(log, true);
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_EQ(log->Count("OpenSwf(slide"), 1);
  EXPECT_EQ(log->Count("OpenSwf(bgsm"), 1);
  EXPECT_TRUE(log->Has("SetJpegQualityFactor(75)"));
  // Exactly one warning although two movies are written, so the unknown quality is reported for
  // the run and not for each movie.
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_THAT(o.warnings[0].text, HasSubstr("quality setting 7 is not known"));
}

TEST(PublishRun, TitleIsEscapedInEveryPage) {
  PublishWorld w;
  w.Deck(1);
  w.args.PublishTitle = "A&B <script>\"";
  // The LMS road is taken because it also produces index_lms.html, the second page that carries
  // the title.
  w.args.PublishType = pxPublishLMS;
  w.args.LMS = pxLMSPublishSCORM;
  const ConversionOutcome& o = w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  for (const char* page : {"player.html", "index_lms.html"}) {
    const std::string text = Read(w.Output() / page);
    // The start of the title as references: A is 65, & is 38, B is 66, the space is 32 and < is
    // 60.
    EXPECT_THAT(text, HasSubstr("&#65;&#38;&#66;&#32;&#60;")) << page;
    // The quote belongs to the text searched for: a page may have script elements of its own, but
    // only the raw title would put a quote straight after the tag.
    EXPECT_THAT(text, Not(HasSubstr("<script>\""))) << page;
  }
  EXPECT_THAT(Read(w.Output() / "player.html"), Not(HasSubstr("saved from url")));
}

}  // namespace
}  // namespace tsy::publish_tests
