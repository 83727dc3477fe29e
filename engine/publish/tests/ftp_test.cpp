// FTP publishing against a loopback server (python3-pyftpdlib): the folder
// and the zip arrive; a wrong password and a missing folder give their
// messages and the run fails. Skips when the server cannot be started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "engine/publish/tests/loopback_ftp.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/names.h"
#include "platform/base/textfile.h"
#include "platform/secrets/secrets.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;

// A publish world set to upload a two-slide deck to the loopback server. The defaults are the
// login and folder with which the uploads below succeed; a test passes another password or folder
// to make one step fail. Further arguments and settings go on w before Publish().
struct FtpWorld {
  explicit FtpWorld(const LoopbackFtp& server, std::string password = "secret",
                    std::string folder = "site") {
    w.Deck(2);
    w.args.FTP = true;
    w.Set("FTPHost", "127.0.0.1");
    w.Set("FTPPort", std::to_string(server.port));
    w.Set("FTPUser", "ann");
    w.Set("FTPInitialDir", folder);
    // The password goes through the secret store, not through a setting as the host, port and user
    // do.
    secrets.Store(plx::names::secret::kService, plx::names::secret::kFtpPassword, password);
    // Points into this same object, so an FtpWorld must stay where it was built: a copy would
    // still refer to the first one's store.
    w.services.secrets = &secrets;
  }
  PublishWorld w;
  plx::MemorySecretStore secrets;
};

// Each test gets its own server, so files uploaded by one test can't satisfy the checks of
// another.
class FtpPublish : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 means the server did not start; skipping here keeps the test's body from running.
    if (server.port == 0) GTEST_SKIP() << "no loopback FTP server (python3-pyftpdlib)";
  }
  LoopbackFtp server;
};

TEST_F(FtpPublish, FolderArrivesUnderTheTitle) {
  FtpWorld f(server);
  const ConversionOutcome& o = f.w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "Deck" / "player.html"));
  // Slide 2 is the deck's last, so its movie shows that the upload went beyond the start page.
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "Deck" / "data" / "swf" / "slide2.swf"));
  EXPECT_THAT(o.notes, ::testing::Contains("Presentation was copied successfully to the FTP server."));
  // Nothing went to the output folder.
  EXPECT_FALSE(fs::exists(f.w.Output()));
  EXPECT_EQ(f.w.StagingFolders(), 0);
}

TEST_F(FtpPublish, ZipArrives) {
  FtpWorld f(server);
  f.w.args.MakeZip = true;
  const ConversionOutcome& o = f.w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  // Lower case here, while the project zip below is "Deck.zip": the two names differ on a
  // case-sensitive file system.
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "deck.zip"));
}

TEST_F(FtpPublish, ProjectZipArrives) {
  FtpWorld f(server);
  f.w.args.PublishType = pxPublishProject;
  f.w.args.MakeZip = true;
  const fs::path folder = f.w.root.path() / "projects";
  // The local folder for the project zip, apart from the server's, so that both copies can be
  // checked.
  f.w.Set("LastPublishedFolder", folder.string());
  const ConversionOutcome& o = f.w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "Deck.zip"));
  EXPECT_THAT(o.made, HasSubstr("uploaded to ftp://127.0.0.1"));
  EXPECT_THAT(o.notes, ::testing::Contains("Presentation was copied successfully to the FTP server."));
  // The author's copy stays where a project zip is always made.
  EXPECT_TRUE(fs::is_regular_file(folder / "Deck.zip"));
}

// A project zip is also kept locally, yet a refused login must still fail the whole run.
TEST_F(FtpPublish, AProjectZipTheServerRefusesFailsTheRun) {
  FtpWorld f(server, "wrong");
  f.w.args.PublishType = pxPublishProject;
  f.w.args.MakeZip = true;
  f.w.Set("LastPublishedFolder", (f.w.root.path() / "projects").string());
  const ConversionOutcome& o = f.w.Publish();
  EXPECT_FALSE(o.completed);
  EXPECT_THAT(o.failure, HasSubstr("User authentication failed."));
}

// Each block builds its own world against the one server, so the second failure owes nothing to
// the first's settings.
TEST_F(FtpPublish, WrongPasswordAndMissingFolderFail) {
  {
    FtpWorld f(server, "wrong");
    const ConversionOutcome& o = f.w.Publish();
    EXPECT_FALSE(o.completed);
    EXPECT_THAT(o.failure, HasSubstr("User authentication failed."));
  }
  {
    FtpWorld f(server, "secret", "nowhere");
    const ConversionOutcome& o = f.w.Publish();
    EXPECT_FALSE(o.completed);
    EXPECT_THAT(o.failure, HasSubstr("Could not locate the specified path on the server."));
    // The missing folder would lie beside "site"; the failed run must not have created it.
    EXPECT_FALSE(fs::exists(server.Site().parent_path() / "nowhere"));
  }
}

}  // namespace
}  // namespace tsy::publish_tests
