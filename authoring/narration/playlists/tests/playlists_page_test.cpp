// The playlists page without a screen: listing and choosing, New, Rename,
// Delete, Remove, the moves, loop and volume, the re-encode marks, and the
// name prompt's checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ppt/tags.h"
#include "authoring/narration/playlists/playlist_name.h"
#include "authoring/narration/playlists/tests/fixtures.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"

namespace authoring::narration::playlists::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n<playlist>\r\n";
// The whole text of a file the page has saved. Files the tests write themselves are mostly bare
// elements without this head, so a comparison with it also shows that the page wrote the file.
std::string Saved(std::string_view elements) {
  return std::string(kHead) + std::string(elements) + "</playlist>";
}
// Serves both as input for a playlist file and as the expected end of a saved one, as the filename
// elements come last there.
std::string Tracks(std::initializer_list<const char*> names) {
  std::string s;
  for (const char* n : names) s += std::string("<filename>") + n + "</filename>";
  return s;
}

class Page : public ::testing::Test {
 protected:
  // Each call builds a new model over the same library and settings, as if the page were opened
  // again. The earlier model is destroyed, so a reference returned by an earlier call must not be
  // used after it.
  PlaylistsPageModel& Open(std::string_view last = "") {
    page_.emplace(lib_.Services(), lib_.library);
    page_->Setup(last);
    return *page_;
  }
  // Declared before the page so that it is destroyed after it: the page's services hold pointers
  // and callbacks into this library.
  Library lib_;
  std::optional<PlaylistsPageModel> page_;
};

TEST_F(Page, AnEmptyLibraryOffersOnlyNewAndNewChoosesTheNewPlaylist) {
  PlaylistsPageModel& p = Open();
  EXPECT_TRUE(p.Names().empty());
  EXPECT_FALSE(p.Commands().list || p.Commands().rename || p.Commands().del || p.Commands().add ||
               p.Commands().clear || p.Commands().top);
  // The scripted name prompt takes these answers from the front, one for each question, and
  // answers as if cancelled once none are left.
  lib_.names = {"Vol. 2"};
  p.New();
  EXPECT_THAT(p.Names(), ElementsAre("Vol. 2"));
  EXPECT_EQ(p.ShownName(), "Vol. 2");
  EXPECT_TRUE(p.Loop());
  EXPECT_EQ(p.Volume(), "100");
  // A playlist without tracks shows one blank row, not an empty grid.
  EXPECT_THAT(Shown(p), ElementsAre(""));
  EXPECT_TRUE(p.Commands().add && p.Commands().clear && p.Commands().rename);
  EXPECT_EQ(lib_.FileText("Vol. 2"),
            Saved("<loop>true</loop><relativevolume>100</relativevolume>"));
}

// A remembered name that is no longer in the library falls back to the first playlist listed,
// without a message.
TEST_F(Page, TheRememberedPlaylistIsChosenInAnyCase) {
  lib_.Playlist("Calm", "<loop>false</loop><relativevolume>30</relativevolume>");
  lib_.Playlist("Vol. 2", Tracks({"a.mp3", "b.wav"}));
  EXPECT_EQ(Open("vol. 2").ShownName(), "Vol. 2");
  EXPECT_THAT(Shown(*page_), ElementsAre("a.mp3", "b.wav"));
  EXPECT_TRUE(page_->Loop());       // no loop element
  // A file without a volume element reads as 0, unlike a playlist made by New, which starts at
  // 100.
  EXPECT_EQ(page_->Volume(), "0");  // no relativevolume element
  EXPECT_EQ(Open("Gone").ShownName(), "Calm");
  EXPECT_FALSE(page_->Loop());
  EXPECT_EQ(page_->Volume(), "30");
  EXPECT_TRUE(lib_.Messages().empty());
}

TEST_F(Page, FilesAndLinksInTheLibraryAreNoPlaylists) {
  lib_.Playlist("Real", "");
  fs::create_directories(lib_.dir.path() / "elsewhere");
  // The link leads to a real folder, so a check that followed links would list it as a playlist.
  fs::create_directory_symlink(lib_.dir.path() / "elsewhere", lib_.library / "Link");
  (void)plx::WriteFileAtomic(lib_.library / "notes.txt", "x");
  EXPECT_THAT(Open().Names(), ElementsAre("Real"));
}

