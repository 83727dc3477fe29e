// The Colors page's model over the editor's model, with a fake dialog opener.
#include "authoring/templateeditor/color_page_model.h"

#include <gtest/gtest.h>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/tests/color_test_kit.h"
#include "authoring/templatemodel/color_scheme.h"
#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/default_template.h"
#include "engine/templates/scan.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using testing::RecordingPlayer;
using testing::WithValue;
using testing::WriteFile;

// Answers as the test says and records what it was handed.
class FakeOpener : public ColorSchemeDialogOpener {
 public:
  // Read at each call, so a test can change the screen between two openings of the dialog on the
  // same page.
  ScreenSize Screen() const override { return screen; }
  SchemeDialogResult Open(const SchemeDialogRequest& request) override {
    requests.push_back(request);
    // The request is recorded before the answer runs. A test that sets no answer gets a
    // value-initialised result, which is enough where just the request is checked.
    return answer ? answer(request) : SchemeDialogResult{};
  }
  ScreenSize screen{1280, 1024};
  std::function<SchemeDialogResult(const SchemeDialogRequest&)> answer;
  std::vector<SchemeDialogRequest> requests;
};

// A template text carrying the scheme (none for "").
std::string TemplateWith(const std::string& scheme) {
  // The scheme text goes into the header straight after the builtins of an otherwise default
  // template, so two templates made here differ in nothing but their scheme.
  tsy::templates::TemplateDocument d = tsy::templates::DefaultTemplateDocument();
  d.header.afterBuiltins = scheme;
  return tsy::templates::ComposeTemplate(d);
}

// A fixture with a small add-in folder on disk, in which the real editor model and page model run.
// The editor gets plain pointers to the fixture's members, so it must not outlive the test body
// that holds it.
class ColorPage : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  ColorPage() : AuthorWorld("colorpage") {}
  // Builds a library with awkward entries: the default scheme has an upper-case extension and is
  // UTF-16, the others are written as they come, and old.xml is a folder, which must not be
  // listed. The page's indexes follow from it: 0 Default, 1 the assigned scheme, 2 Charcoal, 3
  // corporate.
  void SetUp() override {
    addIn_ = dir.path() / "addin";
    WriteFile(Folder() / "Default.XML", testing::Utf16(tsy::cPresets().GetDefaultScheme()));
    WriteFile(Folder() / "Charcoal.xml", tsy::cPresets().GetCharcoalScheme());
    WriteFile(Folder() / "corporate.xml", tsy::cPresets().GetRedDawgScheme());
    fs::create_directories(Folder() / "old.xml");
    fs::create_directories(addIn_ / "templates" / "preview" / "data");
  }
  fs::path Folder() const { return addIn_ / "color schemes"; }
  // Call this before Editor for the template that is to be opened, since the editor picks it up by
  // name as it starts.
  void Template(const std::string& name, const std::string& scheme) {
    WriteFile(addIn_ / "templates" / (name + ".xml"), testing::Utf16(TemplateWith(scheme)));
  }
  std::unique_ptr<TemplateEditorModel> Editor(const std::string& open) {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    s.addInFolder = addIn_;
    s.runner = &runner_;
    s.preview = &player_;
    // Saved before Start, because the last used template is the one the editor opens with. Set any
    // later, the test would begin on another template.
    settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", open);
    auto editor = std::make_unique<TemplateEditorModel>(s);
    editor->Start();
    return editor;
  }
  std::string Setting(const char* key) {
    return settings.GetSetting("Tessaly Plexivo", "Options", key, "<none>");
  }

  fs::path addIn_;
  plx::FakeProcessRunner runner_;
  RecordingPlayer player_;
  FakeOpener opener_;
};

