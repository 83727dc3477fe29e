// The Attachments dialog driven as an author drives it, against a repository
// server the test starts on 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <fstream>

#include "authoring/core/testing/author_world.h"
#include "authoring/core/widgets/window_helpers.h"
#include "authoring/publish/qt/attachments_dialog.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/soap/soap.h"
#include "platform/soap/testing/fake_server.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;
using plx::PromptAnswer;
using plx::soap::testing::Envelope;
using plx::soap::testing::FakeServer;
using plx::soap::testing::FaultEnvelope;
using plx::soap::testing::Response;
using Column = AttachmentsTableModel::Column;

// The same namespace goes into the client's settings and into the server's answers, so the two
// stay in step.
constexpr const char* kNs = "urn:plx-test";

// Runs the event loop until the condition holds, so that network replies and queued signals can
// arrive while the test waits on the GUI thread. The condition is tested before the clock in each
// round, so one met in the last pass still counts. A timeout gives false and records no failure;
// the caller decides what it means.
bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Wraps a result the way a SOAP service names its answers: the operation GetChildFolders gives
// GetChildFoldersResponse around GetChildFoldersResult. The result goes in as raw XML, so callers
// must escape text such as an ampersand themselves.
std::string Answer(const std::string& op, const std::string& result) {
  return Envelope("<" + op + "Response xmlns=\"" + kNs + "\"><" + op + "Result>" + result + "</" +
                  op + "Result></" + op + "Response>");
}

// The hosting server's legacy services as far as the browser uses them.
Response Serve(const plx::soap::testing::Request& r) {
  // Requests are told apart by a plain text search of the whole body, without parsing the XML.
  const auto has = [&](const char* s) { return r.body.find(s) != std::string::npos; };
  // The login is checked first, so a wrong one is refused whichever operation was asked. The fault
  // text is escaped markup, which lets a test see that the client decodes it once and shows the
  // tags as plain characters.
  if (!has("<Username>ann</Username>") || !has("<Password>pw</Password>"))
    return {500, "text/xml",
            FaultEnvelope("Server was unable", "Login refused: &lt;b&gt;ann&lt;/b&gt; is locked")};
  if (has("GetAuthenticationToken"))
    return {200, "text/xml", Answer("GetAuthenticationToken", "<Token>t</Token>")};
  if (has("GetRootFolderInfo"))
    return {200, "text/xml",
            Answer("GetRootFolderInfo",
                   "<FolderInfo><FolderID>R</FolderID><Name>Team &amp; Co</Name>"
                   "<CanUserModify>true</CanUserModify></FolderInfo>")};
  // The folder's name is escaped markup too: the tree must show the tags as text and not render
  // them in italics.
  if (has("GetChildFolders"))
    return {200, "text/xml",
            Answer("GetChildFolders",
                   "<Folders><FolderInfo><FolderID>F</FolderID><Name>&lt;i&gt;Drafts"
                   "&lt;/i&gt;</Name><CanUserModify>false</CanUserModify>"
                   "</FolderInfo></Folders>")};
  if (has("GetChildDocuments"))
    return {
        200, "text/xml",
        Answer("GetChildDocuments",
               "<Documents><DocumentInfo><DocumentID>DOC-42</DocumentID><Title>Price list 2027"
               "</Title><ContentType>application/pdf</ContentType></DocumentInfo></Documents>")};
  return {404, "text/plain", "?"};
}

// A saved one-slide deck, a host and a running repository server with a login that it accepts. The
// order of the members matters: the server is built before the constructor body asks for its
// address, and the settings come from the base class, so they exist before scopedSettings takes
// hold of them.
struct DialogTest : ::testing::Test, ::authoring::testing::DeckWorld {
  DialogTest() : DeckWorld("attachqt"), server(Serve) {
    ppt::PresentationBuilder b(*app);
    b.Slide();
    UseDeck(b.Build(), dir.path() / "deck.pptx");
    const auto set = [&](std::string_view key, std::string_view value) {
      settings.SaveSetting("Tessaly Plexivo", "Options", key, value);
    };
    set("EnableServerPLX7", "1");
    set(plx::names::key::kRepositoryServer, server.Url());
    set(plx::names::key::kRepositoryNamespace, kNs);
    set("Username", "ann");
    // The password goes into the secret store and not beside the user name in the settings. The
    // server accepts this value alone.
    secrets.Store("Tessaly Plexivo", "Password", "pw");
    host.settings = &settings;
    host.prompter = &prompter;
    host.gPPTApp = app;
  }
  // The owner for the browser can be filled in only after the dialog exists, so the services are
  // made first and browserOwner is set afterwards. As a QPointer it turns null by itself when the
  // dialog is destroyed.
  std::unique_ptr<AttachmentsDialog> Open() {
    AttachmentsServices services = AttachmentsServicesOf(host, browserOwner);
    services.secrets = &secrets;
    auto dialog = std::make_unique<AttachmentsDialog>(*deck, services);
    browserOwner = dialog.get();
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    return dialog;
  }
  // Opens the cell for editing and returns its editor. If the table does not give it as the
  // index's widget, the first W below the viewport is taken, since that is where a view puts its
  // editors. The result can be null, so callers check it.
  template <class W>
  W* EditorOf(AttachmentsDialog& d, int row, Column column) {
    const QModelIndex index = d.Table()->model()->index(row, column);
    d.Table()->setCurrentIndex(index);
    d.Table()->edit(index);
    QApplication::processEvents();
    return d.Table()->indexWidget(index) ? qobject_cast<W*>(d.Table()->indexWidget(index))
                                         : d.Table()->viewport()->findChild<W*>();
  }
  // Picks the kind in the type list with the keyboard (one step down to it).
  void ChooseKind(AttachmentsDialog& d, int row, const QString& kind) {
    auto* combo = EditorOf<QComboBox>(d, row, Column::kType);
    ASSERT_NE(combo, nullptr);
    const int at = combo->findText(kind);
    // The entry must not be the first, because the list is set one above it and the Down key makes
    // the last step. For an entry at 1 the list is put on 0 and the key moves it to 1, so the
    // choice arrives as an author's key press and not as a call.
    ASSERT_GT(at, 0);
    combo->setCurrentIndex(at - 1);
    QTest::keyClick(combo, Qt::Key_Down);
    QApplication::processEvents();
  }
  std::string Tag(std::string_view name) { return GetTag(*deck, name); }

