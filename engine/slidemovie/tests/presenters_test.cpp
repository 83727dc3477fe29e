// The presenter library made in temporary folders: listing order, empty
// records, GUID lookup and the project fallback, the photo movies.
#include "engine/slidemovie/presenters.h"

#include <gtest/gtest.h>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/presenter_card.h"
#include "platform/ppt/render.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

// The ratio comes last so that most cards can leave it out. "1" reads back as true, meaning the
// photo keeps its proportions, and "2" as false, meaning it is stretched.
struct Card {
  std::string GUID, Name, Filename, AspectRatio = "1";
};

// A card as the Library and Options dialog writes it (its one writer).
ppt::PresenterInfo Values(const Card& c) {
  // The values are given by position: name, title, email, bio, ratio, photo, GUID. A change in the
  // order of PresenterInfo's fields would still compile here, as they are all text.
  return {c.Name,     "Host", c.Name + "@example.org", "Bio of " + c.Name, c.AspectRatio,
          c.Filename, c.GUID};
}
std::string CardText(const Card& c) { return ppt::PresenterCardText(Values(c)); }

void WritePicture(const fs::path& path, int width, int height) {
  // Four bytes per pixel, so 200 x 100 takes 80000 bytes. The cast comes first so that the product
  // is computed as size_t and not as int.
  ppt::Image image{width, height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 90)};
  // ASSERT needs a function that returns void, and it leaves only this helper; the calling test
  // runs on.
  ASSERT_TRUE(plx::WriteFileAtomic(path, ppt::EncodePng(image)));
}

// Holds a world whose writer logs calls without writing movies, a card library in the world's
// folder, and a PresenterLibrary bound to the project folder "deck". Tests add cards, load the
// library, publish by GUID, then check the log, warnings, failures and files. The world is
// declared first because the members after it use its application and folder.
class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Use(p); }

  // The folder name decides a card's place in the list, independent of its GUID and name. The
  // returned folder is where the photo belongs.
  fs::path AddCard(const std::string& folder, const Card& card) {
    const fs::path dir = library / folder;
    fs::create_directories(dir);
    // EXPECT and not ASSERT, because the function returns a value.
    EXPECT_TRUE(ppt::WritePresenterCard(dir / "PresenterInfo.xml", Values(card)));
    return dir;
  }
  // The project's own store of presenters: cards saved as <GUID>.xml and finished movies as
  // <GUID>.swf.
  fs::path Project() const { return world.dir.path() / "deck" / "objects" / "presenters"; }

  LoopWorld world{LoopWorld::Options{.forward = false}};
  ppt::PresentationPtr p = ppt::PresentationBuilder(*world.app).Slide().Build();
  fs::path library = world.dir.path() / "library";
  PresenterLibrary presenters{world.dir.path() / "deck"};
};

TEST_F(PresenterTest, CardsInNameOrderBetweenEmptyRecords) {
  AddCard("beta", {"{B}", "Beth", "photo.png"});
  AddCard("Alpha", {"{A}", "Anna", "sub\\face.jpg", "2"});
  fs::create_directories(library / "cardless");
  fs::create_directories(library / "garbled");
  // The length is given because the text holds a zero byte, at which a plain literal would end: 14
  // characters, the 2 odd bytes, 6 for the GUID tag and 7 for the closing tag make 29.
  ASSERT_TRUE(plx::WriteFileAtomic(library / "garbled" / "PresenterInfo.xml",
                                   std::string("<Name>Unclosed\0\xFF<GUID></Name>", 29)));
  // A card directly in the library, outside a folder of its own, gets no record.
  ASSERT_TRUE(plx::WriteFileAtomic(library / "loose.xml", "<GUID>{L}</GUID>"));
  presenters.LoadPresenters(library);
  const auto& list = presenters.Presenters();
  // Four folders and an empty record at each end make six. A folder with no card or a garbled one
  // still takes its place, so the indexes follow the folders.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0], PresenterRecord{});
  EXPECT_EQ(list[1].Name, "Anna");
  // The backslash in the card's photo name is taken as a folder separator.
  EXPECT_EQ(list[1].Filename, library / "Alpha" / "sub" / "face.jpg");
  EXPECT_FALSE(list[1].AspectRatio);
  EXPECT_EQ(list[2].GUID, "{B}");
  EXPECT_EQ(list[2].Email, "Beth@example.org");
  EXPECT_EQ(list[2].Bio, "Bio of Beth");
  EXPECT_EQ(list[2].XmlPath, library / "beta" / "PresenterInfo.xml");
  EXPECT_TRUE(list[2].AspectRatio);
  EXPECT_EQ(list[3], PresenterRecord{});  // the card folder without a card
  EXPECT_EQ(list[4].GUID, "");            // a garbled card: what it holds, nothing found
  EXPECT_EQ(list[4].Filename, fs::path());
  EXPECT_EQ(list[5], PresenterRecord{});
  EXPECT_TRUE(world.traces->Has(std::string(67, '=') + "\t"));
  // The traced count is one less than the size of the list, 5 for six records.
  EXPECT_TRUE(world.traces->Has("LoadPresenters> Count - 5\t"));

  // Loading again replaces the list. With no folder to read, only the two empty end records
  // remain.
  presenters.LoadPresenters(world.dir.path() / "missing");
  EXPECT_EQ(presenters.Presenters(), std::vector<PresenterRecord>(2));
}

