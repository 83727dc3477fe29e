// The plexivo program as a user runs it: exit codes, --help, progress on a
// pipe, the published folder and the page it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>

#include <pugixml.hpp>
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
  plx::ProcessResult Run(std::vector<std::string> args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
    plx::ProcessRequest r;
    r.argv = {PLEXIVO_BIN};
    r.argv.insert(r.argv.end(), args.begin(), args.end());
    r.workingDir = root.path();
    r.env = Env();
    r.env.insert(r.env.end(), env.begin(), env.end());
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
  fs::path Deck() const { return root.path() / "sample.pptx"; }
  std::string Read(const fs::path& file) const {
    return plx::ReadTextFile(root.path() / file).value_or("");
  }
  plx::TempDir root;
};

TEST(PlexivoProgram, HelpListsTheOptions) {
  Plexivo p;
  const auto r = p.Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option :
       {"publish DECK.pptx", "--out", "--title", "--type", "--lms", "--word", "--template", "--zip",
        "--email", "--autorun", "--ftp", "--quality", "--presenter", "--logo", "--yes", "--view"})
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
      {"--type", "cd", "--email"},
      {"--type", "cd", "--ftp"},
      {"--type", "project", "--ftp"},
      {"--type", "lms", "--lms", "qvn", "--email"},
      {"--type", "word", "--word", "notes", "--ftp"},
      {"--logo", "missing.png"},
      {"--logo", "."},
      {"--presenter", "NOBODY-1234"},
      {"--type", "lms", "--lms-duration", "abc"},
      {"--type", "lms", "--lms-duration", "1:30pm"},
      {"--type", "lms", "--lms-duration", "01:75"},
      {"--type", "lms", "--lms-keywords", std::string(501, 'k')}};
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
  // The earlier document is replaced only with --yes, as a publish folder is.
  ASSERT_TRUE(plx::WriteFileAtomic(doc, "the author's notes"));
  const auto again = p.Run({"publish", "sample.pptx", "--type", "word", "--word", "notes"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_THAT(again.err, HasSubstr("Presenter Notes.doc already exists in the folder"));
  EXPECT_EQ(plx::ReadFileBytes(doc), "the author's notes");
  const auto yes = p.Run({"publish", "sample.pptx", "--type", "word", "--word", "notes", "--yes"});
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_NE(plx::ReadFileBytes(doc), "the author's notes");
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

// As the Publish dialog lets an author check both: the zip is made and, as
// with the dialog, no autorun files are written.
TEST(PlexivoProgram, CdZipWithAutorunIsTheZip) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "cd", "--zip", "--autorun"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path folder = p.root.path() / "published" / "sample";
  EXPECT_TRUE(fs::is_regular_file(folder / "sample.zip"));
  EXPECT_FALSE(fs::exists(folder / "autorun.inf"));
  // Without the zip the same run writes them.
  const auto plain = p.Run({"publish", "sample.pptx", "--type", "cd", "--autorun", "--yes"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_TRUE(fs::is_regular_file(folder / "autorun.inf"));
}

// E-mail zips what it attaches, the Word document too, as the dialog's Email box checks Zip.
TEST(PlexivoProgram, EmailedWordDocumentIsZipped) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "word", "--word", "notes", "--email"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(".eml"));
  std::string path = r.out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  const std::string draft = plx::ReadFileBytes(path).value_or("");
  // The attachment's name as the draft's header spells it.
  EXPECT_THAT(draft, HasSubstr("Presenter%20Notes.zip"));
  EXPECT_THAT(draft, Not(HasSubstr("Presenter%20Notes.doc")));
}

TEST(PlexivoProgram, LmsPublishCarriesItsProtocol) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "lms", "--lms", "scorm2004"});
  ASSERT_EQ(r.exitCode, 5) << r.err;  // published, with the note below
  const std::string xml = p.Read("published/sample/data/presentation.xml");
  EXPECT_THAT(xml, HasSubstr("<method>SCORM</method>"));
  EXPECT_THAT(xml, HasSubstr("<version>2004</version>"));
  // A deck without LMS settings is published with defaults, and the author is told.
  EXPECT_THAT(r.err, HasSubstr("warning: LMS package: the presentation has no LMS settings"));
  // The page that starts the package, as its manifest names it.
  EXPECT_EQ(r.out, (p.root.path() / "published" / "sample" / "index_lms.html").string() + "\n");
}