TEST_F(Page, NewOrRenameToAnExistingNameIsRefused) {
  lib_.Playlist("Calm", "<loop>false</loop>");
  (void)plx::WriteFileAtomic(lib_.library / "file", "x");
  PlaylistsPageModel& p = Open();
  // "File" differs only in case from a plain file in the library. That file is not listed as a
  // playlist, yet its name counts as taken.
  lib_.names = {"CALM", "File", "calm"};
  p.New();
  p.New();
  p.Rename();  // its own name, other case
  EXPECT_THAT(lib_.Messages(), ElementsAre("A playlist with the name: CALM already exists!",
                                           "A playlist with the name: File already exists!",
                                           "A playlist with the name: calm already exists!"));
  EXPECT_THAT(p.Names(), ElementsAre("Calm"));
  // The text still has no head, so neither the refused New nor the refused Rename wrote to the
  // existing playlist.
  EXPECT_EQ(lib_.FileText("Calm"), "<loop>false</loop>");
}

TEST_F(Page, NewAndRenameListANameOnlyWhenTheFolderStepWorked) {
  lib_.Playlist("Calm", "");
  PlaylistsPageModel& p = Open();
  // A folder cannot be made inside a file: the library is replaced by one.
  const fs::path library = lib_.library;
  // Moved away after the page has read its list, so the page still shows "Calm" while every folder
  // step under the library path must fail.
  fs::rename(library, lib_.dir.path() / "moved");
  (void)plx::WriteFileAtomic(library, "not a folder");
  lib_.names = {"Jazz", "Blues"};
  p.New();
  p.Rename();
  EXPECT_THAT(p.Names(), ElementsAre("Calm"));
  ASSERT_EQ(lib_.Messages().size(), 2u);
  // A failed New names the playlist that was asked for, a failed Rename the one that keeps its old
  // name.
  EXPECT_THAT(lib_.Messages()[0], HasSubstr("The playlist Jazz was not made"));
  EXPECT_THAT(lib_.Messages()[1], HasSubstr("The playlist Calm was not renamed"));
}

TEST_F(Page, RenameMovesTheFolderAndKeepsItChosen) {
  lib_.Playlist("Calm", Tracks({"a.mp3"}));
  lib_.Playlist("Drums", "");
  PlaylistsPageModel& p = Open("calm");
  lib_.names = {"Quiet Time"};
  p.Rename();
  // The renamed entry keeps its place at the top, though "Drums" would come before it by the
  // alphabet.
  EXPECT_THAT(p.Names(), ElementsAre("Quiet Time", "Drums"));
  EXPECT_EQ(p.ShownName(), "Quiet Time");
  EXPECT_EQ(p.Focus(), "playlistBox");
  // Still the bare elements: the rename moves the folder and does not save the file again.
  EXPECT_EQ(lib_.FileText("Quiet Time"), Tracks({"a.mp3"}));
  EXPECT_FALSE(fs::exists(lib_.library / "Calm"));
}

