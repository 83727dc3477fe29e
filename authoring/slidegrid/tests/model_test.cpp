/*
 * Drives the slide grid model without a window: a GridWorld builds a deck and a library in a
 * temporary folder, a model is made over them, and results are read from its rows, its slide
 * records, the deck's tags or the scripted prompter's questions. Edits change the model first and
 * reach the tags on a save, so tag checks come after one. RowOfSlide and Slide count slides from
 * 0, while the tag helper and the number cells count from 1. Settings, library folders and faults
 * meant for the first reading must be in place before the grid is made.
 */
#include "authoring/slidegrid/model.h"

#include <gtest/gtest.h>

#include <functional>

#include "authoring/slidegrid/tests/grid_world.h"
#include "platform/base/names.h"

namespace slidegrid {
namespace {

using testing::GridWorld;
using testing::Layout;
using testing::SlideSpec;
using Strings = std::vector<std::string>;

// Takes the slide's index from 0, and looks the row up afresh because a view or a command may have
// moved it.
const Row& RowOf(const SlideGridModel& g, int slide) { return g.RowAt(g.RowOfSlide(slide)); }

// ---- rows ------------------------------------------------------------------------

// A slide's tags and what its row shows; a field left out is what a plain
// one-slide deck shows.
struct RowCase {
  const char* name;
  SlideSpec slide;
  // Has no default of its own: left out it would be the empty string, which no case expects, so
  // each case must state it.
  std::string navCell;
  std::string levelCell = "1";
  std::string viewCell = "";
  std::string presenterCell = "";
  std::string advanceCell = "Automatically";
  std::string code = "0";
  std::string webFlag = "0";
  std::string flashFlag = "0";
  // The level as stored, apart from the cell: a hidden slide shows "-" in levelCell but keeps its
  // level 2 here.
  std::string level = "1";  // NavLevels
};

// Flags count only as exactly "1": a pause or hide of "yes" and a view mode of " 1" read as not
// set. Levels must be whole numbers from 1 up; abc, 0, -2, 2.5 and 1e9 all show as level 1, while
// 99 is cut to 3, the number of slides. The indent is four blanks for each level below the first,
// so level 3 gets eight.
TEST(SlideGridRows, EachSlideRowReadsItsTagsAsTheGridShowsThem) {
  const std::vector<RowCase> cases = {
      {.name = "plain", .slide = {"Intro", {}}, .navCell = "Intro"},
      {.name = "pause 1",
       .slide = {"", {{"TESSALY_SLIDE_PAUSE", "1"}}},
       .navCell = "Slide 1",
       .advanceCell = "By User"},
      {.name = "pause yes", .slide = {"", {{"TESSALY_SLIDE_PAUSE", "yes"}}}, .navCell = "Slide 1"},
      {.name = "level 3, indent 4",
       .slide = {"T", {{"TESSALY_NAV_LEVEL", "3"}}},
       .navCell = "        T",
       .levelCell = "3",
       .level = "3"},
      {.name = "level abc", .slide = {"T", {{"TESSALY_NAV_LEVEL", "abc"}}}, .navCell = "T"},
      {.name = "level 0", .slide = {"T", {{"TESSALY_NAV_LEVEL", "0"}}}, .navCell = "T"},
      {.name = "level -2", .slide = {"T", {{"TESSALY_NAV_LEVEL", "-2"}}}, .navCell = "T"},
      {.name = "level 2.5", .slide = {"T", {{"TESSALY_NAV_LEVEL", "2.5"}}}, .navCell = "T"},
      {.name = "level 1e9: at most the slide count",
       .slide = {"T", {{"TESSALY_NAV_LEVEL", "1e9"}}},
       .navCell = "T"},
      {.name = "level 99: at most the slide count (3)",
       .slide = {"T", {{"TESSALY_NAV_LEVEL", "99"}}},
       .navCell = "        T",
       .levelCell = "3",
       .level = "3"},
      {.name = "view 1",
       .slide = {"T", {{"TESSALY_VIEW_MODE", "1"}}},
       .navCell = "T",
       .viewCell = "No sidebar"},
      {.name = "view blank 1", .slide = {"T", {{"TESSALY_VIEW_MODE", " 1"}}}, .navCell = "T"},
      {.name = "hidden",
       .slide = {"T", {{"TESSALY_HIDE_SLIDE", "1"}, {"TESSALY_NAV_LEVEL", "2"}}},
       .navCell = "-",
       .levelCell = "-",
       .level = "2"},
      {.name = "hide yes shows", .slide = {"T", {{"TESSALY_HIDE_SLIDE", "yes"}}}, .navCell = "T"},
      {.name = "known card",
       .slide = {"T", {{"TESSALY_SLIDE_PRESENTER_GUID", "G1"}, {"TESSALY_SLIDE_PRESENTER", "Old"}}},
       .navCell = "T",
       .presenterCell = "Ann"},
      {.name = "unknown card keeps its name",
       .slide = {"T",
                 {{"TESSALY_SLIDE_PRESENTER_GUID", "GONE"}, {"TESSALY_SLIDE_PRESENTER", "Old"}}},
       .navCell = "T",
       .presenterCell = "Old"},
      {.name = "a GUID that climbs keeps its name",
       .slide = {"T", {{"TESSALY_SLIDE_PRESENTER_GUID", "../x"}, {"TESSALY_SLIDE_PRESENTER", "X"}}},
       .navCell = "T",
       .presenterCell = "X"},
      {.name = "name without GUID shows none",
       .slide = {"T", {{"TESSALY_SLIDE_PRESENTER", "Old"}}},
       .navCell = "T"},
      {.name = "flash and web object: web object",
       .slide = {"", {}, {"OVERRIDE_SWF", "OVERRIDE_WO"}},
       .navCell = "Slide 1",
       .code = "2",
       .webFlag = "1",
       .flashFlag = "1"},
      {.name = "flash",
       .slide = {"", {}, {"OVERRIDE_SWF"}},
       .navCell = "Slide 1",
       .code = "1",
       .flashFlag = "1"},
      {.name = "no shapes: flags empty",
       .slide = {"", {}, {}, true},
       .navCell = "Slide 1",
       .webFlag = "",
       .flashFlag = ""},
      {.name = "quiz", .slide = {"", {{"OVERRIDE_EX", "YES"}}}, .navCell = "Slide 1", .code = "4"},
      {.name = "game over quiz",
       .slide = {"", {{"OVERRIDE_EX", "YES"}, {"OVERRIDE", "INTERACTION"}}},
       .navCell = "Slide 1",
       .code = "3"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps one case's tags and cards from reaching the next.
    GridWorld w;
    // The card's name differs from the "Old" in the tags, which shows that a known GUID takes its
    // name from the library and an unknown one from the tag.
    w.Card("ann", "Ann", "G1");
    // The two plain slides after the tested one raise the level cap to 3; in a one-slide deck the
    // level 3 case could not be told from level 1.
    w.Deck({c.slide, {}, {}});
    auto g = w.Grid();
    const Row& r = RowOf(*g, 0);
    EXPECT_EQ(r.cells[kNavTitleCol], c.navCell);
    EXPECT_EQ(r.cells[kLevelCol], c.levelCell);
    EXPECT_EQ(r.cells[kViewModeCol], c.viewCell);
    EXPECT_EQ(r.cells[kPresenterCol], c.presenterCell);
    EXPECT_EQ(r.cells[kAdvanceCol], c.advanceCell);
    EXPECT_EQ(r.cells[kObjectCodeCol], c.code);
    EXPECT_EQ(r.cells[kWebObjectFlagCol], c.webFlag);
    EXPECT_EQ(r.cells[kFlashFlagCol], c.flashFlag);
    EXPECT_EQ(g->Slide(0).navLevel, c.level);
    EXPECT_EQ(r.cells[kMarkCol], kSlideMark);
    EXPECT_EQ(r.cells[kNumberCol], "1");
  }
}

// A vertical tab is the line break inside a PowerPoint title. It is dropped without a blank in its
// place, so "Line\vbreak" reads "Linebreak".
TEST(SlideGridRows, TitlesLabelsAndVerticalTabs) {
  GridWorld w;
  w.Deck({{"Line\vbreak", {{"TESSALY_TITLE_TAG", "Nav\vTitle"}}},
          {"", {}},
          {"T", {{"TESSALY_TITLE_TAG", "Slide 3"}}}});
  w.deck->Tags().Add("PUBLISH_TITLE", "Course");
  auto g = w.Grid();
  EXPECT_EQ(RowOf(*g, 0).cells[kSlideTitleCol], "Linebreak");
  EXPECT_EQ(g->Slide(0).navTitle, "NavTitle");
  // A slide without a title shows the marker in its title cell, but its navigation title falls
  // back to "Slide 2", built from its number.
  EXPECT_EQ(RowOf(*g, 1).cells[kSlideTitleCol], "[No Title]");
  EXPECT_EQ(g->Slide(1).navTitle, "Slide 2");
  EXPECT_EQ(g->Slide(2).navTitle, "T") << "a tag of exactly Slide N is no title of the author's";
  EXPECT_EQ(g->PresentationTitle(), "Course");
  EXPECT_EQ(g->TotalSlides(), "3 Slides");
}

TEST(SlideGridRows, NoSlidesTellsTheAuthorAndLeavesOneBlankRow) {
  GridWorld w;
  w.Deck(0);
  auto g = w.Grid();
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "No slides in the presentation.");
  ASSERT_EQ(g->RowCount(), 1);
  EXPECT_EQ(g->RowAt(0).kind, Row::Kind::kBlank);
  EXPECT_EQ(g->TotalSlides(), "0 Slides");
  EXPECT_FALSE(g->OpenEditor(0, kNavTitleCol, true));
  // Saving an empty deck still succeeds and writes the deck's counts as "0" rather than leaving
  // the tags out.
  ASSERT_TRUE(g->Save().Ok());
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_COUNT"), "0");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PRESENTER_SLIDE_LEVEL"), "0");
}

