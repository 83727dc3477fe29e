/*
 * Takes the dialog's model through whole runs without a window: ModelWorld gives it a test server,
 * scripted dialogs and answers, and a queue in place of the dialog's thread. A typical run saves
 * accounts, scripts the answers, calls Init to fill the state and then Ok, which settles the
 * folder and the question about an existing item before it returns. What the upload reports
 * arrives when Settle runs the queue, so checks on the ending come after it. Answers must be
 * scripted before the call that uses them.
 */
#include "uploader/uploader_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "uploader/tests/model_world.h"

namespace uploader::testing {
namespace {

using plx::MessageResult;
using plx::PromptAnswer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(UploaderText, ProgressNamesElapsedEstimateAndPercent) {
  // A quarter sent in 30 s gives 30 * 4 = 120 s for the whole: 2:00 and 25%.
  EXPECT_EQ(ProgressText(1048576, 4194304, 30000),
            "Uploading content to server... 0:30/2:00 (25%)");
  // 61999 ms counts as 61 s: the part of a second is dropped, not rounded up.
  EXPECT_EQ(ProgressText(4194304, 4194304, 61999),
            "Uploading content to server... 1:01/1:01 (100%)");
  EXPECT_EQ(ProgressText(1, 3, 1000), "Uploading content to server... 0:01/0:03 (33%)");
  // With nothing sent there is no rate to estimate from, so the text is empty.
  EXPECT_EQ(ProgressText(0, 100, 1000), "");
}

TEST(UploaderText, PackageNamesAddressesAndTheSignInPage) {
  EXPECT_EQ(PackageName("/x/notes.final.zip"), "notes.final");
  EXPECT_EQ(PackageName("/x/.hidden"), ".hidden");
  EXPECT_EQ(PackageName("/x/plain"), "plain");
  EXPECT_EQ(ServerAddress(" portal.example "), "https://portal.example");
  EXPECT_EQ(ServerAddress("https://portal.example"), "https://portal.example");
  EXPECT_EQ(ServerAddress("HTTPS://portal.example"), "HTTPS://portal.example");
  EXPECT_EQ(ServerAddress("http://127.0.0.1:8080"), "http://127.0.0.1:8080");
  // A space becomes %20, not "+", and "~" stays as it is.
  EXPECT_EQ(QueryValue("a b&c=d/e?f%~"), "a%20b%26c%3Dd%2Fe%3Ff%25~");
  // The slash at the end of the address is not doubled. The document id is encoded twice, once in
  // the inner address and again as part of Destination: its space becomes %20, then %2520. The
  // token is encoded once.
  EXPECT_EQ(TokenLoginUrl("https://p.example/", "t&k=1", "d 7"),
            "https://p.example/Portal/TokenLogin.aspx?Token=t%26k%3D1&Destination="
            "%2FPortal%2FStorage%2FEditDocument.aspx%3FDocumentID%3Dd%25207%26EditOnly%3Dtrue");
}

TEST(UploaderModel, PortalRoadUploadsAndOpensTheDocumentThroughItsToken) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) {
    s.folders = {{"f-root", "Repository", ""}, {"f-c", "Courses", "f-root"}};
  });
  // The scripted browser answers with a folder below the root, so txtFolderID shows that the
  // user's choice reached the form.
  w.dialogs.folderAnswers = {std::string("f-c")};
  auto m = w.Model(ServerKind::Portal);
  std::vector<std::string> focus;
  UploaderView view;
  view.focus = [&](std::string_view f) { focus.emplace_back(f); };
  m->SetView(view);
  m->Init();
  EXPECT_THAT(m->State().servers, ElementsAre(w.Url()));
  EXPECT_EQ(m->State().serverIndex, 0);
  EXPECT_EQ(m->State().user, "alice");
  EXPECT_EQ(m->State().password, "s3cret");
  EXPECT_TRUE(m->State().serverRowVisible);
  EXPECT_FALSE(m->State().warningVisible);
  EXPECT_EQ(focus.back(), "okButton");

  m->Ok();
  // Ok has returned with the upload still going. Its outcome waits in the queue until Settle, so
  // the model is in this phase however fast the transfer is.
  EXPECT_EQ(m->phase(), Phase::Uploading);
  EXPECT_FALSE(m->State().okEnabled);
  EXPECT_FALSE(m->State().fieldsEnabled);
  ASSERT_TRUE(w.Settle(*m));
  ASSERT_TRUE(m->Ended());
  EXPECT_TRUE(m->Accepted()) << ::testing::PrintToString(w.Messages());
  EXPECT_EQ(w.dialogs.browsedServer, w.Url());

  const std::vector<Upload> uploads = w.server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].decoded.at("txtName"), "Fire Safety");
  EXPECT_EQ(uploads[0].decoded.at("txtFolderID"), "f-c");
  EXPECT_TRUE(ReadAll(uploads[0].file) == ReadAll(w.package));
  EXPECT_EQ(m->State().progressMax, m->State().progressValue);
  EXPECT_GE(m->State().progressMax, 200);

  ASSERT_EQ(w.opened.size(), 1u);
  // The token's "/", "+" and "&" are percent-encoded: a bare "&" would end the Token value, and a
  // bare "+" could be read as a space.
  EXPECT_EQ(w.opened[0],
            w.Url() +
                "/Portal/TokenLogin.aspx?Token=tok%2Fen%2B1%26x&Destination=%2FPortal%"
                "2FStorage%2FEditDocument.aspx%3FDocumentID%3Ddoc-1%26EditOnly%3Dtrue");
  // A successful upload makes its server the default for the next start.
  EXPECT_EQ(w.accounts.Default(ServerKind::Portal), w.Url());
  EXPECT_TRUE(w.prompter.Questions().empty()) << ::testing::PrintToString(w.Messages());
}

