// The colour-scheme dialog's model with a scripted prompter and a recording
// player over a library in a temporary folder.
#include "authoring/templateeditor/color_scheme_dialog_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/tests/color_test_kit.h"
#include "authoring/templatemodel/color_schemes.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::MessageResult;
using plx::PromptAnswer;
using testing::RecordingPlayer;
using testing::WithValue;
using testing::WriteFile;

// The prefix of the entry for the template's own scheme. It holds a colon, and the test of New
// uses it again as part of a name that must be refused.
constexpr const char* kAssigned = "Scheme currently assigned to template: ";

// Runs the dialog's model against real files, with queued answers in place of the author and a
// recorder in place of the player. Answers must be queued before the call that asks for them,
// since the model asks while that call is running.
class SchemeDialog : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  SchemeDialog() : AuthorWorld("schemedlg") {}
  // With a template scheme passed in, the entries are 0 Default, 1 the template's scheme, 2
  // Charcoal and 3 mine. Two files are UTF-16 and one is not, so both forms have to be read. The
  // folder old.xml has the right extension but must stay out of the list.
  void SetUp() override {
    addIn_ = dir.path() / "addin";
    WriteFile(Folder() / "default.xml", testing::Utf16(tsy::cPresets().GetDefaultScheme()));
    WriteFile(Folder() / "Charcoal.xml", tsy::cPresets().GetCharcoalScheme());
    WriteFile(Folder() / "mine.xml",
              testing::Utf16(WithValue(tsy::cPresets().GetCreamyScheme(), "schemename", "mine")));
    fs::create_directories(Folder() / "old.xml");
  }
  fs::path Folder() const { return addIn_ / "color schemes"; }
  ColorSchemeDialogServices Services(bool withPlayer = true) {
    ColorSchemeDialogServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    // A null preview stands for a machine without a player. The model then has no play report to
    // wait for and shows the entry from Start.
    s.preview = withPlayer ? &player_ : nullptr;
    return s;
  }
  // Checked after every test, so a question that does not fit the queued answers fails even a test
  // that never looks at the texts asked.
  void TearDown() override { EXPECT_TRUE(prompter.Mismatches().empty()); }
  // A warning's OK.
  void AnswerOk() { prompter.Queue(PromptAnswer::Button(MessageResult::OK)); }
  // Call this before the dialog is started, since the setting decides which entry it opens on.
  void Edit(const std::string& setting) {
    settings.SaveSetting("Tessaly Plexivo", "Options", "TemplateColorSchemeEdit", setting);
  }
  std::vector<std::string> Texts(const ColorSchemeDialogModel& m) {
    std::vector<std::string> texts;
    for (const SchemeEntry& e : m.Entries()) texts.push_back(e.text);
    return texts;
  }
  std::string SelectedText(const ColorSchemeDialogModel& m) {
    // A negative index means no selection. It is tested before the cast, which would otherwise
    // turn it into a huge index.
    return m.Selected() < 0 ? "" : m.Entries()[static_cast<std::size_t>(m.Selected())].text;
  }
  // A started dialog whose player reported playing once.
  std::unique_ptr<ColorSchemeDialogModel> Playing(const std::string& scheme) {
    // The order matters: Start fills the list and picks the entry, and the first play report then
    // makes the model send that entry's colours. After this the dialog is ready for edits.
    auto m = std::make_unique<ColorSchemeDialogModel>(Services(), scheme);
    m->Start();
    m->OnPlayerEvent(PlayerEvent::SlidePlay);
    return m;
  }
  // Save questions, name prompts and warnings all come back in one list in the order asked, so a
  // test can check the whole conversation at once.
  std::vector<std::string> Asked() {
    std::vector<std::string> texts;
    for (const plx::PromptQuestion& q : prompter.Questions()) texts.push_back(q.text);
    return texts;
  }

  fs::path addIn_;
  RecordingPlayer player_;
  const std::string charcoal_ = tsy::cPresets().GetCharcoalScheme();
};