// The open deck follows the library: a renamed playlist is named anew in its
// slides and its list (and so in the saved file); a deleted one leaves the
// slides that played it playing none, the list made again without it, and
// the author is told which slides.
TEST_F(Page, RenameAndDeleteCarryIntoTheOpenDecksTags) {
  lib_.Playlist("Calm", "");
  lib_.Playlist("Drums", "");
  lib_.Playlist("Extra", "");
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  ppt::PresentationBuilder b(*app);
  // Each slide carries a playlist's name and its index in the deck's list, counted from 0, with -1
  // for none. Slide 3 has the name in another case and must follow the rename too. "Extra" is in
  // the library but not in the deck.
  const std::vector<std::pair<std::string, std::string>> slides = {
      {"Calm", "0"}, {"Drums", "1"}, {"calm", "0"}, {"", "-1"}};
  b.Tag("PRESENTATION_PLAYLIST_COUNT", "2")
      .Tag("PRESENTATION_PLAYLIST_1", "Calm")
      .Tag("PRESENTATION_PLAYLIST_2", "Drums");
  for (const auto& [name, id] : slides)
    b.Slide().Tag("TESSALY_PLAYLIST", name).Tag("TESSALY_PLAYLIST_ID", id);
  ppt::PresentationPtr deck = b.Build();
  deck->SaveAs(lib_.dir.path() / "deck.pptx");
  PlaylistsServices services = lib_.Services();
  services.presentation = [&deck] { return deck.get(); };
  page_.emplace(services, lib_.library);
  PlaylistsPageModel& p = *page_;
  p.Setup("calm");
  const auto tags = [](const ppt::Presentation& d) {
    std::vector<std::string> out;
    for (const ppt::SlidePtr& slide : d.Slides().list())
      out.push_back(GetTag(*slide, "TESSALY_PLAYLIST") + "/" +
                    GetTag(*slide, "TESSALY_PLAYLIST_ID"));
    out.push_back(GetTag(d, "PRESENTATION_PLAYLIST_COUNT") + ": " +
                  GetTag(d, "PRESENTATION_PLAYLIST_1") + ", " +
                  GetTag(d, "PRESENTATION_PLAYLIST_2"));
    return out;
  };

  lib_.names = {"Quiet Time"};
  p.Rename();
  EXPECT_THAT(tags(*deck), ElementsAre("Quiet Time/0", "Drums/1", "Quiet Time/0", "/-1",
                                       "2: Quiet Time, Drums"));
  EXPECT_FALSE(deck->Saved());
  EXPECT_TRUE(lib_.Messages().empty()) << "nothing lost, nothing to tell";
  deck->Save();
  {
    // A second application opens the saved file, so these tags come from the disk and not from the
    // deck in memory.
    auto other = ppt::Application::Create();
    pptx::InstallFileHandler(*other);
    EXPECT_THAT(
        tags(*other->PresentationsOpen(deck->FullName())),
        ElementsAre("Quiet Time/0", "Drums/1", "Quiet Time/0", "/-1", "2: Quiet Time, Drums"));
  }

  // The list is now "Quiet Time", "Drums", "Extra", so index 1 is "Drums".
  p.Choose(1);
  ASSERT_EQ(p.ShownName(), "Drums");
  lib_.Yes();
  p.Delete();
  // Only slide 2 played "Drums" and is reset to no playlist. The count falls to 1, while the
  // second name tag keeps its old text: the count says how many of the name tags are valid.
  EXPECT_THAT(tags(*deck),
              ElementsAre("Quiet Time/0", "/-1", "Quiet Time/0", "/-1", "1: Quiet Time, Drums"));
  EXPECT_THAT(lib_.Messages(), ElementsAre("Do you wish to delete playlist: Drums",
                                           "Slide 2 of deck.pptx played the playlist Drums and "
                                           "now plays none."));
  // A playlist no slide plays changes nothing in the deck.
  deck->Save();
  // With "Drums" gone, index 1 is now "Extra".
  p.Choose(1);
  ASSERT_EQ(p.ShownName(), "Extra");
  lib_.names = {"Extra Two"};
  p.Rename();
  EXPECT_EQ(p.ShownName(), "Extra Two");
  EXPECT_TRUE(deck->Saved());
}

TEST_F(Page, DeletingTheLastPlaylistDisablesThePage) {
  lib_.Playlist("Calm", Tracks({"a.mp3"}));
  PlaylistsPageModel& p = Open();
  // The same question is asked twice, first refused and then accepted, so the folder must outlive
  // the first Delete and go with the second.
  lib_.No();
  p.Delete();
  EXPECT_TRUE(fs::exists(lib_.library / "Calm"));
  lib_.Yes();
  p.Delete();
  EXPECT_FALSE(fs::exists(lib_.library / "Calm"));
  EXPECT_TRUE(p.Names().empty());
  EXPECT_THAT(Shown(p), ElementsAre(""));
  EXPECT_FALSE(p.Commands().list || p.Commands().add || p.Commands().del);
  // New is what an empty library still offers, so the focus goes there.
  EXPECT_EQ(p.Focus(), "newButton");
  EXPECT_THAT(lib_.Messages(), ElementsAre("Do you wish to delete playlist: Calm",
                                           "Do you wish to delete playlist: Calm"));
}

TEST_F(Page, AMissingFileAsksToDeleteAndNoKeepsTheGuard) {
  // A folder without a playlist.xml is still listed as a playlist; the missing file is noticed
  // only when the playlist is chosen.
  fs::create_directories(lib_.library / "Lost");
  // Both answers must be queued before the page opens, as choosing the playlist during the setup
  // asks at once. They are used in order: this one for the message, the No for the delete
  // question. Without it the No would go to the message.
  lib_.prompter.Queue(plx::PromptAnswer::Default());  // the message
  lib_.No();
  PlaylistsPageModel& p = Open();
  EXPECT_THAT(lib_.Messages(),
              ElementsAre("Could not locate selected playlist. The file could have been deleted, "
                          "moved or renamed.",
                          "Do you wish to delete playlist: Lost"));
  EXPECT_THAT(p.Names(), ElementsAre("Lost"));
  // The page stays in its loading state, which holds back saving. Otherwise the edits below would
  // create a file for a playlist whose own could not be read.
  EXPECT_TRUE(p.Loading());
  p.ClickLoop(false);
  p.ChangeVolume("50");
  p.ValidateVolume();
  EXPECT_FALSE(fs::exists(lib_.library / "Lost" / "playlist.xml"));  // nothing saved
}