TEST(UploaderModel, PortalOverwriteNoBringsTheFolderBrowserBack) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) {
    s.folders = {{"f-root", "Repository", ""}, {"f-c", "Courses", "f-root"}};
    // Differs from the package's name in case only and still counts as the same item.
    s.documents = {{"d-1", "FIRE SAFETY", "f-root"}};
  });
  // One answer for each run: f-root holds the item and f-c does not, so the second run has nothing
  // to ask.
  w.dialogs.folderAnswers = {std::string("f-root"), std::string("f-c")};
  w.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  m->Ok();
  // The question was asked about the name as uploaded.
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_EQ(w.prompter.Questions()[0].caption, "Warning");
  EXPECT_EQ(w.prompter.Questions()[0].text,
            "An item named \"Fire Safety\" already exists in this folder. Would you like your "
            "upload to overwrite the existing item?");
  EXPECT_EQ(m->phase(), Phase::Idle);
  // Still 1: the restart is posted to the queue, not called from inside Ok, so the browser does
  // not open again until Settle runs it.
  EXPECT_EQ(w.dialogs.folderDialogs, 1);
  // Once the first run has returned, OK runs again.
  ASSERT_TRUE(w.Settle(*m));
  EXPECT_EQ(w.dialogs.folderDialogs, 2);
  ASSERT_TRUE(m->Ended());
  EXPECT_EQ(w.server.Uploads().at(0).decoded.at("txtFolderID"), "f-c");
}