TEST(SlideGridRows, ASlideWhoseTagsFailShowsItsDefaults) {
  GridWorld w;
  w.Deck({{"", {{"TESSALY_SLIDE_PAUSE", "1"}, {"TESSALY_NAV_LEVEL", "2"}}},
          {"", {{"TESSALY_SLIDE_PAUSE", "1"}}}});
  // The fault must be set before the grid is made, because the tags are read then. It hits the
  // first slide alone, so the second one's "By User" proves that reading goes on after a failure.
  w.app->Faults().Fail("Slide.Tags", w.deck->Slides().Item(1).get());
  auto g = w.Grid();
  EXPECT_EQ(RowOf(*g, 0).cells[kAdvanceCol], "Automatically");
  EXPECT_EQ(g->Slide(0).navLevel, "1");
  EXPECT_EQ(RowOf(*g, 1).cells[kAdvanceCol], "By User");
}

TEST(SlideGridRows, IndentLevelSpaceIsAWidthOfNoMoreThanSixteenBlanks) {
  // Both ends, 0 and 16, are accepted. 17 falls back to the default 4 instead of being cut to 16,
  // as do negative values and text that is no plain whole number.
  const std::vector<std::pair<std::string, int>> cases = {
      {"4", 4}, {"0", 0}, {"16", 16}, {"17", 4}, {"-4", 4}, {"abc", 4}, {"1e9", 4}, {"2.5", 4}};
  for (const auto& [setting, width] : cases) {
    GridWorld w;
    w.Setting("IndentLevelSpace", setting);
    // Level 2 is indented by exactly one width. The second slide is needed because levels are
    // capped at the slide count: alone, the first slide would show level 1 and no indent.
    w.Deck({{"T", {{"TESSALY_NAV_LEVEL", "2"}}}, {}});
    auto g = w.Grid();
    EXPECT_EQ(g->IndentLevelSpace(), width) << setting;
    EXPECT_EQ(RowOf(*g, 0).cells[kNavTitleCol], std::string(width, ' ') + "T") << setting;
  }
}

// ---- lists ----------------------------------------------------------------------------

TEST(SlideGridLists, CardsAndPlaylistsByFolderNameInAnyCase) {
  GridWorld w;
  w.Card("bob", "Bob", "G2");
  w.Card("Ann", "Ann", "G1");
  w.Card("ann2", "Ann", "G3");  // the same name twice: both listed
  w.Card("nocard-folder", "", "");
  // WriteCard has just made this file; removing it leaves a folder without a card, which must not
  // be listed.
  std::filesystem::remove(w.presenters / "nocard-folder" / "PresenterInfo.xml");
  w.Playlist("beat");
  w.Playlist("Ambient");
  std::ofstream(w.playlists / "stray.txt") << "x";
  w.Deck(1);
  auto g = w.Grid();
  // The empty first entry stands for no presenter and shifts the cards by one. Names and GUIDs run
  // in parallel, so an index into one list serves the other: G3 is at 2 in both, and tells the two
  // Anns apart.
  EXPECT_EQ(g->PresenterNames(), (Strings{"", "Ann", "Ann", "Bob"}));
  EXPECT_EQ(g->PresenterGuids(), (Strings{"", "G1", "G3", "G2"}));
  EXPECT_EQ(g->PlaylistNames(), (Strings{"", "Ambient", "beat"}));
  EXPECT_EQ(g->GetGUIDIndex("G3"), 2);
  EXPECT_EQ(g->GetGUIDIndex("g3"), -1) << "exact comparison";
  EXPECT_EQ(g->GetPresenterName(""), "");
  // An unknown GUID gives the text "-1", while the empty GUID gives an empty name, so a caller has
  // to tell "-1" from a real name before showing it.
  EXPECT_EQ(g->GetPresenterName("nope"), "-1");
}