TEST_F(Page, LoopAndVolumeSaveAsTheBoxIsLeft) {
  lib_.Playlist("Calm",
                "<loop>true</loop><relativevolume>250</relativevolume>" + Tracks({"a.mp3"}));
  PlaylistsPageModel& p = Open();
  EXPECT_EQ(p.Volume(), "250");  // the length limit holds for typing only
  // Each row follows one text through both steps. The change step makes a whole number from 0 to
  // 999 of it: "-5" gives 5, "7.9" gives 7, "1e9" gives 999. Leaving the box then limits it to
  // 100, so 250 stays while it is edited and becomes 100 after.
  const struct {
    const char* typed;
    const char* changed;
    const char* left;
  } cases[] = {
      {.typed = "", .changed = "0", .left = "0"},
      {.typed = "-5", .changed = "5", .left = "5"},
      {.typed = "abc", .changed = "0", .left = "0"},
      {.typed = "7.9", .changed = "7", .left = "7"},
      {.typed = "250", .changed = "250", .left = "100"},
      {.typed = "1e9", .changed = "999", .left = "100"},
  };
  for (const auto& c : cases) {
    p.ChangeVolume(c.typed);
    EXPECT_EQ(p.Volume(), c.changed) << c.typed;
    p.ValidateVolume();
    EXPECT_EQ(p.Volume(), c.left) << c.typed;
    // The file opened had no encoding or rate. The save adds them from the settings, here the
    // values for options that are not set, and keeps the loop and the track list.
    EXPECT_EQ(lib_.FileText("Calm"),
              Saved(std::string("<loop>true</loop><relativevolume>") + c.left +
                    "</relativevolume><encoding>0</encoding><rate>1</rate>" + Tracks({"a.mp3"})))
        << c.typed;
  }
  // Changed while the page is open: the next save must already carry it, so the quality is read
  // from the settings at each save and not kept from the setup.
  lib_.SetOption("DeliveryType", "2");
  p.ClickLoop(false);
  EXPECT_EQ(lib_.FileText("Calm"),
            Saved("<loop>false</loop><relativevolume>100</relativevolume><encoding>1</encoding>"
                  "<rate>1</rate>" +
                  Tracks({"a.mp3"})));
}

// The box takes three characters of what is typed, then the change rule.
TEST_F(Page, TypingKeepsThreeCharactersOfTheVolume) {
  lib_.Playlist("Calm", Tracks({"a.mp3"}));
  PlaylistsPageModel& p = Open();
  const struct {
    const char* typed;
    const char* changed;
  } cases[] = {{"1234", "123"}, {"-2500", "25"}, {"99.9", "99"}, {"7", "7"}};
  for (const auto& c : cases) {
    p.TypeVolume(c.typed);
    EXPECT_EQ(p.Volume(), c.changed) << c.typed;
  }
}