// An item of the package's name is replaced only when the user says so:
// "--replace" or Yes to the question, whose default is No. Without windows,
// No ends the run with nothing uploaded and says why.
TEST(UploaderModel, AnExistingItemIsReplacedOnlyWithConsent) {
  struct Case {
    const char* name;
    bool windowless, replace;
    std::optional<MessageResult> answer;  // nullopt: the question's default
    bool uploaded;
  };
  const Case cases[] = {
      {"default answer, no windows", true, false, std::nullopt, false},
      {"No, no windows", true, false, MessageResult::No, false},
      {"Yes, no windows", true, false, MessageResult::Yes, true},
      {"--replace", true, true, std::nullopt, true},
      {"default answer, in the window", false, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelWorld w;
    w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
    w.server.Configure([](HostingState& s) { s.documents = {{"d-1", "Fire Safety", "f-root"}}; });
    w.dialogs.folderAnswers = {std::string("f-root")};
    if (c.answer) w.prompter.Queue(PromptAnswer::Button(*c.answer));
    UploaderServices s = w.Services();
    s.windowless = c.windowless;
    s.replaceExisting = c.replace;
    UploaderModel m({w.package, ServerKind::Portal}, s);
    m.Init();
    m.Ok();
    ASSERT_TRUE(w.Settle(m));
    EXPECT_EQ(w.prompter.Questions().size(), c.replace ? 0u : 1u);
    if (!c.replace) {
      EXPECT_EQ(w.prompter.Questions()[0].message.defaultButton, 1);
    }
    EXPECT_EQ(w.server.Uploads().size(), c.uploaded ? 1u : 0u);
    EXPECT_EQ(m.ending() == Ending::kUploaded, c.uploaded);
    // || binds tighter than ?:, so this reads (windowless or uploaded) ? 1 : 2. Only the last row
    // gets 2: a No in the window brings the browser back, while without windows it ends the run.
    EXPECT_EQ(w.dialogs.folderDialogs, c.windowless || c.uploaded ? 1 : 2);
    if (c.windowless && !c.uploaded) {
      EXPECT_EQ(m.ending(), Ending::kNothingUploaded);
      EXPECT_EQ(m.Said(),
                "nothing was uploaded: an item named \"Fire Safety\" already exists in the folder "
                "and was kept (--replace replaces it)");
      // Differs from 1 for a failure and 4 for a cancel, so a caller can tell the three apart.
      EXPECT_EQ(ExitCode(m.ending()), 3);
    }
  }
}

// Where no secret service runs, the accounts' passwords go to the secret
// store's 0600 file: the user is told which file, once.
TEST(UploaderModel, APasswordKeptInTheFileIsToldOnce) {
  ModelWorld w;
  plx::FileSecretStore file(w.root.path() / "data" / "tessaly-plexivo" / "secrets");
  AccountStore accounts(w.registry, file, LegacyKey{"FillrKey", "Second2!", u"pat"});
  ASSERT_TRUE(accounts.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}}));
  // Outlives both runs, as the file store and the world do, while the model is new in each:
  // whatever keeps the second run quiet has to live outside the model.
  plx::MemorySettingsStore settings;
  const std::string told =
      "Tessaly Plexivo: No secret service is running, so the password of "
      "your uploader account is kept in the file " +
      file.Location().string() + ", which only you can read and write.";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    w.dialogs.folderAnswers = {std::string("f-root")};
    // The second run replaces what the first uploaded.
    if (run == 2) w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
    UploaderServices s = w.Services();
    s.accounts = &accounts;
    s.settings = &settings;
    UploaderModel m({w.package, ServerKind::Portal}, s);
    m.Init();
    m.Ok();
    ASSERT_TRUE(w.Settle(m));
    ASSERT_EQ(m.ending(), Ending::kUploaded) << ::testing::PrintToString(w.Messages());
    const std::vector<std::string> messages = w.Messages();
    // The messages gather over both runs, so a count of 1 after the second means that run did not
    // tell it again.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), told), 1);
  }
}

TEST(UploaderModel, PortalOverwriteYesSendsNoDocumentId) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) { s.documents = {{"d-1", "fire safety", "f-root"}}; });
  w.dialogs.folderAnswers = {std::string("f-root")};
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  m->Ok();
  ASSERT_TRUE(w.Settle(*m));
  ASSERT_TRUE(m->Accepted());
  // On this road a replaced item is not named by its id, unlike on the online road, which sends
  // it.
  EXPECT_EQ(w.server.Uploads().at(0).fields.count("txtCurrentDocumentID"), 0u);
}

TEST(UploaderModel, OnlineRoadPublishesToTheChosenCustomerAndOverwrites) {
  ModelWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "LT";
    s.customers = {{"Acme", 42}, {"Bolt", 77}};
    s.storageFolders = {{"sf-1", "Published", ""}};
    s.documents = {{"d-5", "Fire Safety", "sf-1"}};
  });
  w.Save(ServerKind::Online, {{w.Url(), "alice", "s3cret"}});
  auto m = w.Model(ServerKind::Online);
  m->Init();
  // One account: the server row stays hidden; two customers: Publish To shown.
  EXPECT_FALSE(m->State().serverRowVisible);
  EXPECT_THAT(m->State().publishTo, ElementsAre("Acme", "Bolt"));
  EXPECT_TRUE(m->State().publishToVisible);
  EXPECT_TRUE(m->State().okEnabled);
  // The index counts from 0, so this is Bolt, and its id 77 must arrive as txtTargetID.
  m->SelectPublishTo(1);
  // The online list fills the user name only; the password is typed.
  EXPECT_EQ(m->State().password, "");
  m->SetPassword("s3cret");
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m->Ok();
  ASSERT_TRUE(w.Settle(*m));
  ASSERT_TRUE(m->Accepted()) << ::testing::PrintToString(w.Messages());
  const Upload u = w.server.Uploads().at(0);
  EXPECT_EQ(u.path, "/SimpleHttpFileUpload.aspx");
  EXPECT_EQ(u.decoded.at("txtTargetID"), "77");
  // The id of the item being replaced goes along here.
  EXPECT_EQ(u.decoded.at("txtCurrentDocumentID"), "d-5");
  EXPECT_EQ(u.decoded.at("txtFolderID"), "sf-1");
  // The folder id comes from the server's own storage folders, so the user is not asked for one.
  EXPECT_EQ(w.dialogs.folderDialogs, 0);
  EXPECT_THAT(w.Messages(), ::testing::Contains("Uploader: Upload successful"));
  // This road ends with a message instead of opening the document's page.
  EXPECT_TRUE(w.opened.empty());
}