// The name is trimmed but otherwise shown as written: "charcoal" stays in lower case here, while
// the Colors page shows it as "Charcoal". A blank name reads as Default.
TEST_F(SchemeDialog, ListsDefaultThenTheTemplatesSchemeThenTheLibrary) {
  const struct {
    std::string scheme;
    bool withDefault;
    std::vector<std::string> texts;
  } rows[] = {
      {charcoal_, true, {"Default", std::string(kAssigned) + "charcoal", "Charcoal", "mine"}},
      {WithValue(charcoal_, "schemename", " Blue 2 "),
       true,
       {"Default", std::string(kAssigned) + "Blue 2", "Charcoal", "mine"}},
      {WithValue(charcoal_, "schemename", "  "),
       false,
       {std::string(kAssigned) + "Default", "Charcoal", "mine"}},
  };
  // Opening a pipe for reading blocks until someone writes to it, so a listing that tried to read
  // this entry would hang. It must be skipped by its file type.
  ASSERT_EQ(mkfifo((Folder() / "pipe.xml").c_str(), 0600), 0);
  for (const auto& r : rows) {
    // The file stays deleted for the rest of the test, so the row without it has to come last. The
    // template's scheme then moves up from index 1 to 0.
    if (!r.withDefault) fs::remove(Folder() / "default.xml");
    ColorSchemeDialogModel m(Services(), r.scheme);
    m.Start();
    EXPECT_EQ(Texts(m), r.texts);
    // An empty TemplateColorSchemeEdit selects the template's own scheme.
    EXPECT_EQ(SelectedText(m), r.texts[r.withDefault ? 1 : 0]);
  }
}

// Names match in any letter case. A name that is unknown, looks like a path or belongs to a folder
// falls back to Default, and an empty setting picks the template's own scheme.
TEST_F(SchemeDialog, TheSettingNamesTheEntryShownFirst) {
  const struct {
    const char* setting;
    const char* selected;
  } rows[] = {
      {"Charcoal", "Charcoal"}, {"CHARCOAL", "Charcoal"},
      {"default", "Default"},   {"", "Scheme currently assigned to template: charcoal"},
      {"unknown", "Default"},   {"../x", "Default"},
      {"old", "Default"},
  };
  for (const auto& r : rows) {
    Edit(r.setting);
    ColorSchemeDialogModel m(Services(), charcoal_);
    m.Start();
    EXPECT_EQ(SelectedText(m), r.selected) << r.setting;
  }
}

TEST_F(SchemeDialog, TheFirstPlayShowsTheEntryLaterPlaysOnlyRefresh) {
  Edit("mine");
  ColorSchemeDialogModel m(Services(), charcoal_);
  // The player reports before the list is filled: the report waits.
  m.OnPlayerEvent(PlayerEvent::SlidePlay);
  EXPECT_TRUE(player_.calls.empty());
  m.Start();
  // Stops the test before the fixed indexes below could read past the end of the recorded calls.
  ASSERT_GE(player_.calls.size(), 4u);
  EXPECT_EQ(player_.calls[1], "load playershell.swf");
  EXPECT_EQ(player_.calls[2], "colorXML");
  EXPECT_EQ(player_.calls[3], "ReColorize");
  const ColorSchemeValues shown = ReadColorScheme(player_.colors.back());
  EXPECT_EQ(shown.Get("schemename"), "mine");
  EXPECT_EQ(m.ColorXML(), player_.colors.back());
  // A second play report must not send the colours again, so the number of calls has to stay as it
  // is. The report that the colour editor has loaded does lead to a call.
  const std::size_t calls = player_.calls.size();
  m.OnPlayerEvent(PlayerEvent::SlidePlay);
  EXPECT_EQ(player_.calls.size(), calls);
  m.OnPlayerEvent(PlayerEvent::ColorizeLoaded);
  EXPECT_EQ(player_.calls.back(), "ShowRarodidez");
  // The frame takes the scheme's page background (creamy's 0x6c6c6c).
  EXPECT_EQ(m.Background(), 0x6c6c6c);
}

