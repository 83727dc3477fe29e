// The plexivo program as a user runs it: exit codes, --help, progress on a
// pipe, the published folder and the page it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct Plexivo {
  Plexivo() {
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", root.path() / "sample.pptx");
  }
  plx::ProcessResult Run(std::vector<std::string> args) {
    plx::ProcessRequest r;
    r.argv = {PLEXIVO_BIN};
    r.argv.insert(r.argv.end(), args.begin(), args.end());
    r.workingDir = root.path();
    r.env = Env();
    r.timeLimit = std::chrono::minutes(5);
    return plx::LinuxProcessRunner().Run(r);
  }
  std::vector<std::pair<std::string, std::string>> Env() const {
    return {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
            {"XDG_DATA_HOME", (root.path() / "data").string()},
            {"XDG_STATE_HOME", (root.path() / "state").string()},
            {"TMPDIR", Tmp().string()},
            {"HOME", root.path().string()},
            {"PLX_DATA_DIR", ""}};
  }
  fs::path Tmp() const {
    fs::create_directories(root.path() / "tmp");
    return root.path() / "tmp";
  }
  std::string Read(const fs::path& file) const {
    return plx::ReadTextFile(root.path() / file).value_or("");
  }
  plx::TempDir root;
};

TEST(PlexivoProgram, HelpListsTheOptions) {
  Plexivo p;
  const auto r = p.Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option : {"publish DECK.pptx", "--out", "--title", "--type", "--lms", "--word",
                             "--template", "--zip", "--email", "--autorun", "--ftp", "--quality",
                             "--presenter", "--logo", "--yes"})
    EXPECT_THAT(r.out, HasSubstr(option));
}

TEST(PlexivoProgram, ExitCodesSayWhatWentWrong) {
  Plexivo p;
  EXPECT_EQ(p.Run({}).exitCode, 2);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--type", "movie"}).exitCode, 2);
  EXPECT_EQ(p.Run({"publish", "missing.pptx"}).exitCode, 3);
  const auto bad = p.Run({"publish", "sample.pptx", "--template", "Nowhere"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_THAT(bad.err, HasSubstr("the publish failed: the player template \"Nowhere\" was not found"));
  EXPECT_FALSE(fs::exists(p.root.path() / "published" / "sample"));
  // The refused template was not kept: the next publish takes the default.
  const auto next = p.Run({"publish", "sample.pptx"});
  EXPECT_EQ(next.exitCode, 0) << next.err;
}

TEST(PlexivoProgram, OptionsThatCannotBeDoneAreUsageErrors) {
  Plexivo p;
  const std::vector<std::vector<std::string>> cases = {
      {"--email", "--ftp"},
      {"--autorun"},
      {"--type", "cd", "--autorun", "--zip"},
      {"--type", "word", "--word", "notes", "--ftp"},
      {"--logo", "missing.png"},
      {"--logo", "."},
      {"--presenter", "NOBODY-1234"}};
  for (const auto& options : cases) {
    std::vector<std::string> args = {"publish", "sample.pptx"};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = p.Run(args);
    EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(options) << r.err;
    EXPECT_THAT(r.err, HasSubstr("usage: plexivo publish"));
  }
  EXPECT_FALSE(fs::exists(p.root.path() / "published" / "sample"));
}

TEST(PlexivoProgram, WordRunMakesItsFolderAndSaysWhereTheDocumentIs) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "word", "--word", "notes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path doc = p.root.path() / "published" / "Presenter Notes.doc";
  EXPECT_EQ(r.out, doc.string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(doc));
  EXPECT_THAT(r.err, HasSubstr("made the presenter notes: " + doc.string()));
}

TEST(PlexivoProgram, EmailRunSaysWhereTheDraftIs) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--email"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The package was zipped and attached to a draft in the data folder.
  EXPECT_THAT(r.out, HasSubstr((p.root.path() / "data" / "tessaly-plexivo" / "drafts").string()));
  EXPECT_THAT(r.out, HasSubstr(".eml"));
  EXPECT_THAT(r.err, HasSubstr("an e-mail draft with the package sample.zip attached"));
}

TEST(PlexivoProgram, LmsPublishCarriesItsProtocol) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "lms", "--lms", "scorm2004"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string xml = p.Read("published/sample/data/presentation.xml");
  EXPECT_THAT(xml, HasSubstr("<method>SCORM</method>"));
  EXPECT_THAT(xml, HasSubstr("<version>2004</version>"));
  // A deck without LMS settings is published with defaults, and the author is told.
  EXPECT_THAT(r.err, HasSubstr("warning: LMS package: the presentation has no LMS settings"));
}

