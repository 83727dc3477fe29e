// The elements of presentation.xml one by one: each element's edge cases as
// tables, and the faults the export mends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "engine/export/entry_effects.h"
#include "engine/export/element_writers.h"
#include "engine/export/free_text.h"
#include "engine/export/header.h"
#include "engine/export/measurements.h"
#include "engine/export/tests/export_world.h"
#include "engine/support/folders.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/process/fake_process.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One publish's state around a presentation, for calling the routines alone.
class PartsTest : public ::testing::Test {
 protected:
  // Each call starts a new builder, so tags and slides added for one case do not reach the next.
  // Tests that loop over cases or build a second presentation rely on this.
  ppt::PresentationBuilder Builder() { return ppt::PresentationBuilder(*world_.w.app); }
  // Makes p the world's current presentation, then works out the output paths and empties the
  // lines. GetSWFPath takes no argument, so p has to be installed before it is called. Of the
  // collected results only the lines are cleared here; a test that checks failures case by case
  // clears those itself, as the quiz test does.
  ppt::Presentation& Use(ppt::PresentationPtr p) {
    world_.w.Use(p);
    state().SWFPath = GetSWFPath();
    state().AudioPath = GetAudioPath(p.get());
    state().PresentationLines.clear();
    return *p;
  }
  PublishState& state() { return world_.w.state; }
  Lines& lines() { return state().PresentationLines; }
  fs::path Dir() const { return world_.w.dir.path(); }
  // Reads the world's current presentation, so it is meaningful only after Use or after the test
  // has set the presentation by hand. That is why tests put their project copies in place after
  // Use, not beside their other files.
  fs::path Project() { return GetBasePath(world_.w.presentation.get()); }
  // Returns void because ASSERT_TRUE can only leave a void function. A failed write ends this
  // helper and marks the test as failed, but the calling test runs on.
  void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plx::WriteFileAtomic(file, text));
  }
  // The lines from the first that equals `first` up to the first `last` after it.
  Lines Between(const std::string& first, const std::string& last) {
    // Both ends are included in the result. If `first` is absent, begin is already the end, the
    // second search finds nothing and the result is empty; a missing `last` gives the same.
    // Callers therefore check the size or use at() before they trust an index.
    const auto begin = std::find(lines().begin(), lines().end(), first);
    const auto end = std::find(begin, lines().end(), last);
    return end == lines().end() ? Lines{} : Lines(begin, end + 1);
  }
  // Compares whole lines, indentation included: "   <quizobjects>" is found only with its three
  // leading spaces. An EXPECT_FALSE on this proves only that this exact spelling is absent.
  bool Has(const std::string& line) {
    return std::find(lines().begin(), lines().end(), line) != lines().end();
  }

  // gtest builds a new fixture for each test, so files, settings and state from one test do not
  // show up in another.
  ExportWorld world_;
  // Handed to both the reference and the web object routines. Keeping one object for a whole test
  // is what lets a second source with the same file name come out under its own name, such as
  // report-2.pdf beside report.pdf.
  PublishedNames names_;
};

// ---- Free text ----------------------------------------------------------------------------