// Follows the assigned entry through three templates. " blue DEEP " becomes "Blue DEEP": the ends
// are trimmed and the first letter of each word raised, while the remaining capitals are left
// alone.
TEST_F(ColorPage, ListsDefaultTheAssignedSchemeWithCapitalisedWordsAndTheLibrary) {
  Template("Blue", WithValue(tsy::cPresets().GetBlueDeepScheme(), "schemename", " blue DEEP "));
  Template("Desk", WithValue(tsy::cPresets().GetBlueDeepScheme(), "schemename", "DeskB Scheme"));
  Template("Plain", "");
  auto editor = Editor("Desk");
  ColorPageModel page(*editor, opener_, &settings);
  // The author's own capitals stay.
  EXPECT_EQ(page.Entries()[1], "Assigned: DeskB Scheme");
  ASSERT_TRUE(editor->SelectByName("Blue"));
  EXPECT_EQ(page.Entries(),
            (std::vector<std::string>{"Default", "Assigned: Blue DEEP", "Charcoal", "corporate"}));
  EXPECT_EQ(page.Selected(), 1);
  // Selecting a template also sends its scheme to the player, so the last colours recorded must be
  // those of Blue and no longer those of Desk.
  EXPECT_EQ(ReadColorScheme(player_.colors.back()).Get("backgroundColorMaster"), "0x002b51");
  // A template without a scheme shows Default and choosing it is no change.
  editor->SelectByName("Plain");
  EXPECT_EQ(page.Entries()[1], "Assigned: Default");
  page.Choose(1);
  EXPECT_FALSE(editor->Dirty());
  // The template carries no scheme, yet the player still needs colours, so it is sent the
  // library's Default scheme.
  EXPECT_TRUE(ColorSchemesMatch(player_.colors.back(), tsy::cPresets().GetDefaultScheme()));
  // Any library entry is a change, even the same colours.
  page.Choose(0);
  EXPECT_TRUE(editor->Dirty());
  page.Choose(2);
  // All three channels of Charcoal's page colour are equal, so this number holds whichever end red
  // is stored at.
  EXPECT_EQ(page.Background(), 0x6c6c6c);
  EXPECT_EQ(player_.colors.back(),
            ColorSchemePreviewText(ReadColorScheme(tsy::cPresets().GetCharcoalScheme())));
}

// Each row picks an entry, then opens the dialog on a given screen. 1024x768 gets the large layout
// and 1024x600 does not, so width alone does not decide it. The setting tells the dialog which
// entry to start on: the file's name for a library scheme, "Default" for entry 0, and empty text
// for the assigned scheme.
TEST_F(ColorPage, TheDialogGetsTheShownSchemeTheEntryAndTheScreensLayout) {
  Template("Mine", tsy::cPresets().GetCharcoalScheme());
  auto editor = Editor("Mine");
  ColorPageModel page(*editor, opener_, &settings);
  const struct {
    int width, height;
    int entry;
    bool large;
    const char* setting;
  } rows[] = {
      {1024, 768, 1, true, ""},
      {1024, 600, 3, false, "corporate"},
      {800, 600, 0, false, "Default"},
      {1920, 1080, 2, true, "Charcoal"},
  };
  for (const auto& r : rows) {
    opener_.screen = {r.width, r.height};
    page.Choose(r.entry);
    // Taken before the dialog opens, so the request is compared with what the page showed at that
    // moment and not with anything the dialog's result may have changed.
    const std::string shown = editor->ShownSchemeXML();
    page.EditSchemes();
    ASSERT_FALSE(opener_.requests.empty());
    EXPECT_EQ(opener_.requests.back().large, r.large) << r.width << "x" << r.height;
    EXPECT_EQ(opener_.requests.back().schemeXML, shown);
    EXPECT_EQ(Setting("TemplateColorSchemeEdit"), r.setting);
  }
  // The preview folder was rebuilt with the colour editor in it.
  const auto written = tsy::templates::ReadTemplateText(addIn_ / "templates" / "preview" / "data" /
                                                        "playerproperties.xml");
  ASSERT_TRUE(written);
  EXPECT_NE(written->find("mod_rarodidez.swf"), std::string::npos);
}