TEST(SlideGridLists, AMissingLibraryLeavesTheEmptyEntriesAndAFailingOneIsTold) {
  GridWorld w;
  w.Deck(1);
  SlideGridServices missing = w.MakeServices();
  // A folder that does not exist counts as an empty library: both lists keep their empty entry and
  // the author is not asked anything.
  missing.library.addInFolder = [&] { return w.dir.path() / "none"; };
  SlideGridModel quiet(missing);
  EXPECT_EQ(quiet.PresenterNames(), Strings{""});
  EXPECT_EQ(quiet.PlaylistNames(), Strings{""});
  EXPECT_TRUE(w.prompter.Questions().empty());

  SlideGridServices failing = w.MakeServices();
  // The return type is spelled out because a lambda that only throws would otherwise be deduced to
  // return void.
  failing.library.addInFolder = []() -> std::filesystem::path {
    throw std::runtime_error("Path not found");
  };
  SlideGridModel g(failing);
  EXPECT_EQ(g.PresenterNames(), Strings{""});
  EXPECT_EQ(g.PlaylistNames(), Strings{""});
  // Both lists come back without entries from the library, yet the author sees one message and not
  // one for each list.
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "Path not found");
}

// ---- Save -----------------------------------------------------------------------------

TEST(SlideGridSave, PlaylistsAreNumberedInOrderOfFirstUseWithoutRegardToCase) {
  // B is used first and gets id 0, Music gets 1, "music" matches it and shares 1, " A " is trimmed
  // and gets 2, and a slide without a playlist gets -1. Ids count from 0 but the deck's tags from
  // 1, so id 1 belongs to PRESENTATION_PLAYLIST_2.
  GridWorld w;
  w.Deck({{"", {{"TESSALY_PLAYLIST", "B"}}},
          {"", {{"TESSALY_PLAYLIST", "Music"}}},
          {"", {{"TESSALY_PLAYLIST", "music"}}},
          {"", {{"TESSALY_PLAYLIST", " A "}}},
          {"", {}}});
  // Stands above the three numbers this save will write. It survives, so a reader must go by the
  // count and not by which tags exist.
  w.deck->Tags().Add("PRESENTATION_PLAYLIST_5", "old");
  auto g = w.Grid();
  ASSERT_TRUE(g->Save().Ok());
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_COUNT"), "3");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_1"), "B");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_2"), "Music");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_3"), "A");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_5"), "old") << "higher numbers are left";
  const Strings ids = {w.Tag(1, "TESSALY_PLAYLIST_ID"), w.Tag(2, "TESSALY_PLAYLIST_ID"),
                       w.Tag(3, "TESSALY_PLAYLIST_ID"), w.Tag(4, "TESSALY_PLAYLIST_ID"),
                       w.Tag(5, "TESSALY_PLAYLIST_ID")};
  EXPECT_EQ(ids, (Strings{"0", "1", "1", "2", "-1"}));
  EXPECT_EQ(w.Tag(3, "TESSALY_PLAYLIST"), "music") << "each slide keeps its own spelling";
  EXPECT_EQ(w.Tag(4, "TESSALY_PLAYLIST"), "A");
}

TEST(SlideGridSave, ThreePlaylistsDownToOneLeavesTheOldNumbers) {
  GridWorld w;
  w.Playlist("One");
  w.Deck({{"", {{"TESSALY_PLAYLIST", "One"}}},
          {"", {{"TESSALY_PLAYLIST", "Two"}}},
          {"", {{"TESSALY_PLAYLIST", "Three"}}}});
  // This grid is gone after the statement; the next one reads its state from the tags just saved.
  ASSERT_TRUE(w.Grid()->Save().Ok());
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_COUNT"), "3");
  auto g = w.Grid();
  // Item 1 is "One" because it is the only playlist folder and item 0 is the empty entry. In the
  // plain view rows 0 to 2 are the three slides.
  g->RunCommand(Command::kPlaylist, 1, 0, 2);  // "One" for every slide
  ASSERT_TRUE(g->Save().Ok());
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_COUNT"), "1");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_1"), "One");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_2"), "Two");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PLAYLIST_3"), "Three");
}

TEST(SlideGridSave, EveryPropertyIsWrittenTrimmedAndTheDeckMarkedChanged) {
  GridWorld w;
  w.Card("ann", "Ann", "G1");
  // The blank in " 1" is trimmed on saving, although the grid shows such a view mode as unset.
  // Slide 2 carries a GUID without a name, so the "Ann" found after the save can only come from
  // the card.
  w.Deck({{"T",
           {{"TESSALY_VIEW_MODE", " 1"}, {"TESSALY_HIDE_SLIDE", "1"}, {"TESSALY_NAV_LEVEL", "2"}}},
          {"", {{"TESSALY_SLIDE_PAUSE", "yes"}, {"TESSALY_SLIDE_PRESENTER_GUID", "G1"}}}});
  auto g = w.Grid();
  // Making the grid must leave the deck unchanged; without this check the EXPECT_FALSE after the
  // save would prove nothing.
  ASSERT_TRUE(w.deck->Saved());
  ASSERT_TRUE(g->Save().Ok());
  EXPECT_FALSE(w.deck->Saved());
  EXPECT_FALSE(g->IsDirty());
  EXPECT_EQ(w.Tag(1, "TESSALY_VIEW_MODE"), "1");
  EXPECT_EQ(w.Tag(1, "TESSALY_HIDE_SLIDE"), "1");
  EXPECT_EQ(w.Tag(1, "TESSALY_NAV_LEVEL"), "2") << "a hidden slide keeps its level";
  EXPECT_EQ(w.Tag(1, "TESSALY_TITLE_TAG"), "") << "an unchanged title writes no tag";
  EXPECT_EQ(w.Tag(1, "TESSALY_SLIDE_PAUSE"), "0");
  // The tag held "yes", which reads as automatic, so the save replaces it with "0".
  EXPECT_EQ(w.Tag(2, "TESSALY_SLIDE_PAUSE"), "0");
  EXPECT_EQ(w.Tag(2, "TESSALY_SLIDE_PRESENTER"), "Ann");
  EXPECT_EQ(w.Tag(2, "TESSALY_SLIDE_PRESENTER_GUID"), "G1");
  EXPECT_EQ(w.Tag(1, "TESSALY_PLAYLIST_ID"), "-1");
  EXPECT_EQ(w.DeckTag("PRESENTATION_PRESENTER_SLIDE_LEVEL"), "1");
}

