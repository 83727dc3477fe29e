// presentation.xml as a whole: the golden file of a deck with every element
// kind, the same deck with hostile texts in every position judged by
// libxml2, and the writer's file form and failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/export/document.h"
#include "engine/export/free_text.h"
#include "engine/export/tests/golden_deck.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/xml_text.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

fs::path SourceFile(const std::string& relative) {
  const char* root = std::getenv("PLX_SOURCE_DIR");
  return fs::path(root ? root : ".") / relative;
}

TEST(PresentationDocument, GoldenDeckByteForByte) {
  ExportWorld world;
  BuildGoldenDeck(world, PlainTexts());
  world.Publish();
  const std::string bytes = world.DocumentBytes();
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

  const std::string text = world.DocumentText();
  const fs::path golden = SourceFile("engine/export/tests/data/golden_presentation.xml");
  const std::string expected = plx::ReadFileBytes(golden).value_or("");
  if (text != expected) {
    const char* build = std::getenv("PLX_BUILD_DIR");
    const fs::path actual = fs::path(build ? build : ".") / "golden_presentation.actual.xml";
    const plx::Status written = plx::WriteFileAtomic(actual, text);
    ADD_FAILURE() << "presentation.xml differs from " << golden << "; "
                  << (written ? "written to " + actual.string() : "not written: " + written.Reason());
  }
  // Byte for byte: the golden text (UTF-8 for review) in the file's own form.
  EXPECT_TRUE(plx::EncodeTextBytes(plx::ReplaceAll(expected, "@DIR@", world.w.dir.path().string()),
                                   plx::TextEncoding::Utf16LE) == bytes);

  ParsedDocument parsed(bytes);
  EXPECT_TRUE(parsed.Parsed());
  EXPECT_EQ(parsed.Problems(), std::vector<std::string>{});
  EXPECT_TRUE(world.w.state.failures.empty());
  EXPECT_TRUE(world.w.state.HasChoices && world.w.state.HasWordQuiz && world.w.state.HasSequence);
  EXPECT_TRUE(world.w.state.HasWebObjectInPlayer);
}

// Texts no writer may trust, in every free-text and value position.
std::string Hostile(std::string_view tail) {
  return std::string("a]]>b<c&d\"e'f\vg\x01h") + "\xEF\xBF\xBE" + "\xED\xA0\x80" +
         "\xF0\x9F\x98\x80" + "[x] Caf\xC3\xA9 \xE2\x84\xA2 i\r\nj\tk " + std::string(tail);
}

TEST(PresentationDocument, HostileTextsGiveAWellFormedDocument) {
  DeckTexts texts = PlainTexts();
  for (auto& [position, text] : texts) text = Hostile(position);
  texts["notes"] = Hostile(std::string(100000, 'n'));
  // playlist.xml values are cut out of the file's text between their tags.
  texts["loop"] = Hostile("loop");
  ExportWorld world;
  BuildGoldenDeck(world, texts);
  world.Publish();
  const std::string bytes = world.DocumentBytes();
  ParsedDocument doc(bytes);
  ASSERT_TRUE(doc.Parsed());
  EXPECT_EQ(doc.Problems(), std::vector<std::string>{});
  EXPECT_TRUE(world.w.state.failures.empty());

  // The texts as the model and the playlist file hold them (a paragraph end
  // is a CR, a broken UTF-8 sequence U+FFFD).
  ppt::Slide& first = *world.w.presentation->Slides()(1);
  const std::string slideText = AllSlideText(first);
  const std::string notes = first.NotesPage()->Shapes()(1)->TextFrame()->TextRange().Text();
  const auto stored = [](const std::string& t) {
    return plx::DecodeTextBytes(plx::EncodeTextBytes(t, plx::TextEncoding::Utf16LE));
  };

  // What each writer makes of a text, minus what XML forbids.
  const auto cdata = [](const std::string& t) { return ParsedLineEnds(XmlCharactersOnly(t)); };
  const auto cleaned = [&](const std::string& t) { return cdata(CleanedText(t)); };
  const auto entry = [&](const std::string& t) { return cdata(CleanSlideEntryText(t)); };
  const auto trimmed = [&](const std::string& t) { return cdata(std::string(plx::Trim(t))); };
  // Escaped values come back exactly: line ends travel as references.
  const auto escaped = [](const std::string& t) {
    return XmlCharactersOnly(std::string(plx::Trim(t)));
  };
  const std::string P = "/Presentation/";
  const std::string S1 = P + "Slides/Slide[@id='1']/";
  const std::string G = P + "Slides/Slide[@id='2']/";
  struct Case {
    std::string xpath, expected;
  };
  const Case cases[] = {
      {P + "BuiltinProperties/Title", cdata(texts["title"])},
      {P + "LmsProperties/protocol/method", cdata(texts["lmsMethod"])},
      {P + "BuiltinProperties/Subject", cleaned(texts["subject"])},
      {P + "BuiltinProperties/Author", cleaned(texts["author"])},
      {P + "BuiltinProperties/PresenterName", cdata(texts["presenterName"])},
      {P + "BuiltinProperties/PresenterBio", cdata(texts["presenterBio"])},
      {P + "References/Doc[1]/Title", trimmed(texts["refLinkTitle"])},
      {P + "References/Doc[1]/Data", trimmed(texts["refLinkData"])},
      {P + "References/Doc[2]/Title", trimmed(texts["refFileTitle"])},
      {P + "playlists/playlist/loop", cdata(stored(texts["loop"]))},
      {P + "playlists/playlist/relativevolume", cdata(stored(texts["volume"]))},
      {S1 + "Title", entry(texts["slideTitle"])},
      {S1 + "SlideText", entry(slideText)},
      {S1 + "Notes", entry(notes)},
      {S1 + "PlayListId", cdata(texts["playlistId"])},
      {S1 + "Presenter/PresenterEmail", cdata(texts["presenterEmail"])},
      {S1 + "webobjects/webobject[1]/triggerTime", cdata(texts["trigger"])},
      {S1 + "webobjects/webobject[1]/url", cdata(texts["url"])},
      {S1 + "webobjects/webobject[2]/position/width", cdata(texts["hres"])},
      {S1 + "flashobjects/flashobject[1]/buffertime", cdata(texts["buffer"])},
      {S1 + "flashobjects/flashobject[2]/triggerTime", cdata(texts["trigger"])},
      {G + "GameObject/Gamespecs/Title", trimmed(texts["gameTitle"])},
      {G + "GameObject/Gamespecs/CustomMessage", escaped(texts["customMessage"])},
      {G + "GameObject/Gamespecs/GoodLessonMessage", trimmed(texts["passFb"])},
      {G + "GameObject/Gamespecs/BadLessonMessage", trimmed(texts["failFb"])},
      {G + "GameObject/LearningInteraction/questionText", escaped(texts["question"])},
      {G + "GameObject/LearningInteraction/answer[1]/answerText", escaped(texts["answer"])},
      {P + "Slides/Slide[@id='3']/GameObject/LearningInteraction/answerText",
       escaped(texts["answer"])},
      {P + "Slides/Slide[@id='5']/quizobjects/quizobject/examoraOptions/finishaction/pass",
       cdata(texts["passUrl"])},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParsedLineEnds(doc.Value(c.xpath)), ParsedLineEnds(c.expected)) << c.xpath;
  }
  // Every slide and game entry is there and closed.
  EXPECT_EQ(doc.Count(P + "Slides/Slide"), 5);
  EXPECT_EQ(doc.Count(P + "Slides/Slide/GameObject/LearningInteraction"), 3);
  // The cleaning keeps letters beyond ASCII.
  EXPECT_NE(doc.Value(P + "BuiltinProperties/Subject").find("Caf\xC3\xA9"), std::string::npos);
}