TEST(UploaderModel, OnlineCustomersDecideWhatIsShownAndWhetherOkWorks) {
  ModelWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "LT";
    s.customers = {{"Acme", 42}};
  });
  w.Save(ServerKind::Online, {{w.Url(), "alice", "s3cret"}, {w.Url() + "/", "bob", ""}});
  auto m = w.Model(ServerKind::Online);
  m->Init();
  EXPECT_TRUE(m->State().serverRowVisible);   // two accounts
  EXPECT_FALSE(m->State().publishToVisible);  // one customer
  // A single customer is chosen without being shown, so OK has a target and stays enabled.
  EXPECT_EQ(m->State().publishToIndex, 0);
  EXPECT_TRUE(m->State().okEnabled);
  // The online list keeps the password edit as it is when another account is chosen.
  m->SetPassword("typed");
  // Choosing an account works out the customers anew, so OK can go from enabled to disabled here.
  m->SelectServer(1);
  EXPECT_EQ(m->State().user, "bob");
  EXPECT_EQ(m->State().password, "typed");
  // bob has no customer: OK is disabled.
  EXPECT_FALSE(m->State().okEnabled);
}

TEST(UploaderModel, OnlineOverwriteNoReturnsToTheDialog) {
  ModelWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "LT";
    s.customers = {{"Acme", 42}};
    s.documents = {{"d-5", "Fire Safety", "sf-1"}};
  });
  w.Save(ServerKind::Online, {{w.Url(), "alice", "s3cret"}});
  auto m = w.Model(ServerKind::Online);
  m->Init();
  m->SetPassword("s3cret");
  w.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  m->Ok();
  EXPECT_EQ(m->phase(), Phase::Idle);
  EXPECT_TRUE(m->State().okEnabled);
  // Nothing was posted: unlike on the Portal road, a No here does not start OK over, and the user
  // is back in a dialog that can be used.
  EXPECT_EQ(w.queue.RunPending(), 0);
  EXPECT_TRUE(w.server.Uploads().empty());
}

// One way for OK to refuse. arrange runs after Init and before Ok, so it spoils a dialog that was
// ready to upload; enabledAfter applies to the OK button and to the fields alike.
struct RefusalCase {
  std::string what;
  std::function<void(ModelWorld&, UploaderModel&)> arrange;
  std::string message;
  bool enabledAfter;
};