TEST(FreeText, CleaningKeepsLettersBeyondAscii) {
  struct Case {
    std::string in, out;
  };
  // A replaced character gives exactly one space and runs are not merged, so the five characters
  // of "{|}~\x7F" become five spaces and "\r\n" becomes two. Typographic signs turn into their
  // ASCII spelling instead. When adding a row, remember that a C++ hex escape swallows every hex
  // digit after it, so a letter from a to f cannot directly follow one.
  const Case cases[] = {
      {"Caf\xC3\xA9 \xE2\x84\xA2", "Caf\xC3\xA9 (tm)"},
      {"\xE5\x8C\x97\xE4\xBA\xAC", "\xE5\x8C\x97\xE4\xBA\xAC"},
      {"[word]", " word "},
      {"a&b!c#d$e%f\"g'h", "a b c d e f\"g'h"},
      {"{|}~\x7F", "     "},
      {"x\vy\tz\r\n", "x y z  "},
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\xA6", "\"q\" - ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanedText(c.in), c.out) << c.in;
}

TEST(FreeText, EscapedTextCarriesNoForbiddenReference) {
  // Where CleanedText blanks the ampersand, EscapedText keeps it as a reference, so no visible
  // character is lost.
  EXPECT_EQ(EscapedText("a<b & 'c'"), "a&lt;b &amp; &apos;c&apos;");
  // The vertical tab, the byte 0x01 and U+FFFE (the bytes EF BF BE) are not allowed in XML 1.0,
  // not even as numeric references. They have to be dropped, since escaping them would still make
  // the document unreadable to a parser.
  EXPECT_EQ(EscapedText("x\vy\x01z\xEF\xBF\xBE"), "xyz");
  // Line breaks and tabs are written as numeric references because an XML parser normalizes raw
  // ones: CR LF becomes a single LF, and in attributes they become spaces.
  EXPECT_EQ(EscapedText("l1\r\nl2\t"), "l1&#13;&#10;l2&#9;");
  EXPECT_EQ(EscapedText("[x] 100%"), "&#91;x&#93; 100&#37;");
}

// ---- Entry-effect names and movie measurements ------------------------------------------

TEST(EntryEffects, NinetySevenCodesAndNoOthers) {
  int named = 0;
  // Sweeps well past both ends of the codes in the table below. Whatever does not answer "No
  // transition" is counted, so "Mixed" (-2) and "None" (0) are among the 97. The count catches a
  // name added or lost at a code the table does not list.
  for (std::int32_t code = -300; code <= 4200; ++code)
    if (GetEntryEffectName(code, true) != "No transition") ++named;
  EXPECT_EQ(named, 97);
  struct Case {
    std::int32_t code;
    std::string name;
  };
  // Many rows sit at the edge of a run of codes, with the unnamed neighbour beside them: 258 has a
  // name and 259 has none, 3861 is the last wheel and 3862 is nothing. A range check that is off
  // by one fails here.
  const Case cases[] = {
      {-2, "Mixed"},
      {-1, "No transition"},
      {0, "None"},
      {1, "No transition"},
      {256, "No transition"},
      {258, "Cut Through Black"},
      {259, "No transition"},
      {513, "Random"},
      {770, "Blinds Vertical"},
      {1288, "Cover Right Down"},
      {1537, "Dissolve"},
      {1793, "Fade"},
      {2056, "Uncover Right Down"},
      {2306, "Random Bars Vertical"},
      {2568, "Strips Right Down"},
      {2820, "Wipe Down"},
      {3074, "Box In"},
      {3329, "Fly From Left"},
      {3336, "Fly From Bottom Right"},
      {3338, "Peek From Down"},
      {3342, "Crawl From Up"},
      {3350, "Zoom Bottom"},
      {3355, "Stretch Down"},
      {3357, "Spiral"},
      {3588, "Split Vertical In"},
      {3600, "No transition"},
      {3843, "Flash Once Slow"},
      {3844, "Appear"},
      {3850, "Newsflash"},
      {3855, "Push Up"},
      {3856, "Wedge"},
      {3857, "Wheel1 Spoke"},
      {3861, "Wheel8 Spokes"},
      {3862, "No transition"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetEntryEffectName(c.code, true), c.name) << c.code;
  // 257 is the code whose name depends on the flag: "Appear" with true, "Cut" with false. 3844 is
  // "Appear" either way, so two codes can share a name and a name cannot be turned back into one
  // code.
  EXPECT_EQ(GetEntryEffectName(257, true), "Appear");
  EXPECT_EQ(GetEntryEffectName(257, false), "Cut");
  EXPECT_EQ(GetEntryEffectName(3844, false), "Appear");
}

TEST(Measurements, MoviesOfOurWriterAndVideosOfFfmpeg) {
  plx::TempDir dir("measure");
  // SWF sizes are in twips, 20 to a pixel, and both movies are chosen to end on a half. 11000 x
  // 8250 is 550 x 412.5 and must give 412; the 10990 of the next movie is 549.5 and must give 550.
  // Only rounding half to even gives both: cutting off would give 549, rounding half up 413.
  MakeSwf(dir.path() / "a.swf", 11000, 8250, 5, 15);
  MakeSwf(dir.path() / "b.swf", 10990, 2000, 1, 24);
  EXPECT_EQ(GetSWFSize((dir.path() / "a.swf").string()), (MovieSize{550, 412}));
  EXPECT_EQ(GetSWFSize((dir.path() / "b.swf").string()).width, 550);
  const MovieFrames frames = GetSWFFrameInfo((dir.path() / "a.swf").string());
  EXPECT_EQ(frames.frameRate, 15);
  // Only a lower bound: the writer was asked for 5 frames, and the test lets the file hold more.
  EXPECT_GE(frames.frameCount, 5);
  MakeFlv(dir.path() / "v.flv", 320, 240, 3.5);
  EXPECT_EQ(GetFLVDimensions((dir.path() / "v.flv").string()), (MovieSize{320, 240}));
  EXPECT_EQ(GetFLVDuration((dir.path() / "v.flv").string()), 3);  // last frame at 3.4 s
  // A file that cannot be read measures 0, whatever came before.
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "junk.flv", "not a video"));
  for (const std::string& bad :
       {(dir.path() / "none.flv").string(), (dir.path() / "junk.flv").string()}) {
    EXPECT_EQ(GetFLVDimensions(bad), MovieSize{}) << bad;
    EXPECT_EQ(GetFLVDuration(bad), 0) << bad;
    EXPECT_EQ(GetSWFSize(bad), MovieSize{}) << bad;
    EXPECT_EQ(GetSWFFrameInfo(bad), MovieFrames{}) << bad;
  }
}

// ---- Header -----------------------------------------------------------------------------

TEST(Header, CreationDates) {
  // A time of midnight counts as no time and is dropped, and missing seconds are filled in as
  // ":00". Text that is not a full date, or whose time breaks off as in "T1", gives an empty
  // string, not the part that could be read.
  EXPECT_EQ(CreationDateText("2024-03-05T10:20:30Z"), "2024-03-05 10:20:30");
  EXPECT_EQ(CreationDateText("2024-03-05T00:00:00Z"), "2024-03-05");
  EXPECT_EQ(CreationDateText("2024-03-05 07:08"), "2024-03-05 07:08:00");
  EXPECT_EQ(CreationDateText("2024-03-05"), "2024-03-05");
  EXPECT_EQ(CreationDateText("March 5th"), "");
  EXPECT_EQ(CreationDateText("2024-03-05T1"), "");
}

