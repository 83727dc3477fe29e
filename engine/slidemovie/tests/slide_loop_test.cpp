// The slide movie loop on decks made with ppt::PresentationBuilder, with the
// recording writer in front of the SWF writer's class and the doubles as its
// neighbours: the calls in order with their values, the player scripts at
// their frames, the slide entries, each kind of slide, and failures of every
// kind with the presentation as it was before.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using testing::LoopWorld;
using testing::ModelSnapshot;
using Lines = std::vector<std::string>;

// Publishes small decks through a LoopWorld and checks the outcome from several sides: the logged
// calls of the writer and the doubles, the lines given to the exporter, the files on disk, the
// traces and the presentation itself. A test builds a deck, hands it over with Use, sets timings,
// settings or faults, and then publishes. Tests of clean-up take a ModelSnapshot before any fault
// is set and compare it after the faults are lifted, so that the snapshot is not disturbed by
// them. Entry cuts one slide's lines out of the document, while the two Expect helpers parse it
// and count the slide elements.
constexpr std::int32_t kRed = ppt::RGB(255, 0, 0), kBlue = ppt::RGB(0, 0, 200);

// The lines of one slide's element, from <Slide id="S"> to its </Slide>.
Lines Entry(const Lines& lines, long slideIndex) {
  // Whole lines are compared, so slide 1 does not match the opening tag of slide 10. A slide
  // without an entry gives an empty list.
  const std::string open = "<Slide id=\"" + std::to_string(slideIndex) + "\">";
  Lines out;
  bool in = false;
  for (const auto& line : lines) {
    if (line == open) in = true;
    if (in) out.push_back(line);
    // The test comes after the push, so the closing tag is part of the result.
    if (in && line == "</Slide>") break;
  }
  return out;
}

// The slides' part of the document parses and holds one element per slide.
void ExpectEntries(const Lines& lines, size_t slides) {
  // Cuts out the Slides element and parses it as a root of its own. This also works on the lines
  // still held in the publish state, whatever stands around the slides there.
  const auto from = std::find(lines.begin(), lines.end(), "<Slides>");
  const auto to = std::find(lines.begin(), lines.end(), "</Slides>");
  // The loop below runs up to and including the closing tag, so both ends must be found and in
  // order before the iterators are used.
  ASSERT_TRUE(from != lines.end() && to != lines.end() && from < to);
  std::string text;
  for (auto it = from; it <= to; ++it) text += *it + "\n";
  pugi::xml_document doc;
  const auto parsed = doc.load_string(text.c_str());
  ASSERT_TRUE(parsed) << parsed.description() << "\n" << text;
  EXPECT_EQ(doc.child("Slides").select_nodes("Slide").size(), slides) << text;
}

// The written document parses, and holds one well-nested element per slide.
void ExpectWellFormed(const Lines& lines, size_t slides) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  pugi::xml_document doc;
  // load_string converts no encodings, so the UTF-16 named in the document's declaration does not
  // get in the way of these narrow strings.
  const auto parsed = doc.load_string(text.c_str());
  ASSERT_TRUE(parsed) << parsed.description() << "\n" << text;
  EXPECT_EQ(doc.child("Presentation").child("Slides").select_nodes("Slide").size(), slides) << text;
}