TEST(SlideGridSave, TitleRules) {
  GridWorld w;
  w.Deck({{"Intro", {{"TESSALY_TITLE_TAG", "Custom"}}},  // edited to "Slide 1"
          {"Body", {{"TESSALY_TITLE_TAG", "Custom"}}},   // edited back to its title text
          {"", {}},                                      // untouched, opened and left
          {"   Spaced", {{"TESSALY_TITLE_TAG", "  two blanks"}}}});
  auto g = w.Grid();
  // ASSERT_TRUE returns from the lambda alone: a failed edit is recorded, but the test itself goes
  // on.
  auto edit = [&](int slide, const std::string& text) {
    auto e = g->OpenEditor(g->RowOfSlide(slide), kNavTitleCol, true);
    ASSERT_TRUE(e);
    ASSERT_TRUE(g->CommitTitle(*e, text));
  };
  edit(0, "Slide 1");
  edit(1, "Body");
  auto e = g->OpenEditor(g->RowOfSlide(3), kNavTitleCol, true);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->text, "  two blanks") << "the title as stored, not trimmed";
  ASSERT_TRUE(g->CommitTitle(*e, e->text));
  EXPECT_TRUE(g->IsDirty()) << "leaving an opened title marks the grid changed";
  ASSERT_TRUE(g->Save().Ok());
  EXPECT_EQ(w.Tag(1, "TESSALY_TITLE_TAG"), "Slide 1") << "written, so the old title goes";
  // A tag of exactly "Slide 1" is read as no title of the author's, so the lookup falls back to
  // the slide's title text. Typing the default label thus works as a reset.
  EXPECT_EQ(ppt::GetSlideNavTitle(*w.deck->Slides().Item(1)), "Intro");
  // The text equals the slide's own title but is written all the same, because the tag still held
  // "Custom".
  EXPECT_EQ(w.Tag(2, "TESSALY_TITLE_TAG"), "Body");
  EXPECT_EQ(w.Tag(3, "TESSALY_TITLE_TAG"), "");
  EXPECT_EQ(w.Tag(4, "TESSALY_TITLE_TAG"), "  two blanks") << "its blanks are kept";
}

TEST(SlideGridSave, FailedWritesAreNamedTheGridStaysDirtyAndTheCloseIsCancelled) {
  GridWorld w;
  w.Deck(3);
  auto g = w.Grid();
  g->RunCommand(Command::kAdvance, 1, 0, 2);
  // Edits do not touch the tags, so the fault can be set after the command and is met on saving.
  // It strikes the second slide's tags alone, leaving slides 1 and 3 writable.
  w.app->Faults().Fail("Tags.Add", &w.deck->Slides().Item(2)->Tags());
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kStayOpen);
  EXPECT_TRUE(g->IsDirty());
  ASSERT_EQ(w.prompter.Questions().size(), 2u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "Do you wish to save changes?");
  EXPECT_NE(w.prompter.Questions()[1].text.find("slide 2: TESSALY_SLIDE_PAUSE"), std::string::npos)
      << w.prompter.Questions()[1].text;
  EXPECT_EQ(w.prompter.Questions()[1].text.find("slide 1:"), std::string::npos);
  EXPECT_EQ(w.Tag(1, "TESSALY_SLIDE_PAUSE"), "1") << "what could be written was";
  // A save that fails in part still marks the deck changed, because slide 1's tag has already been
  // written.
  EXPECT_FALSE(w.deck->Saved());
  w.app->Faults().Clear();
  // The grid kept its edits when the save failed, so once the fault is cleared a second save
  // completes them without the command being run again.
  EXPECT_TRUE(g->SaveAndTell());
  EXPECT_EQ(w.Tag(2, "TESSALY_SLIDE_PAUSE"), "1");
  EXPECT_FALSE(g->IsDirty());
}

TEST(SlideGridSave, CloseQuestionAnswers) {
  GridWorld w;
  w.Deck(2);
  {
    auto g = w.Grid();
    EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kClose) << "nothing changed: no question";
    EXPECT_TRUE(w.prompter.Questions().empty());
    g->ToggleHide(0);
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
    EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kStayOpen);
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    // No allows the close and writes nothing, but the grid still holds the toggle. That is why a
    // later question answered with Yes can save it.
    EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kClose);
    EXPECT_EQ(w.Tag(1, "TESSALY_HIDE_SLIDE"), "");
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
    EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kClose);
    EXPECT_EQ(w.Tag(1, "TESSALY_HIDE_SLIDE"), "1");
  }
  auto g = w.Grid();
  g->ToggleHide(1);
  // Cancel settles the matter beforehand: the close is allowed though slide 2 was toggled, and no
  // answer is queued for a question.
  g->Cancel();
  EXPECT_EQ(g->CloseQuestion(), CloseAnswer::kClose);
}

// ---- views ----------------------------------------------------------------------------

// Six slides: types, view modes, presenters, playlists, advance modes.
void SixSlides(GridWorld& w) {
  // The first slide has bob and Music, later ones Ann and Audio Playlist, so a view sorted by name
  // can be told from one that goes by first use.
  w.Card("ann", "Ann", "G1");
  w.Card("bob", "bob", "G2");
  w.Deck({{"", {{"TESSALY_SLIDE_PRESENTER_GUID", "G2"}, {"TESSALY_PLAYLIST", "Music"}}},
          {"",
           {{"OVERRIDE", "INTERACTION"}, {"TESSALY_VIEW_MODE", "2"}, {"TESSALY_SLIDE_PAUSE", "1"}}},
          {"", {{"OVERRIDE_EX", "YES"}, {"TESSALY_SLIDE_PRESENTER_GUID", "G1"}}},
          {"", {}, {"OVERRIDE_SWF"}},
          {"", {{"TESSALY_VIEW_MODE", "0"}, {"TESSALY_PLAYLIST", "Audio Playlist"}}},
          {"", {{"TESSALY_SLIDE_PAUSE", "1"}, {"TESSALY_SLIDE_PRESENTER_GUID", "G1"}}}});
}

TEST(SlideGridViews, EachViewSortsAndHeadsItsGroups) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  EXPECT_EQ(g->CurrentView(), 0);
  EXPECT_EQ(Layout(*g), (Strings{"1", "2", "3", "4", "5", "6"}));
  // Slides without a value lead the view mode, presenter and playlist views. View modes are
  // ordered by their text and not their code, so "Slide only" (2) stands before "Standard" (0).
  const std::vector<std::pair<int, Strings>> views = {
      {kByType,
       {"[No objects]", "1", "5", "6", "[Flash movies]", "4", "[Interactions]", "2",
        "[Examora Quizzes]", "3"}},
      {kByViewMode, {"[Default]", "1", "3", "4", "6", "[Slide only]", "2", "[Standard]", "5"}},
      {kByPresenter,
       {"[Presenter: Default]", "2", "4", "5", "[Presenter: Ann]", "3", "6", "[Presenter: bob]",
        "1"}},
      {kByPlaylist,
       {"[Playlist: None]", "2", "3", "4", "6", "[Playlist: Audio Playlist]", "5",
        "[Playlist: Music]", "1"}},
      {kByAdvance, {"[Automatic]", "1", "3", "4", "5", "[By User]", "2", "6"}},
  };
  for (const auto& [view, layout] : views) {
    g->SelectView(view);  // from the slide order each time
    EXPECT_EQ(Layout(*g), layout) << view;
    EXPECT_EQ(g->Merged(), view != 0);
    // The mark column carries the fold glyph of group rows, so it has a width in the grouped views
    // and none in the plain one.
    EXPECT_EQ(g->ColumnWidth(kMarkCol), view == 0 ? 0 : 300);
    // The next view sorts the order it finds, so the slide order is restored first.
    if (view != 0) g->SelectView(0);
  }
  EXPECT_EQ(g->ColumnWidth(kNumberCol), 300);
  EXPECT_EQ(g->ColumnWidth(kLevelCol), 650);
  // A group keeps the order the view before left its slides in (a stable sort).
  g->SelectView(kByType);  // 1 5 6 4 2 3
  // From 1 5 6 4 2 3 the automatic slides keep the order 1 5 4 3 and the others 6 2. Sorted from
  // slide order they would read 1 3 4 5 and 2 6.
  g->SelectView(kByAdvance);
  EXPECT_EQ(Layout(*g), (Strings{"[Automatic]", "1", "5", "4", "3", "[By User]", "6", "2"}));
}

