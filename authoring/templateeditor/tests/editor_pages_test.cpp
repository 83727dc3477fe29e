// The editor's pages offscreen with real widgets over a temporary library:
// the page bar, the option pages bound to the model, the number boxes'
// focus-leave check, the text grid's keys, and closing mid-edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/qt/option_pages.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/templateeditor/qt/text_labels_page.h"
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
using tsy::templates::Check;

constexpr int kLayout = 0, kNavigation = 1, kTextLabels = 2;

void WriteTemplate(const fs::path& file, const tsy::templates::TemplateDocument& d) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, plx::EncodeTextBytes(tsy::templates::ComposeTemplate(d),
                                                              plx::TextEncoding::Utf16LE))
                  .Ok());
}

template <class W>
W* Find(QWidget& window, const char* name) {
  W* w = window.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The index of a page by its button's label.
int PageOf(TemplateEditorWindow& w, const QString& label) {
  for (int i = 0; i < w.Frame()->PageCount(); ++i) {
    if (w.Frame()->PageButton(i)->text() == label) return i;
  }
  return -1;
}

class EditorPages : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  EditorPages() : AuthorWorld("tpagesqt") {}
  void SetUp() override {
    library_ = dir.path() / "addin" / "templates";
    tsy::templates::TemplateDocument d = tsy::templates::DefaultTemplateDocument();
    d.exit.enabled = d.forward.enabled = d.bookmark.enabled = d.reference.enabled = true;
    d.info.bioLabel = "Bio";
    WriteTemplate(library_ / "Mine.xml", d);
    WriteTemplate(library_ / "Corporate Communications.xml", d);
    fs::create_directories(library_ / "preview" / "data");
    Set("LastUsedTemplate", "Mine");
  }
  void Set(std::string_view key, std::string_view value) {
    settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
  }
  TemplateEditorServices Services() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return dir.path() / "addin"; };
    s.addInFolder = dir.path() / "addin";
    s.runner = &runner_;
    return s;
  }
  // Shows the window and makes it the active one, so focus moves are real.
  void Show(TemplateEditorWindow& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  }
  tsy::templates::TemplateModel ReadBack() {
    tsy::templates::TemplateModel m(tsy::templates::TemplateRules::Editor());
    m.ParseTemplateXML(library_ / "Mine.xml");
    return m;
  }
  fs::path library_;
  plx::FakeProcessRunner runner_;
};

// ---- The page bar ---------------------------------------------------------------

TEST_F(EditorPages, RememberedPageOpensAsStoredAndClosingStoresThePageShown) {
  struct Case {
    const char* stored;
    int page;  // -1: no page shown
  };
  const Case cases[] = {{"1", kNavigation}, {"abc", kLayout}, {"2.5", kTextLabels},
                        {"9", 9},           {"-1", -1},       {"99999", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Set("LastTemplatePage", c.stored);
    TemplateEditorWindow w(Services());
    w.show();
    EXPECT_EQ(w.CurrentPage(), c.page);
    for (int i = 0; i < w.Frame()->PageCount(); ++i) {
      EXPECT_EQ(w.Frame()->PageButton(i)->isChecked(), i == c.page);
      EXPECT_EQ(w.Frame()->Page(i)->isVisible(), i == c.page);
    }
    w.CloseButton()->click();
    EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "LastTemplatePage"),
              std::to_string(c.page));
  }
}