TEST(SlideLoop, OneSlideCallsInOrderWithTheirValues) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Rect(100, 100, 200, 100)
               .Name("Red Box")
               .Fill(kRed)
               .Build();
  // A background of its own makes the loop draw slide1.png and put it into the movie as the
  // BGSlide sprite.
  p->Slides()(1)->FollowMasterBackground = false;
  p->Slides()(1)->Background().ForeColor.RGB = kBlue;
  w.Use(p);
  ImageQualitySettings q;
  // The two groups hold different values so that the log tells them apart: 110 and 80 are set
  // before the background picture, 120 and 70 before the shapes.
  q.ScaleFactor = 110, q.JPEGQuality = 80, q.CType = 0;
  q.NonImgScaleFactor = 120, q.NonImgJPEGQuality = 70, q.NonImgCType = 1;
  w.Publish(q);
  // Positions are points × 16: the movie is 720 × 16 = 11520 wide, and the box's centre is (100 +
  // 200 / 2) × 16 = 3200 across and (100 + 100 / 2) × 16 = 2400 down. Pictures are placed from the
  // sprite's centre, hence -200 / 2 × 16 = -1600, and sized at 0.8 of the points, 200 × 0.8 = 160.
  // The finish event at frame 150 is 5 seconds at 30 frames a second.
  const Lines expected = {
      "ExportPresentationProperties()",
      "EnumReferences()",
      "EnumPlaylists()",
      "CreateSlideBGJPEG(1, slide1.png)",
      "GetTotalTiming(1, False)",
      "OpenSwf(slide1.swf, 11520, 8640, 30, 1)",
      "SetImageOversizePercent(110)",
      "SetJpegQualityFactor(80)",
      "BeginSprite(BGSlide, 5760, 4320, 720, 540, 1, 0)",
      "AddGraphic(BGSlideImg, slide1.png, -5760, -4320, 1, 576, 432, 0)",
      "EndSprite()",
      "CopyMasterHeadersFooters(1)",
      "AddTimelineScript(0, var Tessaly_SlideVersion = \"4.1\";)",
      "AddTimelineScript(0, var Tessaly_SlideFramerate = 15;)",
      "AddTimelineScript(0, " + FirstFrameBlock() + ")",
      "AddTimelineScript(1, _parent.tsySlideEvent(\"start\");)",
      "SetJpegQualityFactor(70)",
      "SetImageOversizePercent(120)",
      "GetTextRotation(Red Box)",
      "TimelineSprites(Red Box, 1, 0)",
      "BeginSprite(Red_Box, 3200, 2400, 200, 100, 11, 0)",
      "AddGraphic(Red_BoxImg, Red_Box.png, -1600, -800, 1, 160, 80, 1)",
      "EndSprite()",
      "CreateTimeLineAnimationList(1)",
      "Animate(BGSlide, 1, 0, 0, 0, 1, 1)",
      "Animate(Red_Box, 1, 0, 0, 0, 1, 1)",
      "BeginSprite(Dummy, 0, 0, 100, 100, 1000, 0)",
      "EndSprite()",
      "Animate(Dummy, 1, 0, 0, 150, 1, 1)",
      "AddTimelineScript(150, _parent.tsySlideEvent(\"finish\");)",
      "CloseSwf()",
      "EnumWebObjects(1)",
      "WritePresentationXML()",
  };
  // Comparing the whole list also fails on an extra call or a changed order, so a new call in the
  // loop has to be added above.
  EXPECT_EQ(w.log->calls, expected);
  EXPECT_TRUE(fs::is_regular_file(w.Movie(1)));
  EXPECT_TRUE(w.state.failures.empty());
  // The temporary pictures are gone.
  EXPECT_FALSE(fs::exists(GetTempFolder() / "slide1.png"));
  EXPECT_FALSE(fs::exists(plx::RunTempDir() / "Red_Box.png"));
  // The state can be published a second time, so neither list may carry entries over from this
  // run.
  EXPECT_TRUE(w.state.TempFileList.empty());
  EXPECT_TRUE(w.state.SpriteTable.empty());
}

TEST(SlideLoop, EntryLinesAndTheDocument) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide(ppt::ppLayoutTitle)
               .Tag("TESSALY_SLIDE_PAUSE", "1")
               .Tag("TESSALY_VIEW_MODE", " 1 ")
               .Tag("TESSALY_NAV_LEVEL", "3")
               .Slide()
               .Tag("TESSALY_HIDE_SLIDE", "1")
               .Tag("TESSALY_PLAYLIST_ID", "4")
               .Build();
  ppt::Slide& first = *p->Slides()(1);
  // The vertical tab and the \x01 are dropped without a space in their place, giving "IntroPart",
  // and "]]>" is split over two CDATA sections because it would end the first one.
  first.Shapes().Title()->TextFrame()->TextRange().SetText("Intro\vPart ]]> ok\x01");
  first.NotesPage()->Shapes()(1)->TextFrame()->TextRange().SetText("Say hello");
  p->Slides()(2)->DisplayMasterShapes = false;
  w.Use(p);
  // Both times end in a half to pin the rounding: 2.5 gives 2 and 3.5 gives 4, so halves go to the
  // even number. Rounding halves up would give 3 for the first slide.
  w.core.timings[1] = {2.5f, "", ""};
  w.core.timings[2] = {3.5f, "", ""};
  w.Publish();
  const Lines one = Entry(w.exporter.written, 1);
  ASSERT_EQ(one.size(), 15u);
  EXPECT_EQ(one[0], "<Slide id=\"1\">");
  EXPECT_EQ(one[1], "<Filename>slide1.swf</Filename>");
  EXPECT_EQ(one[2], "<BackgroundFile>bgsm1.swf</BackgroundFile>");
  EXPECT_EQ(one[3], "<Title><![CDATA[IntroPart ]]]]><![CDATA[> ok]]></Title>");
  // Only the start is compared; the exact slide text is left open here.
  EXPECT_TRUE(one[4].starts_with("<SlideText><![CDATA[")) << one[4];
  EXPECT_EQ(one[5], "<Notes><![CDATA[Say hello]]></Notes>");
  EXPECT_EQ(one[6], "<SlideTime>2</SlideTime>");
  EXPECT_EQ(one[7], "<waitforuser>true</waitforuser>");
  EXPECT_EQ(one[8], "<Hidden>false</Hidden>");
  // The tag " 1 " comes out as 2, so the spaces around it do no harm.
  EXPECT_EQ(one[9], "<DisplayMode>2</DisplayMode>");
  // The tag value 3 comes out as 2, and the second slide, which has no such tag, gets 0.
  EXPECT_EQ(one[10], "<level>2</level>");
  EXPECT_EQ(one[11], "<PlayListId>-1</PlayListId>");
  EXPECT_EQ(one[12], "<webobjects></webobjects>");
  EXPECT_EQ(one[13], "<framerate>30</framerate>");
  EXPECT_EQ(one[14], "</Slide>");
  // A blank slide that hides the master's shapes: its own background, no movie named.
  const Lines two = Entry(w.exporter.written, 2);
  // Shows the fallbacks of a slide with few tags: "Slide 2" as title when there is no title shape,
  // an empty display mode and no wait. The playlist tag is passed through as 4, where the untagged
  // first slide has -1.
  EXPECT_EQ(two, (Lines{"<Slide id=\"2\">", "<Filename>slide2.swf</Filename>",
                        "<BackgroundFile></BackgroundFile>", "<Title><![CDATA[Slide 2]]></Title>",
                        "<SlideText></SlideText>", "<Notes><![CDATA[]]></Notes>",
                        "<SlideTime>4</SlideTime>", "<waitforuser>false</waitforuser>",
                        "<Hidden>true</Hidden>", "<DisplayMode></DisplayMode>", "<level>0</level>",
                        "<PlayListId>4</PlayListId>", "<webobjects></webobjects>",
                        "<framerate>30</framerate>", "</Slide>"}));
  // Slide 2 still follows the master's background, but hiding the master's shapes is enough for it
  // to get a picture of its own.
  EXPECT_TRUE(w.log->Has("CreateSlideBGJPEG(2, slide2.png)"));
  EXPECT_FALSE(w.log->Has("CreateSlideBGJPEG(1, slide1.png)"));
  ExpectWellFormed(w.exporter.written, 2);
  // The data folder's presentation.xml is the same document.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file((w.state.SWFPath.parent_path() / "presentation.xml").c_str()));
}

