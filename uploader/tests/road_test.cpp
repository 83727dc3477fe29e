// The hosting road end to end: the uploader program on its own, the Publish
// dialog's model publishing with the real engine, and `plexivo publish`;
// each ends with the package on the fake hosting server and the uploaded
// document opened through the portal's sign-in page (a stand-in for the
// desktop's opener requests that page from the fake server).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "authoring/publish/tests/dialog_world.h"
#include "engine/publish/outputs/archives.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "uploader/accounts.h"
#include "uploader/settings.h"
#include "uploader/tests/test_world.h"

namespace uploader::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kSignInPage =
    "/Portal/TokenLogin.aspx?Token=tok/en+1&x&Destination=/Portal/Storage/"
    "EditDocument.aspx?DocumentID=doc-1&EditOnly=true";

// The user's folders, a saved portal account and a stand-in for xdg-open,
// handed to the programs through their environment.
struct UserWorld {
  explicit UserWorld(const fs::path& root, const std::string& server) : root_(root) {
    fs::create_directories(Config());
    fs::create_directories(Data());
    fs::create_directories(Bin());
    plx::FileSettingsStore registryStore(Config() / "tessaly-plexivo" / "registry");
    plx::Registry registry(registryStore);
    plx::FileSecretStore secrets(Data() / "tessaly-plexivo" / "secrets");
    AccountStore accounts(registry, secrets, LegacyKey{"a", "b", u"c"});
    EXPECT_TRUE(accounts.Save(ServerKind::Portal, {{server, "alice", "s3cret"}}));
    const fs::path opener = Bin() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "exec python3 -c 'import sys, urllib.request; "
                             "urllib.request.urlopen(sys.argv[1], timeout=60).read()' \"$1\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  fs::path Config() const { return root_ / "config"; }
  fs::path Data() const { return root_ / "data"; }
  fs::path Bin() const { return root_ / "bin"; }
  std::vector<std::pair<std::string, std::string>> Env(const std::string& folder) const {
    const char* path = std::getenv("PATH");
    return {{"XDG_CONFIG_HOME", Config().string()},
            {"XDG_DATA_HOME", Data().string()},
            {"PLX_SECRET_STORE", "file"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"PLX_PROMPT_ANSWERS", "path:" + folder},
            {"PATH", Bin().string() + ":" + (path ? path : "/usr/bin:/bin")},
            {"no_proxy", "127.0.0.1,localhost"},
            {"NO_PROXY", "127.0.0.1,localhost"}};
  }
  fs::path root_;
};

void UseFolders(HostingState& s) {
  s.folders = {{"f-root", "Repository", ""}, {"f-c", "Courses", "f-root"}};
}

TEST(UploaderProgram, WithoutAScreenUploadsWithTheSavedAccount) {
  ServerWorld w;
  w.server.Configure(UseFolders);
  UserWorld user(w.root.path() / "user", w.Url());
  const fs::path package = MakePackage(w.root.path() / "Safety Course.tsy5", 1024 * 1024 + 1);
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_UPLOADER_BIN, package.string(), "QVN"};
  r.env = user.Env("/Repository/Courses");
  r.timeLimit = kLimit;
  const plx::ProcessResult result = runner.Run(r);
  EXPECT_TRUE(result.Succeeded()) << plx::ToString(result.status) << "\n" << result.err;
  EXPECT_THAT(result.err, HasSubstr("Uploading content to server..."));
  const auto upload = w.server.WaitForUpload(1, kLimit);
  ASSERT_TRUE(upload);
  EXPECT_EQ(upload->decoded.at("txtFolderID"), "f-c");
  EXPECT_EQ(upload->decoded.at("txtName"), "Safety Course");
  EXPECT_TRUE(ReadAll(upload->file) == ReadAll(package));
  ASSERT_TRUE(w.server.WaitForGets(1, kLimit));
  EXPECT_EQ(w.server.Gets()[0], kSignInPage);
  // The default account is remembered, the password never written in the registry.
  plx::FileSettingsStore registryStore(user.Config() / "tessaly-plexivo" / "registry");
  EXPECT_EQ(ReadText(plx::Registry(registryStore), "Software\\Tessaly\\Uploader\\QVN", "Default"),
            w.Url());
  for (const std::string& file : Entries(user.Config()))
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(ReadAll(file).find("s3cret"), std::string::npos) << file;
    }
  EXPECT_EQ(result.err.find("s3cret"), std::string::npos);
}

TEST(UploaderProgram, AFailureEndsWithItsMessageAndExitCode) {
  ServerWorld w;
  w.server.Configure([](HostingState& s) {
    UseFolders(s);
    s.misbehave["upload"] = Misbehaviour::ServerError;
  });
  UserWorld user(w.root.path() / "user", w.Url());
  const fs::path package = MakePackage(w.root.path() / "course.tsy5", 4096);
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_UPLOADER_BIN, package.string(), "QVN"};
  r.env = user.Env("/Repository");
  r.timeLimit = kLimit;
  const plx::ProcessResult result = runner.Run(r);
  EXPECT_EQ(result.status, plx::ProcessStatus::Exited);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_THAT(result.err, HasSubstr("Upload failed"));
  EXPECT_THAT(result.err, HasSubstr("HTTP status 500"));
  EXPECT_TRUE(w.server.Uploads().empty());
}