TEST_F(EditorPages, PageBarSwitchesOnceAndPaintsItsLooks) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  w.resize(900, 600);
  Show(w);
  PagedFrame& frame = *w.Frame();
  EXPECT_EQ(frame.PageButton(kLayout)->text(), "Layout");
  EXPECT_EQ(frame.PageButton(kNavigation)->text(), "Navigation");
  EXPECT_EQ(frame.PageButton(kTextLabels)->text(), "Text Labels");
  EXPECT_GE(PageOf(w, "Other"), 3);
  EXPECT_NE(frame.ScrollArea(kLayout), nullptr);
  EXPECT_NE(frame.ScrollArea(kNavigation), nullptr);
  EXPECT_EQ(frame.ScrollArea(kTextLabels), nullptr);
  QSignalSpy spy(&frame, &PagedFrame::PageSwitched);
  // The page shown: nothing happens.
  QTest::mouseClick(frame.PageButton(kLayout), Qt::LeftButton);
  EXPECT_EQ(spy.count(), 0);
  QTest::mouseClick(frame.PageButton(kNavigation), Qt::LeftButton);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(w.CurrentPage(), kNavigation);
  EXPECT_TRUE(frame.Page(kNavigation)->isVisible());
  EXPECT_FALSE(frame.Page(kLayout)->isVisible());

  // The looks by their pixels: normal mid grey, hover light grey, selected slate blue.
  auto red = [&frame](int i) {
    QApplication::processEvents();
    return frame.PageButton(i)->grab().toImage().pixelColor(4, 4).red();
  };
  QAbstractButton* layout = frame.PageButton(kLayout);
  EXPECT_EQ(frame.ButtonLook(kLayout), PagedFrame::Look::Normal);
  EXPECT_NEAR(red(kLayout), 0x9c, 8);
  EXPECT_NEAR(red(kNavigation), 0x4d, 8);
  const int before = frame.LookChanges(kLayout);
  QTest::mouseMove(layout, QPoint(20, 20));
  EXPECT_EQ(frame.ButtonLook(kLayout), PagedFrame::Look::Hover);
  EXPECT_GT(red(kLayout), 0xe8);
  QTest::mouseMove(layout, QPoint(60, 30));  // moving inside: no new look
  EXPECT_EQ(frame.LookChanges(kLayout), before + 1);
  // Over the selected button: it keeps its look.
  QTest::mouseMove(frame.PageButton(kNavigation), QPoint(20, 20));
  EXPECT_EQ(frame.ButtonLook(kNavigation), PagedFrame::Look::Selected);
  EXPECT_EQ(frame.ButtonLook(kLayout), PagedFrame::Look::Normal);
  EXPECT_NEAR(red(kLayout), 0x9c, 8);
  EXPECT_NEAR(red(kNavigation), 0x4d, 8);
  EXPECT_EQ(frame.LookChanges(kLayout), before + 2);
  plx::qttest::SaveScreenshot(w, "template_editor_page_navigation");
}

// ---- The option pages -----------------------------------------------------------