// AICC course data without --lms-url: no sample address reaches the deck or
// the package; course.au names the package's start page, and the author is told.
TEST(PlexivoProgram, AiccWithoutLaunchAddressNamesTheStartPage) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--type", "lms", "--lms", "aicc", "--lms-title",
                        "Fire Safety", "--lms-creator", "Ann"});
  ASSERT_EQ(r.exitCode, 5) << r.err;  // published, with the note below
  const fs::path out = p.root.path() / "published" / "sample";
  EXPECT_EQ(r.out, (out / "index_lms.html").string() + "\n");
  const std::string au = plx::ReadTextFile(out / "course.au").value_or("");
  EXPECT_THAT(au, HasSubstr("\"A1\",\"\",\"\",\"index_lms.html\""));
  EXPECT_THAT(au, Not(HasSubstr("example")));
  EXPECT_THAT(r.err, HasSubstr("the LMS settings give no launch address; course.au names the "
                               "package's start page \"index_lms.html\""));
  auto saved = ppt::Application::Create();
  pptx::InstallFileHandler(*saved);
  auto d = saved->PresentationsOpen(p.Deck());
  EXPECT_EQ(d->Tags().Item("LMS_COMPLETION_URL"), "");
  EXPECT_EQ(d->Tags().Item("LMS_COMPLETION_CREATOR"), "Ann");
}

TEST(PlexivoProgram, LmsCourseDataReachesTheManifest) {
  Plexivo p;
  const auto r =
      p.Run({"publish", "sample.pptx", "--type", "lms", "--lms", "scorm2004", "--lms-title",
             "Fire Safety", "--lms-id", "fire safety 1", "--lms-keywords", "fire, exits",
             "--lms-track", "view:2", "--lms-report", "3", "--lms-duration", "01:30"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("has no LMS settings")));
  std::string manifest;
  for (const auto& e : fs::recursive_directory_iterator(p.root.path() / "published"))
    if (e.path().filename() == "imsmanifest.xml")
      manifest = plx::ReadTextFile(e.path()).value_or("");
  EXPECT_THAT(manifest, HasSubstr("Fire Safety"));
  EXPECT_THAT(manifest, HasSubstr("fire_safety_1"));
  EXPECT_THAT(manifest, HasSubstr("PT1H30M"));
  // The choices are kept in the deck as the LMS dialog keeps them.
  auto saved = ppt::Application::Create();
  pptx::InstallFileHandler(*saved);
  auto d = saved->PresentationsOpen(p.root.path() / "sample.pptx");
  EXPECT_EQ(d->Tags().Item("LMS_COMPLETION_METHOD"), "VIEW");
  EXPECT_EQ(d->Tags().Item("LMS_COMPLETION_THRESHOLD"), "2");
  EXPECT_EQ(d->Tags().Item("LMS_REPORTING"), "3");
  EXPECT_EQ(d->Tags().Item("LMS_DATA_SCORM"), "Yes");
  EXPECT_EQ(d->Tags().Item("TESSALY_LMS"), "1");
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--lms-title", "x"}).exitCode, 2);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--type", "lms", "--lms-track", "quiz:1"}).exitCode,
            2);
}