TEST(SlideLoop, TheMoviesBackgroundAndTheEntrysBackgroundFileAgree) {
  LoopWorld w;
  ppt::PresentationBuilder b(*w.app);
  for (int s = 0; s < 4; ++s) b.Slide();
  auto p = b.Build();
  // Read column by column, the two arrays give all four combinations. Only the first, where both
  // are true, can share the master's background movie.
  const bool follow[] = {true, true, false, false}, display[] = {true, false, true, false};
  for (int s = 0; s < 4; ++s) {
    p->Slides()(s + 1)->FollowMasterBackground = follow[s];
    p->Slides()(s + 1)->DisplayMasterShapes = display[s];
  }
  w.Use(p);
  w.Publish();
  for (long s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    const Lines movie = w.MovieCalls(s);
    // The sprite that covers the full page at depth 1 marks a movie that carries its own
    // background.
    const bool ownPicture =
        std::find(movie.begin(), movie.end(), "BeginSprite(BGSlide, 5760, 4320, 720, 540, 1, 0)") != movie.end();
    // The background file is the third line of an entry; at() raises if the entry is shorter,
    // rather than reading past its end.
    const std::string file = Entry(w.exporter.written, s).at(2);
    // Movie and entry must agree: a slide with its own picture that also named a background movie
    // would have two backgrounds, and one with neither would have none.
    EXPECT_EQ(ownPicture, s != 1);
    EXPECT_EQ(file, s == 1 ? "<BackgroundFile>bgsm1.swf</BackgroundFile>" : "<BackgroundFile></BackgroundFile>");
    // The master's items are pasted only onto slides that show the master's shapes.
    EXPECT_EQ(w.log->Has("CopyMasterHeadersFooters(" + std::to_string(s) + ")"), display[s - 1]);
  }
}

TEST(SlideLoop, WhatAuthorsTypeStaysWellFormed) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app).Slide(ppt::ppLayoutTitle).Build();
  ppt::Slide& slide = *p->Slides()(1);
  // An emoji (a surrogate pair in UTF-16) stays; NUL and other control
  // characters go; "]]>" is split.
  slide.Shapes().Title()->TextFrame()->TextRange().SetText("Hi \xF0\x9F\x98\x80 ]]>\x02");
  // The length 8 is given because the text holds a NUL, where a plain C string would stop after
  // "a". The NUL and \x1F go; "<c>&" stays as typed, since CDATA needs no escapes for it.
  slide.NotesPage()->Shapes()(1)->TextFrame()->TextRange().SetText(std::string("a\0b\x1F<c>&", 8));
  w.Use(p);
  w.Publish();
  const Lines entry = Entry(w.exporter.written, 1);
  EXPECT_EQ(entry.at(3), "<Title><![CDATA[Hi \xF0\x9F\x98\x80 ]]]]><![CDATA[>]]></Title>");
  EXPECT_EQ(entry.at(5), "<Notes><![CDATA[ab<c>&]]></Notes>");
  ExpectWellFormed(w.exporter.written, 1);
}

TEST(SlideLoop, NoSlidesGiveAnEmptySlidesElementAndNoMovie) {
  LoopWorld w;
  w.Use(ppt::PresentationBuilder(*w.app).Build());
  w.Publish();
  EXPECT_EQ(w.exporter.written,
            (Lines{"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "<Presentation>", "<Slides>",
                   "</Slides>", "</Presentation>"}));
  EXPECT_TRUE(w.log->Starting("OpenSwf").empty());
  // is_empty raises for a folder that does not exist, so this also shows that the movie folder is
  // there even though no movie went into it.
  EXPECT_TRUE(fs::is_empty(w.state.SWFPath));
}