TEST(PlexivoProgram, PresenterComesFromTheAuthorsLibrary) {
  Plexivo p;
  const fs::path card =
      p.root.path() / "data" / "tessaly-plexivo" / "Objects" / "Presenters" / "Ann";
  fs::create_directories(card);
  ASSERT_TRUE(plx::WriteTextFile(card / "PresenterInfo.xml",
                                 "<Presenter><GUID>A1B2C3</GUID><Name>Ann Lee</Name>"
                                 "<Title>Trainer</Title></Presenter>",
                                 plx::TextEncoding::Ansi));
  // A logo by its name in the logos library.
  const fs::path logos = p.root.path() / "data" / "tessaly-plexivo" / "Objects" / "Logos";
  fs::create_directories(logos);
  fs::copy_file(fs::path(PLX_SOURCE_DIR) / "share" / "tessaly-plexivo" / "flash.png",
                logos / "brand.png");
  const auto r = p.Run({"publish", "sample.pptx", "--presenter", "a1b2c3", "--logo", "brand.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(p.Read("published/sample/data/presentation.xml"), HasSubstr("Ann Lee"));
  EXPECT_TRUE(fs::is_regular_file(p.root.path() / "published/sample/player/logopanel.swf"));
  // The library was made from the data folder: the default template is in it.
  EXPECT_TRUE(fs::is_regular_file(p.root.path() / "data/tessaly-plexivo/templates/Default.xml"));
}

TEST(PlexivoProgram, TermStopsBetweenSlidesAndCleansUp) {
  Plexivo p;
  {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    for (int i = 0; i < 60; ++i) b.Slide().Rect(100, 100, 200, 120).Fill(0x0000FF);
    b.Build()->SaveAs(p.root.path() / "long.pptx");
  }
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], STDERR_FILENO);
    ::close(err[0]);
    if (::chdir(p.root.path().c_str()) != 0) ::_exit(99);
    for (const auto& [k, v] : p.Env()) ::setenv(k.c_str(), v.c_str(), 1);
    ::execl(PLEXIVO_BIN, PLEXIVO_BIN, "publish", "long.pptx", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(err[1]);
  std::string text;
  char buffer[4096];
  while (text.find("Publishing slide 2 of 60.") == std::string::npos) {
    const ssize_t n = ::read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_THAT(text, HasSubstr("Publishing slide 2 of 60.")) << text;
  const auto sent = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  while (::read(err[0], buffer, sizeof buffer) > 0) text.append(buffer);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(err[0]);
  const auto took = std::chrono::steady_clock::now() - sent;
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 130) << text;
  // It stopped at the next slide, not after all 60.
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_THAT(text, Not(HasSubstr("Publishing slide 50 of 60.")));
  EXPECT_FALSE(fs::exists(p.root.path() / "published" / "long"));
  // The staging folder and the run's temporary folder are gone.
  EXPECT_TRUE(fs::is_empty(p.Tmp())) << fs::directory_iterator(p.Tmp())->path();
}

TEST(PlexivoProgram, PublishesTheSampleAndPrintsThePage) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path page = p.root.path() / "site" / "Demo" / "player.html";
  EXPECT_EQ(r.out, page.string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(page));
  EXPECT_TRUE(fs::is_regular_file(p.root.path() / "site/Demo/data/swf/slide3.swf"));
  // On a pipe the progress is plain lines.
  EXPECT_THAT(r.err, HasSubstr("plexivo: Publishing slide 3 of 3.\n"));
  // A second publish goes into the folder only when told to, and keeps the
  // author's files there.
  std::ofstream(p.root.path() / "site/Demo/mine.txt") << "kept";
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"}).exitCode, 1);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo", "--yes"}).exitCode,
            0);
  EXPECT_EQ(p.Read("site/Demo/mine.txt"), "kept");
}

TEST(PlexivoProgram, YesNeverRemovesAFolderThePublishDidNotMake) {
  Plexivo p;
  fs::create_directories(p.root.path() / "site" / "etc" / "ssl");
  std::ofstream(p.root.path() / "site/etc/passwd") << "root:x:0:0";
  std::ofstream(p.root.path() / "site/etc/ssl/key") << "secret";
  const auto r = p.Run({"publish", "sample.pptx", "--out", "site", "--title", "etc", "--yes"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(p.Read("site/etc/passwd"), "root:x:0:0");
  EXPECT_EQ(p.Read("site/etc/ssl/key"), "secret");
  EXPECT_TRUE(fs::is_regular_file(p.root.path() / "site/etc/player.html"));
}

}  // namespace