TEST(PlexivoProgram, FtpSettingsAndThePasswordFromStandardInput) {
  Plexivo p;
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN,
            "publish",
            "sample.pptx",
            "--ftp-host",
            "ftp.example.org",
            "--ftp-user",
            "ann",
            "--ftp-port",
            "2121",
            "--ftp-dir",
            "site",
            "--ftp-password-stdin"};
  r.workingDir = p.root.path();
  r.env = p.Env();
  r.env.emplace_back("PLX_SECRET_STORE", "file");
  r.stdinText = "pa55word\n";
  r.timeLimit = std::chrono::minutes(5);
  const auto done = plx::LinuxProcessRunner().Run(r);
  ASSERT_EQ(done.exitCode, 0) << done.err;
  const std::string settings = p.Read("config/tessaly-plexivo/tessaly plexivo.ini");
  EXPECT_THAT(settings, HasSubstr("ftp.example.org"));
  EXPECT_THAT(settings, HasSubstr("2121"));
  EXPECT_THAT(settings, Not(HasSubstr("pa55word")));
  EXPECT_THAT(p.Read("data/tessaly-plexivo/secrets"), HasSubstr("pa55word"));
  EXPECT_THAT(done.err, Not(HasSubstr("pa55word")));
  // A port out of range is refused before anything runs.
  const auto bad = p.Run({"publish", "sample.pptx", "--ftp-port", "70000"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_THAT(bad.err, HasSubstr("from 1 to 65535"));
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

// A publish of a long deck, started in the background; returns once it is at
// its second slide, with what it printed so far.
struct LongPublish {
  pid_t pid = -1;
  int err = -1;
  std::string text;

  // Sixty slides of a rectangle each, unless make builds the deck.
  explicit LongPublish(Plexivo& p, const std::function<void(ppt::PresentationBuilder&)>& make = {},
                       const std::string& waitFor = "Publishing slide 2 of 60.") {
    {
      auto app = ppt::Application::Create();
      pptx::InstallFileHandler(*app);
      ppt::PresentationBuilder b(*app);
      if (make) {
        make(b);
      } else {
        for (int i = 0; i < 60; ++i) b.Slide().Rect(100, 100, 200, 120).Fill(0x0000FF);
      }
      b.Build()->SaveAs(p.root.path() / "long.pptx");
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDERR_FILENO);
      ::close(fds[0]);
      if (::chdir(p.root.path().c_str()) != 0) ::_exit(99);
      for (const auto& [k, v] : p.Env()) ::setenv(k.c_str(), v.c_str(), 1);
      ::execl(PLEXIVO_BIN, PLEXIVO_BIN, "publish", "long.pptx", static_cast<char*>(nullptr));
      ::_exit(98);
    }
    ::close(fds[1]);
    err = fds[0];
    while (text.find(waitFor) == std::string::npos && Read()) {
    }
  }
  bool Read() {
    char buffer[4096];
    const ssize_t n = ::read(err, buffer, sizeof buffer);
    if (n <= 0) return false;
    text.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // Reads to the end (the program has ended) and reaps it: the exit status.
  int Finish(const std::function<void()>& ended = {}) {
    while (Read()) {
    }
    ::close(err);
    if (ended) ended();
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return status;
  }
};

// Two slides, the first a shape of thousands of paragraphs: a step that runs
// long between the run's checks.
void LongStepDeck(ppt::PresentationBuilder& b) {
  std::string text;
  for (int i = 1; i <= 4000; ++i) text += (i > 1 ? "\r" : "") + std::to_string(i);
  b.Slide().TextBox(50, 50, 600, 400, text);
  b.Slide().Rect(100, 100, 200, 120);
}

TEST(PlexivoProgram, TermStopsBetweenSlidesAndCleansUp) {
  Plexivo p;
  LongPublish run(p);
  ASSERT_GT(run.pid, 0);
  ASSERT_THAT(run.text, HasSubstr("Publishing slide 2 of 60.")) << run.text;
  ::kill(run.pid, SIGTERM);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << run.text;
  EXPECT_EQ(WEXITSTATUS(status), 130) << run.text;
  // It stopped at the next slide, not after all 60.
  EXPECT_THAT(run.text, Not(HasSubstr("Publishing slide 50 of 60.")));
  EXPECT_FALSE(fs::exists(p.root.path() / "published"));
  // The staging folder and the run's temporary folder are gone.
  EXPECT_TRUE(fs::is_empty(p.Tmp())) << fs::directory_iterator(p.Tmp())->path();
}

// A step that runs long between the run's checks (a shape of thousands of
// paragraphs) does not keep a cancelled publish alive: the run stops, or the
// program ends it after a short grace (stop_test.cpp), its staging and
// temporary folders removed, nothing published.
TEST(PlexivoProgram, TermDuringALongStepEndsTheRunAndCleansUp) {
  Plexivo p;
  LongPublish run(p, LongStepDeck, "Publishing slide 1 of 2.");
  ASSERT_GT(run.pid, 0);
  ASSERT_THAT(run.text, HasSubstr("Publishing slide 1 of 2.")) << run.text;
  ::kill(run.pid, SIGTERM);
  const int status = run.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << run.text;
  EXPECT_EQ(WEXITSTATUS(status), 130) << run.text;
  EXPECT_THAT(run.text, Not(HasSubstr("Publishing slide 2 of 2.")));
  EXPECT_FALSE(fs::exists(p.root.path() / "published"));
  EXPECT_TRUE(fs::is_empty(p.Tmp())) << fs::directory_iterator(p.Tmp())->path();
}

TEST(PlexivoProgram, ASecondCtrlCEndsTheProgramAtOnce) {
  Plexivo p;
  // Inside a step that runs long, so the run cannot wind down by itself
  // before the second signal comes, however busy the machine.
  LongPublish run(p, LongStepDeck, "Publishing slide 1 of 2.");
  ASSERT_GT(run.pid, 0);
  ASSERT_THAT(run.text, HasSubstr("Publishing slide 1 of 2.")) << run.text;
  // Signals sent together arrive as one: the second comes once the first was
  // taken, while the run is still in its long step, and again until it has ended.
  ::kill(run.pid, SIGINT);
  std::atomic<bool> ended{false};
  std::thread again([&ended, pid = run.pid] {
    for (int i = 0; i < 2000 && !ended; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::kill(pid, SIGINT);
    }
  });
  // Not reaped before the thread stops, so its signals never reach another process.
  const int status = run.Finish([&] {
    ended = true;
    again.join();
  });
  ASSERT_TRUE(WIFEXITED(status)) << run.text;
  EXPECT_EQ(WEXITSTATUS(status), 130) << run.text;
  EXPECT_THAT(run.text, HasSubstr("plexivo: stopped\n"));
  EXPECT_THAT(run.text, Not(HasSubstr("Publishing slide 2 of 2.")));
  EXPECT_FALSE(fs::exists(p.root.path() / "published" / "long" / "player.html"));
  // Ended at once, and still without leaving its staging behind (in the
  // temporary folder or beside the output).
  EXPECT_TRUE(fs::is_empty(p.Tmp())) << fs::directory_iterator(p.Tmp())->path();
  EXPECT_FALSE(fs::exists(p.root.path() / "published"));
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
  // The sample is a real deck: the viewer's outline and notes come from it.
  const auto xml = plx::ReadTextFile(p.root.path() / "site/Demo/data/presentation.xml");
  ASSERT_TRUE(xml.has_value());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml->c_str()));
  std::vector<std::pair<std::string, std::string>> slides;
  for (const auto& s : doc.select_nodes("/Presentation/Slides/Slide"))
    slides.emplace_back(s.node().child_value("Title"), s.node().child_value("Notes"));
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].first, "Tessaly Plexivo sample");
  EXPECT_EQ(slides[1].first, "Shapes, a picture and a table");
  EXPECT_EQ(slides[2].first, "Animations");
  for (const auto& [title, notes] : slides) EXPECT_FALSE(notes.empty()) << title;
  // A second publish goes into the folder only when told to, and keeps the
  // author's files there.
  std::ofstream(p.root.path() / "site/Demo/mine.txt") << "kept";
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"}).exitCode, 1);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo", "--yes"}).exitCode,
            0);
  EXPECT_EQ(p.Read("site/Demo/mine.txt"), "kept");
}