TEST_F(EditorPages, OptionsFollowTheModelsRules) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  w.resize(900, 700);
  Show(w);
  tsy::templates::TemplateModel& t = w.Model().Template();
  ASSERT_EQ(w.windowTitle(), "Player Template Builder: Mine");
  auto* seekbar = Find<QCheckBox>(w, "seekbarBox");
  auto* seeking = Find<QCheckBox>(w, "seekWithinBox");
  EXPECT_EQ(seekbar->text(), "Display &seekbar");
  seekbar->setChecked(true);
  if (!t.Ticked(Check::PControls2)) seekbar->click();
  if (!seeking->isChecked()) seeking->click();
  ASSERT_TRUE(seeking->isChecked());
  seekbar->click();  // off: the seeking box is cleared and disabled
  EXPECT_FALSE(t.Ticked(Check::PControls2));
  EXPECT_FALSE(seeking->isChecked());
  EXPECT_FALSE(seeking->isEnabled());
  EXPECT_EQ(w.windowTitle(), "Player Template Builder: Mine*");

  // The long titles: the option chooses which number box is open.
  auto* wrapOption = Find<QRadioButton>(w, "wrapTitlesOption");
  auto* tipOption = Find<QRadioButton>(w, "tooltipTitlesOption");
  auto* wrap = Find<QLineEdit>(w, "wrapLengthEdit");
  auto* delay = Find<QLineEdit>(w, "tooltipDelayEdit");
  tipOption->click();
  EXPECT_TRUE(tipOption->isChecked());
  EXPECT_FALSE(wrapOption->isChecked());
  EXPECT_TRUE(delay->isEnabled());
  EXPECT_FALSE(wrap->isEnabled());
  EXPECT_TRUE(t.Ticked(Check::ShowTooltips));
  wrapOption->click();
  EXPECT_TRUE(wrap->isEnabled());
  EXPECT_FALSE(delay->isEnabled());

  // Views and panels: unticking Standard (with Slide only offered) moves the
  // starting view and clears the side-bar panels.
  auto* display = Find<QListWidget>(w, "viewModeList");
  auto* navPanel = Find<QCheckBox>(w, "navigationPanelBox");
  display->item(2)->setCheckState(Qt::Checked);
  display->item(1)->setCheckState(Qt::Unchecked);
  ASSERT_EQ(display->item(1)->checkState(), Qt::Unchecked);
  display->setCurrentRow(0);
  Find<QPushButton>(w, "startingViewButton")->click();
  EXPECT_EQ(display->item(0)->text(), "Standard view (Starting view)");
  display->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(t.Ticked(Check::Modes0));
  EXPECT_EQ(t.GetDefaultMode(), 3);
  EXPECT_FALSE(navPanel->isChecked());
  EXPECT_FALSE(Find<QListWidget>(w, "tabList")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(w, "tabUpButton")->isEnabled());
  // Ticking the navigation panel brings the Standard view back.
  navPanel->click();
  EXPECT_TRUE(t.Ticked(Check::Modes0));
  EXPECT_EQ(display->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(Find<QListWidget>(w, "tabList")->isEnabled());
  // The only view left cannot go: the model says why.
  display->item(2)->setCheckState(Qt::Unchecked);
  prompter.Queue(PromptAnswer::Button(MessageResult::OK));
  display->setCurrentRow(0);
  display->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(display->item(0)->checkState(), Qt::Checked);
  ASSERT_FALSE(prompter.Questions().empty());
  EXPECT_EQ(prompter.Questions().back().text, "You need to select at least one display mode.");

  // Tabs move with their ticks.
  auto* tabs = Find<QListWidget>(w, "tabList");
  ASSERT_EQ(tabs->count(), 4);
  const QString second = tabs->item(1)->text();
  tabs->setCurrentRow(1);
  Find<QPushButton>(w, "tabUpButton")->click();
  EXPECT_EQ(tabs->item(0)->text(), second);
  EXPECT_EQ(tabs->currentRow(), 0);

  // Navigation: an option sets its hidden list.
  QTest::mouseClick(w.Frame()->PageButton(kNavigation), Qt::LeftButton);
  Find<QRadioButton>(w, "lockedNavigationOption")->click();
  EXPECT_EQ(t.ComboIndex(tsy::templates::Combo::Flow), 0);
  EXPECT_TRUE(Find<QRadioButton>(w, "lockedNavigationOption")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>(w, "freeNavigationOption")->isChecked());
  Find<QRadioButton>(w, "lockUntilHeadingOption")->click();
  EXPECT_EQ(t.ComboIndex(tsy::templates::Combo::LockedMode), 1);
  plx::qttest::SaveScreenshot(w, "template_editor_page_navigation_options");

  // Other: the launch box rules its two boxes; the lists write their index.
  QTest::mouseClick(w.Frame()->PageButton(PageOf(w, "Other")), Qt::LeftButton);
  auto* launch = Find<QCheckBox>(w, "newWindowBox");
  auto* noCtrls = Find<QCheckBox>(w, "noBrowserControlsBox");
  auto* resize = Find<QCheckBox>(w, "resizeBox");
  if (launch->isChecked()) launch->click();
  EXPECT_FALSE(noCtrls->isEnabled());
  EXPECT_FALSE(resize->isEnabled());
  launch->click();
  EXPECT_TRUE(noCtrls->isEnabled());
  EXPECT_TRUE(resize->isEnabled());
  auto* size = Find<QComboBox>(w, "browserSizeBox");
  ASSERT_EQ(size->count(), 3);
  size->setCurrentIndex(2);
  emit size->activated(2);
  EXPECT_EQ(t.ComboIndex(tsy::templates::Combo::BrowserSize), 2);
  EXPECT_EQ(Find<QCheckBox>(w, "loopBox")->text(), "&Loop presentation");
  EXPECT_EQ(Find<QCheckBox>(w, "poweredByBox")->text(), "Display powered-by logo");
  plx::qttest::SaveScreenshot(w, "template_editor_page_other");
  // Another template opened: the pages show it, not what was set here.
  w.Model().SelectByName("Corporate Communications");
  EXPECT_EQ(size->currentIndex(), t.ComboIndex(tsy::templates::Combo::BrowserSize));
  EXPECT_EQ(launch->isChecked(), t.Ticked(Check::Launch));
}

