// The uploader's Qt dialogs driven as a user drives them (offscreen), with
// screenshots; results are checked where they land: the fake hosting
// server, the saved accounts, the address opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/qt/testing/qt_test_kit.h"
#include "uploader/qt/dialogs.h"
#include "uploader/tests/model_world.h"

namespace uploader::testing {
namespace {

using plx::qttest::AnswerNextModal;
using plx::qttest::SaveScreenshot;
using ::testing::ElementsAre;

// Looks through all descendants for an object of this name and type; a miss records a failure with
// the name and returns null.
template <class T>
T* Find(QWidget* w, const char* name) {
  T* found = w->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The click is delivered before this returns. If it opens a modal window, the call comes back
// after that window has closed, so the answer must be set up beforehand.
void Click(QWidget* w, const char* button) {
  QTest::mouseClick(Find<QPushButton>(w, button), Qt::LeftButton);
}

// Searches below collapsed folders as well, but a folder whose parent has not been loaded is not
// in the tree yet and gives null.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text) {
  const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

// In the folder browser: the folder chosen by a click on it, then OK.
void ChooseFolder(QWidget* browser, const QString& name, const std::string& screenshot = "") {
  auto* tree = Find<QTreeWidget>(browser, "folderTree");
  QTreeWidgetItem* item = Node(tree, name);
  ASSERT_NE(item, nullptr) << name.toStdString();
  // Item views take mouse events on their viewport, and the rectangle is in its coordinates. The
  // folder's parents must be expanded, since a hidden item has no place to click.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  if (!screenshot.empty()) SaveScreenshot(*browser, screenshot);
  Click(browser, "okButton");
}

// One chain of folders, Repository, Courses, Safety, so reaching the last takes an expansion.
struct QtWorld : ModelWorld {
  QtWorld() {
    server.Configure([](HostingState& s) {
      s.folders = {
          {"f-root", "Repository", ""}, {"f-c", "Courses", "f-root"}, {"f-s", "Safety", "f-c"}};
    });
  }
  // With dialogs and ui null, the tests meet real modal windows, while messages can still be read
  // through the world's Messages.
  UploaderServices QtServices() {
    UploaderServices s = Services();
    s.dialogs = nullptr;
    s.ui = nullptr;
    return s;
  }
  // The package path is copied when this is called, so a test that replaces the package must do so
  // first.
  CommandLine Line(ServerKind mode) {
    CommandLine c;
    c.package = package;
    c.mode = mode;
    return c;
  }
};

TEST(UploaderDialogs, PortalUploadThroughTheFolderBrowser) {
  QtWorld w;
  // Two accounts on one server make the server list appear and put the user behind the address.
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}, {w.Url(), "bob", ""}});
  MainDialog d(w.Line(ServerKind::Portal), w.QtServices());
  d.Init();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* servers = Find<QComboBox>(&d, "serverBox");
  EXPECT_TRUE(servers->isVisible());
  EXPECT_EQ(servers->count(), 2);
  EXPECT_EQ(servers->currentText().toStdString(), w.Url() + " : alice");
  EXPECT_EQ(Find<QLineEdit>(&d, "userEdit")->text(), "alice");
  EXPECT_FALSE(Find<QLabel>(&d, "warningIcon")->isVisible());
  EXPECT_FALSE(Find<QComboBox>(&d, "publishToBox")->isVisible());
  SaveScreenshot(d, "uploader-main");

  bool browsed = false;
  // Registered before the click, because the click does not return until the browser has been
  // answered.
  AnswerNextModal([&](QWidget* browser) {
    browsed = true;
    EXPECT_EQ(browser->windowTitle(), "Upload Content");
    auto* tree = Find<QTreeWidget>(browser, "folderTree");
    QTreeWidgetItem* courses = Node(tree, "Courses");
    ASSERT_NE(courses, nullptr);
    // Opening a folder loads its child folders.
    courses->setExpanded(true);
    ASSERT_NE(Node(tree, "Safety"), nullptr);
    // An open folder shows the open picture, a closed one the closed picture.
    const auto picture = [](QTreeWidgetItem* item) {
      // Icons have no comparison of their own, so the drawn pictures are compared.
      return item->icon(0).pixmap(16, 16).toImage();
    };
    EXPECT_EQ(picture(courses), picture(Node(tree, "Repository")));
    EXPECT_NE(picture(courses), picture(Node(tree, "Safety")));
    courses->setExpanded(false);
    EXPECT_EQ(picture(courses), picture(Node(tree, "Safety")));
    // Opened again so that "Safety" is visible and can be clicked.
    courses->setExpanded(true);
    ChooseFolder(browser, "Safety", "uploader-folder-browser");
  });
  Click(&d, "okButton");
  EXPECT_TRUE(browsed);
  // The upload goes on after the click has returned. This wait keeps the event loop running, which
  // lets the dialog follow the upload to its end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.Model().Ended(); }, kLimit.count()));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const auto uploads = w.server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].decoded.at("txtFolderID"), "f-s");
  // Compared inside EXPECT_TRUE so that a mismatch does not print both files.
  EXPECT_TRUE(ReadAll(uploads[0].file) == ReadAll(w.package));
  ASSERT_EQ(w.opened.size(), 1u);
  EXPECT_THAT(w.opened[0], ::testing::HasSubstr("/Portal/TokenLogin.aspx?Token="));
  // The default is stored as the display name, user included, as two accounts share the address.
  EXPECT_EQ(w.accounts.Default(ServerKind::Portal), w.Url() + " : alice");
}

