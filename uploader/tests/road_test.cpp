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
  UserWorld(const fs::path& root, const std::string& server, bool withAccount = true)
      : root_(root) {
    fs::create_directories(Config());
    fs::create_directories(Data());
    fs::create_directories(Bin());
    plx::FileSettingsStore registryStore(Config() / "tessaly-plexivo" / "registry");
    plx::Registry registry(registryStore);
    plx::FileSecretStore secrets(Data() / "tessaly-plexivo" / "secrets");
    AccountStore accounts(registry, secrets, LegacyKey{"a", "b", u"c"});
    if (withAccount) {
      EXPECT_TRUE(accounts.Save(ServerKind::Portal, {{server, "alice", "s3cret"}}));
    }
    // The opener keeps its arguments (what others could list) and, as a
    // browser does, follows the page it is given on to its address.
    const fs::path opener = Bin() / "xdg-open";
    std::ofstream(opener)
        << "#!/bin/sh\n"
           "printf '%s\\n' \"$*\" >> \""
        << Opened().string()
        << "\"\n"
           "exec python3 -c '\n"
           "import html, re, sys, urllib.request\n"
           "url = sys.argv[1]\n"
           "if not url.startswith(\"http\"):\n"
           "    page = open(url).read()\n"
           "    url = html.unescape(re.search(r\"url=([^\\\"]*)\", page).group(1))\n"
           "urllib.request.urlopen(url, timeout=60).read()\n"
           "' \"$1\"\n";
    fs::permissions(opener, fs::perms::owner_all);
  }
  fs::path Opened() const { return root_ / "opened.txt"; }
  // The opener's arguments hold no sign-in token.
  void ExpectNoTokenOnTheCommandLine() const {
    const std::string opened = ReadAll(Opened());
    EXPECT_FALSE(opened.empty());
    EXPECT_EQ(opened.find("Token"), std::string::npos) << opened;
  }
  fs::path Config() const { return root_ / "config"; }
  fs::path Data() const { return root_ / "data"; }
  fs::path Bin() const { return root_ / "bin"; }
  std::vector<std::pair<std::string, std::string>> Env(const std::string& folder) const {
    const char* path = std::getenv("PATH");
    fs::create_directories(root_ / "run");
    return {{"XDG_CONFIG_HOME", Config().string()},
            {"XDG_DATA_HOME", Data().string()},
            {"XDG_RUNTIME_DIR", (root_ / "run").string()},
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
  user.ExpectNoTokenOnTheCommandLine();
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
  EXPECT_TRUE(result.err.ends_with(
      "plexivo-uploader: Upload failed: The server answered with HTTP status 500.\n"))
      << result.err;
  EXPECT_TRUE(w.server.Uploads().empty());
}

// Without windows an item of the package's name is replaced only with
// --replace (or an answer the user scripted): the question's default is no
// consent. Kept, the run says so and ends with nothing uploaded.
TEST(UploaderProgram, WithoutAScreenAnItemIsReplacedOnlyWithConsent) {
  ServerWorld w;
  w.server.Configure([](HostingState& s) {
    UseFolders(s);
    s.documents = {{"d-1", "course", "f-root"}};
  });
  UserWorld user(w.root.path() / "user", w.Url());
  const fs::path package = MakePackage(w.root.path() / "course.tsy5", 4096);
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_UPLOADER_BIN, package.string(), "QVN"};
  r.env = user.Env("/Repository");
  r.timeLimit = kLimit;
  const plx::ProcessResult kept = runner.Run(r);
  EXPECT_EQ(kept.status, plx::ProcessStatus::Exited);
  EXPECT_EQ(kept.exitCode, 3) << kept.err;
  EXPECT_TRUE(
      kept.err.ends_with("plexivo-uploader: nothing was uploaded: an item named \"course\" "
                         "already exists in the folder and was kept (--replace replaces "
                         "it)\n"))
      << kept.err;
  EXPECT_TRUE(w.server.Uploads().empty());

  r.argv.push_back("--replace");
  const plx::ProcessResult replaced = runner.Run(r);
  EXPECT_TRUE(replaced.Succeeded()) << replaced.err;
  ASSERT_TRUE(w.server.WaitForUpload(1, kLimit));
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
  // The publish waited for the uploader's answer.
  EXPECT_EQ(m.lastOutcome->upload, tsy::ConversionOutcome::Upload::kUploaded);
  EXPECT_THAT(m.lastOutcome->made, HasSubstr("uploaded to the hosting server"));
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

// Publishes a deck "Site Tour" on the hosting road with plexivo, in the
// user's world, and returns what the program did.
plx::ProcessResult PublishOnTheHostingRoad(ServerWorld& w, const UserWorld& user,
                                           const fs::path& out, bool yes) {
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  ppt::PresentationBuilder b(*app);
  b.Slide().Rect(100, 100, 300, 200).Fill(0x2060C0);
  b.Slide().Rect(150, 120, 200, 100).Fill(0xC06020);
  ppt::PresentationPtr deck = b.Build();
  const fs::path deckFile = w.root.path() / "deck" / "Site Tour.pptx";
  fs::create_directories(deckFile.parent_path());
  deck->SaveAs(deckFile);
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "publish", deckFile.string(), "--type",    "lms",
            "--lms",     "qvn",     "--out",           out.string()};
  if (yes) r.argv.push_back("--yes");
  r.env = user.Env("/Repository");
  r.env.push_back({"HOME", (w.root.path() / "home").string()});
  r.timeLimit = std::chrono::minutes(5);
  return plx::LinuxProcessRunner().Run(r);
}

TEST(HostingRoad, PlexivoPublishUploadsThePackage) {
  ServerWorld w;
  w.server.Configure(UseFolders);
  UserWorld user(w.root.path() / "user", w.Url());
  const fs::path out = w.root.path() / "out";
  const plx::ProcessResult result = PublishOnTheHostingRoad(w, user, out, /*yes=*/true);
  // Published and uploaded; the deck has no LMS settings of its own, which the
  // publish notes (exit code 5).
  ASSERT_EQ(result.status, plx::ProcessStatus::Exited) << result.err;
  ASSERT_EQ(result.exitCode, 5) << result.err;
  EXPECT_THAT(result.err, HasSubstr("the presentation has no LMS settings"));
  EXPECT_THAT(result.err, HasSubstr("uploaded to the hosting server"));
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

// The hosting road without a screen and without a saved account: the
// publish waits for the uploader and says that nothing was uploaded, in its
// last lines and its exit code; the package stays in the published folder.
TEST(HostingRoad, PlexivoPublishWithoutAnAccountSaysNothingWasUploaded) {
  ServerWorld w;
  w.server.Configure(UseFolders);
  UserWorld user(w.root.path() / "user", w.Url(), /*withAccount=*/false);
  const fs::path out = w.root.path() / "out";
  const plx::ProcessResult result = PublishOnTheHostingRoad(w, user, out, /*yes=*/false);
  EXPECT_EQ(result.status, plx::ProcessStatus::Exited);
  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_TRUE(result.err.ends_with(
      "plexivo: warning: upload of Site Tour.tsy5: nothing was uploaded: no account is saved "
      "for this kind of server; add one in the uploader's window\n"))
      << result.err;
  EXPECT_EQ(result.err.find("handed to the uploader"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(out / "Site Tour" / "data" / "QVN" / "Site Tour.tsy5"));
  EXPECT_TRUE(w.server.Uploads().empty());
}

}  // namespace
}  // namespace uploader::testing