// Covers the two ways to show an entry without a play report: no player at all, where Start does
// it, and a player that reports it cannot play, where that report does it.
TEST_F(SchemeDialog, WithoutAPlayerTheEntryIsShownAtOnce) {
  Edit("Charcoal");
  ColorSchemeDialogModel m(Services(false), tsy::cPresets().GetDefaultScheme());
  m.Start();
  EXPECT_TRUE(ColorSchemesMatch(m.ColorXML(), charcoal_));
  ColorSchemeDialogModel failing(Services(), tsy::cPresets().GetDefaultScheme());
  failing.Start();
  // Clears what Start itself sent, so the comparison sees just the two calls made in response to
  // the failure.
  player_.calls.clear();
  failing.OnPlayerEvent(PlayerEvent::CannotPlay);
  EXPECT_EQ(player_.calls, (std::vector<std::string>{"colorXML", "ReColorize"}));
}

TEST_F(SchemeDialog, PanelEditsReachThePlayerAndLeavingAsksToSave) {
  auto m = Playing(charcoal_);
  // A colour needs 0x and six hex digits. The next two calls fail, one for a wrong digit and one
  // for having five, and must leave 0x112233 in place for the checks below.
  EXPECT_TRUE(m->EditValue("htmlBgColor", "0x112233"));
  EXPECT_FALSE(m->EditValue("htmlBgColor", "0xGG0000"));
  EXPECT_FALSE(m->EditValue("htmlBgColor", "0x11223"));
  EXPECT_TRUE(m->EditValue("slideEnableShadow", "true"));
  EXPECT_EQ(ReadColorScheme(player_.colors.back()).Get("htmlBgColor"), "0x112233");
  EXPECT_EQ(player_.calls.back(), "ReColorize");
  // The background has red in the lowest byte, the reverse of the scheme's text: 0x112233 gives 17
  // + 8704 + 3342336 = 3351057, which is 0x332211.
  EXPECT_EQ(m->Background(), 0x11 + 0x22 * 256 + 0x33 * 65536);
  // Picking another entry offers to save the one left; No drops the edits.
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  // The edits belong to entry 1, and the question names it by the scheme's name without the prefix
  // shown in the list.
  m->Choose(3);  // mine
  EXPECT_EQ(Asked(), (std::vector<std::string>{
                         "Do you wish to save the changes made to the color scheme: charcoal?"}));
  EXPECT_EQ(ReadColorScheme(m->ColorXML()).Get("schemename"), "mine");
  EXPECT_EQ(SelectedText(*m), "mine");
}

// A master scheme is never overwritten, so saving its changes goes straight to asking for a name.
// Each refused name costs two answers, the name and the OK of its warning, and the prompt then
// comes back until a name is accepted.
TEST_F(SchemeDialog, ChangesToAMasterAreSavedUnderANewName) {
  Edit("Default");
  auto m = Playing(charcoal_);
  m->EditValue("textColor1", "0x010203");
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  // Differs from the master in letter case alone and is still refused, so the check ignores case.
  prompter.Queue(PromptAnswer::Text("charcoal"));  // a master again
  AnswerOk();
  prompter.Queue(PromptAnswer::Text("../up"));  // no file name
  AnswerOk();
  prompter.Queue(PromptAnswer::Text("  Corporate "));   // trimmed
  m->Choose(2);                                         // Charcoal
  EXPECT_EQ(Asked(),
            (std::vector<std::string>{
                "Do you wish to save the changes made to the color scheme: Default?",
                "Since you have edited a master color scheme, a new color scheme with "
                "your changes will be created.  Enter a name for your new color scheme.",
                "You cannot overwrite a master color scheme!",
                "Since you have edited a master color scheme, a new color scheme with "
                "your changes will be created.  Enter a name for your new color scheme.",
                "The filename specified contains invalid characters",
                "Since you have edited a master color scheme, a new color scheme with "
                "your changes will be created.  Enter a name for your new color scheme."}));
  const auto bytes = plx::ReadFileBytes(Folder() / "Corporate.xml");
  ASSERT_TRUE(bytes);
  // The bytes FF FE are the mark of little-endian UTF-16. The file is written in that form even
  // though the scheme came from memory.
  EXPECT_EQ(bytes->substr(0, 2), "\xff\xfe");
  const ColorSchemeValues saved = ReadColorScheme(plx::DecodeTextBytes(*bytes));
  // The new name also replaces the one inside the scheme text, so the file name and the stored
  // name agree.
  EXPECT_EQ(saved.Get("schemename"), "Corporate");
  EXPECT_EQ(saved.Get("textColor1"), "0x010203");
  // Added at the end, not selected: the entry picked is shown.
  EXPECT_EQ(Texts(*m).back(), "Corporate");
  EXPECT_EQ(SelectedText(*m), "Charcoal");
  EXPECT_TRUE(ColorSchemesMatch(m->ColorXML(), charcoal_));
}