TEST(UploaderDialogs, CancelDuringTheUploadEndsTheDialog) {
  QtWorld w;
  // Large on purpose: while the server stops reading, a small package could fit whole into the
  // socket buffers and look sent.
  w.package = MakePackage(w.root.path() / "big.tsy5", 24 * 1024 * 1024);
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) { s.holdUploads = true; });
  MainDialog d(w.Line(ServerKind::Portal), w.QtServices());
  d.Init();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  AnswerNextModal([&](QWidget* browser) { ChooseFolder(browser, "Repository"); });
  Click(&d, "okButton");
  // Both sides are awaited, first the server receiving bytes, then the dialog showing progress, so
  // that Cancel meets an upload that is truly under way.
  ASSERT_TRUE(w.server.WaitForUploadBytes(1, kLimit));
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.Model().State().progressValue > 0; }, kLimit.count()));
  EXPECT_FALSE(Find<QPushButton>(&d, "okButton")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(&d, "passwordEdit")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(&d, "cancelButton")->isEnabled());
  EXPECT_THAT(Find<QLabel>(&d, "statusLabel")->text().toStdString(),
              ::testing::StartsWith("Uploading content to server..."));
  SaveScreenshot(d, "uploader-uploading");
  Click(&d, "cancelButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.Model().Ended(); }, kLimit.count()));
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_THAT(w.Messages(), ElementsAre("Uploader: The upload was cancelled."));
  // Reading has to resume before the server can come upon the broken connection, so the hold is
  // lifted ahead of the wait.
  w.server.Configure([](HostingState& s) { s.holdUploads = false; });
  EXPECT_TRUE(w.server.WaitForBrokenUploads(1, kLimit));
  EXPECT_TRUE(w.server.Uploads().empty());
}

// No account is saved, so Init leads to the account dialog, and its OK leads on to the folder
// browser without a click in the main dialog.
TEST(UploaderDialogs, FirstRunAsksForTheAccountThenUploads) {
  QtWorld w;
  MainDialog d(w.Line(ServerKind::Portal), w.QtServices());
  // Set up before Init, which may open the account dialog.
  AnswerNextModal([&](QWidget* account) {
    EXPECT_EQ(account->windowTitle(), "Account Information");
    QTest::keyClicks(Find<QLineEdit>(account, "serverEdit"), QString::fromStdString(w.Url()));
    QTest::keyClicks(Find<QLineEdit>(account, "userEdit"), "alice");
    QTest::keyClicks(Find<QLineEdit>(account, "passwordEdit"), "s3cret");
    SaveScreenshot(*account, "uploader-account");
    // The next answer is registered inside the first, ahead of the OK that lets the upload go on.
    AnswerNextModal([&](QWidget* browser) { ChooseFolder(browser, "Courses"); });
    Click(account, "okButton");
  });
  d.Init();
  // The window is shown once the model has left its checking phase.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return d.Model().phase() != Phase::Checking; }, kLimit.count()));
  d.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return d.Model().Ended(); }, kLimit.count()));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(w.server.Uploads().at(0).decoded.at("txtFolderID"), "f-c");
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal), (AccountList{{w.Url(), "alice", "s3cret"}}));
}