TEST_F(Page, MovesTakeTheSelectedBlock) {
  lib_.Playlist("Calm", Tracks({"1", "2", "3", "4", "5"}));
  using enum MoveMode;
  const struct {
    MoveMode mode;
    // The two ends of the selection may come in either order. Rows 3 and 2 select the block "3",
    // "4", which kTop puts before "1", "2", "5".
    std::pair<int, int> select;  // Row, RowSel
    std::vector<std::string> after;
    std::pair<int, int> block;  // the selected rows after, lowest first
    // False for a step up from the first row or down from the last, where the move ends without a
    // save. kTop and kBottom save even when the block is already in place.
    bool saved = true;
  } cases[] = {
      {.mode = kTop, .select = {3, 2}, .after = {"3", "4", "1", "2", "5"}, .block = {0, 1}},
      {.mode = kTop, .select = {0, 1}, .after = {"1", "2", "3", "4", "5"}, .block = {0, 1}},
      {.mode = kUp, .select = {2, 3}, .after = {"1", "3", "4", "2", "5"}, .block = {1, 2}},
      {.mode = kUp,
       .select = {0, 0},
       .after = {"1", "2", "3", "4", "5"},
       .block = {0, 0},
       .saved = false},
      {.mode = kDown, .select = {1, 2}, .after = {"1", "4", "2", "3", "5"}, .block = {2, 3}},
      {.mode = kDown,
       .select = {4, 3},
       .after = {"1", "2", "3", "4", "5"},
       .block = {3, 4},
       .saved = false},
      {.mode = kBottom, .select = {0, 1}, .after = {"3", "4", "5", "1", "2"}, .block = {3, 4}},
      {.mode = kBottom, .select = {4, 4}, .after = {"1", "2", "3", "4", "5"}, .block = {4, 4}},
  };
  for (const auto& c : cases) {
    // Written anew for each case, since a move saves over it. This text has no rate element, so
    // finding one later proves that the page saved.
    lib_.Playlist("Calm", Tracks({"1", "2", "3", "4", "5"}));
    PlaylistsPageModel& p = Open();
    p.Select(c.select.first, c.select.second);
    p.Move(c.mode);
    EXPECT_EQ(Shown(p), c.after) << static_cast<int>(c.mode) << " " << c.select.first;
    // The block stays selected after the move, so the same button can be pressed again. Only its
    // lowest and highest rows are compared, not which end is the active one.
    EXPECT_EQ(std::min(p.Row(), p.RowSel()), c.block.first);
    EXPECT_EQ(std::max(p.Row(), p.RowSel()), c.block.second);
    std::string tracks;
    for (const auto& t : c.after) tracks += "<filename>" + t + "</filename>";
    EXPECT_EQ(lib_.FileText("Calm").find("<rate>") != std::string::npos, c.saved);
    if (c.saved) {
      EXPECT_THAT(lib_.FileText("Calm"), HasSubstr(tracks + "</playlist>"));
    }
  }
}

TEST_F(Page, MovesActOnlyInTheTrackColumn) {
  lib_.Playlist("Calm", Tracks({"1", "2"}));
  PlaylistsPageModel& p = Open();
  p.Select(1, 1);
  // The same move from the track column would put "2" first. With column 0 active the rows must
  // stay as they are.
  p.SetColumn(0);
  p.Move(MoveMode::kTop);
  EXPECT_THAT(Shown(p), ElementsAre("1", "2"));
}

TEST_F(Page, RemoveDeletesOnlyTheRowsOwnFilesInThePlaylist) {
  plx::TempDir outside;
  (void)plx::WriteFileAtomic(outside.path() / "passwd", "keep");
  // The rows are chosen by what Remove may do with each: two names alike up to the first dot, one
  // file listed twice, names that lead out of the folder, and an extension in upper case.
  lib_.Playlist("Calm", Tracks({"Jazz.Intro.mp3", "Jazz.Outro.mp3", "shared.wav", "shared.wav",
                                "..", "/etc/passwd", "../x", "Low.MP3"}));
  const fs::path f = lib_.library / "Calm";
  for (const char* n : {"Jazz.Intro.mp3", "Jazz.Intro.wav", "Jazz.Outro.mp3", "Jazz.Outro.wav",
                        "shared.wav", "shared.mp3", "Low.MP3", "Low.wav"})
    (void)plx::WriteFileAtomic(f / n, n);
  (void)plx::WriteFileAtomic(lib_.dir.path() / "x", "keep");
  PlaylistsPageModel& p = Open();
  // Row numbers below count the rows still left. This removal takes the first of eight, so
  // "Jazz.Outro.mp3" becomes row 0 and the two shared.wav rows become 1 and 2.
  p.Select(0, 0);  // Jazz.Intro.mp3 and its own WAV
  p.Remove();
  EXPECT_FALSE(fs::exists(f / "Jazz.Intro.mp3"));
  EXPECT_FALSE(fs::exists(f / "Jazz.Intro.wav"));
  EXPECT_TRUE(fs::exists(f / "Jazz.Outro.wav"));  // another track's companion
  p.Select(1, 1);  // one of two rows naming shared.wav: the file stays
  p.Remove();
  EXPECT_TRUE(fs::exists(f / "shared.wav"));
  // One shared.wav row is left, so its file goes now. The other three rows vanish from the list
  // without a file being deleted for them.
  p.Select(1, 4);  // shared.wav, "..", "/etc/passwd", "../x"
  p.Remove();
  EXPECT_FALSE(fs::exists(f / "shared.wav"));
  EXPECT_TRUE(fs::exists(f / "shared.mp3"));  // a WAV track's MP3 stays
  EXPECT_TRUE(fs::exists(lib_.dir.path() / "x"));
  // From inside the playlist's folder ".." is the library itself, so deleting by that name would
  // take all the playlists along.
  EXPECT_TRUE(fs::exists(lib_.library));
  EXPECT_THAT(Shown(p), ElementsAre("Jazz.Outro.mp3", "Low.MP3"));
  // The selection runs upwards here and covers both remaining rows.
  p.Select(1, 0);
  p.Remove();
  EXPECT_TRUE(fs::exists(f / "Low.wav"));  // an upper-case "MP3" keeps its WAV
  EXPECT_THAT(Shown(p), ElementsAre(""));
  EXPECT_EQ(lib_.FileText("Calm"),
            Saved("<loop>true</loop><relativevolume>0</relativevolume><encoding>0</encoding>"
                  "<rate>1</rate>"));
}