TEST(SlideLoop, SlideKindsAndShapesThatAreLeftOut) {
  LoopWorld w;
  // Set before publishing and stated outright, so the test does not rest on a default for hidden
  // shapes.
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "ProcessHiddenShapes", "0");
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Rect(10, 10, 50, 50)
               .Name("Shown")
               .Rect(70, 10, 50, 50)
               .Name("Ghost")
               .Hidden()
               .Rect(130, 10, 50, 50)
               .Name("Web")
               .Tag("OVERRIDE_WO", "YES")
               .Rect(190, 10, 50, 50)
               .Name("Flash")
               .Tag("OVERRIDE_SWF", "YES")
               .Slide()
               .Tag("OVERRIDE_EX", "YES")
               .Slide()
               .Tag("OVERRIDE", "INTERACTION")
               .Build();
  w.Use(p);
  w.Publish();
  // Of the four shapes on the first slide, Ghost is hidden and Web and Flash carry override tags,
  // which leaves Shown as the single one to build.
  EXPECT_TRUE(w.log->Has("TimelineSprites(Shown, 1, 0)"));
  EXPECT_EQ(w.log->Starting("TimelineSprites").size(), 1u);
  // Quiz and game slides: their exporters' elements, and no movie without narration.
  EXPECT_EQ(Entry(w.exporter.written, 2),
            (Lines{"<Slide id=\"2\">", "<Filename>slide2.swf</Filename>", "<quiz/>", "</Slide>"}));
  EXPECT_EQ(Entry(w.exporter.written, 3), (Lines{"<Slide id=\"3\">", "<game/>", "</Slide>"}));
  EXPECT_EQ(w.log->Starting("OpenSwf").size(), 1u);
  EXPECT_FALSE(fs::exists(w.Movie(2)));
  ExpectWellFormed(w.exporter.written, 3);
}

TEST(SlideLoop, HiddenShapesAreBuiltWhenAskedAndHiddenAgain) {
  LoopWorld w;
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "ProcessHiddenShapes", "1");
  auto p =
      ppt::PresentationBuilder(*w.app).Slide().Rect(70, 10, 50, 50).Name("Ghost").Hidden().Build();
  w.Use(p);
  const std::string before = ModelSnapshot(*p);
  w.Publish();
  EXPECT_TRUE(w.log->Has("TimelineSprites(Ghost, 1, 0)"));
  // The shape has to be made visible to be built; afterwards it must be hidden again, or
  // publishing would change the author's slide.
  EXPECT_FALSE(p->Slides()(1)->Shapes()(1)->Visible());
  EXPECT_EQ(ModelSnapshot(*p), before);
}

TEST(SlideLoop, VerticalTextIsTurnedForTheBuildAndBack) {
  LoopWorld w;
  auto p =
      ppt::PresentationBuilder(*w.app).Slide().TextBox(10, 10, 100, 200, "Up").Name("Side").Build();
  p->Slides()(1)->Shapes()(1)->TextFrame()->Orientation = ppt::msoTextOrientationVerticalFarEast;
  w.Use(p);
  // The text double reports this angle for the shape, and it should arrive as the last value of
  // the TimelineSprites call below.
  w.text.rotations["Side"] = 90;
  const std::string before = ModelSnapshot(*p);
  w.Publish();
  const size_t turn = w.log->Find("FixOrientation(Side, turn)");
  const size_t build = w.log->Find("TimelineSprites(Side, 1, 90)");
  const size_t restore = w.log->Find("FixOrientation(Side, restore)");
  ASSERT_NE(turn, std::string::npos);
  EXPECT_LT(turn, build);
  // A call that was not logged is npos, the largest value, so this comparison would pass without
  // any restore. The npos check on the next line closes that gap.
  EXPECT_LT(build, restore);
  EXPECT_NE(restore, std::string::npos);
  EXPECT_EQ(ModelSnapshot(*p), before);
}

TEST(SlideLoop, MasterItemsAndArtworkAreConvertedThenRemoved) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app).Slide().Rect(300, 300, 50, 50).Name("Own").Build();
  p->SlideMaster()->Shapes().AddShape(ppt::msoShapeOval, 0, 0, 40, 40)->SetName("Logo");
  ppt::Slide& slide = *p->Slides()(1);
  // With its own background the slide names no background movie, so the master's artwork has to be
  // built into the slide's own movie.
  slide.FollowMasterBackground = false;
  slide.HeadersFooters().Footer.Visible = true;
  w.Use(p);
  const std::string before = ModelSnapshot(*p);
  w.Publish();
  // The artwork (pasted behind the slide's shapes) and the footer are built with them.
  const auto built = w.log->Starting("TimelineSprites");
  // Three sprites are the pasted logo, the slide's own shape and the footer.
  ASSERT_EQ(built.size(), 3u);
  EXPECT_TRUE(built[0].starts_with("TimelineSprites(Oval")) << built[0];  // the pasted Logo
  EXPECT_TRUE(built[1].starts_with("TimelineSprites(Own")) << built[1];
  EXPECT_TRUE(w.log->Find("CopyMasterHeadersFooters(1)") <
              w.log->Find("TimelineSprites(Own, 1, 0)"));
  // The pasted artwork and footer are in the presentation only while the slide is built; a
  // leftover copy would show up as a difference here.
  EXPECT_EQ(ModelSnapshot(*p), before);
}