TEST(PresentationDocument, FileFormAndLinesBeyondSixteenBits) {
  plx::TempDir dir("doc");
  std::vector<std::string> lines{"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "<Presentation>"};
  for (int i = 0; i < 40000; ++i) lines.push_back(TextElement("x", std::to_string(i)));
  lines.push_back("<y>\x01\xEF\xBF\xBF\xE2\x82\xAC</y>");  // forbidden characters and a euro sign
  lines.push_back("</Presentation>");
  const fs::path file = dir.path() / "presentation.xml";
  ASSERT_TRUE(WritePresentationDocument(lines, file));
  EXPECT_TRUE(lines.empty());
  const std::string bytes = *plx::ReadFileBytes(file);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  ParsedDocument doc(bytes);
  EXPECT_EQ(doc.Problems(), std::vector<std::string>{});
  EXPECT_EQ(doc.Count("/Presentation/x"), 40000);
  EXPECT_EQ(doc.Value("/Presentation/y"), "\xE2\x82\xAC");
  const std::string text = plx::DecodeTextBytes(bytes);
  EXPECT_EQ(plx::Split(text, "\r\n").size(), 40005u);  // every line ended, the last one too
}

TEST(PresentationDocument, AWriteThatFailsSaysSoAndEmptiesTheLines) {
  plx::TempDir dir("doc");
  std::vector<std::string> lines{"<Presentation>", "</Presentation>"};
  // The data folder is a file: nothing can be written under it.
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "data", "not a folder"));
  const plx::Status written =
      WritePresentationDocument(lines, dir.path() / "data" / "presentation.xml");
  EXPECT_FALSE(written);
  EXPECT_NE(written.Reason().find("presentation.xml"), std::string::npos);
  EXPECT_TRUE(lines.empty());
}

// Through the loop: a document that cannot be written fails the publish.
TEST(PresentationDocument, TheLoopRecordsADocumentNotWritten) {
  ExportWorld world;
  ppt::PresentationBuilder b(*world.w.app);
  b.Slide();
  world.w.Use(b.Build());
  // presentation.xml is a folder that cannot be replaced.
  fs::create_directories(world.DataFolder() / "presentation.xml" / "inside");
  world.Publish();
  ASSERT_EQ(world.w.state.failures.size(), 1u);
  EXPECT_EQ(world.w.state.failures[0].movie, "presentation.xml");
  EXPECT_FALSE(world.w.state.failures[0].reason.empty());
  EXPECT_TRUE(world.w.state.PresentationLines.empty());
}

}  // namespace
}  // namespace tsy::testing