// A user's own scheme may be overwritten, but only after a question. No leads to a name prompt,
// and the name given there is checked again, so "MINE" brings the same question a second time.
TEST_F(SchemeDialog, ChangesToAUserSchemeAskBeforeOverwriting) {
  Edit("mine");
  auto m = Playing(charcoal_);
  m->EditValue("textColor1", "0x0a0b0c");
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  prompter.Queue(PromptAnswer::Button(MessageResult::No));  // not over mine
  prompter.Queue(PromptAnswer::Text("MINE"));               // mine.xml in another case
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m->Choose(0);
  EXPECT_EQ(Asked(),
            (std::vector<std::string>{
                "Do you wish to save the changes made to the color scheme: mine?",
                "A color scheme with this name already exists do you wish to overwrite it?",
                "Enter the name for this color scheme.",
                "A color scheme with this name already exists do you wish to overwrite it?"}));
  // The name matched an existing file in another case, so the save goes into mine.xml. A second
  // file would leave two schemes whose names differ in case alone.
  EXPECT_FALSE(fs::exists(Folder() / "MINE.xml"));
  const ColorSchemeValues saved =
      ReadColorScheme(plx::DecodeTextBytes(*plx::ReadFileBytes(Folder() / "mine.xml")));
  EXPECT_EQ(saved.Get("textColor1"), "0x0a0b0c");
  EXPECT_EQ(saved.Get("schemename"), "MINE");
  // Four entries as before: overwriting updates the one in the list and adds none.
  EXPECT_EQ(Texts(*m).size(), 4u);
}

// The name inside a template's scheme would serve as the file name when its changes are saved. It
// comes from a file, so it passes the same check as a typed name, and when it fails the author is
// asked for another.
TEST_F(SchemeDialog, TheTemplatesSchemeNameNeverBecomesAPath) {
  auto m = Playing(WithValue(charcoal_, "schemename", "../../x"));
  m->EditValue("textColor1", "0x0a0b0c");
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  AnswerOk();
  prompter.Queue(PromptAnswer::Text("Safe"));
  m->Choose(0);
  EXPECT_EQ(Asked()[1], "The filename specified contains invalid characters");
  EXPECT_EQ(Asked()[2], "Enter the name for this color scheme.");
  EXPECT_TRUE(fs::exists(Folder() / "Safe.xml"));
  // Two steps up from the scheme folder is the parent of the add-in folder, which is where the
  // file would have landed had the name been used as a path.
  EXPECT_FALSE(fs::exists(addIn_.parent_path() / "x.xml"));
}