// Points the environment of this process (which the publish run's children
// inherit) at the user's world for the test's life.
class ScopedEnv {
 public:
  explicit ScopedEnv(const std::vector<std::pair<std::string, std::string>>& vars) {
    for (const auto& [k, v] : vars) {
      const char* old = std::getenv(k.c_str());
      saved_.push_back({k, old ? std::optional<std::string>(old) : std::nullopt});
      setenv(k.c_str(), v.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [k, v] : saved_) {
      if (v) {
        setenv(k.c_str(), v->c_str(), 1);
      } else {
        unsetenv(k.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(HostingRoad, ThePublishDialogUploadsThePackage) {
  ServerWorld w;
  w.server.Configure(UseFolders);
  authoring::publish::testing::DialogWorld d;
  UserWorld user(w.root.path() / "user", w.Url());
  ScopedEnv env(user.Env("/Repository/Courses"));
  tsy::ScopedCompressor compressor{TSY_COMPRESS_BIN};
  d.Deck(2, "Fire Drill.pptx");
  d.Set("TessalyUploader", "1");
  authoring::publish::PublishServices s = d.Services();
  s.engine = nullptr;  // the registered engine
  s.programFolder = PLX_BIN_DIR;
  authoring::publish::PublishDialogModel m(s);
  m.Restore();
  m.SelectPublishType(authoring::publish::kLms);
  ASSERT_EQ(m.lists[authoring::publish::kLmsRow].items.back(), "QVN");
  m.SelectProperty(authoring::publish::kLmsRow, 3);
  EXPECT_TRUE(m.zip.checked);
  m.title = "Fire Drill";
  m.outputFolder = d.Out().string();
  d.satellites.lmsOk = true;
  m.Publish();  // asks for the course data first
  m.Publish();
  ASSERT_TRUE(m.lastOutcome.has_value());
  ASSERT_TRUE(m.lastOutcome->completed) << m.lastOutcome->failure;
  EXPECT_THAT(m.lastOutcome->made, HasSubstr("handed to the uploader"));
  const fs::path package = d.Out() / "Fire Drill" / "data" / "QVN" / "Fire Drill.tsy5";
  ASSERT_TRUE(fs::is_regular_file(package));

  const auto upload = w.server.WaitForUpload(1, kLimit);
  ASSERT_TRUE(upload) << "no upload reached the server";
  EXPECT_EQ(upload->decoded.at("txtName"), "Fire Drill");
  EXPECT_EQ(upload->decoded.at("txtFolderID"), "f-c");
  EXPECT_EQ(upload->fileName, "Fire Drill.tsy5");
  EXPECT_TRUE(ReadAll(upload->file) == ReadAll(package));
  ASSERT_TRUE(w.server.WaitForGets(1, kLimit));
  EXPECT_EQ(w.server.Gets()[0], kSignInPage);
}

TEST(HostingRoad, PlexivoPublishUploadsThePackage) {
  ServerWorld w;
  w.server.Configure(UseFolders);
  UserWorld user(w.root.path() / "user", w.Url());
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  ppt::PresentationBuilder b(*app);
  b.Slide().Rect(100, 100, 300, 200).Fill(0x2060C0);
  b.Slide().Rect(150, 120, 200, 100).Fill(0xC06020);
  ppt::PresentationPtr deck = b.Build();
  const fs::path deckFile = w.root.path() / "deck" / "Site Tour.pptx";
  fs::create_directories(deckFile.parent_path());
  deck->SaveAs(deckFile);

  plx::LinuxProcessRunner runner;
  plx::ProcessRequest r;
  const fs::path out = w.root.path() / "out";
  r.argv = {PLEXIVO_BIN, "publish", deckFile.string(), "--type",     "lms",
            "--lms",     "qvn",     "--out",           out.string(), "--yes"};
  r.env = user.Env("/Repository");
  r.env.push_back({"HOME", (w.root.path() / "home").string()});
  r.timeLimit = std::chrono::minutes(5);
  const plx::ProcessResult result = runner.Run(r);
  ASSERT_TRUE(result.Succeeded()) << plx::ToString(result.status) << "\n" << result.err;
  EXPECT_THAT(result.err, HasSubstr("handed to the uploader"));
  const fs::path package = out / "Site Tour" / "data" / "QVN" / "Site Tour.tsy5";
  ASSERT_TRUE(fs::is_regular_file(package)) << result.err;

  const auto upload = w.server.WaitForUpload(1, kLimit);
  ASSERT_TRUE(upload) << "no upload reached the server";
  EXPECT_EQ(upload->decoded.at("txtName"), "Site Tour");
  EXPECT_EQ(upload->decoded.at("txtFolderID"), "f-root");
  EXPECT_TRUE(ReadAll(upload->file) == ReadAll(package));
  ASSERT_TRUE(w.server.WaitForGets(1, kLimit));
  EXPECT_EQ(w.server.Gets()[0], kSignInPage);
}

}  // namespace
}  // namespace uploader::testing
