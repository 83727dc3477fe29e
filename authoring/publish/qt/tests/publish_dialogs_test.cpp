// The Publish, LMS and FTP dialogs through their real widgets, offscreen:
// each dialog's main flow with a screenshot, a Web publish from the dialog
// through the engine, Cancel (and the close box) during a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zlib.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "authoring/publish/qt/publish_dialogs.h"
#include "authoring/publish/tests/dialog_world.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "engine/templates/migration_model.h"
#include "platform/base/names.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::publish::testing {
namespace {

using ::testing::HasSubstr;

// Looks a widget up by type and object name at any depth. A miss is recorded with EXPECT_NE
// because ASSERT_NE cannot be used in a function that returns a value. The null pointer then goes
// back to the caller, so a name passed here must exist in the dialog.
template <class T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Asking for QAbstractButton finds push buttons, check boxes and radio buttons alike, because
// findChild also matches derived classes.
void Click(QWidget& w, const char* name) {
  QTest::mouseClick(Child<QAbstractButton>(w, name), Qt::LeftButton);
}

// The old text is selected first so that the first key replaces it. Keys are sent one by one, so
// the field reacts to each as it does for an author, through textEdited, which setText would not
// emit.
void Type(QWidget& w, const char* name, const QString& text) {
  QLineEdit* e = Child<QLineEdit>(w, name);
  e->selectAll();
  QTest::keyClicks(e, text);
}

// The world's services with the dialog's own LMS and FTP dialogs.
PublishServices QtServices(DialogWorld& w) {
  PublishServices s = w.Services();
  s.satellites = nullptr;
  return s;
}

// The LMS list comes with the LMS button and goes with the Web one, and the online notice leaves
// Publish disabled. After the run the dialog must close itself as accepted.
TEST(PublishDialogView, PagesFollowTheTypeButtonsAndPublishHandsOff) {
  DialogWorld w;
  w.Deck();
  w.Tag("LMS_DATA_SCORM", "Yes");
  PublishDialog d(QtServices(w));
  d.show();
  QComboBox* lms = Child<QComboBox>(d, "lmsList");
  EXPECT_FALSE(lms->isVisible());
  Click(d, "lmsTypeButton");
  EXPECT_TRUE(lms->isVisible());
  EXPECT_TRUE(Child<QCheckBox>(d, "zipBox")->isChecked());
  plx::qttest::SaveScreenshot(d, "publish_dialog_lms");
  Click(d, "onlineTypeButton");
  EXPECT_FALSE(Child<QPushButton>(d, "publishButton")->isEnabled());
  Click(d, "webTypeButton");
  EXPECT_FALSE(lms->isVisible());
  Type(d, "title", "Quarterly");
  Type(d, "outputFolder", QString::fromStdString(w.Out().string()));
  // The hook is set before the click because the run starts and ends inside that click: from here
  // the test can see the progress page and the disabled type button.
  w.engineLog.during = [&] {
    EXPECT_TRUE(Child<QWidget>(d, "progressPage")->isVisible());
    EXPECT_FALSE(Child<QAbstractButton>(d, "lmsTypeButton")->isEnabled());
    plx::qttest::SaveScreenshot(d, "publish_dialog_progress");
  };
  Click(d, "publishButton");
  // ASSERT rather than EXPECT, since the lines below index calls[0].
  ASSERT_EQ(w.engineLog.calls.size(), 1u);
  EXPECT_EQ(w.engineLog.calls[0].PublishTitle, "Quarterly");
  EXPECT_EQ(w.engineLog.calls[0].PublishType, tsy::pxPublishWeb);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
}

// The hook closes the window in the middle of the run, so the dialog has to ask before anything
// stops. With the answer No the engine must finish its steps and write the player.
TEST(PublishDialogView, CloseBoxDuringARunAsksTheCancelQuestion) {
  DialogWorld w;
  w.Deck();
  PublishDialog d(QtServices(w));
  d.show();
  Type(d, "outputFolder", QString::fromStdString(w.Out().string()));
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  w.engineLog.during = [&] { d.close(); };
  Click(d, "publishButton");
  // One question in all: the start and the end of the run add none of their own.
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].text, "Are you sure you want to exit publishing?");
  EXPECT_EQ(w.engineLog.stepsRun, w.engineLog.steps);  // No: the run went on
  EXPECT_TRUE(fs::exists(w.Out() / "deck" / "player.html"));
}

