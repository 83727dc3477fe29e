// The Publish dialog's model without a screen: restore, page rules, lists
// over fixture libraries, the run's checks, the hand-off per output type with
// a recording engine, Cancel during a run, and the tags read back from the
// saved .pptx.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "authoring/core/file_helpers.h"
#include "authoring/publish/tests/dialog_world.h"
#include "engine/publish/outputs/archives.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/tests/finishes_within.h"
#include "platform/process/fake_process.h"

namespace authoring::publish::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The folder the dialog is expected to offer when no usable output folder is remembered. It lies
// under the test's own root, as the home folder does here.
std::string Documents(DialogWorld& w) {
  return (w.root.path() / "home" / "Documents" / "Tessaly Plexivo").string();
}

// ---- Restore ----------------------------------------------------------------------

struct RestoreCase {
  const char* name;
  // What the deck and settings remember before the dialog opens. A value of "OUT" is replaced by
  // the world's output folder, whose path is known only while the test runs.
  std::vector<std::pair<std::string, std::string>> settings = {}, tags = {};
  // The page has no default because each row has to say which one it expects. The fields after it
  // default to what a first opening shows.
  int page;
  bool zip = false, email = false;
  int lms = 0, word = 0;
  // Each row must set this: the test makes a std::string of it, which a null pointer does not
  // allow. Any value other than "D" is taken as the output folder.
  const char* folder;  // "D": the documents default; "OUT": <root>/out
  const char* title;
};

// GoogleTest finds this by its name and prints the case's name on a failure instead of the
// struct's raw bytes.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class Restore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, OpensOnTheRememberedChoices) {
  const RestoreCase& c = GetParam();
  DialogWorld w;
  // The name has two dots on purpose: the title offered is the part before the first one, "Q3",
  // not "Q3.Sales".
  w.Deck(2, "Q3.Sales.pptx");
  // The folder has to exist before the dialog opens, so that a remembered "OUT" is a real folder
  // and not a stale path.
  fs::create_directories(w.Out());
  for (auto& [k, v] : c.settings) w.Set(k, v == "OUT" ? w.Out().string() : v);
  for (auto& [k, v] : c.tags) w.Tag(k, v == "OUT" ? w.Out().string() : v);
  auto m = w.Open();
  EXPECT_EQ(m->selectedPublishType, c.page);
  EXPECT_EQ(m->zip.checked, c.zip);
  EXPECT_EQ(m->email.checked, c.email);
  EXPECT_EQ(m->lists[kLmsRow].index, c.lms);
  EXPECT_EQ(m->lists[kWordRow].index, c.word);
  EXPECT_EQ(m->outputFolder, std::string(c.folder) == "D" ? Documents(w) : w.Out().string());
  EXPECT_EQ(m->title, c.title);
}

