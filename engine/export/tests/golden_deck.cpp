/*
 * Builds a five-slide presentation whose tags describe references, a playlist, web objects,
 * movies, games and a quiz, then writes files for those tags to find. The order matters: tags are
 * chained on the builder, the deck is built and given to the world, and only then are files
 * placed, because some paths depend on the project folder and on slide IDs. Presenters and export
 * options come last, leaving the world ready for Publish. A key missing from the caller's table of
 * texts throws std::out_of_range.
 */
#include "engine/export/tests/golden_deck.h"

#include <gtest/gtest.h>

#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"

namespace tsy::testing {

namespace fs = std::filesystem;

// Holds each key that BuildGoldenDeck looks up, so another table is best made by copying this one
// and changing values. Numbers and flags are strings too, which lets a caller put any text in
// their place.
DeckTexts PlainTexts() {
  return {
      {"title", "Golden Deck"},
      {"lmsMethod", "SCORM"},
      {"subject", "Plants"},
      {"author", "Ann Lee"},
      {"presenterName", "Ann Lee"},
      {"presenterTitle", "Gardener"},
      {"presenterEmail", "ann@example.org"},
      {"presenterBio", "Grows things."},
      {"refLinkTitle", "Home page"},
      {"refLinkData", "http://example.org/?a=1&b=2"},
      {"refFileTitle", "Report"},
      {"loop", "true"},
      {"volume", "100"},
      {"slideTitle", "Welcome"},
      {"slideText", "Hello garden"},
      {"notes", "Say hello"},
      {"playlistId", "0"},
      {"trigger", "2"},
      {"url", "http://example.org/page.html"},
      {"hres", "640"},
      {"buffer", "5"},
      {"gameTitle", "Quick game"},
      {"question", "Which is green?"},
      {"answer", "Leaf"},
      {"customMessage", "Good luck"},
      {"passFb", "Well done"},
      {"failFb", "Try again"},
      {"passUrl", "http://example.org/pass"},
  };
}

namespace {

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // ASSERT leaves only this helper: the test is marked failed, but the caller goes on with its
  // next line.
  ASSERT_TRUE(plx::WriteFileAtomic(file, text));
}

}  // namespace