TEST_F(PresenterTest, CardsOfTheLibraryReadBackExactly) {
  // The values are chosen to upset XML: markup characters, a character outside the basic plane, a
  // CR LF pair, the "]]>" that ends a CDATA section, and a bio of more than 40000 characters.
  const ppt::PresenterInfo card{
      "R&D <Chief>", "Zoë 😀",    "a@b.c",       "one\r\ntwo ]]> " + std::string(40000, 'x'),
      "2",           "face.png", "0123456789AB"};
  fs::create_directories(library / "R&D <Chief>");
  ASSERT_TRUE(ppt::WritePresenterCard(library / "R&D <Chief>" / "PresenterInfo.xml", card));
  fs::create_directories(library / "zz big");
  // 16 characters of card and 1048576 spaces pass 1 MB by 16 bytes. The GUID stands at the very
  // start, so reading only part of the file would still find it; the -1 below shows that the card
  // is skipped whole.
  ASSERT_TRUE(plx::WriteFileAtomic(library / "zz big" / "PresenterInfo.xml",
                                   "<GUID>BIG</GUID>" + std::string(1024 * 1024, ' ')));
  presenters.LoadPresenters(library);
  ASSERT_EQ(presenters.Presenters().size(), 4u);
  const PresenterRecord& r = presenters.Presenters()[1];
  EXPECT_EQ(r.Name, card.Name);
  EXPECT_EQ(r.Title, card.Title);
  EXPECT_EQ(r.Email, card.Email);
  EXPECT_EQ(r.Bio, card.Bio);
  EXPECT_FALSE(r.AspectRatio);
  EXPECT_EQ(r.Filename, library / "R&D <Chief>" / "face.png");
  // The card holds capitals and the search small letters, so GUIDs match without regard to case.
  EXPECT_EQ(presenters.FindPresenter("0123456789ab"), 1);
  EXPECT_EQ(presenters.Presenters()[2], PresenterRecord{});  // over 1 MB: skipped
  EXPECT_EQ(presenters.FindPresenter("BIG"), -1);
}

TEST_F(PresenterTest, PhotoNamesStayInsideTheirCardFolder) {
  AddCard("a", {"{A}", "Anna", "../../secret.png"});
  AddCard("b", {"{B}", "Beth", "/etc/passwd"});
  AddCard("c", {"{C}", "Carl", "  "});
  presenters.LoadPresenters(library);
  // A path that climbs out, an absolute path and a blank name all leave the photo empty, while the
  // cards keep their records at 1 to 3.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(presenters.Presenters()[i].Filename, fs::path()) << i;
}