TEST(SlideLoop, PresentersOfTheSlides) {
  LoopWorld w;
  w.state.PresenterType = 2;
  const fs::path lib = w.dir.path() / "lib";
  fs::create_directories(lib);
  ASSERT_TRUE(plx::WriteFileAtomic(lib / "{AB-12}.xml", "<presenter/>"));
  // The name and bio hold <, & and "]]>": the first two pass through CDATA unchanged and the last
  // must be split.
  PresenterRecord& ann = w.core.presenters["{AB-12}"];
  ann.Name = "Ann <A&B>";
  ann.Title = "CEO";
  ann.Email = "a@b";
  ann.Bio = "Bio ]]>";
  ann.XmlPath = lib / "{AB-12}.xml";
  // The three slides cover a presenter that is found, one that is unknown and a GUID that cannot
  // serve as a file name.
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Tag("TESSALY_SLIDE_PRESENTER_GUID", "{AB-12}")
               .Slide()
               .Tag("TESSALY_SLIDE_PRESENTER_GUID", "{NOT-THERE}")
               .Slide()
               .Tag("TESSALY_SLIDE_PRESENTER_GUID", "../../evil")
               .Build();
  w.Use(p);
  w.Publish();
  const Lines found = {"<Presenter>",
                       "<PresenterName><![CDATA[Ann <A&B>]]></PresenterName>",
                       "<PresenterTitle><![CDATA[CEO]]></PresenterTitle>",
                       "<PresenterCompany><![CDATA[]]></PresenterCompany>",
                       "<PresenterEmail><![CDATA[a@b]]></PresenterEmail>",
                       "<PresenterBio><![CDATA[Bio ]]]]><![CDATA[>]]></PresenterBio>",
                       "<PresenterPhoto><![CDATA[{AB-12}.swf]]></PresenterPhoto>",
                       "</Presenter>"};
  // An unknown and a refused presenter give the same element with blank fields, so the entry keeps
  // its shape. The photo line then has no CDATA section at all.
  const Lines empty = {"<Presenter>",
                       "<PresenterName><![CDATA[]]></PresenterName>",
                       "<PresenterTitle><![CDATA[]]></PresenterTitle>",
                       "<PresenterCompany><![CDATA[]]></PresenterCompany>",
                       "<PresenterEmail><![CDATA[]]></PresenterEmail>",
                       "<PresenterBio><![CDATA[]]></PresenterBio>",
                       "<PresenterPhoto></PresenterPhoto>",
                       "</Presenter>"};
  for (long s : {1L, 2L, 3L}) {
    const Lines entry = Entry(w.exporter.written, s);
    // An entry without a presenter has 15 lines and the Presenter element adds 8, which makes 23.
    // The element takes indexes 12 to 19, hence the range from 12 up to but not including 20
    // below.
    ASSERT_EQ(entry.size(), 23u) << s;
    EXPECT_EQ(Lines(entry.begin() + 12, entry.begin() + 20), s == 1 ? found : empty) << s;
  }
  EXPECT_TRUE(
      fs::is_regular_file(w.dir.path() / "deck" / "objects" / "presenters" / "{AB-12}.xml"));
  EXPECT_TRUE(w.log->Has("PublishPresenterInfo({AB-12})"));
  // A GUID that is no file name is never looked up.
  EXPECT_FALSE(w.log->Has("FindPresenter(../../evil)"));
  EXPECT_TRUE(w.traces->Has("Create SWF > Presenter GUID refused as a file name\t"));
  ExpectWellFormed(w.exporter.written, 3);
}

TEST(SlideLoop, WorkedExampleThroughTheLoop) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Rect(10, 10, 50, 50)
               .Name("Box")
               .Effect(ppt::msoAnimEffectFly)
               .Rect(100, 10, 50, 50)
               .Name("Next")
               .Effect(ppt::msoAnimEffectAppear)
               .Build();
  // This after effect is what adds the separate Hide step for Box to the steps expected below.
  p->Slides()(1)->TimeLine().MainSequence.Item(1)->EffectInformation().AfterEffect =
      ppt::msoAnimAfterEffectHideOnNextClick;
  w.Use(p);
  // Times become frames at 30 a second. 2.4 gives 72 for the entrance of Box and 9 gives 270 for
  // Next. The hide uses 7.13 from the second list: 7.13 × 30 = 213.9, cut down to 213.
  w.core.timings[1] = {9.5f, "2.4/9", "2.4/7.13"};
  w.Publish();
  EXPECT_EQ(w.log->Starting("ApplySpriteAnimation"),
            (Lines{"ApplySpriteAnimation(Fly From Bottom, Box, 72, True, 0.5, False, )",
                   "ApplySpriteAnimation(Hide, Box, 213, True, 0.5, False, )",
                   "ApplySpriteAnimation(Appear, Next, 270, True, 0.5, False, )"}));
  // The slide's length sets the last frame, 9.5 × 30 = 285, and the finish event sits on that same
  // frame.
  EXPECT_TRUE(w.log->Has("Animate(DummyAudio, 1, 0, 0, 285, 1, 1)"));
  EXPECT_TRUE(w.log->Has("AddTimelineScript(285, _parent.tsySlideEvent(\"finish\");)"));
  // The entry rounds 9.5 to 10 whole seconds, while the frames above come from the unrounded time.
  EXPECT_EQ(Entry(w.exporter.written, 1).at(6), "<SlideTime>10</SlideTime>");
}