// With no engine in the services the real one runs, so this test checks files on disk and not
// recorded calls. They land in a folder named after the deck, below the chosen output folder.
TEST(PublishDialogView, WebPublishThroughTheEngine) {
  DialogWorld w;
  w.Deck(2);
  PublishServices s = QtServices(w);
  s.engine = nullptr;  // the registered engine
  PublishDialog d(s);
  d.show();
  Type(d, "outputFolder", QString::fromStdString(w.Out().string()));
  Click(d, "publishButton");
  // Read after the click, when the run is over and the outcome is filled in. The ASSERT guards the
  // dereferences that follow.
  const auto& outcome = d.Model().lastOutcome;
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->completed) << outcome->failure;
  EXPECT_TRUE(fs::is_regular_file(w.Out() / "deck" / "player.html"));
  EXPECT_TRUE(fs::is_regular_file(w.Out() / "deck" / "data" / "presentation.xml"));
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

// An earlier player and a file of the author's own already stand in the output folder. A run
// stopped halfway must keep both byte for byte and add no data folder.
TEST(PublishDialogView, CancelMidRunLeavesTheOutputFolderUntouched) {
  DialogWorld w;
  w.Deck(4);
  WriteFile(w.Out() / "deck" / "player.html", "old");
  WriteFile(w.Out() / "deck" / "mine.txt", "mine");
  w.Set("NoFolderExistPrompt", "1");
  PublishServices s = QtServices(w);
  s.engine = nullptr;
  PublishDialog d(s);
  d.show();
  Type(d, "outputFolder", QString::fromStdString(w.Out().string()));
  // One Yes is queued, for the Cancel question; a question asked earlier in the run would use it
  // up.
  w.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  bool pressed = false;
  // The bar's own signal presses Cancel once the run has moved. The flag is set before the click,
  // so a further change of the bar, even one raised while the click is being handled, does not
  // press again.
  QObject::connect(Child<QProgressBar>(d, "overallBar"), &QProgressBar::valueChanged, &d,
                   [&](int v) {
                     if (v >= 2 && !pressed) {
                       pressed = true;
                       Click(d, "cancelButton");
                       EXPECT_TRUE(Child<QWidget>(d, "abortLabel")->isVisible());
                     }
                   });
  Click(d, "publishButton");
  EXPECT_TRUE(pressed);
  ASSERT_TRUE(d.Model().lastOutcome.has_value());
  EXPECT_FALSE(d.Model().lastOutcome->completed);
  EXPECT_EQ(plx::ReadFileBytes(w.Out() / "deck" / "player.html"), "old");
  EXPECT_EQ(plx::ReadFileBytes(w.Out() / "deck" / "mine.txt"), "mine");
  EXPECT_FALSE(fs::exists(w.Out() / "deck" / "data"));
  // The deck folder must be the one entry left: a working folder forgotten beside it would make
  // the count 2.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(w.Out())) ++entries;
  EXPECT_EQ(entries, 1);
}

// A PNG whose header says 30000 x 30000 pixels (the picture data never comes).
std::string HugePngHeader() {
  // Writes the high byte first, as PNG stores its numbers: 30000 is 0x7530 and becomes 00 00 75
  // 30.
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string ihdr = "IHDR";
  be32(ihdr, 30000);
  be32(ihdr, 30000);
  // The length 5 is passed because the literal holds zero bytes: without it the string would end
  // after the first two.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  // The chunk length counts the data alone: 4 bytes of width, 4 of height and the 5 above make 13.
  // The four letters of the chunk's name are left out.
  be32(png, 13);
  png += ihdr;
  // The checksum covers the chunk's name and data, 17 bytes here, but not its length. With a wrong
  // one a reader could refuse the file as damaged before the size matters.
  be32(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()),
                                             static_cast<uInt>(ihdr.size()))));
  return png;
}

// The huge picture claims 900,000,000 pixels against a limit of 16,777,216, while the small one
// has 800. The huge file and the text file can still be chosen in the list, but the picture must
// then be empty.
TEST(PublishDialogView, LogoPictureOnlyForAPictureOfSaneSize) {
  DialogWorld w;
  w.Deck();
  QImage small(40, 20, QImage::Format_RGB32);
  small.fill(Qt::red);
  small.save(QString::fromStdString((w.Logos() / "a_small.png").string()));
  WriteFile(w.Logos() / "b_huge.png", HugePngHeader());
  WriteFile(w.Logos() / "c_text.png", "not a picture");
  PublishDialog d(QtServices(w));
  d.show();
  QComboBox* logos = Child<QComboBox>(d, "logoList");
  QLabel* picture = Child<QLabel>(d, "logoPicture");
  // Index 0 is not one of the files. The prefixes a_, b_ and c_ put them at 1, 2 and 3, which the
  // steps below rely on.
  ASSERT_EQ(logos->findText("a_small.png"), 1);
  logos->setCurrentIndex(1);
  EXPECT_EQ(picture->pixmap().size(), QSize(40, 20));
  logos->setCurrentIndex(2);
  EXPECT_TRUE(picture->pixmap().isNull());
  logos->setCurrentIndex(3);
  EXPECT_TRUE(picture->pixmap().isNull());
}