// A photo the publish cannot take is named once, whichever slides show the
// presenter; the presenter is shown without it and the publish goes on.
TEST_F(PresenterTest, APhotoLeftOutIsNamedOnce) {
  struct Case {
    Card card;
    std::string said;
  };
  const Case cases[] = {
      {{"{U}", "Up", "../../secret.png"},
       "the card's photo \"../../secret.png\" lies outside the card's folder"},
      {{"{R}", "Root", "/proc/self/pagemap"},
       "the card's photo \"/proc/self/pagemap\" lies outside the card's folder"},
      {{"{G}", "Gone", "gone.png"}, "gone.png was not found"},
  };
  // The folders are named after the presenters and so list as Gone, Root, Up. The warnings checked
  // below follow the order of publishing instead.
  for (const Case& c : cases) AddCard(c.card.Name, c.card);
  presenters.LoadPresenters(library);
  // Two rounds stand for two slides that show the same presenters: six calls, but only three
  // warnings.
  for (int slide = 0; slide < 2; ++slide)
    for (const Case& c : cases) presenters.PublishPresenterInfo(world.state, c.card.GUID);
  EXPECT_TRUE(world.state.failures.empty());
  ASSERT_EQ(world.state.warnings.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PublishWarning& w = world.state.warnings[i];
    EXPECT_EQ(w.object, "presenter " + cases[i].card.GUID);
    EXPECT_NE(w.text.find(cases[i].said), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("shown without a photo"), std::string::npos) << w.text;
  }
}

TEST_F(PresenterTest, FindByGuid) {
  // Before the first load there is not even the empty record at index 0.
  EXPECT_EQ(presenters.FindPresenter("{A}"), -1);  // nothing loaded yet
  AddCard("a", {"{ABC-def}", "Anna", ""});
  // A card really carries this GUID, so the -1 expected for ".." comes from refusing it as a file
  // name and not from finding nothing. The check is needed because a GUID names files in the
  // project folder.
  AddCard("b", {"..", "Dots", ""});
  presenters.LoadPresenters(library);
  struct Case {
    std::string guid;
    int index;
  };
  // Both "-1" and an empty GUID mean no presenter and give the empty record at 0. A well-formed
  // GUID that is nowhere to be found gives -1.
  const Case cases[] = {{"{abc-DEF}", 1}, {"-1", 0},  {"", 0},
                        {"{nobody}", -1}, {"..", -1}, {"a/b", -1}};
  for (const Case& c : cases) EXPECT_EQ(presenters.FindPresenter(c.guid), c.index) << c.guid;
  EXPECT_TRUE(world.traces->Has("FindPresenter: GUID refused as a file name\t"));
}

TEST_F(PresenterTest, ProjectCopyOfACardJoinsTheList) {
  // The library folder was never created, so the list holds just its two empty records, and the
  // project's card lands at index 2.
  presenters.LoadPresenters(library);
  fs::create_directories(Project());
  ASSERT_TRUE(plx::WriteTextFile(Project() / "{P}.xml", CardText({"{P}", "Pat", "pat.png"}),
                                 plx::TextEncoding::Ansi));
  EXPECT_EQ(presenters.FindPresenter("{P}"), 2);
  // The project file is named with a capital P, so this spelling is matched in the list. The size
  // of three below shows that the card was not added twice.
  EXPECT_EQ(presenters.FindPresenter("{p}"), 2);  // now in the list
  ASSERT_EQ(presenters.Presenters().size(), 3u);
  EXPECT_EQ(presenters.Presenters()[2].Name, "Pat");
  // A project card's photo is looked for beside the card, in the project folder and not in the
  // library.
  EXPECT_EQ(presenters.Presenters()[2].Filename, Project() / "pat.png");
}

TEST_F(PresenterTest, PhotoSizeInTheBox) {
  struct Case {
    int w, h;
    PhotoSize size;
  };
  // The box is 54 wide and 63.75 high. A 200 x 100 photo fills the width and gets 54 * 100 / 200 =
  // 27 in height. A 100 x 200 photo would need 108 in height, so the height is held at 63.75 and
  // the width becomes 31.875. A side of zero has no ratio, and the whole box is used.
  const Case cases[] = {{200, 100, {54, 27}},
                        {100, 200, {31.875f, 63.75f}},
                        {100, 100, {54, 54}},
                        {0, 100, {54, 63.75f}},
                        {100, 0, {54, 63.75f}}};
  for (const Case& c : cases) {
    const PhotoSize s = PhotoSizeKeepAspect(c.w, c.h);
    EXPECT_FLOAT_EQ(s.width, c.size.width) << c.w << " x " << c.h;
    EXPECT_FLOAT_EQ(s.height, c.size.height) << c.w << " x " << c.h;
  }
}

