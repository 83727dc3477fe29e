// The Colors page, the colour-scheme dialog in both layouts and its colour
// panel, offscreen with real widgets over a temporary library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/qt/color_page.h"
#include "authoring/templateeditor/qt/color_schemes_dialog.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/templateeditor/tests/color_test_kit.h"
#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/default_template.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::MessageResult;
using plx::PromptAnswer;
using testing::RecordingPlayer;
using testing::WriteFile;

// Reads the colour from the widget's palette, not from painted pixels, so it works offscreen.
QColor Window(QWidget* w) { return w->palette().color(QPalette::Window); }

// Each test gets its own add-in folder with one template and three scheme files. The settings and
// the prompter come from AuthorWorld and are shared by everything a test opens.
class ColorWidgets : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  ColorWidgets() : AuthorWorld("colorwidgets") {}
  void SetUp() override {
    addIn_ = dir.path() / "addin";
    const std::string text = tsy::templates::DefaultTemplateText();
    WriteFile(addIn_ / "templates" / "Mine.xml", testing::Utf16(text));
    fs::create_directories(addIn_ / "templates" / "preview" / "data");
    // The file names matter: the lists show charcoal and mocha bean as they are written here, and
    // the tests pick entries by their position.
    WriteFile(Folder() / "default.xml", testing::Utf16(tsy::cPresets().GetDefaultScheme()));
    WriteFile(Folder() / "charcoal.xml", testing::Utf16(tsy::cPresets().GetCharcoalScheme()));
    WriteFile(Folder() / "mocha bean.xml", testing::Utf16(tsy::cPresets().GetMochaBeanScheme()));
    // Names the Mine.xml written above, without its extension.
    settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Mine");
  }
  // Runs after every test, so a mismatch the prompter recorded fails a test whose own checks all
  // passed.
  void TearDown() override { EXPECT_TRUE(prompter.Mismatches().empty()); }
  fs::path Folder() const { return addIn_ / "color schemes"; }
  // The services point into the fixture and the lambda captures it, so a dialog built on them must
  // be gone before the fixture is. The tests keep their dialogs as locals for that.
  ColorSchemeDialogServices SchemeServices() {
    ColorSchemeDialogServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    return s;
  }
  // The library's folder lambda and the plain addInFolder must name the same folder, or the
  // schemes and the templates would come from different places.
  TemplateEditorServices EditorServices() {
    TemplateEditorServices s;
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn_; };
    s.addInFolder = addIn_;
    s.runner = &runner_;
    return s;
  }
  QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }

  // Empty until SetUp fills it. The lambdas read it when they are called, so they see the final
  // path.
  fs::path addIn_;
  plx::FakeProcessRunner runner_;
};

// Runs the same checks on both layouts. Only the sizes and the object name differ; the texts, the
// button sizes and the list must agree.
TEST_F(ColorWidgets, BothLayoutsPlaceTheirControlsAsTheFormsDo) {
  const struct {
    bool large;
    const char* name;
    QSize client;
    int comboWidth;
    // The New button starts 7 pixels after the list, which begins at 116: 116 + 345 + 7 is 468,
    // and 116 + 601 + 7 is 724.
    int newLeft;
    QRect frame;
  } rows[] = {
      {false, "schemesDialog", {743, 532}, 345, 468, {4, 36, 733, 493}},
      {true, "largeSchemesDialog", {1002, 698}, 601, 724, {4, 36, 995, 661}},
  };
  for (const auto& r : rows) {
    ColorSchemesDialog::Options options;
    options.large = r.large;
    options.schemeXML = tsy::cPresets().GetCharcoalScheme();
    ColorSchemesDialog d(SchemeServices(), options);
    d.show();
    EXPECT_EQ(d.objectName(), r.name);
    EXPECT_EQ(d.windowTitle(), "Color Schemes");
    EXPECT_EQ(d.size(), r.client);
    EXPECT_EQ(d.SelectLabel()->text(), "Select a color scheme:");
    EXPECT_EQ(d.Presets()->geometry().topLeft(), QPoint(116, 8));
    EXPECT_EQ(d.Presets()->width(), r.comboWidth);
    EXPECT_EQ(d.NewButton()->geometry(), QRect(r.newLeft, 6, 80, 25));
    // OK stands 24 pixels after the 80 wide New button, and Cancel 4 pixels after OK, in either
    // layout.
    EXPECT_EQ(d.OkButton()->geometry(), QRect(r.newLeft + 104, 6, 80, 25));
    EXPECT_EQ(d.CancelButton()->geometry(), QRect(r.newLeft + 188, 6, 80, 25));
    EXPECT_EQ(d.findChild<QFrame*>("schemeFrame")->geometry(), r.frame);
    EXPECT_EQ(Window(&d), QColor(233, 233, 233));
    // The assigned scheme is an entry of its own after Default, so charcoal appears twice: at 1 as
    // the template's scheme and at 2 as the library's. The other tests rely on these positions.
    EXPECT_EQ(Items(d.Presets()),
              (QStringList{"Default", "Scheme currently assigned to template: charcoal", "charcoal",
                           "mocha bean"}));
    // Offscreen the player cannot play: the entry is shown at once, framed
    // in its page background.
    EXPECT_EQ(d.Presets()->currentIndex(), 1);
    EXPECT_EQ(Window(d.Background()), QColor(0x6c, 0x6c, 0x6c));
    EXPECT_EQ(d.Panel()->SwatchCount(), 34);
    EXPECT_EQ(d.Panel()->FlagCount(), 3);
    // One flag is off and one is on in charcoal, so a panel that ignored the scheme and set both
    // alike would fail.
    EXPECT_FALSE(d.Panel()->Flag("slideEnableShadow")->isChecked());
    EXPECT_TRUE(d.Panel()->Flag("sidebarEnableShade")->isChecked());
    plx::qttest::SaveScreenshot(d, r.large ? "color_schemes_dialog_large" : "color_schemes_dialog");
  }
}