// One call of New keeps asking until it gets a usable name. It refuses masters even when the
// library has no file for them, as with "Green Sci-Fi", then names already listed in any letter
// case, and names with characters such as a slash, question mark, ampersand or colon.
TEST_F(SchemeDialog, NewRefusesMastersListedAndInvalidNamesAndWritesUtf16) {
  auto m = Playing(charcoal_);
  for (const std::string& answer :
       {std::string("DEFAULT"), std::string("Green Sci-Fi"), std::string("MINE"),
        std::string("Charcoal"), std::string("a/b"), std::string("x?"), std::string("R&D"),
        std::string(kAssigned) + "charcoal"}) {
    // Each refused name needs its warning answered before the next prompt, so the answers are
    // queued in pairs. Eight pairs and the accepted name make the seventeen questions expected
    // below.
    prompter.Queue(PromptAnswer::Text(answer));
    AnswerOk();
  }
  prompter.Queue(PromptAnswer::Text(" Ünïcode ✓ "));
  m->New();
  EXPECT_EQ(
      Asked(),
      (std::vector<std::string>{
          "Enter the name for this color scheme.", "You cannot overwrite a master color scheme!",
          "Enter the name for this color scheme.", "You cannot overwrite a master color scheme!",
          "Enter the name for this color scheme.", "A color scheme with this name already exists!",
          "Enter the name for this color scheme.", "You cannot overwrite a master color scheme!",
          "Enter the name for this color scheme.",
          "The filename specified contains invalid characters",
          "Enter the name for this color scheme.",
          "The filename specified contains invalid characters",
          "Enter the name for this color scheme.",
          "The filename specified contains invalid characters",
          "Enter the name for this color scheme.",
          "The filename specified contains invalid characters",
          "Enter the name for this color scheme."}));
  // The blanks around the name are gone and the letters outside ASCII are kept, both in the file
  // name and in the stored name.
  const auto bytes = plx::ReadFileBytes(Folder() / "Ünïcode ✓.xml");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 2), "\xff\xfe");
  EXPECT_EQ(ReadColorScheme(plx::DecodeTextBytes(*bytes)).Get("schemename"), "Ünïcode ✓");
  // The new entry is selected; the player already shows it.
  EXPECT_EQ(SelectedText(*m), "Ünïcode ✓");
  // A name of blanks alone ends New quietly: the player gets no call, and the list stays at five
  // entries, the four from the start and the one just made.
  const std::size_t calls = player_.calls.size();
  prompter.Queue(PromptAnswer::Text("   "));
  m->New();
  EXPECT_EQ(player_.calls.size(), calls);
  EXPECT_EQ(Texts(*m).size(), 5u);
}

// The Default entry comes back as empty text, any other as a full scheme. A template's scheme that
// merely bears the name DEFAULT keeps its text and has the name rewritten as "Default", while
// "Default Blue" shows that the whole name must match.
TEST_F(SchemeDialog, OkHandsBackTheChosenScheme) {
  struct Row {
    std::string scheme;  // the template's
    std::string setting;
    std::string expectedName;  // schemename of the result; "-" for the empty text
  };
  const Row rows[] = {
      {charcoal_, "Default", "-"},
      {WithValue(charcoal_, "schemename", "Mine"), "", "Mine"},
      {WithValue(charcoal_, "schemename", "Default Blue"), "", "Default Blue"},
      {WithValue(charcoal_, "schemename", "DEFAULT"), "", "Default"},
      {charcoal_, "mine", "mine"},
  };
  for (const Row& r : rows) {
    Edit(r.setting);
    auto m = Playing(r.scheme);
    ASSERT_TRUE(m->Ok());
    EXPECT_TRUE(m->Confirmed());
    if (r.expectedName == "-") {
      EXPECT_EQ(m->Result(), "") << r.setting;
    } else {
      EXPECT_EQ(ReadColorScheme(m->Result()).Get("schemename"), r.expectedName);
      // The result must carry the colours on display, so that what the author saw when pressing OK
      // is what the template gets.
      EXPECT_TRUE(ColorSchemesMatch(m->Result(), m->ColorXML()));
    }
  }
  // The Default scheme handed in empty and unchanged stays empty.
  Edit("");
  auto m = Playing("");
  ASSERT_TRUE(m->Ok());
  EXPECT_EQ(m->Result(), "");
}

// Declining to save still confirms the dialog, but the result is then the exact text it was opened
// with, not the stored form of the entry that was edited.
TEST_F(SchemeDialog, OkWithChangesSavesOrKeepsTheSchemeHandedIn) {
  Edit("mine");
  auto declined = Playing(charcoal_);
  declined->EditValue("textColor1", "0x0a0b0c");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  ASSERT_TRUE(declined->Ok());
  EXPECT_TRUE(declined->Confirmed());
  EXPECT_EQ(declined->Result(), charcoal_);

  Edit("Charcoal");
  auto saved = Playing(charcoal_);
  saved->EditValue("textColor1", "0x0a0b0c");
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  prompter.Queue(PromptAnswer::Text("Corporate"));
  ASSERT_TRUE(saved->Ok());
  // The save under a new name selected its entry: the result carries it.
  EXPECT_EQ(SelectedText(*saved), "Corporate");
  EXPECT_EQ(ReadColorScheme(saved->Result()).Get("schemename"), "Corporate");
  EXPECT_EQ(ReadColorScheme(saved->Result()).Get("textColor1"), "0x0a0b0c");
  EXPECT_TRUE(fs::exists(Folder() / "Corporate.xml"));
}