// Starts each row from a saved template whose scheme is Charcoal, lets the dialog return the row's
// result and checks what the editor makes of it. The cancelled row returns a different scheme on
// purpose: the confirmed flag must decide, not the text.
TEST_F(ColorPage, WhatTheDialogConfirmsBecomesTheTemplatesScheme) {
  Template("Mine", tsy::cPresets().GetCharcoalScheme());
  // Red Dawg's colours in preview form with the name put in, because the assigned text is later
  // compared with it character for character.
  const std::string corporate = InsertSchemeName(
      "Corporate", ColorSchemePreviewText(ReadColorScheme(tsy::cPresets().GetRedDawgScheme())));
  struct Row {
    const char* what;
    bool confirmed;
    std::string result;  // "=" for the scheme handed in
    bool dirty;
    const char* assigned;
  };
  const Row rows[] = {
      {"cancelled", false, corporate, false, "Assigned: Charcoal"},
      {"unchanged", true, "=", false, "Assigned: Charcoal"},
      {"a new scheme", true, corporate, true, "Assigned: Corporate"},
      {"the Default scheme", true, "", true, "Assigned: Default"},
  };
  for (const Row& r : rows) {
    // A fresh editor for each row drops the unsaved change the row before may have left. The two
    // choices and saves below then bring the file back to Charcoal.
    auto editor = Editor("Mine");
    ColorPageModel page(*editor, opener_, &settings);
    page.Choose(3);  // corporate previewed only
    editor->Save();  // ... and kept: the template's scheme is now red
    page.Choose(2);  // Charcoal previewed
    ASSERT_TRUE(editor->Dirty());
    editor->Save();
    ASSERT_FALSE(editor->Dirty());
    // The lambda refers to the current row, so it is replaced on every turn before the dialog
    // opens. "=" hands the request's own text back, which must not count as a change.
    opener_.answer = [&r](const SchemeDialogRequest& request) {
      return SchemeDialogResult{r.confirmed, r.result == "=" ? request.schemeXML : r.result};
    };
    page.EditSchemes();
    EXPECT_EQ(editor->Dirty(), r.dirty) << r.what;
    EXPECT_EQ(page.Entries()[1], r.assigned) << r.what;
    // A confirmed scheme becomes the template's own, so the selection moves to the assigned entry
    // even when nothing changed. A cancelled dialog makes no promise about the selection here.
    if (r.confirmed) {
      EXPECT_EQ(page.Selected(), 1) << r.what;
    }
    if (std::string(r.what) == "a new scheme") {
      EXPECT_EQ(editor->AssignedSchemeXML(), corporate);
      EXPECT_TRUE(ColorSchemesMatch(player_.colors.back(), corporate));
    }
    if (std::string(r.what) == "the Default scheme") {
      EXPECT_EQ(editor->AssignedSchemeXML(), "");
      EXPECT_TRUE(ColorSchemesMatch(player_.colors.back(), tsy::cPresets().GetDefaultScheme()));
    }
  }
}

TEST_F(ColorPage, AMissingPageColourIsBlackAndNoDefaultFileLeavesTheHandOverEmpty) {
  // G is no hex digit, so the page colour cannot be read and the background falls back to 0
  // instead of to part of the number.
  Template("Odd", WithValue(tsy::cPresets().GetCharcoalScheme(), "htmlBgColor", "0xGG0000"));
  Template("Plain", "");
  auto editor = Editor("Odd");
  ColorPageModel page(*editor, opener_, &settings);
  EXPECT_EQ(page.Background(), 0);
  // Without default.xml the Default scheme has no text to hand over.
  fs::remove(Folder() / "Default.XML");
  // A second editor is built after the file is gone, so that nothing the first one read from the
  // library can supply the Default text.
  auto plain = Editor("Plain");
  ColorPageModel plainPage(*plain, opener_, &settings);
  plainPage.EditSchemes();
  ASSERT_FALSE(opener_.requests.empty());
  EXPECT_EQ(opener_.requests.back().schemeXML, "");
}

}  // namespace
}  // namespace authoring