TEST_F(Page, ASaveThatFailsIsTold) {
  lib_.Playlist("Calm", Tracks({"a.mp3"}));
  PlaylistsPageModel& p = Open();
  fs::remove(lib_.library / "Calm" / "playlist.xml");
  // A folder under the file's name cannot be replaced by a file, so the write fails whatever
  // rights the test runs with.
  fs::create_directory(lib_.library / "Calm" / "playlist.xml");
  EXPECT_FALSE(p.SavePlaylist("Calm"));
  ASSERT_EQ(lib_.Messages().size(), 1u);
  EXPECT_THAT(lib_.Messages()[0], HasSubstr("The playlist Calm was not saved"));
}

TEST_F(Page, OkMarksEveryListedPlaylistForReencoding) {
  Open().WriteReencodeMarks();
  // The fallback "none" tells a mark that was never written from a stored value: an empty library
  // must leave no mark.
  EXPECT_TRUE(lib_.settings.GetSetting("Tessaly Plexivo", "Playlists", "Calm", "none") == "none");
  lib_.Playlist("Calm", "");
  lib_.Playlist("Drums", "");
  // Opened again because the earlier page read the library while it was empty. Each playlist
  // listed gets a mark under its own name.
  Open().WriteReencodeMarks();
  for (const char* n : {"Calm", "Drums"})
    EXPECT_EQ(lib_.settings.GetSetting("Tessaly Plexivo", "Playlists", n), "1") << n;
}

// The name is judged as typed, without trimming: spaces alone are told as blank, but a space
// before or after other text makes the name invalid. A dot is refused at the end and accepted
// inside, as in "Vol. 2".
TEST(PlaylistName, ChecksTheNameAsTyped) {
  const struct {
    const char* name;
    const char* told;  // "" accepted
  } cases[] = {
      {"   ", "Cannot be blank."},
      {"", "Cannot be blank."},
      {"a/b", "Invalid filename!"},
      {"a:b", "Invalid filename!"},
      {"x.", "Invalid filename!"},
      {" x", "Invalid filename!"},
      {"x ", "Invalid filename!"},
      {"..", "Invalid filename!"},
      {"a\"b", "Invalid filename!"},
      {"a\tb", "Invalid filename!"},
      {"Vol. 2", ""},
      {"Jazz & Blues", ""},
  };
  for (const auto& c : cases) {
    // A new prompter for each name, so the single message counted below belongs to this case
    // alone.
    plx::ScriptedPrompter prompter;
    PlaylistNameModel form(prompter, c.name);
    // Ok returns whether the name was accepted, and Choice reports the same afterwards, so a
    // refused name never counts as confirmed.
    EXPECT_EQ(form.Ok(), std::string(c.told).empty()) << c.name;
    EXPECT_EQ(form.Choice(), std::string(c.told).empty()) << c.name;
    if (*c.told) {
      ASSERT_EQ(prompter.Questions().size(), 1u) << c.name;
      EXPECT_EQ(prompter.Questions()[0].text, c.told);
      EXPECT_EQ(prompter.Questions()[0].caption, "Tessaly Plexivo");
    }
    // The text stays as typed even after a refusal, so the author can correct it instead of
    // starting again.
    EXPECT_EQ(form.Text(), c.name);
  }
}

}  // namespace
}  // namespace authoring::narration::playlists::testing