TEST(PublishDialogView, TheHostOpensItAsFrmPublish) {
  DialogWorld w;
  w.Deck();
  Host host;
  host.gPPTApp = w.app;
  host.settings = &w.settings;
  host.prompter = &w.prompter;
  host.library = w.library;
  RegisterPublishDialog(host);
  ASSERT_TRUE(host.HasDialog(dialog::kPublish));
  // Armed before OpenDialog, which does not return until the modal dialog is closed.
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "frmPublish");
    EXPECT_EQ(modal->windowTitle(), "Publish");
    Click(*modal, "cancelButton");
    EXPECT_EQ(static_cast<QDialog*>(modal)->result(), QDialog::Rejected);
  });
  // True tells that the dialog was opened, not that the author accepted it: this one was
  // cancelled, and without a question, as no run was going.
  EXPECT_TRUE(host.OpenDialog(dialog::kPublish));
  EXPECT_TRUE(w.prompter.Questions().empty());
}

// The template row's "..." through the real template editor (publish mode):
// it opens the row's template, not the deck's tagged one; a change made
// there is saved when the editor closes, and the row shows the template the
// editor closed on.
TEST(PublishDialogView, TheTemplateButtonEditsTheRowsTemplateAndTheRowFollowsTheEditor) {
  DialogWorld w;
  w.Deck();
  const fs::path master = w.Templates() / "Corporate Communications.xml";
  // Three copies of one master start with the same Loop tick, so the value read from Chosen also
  // serves as the expected value for Tagged further down.
  for (const char* name : {"Chosen", "Tagged", "Other"})
    fs::copy_file(master, w.Templates() / (std::string(name) + ".xml"));
  w.Tag("TESSALY_TEMPLATE", "Tagged");
  Host host;
  host.gPPTApp = w.app;
  host.settings = &w.settings;
  host.prompter = &w.prompter;
  host.library = w.library;
  RegisterTemplateEditorDialog(host);
  // Declared before the dialog, whose services point to it, so that it is destroyed after the
  // dialog.
  HostPropertyDialogs properties(host);
  PublishServices s = QtServices(w);
  s.properties = &properties;
  PublishDialog d(s);
  d.show();
  QComboBox* row = Child<QComboBox>(d, "templateList");
  ASSERT_EQ(row->currentText(), "Tagged");
  row->setCurrentIndex(row->findText("Chosen"));
  ASSERT_EQ(d.Model().lists[kTemplateRow].Text(), "Chosen");

  // Parses the file anew on each call, so the checks see what is on disk and not what an editor
  // holds in memory.
  auto read = [](const fs::path& file) {
    tsy::templates::TemplateModel m(tsy::templates::TemplateRules::Editor());
    m.ParseTemplateXML(file);
    return m;
  };
  const bool loop = read(w.Templates() / "Chosen.xml").Ticked(tsy::templates::Check::Loop);
  std::string opened;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TemplateEditorWindow*>(modal);
    ASSERT_NE(editor, nullptr);
    opened = editor->Profiles()->currentText().toStdString();
    // The tick is turned round on the model and not by a click, so the change has to be marked and
    // the window refreshed by hand.
    editor->Model().Template().SetCheck(tsy::templates::Check::Loop, loop ? 0 : 1);
    editor->Model().MarkChanged();
    editor->Refresh();
    plx::qttest::SaveScreenshot(*editor, "publish_template_button_editor");
    editor->CloseButton()->click();
  });
  Click(d, "templateButton");
  EXPECT_EQ(opened, "Chosen");
  EXPECT_EQ(read(w.Templates() / "Chosen.xml").Ticked(tsy::templates::Check::Loop), !loop);
  // Tagged must keep the old tick. It would differ here if the editor had opened the deck's tagged
  // template instead of the row's.
  EXPECT_EQ(read(w.Templates() / "Tagged.xml").Ticked(tsy::templates::Check::Loop), loop);
  EXPECT_EQ(row->currentText(), "Chosen");
  EXPECT_EQ(w.Setting("LastUsedTemplate"), "Chosen");

  // The author opens another template in the editor: the row follows it.
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TemplateEditorWindow*>(modal);
    ASSERT_NE(editor, nullptr);
    const int other = editor->Profiles()->findText("Other");
    editor->Profiles()->setCurrentIndex(other);
    // QComboBox emits activated for the user's own choice but not for setCurrentIndex, so the
    // signal is sent by hand to stand for the author's pick.
    emit editor->Profiles()->activated(other);
    editor->CloseButton()->click();
  });
  Click(d, "templateButton");
  EXPECT_EQ(row->currentText(), "Other");
  EXPECT_EQ(d.Model().lists[kTemplateRow].Text(), "Other");
  EXPECT_TRUE(w.prompter.Questions().empty());
  plx::qttest::SaveScreenshot(d, "publish_dialog_after_template_editor");
}