TEST_F(PartsTest, HeaderLmsForms) {
  struct Case {
    std::string publish, method, reporting;
    Lines completion;  // the LMS lines after <LmsProperties>'s protocol
  };
  // What is written when nothing about completion applies. The first two rows of the table expect
  // it, so "yes" in lower case with VIEW ends up the same as tags that are all empty.
  const Lines none{"<completion>",  "<method/>",        "<threshold/>",       "<target/>",
                   "</completion>", "</LmsProperties>", "<BuiltinProperties>"};
  // In these rows the threshold is filled in only where the publish tag is exactly "Yes"; "Maybe"
  // with QUIZ still writes method and target. The reporting value decides the <lmscompletion>
  // block: 1 writes none, 2 writes completed/incomplete and 4 writes passed/incomplete.
  const Case cases[] = {
      {"yes", "VIEW", "1", none},
      {"", "", "", none},
      {"Maybe",
       "QUIZ",
       "1",
       {"<completion>", "<method>QUIZ</method>", "<threshold/>", "<target>T</target>",
        "</completion>", "</LmsProperties>", "<BuiltinProperties>"}},
      {"Yes",
       "QUIZ",
       "1",
       {"<completion>", "<method>QUIZ</method>", "<threshold>3</threshold>", "<target>T</target>",
        "</completion>", "</LmsProperties>", "<BuiltinProperties>"}},
      {"Yes",
       "view",
       "2",
       {"<completion>", "<method>view</method>", "<threshold>3</threshold>", "<target>T</target>",
        "</completion>", "</LmsProperties>", "   <lmscompletion>", "      <pass>completed</pass>",
        "      <fail>incomplete</fail>", "   </lmscompletion>", "<BuiltinProperties>"}},
      {"Yes",
       "VIEW",
       "4",
       {"<completion>", "<method>VIEW</method>", "<threshold>3</threshold>", "<target>T</target>",
        "</completion>", "</LmsProperties>", "   <lmscompletion>", "      <pass>passed</pass>",
        "      <fail>incomplete</fail>", "   </lmscompletion>", "<BuiltinProperties>"}},
  };
  for (const Case& c : cases) {
    // Threshold and target are the same in each row, so differences in the output come from the
    // three varied tags. Use also clears the lines, which keeps Between from finding the block of
    // an earlier row.
    ppt::Presentation& p = Use(Builder()
                                   .Tag("LMS_PUBLISH", c.publish)
                                   .Tag("LMS_COMPLETION_METHOD", c.method)
                                   .Tag("LMS_COMPLETION_THRESHOLD", "3")
                                   .Tag("LMS_COMPLETION_TARGET", "T")
                                   .Tag("LMS_REPORTING", c.reporting)
                                   .Build());
    ExportPresentationProperties(state(), p, world_.options, world_.w.core);
    EXPECT_EQ(Between("<completion>", "<BuiltinProperties>"), c.completion) << c.publish;
  }
}

TEST_F(PartsTest, HeaderTitleFileNameAndCleaning) {
  // Set up by hand and not through Use, because the full name is given only after the build and
  // the output path has to be worked out after that.
  ppt::PresentationPtr p = Builder().Build();
  p->BuiltInDocumentProperties().Item("Subject").Value = std::string("Caf\xC3\xA9 \xE2\x84\xA2");
  p->BuiltInDocumentProperties().Item("Author").Value = std::string("Ann [Lee]");
  world_.w.presentation = p;
  p->SetFullName(Dir() / "R&D" / "Plan.final.ppt");
  state().SWFPath = GetSWFPath();
  world_.options.publishTitle = "   ";
  world_.options.presenterGUID = "../escape";
  ExportPresentationProperties(state(), *p, world_.options, world_.w.core);
  EXPECT_TRUE(Has("<Title><![CDATA[Untitled]]></Title>"));
  // The file's name only, never the author's folders.
  EXPECT_TRUE(Has("<Filename>Plan.final.ppt</Filename>"));
  // The base path is the file name up to its first dot, so "Plan.final.ppt" gives "Plan" and not
  // "Plan.final".
  EXPECT_TRUE(Has("<BasePath>Plan</BasePath>"));
  EXPECT_TRUE(Has("<Subject><![CDATA[Caf\xC3\xA9 (tm)]]></Subject>"));
  // Each bracket becomes one space, which together with the space already there leaves two between
  // the names and one at the end.
  EXPECT_TRUE(Has("<Author><![CDATA[Ann  Lee ]]></Author>"));
  // A GUID that is no file name finds nobody and names no photo.
  EXPECT_TRUE(Has("<PresenterName><![CDATA[]]></PresenterName>"));
  EXPECT_TRUE(Has("<PresenterPhoto/>"));
  // The log shows that the GUID was turned down before any lookup; an empty presenter name alone
  // could also come from a lookup that found nobody.
  EXPECT_FALSE(world_.w.log->Has("FindPresenter(../escape)"));
  // A creation date left empty leaves its line out.
  EXPECT_EQ(std::count_if(lines().begin(), lines().end(),
                          [](const std::string& l) { return l.starts_with("<CreationDate>"); }),
            0);
  lines().clear();
  // Together with the title of three spaces above, this shows that blanks are looked at only to
  // decide on "Untitled". A title with other text keeps its outer spaces.
  world_.options.publishTitle = " Spaced ";
  ExportPresentationProperties(state(), *p, world_.options, world_.w.core);
  EXPECT_TRUE(Has("<Title><![CDATA[ Spaced ]]></Title>"));
}

// ---- References ---------------------------------------------------------------------------