// The view by mode leaves these two widths alone, so they depend on the path taken: 300 and 650
// coming from the slide number view, 0 and 0 coming from the presenter view.
TEST(SlideGridViews, ChangeViewToKeepsTheNumberAndLevelColumnsAsTheViewBeforeLeftThem) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  g->SelectView(kByViewMode);
  EXPECT_EQ(g->ColumnWidth(kNumberCol), 300) << "after slide number";
  EXPECT_EQ(g->ColumnWidth(kLevelCol), 650);
  g->SelectView(kByPresenter);
  g->SelectView(kByViewMode);
  EXPECT_EQ(g->ColumnWidth(kNumberCol), 0) << "after presenter";
  EXPECT_EQ(g->ColumnWidth(kLevelCol), 0);
}

TEST(SlideGridViews, TheSameViewAgainReversesItsOrder) {
  GridWorld w;
  // Twelve slides show that numbers are compared as numbers: as text, 10 to 12 would sort between
  // 1 and 2.
  w.Deck(12);
  auto g = w.Grid();
  // The grid opens in view 0, so even this first call counts as choosing the same view again and
  // reverses it.
  g->SelectView(0);
  EXPECT_EQ(Layout(*g), (Strings{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  g->SelectView(0);
  EXPECT_EQ(Layout(*g).front(), "1");
  g->SelectView(9);  // no such view: nothing changes
  EXPECT_EQ(g->CurrentView(), 0);
}

TEST(SlideGridViews, FoldingHidesAGroupAndAnyViewUnfoldsIt) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  g->SelectView(kByAdvance);  // [Automatic] 1 3 4 5 [By User] 2 6
  g->ToggleGroup(0);
  EXPECT_EQ(g->RowAt(0).glyph, Picture::kPlus);
  for (int r = 1; r <= 4; ++r) {
    // Folded rows stay in the grid with no height, so the row count and the indexes of later rows
    // do not change. Their pictures are taken away as well.
    EXPECT_EQ(g->RowAt(r).height, 0);
    EXPECT_EQ(g->RowAt(r).typePicture, Picture::kNone);
  }
  EXPECT_EQ(g->RowAt(6).height, kRowHeight) << "the next group stays";
  g->ToggleGroup(2);  // a slide row: nothing
  g->ToggleGroup(0);
  EXPECT_EQ(g->RowAt(4).height, kRowHeight);
  // Row 3 holds slide 4, whose OVERRIDE_SWF shape brings the flash picture back when the group
  // unfolds.
  EXPECT_EQ(g->RowAt(3).typePicture, Picture::kFlash);
  // Row 5 heads [By User]; it is left folded so that the change of view has something to unfold.
  g->ToggleGroup(5);
  g->SelectView(kByType);
  for (int r = 0; r < g->RowCount(); ++r) EXPECT_EQ(g->RowAt(r).height, kRowHeight);
}

// Every act that changes what the grid shows tells the view once; an act
// the grid refuses tells nothing. Each row: the act, then the notices
// counted since the grid was made.
TEST(SlideGridViews, EveryChangeIsToldOnceAndARefusalNotAtAll) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  int told = 0;
  // Hooked up after the grid is made, so notices sent while it was being built are not counted.
  g->changed = [&] { ++told; };
  // The acts share one grid and build on each other, and the counts are running totals. Moving or
  // adding a row means adjusting the totals after it.
  const struct {
    const char* act;
    std::function<void()> run;
    int told;
  } acts[] = {
      {"a view outside 0..5", [&] { g->SelectView(kViewCount); }, 0},
      {"the view by advance", [&] { g->SelectView(kByAdvance); }, 1},
      {"a fold", [&] { g->ToggleGroup(0); }, 2},
      {"a fold on a slide row", [&] { g->ToggleGroup(1); }, 2},
      {"a title",
       [&] {
         const auto e = g->OpenEditor(g->RowOfSlide(2), kNavTitleCol, true);
         ASSERT_TRUE(e);
         EXPECT_TRUE(g->CommitTitle(*e, "Intro"));
       },
       3},
      {"a regrouping advance",
       [&] {
         const auto e = g->OpenEditor(g->RowOfSlide(5), kAdvanceCol, true);
         ASSERT_TRUE(e);
         EXPECT_TRUE(g->CommitItem(*e, 0));
       },
       4},
      {"a suppressed commit",
       [&] {
         const auto e = g->OpenEditor(g->RowOfSlide(5), kAdvanceCol, true);
         ASSERT_TRUE(e);
         // The guard lasts until the lambda ends, so item 1, otherwise a valid choice, is refused
         // and the total stays at 4.
         SlideGridModel::SuppressCommits quiet(*g);
         EXPECT_FALSE(g->CommitItem(*e, 1));
       },
       4},
      {"a menu command", [&] { g->RunCommand(Command::kPlaylist, 0, 1, 1); }, 5},
      {"a menu item outside the list", [&] { g->RunCommand(Command::kAdvance, 2, 1, 1); }, 5},
      {"hiding", [&] { g->ToggleHide(g->RowOfSlide(3)); }, 6},
      {"widths", [&] { g->ResizeColumns(20000, 7000); }, 7},
      {"the same widths", [&] { g->ResizeColumns(20000, 7000); }, 7},
      {"a window too narrow to size columns", [&] { g->ResizeColumns(9000, 7000); }, 7},
  };
  for (const auto& a : acts) {
    a.run();
    EXPECT_EQ(told, a.told) << a.act;
  }
}

TEST(SlideGridViews, TheStoredViewIsShownAtCreation) {
  for (const auto& [stored, view] : std::vector<std::pair<std::string, int>>{
           {"3", 3}, {"5", 5}, {"9", 0}, {"x", 0}, {"-1", 0}, {"", 0}}) {
    GridWorld w;
    // Stored before the deck and grid are built, since the view is read when the grid is made.
    // Values outside 0 to 5 and text that is no number give the plain view.
    w.Setting("SlideGridView", stored);
    SixSlides(w);
    EXPECT_EQ(w.Grid()->CurrentView(), view) << stored;
  }
}

// ---- menu commands ----------------------------------------------------------------------

TEST(SlideGridMenu, AGroupRowAppliesToItsWholeGroupAndRegroups) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  g->SelectView(kByAdvance);  // [Automatic] 1 3 4 5 [By User] 2 6
  // Row 0 is the [Automatic] header, so the command reaches slides 1, 3, 4 and 5. With no
  // automatic slide left that group disappears, and the slides stand in slide order under the one
  // header.
  g->RunCommand(Command::kAdvance, 1, 0, 0);
  EXPECT_EQ(Layout(*g), (Strings{"[By User]", "1", "2", "3", "4", "5", "6"}));
  for (int s = 0; s < 6; ++s) {
    // The advance mode is held in three places, the shown text, the code cell and the slide's
    // record, and all of them must agree after a command.
    EXPECT_EQ(RowOf(*g, s).cells[kAdvanceCol], "By User");
    EXPECT_EQ(RowOf(*g, s).cells[kAdvanceCodeCol], "1");
    EXPECT_EQ(g->Slide(s).advance, 1);
  }
  EXPECT_TRUE(g->IsDirty());
}