TEST_F(EditorPages, ZeroThenTabGivesOneMessageAndTheFocusStays) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  w.resize(900, 700);
  Show(w);
  Find<QRadioButton>(w, "wrapTitlesOption")->click();
  auto* wrap = Find<QLineEdit>(w, "wrapLengthEdit");
  wrap->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(wrap->hasFocus());
  wrap->selectAll();
  QTest::keyClicks(wrap, "0");
  EXPECT_EQ(wrap->text(), "0");
  prompter.Queue(PromptAnswer::Button(MessageResult::OK));
  QTest::keyClick(wrap, Qt::Key_Tab);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter.Questions().empty(); }, 60000));
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(prompter.Questions()[0].text, "Wrap text value has to be greater than 0.");
  EXPECT_TRUE(wrap->hasFocus());
  // The template still holds the last whole number the box accepted.
  EXPECT_NE(w.Model().Template().Text(tsy::templates::TextBox::WrapTextMaxChars), "0");
  wrap->selectAll();
  QTest::keyClicks(wrap, "12abc");
  QTest::keyClick(wrap, Qt::Key_Tab);
  // The focus moves on and the box keeps the number (no question comes).
  (void)QTest::qWaitFor([&] { return !wrap->hasFocus() && wrap->text() == "12"; }, 60000);
  EXPECT_EQ(prompter.Questions().size(), 1u);
  EXPECT_EQ(wrap->text(), "12");
  EXPECT_EQ(w.Model().Template().Text(tsy::templates::TextBox::WrapTextMaxChars), "12");
  plx::qttest::SaveScreenshot(w, "template_editor_page_layout");
}

// ---- The text grid --------------------------------------------------------------