TEST_F(PartsTest, ReferencesCopyFirstAndGiveEachSourceItsOwnName) {
  // The two names differ only in letter case. References are published in lower case, so both want
  // report.pdf and the second has to become report-2.pdf, also on a file system that would keep
  // them apart.
  Write(Dir() / "a" / "Report.PDF", "first");
  Write(Dir() / "b" / "report.pdf", "second");
  // One reference for each way a source can turn out: two that clash, one whose path is gone but
  // whose file name is found in the project folder, one missing everywhere, one link (type 2)
  // whose address and title are trimmed, and one symbolic link.
  ppt::Presentation& p = Use(Builder()
                                 .Tag("TESSALY_REFERENCE_COUNT", "6")
                                 .Tag("TESSALY_REFERENCE_1", (Dir() / "a" / "Report.PDF").string())
                                 .Tag("TESSALY_REFERENCE_TYPE_1", "1")
                                 .Tag("TESSALY_REFERENCE_2", (Dir() / "b" / "report.pdf").string())
                                 .Tag("TESSALY_REFERENCE_TYPE_2", "1")
                                 .Tag("TESSALY_REFERENCE_3", "C:\\moved\\Moved.doc")
                                 .Tag("TESSALY_REFERENCE_TYPE_3", "1")
                                 .Tag("TESSALY_REFERENCE_4", (Dir() / "gone.pdf").string())
                                 .Tag("TESSALY_REFERENCE_TYPE_4", "1")
                                 .Tag("TESSALY_REFERENCE_5", " repository://x ")
                                 .Tag("TESSALY_REFERENCE_TITLE_5", " Repo ")
                                 .Tag("TESSALY_REFERENCE_TYPE_5", "2")
                                 .Tag("TESSALY_REFERENCE_6", (Dir() / "link.pdf").string())
                                 .Tag("TESSALY_REFERENCE_TYPE_6", "1")
                                 .Build());
  Write(Project() / "Moved.doc", "moved");
  // The link points to a file that exists and is published under reference 1, so being a link is
  // the only ground for leaving it out.
  fs::create_symlink(Dir() / "a" / "Report.PDF", Dir() / "link.pdf");
  EnumReferences(state(), p, names_);
  const fs::path downloads = DataFolder(state()) / "downloads";
  // References 4 and 6 leave no empty <Doc> behind, and the others keep the order of their tags.
  EXPECT_EQ(lines(), (Lines{"<References>",
                            "<Doc>",
                            "<Title><![CDATA[]]></Title>",
                            "<Type>file</Type>",
                            "<Data><![CDATA[report.pdf]]></Data>",
                            "</Doc>",
                            "<Doc>",
                            "<Title><![CDATA[]]></Title>",
                            "<Type>file</Type>",
                            "<Data><![CDATA[report-2.pdf]]></Data>",
                            "</Doc>",
                            "<Doc>",
                            "<Title><![CDATA[]]></Title>",
                            "<Type>file</Type>",
                            "<Data><![CDATA[moved.doc]]></Data>",
                            "</Doc>",
                            "<Doc>",
                            "<Title><![CDATA[Repo]]></Title>",
                            "<Type>link</Type>",
                            "<Data><![CDATA[repository://x]]></Data>",
                            "</Doc>",
                            "</References>"}));
  // The contents are compared too, since correct names could still hide swapped files or a second
  // copy written over the first.
  EXPECT_EQ(plx::ReadFileBytes(downloads / "report.pdf"), "first");
  EXPECT_EQ(plx::ReadFileBytes(downloads / "report-2.pdf"), "second");
  EXPECT_EQ(plx::ReadFileBytes(downloads / "moved.doc"), "moved");
  EXPECT_FALSE(fs::exists(downloads / "link.pdf"));  // a link is not followed
  // What is left out is named.
  std::vector<std::string> warned;
  for (const PublishWarning& w : state().warnings) warned.push_back(w.object + ": " + w.text);
  EXPECT_EQ(warned,
            (std::vector<std::string>{
                "TESSALY_REFERENCE_4: " + (Dir() / "gone.pdf").string() +
                    ": it is missing, and the project folder holds no copy; the attachment was "
                    "left out",
                "TESSALY_REFERENCE_6: " + (Dir() / "link.pdf").string() +
                    ": it is a symbolic link, which is not followed, and the project folder holds "
                    "no copy; the attachment was left out"}));
}

TEST_F(PartsTest, ReferencesCountDefaultsToFive) {
  // Without a count tag, five references are read: the fifth is written and the sixth is not.
  // References 1 to 4 have no tags here and are passed over. With a count of 2 further down, the
  // third is out of reach and only the empty <References> pair remains.
  ppt::Presentation& p = Use(Builder()
                                 .Tag("TESSALY_REFERENCE_5", "http://five")
                                 .Tag("TESSALY_REFERENCE_6", "http://six")
                                 .Build());
  EnumReferences(state(), p, names_);
  EXPECT_TRUE(Has("<Data><![CDATA[http://five]]></Data>"));
  EXPECT_FALSE(Has("<Data><![CDATA[http://six]]></Data>"));
  lines().clear();
  ppt::Presentation& q = Use(Builder()
                                 .Tag("TESSALY_REFERENCE_COUNT", "2")
                                 .Tag("TESSALY_REFERENCE_3", "http://three")
                                 .Build());
  EnumReferences(state(), q, names_);
  EXPECT_EQ(lines(), (Lines{"<References>", "</References>"}));
}

// ---- Web objects ------------------------------------------------------------------------

