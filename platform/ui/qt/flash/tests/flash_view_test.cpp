// FlashView in a real WebEngine with Ruffle, on an Xvfb display of its own:
// one stand-in movie of our writer sends fscommands, registers the callbacks,
// loads a file of its folder and tries the network and the folder above;
// another, played in a site (a published-style folder), reads files of the
// site by path and is refused the folder above and symbolic links.
// One view serves every case, so WebEngine and Ruffle start once. The failure
// cases need neither and run everywhere.
#include "platform/ui/qt/flash/flash_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "swfwriter/standin/standin_movie.h"

namespace {

namespace fs = std::filesystem;

// Chromium refuses to run as root with its sandbox; CI runs as root.
const bool kSandboxOffForRoot = [] {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  return true;
}();

constexpr int kLoadMs = 120000;  // WebEngine and Ruffle's module on a busy machine

struct TraceLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  bool Has(const std::string& a, const std::string& b) {
    std::lock_guard lock(mutex);
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
};

class FlashViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("flash-view-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "movie");
    std::ofstream(dir_ / "movie" / "words.txt") << "word=served";
    std::ofstream(dir_ / "words.txt") << "word=outside";
    std::ofstream(dir_ / "movie" / "text.swf") << "this is no movie";

    rendivex::StandInMovie movie{.width = 320, .height = 120, .frameRate = 24};
    movie.frames = {
        {"", rendivex::StandInCallbacksScript() + R"(
fscommand("hello", "from the movie");
fscommand("flashvar", String(greeting) + "|" + String(preset));
var served = new LoadVars();
served.onLoad = function(ok) { fscommand("served", ok ? this.word : "refused"); };
served.load("words.txt");
var remote = new LoadVars();
remote.onLoad = function(ok) { fscommand("remote", ok ? "loaded" : "refused"); };
remote.load("http://example.invalid/words.txt");
var outside = new LoadVars();
outside.onLoad = function(ok) { fscommand("outside", ok ? this.word : "refused"); };
outside.load("../words.txt");
)"},
        {"idle", "stop();"},
        {"Reached", "fscommand(\"reached\", String(answer));"},
    };
    const plx::Status written = rendivex::WriteStandInMovie(dir_ / "movie" / "test.swf", movie);
    ASSERT_TRUE(written) << written.Reason();

    // The site: the movie in player/, its data beside it, as a published folder.
    const fs::path site = dir_ / "site";
    fs::create_directories(site / "player");
    fs::create_directories(site / "data" / "sub folder");
    std::ofstream(site / "data" / "sub folder" / "words 1.txt") << "word=in the site";
    std::ofstream(site / "player" / "words.txt") << "word=beside the movie";
    fs::create_symlink(site / "data" / "sub folder" / "words 1.txt", site / "data" / "link.txt");
    fs::create_directory_symlink(site / "data" / "sub folder", site / "linked");
    rendivex::StandInMovie siteMovie{.width = 320, .height = 120, .frameRate = 24};
    siteMovie.frames = {{"", R"(
var tryLoad = function(command, address) {
  var v = new LoadVars();
  v.command = command;
  v.onLoad = function(ok) { fscommand(this.command, ok ? this.word : "refused"); };
  v.load(address);
};
tryLoad("site.sub", "data/sub folder/words 1.txt");
tryLoad("site.relative", "words.txt");
tryLoad("site.above", "../words.txt");
tryLoad("site.dotdot", "data/../../words.txt");
tryLoad("site.link", "data/link.txt");
tryLoad("site.linkedFolder", "linked/words 1.txt");
stop();
)"}};
    const plx::Status siteWritten =
        rendivex::WriteStandInMovie(site / "player" / "site.swf", siteMovie);
    ASSERT_TRUE(siteWritten) << siteWritten.Reason();

    plx::SetTraceTap([](std::string_view, std::string_view fields) {
      std::lock_guard lock(traces_.mutex);
      traces_.lines.emplace_back(fields);
    });

    why_ = plx::qttest::XvfbUnavailableReason();
    if (why_.empty() && !plx::FlashView::Available())
      why_ = plx::FlashView::WhyUnavailable().toStdString();
    if (!why_.empty()) return;

    view_ = new plx::FlashView;
    view_->resize(320, 120);
    QObject::connect(view_, &plx::FlashView::FSCommand, [](const QString& c, const QString& a) {
      commands_.emplace_back(c.toStdString(), a.toStdString());
    });
    QObject::connect(view_, &plx::FlashView::Failed,
                     [](const QString& why) { failure_ = why.toStdString(); });
    QObject::connect(view_, &plx::FlashView::Loaded, [] { loaded_ = true; });
    view_->show();
    view_->SetVariable("preset", "before load");
    view_->Load(dir_ / "movie" / "test.swf", {{"greeting", "hi & <b>é</b>"}});
    (void)QTest::qWaitFor([] { return loaded_ || !failure_.empty(); }, kLoadMs);
  }

  static void TearDownTestSuite() {
    delete view_;
    view_ = nullptr;
    plx::SetTraceTap({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << why_;
    ASSERT_TRUE(failure_.empty()) << failure_;
    ASSERT_TRUE(loaded_) << "the movie did not load within " << kLoadMs << " ms";
  }

  // Waits for the fscommand and returns its arguments ("<none>" when it never came).
  static std::string WaitForCommand(const std::string& command, int ms = kLoadMs) {
    std::string args = "<none>";
    (void)QTest::qWaitFor(
        [&] {
          for (const auto& [c, a] : commands_)
            if (c == command) {
              args = a;
              return true;
            }
          return false;
        },
        ms);
    return args;
  }

  static QString Get(const QString& name) {
    QString value = "<no answer>";
    bool answered = false;
    view_->GetVariable(name, [&](QString v) {
      value = v;
      answered = true;
    });
    (void)QTest::qWaitFor([&] { return answered; }, kLoadMs);
    return value;
  }

  static inline fs::path dir_;
  static inline std::string why_;
  static inline plx::FlashView* view_ = nullptr;
  static inline bool loaded_ = false;
  static inline std::string failure_;
  static inline std::vector<std::pair<std::string, std::string>> commands_;
  static inline TraceLines traces_;
};

TEST_F(FlashViewTest, FsCommandsArriveWithTheFlashVariables) {
  EXPECT_EQ(WaitForCommand("hello"), "from the movie");
  // The load's flash variables and a value set before the load, as text.
  EXPECT_EQ(WaitForCommand("flashvar"), "hi & <b>é</b>|before load");
}

TEST_F(FlashViewTest, VariablesGoInAndComeBack) {
  EXPECT_EQ(Get("greeting"), "hi & <b>é</b>");
  view_->SetVariable("answer", "42 \"quoted\" \\ ');alert(1);//");
  EXPECT_EQ(Get("answer"), "42 \"quoted\" \\ ');alert(1);//");
  EXPECT_EQ(Get("neverSet"), "");
}

TEST_F(FlashViewTest, CallLabelRunsThatFrame) {
  view_->SetVariable("answer", "from CallLabel");
  view_->CallLabel("Reached");
  EXPECT_EQ(WaitForCommand("reached"), "from CallLabel");
}

TEST_F(FlashViewTest, OnlyTheMoviesOwnFolderIsServed) {
  EXPECT_EQ(WaitForCommand("served"), "served");
  EXPECT_EQ(WaitForCommand("remote"), "refused");
  EXPECT_EQ(WaitForCommand("outside"), "refused");
  EXPECT_TRUE(traces_.Has("blocked", "http://example.invalid/words.txt"))
      << "the remote request was refused by the view";
}

// Replaces the movie: one played in its site reads the site's files by path,
// relative to the site's root (where the site's page would be), and nothing
// above the root or behind a symbolic link.
TEST_F(FlashViewTest, YSiteRootServesItsPlainFilesByPath) {
  loaded_ = false;
  view_->Load(dir_ / "site" / "player" / "site.swf", {}, dir_ / "site");
  ASSERT_TRUE(QTest::qWaitFor([] { return loaded_ || !failure_.empty(); }, kLoadMs)) << failure_;
  EXPECT_EQ(WaitForCommand("site.sub"), "in the site");
  EXPECT_EQ(WaitForCommand("site.relative"), "refused")
      << "addresses are relative to the root, not to player/";
  EXPECT_EQ(WaitForCommand("site.above"), "refused");
  EXPECT_EQ(WaitForCommand("site.dotdot"), "refused");
  EXPECT_EQ(WaitForCommand("site.link"), "refused");
  EXPECT_EQ(WaitForCommand("site.linkedFolder"), "refused");
  EXPECT_TRUE(traces_.Has("not served", "/site/data/link.txt"));
}

// Last, as it replaces the movie: the data folder's header movie (written at
// build time) takes the variables the dialogs set and gives them back.
TEST_F(FlashViewTest, ZHeaderMovieReplacesTheMovieAndTakesItsVariables) {
  const char* data = std::getenv("PLX_DATA_DIR");
  ASSERT_NE(data, nullptr);
  for (const char* name : {"templatex.swf", "smallheader.swf"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "header" / name)) << name;
  loaded_ = false;
  view_->Load(fs::path(data) / "header" / "templatex.swf");
  view_->SetVariable("vTitle", "Flash Movie Wizard");  // before it plays: a flash variable
  ASSERT_TRUE(QTest::qWaitFor([] { return loaded_ || !failure_.empty(); }, kLoadMs)) << failure_;
  view_->SetVariable("vSTEPs", "2 of 4");
  EXPECT_EQ(Get("vTitle"), "Flash Movie Wizard");
  EXPECT_EQ(Get("vSTEPs"), "2 of 4");
  EXPECT_EQ(Get("greeting"), "") << "the old movie's variables are gone";
  plx::qttest::SaveScreenshot(*view_, "flash_view_header");
}

// No WebEngine needed: what cannot be played leaves the placeholder.
TEST(FlashViewFailure, BlankPlaceholderTraceAndFailed) {
  const fs::path dir = fs::temp_directory_path() / ("flash-view-bad-" + std::to_string(getpid()));
  fs::create_directories(dir / "empty-data");
  std::ofstream(dir / "text.swf") << "this is no movie";
  rendivex::StandInMovie movie{.width = 10, .height = 10, .frames = {{"", "stop();"}}};
  ASSERT_TRUE(rendivex::WriteStandInMovie(dir / "fine.swf", movie));

  struct Case {
    const char* what;
    fs::path movie;
    fs::path dataDir;  // "" : the build's
    const char* because;
    fs::path siteRoot = {};
  };
  const Case cases[] = {
      {"missing movie", dir / "missing.swf", {}, "cannot be read"},
      {"no SWF", dir / "text.swf", {}, "no Flash movie"},
      {"a folder", dir, {}, "cannot be read"},
      {"no Ruffle", dir / "fine.swf", dir / "empty-data", "Ruffle is not installed"},
      {"movie outside its site", dir / "fine.swf", {}, "cannot be served", dir / "empty-data"},
  };
  const std::string buildData = std::getenv("PLX_DATA_DIR") ? std::getenv("PLX_DATA_DIR") : "";
  std::vector<std::string> lines;
  plx::SetTraceTap([&](std::string_view, std::string_view f) { lines.emplace_back(f); });
  const bool canPlay = plx::FlashView::Available();
  for (const Case& c : cases) {
    if (!c.dataDir.empty()) setenv("PLX_DATA_DIR", c.dataDir.c_str(), 1);
    plx::FlashView view;
    QSignalSpy failed(&view, &plx::FlashView::Failed);
    view.Load(c.movie, {}, c.siteRoot);
    setenv("PLX_DATA_DIR", buildData.c_str(), 1);
    ASSERT_EQ(failed.size(), 1) << c.what;
    const std::string why = failed[0][0].toString().toStdString();
    // Without a screen every load fails for that reason first.
    if (canPlay) {
      EXPECT_NE(why.find(c.because), std::string::npos) << c.what << ": " << why;
    }
    auto* stack = view.findChild<QStackedLayout*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), "flashPlaceholder") << c.what;
    bool answered = false;
    view.GetVariable("x", [&](QString v) { answered = v.isEmpty(); });
    EXPECT_TRUE(answered) << c.what << ": a failed view answers \"\" at once";
    view.CallLabel("Reached");  // ignored
  }
  plx::SetTraceTap({});
  EXPECT_FALSE(lines.empty()) << "failures are traced";
  fs::remove_all(dir);
}

}  // namespace