TEST_F(PresenterTest, PhotoMoviesForKeptAndStretchedPhotos) {
  const fs::path wide = AddCard("a", {"{W}", "Wide", "wide.png"});
  WritePicture(wide / "wide.png", 200, 100);
  const fs::path stretched = AddCard("b", {"{S}", "Stretched", "tall.png", "2"});
  WritePicture(stretched / "tall.png", 100, 200);
  presenters.LoadPresenters(library);

  presenters.PublishPresenterInfo(world.state, "{W}");
  // The 200 x 100 photo fits the box as 54 x 27, and 4/3 of that is the 72 x 36 in AddGraphic. Its
  // offsets, -432 and -216, are -6 times those sizes. The sprite sits at half the movie's size,
  // with 1023 / 2 cut to 511.
  const std::vector<std::string> expected = {
      "OpenSwf({W}.swf, 878, 1023, 30, 1)",
      "SetJpegQualityFactor(100)",
      "BeginSprite(Photo, 439, 511, 1000, 1000, 1, 0)",
      "AddGraphic(Pic, wide.png, -432, -216, 1, 72, 36, 1)",
      "EndSprite()",
      "Animate(Photo, 1, 0, 0, 0, 1, 1)",
      "CloseSwf()",
  };
  EXPECT_EQ(world.log->calls, expected);
  EXPECT_EQ(world.progress.Text("lblOverall"), "Publishing presenter information...");

  // Cleared so that the checks below cannot be met by the first movie's calls.
  world.log->calls.clear();
  presenters.PublishPresenterInfo(world.state, "{s}");
  // The stretched photo ignores its 1:2 shape and fills the box: 54 x 63.75 becomes 72 x 85. With
  // its proportions kept it would be only 31.875 wide.
  EXPECT_TRUE(world.log->Has("AddGraphic(Pic, tall.png, -432, -510, 1, 72, 85, 1)"));
  // The movie is named with the GUID as the caller spelled it, {s}, though the card says {S}.
  EXPECT_TRUE(world.log->Has("OpenSwf({s}.swf, 878, 1023, 30, 1)"));
  EXPECT_TRUE(world.state.failures.empty());
}

TEST_F(PresenterTest, WrittenMovieIsKeptWithTheProject) {
  ScopedRecordingWriter real(world.log, true);
  const fs::path card = AddCard("a", {"{W}", "Wide", "wide.png"});
  WritePicture(card / "wide.png", 200, 100);
  presenters.LoadPresenters(library);
  presenters.PublishPresenterInfo(world.state, "{W}");
  const auto movie = plx::ReadFileBytes(GetSWFPath() / "{W}.swf");
  ASSERT_TRUE(movie);
  // The project's copy must equal the published movie byte for byte, as it stands in for it when
  // the photo is gone.
  EXPECT_EQ(plx::ReadFileBytes(Project() / "{W}.swf"), movie);

  // The photo is gone: the project's copy of the movie is published.
  fs::remove(card / "wide.png");
  // Removing the published movie as well leaves the project's copy as the only source; the empty
  // log below shows that nothing was converted again.
  fs::remove(GetSWFPath() / "{W}.swf");
  world.log->calls.clear();
  presenters.PublishPresenterInfo(world.state, "{W}");
  EXPECT_EQ(plx::ReadFileBytes(GetSWFPath() / "{W}.swf"), movie);
  EXPECT_TRUE(world.log->calls.empty());
}

TEST_F(PresenterTest, ReadyMovieIsCopiedUnchanged) {
  const fs::path card = AddCard("a", {"{M}", "Movie", "clip.SWF"});
  // The content is no playable movie, so only a plain copy can pass. The capital extension is
  // still recognised, and the copy takes the presenter's GUID as its name.
  ASSERT_TRUE(plx::WriteFileAtomic(card / "clip.SWF", "FWS ready"));
  presenters.LoadPresenters(library);
  presenters.PublishPresenterInfo(world.state, "{M}");
  EXPECT_EQ(plx::ReadFileBytes(GetSWFPath() / "{M}.swf"), "FWS ready");
  EXPECT_TRUE(world.log->calls.empty());
  EXPECT_TRUE(world.prompter.Questions().empty());
}