TEST(WebObjects, MimeTypes) {
  struct Case {
    std::string address, type;
  };
  const Case cases[] = {
      {"a.b", "html"},           {"  ab  ", "html"},        {"song.MP3", "audio/mp3"},
      {"clip.wmv", "video/wmv"}, {"clip.mpg", "video/mpg"}, {"clip.mpeg", "video/mpg"},
      {"m.swf", "flash/swf"},    {"m.FLV", "flash/flv"},    {"m.mov", "video/mov"},
      {"stream.rm", "video/rm"}, {"http://x/form", "html"}, {"http://x/a&b", "html"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMimeType(c.address), c.type) << c.address;
}

TEST_F(PartsTest, WebObjectsInPlayerAndWindowAndRefusedFolders) {
  // A tag belongs to whatever was begun last, so the order of the chained calls matters. The first
  // rectangle has no web tags and takes no number: webobject 1 is the second rectangle.
  ppt::PresentationBuilder b = Builder();
  b.Slide()
      .Rect(1, 2, 3, 4)
      .Rect(10, 20, 30, 40)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("TSY_PLAYER", "NO")
      .Tag("WOSIZE", "3")
      .Tag("WOURL", "http://x/?a=1&b=2")
      .Rect(10, 20, 30, 40)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("TSY_PLAYER", "")
      .Tag("WOURL", "C:\\")
      .Rect(10, 20, 30, 40)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("TSY_PLAYER", "NO")
      .Tag("WOSIZE", "1")
      .Tag("WOURL", plx::RunTempDir().string())
      .Rect(10, 20, 30, 40)
      .Tag("OVERRIDE_WO", "YES")
      .Tag("WOURL", (state().stagingFolder / "data").string());
  b.Slide();
  Use(b.Build());
  ppt::Slide& one = *world_.w.presentation->Slides()(1);
  EnumWebObjects(state(), one, world_.options, names_);
  const Lines first = Between("<webobject id=\"1\">", "</webobject>");
  // Checked with ASSERT because Between gives an empty list when the block is missing, and the
  // indexes below would then read past its end.
  ASSERT_EQ(first.size(), 14u);
  EXPECT_EQ(first[2], "<containerType>newwindow</containerType>");
  EXPECT_EQ(first[4], "<url>http://x/?a=1&amp;b=2</url>");
  EXPECT_EQ(first[9], "<width>800</width>");
  EXPECT_EQ(first[10], "<height>600</height>");
  EXPECT_EQ(first[11], "<mode></mode>");
  // A web object neither YES nor NO: typed "newwindow", placed as in the player.
  const Lines second = Between("<webobject id=\"2\">", "</webobject>");
  ASSERT_EQ(second.size(), 14u);
  EXPECT_EQ(second[2], "<containerType>newwindow</containerType>");
  EXPECT_EQ(second[5], "<browserOptions/>");
  EXPECT_EQ(second[7], "<x>10</x>");
  EXPECT_EQ(second[11], "<mode>scaleall</mode>");
  // No object on this slide says YES, so the flag comes from those that do not say NO. The flag
  // and the written container type therefore do not have to agree.
  EXPECT_TRUE(state().HasWebObjectInPlayer);
  // "/" and a folder that holds the staging folder are never copied.
  EXPECT_EQ(second[4], "<url></url>");
  const Lines third = Between("<webobject id=\"3\">", "</webobject>");
  EXPECT_EQ(third[4], "<url></url>");
  EXPECT_EQ(third[9], "<width>0</width>");
  // Nor a folder of the output itself, which would copy into itself.
  EXPECT_EQ(Between("<webobject id=\"4\">", "</webobject>").at(4), "<url></url>");
  // The refusals are checked on disk as well: an empty <url> would not show that copying had not
  // already begun.
  EXPECT_FALSE(fs::exists(DataFolder(state()) / "webobject_slide1"));
  // A slide without web content has no groups at all.
  lines().clear();
  EnumWebObjects(state(), *world_.w.presentation->Slides()(2), world_.options, names_);
  EXPECT_TRUE(lines().empty());
}

// ---- Inserted movies --------------------------------------------------------------------

TEST_F(PartsTest, WindowPagesAreNamedAfterTheCopyAndNameIt) {
  // The dot inside "a.b" shows that only the last extension is replaced for the page name, giving
  // fm_a.b.html. Unlike references, movies keep their letter case, as fm_Intro.SWF shows.
  MakeSwf(Dir() / "m" / "a.b.swf", 8000, 6000, 3);
  MakeSwf(Dir() / "m" / "Intro.SWF", 4010, 2000, 3);
  MakeSwf(Dir() / "other" / "a.b.swf", 4000, 2000, 3);
  Write(world_.templates / "flashobject_template.html", "__FILENAME__ __WIDTH__x__HEIGHT__");
  ppt::PresentationBuilder b = Builder();
  b.Slide();
  for (const fs::path& movie :
       {Dir() / "m" / "a.b.swf", Dir() / "m" / "Intro.SWF", Dir() / "other" / "a.b.swf"}) {
    // These movies exist at their own path, so the page takes the movie's size and not the 640 x
    // 480 of the tags: 8000 x 6000 twips give 400x300. The page keeps fractions, so 4010 twips are
    // written as 200.5.
    b.Rect(100.5, 101.5, 20, 20)
        .Tag("OVERRIDE_SWF", "YES")
        .Tag("TSY_PLAYER", "NO")
        .Tag("WINDOW_SIZE_WIDTH", "640")
        .Tag("WINDOW_SIZE_HEIGHT", "480")
        .Tag("SWF_MOVIE_PATH", movie.string());
  }
  b.Rect(100.5, 101.5, 20, 20)
      .Tag("OVERRIDE_SWF", "YES")
      .Tag("TSY_PLAYER", "YES")
      .Tag("TESSALY_PLAYER_SEEK", "0")
      .Tag("SWF_MOVIE_PATH", "C:\\moved\\intro2.swf");
  // Found only as a project copy, this movie's page uses the window size from the tags. The height
  // "480<script>" must come out as 480, so that no markup from a tag reaches the page.
  b.Rect(1, 1, 1, 1)
      .Tag("OVERRIDE_SWF", "YES")
      .Tag("TSY_PLAYER", "NO")
      .Tag("WINDOW_SIZE_WIDTH", "640")
      .Tag("WINDOW_SIZE_HEIGHT", "480<script>")
      .Tag("SWF_MOVIE_PATH", "C:\\moved\\win.swf");
  Use(b.Build());
  MakeSwf(Project() / "intro2.swf", 4000, 2000, 3);
  MakeSwf(Project() / "win.swf", 4000, 2000, 3);
  EnumWebObjects(state(), *world_.w.presentation->Slides()(1), world_.options, names_);
  const fs::path swf = state().SWFPath;
  EXPECT_TRUE(Has("<filename>fm_a.b.swf</filename>"));
  EXPECT_TRUE(Has("<filename>fm_Intro.SWF</filename>"));
  EXPECT_TRUE(Has("<filename>fm_a.b-2.swf</filename>"));
  EXPECT_EQ(plx::GetTextFileContents(swf / "fm_a.b.html"),
            "<!-- saved from url=(0014)about:internet -->\r\nfm_a.b.swf 400x300");
  EXPECT_EQ(plx::GetTextFileContents(swf / "fm_Intro.html"),
            "<!-- saved from url=(0014)about:internet -->\r\nfm_Intro.SWF 200.5x100");
  EXPECT_EQ(plx::GetTextFileContents(swf / "fm_a.b-2.html"),
            "<!-- saved from url=(0014)about:internet -->\r\nfm_a.b-2.swf 200x100");
  // The project copy's page: Unicode, the window's size as numbers only.
  EXPECT_EQ(plx::ReadFileBytes(swf / "fm_win.html").value_or("").substr(0, 2), "\xFF\xFE");
  // The bytes FF FE checked above are the UTF-16LE byte order mark. This page also lacks the
  // "saved from url" line that the pages of movies found at their own path begin with.
  EXPECT_EQ(plx::GetTextFileContents(swf / "fm_win.html"), "fm_win.swf 640x480");
  // Comparing bytes shows which source got which name: the "-2" copy has to be the one from the
  // other folder.
  EXPECT_EQ(plx::ReadFileBytes(swf / "fm_a.b.swf"), plx::ReadFileBytes(Dir() / "m" / "a.b.swf"));
  EXPECT_EQ(plx::ReadFileBytes(swf / "fm_a.b-2.swf"),
            plx::ReadFileBytes(Dir() / "other" / "a.b.swf"));
  // The project copy in the player: trigger first, positions rounded half to even.
  const Lines last = Between("<flashobject id=\"4\">", "</flashobject>");
  ASSERT_GE(last.size(), 12u);
  EXPECT_EQ(last[1], "<triggerTime></triggerTime>");
  EXPECT_EQ(last[2], "<containerType>inplayer</containerType>");
  EXPECT_EQ(last[3], "<timelinecommand>none</timelinecommand>");
  EXPECT_EQ(last[8], "<x>100</x>");
  EXPECT_EQ(last[9], "<y>102</y>");
}

TEST_F(PartsTest, PanelMovieFromItsOwnPathAndMissing) {
  MakeFlv(Dir() / "talk.flv", 320, 240, 2.5);
  ppt::PresentationBuilder b = Builder();
  // The second panel shape names a file that does not exist and must add nothing: the slide still
  // has one <videopresenter> block. On the next slide the only movie is missing, and there the
  // empty pair of tags is written.
  b.Slide()
      .Rect(1, 1, 1, 1)
      .Tag("TSY_PLAYER", "PANEL")
      .Tag("SWF_MOVIE_PATH", (Dir() / "talk.flv").string())
      .Rect(1, 1, 1, 1)
      .Tag("TSY_PLAYER", "PANEL")
      .Tag("SWF_MOVIE_PATH", (Dir() / "other.flv").string());
  b.Slide().Rect(1, 1, 1, 1).Tag("TSY_PLAYER", "PANEL").Tag("SWF_MOVIE_PATH", "C:\\none.swf");
  Use(b.Build());
  EnumWebObjects(state(), *world_.w.presentation->Slides()(1), world_.options, names_);
  EXPECT_EQ(lines(), (Lines{"<videopresenter>", "<filename>fm_talk.flv</filename>",
                            "<duration>2</duration>", "<framerate>30</framerate>",
                            "<width>320</width>", "<height>240</height>", "</videopresenter>"}));
  EXPECT_TRUE(fs::exists(state().SWFPath / "fm_talk.flv"));
  lines().clear();
  EnumWebObjects(state(), *world_.w.presentation->Slides()(2), world_.options, names_);
  EXPECT_EQ(lines(), (Lines{"<videopresenter>", "</videopresenter>"}));
}

TEST_F(PartsTest, CountsFromTagsAreBoundedToWhatTheDialogsOffer) {
  ppt::PresentationBuilder b = Builder();
  // "1e9" is read as a number and then cut to 50, so reference 50 is the last one in reach. The 49
  // before it have no tags and write nothing.
  b.Tag("TESSALY_REFERENCE_COUNT", "1e9")
      .Tag("TESSALY_REFERENCE_50", "https://example.com/fifty")
      .Tag("TESSALY_REFERENCE_51", "https://example.com/fifty-one");
  b.Slide()
      .Tag("OVERRIDE", "INTERACTION")
      .Tag("INTERACTION_TYPE", "sequence")
      .Tag("INTERACTION_NO_OF_QUESTIONS", "32767");
  ppt::Presentation& p = Use(b.Build());
  EnumReferences(state(), p, names_);
  EXPECT_TRUE(Has("<Data><![CDATA[https://example.com/fifty]]></Data>"));
  EXPECT_FALSE(Has("<Data><![CDATA[https://example.com/fifty-one]]></Data>"));
  lines().clear();
  ExportInteractionSlide(state(), *p.Slides()(1), world_.w.core);
  const auto questions = std::count_if(lines().begin(), lines().end(), [](const std::string& l) {
    return l.starts_with("<LearningInteraction ");
  });
  // Unlike references, questions without any tags are still written, so the number of elements
  // shows the bound itself: 32767 asked for, 1000 written.
  EXPECT_EQ(questions, 1000);
}

// ---- Learning games and quizzes -----------------------------------------------------------

TEST_F(PartsTest, GameEntriesStayClosedWhateverFails) {
  ppt::PresentationBuilder b = Builder();
  b.Tag("LMS_REPORTING", "4");
  // 70000 does not fit in 16 bits, so this game gets no questions at all. Its entry must still be
  // closed, and HasChoices is set although the type is in lower case and nothing was asked.
  b.Slide()
      .Tag("OVERRIDE", "INTERACTION")
      .Tag("INTERACTION_TYPE", "choices")
      .Tag("INTERACTION_NO_OF_QUESTIONS", "70000");
  b.Slide()
      .Tag("OVERRIDE", "INTERACTION")
      .Tag("INTERACTION_TYPE", "Choices")
      .Tag("INTERACTION_NO_OF_QUESTIONS", "2")
      .Tag("INTERACTION_Q_1", " <b> & ")
      .Tag("INTERACTION_ANS_1", "99999")
      .Tag("INTERACTION_ANS_1_1", "x")
      .Tag("INTERACTION_Q_2", "fine")
      .Tag("INTERACTION_ANS_2", "0")
      .Tag("INTERACTION_ANS_2_1", "y");
  Use(b.Build());
  ExportInteractionSlide(state(), *world_.w.presentation->Slides()(1), world_.w.core);
  EXPECT_TRUE(state().HasChoices);
  EXPECT_EQ(Between("</Gamespecs>", "</Slide>"),
            (Lines{"</Gamespecs>", "</GameObject>", "</Slide>"}));
  EXPECT_FALSE(Has("<GoodLessonStatus>passed</GoodLessonStatus>"));  // LMS_REPORTING 4
  lines().clear();
  // The question that is written keeps the number of its tags, id 2, and does not move up to 1.
  // Its key of 0 matches no answer, so the answer it has is marked false.
  ExportInteractionSlide(state(), *world_.w.presentation->Slides()(2), world_.w.core);
  // The question whose key is beyond 16 bits is left out whole; the next is written.
  EXPECT_EQ(Between("</Gamespecs>", "</Slide>"),
            (Lines{"</Gamespecs>", "<LearningInteraction id=\"2\">", "<timeout></timeout>",
                   "<questionText>fine</questionText>", "<answer>", "<answerText>y</answerText>",
                   "<correct>false</correct>", "</answer>", "</LearningInteraction>",
                   "</GameObject>", "</Slide>"}));
  // The lines are only a piece of presentation.xml, and an XML document needs a single root, so
  // they are wrapped in <r> before parsing. The parser then reports a tag left open or text left
  // unescaped.
  ParsedDocument doc(plx::EncodeTextBytes(
      "<r>" +
          [&] {
            std::string all;
            for (const auto& l : lines()) all += l + "\r\n";
            return all;
          }() +
          "</r>",
      plx::TextEncoding::Utf8));
  EXPECT_EQ(doc.Problems(), std::vector<std::string>{});
}

// A quiz slide whose quiz cannot be published would show the viewer an
// empty slide: the slide is named with the reason among the run's failures,
// which end the publish.
TEST_F(PartsTest, QuizPackagesThatCannotBeUnpackedAreFailuresNamingTheSlide) {
  const fs::path good = Dir() / "good";
  MakeSwf(good / "assessment.swf", 2000, 2000, 1);
  Write(good / "qti" / "a.xml", "<a/>");
  ZipFolder(good, Dir() / "good.exz");
  const fs::path bare = Dir() / "bare";
  Write(bare / "other.txt", "x");
  ZipFolder(bare, Dir() / "bare.exz");
  const fs::path fake = Dir() / "fake";
  // "FWS" is the signature of an uncompressed Flash movie, but nothing follows it. The package
  // must still be refused, so the signature alone is not enough.
  Write(fake / "assessment.swf", "FWS");
  ZipFolder(fake, Dir() / "fake.exz");
  Write(Dir() / "junk.exz", "not a zip");
  // An entry that climbs out of the folder it is unpacked into.
  RunTool({"python3", "-c",
           "import sys, zipfile\n"
           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
           "    z.writestr('../escape.txt', 'x')\n"
           "    z.write(sys.argv[2], 'assessment.swf')\n",
           (Dir() / "slip.exz").string(), (good / "assessment.swf").string()});
  struct Case {
    std::string url;
    std::string failure;  // "" for a quiz that is published
  };
  // Slide s is built from row s - 1, so the order here is the order of the slides. The package
  // slip.exz also holds a good quiz movie, which leaves its climbing entry as the only ground for
  // refusal; it is written with Python because a zipped folder cannot contain such a name.
  const Case cases[] = {
      {"C:\\moved\\good.exz", ""},
      {"junk.exz", "its package junk.exz is not a zip archive"},
      {"bare.exz", "its package bare.exz holds no quiz movie (assessment.swf)"},
      {"fake.exz",
       "the quiz movie assessment.swf of its package fake.exz cannot be used: it is not a Flash "
       "movie"},
      {"slip.exz",
       "its package slip.exz could not be unpacked: refused: ..\\escape.txt (absolute path, "
       "\"..\" or symbolic link)"},
      {"gone.exz", "its package " + (Dir() / "gone.exz").string() + " was not found"},
      {"", "it names no quiz package"},
  };
  ppt::PresentationBuilder b = Builder();
  // A "C:" path and an empty one go into the tag as they stand; the other names are made absolute
  // in the test's folder. The fail action points to slide id 99999, which no slide here has, and
  // the export is expected to fall back to "next".
  for (const Case& c : cases) {
    b.Slide()
        .Tag("OVERRIDE_EX", "YES")
        .Tag("EXZ_URL", c.url.empty() || c.url.starts_with("C:") ? c.url : (Dir() / c.url).string())
        .Tag("EXZ_FAIL_ACTION", "4")
        .Tag("EXZ_FAIL_ACTION_SLIDEID", "99999");
  }
  Use(b.Build());
  // Put in place after Use, because the project folder is known only then. It makes the first row
  // succeed although its own path leads nowhere.
  fs::copy_file(Dir() / "good.exz", Project() / "good.exz");
  for (int s = 1; s <= static_cast<int>(std::size(cases)); ++s) {
    const Case& c = cases[s - 1];
    SCOPED_TRACE(c.url);
    lines().clear();
    // Cleared for each slide so that exactly one failure can be expected below. Warnings are not
    // cleared, so that check covers the slides before as well.
    state().failures.clear();
    ppt::Slide& slide = *world_.w.presentation->Slides()(s);
    ExportQuizSlide(state(), slide, world_.w.core);
    EXPECT_EQ(Has("   <quizobjects>"), c.failure.empty());
    EXPECT_TRUE(state().warnings.empty());
    // The slide entry is closed whether or not its quiz was published, so a failure does not
    // damage the lines that follow.
    EXPECT_EQ(lines().back(), "</Slide>");
    if (c.failure.empty()) {
      EXPECT_TRUE(state().failures.empty());
      EXPECT_TRUE(Has("   <pass actiontype=\"action\"><![CDATA[next]]></pass>"));
      EXPECT_TRUE(Has("   <fail actiontype=\"action\"><![CDATA[next]]></fail>"));
      // The folder is named after the slide's id, not its position in the presentation.
      EXPECT_TRUE(fs::exists(DataFolder(state()) / ("quiz_" + std::to_string(slide.SlideID())) /
                             "qti" / "a.xml"));
    } else {
      ASSERT_EQ(state().failures.size(), 1u);
      EXPECT_EQ(state().failures[0].movie, "the quiz of slide " + std::to_string(s));
      // Only the beginning is compared, so a reason may go on with further detail. substr also
      // copes with a reason shorter than expected.
      EXPECT_EQ(state().failures[0].reason.substr(0, c.failure.size()), c.failure)
          << state().failures[0].reason;
    }
  }
  EXPECT_FALSE(fs::exists(DataFolder(state()).parent_path() / "escape.txt"));
}

// ---- Playlists ----------------------------------------------------------------------------

TEST_F(PartsTest, PlaylistTracksThatAreNotEncodedGetNoMovie) {
  const fs::path calm = world_.library / "Calm";
  fs::create_directories(calm);
  ASSERT_TRUE(plx::WriteTextFile(calm / "playlist.xml",
                                 "<loop>false</loop>\r\n<relativevolume>50</relativevolume>\r\n"
                                 "<filename>a.wav</filename>\r\n<filename>gone.wav</filename>\r\n"
                                 "<filename>c.wav</filename>\r\n",
                                 plx::TextEncoding::Utf16LE));
  MakeWav(calm / "a.wav", 22050, 0.4);
  MakeWav(calm / "c.wav", 22050, 0.4);
  // The second name tries to leave the library folder and the third does not exist. Both still get
  // an empty <playlist> with their own id, so later ids do not shift. Ids count from 0, while the
  // movie names count playlists from 1.
  ppt::Presentation& p = Use(Builder()
                                 .Tag("PRESENTATION_PLAYLIST_COUNT", "3")
                                 .Tag("PRESENTATION_PLAYLIST_1", "Calm")
                                 .Tag("PRESENTATION_PLAYLIST_2", "../Calm")
                                 .Tag("PRESENTATION_PLAYLIST_3", "Nowhere")
                                 .Build());
  // The encoder writes a.wav's MP3 and fails on c.wav.
  plx::FakeProcessRunner fake;
  fake.SetHandler([](const plx::ProcessRequest& r) {
    // The handler takes the argument before the last for the input file, so it depends on the
    // order of the encoder's command line. c.wav fails with exit code 1; any other call goes to
    // the real runner, so a.wav is truly encoded.
    if (r.argv.at(r.argv.size() - 2).ends_with("c.wav")) return plx::ExitedWith(1);
    return plx::LinuxProcessRunner().Run(r);
  });
  // The options keep a pointer to a local object while world_ lives on after the test body.
  // Nothing may encode through these options once the body has ended.
  world_.options.audio.runner = &fake;
  EnumPlaylists(state(), p, world_.options);
  EXPECT_EQ(lines(), (Lines{"   <playlists>", "<playlist id=\"0\">", "        <loop>false</loop>",
                            "        <relativevolume>50</relativevolume>",
                            "      <filename>playlist1-1.swf</filename>", "   </playlist>",
                            "<playlist id=\"1\">", "   </playlist>", "<playlist id=\"2\">",
                            "   </playlist>", "</playlists>"}));
  EXPECT_TRUE(fs::exists(state().SWFPath / "playlist1-1.swf"));
  // c.wav is the third track, so its movie would have been number 3. The missing second track and
  // the failed third both go without a <filename> line.
  EXPECT_FALSE(fs::exists(state().SWFPath / "playlist1-3.swf"));
  EXPECT_TRUE(fs::exists(calm / "a.mp3"));
  EXPECT_FALSE(fs::exists(calm / "c.mp3"));
  // The library was copied into the project; the playlist is marked as published.
  EXPECT_TRUE(fs::exists(Project() / "objects" / "playlists" / "Calm" / "playlist.xml"));
  // The default passed here is "1", so reading "0" proves that the value was really stored.
  EXPECT_EQ(world_.w.settings.GetSetting("Tessaly Plexivo", "Playlists", "Calm", "1"), "0");
  EXPECT_FALSE(fs::exists(Dir() / "objects"));
}

}  // namespace
}  // namespace tsy::testing