TEST(SlideGridMenu, ASelectionAcrossGroupsChangesTheSelectedSlidesAndWholeGroupsInside) {
  GridWorld w;
  w.Playlist("Jazz");
  SixSlides(w);
  auto g = w.Grid();
  // Counted from 0, rows 3 to 6 are slide 4, slide 6, the [Slide only] header and slide 2. Those
  // slides get Jazz, while slide 5 lies outside the range and keeps its Audio Playlist.
  g->SelectView(kByViewMode);                  // [Default] 1 3 4 6 [Slide only] 2 [Standard] 5
  g->RunCommand(Command::kPlaylist, 1, 3, 6);  // 4 6 [Slide only] 2 [Standard]
  Strings lists;
  for (int s = 0; s < 6; ++s) lists.push_back(g->Slide(s).playlistName);
  EXPECT_EQ(lists, (Strings{"Music", "Jazz", "", "Jazz", "Audio Playlist", "Jazz"}));
  EXPECT_EQ(g->CurrentView(), kByViewMode) << "not grouped by playlist: no regroup";
}

TEST(SlideGridMenu, ViewModePresenterAndClearItems) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  g->SelectView(kByPresenter);
  const int bob = g->RowOfSlide(0);
  // The item is an index into the presenter list with its empty first entry, so 1 is Ann and 0
  // clears the presenter. Slide 1 was bob's last slide, so his group goes.
  g->RunCommand(Command::kPresenter, 1, bob, bob);  // Ann
  EXPECT_EQ(g->Slide(0).presenterGuid, "G1");
  EXPECT_EQ(Layout(*g),
            (Strings{"[Presenter: Default]", "2", "4", "5", "[Presenter: Ann]", "1", "3", "6"}));
  // The row is looked up again because the command before has regrouped the grid; a number kept
  // from earlier could point at another slide.
  g->RunCommand(Command::kPresenter, 0, g->RowOfSlide(2), g->RowOfSlide(2));
  EXPECT_EQ(g->Slide(2).presenterName, "");
  EXPECT_EQ(g->Slide(2).presenterGuid, "");
  // Item 0 clears the view mode, so each later item stands one above its code: item 3 stores "2",
  // Slide only.
  g->RunCommand(Command::kViewMode, 3, g->RowOfSlide(3), g->RowOfSlide(3));
  EXPECT_EQ(g->Slide(3).viewMode, "2");
  EXPECT_EQ(RowOf(*g, 3).cells[kViewModeCol], "Slide only");
  g->RunCommand(Command::kViewMode, 0, g->RowOfSlide(3), g->RowOfSlide(3));
  EXPECT_EQ(g->Slide(3).viewMode, "");
  g->RunCommand(Command::kPresenter, 7, 0, 5);  // no such item: nothing
  EXPECT_EQ(g->Slide(0).presenterGuid, "G1");
}

TEST(SlideGridMenu, TheMenuListsTheChoicesAndHidesOnlyForOneRow) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  Menu m = g->PrepareMenu(1, 1);
  // The menu leaves out the empty first entry, so the first name shown here is item 1 for
  // RunCommand, not item 0.
  EXPECT_EQ(m.presenters, (Strings{"Ann", "bob"}));
  // The slides name Music and Audio Playlist in their tags, but the menu goes by the playlist
  // folders, and there are none.
  EXPECT_TRUE(m.playlists.empty());
  EXPECT_TRUE(m.hideEnabled);
  EXPECT_FALSE(m.hideChecked);
  g->ToggleHide(1);
  EXPECT_TRUE(g->PrepareMenu(1, 1).hideChecked);
  // Two different rows make this more than one row, so hiding is off, and unchecked as well even
  // though row 1 is hidden.
  m = g->PrepareMenu(3, 1);
  EXPECT_FALSE(m.hideEnabled);
  EXPECT_FALSE(m.hideChecked);
  EXPECT_FALSE(g->PrepareMenu(-1, -1).hideEnabled) << "no row under the click";
}

TEST(SlideGridMenu, HidingShowsDashesAndUnhidingRestoresLevelAndTitle) {
  GridWorld w;
  w.Deck({{"First", {{"TESSALY_NAV_LEVEL", "2"}}}, {"Second", {{"TESSALY_NAV_LEVEL", "2"}}}});
  auto g = w.Grid();
  g->ToggleHide(1);
  EXPECT_EQ(g->RowAt(1).cells[kLevelCol], "-");
  EXPECT_EQ(g->RowAt(1).cells[kNavTitleCol], "-");
  EXPECT_EQ(g->Slide(1).navLevel, "2");
  g->ToggleHide(1);
  EXPECT_EQ(g->RowAt(1).cells[kLevelCol], "2");
  EXPECT_EQ(g->RowAt(1).cells[kNavTitleCol], "    Second");
  EXPECT_EQ(g->RowAt(1).cells[kHideCol], "0");
  // The first slide came in at level 2. Hiding and showing it again does not bring that back,
  // because no slide stands before it to be below.
  g->ToggleHide(0);
  g->ToggleHide(0);
  EXPECT_EQ(g->RowAt(0).cells[kLevelCol], "1") << "the first slide comes back at the top";
  EXPECT_EQ(g->Slide(0).navLevel, "1") << "and is saved so";
  // Grouped, row 0 is a header and no longer the first slide, so the toggle has to leave that
  // slide's flag alone.
  g->SelectView(kByType);
  g->ToggleHide(0);  // a group row: nothing
  EXPECT_EQ(g->Slide(0).hideFlag, "0");
}

// ---- editors ----------------------------------------------------------------------------

Strings LevelItems(SlideGridModel& g, int slide) {
  auto e = g.OpenEditor(g.RowOfSlide(slide), kLevelCol, true);
  // The marker keeps an editor that did not open apart from one that opened with an empty list.
  return e ? e->items : Strings{"(none)"};
}

std::vector<SlideSpec> Levels(const Strings& levels) {
  std::vector<SlideSpec> slides;
  for (const std::string& l : levels) slides.push_back({"T", {{"TESSALY_NAV_LEVEL", l}}});
  return slides;
}