// Follows one dialog through an edit, a cancelled edit, a discarded change and a save. The steps
// build on each other: each prompt depends on whether the scheme has been changed since the last
// one.
TEST_F(ColorWidgets, PanelEditsReachThePlayerAndTheFrame) {
  RecordingPlayer player;
  ColorSchemesDialog::Options options;
  options.schemeXML = tsy::cPresets().GetCharcoalScheme();
  // The dialog gets a bare pointer, so the player is declared before it and destroyed after it.
  options.player = &player;
  ColorSchemesDialog d(SchemeServices(), options);
  d.show();
  // The recording player raises no events itself, so the test reports the playing slide by hand.
  d.Model().OnPlayerEvent(PlayerEvent::SlidePlay);
  QColor offered;
  // Takes the place of the colour chooser: it notes the colour offered first and returns a fixed
  // choice. An empty optional stands for a cancelled choice.
  d.Panel()->pickColor = [&offered](const QColor& initial, const QString&) {
    offered = initial;
    return std::optional<QColor>(QColor(0x12, 0xAB, 0xEF));
  };
  d.Panel()->Swatch("htmlBgColor")->click();
  EXPECT_EQ(offered, QColor(0x6c, 0x6c, 0x6c));
  ASSERT_FALSE(player.colors.empty());
  // The colour is written as lower-case hex after 0x, so 0x12, 0xAB, 0xEF becomes 0x12abef.
  EXPECT_EQ(ReadColorScheme(player.colors.back()).Get("htmlBgColor"), "0x12abef");
  // ReColorize has to be the last call. Had the colour text been sent after it, colorXML would
  // stand here instead.
  EXPECT_EQ(player.calls.back(), "ReColorize");
  EXPECT_EQ(Window(d.Background()), QColor(0x12, 0xab, 0xef));
  d.Panel()->Flag("slideEnableShadow")->click();
  EXPECT_EQ(ReadColorScheme(player.colors.back()).Get("slideEnableShadow"), "true");
  // A cancelled colour choice changes nothing.
  const std::size_t sent = player.colors.size();
  d.Panel()->pickColor = [](const QColor&, const QString&) { return std::optional<QColor>(); };
  d.Panel()->Swatch("textColor1")->click();
  EXPECT_EQ(player.colors.size(), sent);
  plx::qttest::SaveScreenshot(d, "color_schemes_dialog_edited");

  // OK with the changes: saved under a new name, handed back.
  prompter.Queue(PromptAnswer::Button(MessageResult::No));
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice. The
  // test therefore emits it itself, and the No has to be queued before that because the question
  // comes during the emit.
  d.Presets()->setCurrentIndex(2);
  emit d.Presets()->activated(2);  // charcoal: the assigned entry's changes are offered
  EXPECT_EQ(prompter.Questions().back().text,
            "Do you wish to save the changes made to the color scheme: charcoal?");
  EXPECT_EQ(d.Presets()->currentText(), "charcoal");
  d.Panel()->pickColor = [](const QColor&, const QString&) {
    return std::optional<QColor>(QColor(1, 2, 3));
  };
  // The No above left the library's charcoal unedited, so a new change is needed before OK has
  // something to save.
  d.Panel()->Swatch("textColor1")->click();
  // Answers are used in the order they are queued: first Yes to saving, then the name for the new
  // scheme.
  prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  prompter.Queue(PromptAnswer::Text("Corporate"));
  d.OkButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(d.Model().Confirmed());
  // The typed name ends up in two places, inside the scheme as its schemename and as the file name
  // in the library folder.
  EXPECT_EQ(ReadColorScheme(d.Model().Result()).Get("schemename"), "Corporate");
  EXPECT_TRUE(fs::exists(Folder() / "Corporate.xml"));
}

