/*
 * Tests how the active document is judged and located, against an in-process application and a
 * scripted prompter. The first group covers whether a document can be worked on and which slide or
 * master the current view stands for. The second group, built on the same fixture plus a temporary
 * folder, covers the project folder: its name is taken from the TessalyPath property or made from
 * the file name, then joined to the deck's folder. Faults injected into the application show which
 * failures reach the caller and which become an empty answer.
 */
#include "authoring/core/active_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so decks, recorded questions and injected faults
// do not carry over.
class ActiveDocumentTest : public ::testing::Test {
 protected:
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  plx::ScriptedPrompter prompter_;
};

TEST_F(ActiveDocumentTest, DocumentUsable) {
  // A new application has no window yet, so the same check runs twice: first silent, then with a
  // message. Only the second may add a question.
  EXPECT_FALSE(CheckDocumentUsable(*app_, false, prompter_));
  EXPECT_TRUE(prompter_.Questions().empty()) << "asked not to tell";
  EXPECT_FALSE(CheckDocumentUsable(*app_, true, prompter_));
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text, "No document windows are open.");
  EXPECT_EQ(prompter_.Questions()[0].caption, "Tessaly Plexivo");
  EXPECT_EQ(prompter_.Questions()[0].message.icon, plx::MessageIcon::Critical);

  auto deck = ppt::PresentationBuilder(*app_).Slide().Build();
  EXPECT_TRUE(CheckDocumentUsable(*app_, true, prompter_));
  deck->ReadOnly = true;
  EXPECT_FALSE(CheckDocumentUsable(*app_, true, prompter_));
  // The count moves from 1 to 2, which also proves that the successful check before it asked
  // nothing.
  ASSERT_EQ(prompter_.Questions().size(), 2u);
  EXPECT_EQ(prompter_.Questions()[1].text, "This is a read-only presentation cannot proceed.");
  // A failing application member is not reported as an unusable document: the error reaches the
  // caller as a ComError.
  app_->Faults().Fail("Application.ActivePresentation");
  EXPECT_THROW(CheckDocumentUsable(*app_, true, prompter_), ppt::ComError);
}

// One row of the view table: the window state to set up and the answer expected. A row that leaves
// both slide and master unset expects a null result. The designated initializers need the fields
// in this order.
struct ViewCase {
  const char* name;
  int view;
  int pane = 0;
  std::vector<int> selected = {};  // slide indexes selected; empty: nothing
  bool titleMaster = false;
  // What comes back: a slide index, or one of the masters below, or none.
  int slide = 0;
  const char* master = nullptr;
};

// The rows pin down how a selection counts. Sorter and outline views need exactly one selected
// slide, and two give nothing. The thumbnail pane takes the first of several, so a selection of
// {3, 1} gives slide 3.
TEST_F(ActiveDocumentTest, ActiveSlideObjectTable) {
  const ViewCase cases[] = {
      {.name = "slide view", .view = ppt::ppViewSlide, .slide = 2},
      {.name = "notes page", .view = ppt::ppViewNotesPage, .slide = 2},
      {.name = "slide master", .view = ppt::ppViewSlideMaster, .master = "slide"},
      {.name = "title master",
       .view = ppt::ppViewTitleMaster,
       .titleMaster = true,
       .master = "title"},
      {.name = "no title master", .view = ppt::ppViewTitleMaster},
      {.name = "notes master", .view = ppt::ppViewNotesMaster, .master = "notes"},
      {.name = "handout master", .view = ppt::ppViewHandoutMaster},
      {.name = "sorter, one selected", .view = ppt::ppViewSlideSorter, .selected = {3}, .slide = 3},
      {.name = "sorter, two selected", .view = ppt::ppViewSlideSorter, .selected = {1, 3}},
      {.name = "sorter, none selected", .view = ppt::ppViewSlideSorter},
      {.name = "outline, one selected", .view = ppt::ppViewOutline, .selected = {1}, .slide = 1},
      {.name = "outline, two selected", .view = ppt::ppViewOutline, .selected = {1, 2}},
      {.name = "normal, slide pane",
       .view = ppt::ppViewNormal,
       .pane = ppt::ppViewSlide,
       .slide = 2},
      {.name = "normal, thumbnails",
       .view = ppt::ppViewNormal,
       .pane = ppt::ppViewThumbnails,
       .selected = {3, 1},
       .slide = 3},
      {.name = "normal, no thumbnail", .view = ppt::ppViewNormal, .pane = ppt::ppViewThumbnails},
      {.name = "normal, master pane",
       .view = ppt::ppViewNormal,
       .pane = ppt::ppViewSlideMaster,
       .master = "slide"},
      {.name = "print preview", .view = ppt::ppViewPrintPreview},
  };
  for (const ViewCase& c : cases) {
    // Each row gets its own application, so view, pane and selection cannot leak into the next
    // one.
    auto app = ppt::Application::Create();
    ppt::PresentationBuilder b(*app);
    // Made only on request, because the "no title master" row depends on its absence.
    if (c.titleMaster) b.TitleMaster();
    auto deck = b.Slide().Slide().Slide().Build();
    auto window = app->ActiveWindow();
    window->SetViewType(c.view);
    window->ActivePane().ViewType = c.pane;
    // Slide 2 is shown in every row, while rows that expect a selected slide expect 1 or 3. An
    // answer of 2 can therefore only come from the view.
    window->View().GotoSlide(2);
    std::vector<ppt::SlidePtr> selected;
    for (int i : c.selected) selected.push_back(deck->Slides()(i));
    window->Selection().SelectSlides(selected);
    std::shared_ptr<ppt::SlideBase> expected;
    if (c.slide) expected = deck->Slides()(c.slide);
    const std::string master = c.master ? c.master : "";
    if (master == "slide") expected = deck->SlideMaster();
    if (master == "title") expected = deck->TitleMaster();
    if (master == "notes") expected = deck->NotesMaster();
    // Shared pointers are compared, so the result must be the very same object and not just a
    // similar slide.
    EXPECT_EQ(GetActiveSlideObject(*window), expected) << c.name;
  }
}

