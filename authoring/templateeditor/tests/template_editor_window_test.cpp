// The editor window offscreen with real widgets over a temporary library.
#include "authoring/templateeditor/qt/template_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>

#include "authoring/core/testing/author_world.h"
#include "engine/templates/default_template.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::MessageResult;
using plx::PromptAnswer;

// The parent folders are made first, so one helper serves folders that do not exist yet. A failed
// ASSERT in a void helper returns from the helper alone: the test is marked failed, yet its caller
// carries on.
void WriteTemplate(const fs::path& file) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, plx::EncodeTextBytes(tsy::templates::DefaultTemplateText(),
                                                              plx::TextEncoding::Utf16LE))
                  .Ok());
}

// The match is on the exact text, including the "&" of a mnemonic, so "Save" does not find
// "&Save". The tests use the result without a null check, so a reworded menu entry stops the run
// instead of failing an expectation.
QAction* Action(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
  }
  return nullptr;
}

// AuthorWorld brings the temporary folder, the settings and the scripted prompter; the fixture
// adds the library on disk and a fake process runner.
class EditorWindow : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  EditorWindow() : AuthorWorld("teditor") {}
  void SetUp() override {
    addIn_ = dir.path() / "addin";
    // The strip is expected to show "Mine" last, at index 2, although by plain alphabet it would
    // come before "Tradeshow Loop".
    for (const char* name : {"Corporate Communications", "Tradeshow Loop", "Mine"})
      WriteTemplate(addIn_ / "templates" / (std::string(name) + ".xml"));
    WriteTemplate(addIn_ / "players 5.0" / "PlayerProperties.xml");
    fs::create_directories(addIn_ / "templates" / "preview" / "data");
  }
  // The services hold pointers into the fixture and a lambda that captures it, so the fixture has
  // to outlive the window. Each test keeps its window as a local, which is destroyed first. Call
  // this after SetUp, because addIn_ is empty until then.
  TemplateEditorServices Services() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    s.addInFolder = addIn_;
    s.runner = &runner_;
    return s;
  }
  fs::path addIn_;
  plx::FakeProcessRunner runner_;
};

TEST_F(EditorWindow, StripListsMastersInBlueAndTheFileMenuFollowsTheTemplate) {
  TemplateEditorWindow w(Services());
  w.show();
  QComboBox* list = w.Profiles();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), "Corporate Communications");
  EXPECT_EQ(list->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  // An item without a colour of its own returns an invalid QVariant for this role, which tells
  // "Mine" apart from the blue masters.
  EXPECT_FALSE(list->itemData(2, Qt::ForegroundRole).isValid());
  EXPECT_EQ(list->currentText(), "Corporate Communications");
  EXPECT_EQ(w.windowTitle(), "Player Template Builder: Corporate Communications");
  EXPECT_EQ(list->toolTip(), "Active player template");
  EXPECT_EQ(w.FileButton()->text(), "File...");
  EXPECT_EQ(w.PreviewButton()->text(), "&Preview...");
  EXPECT_EQ(w.CloseButton()->text(), "Close");
  // The menu is never opened here, so its signal is sent by hand before the enabled states are
  // read.
  emit w.FileMenu()->aboutToShow();
  EXPECT_FALSE(Action(w.FileMenu(), "&Save")->isEnabled());
  EXPECT_FALSE(Action(w.FileMenu(), "Delete")->isEnabled());
  // The author picks another template.
  list->setCurrentIndex(2);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // has to emit it as well.
  emit list->activated(2);
  EXPECT_EQ(w.windowTitle(), "Player Template Builder: Mine");
  emit w.FileMenu()->aboutToShow();
  EXPECT_TRUE(Action(w.FileMenu(), "&Save")->isEnabled());
  EXPECT_TRUE(Action(w.FileMenu(), "Delete")->isEnabled());
  EXPECT_EQ(w.Preview().Movie().filename(), "playershell.swf");
  plx::qttest::SaveScreenshot(w, "template_editor_window");
}

TEST_F(EditorWindow, AChangeMarksTheCaptionSaveClearsItNewListsTheTemplate) {
  // Stored before the window is built, which is then expected to open on "Mine" and not on the
  // first entry.
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Mine");
  TemplateEditorWindow w(Services());
  w.show();
  ASSERT_EQ(w.Profiles()->currentText(), "Mine");
  // This edits the model behind the widgets' back, so Refresh is called before the caption is
  // checked for its "*".
  w.Model().Template().SetCheck(tsy::templates::Check::Loop, 1);
  w.Refresh();
  EXPECT_EQ(w.windowTitle(), "Player Template Builder: Mine*");
  emit w.FileMenu()->aboutToShow();
  Action(w.FileMenu(), "&Save")->trigger();
  EXPECT_EQ(w.windowTitle(), "Player Template Builder: Mine");
  // The answer must be queued before the trigger, since the prompt comes up while the action runs.
  // The count of 4 below is the three templates from SetUp plus "Fresh".
  prompter.Queue(PromptAnswer::Text("Fresh"));
  emit w.FileMenu()->aboutToShow();
  Action(w.FileMenu(), "New...")->trigger();
  EXPECT_EQ(w.Profiles()->currentText(), "Fresh");
  EXPECT_EQ(w.Profiles()->count(), 4);
  EXPECT_TRUE(fs::exists(addIn_ / "templates" / "Fresh.xml"));
}

TEST_F(EditorWindow, CloseAsksAboutUnsavedChanges) {
  TemplateEditorWindow w(Services());
  w.show();
  w.Model().MarkChanged();
  prompter.Queue(PromptAnswer::Button(MessageResult::Cancel));
  w.CloseButton()->click();
  EXPECT_TRUE(w.isVisible());
  // An ASSERT, because the next check indexes the first question and would read past the end of an
  // empty list.
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text,
            "Do you wish to save the changes made to the template: Corporate Communications?");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  w.CloseButton()->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "LastTemplatePage"), "0");
}

}  // namespace
}  // namespace authoring