TEST_F(PresenterTest, PhotoThatIsNoPictureWritesNoMovie) {
  const fs::path card = AddCard("a", {"{X}", "Broken", "photo.jpg"});
  ASSERT_TRUE(plx::WriteFileAtomic(card / "photo.jpg", "not a picture"));
  AddCard("b", {"{N}", "No photo", ""});
  presenters.LoadPresenters(library);
  presenters.PublishPresenterInfo(world.state, "{X}");
  presenters.PublishPresenterInfo(world.state, "{N}");
  presenters.PublishPresenterInfo(world.state, "{unknown}");
  EXPECT_TRUE(world.log->calls.empty());
  // Only the broken picture is a failure. A card without a photo and an unknown GUID pass quietly.
  ASSERT_EQ(world.state.failures.size(), 1u);
  EXPECT_EQ(world.state.failures[0].movie, "{X}.swf");
  EXPECT_FALSE(fs::exists(GetSWFPath() / "{X}.swf"));
}

// A photo or ready movie that is a link is never followed: the presenter is
// shown without a photo, with a warning, and the publish goes on.
TEST_F(PresenterTest, APhotoThatIsALinkIsLeftOutWithAWarning) {
  // Both link targets are usable files, so the links themselves are the only reason to leave them
  // out.
  WritePicture(world.dir.path() / "elsewhere.png", 20, 10);
  ASSERT_TRUE(plx::WriteFileAtomic(world.dir.path() / "elsewhere.swf", "FWS ready"));
  const fs::path photo = AddCard("a", {"{P}", "Linked photo", "photo.png"});
  fs::create_symlink(world.dir.path() / "elsewhere.png", photo / "photo.png");
  const fs::path movie = AddCard("b", {"{M}", "Linked movie", "clip.swf"});
  fs::create_symlink(world.dir.path() / "elsewhere.swf", movie / "clip.swf");
  presenters.LoadPresenters(library);
  presenters.PublishPresenterInfo(world.state, "{P}");
  presenters.PublishPresenterInfo(world.state, "{M}");
  // A refused link is a warning and not a failure, unlike a file that is present but is no
  // picture.
  EXPECT_TRUE(world.state.failures.empty());
  EXPECT_TRUE(world.log->calls.empty());
  EXPECT_FALSE(fs::exists(GetSWFPath() / "{P}.swf"));
  EXPECT_FALSE(fs::exists(GetSWFPath() / "{M}.swf"));
  ASSERT_EQ(world.state.warnings.size(), 2u);
  for (const PublishWarning& w : world.state.warnings) {
    EXPECT_NE(w.text.find("not a regular file"), std::string::npos) << w.text;
    EXPECT_NE(w.text.find("shown without a photo"), std::string::npos) << w.text;
  }
}

TEST_F(PresenterTest, WriterThatCannotBeCreated) {
  const fs::path card = AddCard("a", {"{W}", "Wide", "wide.png"});
  WritePicture(card / "wide.png", 20, 10);
  presenters.LoadPresenters(library);
  ScopedRecordingWriter missing(world.log, false, true);
  presenters.PublishPresenterInfo(world.state, "{W}");
  ASSERT_EQ(world.prompter.Questions().size(), 1u);
  EXPECT_EQ(
      world.prompter.Questions()[0].text,
      "Error: Unable to initialize Tessaly Publish Engine while publishing presenter information.");
  // The user sees one message, and the movie is recorded as failed too.
  EXPECT_EQ(world.state.failures.size(), 1u);
  // Leaving early must still clear the minor label and bar, or they would go on showing this step.
  EXPECT_EQ(world.progress.Text("lblMinor"), "");
  EXPECT_EQ(world.progress.Value("prgMinor"), 0);
}

}  // namespace
}  // namespace tsy::testing