// A deck without slides gives null even in a master view; once a slide is added, the same window
// and view give the slide master.
TEST_F(ActiveDocumentTest, ActiveSlideObjectNeedsSlides) {
  ppt::PresentationBuilder b(*app_);
  auto deck = b.Build();
  auto window = app_->ActiveWindow();
  window->SetViewType(ppt::ppViewSlideMaster);
  EXPECT_EQ(GetActiveSlideObject(*window), nullptr) << "no slides, master view";
  deck->Slides().Add(1, ppt::ppLayoutBlank);
  EXPECT_EQ(GetActiveSlideObject(*window), deck->SlideMaster());
  window->SetViewType(ppt::ppViewSlide);
  // Here the failure becomes a null result, unlike in CheckDocumentUsable. The view type can still
  // be told, as it does not depend on the slide.
  app_->Faults().Fail("View.Slide");
  EXPECT_EQ(GetActiveSlideObject(*window), nullptr) << "a member that fails";
  EXPECT_EQ(GetEffectiveViewType(*window), ppt::ppViewSlide);
  window->SetViewType(ppt::ppViewNormal);
  window->ActivePane().ViewType = ppt::ppViewThumbnails;
  // In normal view the active pane decides the effective type.
  EXPECT_EQ(GetEffectiveViewType(*window), ppt::ppViewThumbnails);
}

// ---- The project folder --------------------------------------------------------------------

class BaseNameTest : public ActiveDocumentTest {
 protected:
  // Sets only the deck's path and writes no file, so whatever turns up in the temporary folder was
  // made by the code under test. An empty name leaves the deck unsaved.
  ppt::PresentationPtr Deck(const std::string& file) {
    auto deck = ppt::PresentationBuilder(*app_).Slide().Build();
    if (!file.empty()) deck->SetFullName(dir_.path() / file);
    return deck;
  }
  // std::get throws if the property holds another type, so this also checks that the value was
  // stored as text.
  std::string PropertyOf(ppt::Presentation& p) {
    return std::get<std::string>(p.CustomDocumentProperties().Item("TessalyPath").Value);
  }
  plx::TempDir dir_{"basename"};
};

// The first call creates both property and folder; later calls must reuse them, which the property
// count of 1 confirms.
TEST_F(BaseNameTest, PropertyAndFolderAreMadeOnce) {
  auto deck = Deck("Talk.ppt");
  const std::string expected = (dir_.path() / "Talk").string();
  EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), expected);
  EXPECT_EQ(PropertyOf(*deck), "Talk");
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), expected) << "a second call";
  EXPECT_EQ(GetPresentationBaseName(*app_), expected) << "the active presentation";
  EXPECT_EQ(deck->CustomDocumentProperties().Count(), 1);
}

// Presentation suffixes are cut in any letter case, while others stay: "notes.txt" keeps its full
// name. ".ppt" is kept too, since cutting it would leave no name at all.
TEST_F(BaseNameTest, ValueByFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"Show.pps", "Show"},    {"LOUD.PPT", "LOUD"},       {"Deck.pptx", "Deck"},
      {"Kiosk.ppsx", "Kiosk"}, {"notes.txt", "notes.txt"}, {".ppt", ".ppt"},
  };
  for (const auto& [file, value] : cases) {
    auto deck = Deck(file);
    EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), (dir_.path() / value).string()) << file;
    EXPECT_EQ(PropertyOf(*deck), value) << file;
  }
}

// The file name would give "Renamed", but the stored value comes first, with its edge blanks
// trimmed.
TEST_F(BaseNameTest, TheStoredValueWins) {
  auto deck = Deck("Renamed.ppt");
  deck->CustomDocumentProperties().Add("TessalyPath", false, ppt::msoPropertyTypeString,
                                       std::string(" Older "));
  EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), (dir_.path() / "Older").string());
  EXPECT_EQ(GetPresentationBaseName(*app_), (dir_.path() / "Older").string());
}

// These values would lead out of the deck's folder or name more than one level. The answer is
// empty, with no fallback to "Talk".
TEST_F(BaseNameTest, AValueThatIsNoFolderNameMakesNothing) {
  for (const std::string value : {"../escape", "/abs", "a/b", ".."}) {
    auto deck = Deck("Talk.ppt");
    deck->CustomDocumentProperties().Add("TessalyPath", false, ppt::msoPropertyTypeString, value);
    EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), "") << value;
  }
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "escape"));
  // An empty folder shows that neither "a/b" nor a "Talk" folder was made on the way.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

// Without a saved path there is no folder to join, so the bare name comes back. The checks below
// cover the current folder and the root, where a join with an empty path could end up.
TEST_F(BaseNameTest, AnUnsavedPresentationGetsTheValueAlone) {
  auto deck = Deck("");
  const std::string name = deck->Name();
  EXPECT_EQ(GetPresentationBaseName(*app_, deck.get()), name);
  EXPECT_FALSE(fs::exists(name)) << "nothing made in the current folder";
  EXPECT_FALSE(fs::exists(fs::path("/") / name));
  auto none = ppt::Application::Create();
  EXPECT_EQ(GetPresentationBaseName(*none), "") << "no presentation";
}

}  // namespace
}  // namespace authoring