// Neither server nor main dialog is needed: the dialog works on the model directly, and the
// refusal goes to the prompter.
TEST(UploaderDialogs, TheAccountDialogRefusesAPlainRemoteAddress) {
  plx::ScriptedPrompter prompter;
  EditAccountModel m({}, prompter);
  AccountDialog d(m);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::keyClicks(Find<QLineEdit>(&d, "serverEdit"), "http://portal.example");
  Click(&d, "okButton");
  // A refused address leaves the dialog open, so the same window can take the corrected one.
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(prompter.Questions().size(), 1u);
  EXPECT_THAT(prompter.Questions()[0].text, ::testing::HasSubstr("cannot be used"));
  Find<QLineEdit>(&d, "serverEdit")->clear();
  QTest::keyClicks(Find<QLineEdit>(&d, "serverEdit"), "portal.example");
  Click(&d, "okButton");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(m.account.server, "https://portal.example");
}

TEST(UploaderDialogs, ManageAccountsEditsAndDeletesThenSaves) {
  QtWorld w;
  // Held in the order :9, :8, server; the dialog sorts them, which puts :9 in row 2.
  w.Save(ServerKind::Portal, {{"https://127.0.0.1:9", "zed", "1"},
                              {"https://127.0.0.1:8", "ann", "2"},
                              {w.Url(), "alice", "s3cret"}});
  MainDialog d(w.Line(ServerKind::Portal), w.QtServices());
  d.Init();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  AnswerNextModal([&](QWidget* manage) {
    auto* list = Find<QListWidget>(manage, "accountList");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text().toStdString(), w.Url());  // sorted: http before https
    SaveScreenshot(*manage, "uploader-manage-accounts");
    // Delete the ":9" account, then edit ":8" by a double click.
    list->setCurrentRow(2);
    Click(manage, "deleteButton");
    ASSERT_EQ(list->count(), 2);
    AnswerNextModal([&](QWidget* account) {
      auto* user = Find<QLineEdit>(account, "userEdit");
      user->clear();
      QTest::keyClicks(user, "anna");
      Click(account, "okButton");
    });
    // With ":9" gone, row 1 holds ":8".
    const QPoint second = list->visualItemRect(list->item(1)).center();
    // The single click makes this the pressed row, without which Qt's item views do not take a
    // double click as one on the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    Click(manage, "okButton");
  });
  QTest::mouseClick(Find<QLabel>(&d, "manageAccountsLink"), Qt::LeftButton);
  // The edit changed the user alone: password "2" is kept, and the remaining accounts stay in the
  // order they were held.
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal),
            (AccountList{{"https://127.0.0.1:8", "anna", "2"}, {w.Url(), "alice", "s3cret"}}));
  // The open main dialog must take over the shortened list as well.
  EXPECT_EQ(Find<QComboBox>(&d, "serverBox")->count(), 2);
  d.reject();
}

// The server gives an empty type and answers at the portal path alone, which leaves its kind
// unknown.
TEST(UploaderDialogs, AnUnknownServerShowsTheWarningBesideTheServerList) {
  QtWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "";
    s.answersAtServerPath = false;
  });
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  MainDialog d(w.Line(ServerKind::Portal), w.QtServices());
  d.Init();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* warning = Find<QLabel>(&d, "warningIcon");
  EXPECT_TRUE(warning->isVisible());
  // An unknown server brings a warning, not a refusal, so OK stays usable.
  EXPECT_TRUE(Find<QPushButton>(&d, "okButton")->isEnabled());
  // The sign sits between the server list and the buttons, covering neither.
  EXPECT_FALSE(warning->geometry().intersects(Find<QComboBox>(&d, "serverBox")->geometry()));
  // Geometry is relative to the parent widget, so the comparison holds for widgets with the same
  // parent.
  EXPECT_FALSE(warning->geometry().intersects(Find<QPushButton>(&d, "okButton")->geometry()));
  SaveScreenshot(d, "uploader-unknown-server");
  d.reject();
}

TEST(UploaderDialogs, OnlineServerShowsItsCustomers) {
  QtWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "LT";
    s.customers = {{"Acme", 42}, {"Bolt", 77}};
  });
  // The password is left empty on purpose, and the check further down expects the cursor in that
  // field.
  w.Save(ServerKind::Online, {{w.Url(), "alice", ""}});
  MainDialog d(w.Line(ServerKind::Online), w.QtServices());
  d.Init();
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  // One account: no server row; two customers: the Publish To row.
  EXPECT_FALSE(Find<QComboBox>(&d, "serverBox")->isVisible());
  auto* publishTo = Find<QComboBox>(&d, "publishToBox");
  EXPECT_TRUE(publishTo->isVisible());
  // Both customers the server reports are offered, Acme and Bolt.
  EXPECT_EQ(publishTo->count(), 2);
  EXPECT_TRUE(Find<QLineEdit>(&d, "passwordEdit")->hasFocus());
  SaveScreenshot(d, "uploader-online");
  d.reject();
  EXPECT_EQ(d.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace uploader::testing