TEST(SlideGridEditors, LevelListsOfferOneLevelBelowTheSlideBefore) {
  GridWorld w;
  // The list runs from 1 to the level before plus one, or to the slide's own level if that is
  // deeper. The third slide follows level 2 and gets 3 items, while the last one follows level 1
  // but is at 4 itself and so gets 4. The first slide can be level 1 only.
  w.Deck(Levels({"1", "2", "1", "3", "1", "4"}));
  auto g = w.Grid();
  EXPECT_EQ(LevelItems(*g, 0), Strings{"1"});
  EXPECT_EQ(LevelItems(*g, 2), (Strings{"1", "2", "3"})) << "level 1 below level 2";
  EXPECT_EQ(LevelItems(*g, 3), (Strings{"1", "2", "3"})) << "level 3 below level 1";
  EXPECT_EQ(LevelItems(*g, 5), (Strings{"1", "2", "3", "4"})) << "level 4 below level 1";
  // Grouped by view mode the rows stand in another order; the slide before is still by number.
  g->SelectView(kByViewMode);
  EXPECT_EQ(LevelItems(*g, 2), (Strings{"1", "2", "3"}));
  EXPECT_EQ(LevelItems(*g, 0), Strings{"1"});
}

// After a level is set, every later slide is at most one level deeper than the
// shown slide before it (the outline never jumps two levels).
TEST(SlideGridEditors, SettingALevelKeepsEveryLaterLevelAtMostOneBelowTheSlideBefore) {
  struct Case {
    Strings before;
    int slide;
    // An index into the level list, which starts at level 1, so item 0 sets level 1 and item 1
    // sets level 2.
    int item;
    Strings after;
  };
  // Each later slide keeps its level or drops to one below the slide before, whichever is smaller.
  // In the fourth case the third slide goes to 1, so the next 4 becomes 2 and the last 4 becomes
  // 3. A slide already shallow enough, like the closing 2 of the first case, stays put.
  const std::vector<Case> cases = {
      {{"1", "2", "3", "4", "2"}, 2, 1, {"1", "2", "2", "3", "2"}},
      {{"1", "2", "3", "3"}, 2, 0, {"1", "2", "1", "2"}},
      {{"1", "2", "3", "4", "5"}, 1, 0, {"1", "1", "2", "3", "4"}},
      {{"1", "2", "3", "4", "4"}, 2, 0, {"1", "2", "1", "2", "3"}},
      {{"1", "2", "3", "3", "2"}, 1, 0, {"1", "1", "2", "3", "2"}},
  };
  for (const Case& c : cases) {
    GridWorld w;
    w.Deck(Levels(c.before));
    auto g = w.Grid();
    g->SelectView(kByViewMode);  // grouped: the rule still goes by slide number
    auto e = g->OpenEditor(g->RowOfSlide(c.slide), kLevelCol, true);
    ASSERT_TRUE(e);
    ASSERT_TRUE(g->CommitItem(*e, c.item));
    Strings after;
    for (int s = 0; s < g->SlideCount(); ++s) after.push_back(g->Slide(s).navLevel);
    EXPECT_EQ(after, c.after);
    // The fourth slide comes after the one that was set in all these cases, so this checks that
    // the cell follows a level changed by the rule and not by the author.
    EXPECT_EQ(RowOf(*g, 3).cells[kLevelCol], c.after[3]);
  }
}

TEST(SlideGridEditors, HiddenSlidesRefuseLevelAndTitleOnly) {
  GridWorld w;
  w.Deck({{"T", {{"TESSALY_HIDE_SLIDE", "1"}}}});
  auto g = w.Grid();
  EXPECT_FALSE(g->OpenEditor(0, kLevelCol, true));
  EXPECT_FALSE(g->OpenEditor(0, kNavTitleCol, true));
  // One question for each of the two refused editors; the prompter keeps them in the order asked.
  ASSERT_EQ(w.prompter.Questions().size(), 2u);
  EXPECT_EQ(w.prompter.Questions()[0].text,
            "This slide is hidden in the navigation panel. Unhide the slide first.");
  for (int c : {kViewModeCol, kPresenterCol, kPlaylistCol, kAdvanceCol})
    EXPECT_TRUE(g->OpenEditor(0, c, true)) << c;
  for (int c : {kMarkCol, kNumberCol, kTypeCol, kSlideTitleCol, kObjectCodeCol})
    EXPECT_FALSE(g->OpenEditor(0, c, true)) << c;
  // The last argument says whether a single cell is selected; without that even a column that can
  // be edited opens no editor.
  EXPECT_FALSE(g->OpenEditor(0, kAdvanceCol, false)) << "a multi-cell selection";
}

TEST(SlideGridEditors, PresetsAndCommitsOfEachList) {
  GridWorld w;
  SixSlides(w);
  // The folder has to exist before the grid reads its lists, or the first slide's Music would have
  // no entry 1 to be preset.
  w.Playlist("Music");
  auto g = w.Grid();
  auto e = g->OpenEditor(g->RowOfSlide(1), kViewModeCol, true);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->items, (Strings{"", "Standard", "No sidebar", "Slide only"}));
  // The slide's code is "2", and the empty first item shifts it to index 3. Going the other way,
  // item 2 is stored as "1" below.
  EXPECT_EQ(e->selected, 3);
  ASSERT_TRUE(g->CommitItem(*e, 2));
  EXPECT_EQ(g->Slide(1).viewMode, "1");
  e = g->OpenEditor(g->RowOfSlide(0), kPlaylistCol, true);
  EXPECT_EQ(e->selected, 1);
  e = g->OpenEditor(g->RowOfSlide(5), kAdvanceCol, true);
  // The advance list has no empty entry, so here the index equals the code: 0 for automatic, 1 for
  // by user.
  EXPECT_EQ(e->selected, 1);
  ASSERT_TRUE(g->CommitItem(*e, 0));
  EXPECT_EQ(RowOf(*g, 5).cells[kAdvanceCodeCol], "0");
  {
    SlideGridModel::SuppressCommits quiet(*g);
    EXPECT_FALSE(g->CommitItem(*e, 1)) << "the view setting the selection itself";
  }
  // The refused commit asked for 1, so 0 shows that it left the slide as the earlier commit had
  // set it.
  EXPECT_EQ(g->Slide(5).advance, 0);
}

TEST(SlideGridEditors, AGoneCardIsAppendedForItsSlide) {
  GridWorld w;
  w.Card("ann", "Ann", "G1");
  w.Deck({{"", {{"TESSALY_SLIDE_PRESENTER_GUID", "OLD"}, {"TESSALY_SLIDE_PRESENTER", "Zoe"}}}});
  auto g = w.Grid();
  auto e = g->OpenEditor(0, kPresenterCol, true);
  ASSERT_TRUE(e);
  // The missing card's name comes from the slide's own tag and is added after the library's cards.
  // Without it the editor would have no entry to preselect for the slide's present value.
  EXPECT_EQ(e->items, (Strings{"", "Ann", "Zoe"}));
  EXPECT_EQ(e->selected, 2);
  EXPECT_EQ(g->PrepareMenu(0, 0).presenters, (Strings{"Ann", "Zoe"}));
}