TEST(UploaderModel, OkRefusesWithTheMessageAndTheControlsItSays) {
  // The missing package is the one row that leaves the controls disabled: no edit in the dialog
  // can cure it, while the other rows can be tried again.
  const std::vector<RefusalCase> cases = {
      {"package gone", [](ModelWorld& w, UploaderModel&) { fs::remove(w.package); },
       "Uploader: File to upload was not found.", false},
      {"empty password", [](ModelWorld&, UploaderModel& m) { m.SetPassword(""); },
       "Error: Username and password are required", true},
      {"no account selected", [](ModelWorld&, UploaderModel& m) { m.SelectServer(-1); },
       "Error: Server url is required", true},
      {"wrong password",
       [](ModelWorld& w, UploaderModel&) {
         w.server.Configure([](HostingState& s) { s.password = "changed"; });
       },
       "Error communicating with server: The user name or password is not valid.", true},
      {"server error",
       [](ModelWorld& w, UploaderModel&) {
         // Only this call fails. Ok makes it before the upload, so its error ends the run with
         // nothing sent.
         w.server.Configure(
             [](HostingState& s) { s.misbehave["GetChildDocuments"] = Misbehaviour::ServerError; });
       },
       "Invalid server url: Verify your server url and make sure you are connected to the "
       "internet.\n\nThe server answered with HTTP status 500.",
       true},
  };
  for (const RefusalCase& c : cases) {
    ModelWorld w;
    w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
    w.dialogs.folderAnswers = {std::string("f-root")};
    auto m = w.Model(ServerKind::Portal);
    m->Init();
    c.arrange(w, *m);
    m->Ok();
    EXPECT_EQ(m->phase(), Phase::Idle) << c.what;
    EXPECT_THAT(w.Messages(), ElementsAre(c.message)) << c.what;
    EXPECT_EQ(m->State().okEnabled, c.enabledAfter) << c.what;
    EXPECT_EQ(m->State().fieldsEnabled, c.enabledAfter) << c.what;
    EXPECT_TRUE(w.server.Uploads().empty()) << c.what;
  }
}

TEST(UploaderModel, AFailedUploadEndsTheDialogAndSavesNothing) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) { s.misbehave["upload"] = Misbehaviour::ServerError; });
  w.dialogs.folderAnswers = {std::string("f-root")};
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  // An account that exists in memory only. The single account loaded below shows that a failed
  // upload does not write the list back.
  m->portalAccounts().push_back({"https://127.0.0.1:3", "x", "y"});
  m->Ok();
  ASSERT_TRUE(w.Settle(*m));
  ASSERT_TRUE(m->Ended());
  EXPECT_FALSE(m->Accepted());
  EXPECT_THAT(w.Messages(),
              ElementsAre("Uploader: Upload failed\n\nThe server answered with HTTP status 500."));
  EXPECT_EQ(m->ending(), Ending::kFailed);
  EXPECT_EQ(m->Said(), "Upload failed: The server answered with HTTP status 500.");
  EXPECT_EQ(ExitCode(m->ending()), 1);
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal).size(), 1u);
  EXPECT_EQ(w.accounts.Default(ServerKind::Portal), "");
}

TEST(UploaderModel, CancelDuringTheUploadStopsItAndEndsTheDialog) {
  ModelWorld w;
  // Set before the model is made, which gets the package's path then. The size and the held server
  // keep the transfer from ending before the cancel.
  w.package = MakePackage(w.root.path() / "big.tsy5", 16 * 1024 * 1024);
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.server.Configure([](HostingState& s) { s.holdUploads = true; });
  w.dialogs.folderAnswers = {std::string("f-root")};
  auto m = w.Model(ServerKind::Portal);
  bool closed = false;
  UploaderView view;
  view.close = [&](bool accepted) { closed = !accepted; };
  m->SetView(view);
  m->Init();
  m->Ok();
  ASSERT_EQ(m->phase(), Phase::Uploading);
  ASSERT_TRUE(w.server.WaitForUploadBytes(1, kLimit));
  m->Cancel();
  // Cancel only asks the upload to stop; the dialog ends when Settle has run the outcome from the
  // queue.
  EXPECT_EQ(m->phase(), Phase::Cancelling);
  EXPECT_EQ(m->State().status, "Cancelling the upload...");
  ASSERT_TRUE(w.Settle(*m));
  EXPECT_TRUE(closed);
  EXPECT_THAT(w.Messages(), ElementsAre("Uploader: The upload was cancelled."));
  EXPECT_EQ(m->ending(), Ending::kCancelled);
  EXPECT_EQ(ExitCode(m->ending()), 4);
  w.server.Configure([](HostingState& s) { s.holdUploads = false; });
  EXPECT_TRUE(w.server.WaitForBrokenUploads(1, kLimit));
  EXPECT_TRUE(w.server.Uploads().empty());
  EXPECT_EQ(Entries(w.root.path() / "server"), std::vector<std::string>{});
}