TEST_F(ColorWidgets, CancelTheCloseBoxAndTheLargeLabel) {
  ColorSchemesDialog::Options options;
  options.large = true;
  options.schemeXML = tsy::cPresets().GetCharcoalScheme();
  ColorSchemesDialog d(SchemeServices(), options);
  d.show();
  // A click on the label shows the current colour text as a message.
  QTest::mouseClick(d.SelectLabel(), Qt::LeftButton);
  ASSERT_FALSE(prompter.Questions().empty());
  EXPECT_EQ(prompter.Questions().back().text, d.Model().ColorXML());
  // Closing the window has to count as a refusal: the result is Rejected and the model stays
  // unconfirmed.
  d.close();
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.Model().Confirmed());
}

// Covers the way from the page to the dialog and back: a pick on the page, the layout chosen by
// screen size, three cancelled dialogs and one that is confirmed.
TEST_F(ColorWidgets, TheColorsPageFramesThePlayerAndOpensTheDialogForTheScreen) {
  TemplateEditorWindow w(EditorServices());
  w.show();
  auto* page = w.findChild<ColorPage*>("ColorsPage");
  ASSERT_NE(page, nullptr);
  w.ShowPage(0);
  // The ampersand marks the shortcut letter and is part of the text Qt returns.
  EXPECT_EQ(page->findChild<QLabel*>("schemeLabel")->text(), "&Color scheme:");
  EXPECT_EQ(page->SchemesButton()->text(), "Edit Color &Schemes...");
  EXPECT_EQ(Items(page->Presets()),
            (QStringList{"Default", "Assigned: Default", "charcoal", "mocha bean"}));
  EXPECT_EQ(page->Presets()->currentIndex(), 1);
  // The player sits inside the background widget, so that widget's colour shows as a frame around
  // it.
  EXPECT_TRUE(page->Background()->isAncestorOf(&w.Preview()));
  // Picking "mocha bean" repaints the player and its frame, and is a change.
  page->Presets()->setCurrentIndex(3);
  emit page->Presets()->activated(3);
  EXPECT_EQ(Window(page->Background()), QColor(0xcf, 0xc6, 0xb4));
  EXPECT_EQ(ReadColorScheme(w.Preview().ColorXML()).Get("schemename"), "mocha bean");
  EXPECT_TRUE(w.windowTitle().endsWith("*"));
  plx::qttest::SaveScreenshot(w, "template_editor_colors_page");

  // 1024 by 600 still opens the small layout, so the width alone does not decide; the height must
  // be large enough too.
  const struct {
    int width, height;
    const char* dialog;
  } screens[] = {
      {800, 600, "schemesDialog"}, {1024, 600, "schemesDialog"}, {1024, 768, "largeSchemesDialog"}};
  for (const auto& s : screens) {
    // The reference leads into screens, which outlives the loop. The last size, 1024 by 768,
    // therefore still applies to the click after the loop.
    page->screenSize = [&s] { return ColorSchemeDialogOpener::ScreenSize{s.width, s.height}; };
    QString opened;
    QWidget* parent = nullptr;
    // Has to be set up before the click, since the click does not return until the modal dialog is
    // closed. The callback closes it with Cancel; opened would stay empty if no dialog came.
    plx::qttest::AnswerNextModal([&](QWidget* dialog) {
      opened = dialog->objectName();
      parent = dialog->parentWidget();
      auto* d = static_cast<ColorSchemesDialog*>(dialog);
      // The dialog opens on the library entry the page showed.
      EXPECT_EQ(d->Presets()->currentText(), "mocha bean");
      d->CancelButton()->click();
    });
    page->SchemesButton()->click();
    EXPECT_EQ(opened, s.dialog) << s.width << "x" << s.height;
    EXPECT_EQ(parent, &w);
  }
  // All three dialogs were cancelled, yet the option holds the entry they were opened on.
  EXPECT_EQ(settings.GetSetting("Tessaly Plexivo", "Options", "TemplateColorSchemeEdit"),
            "mocha bean");
  // Confirming "charcoal" makes it the template's scheme.
  plx::qttest::AnswerNextModal([](QWidget* dialog) {
    auto* d = static_cast<ColorSchemesDialog*>(dialog);
    // Picking another entry without editing a colour is no change to save, so no answer is queued
    // for the OK that follows.
    d->Presets()->setCurrentIndex(2);
    emit d->Presets()->activated(2);
    d->OkButton()->click();
  });
  page->SchemesButton()->click();
  EXPECT_EQ(page->Presets()->currentText(), "Assigned: Charcoal");
  EXPECT_EQ(Window(page->Background()), QColor(0x6c, 0x6c, 0x6c));
  // Checks the template model as well as the page, since the list and the frame could change
  // without the scheme being assigned.
  EXPECT_EQ(ReadColorScheme(w.Model().AssignedSchemeXML()).Get("backgroundColorMaster"),
            "0x202020");
}

}  // namespace
}  // namespace authoring