TEST_F(EditorPages, GridShowsTheTextsAndItsEditorKeysFollowTheTable) {
  Set("LastTemplatePage", "2");
  Set("DeviceFontType", "1");
  TemplateEditorWindow w(Services());
  w.resize(900, 640);
  Show(w);
  auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
  ASSERT_NE(page, nullptr);
  QTableView* grid = page->Grid();
  CustomTextTable* table = page->Table();
  ASSERT_EQ(table->rowCount(), 57);
  EXPECT_EQ(table->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Buttons/Messages");
  EXPECT_EQ(table->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Custom text");
  EXPECT_EQ(table->index(56, 0).data().toInt(), 57);
  EXPECT_EQ(table->index(0, 1).data().toString(), "Bio Button");
  EXPECT_EQ(table->index(0, 2).data().toString(), "Bio");
  EXPECT_EQ(table->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
  EXPECT_EQ(table->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(233, 233, 233));
  EXPECT_EQ(table->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(178, 177, 173));
  EXPECT_EQ(table->index(0, 2).data(Qt::FontRole).value<QFont>().family(), "Arial Unicode MS");
  EXPECT_EQ(table->index(0, 1).data(Qt::FontRole), QVariant());
  EXPECT_EQ(grid->currentIndex(), table->index(0, 2));
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);  // comes up with no editor

  // A click on a label opens nothing; on a text, the editor with its text.
  auto click = [grid](int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  };
  click(3, 1);
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  click(0, 2);
  QLineEdit* editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "Bio");
  EXPECT_EQ(editor->font().family(), "Arial Unicode MS");
  editor->selectAll();
  QTest::keyClicks(editor, "Biography");
  // Tab: written back, the editor on the next text.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(w.Model().Template().texts.gBioTextLabel, "Biography");
  editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  // Escape abandons the edit: the cell keeps its text.
  const std::string email = w.Model().Template().texts.gEmailTextLabel;
  editor->selectAll();
  QTest::keyClicks(editor, "dropped");
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  EXPECT_EQ(w.Model().Template().texts.gEmailTextLabel, email);
  // Shift+Tab in row 1 ends the editing on the grid; Up there stays.
  click(0, 2);
  editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  ASSERT_NE(page->Delegate()->OpenEditor(), nullptr);
  QTest::keyClick(page->Delegate()->OpenEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  // Down moves down; Down in the last row stays; Tab there ends.
  grid->scrollToBottom();
  click(56, 2);
  ASSERT_NE(page->Delegate()->OpenEditor(), nullptr);
  QTest::keyClick(page->Delegate()->OpenEditor(), Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex().row(), 56);
  QTest::keyClick(page->Delegate()->OpenEditor(), Qt::Key_Tab);
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  // Left at the caret's start and Enter end the edit.
  click(55, 2);
  editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->setCursorPosition(1);
  QTest::keyClick(editor, Qt::Key_Left);
  ASSERT_NE(page->Delegate()->OpenEditor(), nullptr);
  QTest::keyClick(editor, Qt::Key_Left);
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  EXPECT_TRUE(w.windowTitle().endsWith('*'));
  plx::qttest::SaveScreenshot(w, "template_editor_page_text_labels");
}

TEST_F(EditorPages, LongTextsTabsAndLineBreaksStayWholeUnlessEdited) {
  Set("LastTemplatePage", "2");
  TemplateEditorWindow w(Services());
  Show(w);
  auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
  ASSERT_NE(page, nullptr);
  tsy::templates::MigrationTexts& x = w.Model().Template().texts;
  const std::string big = std::string(40000, 'a') + "\tend \xF0\x9F\x98\x80";
  x.gSearchFor = big;
  x.gSearchIn = "two\r\nlines";
  w.Refresh();
  QTableView* grid = page->Grid();
  for (int row : {7, 8}) {
    const QModelIndex cell = page->Table()->index(row, 2);
    grid->setCurrentIndex(cell);
    QLineEdit* editor = page->Delegate()->OpenEditor();
    ASSERT_NE(editor, nullptr);
    if (row == 7) {
      EXPECT_EQ(editor->text().size(), 40000 + 7);  // not cut at 32,767
    }
    QTest::keyClick(editor, Qt::Key_Return);
  }
  EXPECT_EQ(x.gSearchFor, big);
  EXPECT_EQ(x.gSearchIn, "two\r\nlines");
  // An edit at the end of the long text keeps the rest.
  grid->setCurrentIndex(page->Table()->index(7, 2));
  QLineEdit* editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->end(false);
  QTest::keyClicks(editor, "!");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(x.gSearchFor, big + "!");
}

// The grid is a live view: leaving the page commits the open cell, and a
// template opened while the page shows fills the grid with its own texts.
TEST_F(EditorPages, LeavingThePageCommitsAndALoadRefillsTheGrid) {
  tsy::templates::TemplateDocument other = tsy::templates::DefaultTemplateDocument();
  other.info.bioLabel = "Other bio";
  other.exit.enabled = false;
  WriteTemplate(library_ / "Other.xml", other);
  Set("LastTemplatePage", "2");
  TemplateEditorWindow w(Services());
  Show(w);
  auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Table()->rowCount(), 57);
  const QModelIndex bio = page->Table()->index(0, 2);
  page->Grid()->edit(bio);
  QLineEdit* editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Left open");
  QTest::mouseClick(w.Frame()->PageButton(kLayout), Qt::LeftButton);
  EXPECT_EQ(w.Model().Template().texts.gBioTextLabel, "Left open");
  QTest::mouseClick(w.Frame()->PageButton(kTextLabels), Qt::LeftButton);
  // Another template while the page shows: its texts and its tools' rows.
  page->Grid()->edit(page->Table()->index(2, 2));
  ASSERT_NE(page->Delegate()->OpenEditor(), nullptr);
  QTest::keyClicks(page->Delegate()->OpenEditor(), " typed");
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  w.Profiles()->setCurrentIndex(w.Profiles()->findText("Other"));
  emit w.Profiles()->activated(w.Profiles()->findText("Other"));
  ASSERT_EQ(w.windowTitle(), "Player Template Builder: Other");
  EXPECT_EQ(page->Delegate()->OpenEditor(), nullptr);
  EXPECT_EQ(page->Table()->rowCount(), 51);
  EXPECT_EQ(page->Table()->index(0, 2).data().toString(), "Other bio");
  EXPECT_EQ(w.Model().Template().texts.gBioTextLabel, "Other bio");
  // The question came with the typed text committed: the No dropped it.
  ASSERT_EQ(prompter.Questions().size(), 1u);
}

// The view and tab lists show every entry whole, the starting mark too:
// "Standard view (Starting view)", "Thumbnails tab (Starting tab)".
TEST_F(EditorPages, TheViewAndTabListsShowEveryEntryWhole) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  Show(w);
  auto* tabs = Find<QListWidget>(w, "tabList");
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->item(i)->text().startsWith("Thumbnails")) {
      tabs->setCurrentRow(i);
      QTest::mouseClick(Find<QPushButton>(w, "startingTabButton"), Qt::LeftButton);
    }
  }
  for (const char* name : {"viewModeList", "tabList"}) {
    auto* list = Find<QListWidget>(w, name);
    const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    bool marked = false;
    for (int i = 0; i < list->count(); ++i) {
      const QString text = list->item(i)->text();
      marked |= text.contains("(Starting ");
      EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + indicator + 8,
                list->viewport()->width())
          << name << ": " << text.toStdString();
    }
    EXPECT_TRUE(marked) << name;
  }
  EXPECT_NE(tabs->findItems("Thumbnails tab (Starting tab)", Qt::MatchExactly).size(), 0);
  if (QScrollArea* scroll = w.Frame()->ScrollArea(kLayout)) scroll->ensureVisible(0, 0);
  plx::qttest::SaveScreenshot(w, "template_editor_layout_lists_whole");
}