  FakeServer server;
  plx::ScopedDefaultSettings scopedSettings{settings};  // the client reads its server there
  plx::MemorySecretStore secrets;
  Host host;
  QPointer<QWidget> browserOwner;
};

// Fills one row of each kind, presses OK and then checks the tags, the copied file and the stored
// window size. Rows count from 0 in the table, but the tags count from 1, so row 0 ends in
// TESSALY_REFERENCE_1.
TEST_F(DialogTest, LinkFileAndRepositoryDocumentAreAttached) {
  const fs::path file = dir.path() / "handouts" / "Handout.pdf";
  fs::create_directories(file.parent_path());
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // the dialog opens.
  std::ofstream(file) << "%PDF-1.4 handout";

  auto dialog = Open();
  AttachmentsDialog& d = *dialog;
  ASSERT_NE(d.findChild<QSizeGrip*>(), nullptr);
  EXPECT_EQ(d.Table()->model()->rowCount(), 50);

  // A link: title and address typed into their cells.
  auto* title = EditorOf<QLineEdit>(d, 0, Column::kTitle);
  ASSERT_NE(title, nullptr);
  QTest::keyClicks(title, "Project site");
  QTest::keyClick(title, Qt::Key_Return);
  auto* link = EditorOf<PathEditor>(d, 0, Column::kPath);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Text()->text(), "http://");
  EXPECT_FALSE(link->Browse()->isEnabled());
  QTest::keyClicks(link->Text(), "example.org/?a=\"1\"&b=<2>");
  QTest::keyClick(link->Text(), Qt::Key_Return);

  // A file chosen with "...".
  ChooseKind(d, 1, "File");
  EXPECT_EQ(d.Model().Rows()[1].kind, "File");
  prompter.Queue(PromptAnswer::Path(file));
  auto* path = EditorOf<PathEditor>(d, 1, Column::kPath);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->Browse()->isEnabled());
  QTest::mouseClick(path->Browse(), Qt::LeftButton);
  EXPECT_EQ(d.Model().Rows()[1].path, file.string());

  // A repository document chosen in the browser.
  ChooseKind(d, 2, "Repository");
  EXPECT_EQ(d.Model().Rows()[2].kind, "Repository");
  auto* repo = EditorOf<PathEditor>(d, 2, Column::kPath);
  ASSERT_NE(repo, nullptr);
  EXPECT_EQ(repo->Text()->text(), "repository://");
  // An ASSERT inside the handler leaves just the handler, not the test. The flag is set on its
  // last line, so the check after the click shows that the handler ran through.
  bool browsed = false;
  plx::qttest::AnswerNextModal(
      [&](QWidget* modal) {
        auto* browser = qobject_cast<RepositoryBrowserDialog*>(modal);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->windowTitle(), "Browse for Attachment");
        QTreeWidget* tree = browser->Tree();
        const bool loaded = WaitUntil([&] {
          return tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1 &&
                 tree->topLevelItem(0)->text(0) == "Team & Co";
        });
        // On a timeout the state is printed and the browser is rejected, as the click that opened
        // it would otherwise stay in the modal loop.
        if (!loaded) {
          for (const auto& q : prompter.Questions()) ADD_FAILURE() << "asked: " << q.text;
          ADD_FAILURE() << "top level items: " << tree->topLevelItemCount();
          if (tree->topLevelItemCount())
            ADD_FAILURE() << "[" << tree->topLevelItem(0)->text(0).toStdString() << "] children "
                          << tree->topLevelItem(0)->childCount();
          for (const auto& r : server.Requests()) ADD_FAILURE() << r.body;
          browser->reject();
          return;
        }
        // Before the expansion the root has a single child. Expanding it loads the real content,
        // and the wait for two children covers the folder at 0 and the document at 1.
        tree->topLevelItem(0)->setExpanded(true);
        ASSERT_TRUE(WaitUntil([&] { return tree->topLevelItem(0)->childCount() == 2; }));
        EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "<i>Drafts</i>");  // as text
        QTreeWidgetItem* doc = tree->topLevelItem(0)->child(1);
        EXPECT_EQ(doc->text(0), "Price list 2027");
        tree->setCurrentItem(doc);
        plx::qttest::SaveScreenshot(*browser, "attachments-repository-browser");
        browser->findChild<QPushButton*>("okButton")->click();
        browsed = true;
      },
      10000);
  QTest::mouseClick(repo->Browse(), Qt::LeftButton);
  ASSERT_TRUE(browsed);
  EXPECT_EQ(d.Model().Rows()[2].path, "repository://DOC-42");
  EXPECT_EQ(d.Model().Rows()[2].title, "Price list 2027");
  // Takes the focus away from the path editor before the picture is taken.
  d.Table()->setFocus();
  QApplication::processEvents();
  plx::qttest::SaveScreenshot(d, "attachments-dialog");

  // Resized before OK, so that the size checked below is the test's own and not the default.
  d.resize(900, 500);
  d.OkButton()->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(prompter.Questions().size() == 1) << "only the file dialog was asked";

  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "3");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TITLE_1"), "Project site");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_1"), "http://example.org/?a=\"1\"&b=<2>");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TYPE_2"), "1");
  // No title was typed for the file row, so the file's name stands in for it.
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TITLE_2"), "Handout.pdf");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_2"), file.string());
  EXPECT_EQ(Tag("TESSALY_REFERENCE_TYPE_3"), "2");
  EXPECT_EQ(Tag("TESSALY_REFERENCE_3"), "repository://DOC-42");
  // OK copies the file from handouts into the folder named after deck.pptx, while the tag above
  // keeps the original path.
  EXPECT_EQ(plx::ReadFileBytes(dir.path() / "deck" / "Handout.pdf").value_or(""),
            "%PDF-1.4 handout");
  // The size is kept in twips.
  const int width =
      std::stoi(settings.GetSetting("Tessaly Plexivo", "Options", "AttachmentFormWidth", "0"));
  // The stored width includes the window frame. The reopened dialog is compared by its inner
  // width, so the frame must be taken off again on the way back.
  EXPECT_EQ(width, PixelsToTwips(d, d.frameGeometry().width()));
  auto again = Open();
  EXPECT_EQ(again->width(), d.width());
  again->reject();
}

