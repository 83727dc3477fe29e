// FTP publishing against a loopback server (python3-pyftpdlib): the folder
// and the zip arrive; a wrong password and a missing folder give their
// messages and the run fails. Skips when the server cannot be started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "engine/publish/tests/publish_world.h"
#include "platform/base/names.h"
#include "platform/base/textfile.h"
#include "platform/secrets/secrets.h"

namespace tsy::publish_tests {
namespace {

using ::testing::HasSubstr;

// A pyftpdlib server on 127.0.0.1 serving root for user "ann", password
// "secret"; the port it took is written to a file.
class LoopbackFtp {
 public:
  LoopbackFtp() {
    fs::create_directories(folder.path() / "root" / "site");
    const fs::path portFile = folder.path() / "port";
    const std::string script =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "a = DummyAuthorizer()\n"
        "a.add_user('ann', 'secret', sys.argv[1], perm='elradfmw')\n"
        "h = FTPHandler\n"
        "h.authorizer = a\n"
        "s = FTPServer(('127.0.0.1', 0), h)\n"
        "open(sys.argv[2], 'w').write(str(s.address[1]))\n"
        "s.serve_forever()\n";
    plx::ProcessRequest r;
    // Debian's interpreter, where python3-pyftpdlib is installed.
    r.argv = {"/usr/bin/python3", "-c", script, (folder.path() / "root").string(), portFile.string()};
    const plx::ProcessResult started = runner.Start(r);
    pid = started.pid;
    for (int i = 0; i < 100 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      port = std::atoi(plx::ReadTextFile(portFile).value_or("0").c_str());
    }
  }
  ~LoopbackFtp() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  fs::path Site() const { return folder.path() / "root" / "site"; }

  plx::TempDir folder;
  plx::LinuxProcessRunner runner;
  int pid = 0;
  int port = 0;
};

struct FtpWorld {
  explicit FtpWorld(const LoopbackFtp& server, std::string password = "secret",
                    std::string folder = "site") {
    w.Deck(2);
    w.args.FTP = true;
    w.Set("FTPHost", "127.0.0.1");
    w.Set("FTPPort", std::to_string(server.port));
    w.Set("FTPUser", "ann");
    w.Set("FTPInitialDir", folder);
    secrets.Store(plx::names::secret::kService, plx::names::secret::kFtpPassword, password);
    w.services.secrets = &secrets;
  }
  PublishWorld w;
  plx::MemorySecretStore secrets;
};

class FtpPublish : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.port == 0) GTEST_SKIP() << "no loopback FTP server (python3-pyftpdlib)";
  }
  LoopbackFtp server;
};

TEST_F(FtpPublish, FolderArrivesUnderTheTitle) {
  FtpWorld f(server);
  const ConversionOutcome& o = f.w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "Deck" / "player.html"));
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "Deck" / "data" / "swf" / "slide2.swf"));
  EXPECT_THAT(o.notes, ::testing::Contains("Presentation was copied successfully to the FTP server."));
  // Nothing went to the output folder.
  EXPECT_FALSE(fs::exists(f.w.Output()));
  EXPECT_EQ(PublishWorld::StagingFolders(), 0);
}

TEST_F(FtpPublish, ZipArrives) {
  FtpWorld f(server);
  f.w.args.MakeZip = true;
  const ConversionOutcome& o = f.w.Publish();
  ASSERT_TRUE(o.completed) << o.failure;
  EXPECT_TRUE(fs::is_regular_file(server.Site() / "deck.zip"));
}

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
    EXPECT_FALSE(fs::exists(server.Site().parent_path() / "nowhere"));
  }
}

}  // namespace
}  // namespace tsy::publish_tests