// The player preview on the Colors page shows what the other pages changed,
// before any save: an option ticked on the Layout page and a label typed in
// the grid.
TEST_F(EditorPages, TheColorsPagePreviewFollowsUnsavedLayoutAndLabelChanges) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  w.resize(900, 700);
  Show(w);
  const int colors = PageOf(w, "Colors");
  ASSERT_GE(colors, 0);
  const fs::path data = library_ / "preview" / "data" / "playerproperties.xml";
  auto shown = [&] {
    tsy::templates::TemplateModel m(tsy::templates::TemplateRules::Editor());
    m.ParseTemplateXML(data);
    return m;
  };
  const int loads = w.Preview().PlayerLoads();
  // Nothing changed: the player is not started again.
  QTest::mouseClick(w.Frame()->PageButton(colors), Qt::LeftButton);
  EXPECT_EQ(w.Preview().PlayerLoads(), loads);

  QTest::mouseClick(w.Frame()->PageButton(kLayout), Qt::LeftButton);
  auto* seekbar = Find<QCheckBox>(w, "seekbarBox");
  const bool before = seekbar->isChecked();
  seekbar->click();
  ASSERT_EQ(w.windowTitle(), "Player Template Builder: Mine*");
  QTest::mouseClick(w.Frame()->PageButton(colors), Qt::LeftButton);
  EXPECT_EQ(w.Preview().PlayerLoads(), loads + 1);
  EXPECT_EQ(shown().Ticked(Check::PControls2), !before);

  QTest::mouseClick(w.Frame()->PageButton(kTextLabels), Qt::LeftButton);
  auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
  ASSERT_NE(page, nullptr);
  page->Grid()->edit(page->Table()->index(0, 2));  // the bio label
  QLineEdit* editor = page->Delegate()->OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "Typed bio");
  QTest::mouseClick(w.Frame()->PageButton(colors), Qt::LeftButton);
  EXPECT_EQ(w.Preview().PlayerLoads(), loads + 2);
  EXPECT_EQ(shown().texts.gBioTextLabel, "Typed bio");
  // The template in the library is still the saved one.
  EXPECT_EQ(ReadBack().texts.gBioTextLabel, "Bio");
  plx::qttest::SaveScreenshot(w, "template_editor_colors_page_after_unsaved_changes");
}