TEST(SlideLoop, PopQuizAndWebObjectScripts) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Slide()
               .Tag("POP_QUIZ", "_root.quiz(\"now\");")
               .Tag("ELAPSEDTIME", "10")
               .Rect(10, 10, 50, 50)
               .Name("Link")
               .Tag("WOTRIGGER", "0")
               .Tag("WOURL", "http://example.com/?a=\"b\"")
               .Build();
  w.Use(p);
  w.Publish();
  // Half a second before the end of a 10 s slide, at the movie's 30 frames a second.
  EXPECT_TRUE(w.log->Has("AddTimelineScript(285, _root.quiz(\"now\");)"));
  // With a trigger of 0 the web object's call sits on frame 1, the start of the slide.
  const auto scripts = w.log->Starting("AddTimelineScript(1, _root.pptHyperMediaObject(");
  ASSERT_EQ(scripts.size(), 1u);
  // The quotes in the address reach the script with a backslash before them; bare ones would end
  // the script's string early.
  EXPECT_NE(scripts[0].find("http://example.com/?a=\\\"b\\\""), std::string::npos) << scripts[0];
}

TEST(SlideLoop, Version2000BuildsWithTheLegacyRules) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app)
               .Version("9.0")
               .Slide()
               .Rect(10, 10, 50, 50)
               .Name("Box")
               .Build();
  // For version 9.0 the loop takes its steps from the shape's own animation settings and not from
  // the slide's timeline.
  auto& anim = p->Slides()(1)->Shapes()(1)->AnimationSettings();
  anim.Animate = true;
  anim.AnimationOrder = 1;
  anim.EntryEffect = ppt::ppEffectFlyFromBottom;
  anim.AnimateBackground = true;  // one build step: the shape (it holds no text)
  w.Use(p);
  w.core.timings[1] = {5, "1", "2"};
  w.Publish();
  // The legacy path is seen in the calls: CreateSprites and AddSpriteToAnimList take the place of
  // TimelineSprites and the timeline's animation list.
  EXPECT_TRUE(w.log->Has("CreateSprites(Box, 1)"));
  EXPECT_TRUE(w.log->Has("AddSpriteToAnimList(Box)"));
  EXPECT_FALSE(w.log->Has("CreateTimeLineAnimationList(1)"));
  // A legacy step keeps the placeholder's speed, -2.
  EXPECT_TRUE(w.log->Has("ApplySpriteAnimation(Fly From Bottom, Shape11, 0, True, -2, False, )"));
  // A shape with an entrance effect must not also be placed plainly on the first frame, or it
  // would be visible before its effect starts.
  EXPECT_FALSE(w.log->Has("Animate(Shape11, 1, 0, 0, 0, 1, 1)"));
}

// ---- failures ----------------------------------------------------------------------

// A deck with every kind of change the loop makes to a presentation.
ppt::PresentationPtr RichDeck(ppt::Application& app) {
  // What has to be undone afterwards: Ghost is shown, Side is turned, and master items are pasted.
  // The third slide is a quiz and gives no movie, so this deck yields two movies but three
  // entries.
  auto p = ppt::PresentationBuilder(app)
               .Slide(ppt::ppLayoutTitle)
               .Rect(10, 10, 50, 50)
               .Name("Ghost")
               .Hidden()
               .TextBox(100, 10, 80, 200, "Side")
               .Name("Side")
               .Oval(200, 200, 60, 60)
               .Name("In")
               .Effect(ppt::msoAnimEffectFly)
               .Slide()
               .Rect(300, 300, 50, 50)
               .Name("Own")
               .Tag("WOTRIGGER", "0")
               .Tag("WOURL", "http://x")
               .Slide()
               .Tag("OVERRIDE_EX", "YES")
               .Build();
  p->SlideMaster()->Shapes().AddShape(ppt::msoShapeOval, 0, 0, 40, 40)->SetName("Logo");
  p->Slides()(1)->Shapes().Item("Side")->TextFrame()->Orientation =
      ppt::msoTextOrientationVerticalFarEast;
  // The slide's own background is what makes the loop paste the master's logo here, next to the
  // footer switched on below.
  p->Slides()(1)->FollowMasterBackground = false;
  p->Slides()(1)->HeadersFooters().Footer.Visible = true;
  p->Slides()(2)->HeadersFooters().SlideNumber.Visible = true;
  return p;
}