// The title comes from PUBLISH_TITLE with its outer spaces removed, then from PRESENTATION_TITLE
// if the first is blank, then from the deck's file name. A page, LMS or Word number that is not a
// number or is out of range falls back to the first choice, and LMS entry 3 counts only with the
// TessalyUploader setting. A Windows or relative path is not absolute here, so the documents
// folder is used.
INSTANTIATE_TEST_SUITE_P(
    Table, Restore,
    ::testing::Values(
        RestoreCase{.name = "first", .page = kWeb, .folder = "D", .title = "Q3"},
        RestoreCase{.name = "remembered",
                    .settings = {{"LastPublishType", "1"}, {"WordOutputType", "1"}},
                    .tags = {{"TESSALY_LMS", "1"},
                             {"TESSALY_PUBLISH_PATH", "OUT"},
                             {"PRESENTATION_TITLE", "Deck title"},
                             {"PUBLISH_TITLE", "  Sales  "}},
                    .page = kLms,
                    .lms = 1,
                    .word = 1,
                    .folder = "OUT",
                    .title = "Sales"},
        RestoreCase{.name = "email checks zip",
                    .settings = {{"PublishEmail", "1"}},
                    .page = kWeb,
                    .zip = true,
                    .email = true,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "type x",
                    .settings = {{"LastPublishType", "x"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "type 7",
                    .settings = {{"LastPublishType", "7"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "online",
                    .settings = {{"LastPublishType", "3"}},
                    .page = kOnline,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{
            .name = "lms 7", .tags = {{"TESSALY_LMS", "7"}}, .page = kWeb, .folder = "D", .title = "Q3"},
        RestoreCase{.name = "lms 3 without portal",
                    .tags = {{"TESSALY_LMS", "3"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "lms 3 with portal",
                    .settings = {{"TessalyUploader", "1"}},
                    .tags = {{"TESSALY_LMS", "3"}},
                    .page = kWeb,
                    .lms = 3,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "word beyond",
                    .settings = {{"WordOutputType", "5"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "windows path",
                    .tags = {{"TESSALY_PUBLISH_PATH", "C:\\Users\\ann\\out"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "relative path",
                    .settings = {{"LastPublishedFolder", "out"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "Q3"},
        RestoreCase{.name = "blank published title",
                    .tags = {{"PUBLISH_TITLE", "   "}, {"PRESENTATION_TITLE", "T"}},
                    .page = kWeb,
                    .folder = "D",
                    .title = "T"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "lms 7"
      // becomes "lms_7". Names must still differ after this. The cast is needed because isalnum is
      // undefined for negative char values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(RestoreDefaults, AutorunAndWavFollowTheirSettings) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  EXPECT_TRUE(m->autorun.checked);
  EXPECT_TRUE(m->includeWav.checked);
  // The settings are read when the dialog opens, so a second model is made to see the changed
  // values. Without the settings both boxes are checked, as the first model shows.
  w.Set("Autorun", "0");
  w.Set("IncludeWAVInProject", "0");
  auto n = w.Open();
  EXPECT_FALSE(n->autorun.checked);
  EXPECT_FALSE(n->includeWav.checked);
}

// ---- Page rules -------------------------------------------------------------------

struct PageCase {
  int type;
  std::vector<int> rows;
  // The defaults describe the Web page, so each row of the table names only what differs from it.
  bool zipChecked = false, zipEnabled = true, emailVisible = true, autorunVisible = false,
       wavVisible = false, location = true, publish = true;
};

TEST(PageRules, EachTypeShowsItsPage) {
  const std::vector<PageCase> cases = {
      {.type = kWeb, .rows = {0, 1, 2}},
      {.type = kLms, .rows = {0, 1, 2, 3}, .zipChecked = true},
      {.type = kCd, .rows = {0, 1, 2}, .emailVisible = false, .autorunVisible = true,
       .location = false},
      {.type = kOnline, .rows = {}, .publish = false},
      {.type = kWord, .rows = {1, 4}, .location = false},
      {.type = kProject, .rows = {}, .zipChecked = true, .zipEnabled = false, .wavVisible = true},
  };
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.type);
    // The dialog opens on Web, so choosing Web straight away would change nothing. Going to
    // another page first makes each type really be entered, and also shows that the page before it
    // leaves nothing behind: Web is not zipped although other pages are.
    m->SelectPublishType(c.type == kWeb ? kCd : kWeb);
    m->SelectPublishType(c.type);
    std::vector<int> rows;
    for (int r = 0; r < kRowCount; ++r)
      if (m->lists[r].visible) rows.push_back(r);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(m->zip.checked, c.zipChecked);
    EXPECT_EQ(m->zip.enabled, c.zipEnabled);
    EXPECT_EQ(m->email.visible, c.emailVisible);
    EXPECT_EQ(m->autorun.visible, c.autorunVisible);
    EXPECT_EQ(m->includeWav.visible, c.wavVisible);
    // On the Online page the whole page is hidden, so the location's own flag has no visible
    // effect and is not checked.
    if (c.type != kOnline) {
      EXPECT_EQ(m->locationVisible, c.location);
    }
    EXPECT_EQ(m->publishEnabled, c.publish);
    EXPECT_EQ(m->pageVisible, c.type != kOnline);
    EXPECT_EQ(m->presenterRowFirst, c.type == kWord);
  }
}

TEST(PageRules, ZipAndEmailRules) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  // Web: Email checks Zip; unchecking Zip while Email is checked keeps it.
  m->SetEmail(true);
  EXPECT_TRUE(m->zip.checked);
  m->SetZip(false);
  EXPECT_TRUE(m->zip.checked);
  // LMS: the uncheck stands.
  m->SelectPublishType(kLms);
  // Email is checked again here so that the uncheck of Zip meets the same condition as on the Web
  // page, and the different result is due to the page alone.
  m->SetEmail(true);
  m->SetZip(false);
  EXPECT_FALSE(m->zip.checked);
  // Project: Zip cannot be unchecked.
  m->SelectPublishType(kProject);
  m->SetZip(false);
  EXPECT_TRUE(m->zip.checked);
  // FTP unchecks and disables Email; Folder enables it, unchecked.
  m->SelectPublishType(kWeb);
  m->SetEmail(true);
  // Turning folder mode off means FTP. Email is cleared as well as disabled, so that switching
  // back does not bring an old choice to life.
  m->SetFolderMode(false);
  EXPECT_FALSE(m->email.checked);
  EXPECT_FALSE(m->email.enabled);
  m->SetFolderMode(true);
  EXPECT_TRUE(m->email.enabled);
  EXPECT_FALSE(m->email.checked);
  // Nothing changes a page during a run.
  m->isPublishing = true;
  // The running flag was set by hand, since no run is started in this test. The call has to be
  // ignored, so Web stays selected.
  m->SelectPublishType(kCd);
  EXPECT_EQ(m->selectedPublishType, kWeb);
}

TEST(PageRules, PortalLocksZipAndEmail) {
  DialogWorld w;
  w.Deck();
  // This must be set before the dialog opens: without it the fourth LMS entry, index 3, is not
  // available.
  w.Set("TessalyUploader", "1");
  auto m = w.Open();
  m->SelectPublishType(kLms);
  m->SelectProperty(kLmsRow, 3);
  EXPECT_TRUE(m->zip.checked);
  EXPECT_FALSE(m->zip.enabled);
  EXPECT_FALSE(m->email.enabled);
  // Leaving the portal entry unlocks both boxes but does not undo what it set: Zip stays checked,
  // now by choice.
  m->SelectProperty(kLmsRow, 2);
  EXPECT_TRUE(m->zip.checked);
  EXPECT_TRUE(m->zip.enabled);
  EXPECT_TRUE(m->email.enabled);
}

// The rules a caller without the dialog (`plexivo publish`) takes: each
// option set as asked where the type's page lets it be set, in the page's order.
TEST(PageRules, OutputRulesForACallerWithoutTheDialog) {
  // The asked options are what the caller wants; the made ones are what the type allows after the
  // rules have run.
  struct Case {
    const char* name;
    int type;
    int lms = 0;
    OutputOptions asked;
    OutputOptions made;
  };
  // The order of the rules shows in the FTP row: email is dropped before it could switch Zip on,
  // so only FTP is left. The LMS rows differ from the dialog's page, where Zip starts checked: a
  // caller that does not ask for a zip gets none, except for the portal entry, which is zipped in
  // any case.
  const std::vector<Case> cases = {
      {.name = "web as asked", .type = kWeb, .asked = {.zip = true}, .made = {.zip = true}},
      {.name = "web email zips",
       .type = kWeb,
       .asked = {.email = true},
       .made = {.zip = true, .email = true}},
      {.name = "web ftp sends no email",
       .type = kWeb,
       .asked = {.ftp = true, .email = true},
       .made = {.ftp = true}},
      {.name = "web writes no autorun", .type = kWeb, .asked = {.autorun = true}, .made = {}},
      {.name = "lms unzipped as asked", .type = kLms, .asked = {}, .made = {}},
      {.name = "lms email zips",
       .type = kLms,
       .asked = {.email = true},
       .made = {.zip = true, .email = true}},
      {.name = "portal always zipped, no email",
       .type = kLms,
       .lms = 3,
       .asked = {.email = true},
       .made = {.zip = true}},
      {.name = "cd zip with autorun",
       .type = kCd,
       .asked = {.zip = true, .autorun = true},
       .made = {.zip = true, .autorun = true}},
      {.name = "cd has no email or ftp",
       .type = kCd,
       .asked = {.ftp = true, .email = true},
       .made = {}},
      {.name = "word email zips",
       .type = kWord,
       .asked = {.email = true},
       .made = {.zip = true, .email = true}},
      {.name = "word has no ftp", .type = kWord, .asked = {.ftp = true}, .made = {}},
      {.name = "project always zipped", .type = kProject, .asked = {}, .made = {.zip = true}},
      {.name = "project email",
       .type = kProject,
       .asked = {.email = true},
       .made = {.zip = true, .email = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options are compared one by one, so a failure names the option that differs.
    const OutputOptions made = ApplyOutputRules(c.type, c.lms, c.asked);
    EXPECT_EQ(made.ftp, c.made.ftp);
    EXPECT_EQ(made.zip, c.made.zip);
    EXPECT_EQ(made.email, c.made.email);
    EXPECT_EQ(made.autorun, c.made.autorun);
  }
}

// ---- Lists -------------------------------------------------------------------------

TEST(Lists, TemplatesPresentersAndLogosFromTheLibrary) {
  DialogWorld w;
  w.Deck();
  const fs::path t = w.Templates();
  // The template folder gets one name in lower case, one with its extension in capitals, one with
  // a second dot and one directory. The first two are listed without their extension; the other
  // two are not.
  WriteFile(t / "zebra.xml", "x");
  WriteFile(t / "Blue.XML", "x");
  WriteFile(t / "Tradeshow Loop.old.xml", "x");
  fs::create_directories(t / "folder.xml");
  const fs::path pr = w.Presenters();
  WriteFile(pr / "b/PresenterInfo.xml", "<Name>bob</Name><GUID>G2</GUID>");
  WriteFile(pr / "a/PresenterInfo.xml", "<Name>Ann</Name><GUID>G1</GUID>");
  // This card repeats the GUID of "Ann" under another name. Both are listed, and a lookup by G1
  // has to settle on one of them.
  WriteFile(pr / "twin/PresenterInfo.xml", "<Name>Cy</Name><GUID>G1</GUID>");
  WriteFile(pr / "noguid/PresenterInfo.xml", "<Name>Dee</Name>");
  // Two MiB of spaces push the card over the size that is read, though its name and GUID stand at
  // the very front. It is expected as a blank entry, which sorts before the named ones.
  WriteFile(pr / "big/PresenterInfo.xml",
            "<Name>Huge</Name><GUID>G9</GUID>" + std::string(2 << 20, ' '));
  // A folder without a card file does not appear among the presenters at all, unlike the oversized
  // card.
  fs::create_directories(pr / "nocard");
  const fs::path lg = w.Logos();
  WriteFile(lg / "b.png", "x");
  WriteFile(lg / "A.gif", "x");
  // A named pipe with a picture's extension. Opening one for reading waits until something writes
  // to it, so the list has to pass it over by its file type.
  ASSERT_EQ(::mkfifo((lg / "pipe.png").c_str(), 0600), 0);

  auto m = w.Open();
  // For templates the test checks presence and order, not the full list. Capital letters do not
  // matter to the order: "Blue" comes before "zebra".
  std::vector<std::string> templates = m->lists[kTemplateRow].items;
  EXPECT_NE(std::find(templates.begin(), templates.end(), "Blue"), templates.end());
  EXPECT_EQ(std::find(templates.begin(), templates.end(), "Tradeshow Loop.old"), templates.end());
  EXPECT_EQ(std::find(templates.begin(), templates.end(), "folder"), templates.end());
  EXPECT_LT(std::find(templates.begin(), templates.end(), "Blue"),
            std::find(templates.begin(), templates.end(), "zebra"));
  // Presenters by name in any case; the oversized card is listed without its data.
  EXPECT_THAT(m->lists[kPresenterRow].items,
              ElementsAre(kNoneSelected, "", "Ann", "bob", "Cy", "Dee", kSlideLevelPresenters));
  EXPECT_EQ(m->lists[kPresenterRow].index, 0);
  EXPECT_THAT(m->lists[kLogoRow].items, ElementsAre(kNoneSelected, "A.gif", "b.png"));

  // Twin GUIDs: the first in the list wins; the tag "-1" picks slide level.
  m->LoadPresenters("G1");
  EXPECT_EQ(m->lists[kPresenterRow].Text(), "Ann");
  // The tag wins over the GUID handed in: "nobody" matches no card, yet the slide-level entry is
  // chosen because the deck's tag is "-1".
  w.Tag("TESSALY_PRESENTER_GUID", "-1");
  m->LoadPresenters("nobody");
  EXPECT_EQ(m->lists[kPresenterRow].Text(), kSlideLevelPresenters);
  // With no GUID and an empty tag, the DefaultPresenterGUID setting decides, so "bob" is chosen.
  w.Tag("TESSALY_PRESENTER_GUID", "");
  w.Set("DefaultPresenterGUID", "G2");
  m->LoadPresenters("");
  EXPECT_EQ(m->lists[kPresenterRow].Text(), "bob");

  // A logo picture only for a picture file; a movie or "(None selected)" none.
  m->SelectProperty(kLogoRow, 2);
  EXPECT_EQ(m->logoPicture, lg / "b.png");
  m->SelectProperty(kLogoRow, 0);
  EXPECT_TRUE(m->logoPicture.empty());
}

// A card whose file reads without end though it reports no size (a link to
// /proc/self/pagemap) is read no further than a card's bound: the dialog
// opens and lists it without name.
TEST(Lists, ACardThatReadsWithoutEndIsReadWithinItsBound) {
  DialogWorld w;
  w.Deck();
  // An ordinary card beside the endless one shows that the bad card costs only its own data and
  // not the rest of the list.
  WriteFile(w.Presenters() / "a" / "PresenterInfo.xml", "<Name>Ann</Name><GUID>G1</GUID>");
  fs::create_directories(w.Presenters() / "endless");
  fs::create_symlink("/proc/self/pagemap", w.Presenters() / "endless" / "PresenterInfo.xml");
  // The dialog is opened under a limit of 60 seconds. If it does not finish in time there is no
  // list, and the test fails with a message instead of hanging.
  const std::optional<std::vector<std::string>> listed =
      plx::testutil::FinishesWithin(std::chrono::seconds(60), [&w] {
        auto m = w.Open();
        return m->lists[kPresenterRow].items;
      });
  ASSERT_TRUE(listed) << "the Publish dialog did not open";
  EXPECT_THAT(*listed, ElementsAre(kNoneSelected, "", "Ann", kSlideLevelPresenters));
}

TEST(Lists, TemplateSelectionFallsBackToTheLastUsed) {
  DialogWorld w;
  w.Deck();
  WriteFile(w.Templates() / "Blue.xml", "x");
  w.Set("LastUsedTemplate", "Blue");
  // The deck's tag names a template that the library does not have, so the setting from the last
  // use is taken.
  w.Tag("TESSALY_TEMPLATE", "gone");
  auto m = w.Open();
  EXPECT_EQ(m->lists[kTemplateRow].Text(), "Blue");
}

TEST(PropertyButtons, LibraryCancelKeepsTheRowDespiteAStaleChoice) {
  DialogWorld w;
  w.Deck();
  const fs::path pr = w.Presenters();
  WriteFile(pr / "a/PresenterInfo.xml", "<Name>Ann</Name><GUID>G1</GUID>");
  WriteFile(pr / "b/PresenterInfo.xml", "<Name>Bob</Name><GUID>G2</GUID>");
  WriteFile(w.Logos() / "x.png", "x");
  WriteFile(w.Logos() / "y.png", "x");
  auto m = w.Open();
  // Entry 0 is "(None selected)", so entry 2 is the second card, Bob, and for logos the second
  // picture, y.png.
  m->SelectProperty(kPresenterRow, 2);
  m->SelectProperty(kLogoRow, 2);
  // These settings hold a choice other than the rows' own. A model that read them after a
  // cancelled visit would jump to Ann and x.png.
  w.Set("SelectedPresenterGUID", "G1");  // stale, from an earlier visit
  w.Set("SelectedLogoGUID", "x.png");
  m->PressProperty(kPresenterRow);  // cancelled
  m->PressProperty(kLogoRow);       // cancelled
  EXPECT_EQ(m->lists[kPresenterRow].Text(), "Bob");
  EXPECT_EQ(m->lists[kLogoRow].Text(), "y.png");
  // The library is opened on the row's current choice: the presenter by its GUID, the logo by its
  // file name.
  EXPECT_THAT(w.properties.opened, ElementsAre("presenter:G2", "logo:y.png"));

  // From here the test's library answers with a choice, and the rows have to follow it.
  w.properties.presenterChosen = "G1";
  w.properties.logoChosen = "x.png";
  m->PressProperty(kPresenterRow);
  m->PressProperty(kLogoRow);
  EXPECT_EQ(m->lists[kPresenterRow].Text(), "Ann");
  EXPECT_EQ(m->lists[kLogoRow].Text(), "x.png");

  // The template is written after the dialog was opened, so its row can show "Blue" only if the
  // list is read again after the library closes.
  WriteFile(w.Templates() / "Blue.xml", "x");
  w.properties.templateChosen = "Blue";
  m->PressProperty(kTemplateRow);
  EXPECT_EQ(m->lists[kTemplateRow].Text(), "Blue");
}

// ---- Run checks --------------------------------------------------------------------

struct CheckCase {
  const char* name;
  const char* title;
  // Other values are passed on as they stand, so a row can try blank, relative and Windows paths.
  const char* folder;  // "OUT" for <root>/out
  const char* message;
  const char* focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class RunChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RunChecks, RefuseBeforeAnythingIsStored) {
  const CheckCase& c = GetParam();
  DialogWorld w;
  // The deck's name is an extension alone, so no base name can be taken from it to stand in for a
  // title that is not usable as a folder name.
  w.Deck(2, ".pptx");
  fs::create_directories(w.Out());
  WriteFile(w.Out() / "keep.txt", "mine");
  auto m = w.Open();
  m->SetTitle(c.title);
  m->SetOutputFolder(std::string(c.folder) == "OUT" ? w.Out().string() : c.folder);
  m->Publish();
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_THAT(w.prompter.Questions()[0].text, HasSubstr(c.message));
  // An empty focus would skip this check, for a message that leads to no field.
  if (*c.focus) {
    EXPECT_THAT(w.focused, ::testing::Contains(c.focus));
  }
  // This setting holds a value even after a refusal, because it records the page and not a
  // publish. What belongs to a publish, the title and folder settings and the title tag, must
  // still be missing.
  EXPECT_EQ(w.Setting("LastPublishType"), "0");
  EXPECT_FALSE(w.HasSetting("PublishTitle"));
  EXPECT_FALSE(w.HasSetting("LastPublishedFolder"));
  EXPECT_EQ(w.GetDeckTag("PUBLISH_TITLE"), "");
  EXPECT_EQ(w.engineLog.created, 0);
  EXPECT_FALSE(m->closed);
  EXPECT_TRUE(fs::exists(w.Out() / "keep.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RunChecks,
    ::testing::Values(
        CheckCase{"blank", "   ", "OUT", "Title cannot be blank.", "title"},
        CheckCase{"nofolder", "T", "  ", "Please specify an output folder.", "outputFolder"},
        CheckCase{"relative", "T", "out", "Specified folder does not exist.", "outputFolder"},
        CheckCase{"windows", "T", "C:\\out", "Specified folder does not exist.", "outputFolder"},
        CheckCase{"dot", ".", "OUT", "cannot be published under this title", "title"},
        CheckCase{"dotdot", "..", "OUT", "cannot be published under this title", "title"},
        // Rejected by IsInvalidFileName, and the deck's name gives no base name.
        CheckCase{"slash", "/", "OUT", "cannot be published under this title", "title"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunChecks, LongTitleIsRefused) {
  DialogWorld w;
  w.Deck();
  fs::create_directories(w.Out());
  auto m = w.Open();
  // 300 characters are more than the 255 bytes that common file systems allow for one name, so a
  // folder with this title could not be made.
  m->SetTitle(std::string(300, 'a'));
  m->SetOutputFolder(w.Out().string());
  m->Publish();
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_THAT(w.prompter.Questions()[0].text, HasSubstr("too long"));
  EXPECT_EQ(w.engineLog.created, 0);
}

TEST(RunChecks, TitlesAreCleanedOnlyWhereTheyNameAFolder) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  // The line break is kept in the title given to the engine and in the tag. Only the folder's name
  // replaces it, giving "Line_break".
  m->SetTitle("Line\nbreak");
  m->SetOutputFolder(w.Out().string());
  m->Publish();
  ASSERT_EQ(w.engineLog.calls.size(), 1u);
  EXPECT_EQ(w.engineLog.calls[0].PublishTitle, "Line\nbreak");
  EXPECT_EQ(w.GetDeckTag("PUBLISH_TITLE"), "Line\nbreak");
  EXPECT_TRUE(fs::exists(w.Out() / "Line_break" / "player.html"));
}

TEST(RunChecks, OutputAboveHomeIsRefused) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  // Title and folder together name the test's home folder, the one that holds the documents. A
  // publish replaces its output folder, so this one has to be refused before the engine is made.
  m->SetTitle("home");
  m->SetOutputFolder(w.root.path().string());
  m->Publish();
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_THAT(w.prompter.Questions()[0].text, HasSubstr("would replace"));
  EXPECT_EQ(w.engineLog.created, 0);
}

TEST(RunChecks, LmsAndFtpDataOpenTheirDialogsFirst) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  m->SelectPublishType(kLms);
  m->SetOutputFolder(w.Out().string());
  // Both the LMS data and the FTP data are missing now. The order of the checks decides which
  // dialog opens first: LMS, and FTP not before the LMS data is there.
  m->SetFolderMode(false);
  m->Publish();
  EXPECT_THAT(w.prompter.Questions().at(0).text,
              HasSubstr("Please enter Reporting and Tracking data before publishing."));
  EXPECT_EQ(w.satellites.lmsOpened, 1);
  EXPECT_EQ(w.satellites.ftpOpened, 0);
  // The location was not switched to a temporary folder.
  EXPECT_EQ(m->outputFolder, w.Out().string());
  EXPECT_FALSE(m->folderMode);
  // Marking the LMS data as entered lets the second attempt pass the first check and stop at the
  // FTP one.
  w.Tag("LMS_DATA_SCORM", "Yes");
  m->Publish();
  EXPECT_THAT(w.prompter.Questions().at(1).text, HasSubstr("Please input FTP properties"));
  EXPECT_EQ(w.satellites.ftpOpened, 1);
  EXPECT_EQ(w.engineLog.created, 0);
  EXPECT_FALSE(w.HasSetting("LastPublishedFolderServer"));
}

// ---- Overwrite question -----------------------------------------------------------

TEST(Overwrite, HiddenEntriesCountAndNoStoresNothing) {
  DialogWorld w;
  w.Deck();
  // The hidden file is the folder's sole entry. It has to count, or the folder would pass as empty
  // and be replaced without a question.
  WriteFile(w.Out() / "Deck" / ".hidden", "x");
  auto m = w.Open();
  m->SetTitle("Deck");
  m->SetOutputFolder(w.Out().string());
  // The queued answer is No with the "Always overwrite." box ticked. The two are separate: the
  // tick is stored in NoFolderExistPrompt even though the publish is refused.
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No, true));
  m->Publish();
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].caption, "Confirm overwrite");
  EXPECT_THAT(w.prompter.Questions()[0].text, HasSubstr("a folder named 'Deck'"));
  EXPECT_EQ(w.Setting("NoFolderExistPrompt"), "1");
  EXPECT_FALSE(w.HasSetting("PublishTitle"));
  EXPECT_EQ(w.engineLog.created, 0);
  EXPECT_TRUE(fs::exists(w.Out() / "Deck" / ".hidden"));
  // Once "Always overwrite." was ticked, no question.
  m->Publish();
  // The count is still 1, so the second attempt asked nothing. The engine ran and the folder was
  // replaced as a whole, hidden file included.
  EXPECT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.engineLog.created, 1);
  EXPECT_FALSE(fs::exists(w.Out() / "Deck" / ".hidden"));
  EXPECT_EQ(plx::ReadFileBytes(w.Out() / "Deck" / "player.html"), "new");
}

// ---- Hand-off ----------------------------------------------------------------------

struct HandOffCase {
  int type;
  bool zip = false, email = false;
  // -1 is what the engine is expected to get when the type has no LMS choice; the Word field below
  // works the same way.
  int lms = -1;
  bool autorun = false;
  int word = -1;
  // There is no default, so each row has to state the quality it expects.
  int quality;
  bool uploader = false, packWavs = false;
};

TEST(HandOff, ArgumentsPerType) {
  const std::vector<HandOffCase> cases = {
      {.type = kWeb, .quality = 2},
      {.type = kLms, .zip = true, .lms = 1, .quality = 2, .uploader = true},
      {.type = kCd, .autorun = true, .quality = 1},
      {.type = kWord, .word = 1, .quality = 1},
      {.type = kProject, .zip = true, .word = 1, .quality = 1, .packWavs = true},
  };
  for (const HandOffCase& c : cases) {
    SCOPED_TRACE(c.type);
    DialogWorld w;
    w.Deck();
    // Each type runs with the same settings, tags and row choices, so any difference in the
    // arguments comes from the type. The LMS entry is chosen for each of them, yet only the LMS
    // row expects it to be passed on.
    w.Set("DeliveryType", "3");
    w.Set("WordOutputType", "1");
    // Without this mark the LMS case would stop to ask for its data and no engine call would be
    // recorded.
    w.Tag("LMS_DATA_SCORM", "Yes");
    auto m = w.Open();
    m->SelectPublishType(c.type);
    m->SelectProperty(kLmsRow, 1);
    // The outer spaces are there to be removed: the engine must get "Deck".
    m->SetTitle(" Deck ");
    m->SetOutputFolder(w.Out().string());
    m->Publish();
    ASSERT_EQ(w.engineLog.calls.size(), 1u);
    const tsy::ConversionArguments& a = w.engineLog.calls[0];
    EXPECT_EQ(a.NameTag, tsy::kConversionCallerValue);
    EXPECT_EQ(a.PublishTitle, "Deck");
    EXPECT_EQ(a.PublishType, c.type);
    EXPECT_EQ(a.MakeZip, c.zip);
    EXPECT_EQ(a.SendEmail, c.email);
    EXPECT_EQ(a.LMS, c.lms);
    EXPECT_EQ(a.MakeAutorun, c.autorun);
    EXPECT_EQ(a.WordOutput, c.word);
    EXPECT_EQ(a.QualitySettings, c.quality);
    // Only whether the path is set is compared, and it is expected for the LMS type alone.
    EXPECT_EQ(!a.QVNUploaderPath.empty(), c.uploader);
    EXPECT_EQ(a.PackWAVs, c.packWavs);
    EXPECT_FALSE(a.FTP);
    EXPECT_EQ(a.PresenterType, tsy::pxPresenterPublishTopLevel);
    EXPECT_EQ(a.TemplateLib, AddPathSeparator(w.Templates().string()));
    EXPECT_TRUE(m->closed);
    EXPECT_EQ(w.closes, 1);
  }
}

TEST(HandOff, BadDeliveryTypeIsWebQuality) {
  DialogWorld w;
  w.Deck();
  // 7 is outside the range of delivery types and must not reach the engine as a quality.
  w.Set("DeliveryType", "7");
  auto m = w.Open();
  m->SetOutputFolder(w.Out().string());
  m->Publish();
  ASSERT_EQ(w.engineLog.calls.size(), 1u);
  EXPECT_EQ(w.engineLog.calls[0].QualitySettings, tsy::pxQualitySettingsWeb);
}

TEST(HandOff, SettingsAndTagsReadBackFromTheSavedDeck) {
  DialogWorld w;
  w.Deck();
  WriteFile(w.Logos() / "logo.png", "x");
  w.Tag("LMS_DATA_SCORM", "Yes");
  auto m = w.Open();
  m->SelectPublishType(kLms);
  m->SelectProperty(kLmsRow, 1);
  m->SelectProperty(kLogoRow, 1);
  // The slide-level entry is the last of the presenter list, whatever cards come before it. It is
  // passed on as the GUID "-1" together with the slide-level presenter type.
  m->SelectProperty(kPresenterRow, static_cast<int>(m->lists[kPresenterRow].items.size()) - 1);
  // A question mark makes the title unfit for a folder name, so the output folder takes the deck's
  // name, "deck". The title itself goes unchanged into the tag, while the PublishTitle setting
  // holds the folder's name.
  m->SetTitle("What is new?");
  m->SetOutputFolder(w.Out().string());
  m->Publish();
  ASSERT_EQ(w.engineLog.calls.size(), 1u);
  EXPECT_EQ(w.engineLog.calls[0].PresenterType, tsy::pxPresenterPublishSlideLevel);
  EXPECT_EQ(w.engineLog.calls[0].PresenterGUID, "-1");
  EXPECT_EQ(w.engineLog.calls[0].Logo, (w.Logos() / "logo.png").string());
  EXPECT_EQ(w.Setting("PublishTitle"), "deck");
  EXPECT_EQ(w.Setting("LastPublishedFolder"), w.Out().string());
  EXPECT_EQ(w.Setting("LastPublishedType"), "0");
  EXPECT_EQ(w.Setting("LastPublishType"), "1");
  EXPECT_EQ(w.Setting("PublishZip"), "1");
  EXPECT_TRUE(fs::exists(w.Out() / "deck" / "player.html"));

  // Read from the file, to show which tags the run had already saved. The checks after these look
  // at the deck in memory.
  ppt::PresentationPtr saved = w.Reread();
  EXPECT_EQ(GetTag(*saved, "PUBLISH_TITLE"), "What is new?");
  EXPECT_EQ(GetTag(*saved, "TESSALY_PUBLISH_PATH"), w.Out().string());
  EXPECT_EQ(GetTag(*saved, "TESSALY_LOGO"), "logo.png");
  EXPECT_EQ(GetTag(*saved, "TESSALY_PRESENTER"), kSlideLevelPresenters);
  EXPECT_EQ(GetTag(*saved, "TESSALY_PRESENTER_GUID"), "-1");
  EXPECT_EQ(GetTag(*saved, "TESSALY_LMS"), "1");
  // The per-type tags come after the save: the engine saves them at its end.
  EXPECT_EQ(w.GetDeckTag("LMS_PUBLISH"), "Yes");
  EXPECT_EQ(w.GetDeckTag("LMS_PROTOCOL_METHOD"), "SCORM");
  EXPECT_EQ(w.GetDeckTag("LMS_PROTOCOL_VERSION"), "2004");
  EXPECT_EQ(w.GetDeckTag("TESSALY_TEMPLATE"), m->lists[kTemplateRow].Text());
}

TEST(HandOff, WordAndProjectLeaveTemplateAndLmsTags) {
  DialogWorld w;
  w.Deck();
  // Values from an earlier publish. The Word page has neither a template nor an LMS row, so a Word
  // publish has nothing of its own to put here and must leave them.
  w.Tag("TESSALY_TEMPLATE", "Before");
  w.Tag("LMS_PUBLISH", "Yes");
  auto m = w.Open();
  m->SelectPublishType(kWord);
  m->SetOutputFolder(w.Out().string());
  m->Publish();
  EXPECT_EQ(w.GetDeckTag("TESSALY_TEMPLATE"), "Before");
  EXPECT_EQ(w.GetDeckTag("LMS_PUBLISH"), "Yes");
}

TEST(HandOff, ProjectPutsTheDecodeMarkBackEvenWithoutAnEngine) {
  for (bool engine : {true, false}) {
    SCOPED_TRACE(engine);
    DialogWorld w;
    w.Deck();
    w.engineAvailable = engine;
    w.Tag("TSY_AUDIO_DECODED", "1");
    // The hook runs while the engine is at work and reads the file, so it proves that the mark was
    // taken off and saved before the hand-off. Without an engine it does not run.
    w.engineLog.during = [&] { EXPECT_EQ(GetTag(*w.Reread(), "TSY_AUDIO_DECODED"), ""); };
    auto m = w.Open();
    m->SelectPublishType(kProject);
    m->SetIncludeWav(false);
    m->SetOutputFolder(w.Out().string());
    m->Publish();
    // The mark has to return on both paths, the finished run and the one that found no engine. A
    // mark lost here would change the author's deck through a publish.
    EXPECT_EQ(w.GetDeckTag("TSY_AUDIO_DECODED"), "1");
    // A finished run saves it back; one that does not leaves the file as it was.
    if (engine) {
      EXPECT_EQ(GetTag(*w.Reread(), "TSY_AUDIO_DECODED"), "1");
    }
    EXPECT_TRUE(m->closed);
    if (!engine) {
      ASSERT_FALSE(w.prompter.Questions().empty());
      EXPECT_EQ(w.prompter.Questions().back().text,
                "Error: Unable to initialize the Tessaly Publishing Engine.");
    }
  }
}

TEST(HandOff, FtpWorksInAPrivateFolderRemovedAfterwards) {
  DialogWorld w;
  w.Deck();
  // Host and user are enough to pass the check for FTP data, so the run goes on without opening
  // the FTP dialog.
  w.Set("FTPHost", "127.0.0.1");
  w.Set("FTPUser", "ann");
  auto m = w.Open();
  m->SetOutputFolder(w.Out().string());
  m->SetFolderMode(false);
  fs::path staging;
  // The folder's name is taken down during the run, because the folder no longer exists once
  // Publish returns.
  w.engineLog.during = [&] {
    staging = w.Setting("LastPublishedFolderServer");
    EXPECT_TRUE(fs::is_directory(staging));
  };
  m->Publish();
  ASSERT_EQ(w.engineLog.calls.size(), 1u);
  EXPECT_TRUE(w.engineLog.calls[0].FTP);
  EXPECT_EQ(w.Setting("LastPublishedType"), "1");
  EXPECT_EQ(w.Setting("PublishTitle"), "deck");
  // This shows that the hook really ran. An empty path does not exist either, so the next check
  // alone would pass without it.
  EXPECT_FALSE(staging.empty());
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_EQ(m->outputFolder, w.Out().string());  // never shown
  // The deck remembers the folder the author chose, not the temporary one, which would be useless
  // at the next opening.
  EXPECT_EQ(w.GetDeckTag("TESSALY_PUBLISH_PATH"), w.Out().string());
}

// ---- Cancel -----------------------------------------------------------------------

TEST(Cancel, BeforeARunClosesWithoutAQuestion) {
  DialogWorld w;
  w.Deck();
  auto m = w.Open();
  // Before a run there is nothing to stop, so Cancel returns true at once and the view is closed
  // exactly once.
  EXPECT_TRUE(m->Cancel());
  EXPECT_TRUE(w.prompter.Questions().empty());
  EXPECT_EQ(w.closes, 1);
}

TEST(Cancel, YesOrNoAtTheNthStep) {
  struct Case {
    // The number of the progress callback at which Cancel is pressed, counted from 1.
    int at;
    plx::MessageResult answer;
    bool published;
  };
  for (const Case& c :
       {Case{1, plx::MessageResult::Yes, false}, Case{2, plx::MessageResult::Yes, false},
        Case{1, plx::MessageResult::No, true}}) {
    SCOPED_TRACE(c.at);
    DialogWorld w;
    w.Deck();
    // Output of an earlier publish. It shows which result is in place afterwards: a cancelled run
    // must leave both files, a finished one replaces the folder, so that old.swf is gone.
    WriteFile(w.Out() / "deck" / "player.html", "old");
    WriteFile(w.Out() / "deck" / "data" / "old.swf", "old");
    // This turns the overwrite question off, so the first question asked is the one about leaving
    // the run, and the queued answer goes to it.
    w.Set("NoFolderExistPrompt", "1");
    auto m = w.Open();
    m->SetOutputFolder(w.Out().string());
    w.prompter.Queue(plx::PromptAnswer::Button(c.answer));
    int calls = 0;
    // The counter passes the wanted number once, so Cancel is pressed a single time. After a No
    // the run goes on to its end without another question.
    w.progress.SetDoEventsHook([&] {
      if (++calls == c.at) m->Cancel();
    });
    m->Publish();
    EXPECT_EQ(w.prompter.Questions().at(0).text, "Are you sure you want to exit publishing?");
    EXPECT_EQ(m->abortVisible, !c.published);
    EXPECT_TRUE(m->closed);
    EXPECT_EQ(plx::ReadFileBytes(w.Out() / "deck" / "player.html"), c.published ? "new" : "old");
    EXPECT_EQ(fs::exists(w.Out() / "deck" / "data" / "old.swf"), !c.published);
    if (!c.published) {
      // The engine stops at the step in which Yes was given: Cancel at step 2 means two steps were
      // run and no third.
      EXPECT_EQ(w.engineLog.stepsRun, c.at);
    }
    // Nothing is left beside the output.
    int entries = 0;
    // The one entry allowed is the "deck" folder itself. A working copy or a backup left beside it
    // would make the count 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(w.Out())) ++entries;
    EXPECT_EQ(entries, 1);
  }
}

// The hand-off as the engine takes it: every output type of a folder
// publish completes, with the choices the dialog makes.
TEST(HandOff, EveryOutputTypeCompletesInTheEngine) {
  // The engine does its real work in this test, so it needs the compressor, whose path comes from
  // the TSY_COMPRESS_BIN macro.
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  for (int type : {kCd, kWord, kProject}) {
    SCOPED_TRACE(type);
    DialogWorld w;
    w.Deck(1);
    PublishServices s = w.Services();
    // Clearing the recording engine makes the model use the registered one, so the arguments are
    // tested by an actual publish and not only compared.
    s.engine = nullptr;
    PublishDialogModel m(s);
    m.Restore();
    m.SelectPublishType(type);
    m.SetOutputFolder(w.Out().string());
    m.Publish();
    ASSERT_TRUE(m.lastOutcome.has_value());
    EXPECT_TRUE(m.lastOutcome->completed) << m.lastOutcome->failure;
    EXPECT_TRUE(fs::exists(m.lastOutcome->output)) << m.lastOutcome->output;
  }
}

// The run's last message is where the author learns what it left out: an
// attachment the copy rules refused is named there, and the message does not
// say "successfully" alone, whether it is the launch question or (when the
// presentation is launched without asking) a message of its own.
TEST(HandOff, TheLastMessageNamesARefusedAttachment) {
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    DialogWorld w;
    plx::FakeProcessRunner runner;  // nothing is opened
    plx::ScopedDefaultProcessRunner scopedRunner(runner);
    w.Deck(1);
    // The file lies in a folder whose name starts with a dot. The expected refusal is about being
    // hidden, so what the file contains plays no part.
    const fs::path secret = w.root.path() / "home" / ".ssh" / "id_rsa";
    WriteFile(secret, "key");
    // Count, path and type together describe one attachment; the tags are numbered from 1.
    w.Tag("TESSALY_REFERENCE_COUNT", "1");
    w.Tag("TESSALY_REFERENCE_1", secret.string());
    w.Tag("TESSALY_REFERENCE_TYPE_1", "1");
    w.deck->Save();
    if (!asked) w.Set("LaunchWithoutPrompt", "1");
    PublishServices s = w.Services();
    s.engine = nullptr;  // the registered engine
    PublishDialogModel m(s);
    m.Restore();
    m.SetOutputFolder(w.Out().string());
    // This is the answer to the launch question, which is asked only in the first round.
    w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    m.Publish();
    ASSERT_TRUE(m.lastOutcome.has_value());
    ASSERT_TRUE(m.lastOutcome->completed) << m.lastOutcome->failure;
    ASSERT_FALSE(w.prompter.Questions().empty());
    // The run may show other messages before, so the last one is taken, and it has to carry both
    // the refusal and the usual closing words.
    const std::string last = w.prompter.Questions().back().text;
    EXPECT_THAT(last, HasSubstr("- TESSALY_REFERENCE_1: not copied: a hidden file or folder: " +
                                secret.string()));
    EXPECT_THAT(last, ::testing::Not(HasSubstr("successfully")));
    EXPECT_THAT(last, HasSubstr(asked ? "Do you wish to view the published presentation?"
                                      : "Your presentation has been published."));
  }
}

// A publish that does not finish (cancelled, failed in the engine, no engine)
// leaves the deck as it was: no publish tag in the model or in its file, the
// file's bytes as they were, and unsaved changes still unsaved.
TEST(HandOff, AnUnfinishedPublishLeavesTheDeckAsItWas) {
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  enum How { kCancelled, kEngineFails, kNoEngine };
  struct Case {
    How how;
    // Whether the deck has a change of the author's that is not in the file when the run starts.
    // Such a change must be neither lost nor saved.
    bool unsavedBefore;
  };
  for (const Case c : {Case{kCancelled, false}, Case{kCancelled, true}, Case{kEngineFails, false},
                       Case{kNoEngine, false}}) {
    // One number names the case: the tens give how the run ends, the last digit whether there were
    // unsaved changes, so 1 is the cancelled run with such changes.
    SCOPED_TRACE(static_cast<int>(c.how) * 10 + c.unsavedBefore);
    DialogWorld w;
    w.Deck(1);
    w.Tag("TESSALY_TEMPLATE", "Before");
    w.deck->Save();
    // The bytes are taken after the save and before the author's own tag is set, so in the unsaved
    // case they do not contain that tag.
    const std::optional<std::string> bytes = plx::ReadFileBytes(w.deck->FullName());
    ASSERT_TRUE(bytes);
    if (c.unsavedBefore) w.Tag("AUTHORS_OWN", "typed");
    PublishServices s = w.Services();
    s.engine = nullptr;  // the registered engine
    // The services are taken once more for this case, after the flag was cleared, because the copy
    // above had its engine replaced by the registered one and would find it.
    w.engineAvailable = c.how != kNoEngine;
    if (c.how == kNoEngine) s = w.Services();
    PublishDialogModel m(s);
    // The model is built here directly, so it needs a view with the progress object; the hook
    // below presses Cancel through it.
    PublishView v;
    v.progress = &w.progress;
    m.SetView(v);
    m.Restore();
    m.SetOutputFolder(w.Out().string());
    int calls = 0;
    if (c.how == kCancelled) {
      w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
      w.progress.SetDoEventsHook([&] {
        if (++calls == 3) m.Cancel();
      });
    }
    // A template the library no longer holds: the engine cannot publish with it.
    if (c.how == kEngineFails) fs::remove(w.Templates() / (m.lists[kTemplateRow].Text() + ".xml"));
    m.Publish();
    ASSERT_TRUE(m.closed);
    // Without an engine no outcome is required, so it is checked only for the runs that got as far
    // as one.
    if (c.how != kNoEngine) {
      ASSERT_TRUE(m.lastOutcome);
      ASSERT_FALSE(m.lastOutcome->completed);
    }
    EXPECT_EQ(plx::ReadFileBytes(w.deck->FullName()), bytes) << "the file as it was";
    // The deck must look neither changed when it was clean nor saved when it was not.
    EXPECT_EQ(w.deck->Saved(), !c.unsavedBefore);
    for (const char* tag : {"PUBLISH_TITLE", "TESSALY_PUBLISH_PATH", "TESSALY_LOGO",
                            "TESSALY_PRESENTER", "TESSALY_LMS", "LMS_PUBLISH", "LastPublished"})
      EXPECT_EQ(w.GetDeckTag(tag), "") << tag;
    EXPECT_EQ(w.GetDeckTag("TESSALY_TEMPLATE"), "Before");
    EXPECT_EQ(w.GetDeckTag("AUTHORS_OWN"), c.unsavedBefore ? "typed" : "");
    EXPECT_EQ(GetTag(*w.Reread(), "TESSALY_TEMPLATE"), "Before");
  }
}

// The keeper holds the deck's bytes as they were while the run saves over
// them: an unfinished publish puts them back, a finished one leaves the new
// file; no copy stays behind either way.
TEST(DeckKeeper, PutsBackTheFileARunSavedOver) {
  for (const bool published : {false, true}) {
    SCOPED_TRACE(published);
    DialogWorld w;
    w.Deck(1);
    w.Tag("TESSALY_TEMPLATE", "Before");
    w.deck->Save();
    const std::optional<std::string> before = plx::ReadFileBytes(w.deck->FullName());
    ASSERT_TRUE(before);
    // Lists the copies of decks in the run's temporary folder by their "deck-" prefix.
    const auto kept = [] {
      std::vector<fs::path> decks;
      for (const auto& e : fs::directory_iterator(plx::RunTempDir()))
        if (e.path().filename().string().starts_with("deck-")) decks.push_back(e.path());
      return decks;
    };
    // Copies from elsewhere may already be there, so the test compares with this list and does not
    // expect an empty folder.
    const auto already = kept();
    {
      // The keeper has to be made before the save, while the file still has its old bytes.
      DeckKeeper keeper(*w.deck);
      w.Tag("TESSALY_TEMPLATE", "During");
      w.deck->Save();
      // If the save had not changed the file, putting it back could not be told from doing
      // nothing, so this is checked first.
      ASSERT_NE(plx::ReadFileBytes(w.deck->FullName()), before);
      keeper.Finish(published);
    }
    // The file equals the old bytes exactly when the publish was not finished. The tag read from
    // the file below confirms it by content.
    EXPECT_EQ(plx::ReadFileBytes(w.deck->FullName()) == before, !published);
    EXPECT_EQ(GetTag(*w.Reread(), "TESSALY_TEMPLATE"), published ? "During" : "Before");
    EXPECT_EQ(kept(), already) << "the kept bytes go with the keeper";
  }
}

TEST(Misc, LearnMoreOpensTheConfiguredAddress) {
  DialogWorld w;
  w.Deck();
  // The address comes from the settings, so the test sees its own value in the list of opened
  // pages.
  w.Set("OnlineServiceAddress", "https://example.org/online");
  auto m = w.Open();
  m->LearnMore();
  EXPECT_THAT(w.opened, ElementsAre("https://example.org/online"));
}

}  // namespace
}  // namespace authoring::publish::testing