// In publish mode Close hides the editor without a question; the open cell's
// text is in the template and its mark in the caption, for the Publish
// dialog's save.
TEST_F(EditorPages, PublishModeCloseCommitsTheOpenCellWithoutAsking) {
  Set("LastTemplatePage", "2");
  TemplateEditorWindow w(Services());
  w.OpenForPublish("Mine");
  Show(w);
  auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
  ASSERT_NE(page, nullptr);
  page->Grid()->edit(page->Table()->index(1, 2));
  ASSERT_NE(page->Delegate()->OpenEditor(), nullptr);
  page->Delegate()->OpenEditor()->selectAll();
  QTest::keyClicks(page->Delegate()->OpenEditor(), "Mail");
  w.CloseButton()->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(w.Model().Template().texts.gEmailTextLabel, "Mail");
  EXPECT_TRUE(w.windowTitle().endsWith('*'));
}

TEST_F(EditorPages, CloseOrTheCloseBoxMidEditKeepsTheTextInTheSavedFile) {
  struct Case {
    const char* name;
    bool closeBox;
  };
  for (const Case& c : {Case{"Close", false}, Case{"close box", true}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    Set("LastTemplatePage", "2");
    TemplateEditorWindow w(Services());
    Show(w);
    auto* page = qobject_cast<TextLabelsPage*>(w.PageWidget(kTextLabels));
    ASSERT_NE(page, nullptr);
    page->Grid()->setCurrentIndex(page->Table()->index(3, 2));
    QLineEdit* editor = page->Delegate()->OpenEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, std::string(c.name) == "Close" ? "Kapitel" : "Gliederung");
    prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
    if (c.closeBox) {
      w.close();
    } else {
      QTest::mouseClick(w.CloseButton(), Qt::LeftButton);
    }
    EXPECT_FALSE(w.isVisible());
    ASSERT_FALSE(prompter.Questions().empty());
    EXPECT_EQ(prompter.Questions().back().text,
              "Do you wish to save the changes made to the template: Mine?");
    EXPECT_EQ(ReadBack().texts.gOutlineTabTitle, c.closeBox ? "Gliederung" : "Kapitel");
    EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "LastTemplatePage"), "2");
  }
}

}  // namespace
}  // namespace authoring

namespace authoring {
namespace {

// The pages fit the editor's client area (668 x 482 pixels, the strip below
// them included), so the editor fits the smallest screens it meets.
TEST_F(EditorPages, EveryPageFitsTheEditorsClientArea) {
  Set("LastTemplatePage", "0");
  TemplateEditorWindow w(Services());
  Show(w);
  for (int page = 0; page < w.Frame()->PageCount(); ++page) {
    w.ShowPage(page);
    QApplication::processEvents();
    const QSize least = w.Frame()->minimumSizeHint().expandedTo(w.Frame()->minimumSize());
    EXPECT_LE(least.width(), 668) << page;
    EXPECT_LE(least.height(), 482 - 40) << page;
  }
}

}  // namespace
}  // namespace authoring