// Checks the path from the fields of the LMS dialog to the deck's tags: OK writes them, while
// Cancel leaves both the tags and the row in the Publish dialog as they were.
TEST(LmsDialogView, ReportingAndTrackingThroughTheWidgets) {
  DialogWorld w;
  w.Deck(3);
  PublishDialog d(QtServices(w));
  d.show();
  Click(d, "lmsTypeButton");
  Child<QComboBox>(d, "lmsList")->setCurrentIndex(1);
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    ASSERT_EQ(modal->objectName(), "lmsDialog");
    EXPECT_EQ(Child<QComboBox>(*modal, "standardList")->currentIndex(), 1);
    EXPECT_EQ(Child<QLineEdit>(*modal, "title")->text(), "deck");
    Type(*modal, "id", "my course");
    EXPECT_EQ(Child<QLineEdit>(*modal, "id")->text(), "my_course");
    // Letters are dropped while typing: of 0a1:3b0 the field keeps 01:30. In the id above, the
    // blank becomes an underscore instead.
    Type(*modal, "duration", "0a1:3b0");
    EXPECT_EQ(Child<QLineEdit>(*modal, "duration")->text(), "01:30");
    Child<QComboBox>(*modal, "slideCountList")->setCurrentIndex(1);
    plx::qttest::SaveScreenshot(*modal, "lms_dialog");
    Click(*modal, "okButton");
  });
  Click(d, "lmsButton");
  EXPECT_EQ(w.GetDeckTag("LMS_DATA_SCORM"), "Yes");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_ID"), "my_course");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_DURATION"), "01:30");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_METHOD"), "VIEW");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_THRESHOLD"), "2");
  EXPECT_EQ(Child<QComboBox>(d, "lmsList")->currentIndex(), 1);
  // Cancel leaves the row and the tags.
  Child<QComboBox>(d, "lmsList")->setCurrentIndex(0);
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    // A change is made first, so that Cancel has something to throw away.
    Child<QComboBox>(*modal, "standardList")->setCurrentIndex(2);
    Click(*modal, "cancelButton");
  });
  Click(d, "lmsButton");
  EXPECT_EQ(Child<QComboBox>(d, "lmsList")->currentIndex(), 0);
  EXPECT_EQ(w.GetDeckTag("LMS_DATA_AICC"), "");
}

// A port of 70000 is above 65535, so the first OK must tell the author and keep the dialog open;
// the second, with 2121, stores the fields and closes it.
TEST(FtpDialogView, RefusesABadPortThenStores) {
  DialogWorld w;
  w.Deck();
  PublishDialog d(QtServices(w));
  d.show();
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    ASSERT_EQ(modal->objectName(), "ftpDialog");
    EXPECT_EQ(Child<QLineEdit>(*modal, "port")->text(), "21");
    EXPECT_EQ(Child<QLineEdit>(*modal, "password")->echoMode(), QLineEdit::Password);
    Type(*modal, "host", "ftp.example.org");
    Type(*modal, "user", "ann");
    Type(*modal, "password", "pw1");
    Type(*modal, "port", "70000");
    Click(*modal, "okButton");
    EXPECT_TRUE(modal->isVisible());
    // The host was valid, yet it is not stored either: one bad field holds back the others.
    EXPECT_FALSE(w.HasSetting("FTPHost"));
    Type(*modal, "port", "2121");
    plx::qttest::SaveScreenshot(*modal, "ftp_dialog");
    Click(*modal, "okButton");
  });
  Click(d, "ftpSettingsButton");
  EXPECT_THAT(w.prompter.Questions().at(0).text, HasSubstr("from 1 to 65535"));
  EXPECT_EQ(w.Setting("FTPHost"), "ftp.example.org");
  EXPECT_EQ(w.Setting("FTPPort"), "2121");
  // The password is looked up in the secret store, while host and port are read from the settings.
  EXPECT_EQ(w.secrets.Lookup(plx::names::secret::kService, plx::names::secret::kFtpPassword),
            "pw1");
  plx::qttest::SaveScreenshot(d, "publish_dialog_web");
}

}  // namespace
}  // namespace authoring::publish::testing
