// From the desktop program: the player template editor opened by its command,
// the template changed on every one of its option and text pages, saved, and
// the file read back through the engine's reader.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/templateeditor/qt/text_labels_page.h"
#include "engine/templates/default_template.h"
#include "engine/templates/migration_model.h"
#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using tsy::templates::Check;
using tsy::templates::Combo;

// Finds a descendant widget by its Qt object name and type. A miss is recorded but doesn't stop
// the test: the null comes back, and callers that use the result at once would dereference it.
// Renaming a widget in the editor therefore means renaming it here.
template <class W>
W* Child(QWidget* window, const char* name) {
  W* w = window->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Compares the button's whole text, so a label with an added mnemonic or suffix gives -1.
int PageOf(authoring::TemplateEditorWindow& w, const QString& label) {
  for (int i = 0; i < w.Frame()->PageCount(); ++i) {
    if (w.Frame()->PageButton(i)->text() == label) return i;
  }
  return -1;
}

TEST(DesktopTemplatePages, ATemplateChangedOnEveryPageIsSavedAndReadsBack) {
  authoring::testing::AuthorWorld world("desktop-pages");
  auto& [dir, settings, prompter] = world;
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  host.settings = &settings;
  host.prompter = &prompter;
  host.library.settings = &settings;
  host.library.addInFolder = [&dir] { return dir.path() / "addin"; };
  host.library.userRoot = [&dir] { return dir.path() / "user"; };
  const fs::path library = dir.path() / "addin" / "templates";
  fs::create_directories(library / "preview" / "data");
  // The starting values differ from what the test sets, so each check proves a change. The logo
  // starts off because a click toggles its box, and the scale starts at 1 because the test picks
  // 0.
  tsy::templates::TemplateDocument d = tsy::templates::DefaultTemplateDocument();
  d.exit.enabled = true;
  d.logo.enabled = false;
  d.browser.scale = 1;
  ASSERT_TRUE(plx::WriteFileAtomic(library / "Sales.xml",
                                   plx::EncodeTextBytes(tsy::templates::ComposeTemplate(d),
                                                        plx::TextEncoding::Utf16LE))
                  .Ok());
  // Page 0 is stored as the last one used, so the editor opens on Layout and its controls are used
  // below without a click on a page button.
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastTemplatePage", "0");
  authoring::RegisterTemplateEditorDialog(host);
  MainWindow main(host);
  main.show();

  // A failed ASSERT inside the callback leaves only the callback. This flag, set on its last line,
  // tells the test body that every step was reached.
  bool edited = false;
  int otherPage = -1;
  fs::path saved;  // the library the editor works in (made writable for the author)
  // Registered before the command is triggered, because the modal editor holds up that call until
  // it closes.
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* w = qobject_cast<authoring::TemplateEditorWindow*>(modal);
    ASSERT_NE(w, nullptr);
    // However the checks end, the editor closes.
    const auto close = qScopeGuard([w] { w->CloseButton()->click(); });
    ASSERT_EQ(w->windowTitle(), "Player Template Builder: Sales");
    QApplication::setActiveWindow(w);
    // Layout: the logo panel, the long titles wrapped at 25 characters.
    Child<QCheckBox>(w, "logoPanelBox")->click();
    Child<QRadioButton>(w, "wrapTitlesOption")->click();
    auto* wrap = Child<QLineEdit>(w, "wrapLengthEdit");
    // Typing replaces the selection; without it the digits would join the length already in the
    // box.
    wrap->selectAll();
    QTest::keyClicks(wrap, "25");
    // Navigation: restricted.
    QTest::mouseClick(w->Frame()->PageButton(1), Qt::LeftButton);
    Child<QRadioButton>(w, "restrictedNavigationOption")->click();
    // Text Labels: the bio button and the exit button's text.
    QTest::mouseClick(w->Frame()->PageButton(2), Qt::LeftButton);
    auto* page = qobject_cast<authoring::TextLabelsPage*>(w->PageWidget(2));
    ASSERT_NE(page, nullptr);
    const int exitRow = page->Table()->Rows().FirstRow(authoring::ToolGroup::Exit);
    ASSERT_GE(exitRow, 31);
    // Row 0 holds the bio label at a fixed place, while the exit row is looked up by its tool
    // group. Column 2 takes the text in both.
    for (const auto& [row, text] : {std::pair{0, "Biografie"}, std::pair{exitRow, "Beenden"}}) {
      const QModelIndex cell = page->Table()->index(row, 2);
      page->Grid()->setCurrentIndex(cell);
      // Making the cell current may already have opened its editor, so edit() is called only when
      // none is open, and the editor is then fetched again.
      if (!page->Delegate()->OpenEditor()) page->Grid()->edit(cell);
      QLineEdit* editor = page->Delegate()->OpenEditor();
      ASSERT_NE(editor, nullptr);
      editor->selectAll();
      QTest::keyClicks(editor, text);
      // Return commits the text to the table before the next row is edited.
      QTest::keyClick(editor, Qt::Key_Return);
    }
    // Other: looping, scaled to the browser window.
    otherPage = PageOf(*w, "Other");
    QTest::mouseClick(w->Frame()->PageButton(otherPage), Qt::LeftButton);
    Child<QCheckBox>(w, "loopBox")->click();
    auto* scale = Child<QComboBox>(w, "scaleBox");
    scale->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand.
    emit scale->activated(0);
    // The star marks unsaved changes; the title check after the save expects it gone.
    ASSERT_TRUE(w->windowTitle().endsWith('*'));
    // The menu is never shown here, so its signal is sent by hand to let any handler update the
    // actions before they are read.
    emit w->FileMenu()->aboutToShow();
    for (QAction* a : w->FileMenu()->actions()) {
      if (a->text() == "&Save") a->trigger();
    }
    EXPECT_EQ(w->windowTitle(), "Player Template Builder: Sales");
    plx::qttest::SaveScreenshot(*w, "desktop_template_pages");
    saved = w->Model().TemplateLibraryPath() / "Sales.xml";
    edited = true;
  });
  main.CommandAction("Player T&emplates...")->trigger();
  ASSERT_TRUE(edited);
  // Closing after the save must not have asked anything, such as whether to keep changes.
  EXPECT_TRUE(prompter.Questions().empty());

  // The file as the player's publish reads it: UTF-16 with its BOM.
  const std::optional<std::string> bytes = plx::ReadFileBytes(saved);
  // More than two bytes means there is content after the BOM.
  ASSERT_TRUE(bytes && bytes->size() > 2);
  EXPECT_EQ(bytes->substr(0, 2), std::string("\xFF\xFE"));
  // A fresh model reads the file, so the checks below depend on what reached the disk and not on
  // the editor's own state.
  tsy::templates::TemplateModel t(tsy::templates::TemplateRules::Editor());
  t.ParseTemplateXML(saved);
  EXPECT_TRUE(t.Ticked(Check::Panel0));
  EXPECT_EQ(t.Text(tsy::templates::TextBox::WrapTextMaxChars), "25");
  EXPECT_TRUE(t.Ticked(Check::WrapText));
  // Index 1 is the restricted navigation chosen on the second page.
  EXPECT_EQ(t.ComboIndex(Combo::Flow), 1);
  EXPECT_EQ(t.texts.gBioTextLabel, "Biografie");
  EXPECT_EQ(t.texts.gExitLabelText, "Beenden");
  EXPECT_TRUE(t.Ticked(Check::Loop));
  EXPECT_EQ(t.ComboIndex(Combo::Scale), 0);
  // Closed on the Other page: it opens there next time.
  EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "LastTemplatePage"),
            std::to_string(otherPage));
}

}  // namespace
}  // namespace desktop