TEST(UploaderModel, FirstRunAsksForAnAccountAndStartsAtOnce) {
  ModelWorld w;
  w.dialogs.accountAnswers = {SavedAccount{w.Url(), "alice", "s3cret"}};
  w.dialogs.folderAnswers = {std::string("f-root")};
  auto m = w.Model(ServerKind::Portal);
  // No account is saved, so Init asks for one and goes straight on into the upload: the test
  // itself never calls Ok.
  m->Init();
  EXPECT_EQ(w.dialogs.accountDialogs, 1);
  EXPECT_EQ(m->phase(), Phase::Uploading);
  ASSERT_TRUE(w.Settle(*m));
  ASSERT_TRUE(m->Accepted());
  // The new account was kept, its password in the secret store.
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal), (AccountList{{w.Url(), "alice", "s3cret"}}));
}

TEST(UploaderModel, WithoutAModeNoListIsShownAndANewAccountIsNotKept) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  w.dialogs.accountAnswers = {SavedAccount{w.Url(), "carl", "pw"}};
  auto m = w.Model(ServerKind::None);
  m->Init();
  EXPECT_TRUE(m->State().servers.empty());
  EXPECT_EQ(w.dialogs.accountDialogs, 1);
  EXPECT_TRUE(m->State().servers.empty());
  m->ManageAccounts();
  // Still alice alone: neither the account typed in nor ManageAccounts changed the saved list.
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal).size(), 1u);
}

TEST(UploaderModel, ADefaultThatMatchesNothingLeavesNoSelection) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}, {"https://127.0.0.1:2", "bob", "x"}});
  w.accounts.SetDefault(ServerKind::Portal, "https://127.0.0.1:4");
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  // -1 is no selection, so the Ok below refuses for want of a server url although the user name is
  // filled in.
  EXPECT_EQ(m->State().serverIndex, -1);
  // The edits keep what the first entry put there.
  EXPECT_EQ(m->State().user, "alice");
  m->Ok();
  EXPECT_THAT(w.Messages(), ElementsAre("Error: Server url is required"));

  ModelWorld w2;
  w2.Save(ServerKind::Portal, {{"https://127.0.0.1:2", "bob", "x"}, {w2.Url(), "alice", "s3cret"}});
  // Just the first 12 characters of the second entry's address: the saved default need not be the
  // whole address to select it.
  w2.accounts.SetDefault(ServerKind::Portal, w2.Url().substr(0, 12));
  auto m2 = w2.Model(ServerKind::Portal);
  m2->Init();
  EXPECT_EQ(m2->State().serverIndex, 1);
  EXPECT_EQ(m2->State().user, "alice");
}

TEST(UploaderModel, AnUnknownServerShowsTheWarningAndKeepsOk) {
  ModelWorld w;
  w.server.Configure([](HostingState& s) {
    s.serverType = "";
    s.answersAtServerPath = false;
  });
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  // The warning only informs: a server whose type cannot be told does not lock OK.
  EXPECT_TRUE(m->State().warningVisible);
  EXPECT_TRUE(m->State().okEnabled);
}

TEST(UploaderModel, ManageAccountsReplacesTheListAndSavesIt) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{w.Url(), "alice", "s3cret"}});
  // One answer for two calls: the second ManageAccounts finds none left, which counts as a cancel.
  w.dialogs.listAnswers = {
      AccountList{{"https://127.0.0.1:1", "ann", "1"}, {w.Url(), "alice", "2"}}};
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  m->ManageAccounts();
  EXPECT_THAT(m->State().servers, ElementsAre("https://127.0.0.1:1", w.Url()));
  // The selection goes to the first entry of the new list, not to the address that was selected
  // before, which is now second.
  EXPECT_EQ(m->State().serverIndex, 0);
  EXPECT_EQ(m->State().user, "ann");
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal),
            (AccountList{{"https://127.0.0.1:1", "ann", "1"}, {w.Url(), "alice", "2"}}));
  // Cancelled: nothing changes.
  m->ManageAccounts();
  EXPECT_EQ(m->State().servers.size(), 2u);
}

TEST(UploaderModel, AddressesSavedWithoutASchemeAreTakenAsHttps) {
  ModelWorld w;
  w.Save(ServerKind::Portal, {{"127.0.0.1:1", "alice", "s3cret"}});
  auto m = w.Model(ServerKind::Portal);
  m->Init();
  // The list shows the address with the scheme already added, as ServerAddress does above.
  EXPECT_THAT(m->State().servers, ElementsAre("https://127.0.0.1:1"));
}

}  // namespace
}  // namespace uploader::testing