void BuildGoldenDeck(ExportWorld& world, const DeckTexts& t) {
  const fs::path dir = world.w.dir.path();
  ppt::PresentationBuilder b(*world.w.app);
  // Tags before the first Slide call describe the presentation; later ones follow the slide or
  // shape they belong to, so moving a line can change its owner. The counts have to agree with the
  // numbered tags: two references, one playlist.
  b.Tag("LMS_PUBLISH", "Yes")
      .Tag("LMS_PROTOCOL_METHOD", t.at("lmsMethod"))
      .Tag("LMS_PROTOCOL_VERSION", "1.2")
      .Tag("LMS_COMPLETION_METHOD", "VIEW")
      .Tag("LMS_COMPLETION_THRESHOLD", "3")
      .Tag("LMS_REPORTING", "1")
      .Tag("TESSALY_REFERENCE_COUNT", "2")
      .Tag("TESSALY_REFERENCE_1", t.at("refLinkData"))
      .Tag("TESSALY_REFERENCE_TITLE_1", t.at("refLinkTitle"))
      .Tag("TESSALY_REFERENCE_TYPE_1", "0")
      .Tag("TESSALY_REFERENCE_2", (dir / "Docs" / "Report.PDF").string())
      .Tag("TESSALY_REFERENCE_TITLE_2", t.at("refFileTitle"))
      .Tag("TESSALY_REFERENCE_TYPE_2", "1")
      .Tag("PRESENTATION_PLAYLIST_COUNT", "1")
      .Tag("PRESENTATION_PLAYLIST_1", "Calm");

  // 1: an ordinary slide with every kind of web content.
  b.Slide(ppt::ppLayoutBlank)
      .Tag("TESSALY_TITLE_TAG", t.at("slideTitle"))
      .Tag("TESSALY_PLAYLIST_ID", t.at("playlistId"))
      .Tag("TESSALY_SLIDE_PRESENTER_GUID", "P2")
      .TextBox(20, 20, 300, 40, t.at("slideText"))
      .Rect(120.5, 40, 200, 100)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("TSY_PLAYER", "YES")
      .Tag("WOURL", t.at("url"))
      .Tag("TESSALY_LAYER_TIMING", t.at("trigger"))
      .Tag("TESSALY_SCALE_MODE", "1")
      .Rect(10, 10, 50, 50)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("TSY_PLAYER", "NO")
      .Tag("WOURL", "C:\\gone\\site")
      .Tag("WOSIZE", "5")
      .Tag("WOHRES", t.at("hres"))
      .Tag("WOVRES", "480")
      .Rect(100.5, 101.5, 50, 60)
      .Tag("OVERRIDE_SWF", "YES")
      .Tag("TSY_PLAYER", "YES")
      .Tag("CONTAINER", "MovieLoader")
      .Tag("SWF_MOVIE_PATH", (dir / "movies" / "intro.swf").string())
      .Tag("LOADER_BUFFER", t.at("buffer"))
      .Rect(30, 30, 40, 40)
      .Tag("OVERRIDE_SWF", "YES")
      .Tag("TSY_PLAYER", "NO")
      .Tag("SWF_MOVIE_PATH", "C:\\gone\\a.b.swf")
      .Tag("TESSALY_PLAYER_SEEK", "1")
      .Tag("TESSALY_LAYER_TIMING", t.at("trigger"))
      .Tag("WINDOW_SIZE_WIDTH", "640")
      .Tag("WINDOW_SIZE_HEIGHT", "480")
      .Rect(400, 10, 80, 60)
      .Tag("TSY_PLAYER", "PANEL")
      .Tag("SWF_MOVIE_PATH", (dir / "movies" / "talk.flv").string());
  // Must stay ahead of the next Slide call, while b.slide() still means the first slide.
  b.slide().NotesPage()->Shapes()(1)->TextFrame()->TextRange().SetText(t.at("notes"));

  // 2 to 4: one learning game of each type.
  const auto game = [&](const std::string& type) {
    // Leaves its slide open, so the b.Tag calls after each game(...) add the answers to that same
    // slide. One question is declared, hence the _1 in the time, question and answer tags.
    b.Slide(ppt::ppLayoutBlank)
        .Tag("OVERRIDE", "INTERACTION")
        .Tag("INTERACTION_TITLE", t.at("gameTitle"))
        .Tag("INTERACTION_TYPE", type)
        .Tag("INTERACTION_TRAP", "true")
        .Tag("INTERACTION_PASSING_SCORE", "80")
        .Tag("INTERACTION_SHOW_INSTRUCTIONS", "true")
        .Tag("INTERACTION_SHOW_CUSTOM_INSTRUCTION", "true")
        .Tag("INTERACTION_SHOW_CUSTOM_INSTRUCTION_TEXT", t.at("customMessage"))
        .Tag("INTERACTION_AUDIO_EFFECTS", "1")
        .Tag("INTERACTION_PASS_FB", t.at("passFb"))
        .Tag("INTERACTION_FAIL_FB", t.at("failFb"))
        .Tag("INTERACTION_NO_OF_QUESTIONS", "1")
        .Tag("INTERACTION_TIME_1", "30")
        .Tag("INTERACTION_Q_1", t.at("question"));
  };
  game("Choices");
  b.Tag("INTERACTION_ANS_1", "2")
      .Tag("INTERACTION_ANS_1_1", t.at("answer"))
      .Tag("INTERACTION_ANS_1_2", "Stone")
      .Tag("INTERACTION_ANS_1_3", "-1000000000");
  game("Word Quiz");
  b.Tag("INTERACTION_ANS_1", "0").Tag("INTERACTION_ANS_1_1", t.at("answer"));
  game("Sequence");
  // The answer numbers go 1, 2, 4, so this slide also covers a gap in the numbering.
  b.Tag("INTERACTION_ANS_1", "0")
      .Tag("INTERACTION_ANS_1_1", t.at("answer"))
      .Tag("INTERACTION_ANS_1_2", "Stem")
      .Tag("INTERACTION_ANS_1_4", "Flower");

  // 5: a quiz.
  b.Slide(ppt::ppLayoutBlank)
      .Tag("OVERRIDE_EX", "YES")
      .Tag("EXZ_URL", (dir / "quiz.exz").string())
      .Tag("EXZ_TRAP", "0")
      .Tag("EXZ_ADVANCE_MODE", "2")
      .Tag("EXZ_PASS_ACTION", "1")
      .Tag("EXZ_PASS_ACTION_URL", t.at("passUrl"))
      .Tag("EXZ_FAIL_ACTION", "4");
  ppt::PresentationPtr p = b.Build();
  // The ID of slide 1 is read from the built deck, so this tag is added after Build. Collections
  // count from 1, making 5 the quiz slide.
  p->Slides()(5)->Tags().Add("EXZ_FAIL_ACTION_SLIDEID", std::to_string(p->Slides()(1)->SlideID()));
  auto& properties = p->BuiltInDocumentProperties();
  properties.Item("Subject").Value = t.at("subject");
  properties.Item("Author").Value = t.at("author");
  properties.Item("Creation Date").Value = std::string("2024-03-05T10:20:30Z");
  world.w.Use(p);

  // The files the tags name.
  const fs::path project = GetBasePath(p.get());
  WriteText(dir / "Docs" / "Report.PDF", "report");
  // The folder name holds the ID of slide 1: an ID of 256 would give webobject_slide_256. Nothing
  // is made at C:\gone\site, the path in the second web object's WOURL.
  WriteText(
      project / ("webobject_slide_" + std::to_string(p->Slides()(1)->SlideID())) / "index.html",
      "<html></html>");
  WriteText(
      project / ("webobject_slide_" + std::to_string(p->Slides()(1)->SlideID())) / "img" / "a.png",
      "png");
  fs::create_directories(dir / "movies");
  // At 20 twips a pixel this is 400 by 300 pixels, and 24 frames at the default 12 a second last 2
  // seconds.
  MakeSwf(dir / "movies" / "intro.swf", 8000, 6000, 24);
  // Has the file name of C:\gone\a.b.swf but lies in the project folder; its first dot belongs to
  // the name, not to the extension.
  MakeSwf(project / "a.b.swf", 4000, 3000, 10);
  MakeFlv(dir / "movies" / "talk.flv", 320, 240, 2.5);
  WriteText(world.templates / "flashobject_template.html",
            "<embed src=\"__FILENAME__\" width=\"__WIDTH__\" height=\"__HEIGHT__\">");
  // The library writes playlist.xml as Unicode text.
  fs::create_directories(world.library / "Calm");
  // The folder matches PRESENTATION_PLAYLIST_1. one.wav is made below and missing.wav is not, so
  // the list names one track that exists and one that does not.
  ASSERT_TRUE(plx::WriteTextFile(world.library / "Calm" / "playlist.xml",
                                 "<playlist>\r\n<loop>" + t.at("loop") +
                                     "</loop>\r\n<relativevolume>" + t.at("volume") +
                                     "</relativevolume>\r\n<filename>one.wav</filename>\r\n"
                                     "<filename>missing.wav</filename>\r\n</playlist>",
                                 plx::TextEncoding::Utf16LE));
  MakeWav(world.library / "Calm" / "one.wav", 22050, 0.5);
  const fs::path quiz = dir / "quizsource";
  MakeSwf(quiz / "assessment.swf", 2000, 2000, 1);
  WriteText(quiz / "qti" / "items.xml", "<items/>");
  // Packed once both source files exist, and written outside quizsource so the archive does not
  // take in itself.
  ZipFolder(quiz, dir / "quiz.exz");

  // The presenters, the presentation-level one's photo already published.
  const fs::path cards = dir / "cards";
  WriteText(cards / "P1.xml", "<card>P1</card>");
  WriteText(cards / "P2.xml", "<card>P2</card>");
  world.w.core.presenters["P1"] = {"P1",
                                   t.at("presenterName"),
                                   t.at("presenterTitle"),
                                   t.at("presenterEmail"),
                                   t.at("presenterBio"),
                                   {},
                                   false,
                                   cards / "P1.xml",
                                   {}};
  // P2, named by the first slide's TESSALY_SLIDE_PRESENTER_GUID, differs from P1 only in GUID and
  // card file.
  world.w.core.presenters["P2"] = world.w.core.presenters["P1"];
  world.w.core.presenters["P2"].GUID = "P2";
  world.w.core.presenters["P2"].XmlPath = cards / "P2.xml";
  WriteText(GetSWFPath() / "P1.swf", "photo");
  world.w.state.PresenterType = 2;
  // Has to be a key of presenters above. Publish builds the exporter from these options, so they
  // are set before it runs.
  world.options.presenterGUID = "P1";
  world.options.publishTitle = t.at("title");
  world.w.settings.SaveSetting("Tessaly Plexivo", "Options", "DeliveryType", "1");
}

}  // namespace tsy::testing