TEST(SlideGridEditors, ACommitReachesTheEditorsSlideAfterTheRowsMoved) {
  GridWorld w;
  SixSlides(w);
  auto g = w.Grid();
  g->SelectView(kByPresenter);
  const int row = g->RowOfSlide(0);  // "bob"
  auto presenter = g->OpenEditor(row, kPresenterCol, true);
  ASSERT_TRUE(presenter);
  EXPECT_EQ(Layout(*g)[static_cast<std::size_t>(row)], "1") << "opening does not regroup";
  // Meanwhile a menu command regroups and moves the rows.
  g->RunCommand(Command::kPresenter, 2, g->RowOfSlide(1), g->RowOfSlide(1));
  // Slide 2 has left the default group for bob's, which moves slide 1 from row 8 up to row 7 and
  // puts slide 2 in row 8. A commit that went by the remembered row would change the wrong slide.
  ASSERT_NE(g->RowOfSlide(0), row);
  ASSERT_TRUE(g->CommitItem(*presenter, 1));
  EXPECT_EQ(g->Slide(0).presenterName, "Ann");
  EXPECT_EQ(g->Slide(1).presenterName, "bob");
  // A title editor left open while the view changes commits to its own slide.
  auto title = g->OpenEditor(g->RowOfSlide(4), kNavTitleCol, true);
  g->SelectView(kByType);
  ASSERT_TRUE(g->CommitTitle(*title, "Five"));
  // The title editor was opened in one view and committed in another, so it too is bound to its
  // slide and not to a row.
  EXPECT_EQ(g->Slide(4).navTitle, "Five");
  EXPECT_EQ(RowOf(*g, 4).cells[kNavTitleCol], "Five");
}

// ---- window -----------------------------------------------------------------------------

TEST(SlideGridWindow, InfoBarAndColumnsFollowTheWidthAboveTheirThresholds) {
  // The threshold is exclusive: 5000 still gives no layout and 5001 is the first width that does.
  EXPECT_FALSE(AlignQuizHeaders(4999, 1500, 800));
  EXPECT_FALSE(AlignQuizHeaders(5000, 1500, 800));
  // With these numbers durationLeft is 3326 and slidesLeft 2326, the lines stand at 3251, 3266,
  // 2066 and 2081, and titleWidth is 1981. The positions hang on one another, so a change to
  // durationLeft moves all the rest.
  const auto l = AlignQuizHeaders(5001, 1500, 800);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->durationLeft, 5001 - 1500 - 175);
  EXPECT_EQ(l->slidesLeft, l->durationLeft - 200 - 800);
  EXPECT_EQ(l->lines, (std::array<int, 4>{l->durationLeft - 75, l->durationLeft - 60,
                                          l->slidesLeft - 260, l->slidesLeft - 245}));
  EXPECT_EQ(l->titleWidth, l->lines[3] - 100);

  EXPECT_FALSE(SizeColumns(9999, 9800));
  EXPECT_FALSE(SizeColumns(10000, 9800));
  // The first argument has only to pass 10000; the widths come from the second, less 4500 for the
  // other columns, which leaves 5305 to share.
  const auto w = SizeColumns(10001, 9805);
  ASSERT_TRUE(w);  // 5305 × 0.296 = 1570.28, × 0.2 = 1061
  EXPECT_EQ(*w, (std::array<int, 4>{1570, 1570, 1061, 1061}));
  // Widths are rounded to the nearest whole number and not cut: a fifth of 2503 is 500.6 and gives
  // 501, while 500.4 gives 500.
  EXPECT_EQ((*SizeColumns(20000, 4500 + 2500))[2], 500);
  EXPECT_EQ((*SizeColumns(20000, 4500 + 2525))[2], 505);  // 505 exactly
  EXPECT_EQ((*SizeColumns(20000, 4500 + 2502))[2], 500);  // 500.4
  EXPECT_EQ((*SizeColumns(20000, 4500 + 2503))[2], 501);  // 500.6
}

TEST(SlideGridWindow, StoredPlacesOutsideReasonGiveTheDefaults) {
  struct Case {
    std::string width, height, state;
    WindowPlace expected;
  };
  // Sizes are in twips. At 15 to the pixel the screen is 28800 by 16200, so the stored 20000 by
  // 9000 fits and 99999999 does not.
  const int screenW = 1920 * kTwipsPerPixel, screenH = 1080 * kTwipsPerPixel;
  const std::vector<Case> cases = {
      {"", "", "", {14925, 8715, false}},
      {"20000", "9000", "2", {20000, 9000, true}},
      {"0", "-5", "7", {14925, 8715, false}},
      {"abc", "1e9", "0", {14925, 8715, false}},
      {"99999999", "3000", "1", {14925, 8715, false}},
      {"100", "100", "", {14925, 8715, false}},
  };
  for (const Case& c : cases) {
    plx::MemorySettingsStore s;
    // An empty string in a case means that the setting is not stored at all, rather than stored
    // empty.
    if (!c.width.empty()) s.SaveSetting("Tessaly Plexivo", "Options", "SlideGridWidth", c.width);
    if (!c.height.empty()) s.SaveSetting("Tessaly Plexivo", "Options", "SlideGridHeight", c.height);
    if (!c.state.empty()) s.SaveSetting("Tessaly Plexivo", "Options", "SlideGridState", c.state);
    const WindowPlace p = ReadWindowPlace(s, screenW, screenH);
    EXPECT_EQ(p.width, c.expected.width) << c.width;
    EXPECT_EQ(p.height, c.expected.height) << c.height;
    EXPECT_EQ(p.maximised, c.expected.maximised) << c.state;
  }
  // A small screen: the default is kept within it, never below the smallest window.
  plx::MemorySettingsStore s;
  // The default width of 14925 is cut to the screen's 9600. The screen's height of 3000 lies under
  // the smallest window height, and there the minimum wins over the screen.
  const WindowPlace small = ReadWindowPlace(s, 640 * kTwipsPerPixel, 200 * kTwipsPerPixel);
  EXPECT_EQ(small.width, 9600);
  EXPECT_EQ(small.height, kMinWindowHeight);
}

TEST(SlideGridWindow, ClosingStoresTheNormalSizeUnlessMaximised) {
  plx::MemorySettingsStore s;
  StoreWindowPlace(s, {16000, 9000, false}, false, 3);
  // Maximised, so this size must not replace the 16000 by 9000 stored before, which is the size to
  // go back to. The state and the view are stored either way.
  StoreWindowPlace(s, {30000, 20000, true}, true, 4);
  EXPECT_EQ(s.GetSetting("Tessaly Plexivo", "Options", "SlideGridWidth", ""), "16000");
  EXPECT_EQ(s.GetSetting("Tessaly Plexivo", "Options", "SlideGridHeight", ""), "9000");
  // "2" is the value that ReadWindowPlace reads back as maximised.
  EXPECT_EQ(s.GetSetting("Tessaly Plexivo", "Options", "SlideGridState", ""), "2");
  EXPECT_EQ(s.GetSetting("Tessaly Plexivo", "Options", "SlideGridView", ""), "4");
}

}  // namespace
}  // namespace slidegrid