// With a password the server does not know, the author sees two prompts, the refusal and the
// request for another login. Cancelling the second must end the browse without opening the
// browser.
TEST_F(DialogTest, RefusedLoginShowsTheServersTextAndNoBrowser) {
  secrets.Store("Tessaly Plexivo", "Password", "stale");
  prompter.Queue(PromptAnswer::Default());  // the refusal
  prompter.Queue(PromptAnswer::Cancel());   // no other login
  auto dialog = Open();
  ChooseKind(*dialog, 0, "Repository");
  auto* path = EditorOf<PathEditor>(*dialog, 0, Column::kPath);
  ASSERT_NE(path, nullptr);
  QTest::mouseClick(path->Browse(), Qt::LeftButton);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_EQ(prompter.Questions().size(), 2u);
  // The message is a fixed first line, a blank line and the server's fault text, with its entities
  // decoded to plain characters.
  EXPECT_EQ(prompter.Questions()[0].text,
            "Unable to authenticate user login.\r\n\r\nLogin refused: <b>ann</b> is locked");
  // The bare prefix remains, as the row got no document.
  EXPECT_EQ(dialog->Model().Rows()[0].path, "repository://");
  dialog->reject();
  EXPECT_EQ(Tag("TESSALY_REFERENCE_COUNT"), "");  // Cancel writes no tag
}

TEST_F(DialogTest, RegisteredUnderItsNameOverTheActivePresentation) {
  RegisterAttachmentsDialog(host);
  EXPECT_TRUE(host.HasDialog("Attachments"));
  // The main window standing for the presentation program's frame.
  struct Frame : QWidget, MainWindow {
    void Activate() override {}
    void LockUpdates(bool) override {}
  } frame;
  // The host opens the dialog over this frame, which the handler below confirms through
  // parentWidget.
  host.window = &frame;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Attachments");
    EXPECT_EQ(modal->parentWidget(), &frame);
    EXPECT_EQ(SubclassedForm(&frame), modal);  // restored with the frame while open
    qobject_cast<QDialog*>(modal)->reject();
  });
  EXPECT_TRUE(host.OpenDialog("Attachments"));
  EXPECT_FALSE(IsSubClassedPPT(&frame));
  // The frame is local to the test and dies before the fixture's host, so the pointer is cleared
  // here.
  host.window = nullptr;
}

}  // namespace
}  // namespace authoring