TEST(SlideLoop, UnderFaultsEverySlideGetsItsEntryAndThePresentationIsAsBefore) {
  // times is how many calls the fault strikes: 1 is a single call, and -1 keeps failing until the
  // faults are cleared. entries is the number of slide elements the document must still hold.
  struct Case {
    std::string member;
    int times;
    size_t entries;
  };
  // Nearly all rows expect the full three entries, since a failed read costs a detail and not the
  // slide. Slides.Item fails once, so one slide cannot be fetched at all and 3 - 1 = 2 remain.
  const Case cases[] = {
      {"Shape.Export", -1, 3},
      {"Slide.Shapes", -1, 3},
      {"Shape.Visible", -1, 3},
      {"Shape.Type", -1, 3},
      {"Shape.Tags", -1, 3},
      {"Shape.TextFrame", -1, 3},
      {"Shape.ZOrderPosition", -1, 3},
      {"Shape.AnimationSettings", -1, 3},
      {"Shape.Name", -1, 3},
      // (the quiz slide's exporter double needs the index for its element)
      {"Slide.Tags", -1, 3},
      {"Slide.SlideIndex", -1, 2},
      {"Slide.SlideID", -1, 3},
      {"Slide.Layout", -1, 3},
      {"Slide.Design", -1, 3},
      {"Slide.NotesPage", -1, 3},
      // (a shape cannot be deleted while its slide's timeline cannot be read)
      {"Slide.HeadersFooters", -1, 3},
      {"Slide.TimeLine", 1, 3},
      {"Shape.Copy", -1, 3},
      {"Shapes.Paste", -1, 3},
      {"Shapes.Placeholders", -1, 3},
      {"ShapeRange.Group", -1, 3},
      {"TextRange.Text", -1, 3},
      {"Application.Version", -1, 3},
      {"Presentation.PageSetup", -1, 3},
      {"Presentation.Designs", -1, 3},
      {"Slides.Item", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // A new world and deck for each row, so that nothing carries over from the fault before.
    LoopWorld w;
    w.settings.SaveSetting("Tessaly Plexivo", "Options", "ProcessHiddenShapes", "1");
    auto p = RichDeck(*w.app);
    w.Use(p);
    // Taken before the fault is set, because the snapshot reads the same model that is about to
    // fail; for the same reason the faults are cleared before the comparison.
    const std::string before = ModelSnapshot(*p);
    w.app->Faults().Fail(c.member, nullptr, c.times);
    w.Publish();
    w.app->Faults().Clear();
    EXPECT_EQ(ModelSnapshot(*p), before);
    ExpectWellFormed(w.exporter.written, c.entries);
    // At least one error trace shows that the fault was really met. Without it a row could pass
    // because the loop did not touch that member.
    EXPECT_GE(w.traces->Count("Create Error# "), 1u);
    EXPECT_TRUE(w.log->Has("WritePresentationXML()"));
  }
}

TEST(SlideLoop, ANeighbourThatRaisesCostsItsStepOnly) {
  struct Case {
    std::string member;
    size_t entries;
  };
  // The names are those of the doubles' and the writer's calls, in contrast to the presentation's
  // members in the test above.
  const Case cases[] = {
      {"GetTotalTiming", 3},
      {"CopyMasterHeadersFooters", 3},
      {"CreateSlideBGJPEG", 3},
      {"CreateTimeLineAnimationList", 3},
      {"TimelineSprites", 3},
      {"FixOrientation", 3},
      {"GetTextRotation", 3},
      {"ApplySpriteAnimation", 3},
      {"ExportPresentationProperties", 3},
      {"EnumReferences", 3},
      {"EnumPlaylists", 3},
      {"EnumWebObjects", 3},
      {"ExportQuizSlide", 2 /* the quiz slide's element is its exporter's */},
      {"WritePresentationXML", 3},
      {"AddGraphic", 3},
      {"OpenSwf", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    LoopWorld w;
    w.settings.SaveSetting("Tessaly Plexivo", "Options", "ProcessHiddenShapes", "1");
    auto p = RichDeck(*w.app);
    w.Use(p);
    const std::string before = ModelSnapshot(*p);
    // The double or writer call with this name raises for as long as the name is in the set.
    w.log->raise.insert(c.member);
    w.Publish();
    w.log->raise.clear();
    EXPECT_EQ(ModelSnapshot(*p), before);
    // When WritePresentationXML itself raises, the exporter has received nothing, so the lines
    // gathered in the state are checked instead.
    ExpectEntries(w.exporter.written.empty() ? w.state.PresentationLines : w.exporter.written,
                  c.entries);
    // -2147467259 is the general failure code E_FAIL (0x80004005) as a signed number. The name in
    // the text ties the trace to this row's call.
    EXPECT_TRUE(
        w.traces->Has("Create Error# -2147467259 Description:" + c.member + " failed\tFalse\t"));
    // The exit trace shows that the loop ran to its end and the error did not escape from it.
    EXPECT_TRUE(w.traces->Has("Create SWF: Exit\t"));
  }
}

TEST(SlideLoop, AFailingBuildStillUndoesWhatTheLoopChanged) {
  LoopWorld w;
  w.settings.SaveSetting("Tessaly Plexivo", "Options", "ProcessHiddenShapes", "1");
  auto p = RichDeck(*w.app);
  w.Use(p);
  const std::string before = ModelSnapshot(*p);
  // The sprite builder raises for every shape (after the loop showed and turned it).
  struct Raising : ShapeSprites {
    void CreateSprites(PublishState&, ppt::Shape&, ppt::Slide&, ppt::Presentation&) override {}
    void TimelineSprites(PublishState&, ppt::Shape&, ppt::Slide&, ppt::Presentation&,
                         const ImageQualitySettings&) override {
      // Raised in the middle of a shape's build, after it was shown and turned, so the undo has to
      // happen on the way out of a failure.
      throw ppt::ComError(ppt::kErrFail, "builder failed");
    }
    // Passed on to the ordinary double, so the orientation really is changed and a skipped restore
    // would show in the snapshot.
    bool FixOrientation(ppt::Shape& s) override { return inner->FixOrientation(s); }
    void CreateGroupSprite(PublishState&, ppt::SlideBase&, const ImageQualitySettings&,
                           std::vector<std::string>*) override {}
    // Borrowed and without an initial value: it must be set before the loop runs, and the sprites
    // it points to must outlive this object.
    ShapeSprites* inner;
  } raising;
  raising.inner = &w.sprites;
  // Calls the loop directly so that the raising builder can stand in for the world's own sprites;
  // the other parts are the usual ones.
  CreateSWF(w.state, {w.core, raising, w.text, w.effects, w.exporter}, {});
  EXPECT_EQ(ModelSnapshot(*p), before);
  // Ghost, Side and In on the first slide and Own on the second make four failing builds. Shapes
  // pasted from the master can add more, hence at least four.
  EXPECT_GE(w.traces->Count("Create Error# -2147467259 Description:builder failed"), 4u);
  // Each failed shape costs its sprite only; the movie is still finished and written.
  EXPECT_TRUE(fs::is_regular_file(w.Movie(1)));
}

TEST(SlideLoop, AnUnwritableOutputFolderRecordsEachMovieWithTheWritersText) {
  LoopWorld w;
  auto p = RichDeck(*w.app);
  w.Use(p);
  // Where the movies should go there is a file.
  const fs::path data = w.state.stagingFolder / "data";
  fs::create_directories(data);
  // A plain file with the name of the movie folder keeps that folder from being created, so
  // opening any movie in it fails.
  ASSERT_TRUE(plx::WriteFileAtomic(data / "swf", "not a folder"));
  w.Publish();
  // Two failures for three slides, because the quiz slide opens no movie.
  ASSERT_EQ(w.state.failures.size(), 2u);
  EXPECT_EQ(w.state.failures[0].movie, "slide1.swf");
  EXPECT_EQ(w.state.failures[1].movie, "slide2.swf");
  EXPECT_EQ(w.state.failures[0].reason, "Could not open output file");
  EXPECT_TRUE(w.traces->Count("CreateSWF: 1:") >= 1);
  // A movie that cannot be written does not cost the slide its entry, so all three are still in
  // the document.
  ExpectWellFormed(w.exporter.written, 3);
}

TEST(SlideLoop, AWriterThatCannotBeCreatedSkipsTheSlideWithAMessage) {
  LoopWorld w;
  auto p = ppt::PresentationBuilder(*w.app).Slide().Slide().Build();
  w.Use(p);
  // Takes effect for as long as this object lives, so it has to be a named variable that is still
  // in scope when Publish runs.
  testing::ScopedRecordingWriter broken(w.log, false, true);
  w.Publish();
  // One message for each of the two slides: the loop goes on to the next slide after the first
  // failure.
  ASSERT_EQ(w.prompter.Questions().size(), 2u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "Error: Unable to initialize Tessaly Publish Engine.");
  EXPECT_EQ(w.prompter.Questions()[0].caption, "Tessaly Plexivo");
  EXPECT_EQ(w.prompter.Questions()[0].message.icon, plx::MessageIcon::Critical);
  EXPECT_EQ(w.state.failures.size(), 2u);
  // Unlike a movie that fails to open, a writer that cannot be created skips the slide altogether,
  // so no entries are left. The document itself is still written and parses.
  ExpectWellFormed(w.exporter.written, 0);
}

TEST(SlideLoop, ASecondPublishStagesIntoAFreshFolder) {
  LoopWorld w;
  w.Use(ppt::PresentationBuilder(*w.app).Slide().Build());
  w.Publish();
  const fs::path first = w.state.SWFPath;
  // The bytes are kept before the second run, to compare with the same file afterwards.
  const auto firstMovie = plx::ReadFileBytes(w.Movie(1));
  // Has to come before the second Publish: it points the state at a new folder, so the new movies
  // do not overwrite the first ones.
  ASSERT_TRUE(BeginStaging(w.state));
  w.Publish();
  EXPECT_NE(w.state.SWFPath, first);
  EXPECT_TRUE(fs::is_regular_file(w.Movie(1)));
  EXPECT_EQ(plx::ReadFileBytes(first / "slide1.swf"), firstMovie);
}

TEST(SlideLoop, ProgressOfThePublishForm) {
  LoopWorld w;
  w.Use(ppt::PresentationBuilder(*w.app).Slide().Rect(1, 1, 5, 5).Slide().Build());
  w.Publish();
  const auto events = w.progress.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "lblOverall: Publishing slide 2 of 2."),
            events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "lblMinor: Processing item 1 of 1."),
            events.end());
  // For two slides this is 1 + 2 × 2 = 5: two steps for each slide and one besides.
  EXPECT_EQ(w.progress.Value("prgOverAll"), 1 + 2 * 2);
  EXPECT_EQ(w.progress.Max("prgMinor"), 4);
  // A lower bound of 3 + 2 × 2 + 1 = 8, so further calls that keep the form responsive do not
  // break the test.
  EXPECT_GE(w.progress.DoEventsCalls(), 3 + 2 * 2 + 1);
}

}  // namespace
}  // namespace tsy