// A failed save must lose nothing. The edits stay in the dialog, the list is unchanged and OK
// returns false, so the author can try again under another name.
TEST_F(SchemeDialog, AFailedWriteSaysWhyAndKeepsTheDialogOpen) {
  Edit("Default");
  auto m = Playing(charcoal_);
  m->EditValue("textColor1", "0x0a0b0c");
  const std::vector<std::string> before = Texts(*m);
  // A folder where the new scheme's file should be.
  fs::create_directories(Folder() / "blocked.xml");
  // Queues the answers for one failed attempt: yes to saving, the name, and OK on the error. Each
  // attempt uses them up, so this has to run again before the next one.
  auto saveAsBlocked = [this] {
    prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
    prompter.Queue(PromptAnswer::Text("blocked"));
    AnswerOk();
  };
  saveAsBlocked();
  EXPECT_FALSE(m->Ok());
  EXPECT_FALSE(m->Confirmed());
  // Three questions mean that a failed write is reported once and ends the attempt, unlike a
  // refused name, which leads to another prompt.
  ASSERT_EQ(Asked().size(), 3u);
  // Compares just the start of the message, because the reason after the colon comes from the
  // system and can differ between machines.
  EXPECT_EQ(Asked()[2].rfind("The color scheme \"blocked\" could not be saved: ", 0), 0u)
      << Asked()[2];
  EXPECT_EQ(Texts(*m), before);
  EXPECT_EQ(ReadColorScheme(m->ColorXML()).Get("textColor1"), "0x0a0b0c");
  // Leaving the entry after a failed save keeps it shown, with the changes.
  saveAsBlocked();
  m->Choose(2);
  EXPECT_EQ(SelectedText(*m), "Default");
  EXPECT_EQ(ReadColorScheme(m->ColorXML()).Get("textColor1"), "0x0a0b0c");
  // New writes nothing either, and says so.
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  prompter.Queue(PromptAnswer::Text("blocked"));
  AnswerOk();
  m->New();
  EXPECT_EQ(
      prompter.Questions().back().text.rfind("The color scheme \"blocked\" could not be saved", 0),
      0u);
  EXPECT_EQ(Texts(*m), before);
}

// Cancel drops the dialog's result but does not undo what New has already written to the library.
TEST_F(SchemeDialog, CancelKeepsFilesWrittenAndTheLargeLabelShowsTheScheme) {
  auto m = Playing(charcoal_);
  prompter.Queue(PromptAnswer::Text("Kept"));
  m->New();
  m->Cancel();
  EXPECT_FALSE(m->Confirmed());
  EXPECT_TRUE(fs::exists(Folder() / "Kept.xml"));
  m->ShowColorXML();
  EXPECT_EQ(prompter.Questions().back().text, m->ColorXML());
}

// Changes are found by comparing text, not colour values. A scheme stored in upper case is
// therefore clean when opened, and typing the same colour in lower case makes it changed.
TEST_F(SchemeDialog, ColoursInOtherLetterCaseCountAsAChange) {
  WriteFile(Folder() / "upper.xml",
            WithValue(tsy::cPresets().GetCharcoalScheme(), "htmlBgColor", "0x6C6C6C"));
  Edit("upper");
  auto m = Playing(charcoal_);
  EXPECT_EQ(ReadColorScheme(m->ColorXML()).Get("htmlBgColor"), "0x6C6C6C");
  // Shown as stored: leaving asks nothing.
  m->Choose(0);
  EXPECT_TRUE(prompter.Questions().empty());
  Edit("upper");
  auto edited = Playing(charcoal_);
  // The same colour written in lower case is a change of the stored text.
  edited->EditValue("htmlBgColor", "0x6c6c6c");
  // The number is the same as before the edit, so the question that follows can come from the
  // difference in spelling alone.
  EXPECT_EQ(edited->Background(), 0x6c6c6c);
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  edited->Choose(0);
  // Both dialogs share the fixture's prompter, so a count of one also proves that leaving the
  // first dialog asked nothing.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "Do you wish to save the changes made to the color scheme: upper?");
}

}  // namespace
}  // namespace authoring