// Viewing is a choice of its own: --yes answers the publish's questions, not
// the offer to show the result, and on a build machine (CI set) nothing is
// opened even with --view, whatever the settings say. The run's trace log
// tells whether a viewer was started.
TEST(PlexivoProgram, YesAnswersThePublishQuestionsAndABuildMachineNeverViews) {
  Plexivo p;
  const fs::path config = p.root.path() / "config" / "tessaly-plexivo";
  fs::create_directories(config);
  ASSERT_TRUE(plx::WriteFileAtomic(config / "tessaly plexivo.ini",
                                   "[Options]\nTrace=1\nLaunchWithoutPrompt=1\n"));
  const fs::path log = p.root.path() / "state" / "tessaly-plexivo" / "Trace.log";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::pair<std::string, std::string>> env;
    const char* said;  // on standard error
  };
  const std::vector<Case> cases = {
      {{"--yes"}, {}, ""},
      {{"--yes", "--view"}, {{"CI", "true"}}, "plexivo: CI is set: the result is not opened"},
      {{"--yes", "--view"}, {{"CI", "1"}}, "plexivo: CI is set: the result is not opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options) + ::testing::PrintToString(c.env));
    fs::remove(log);
    std::vector<std::string> args = {"publish", "sample.pptx", "--out", "site"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = p.Run(args, c.env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.said));
    EXPECT_THAT(r.err, Not(HasSubstr("Do you wish to view")));
    const std::string trace = plx::ReadTextFile(log).value_or("");
    EXPECT_THAT(trace, HasSubstr("the published presentation is not shown"));
    EXPECT_THAT(trace, Not(HasSubstr("ConversionProcess: view")));
  }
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

// Adds tags to a deck's presentation and saves it.
void TagDeck(const fs::path& deck, const std::vector<std::pair<std::string, std::string>>& tags) {
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto p = app->PresentationsOpen(deck);
  for (const auto& [name, value] : tags) p->Tags().Add(name, value);
  p->Save();
}

// plexivo on decks from elsewhere: tags naming the publisher's private and
// system files, a read-only deck and a deck that is a symbolic link.
TEST(PlexivoHostile, TagsNamingThePublishersFilesCopyNoneOfThem) {
  Plexivo p;
  fs::create_directories(p.root.path() / ".ssh");
  ASSERT_TRUE(plx::WriteFileAtomic(p.root.path() / ".ssh" / "id_rsa", "PRIVATE KEY"));
  TagDeck(p.Deck(), {{"TESSALY_REFERENCE_COUNT", "3"},
         {"TESSALY_REFERENCE_1", (p.root.path() / ".ssh" / "id_rsa").string()},
         {"TESSALY_REFERENCE_TYPE_1", "1"},
         {"TESSALY_REFERENCE_2", "/etc/passwd"},
         {"TESSALY_REFERENCE_TYPE_2", "1"},
         {"TESSALY_REFERENCE_3", "/proc/self/pagemap"},
         {"TESSALY_REFERENCE_TYPE_3", "1"}});
  const auto r = p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"});
  // Published, with what it left out as the last lines and its own exit code.
  ASSERT_EQ(r.exitCode, 5) << r.err;
  for (const auto& e : fs::recursive_directory_iterator(p.root.path() / "site"))
    for (const char* name : {"id_rsa", "passwd", "pagemap"})
      EXPECT_NE(e.path().filename(), name) << e.path();
  EXPECT_THAT(r.out, HasSubstr("player.html"));
  const std::string hidden = (p.root.path() / ".ssh" / "id_rsa").string();
  EXPECT_TRUE(r.err.ends_with(
      "plexivo: published, but 3 things were left out or changed:\n"
      "plexivo: warning: TESSALY_REFERENCE_1: not copied: a hidden file or folder: " +
      hidden +
      "\n"
      "plexivo: warning: TESSALY_REFERENCE_2: not copied: a system file: /etc/passwd\n"
      "plexivo: warning: TESSALY_REFERENCE_3: not copied: a system file: /proc/self/pagemap\n"))
      << r.err;
}

TEST(PlexivoHostile, AReadOnlyDeckIsPublishedAndLeftAsItIs) {
  Plexivo p;
  fs::permissions(p.Deck(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = *plx::ReadFileBytes(p.Deck());
  const auto r = p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"});
  ASSERT_EQ(r.exitCode, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("sample.pptx: the deck is read-only"));
  EXPECT_EQ(*plx::ReadFileBytes(p.Deck()), before);
}

TEST(PlexivoHostile, ADeckThatIsALinkIsSavedThroughIt) {
  Plexivo p;
  const fs::path link = p.root.path() / "link.pptx";
  fs::create_symlink(p.Deck(), link);
  const std::string before = *plx::ReadFileBytes(p.Deck());
  const auto r = p.Run({"publish", link.string(), "--out", "site", "--title", "Demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("was not saved")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(*plx::ReadFileBytes(p.Deck()), before);  // the publish's tags went into the real deck
}

}  // namespace
